// SPDX-License-Identifier: Apache-2.0
// Small charts and their verdicts, with the exact runs that show each fault.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "BatchmlTestSupport.h"
#include "batchml/ProcedureChart.h"
#include "verify/ChartVerify.h"

namespace {

using zrverify::Verdict;

// Only the first character counts, so in this notation a step ID cannot start with 'T'. An empty
// ID reads as the terminating null and so passes for a step.
bool isTransitionID(const std::string& id) {
    return id[0] == 'T';
}

// Empty parts are dropped, so repeated, leading or trailing separators add nothing. chartDocument
// relies on this when it looks at the first character of a word without checking its length.
std::vector<std::string> words(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// A chart in a line: links "FROM>TO" separated by spaces, each side one or
// more IDs joined by ',' ("@L2" names link L2), and "/PD", "/PC", "/SD" or
// "/SC" after a link for its type; links are L1, L2, ... in order. An ID
// starting with 'T' is a transition, any other a step; a word without '>'
// is a step alone.
std::string chartDocument(const std::string& notation) {
    std::vector<std::string> steps;
    std::vector<std::string> transitions;
    std::string links;
    // Returns the ID as a link should write it and, on the way, records the node so that it gets
    // an element of its own. An "@L2" loses its '@' and is not recorded, since it names a link and
    // must become neither a step nor a transition.
    auto declare = [&](const std::string& id) {
        if (id[0] == '@') {
            return id.substr(1);
        }
        std::vector<std::string>& list = isTransitionID(id) ? transitions : steps;
        // IDs recur in a notation: "S>T1 T1>E" names T1 twice. Without this check the document
        // would hold two elements with one ID, which verifyChart refuses.
        if (std::find(list.begin(), list.end(), id) == list.end()) {
            list.push_back(id);
        }
        return id;
    };
    const std::vector<std::string> parts = words(notation, ' ');
    size_t linkNumber = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const size_t arrow = parts[i].find('>');
        if (parts[i][0] == '/') {
            continue;  // the type of the link before
        }
        // A lone word declares its node and uses up no link number, so "S" gives a chart with one
        // step and no links.
        if (arrow == std::string::npos) {
            declare(parts[i]);
            continue;
        }
        // Each side becomes a list separated by spaces, so "H,St" is passed on as "H St".
        std::string from, to;
        for (const std::string& id : words(parts[i].substr(0, arrow), ',')) {
            from += (from.empty() ? "" : " ") + declare(id);
        }
        for (const std::string& id : words(parts[i].substr(arrow + 1), ',')) {
            to += (to.empty() ? "" : " ") + declare(id);
        }
        const char* const types[][2] = {{"/PD", "ParallelDivergent"},
                                        {"/PC", "ParallelConvergent"},
                                        {"/SD", "SerialDivergent"},
                                        {"/SC", "SerialConvergent"}};
        std::string type;
        // Looks one word ahead for the link's type. When the next word is another link, or there
        // is none, the type stays empty.
        for (const auto& each : types) {
            if (i + 1 < parts.size() && parts[i + 1] == each[0]) {
                type = each[1];
            }
        }
        // The number grows with each link, not with each word. In "B>T1 T1>X /PD X,@L2>Tj /PC
        // Tj>E" the word "/PD" is not counted, so L2 is "T1>X", and "@L2" in the join makes the
        // second branch run straight from that fork with no step in it.
        links += zrtest::link("L" + std::to_string(++linkNumber), from, to, type);
    }
    std::string logic = links;
    for (const std::string& id : steps) {
        logic += zrtest::step(id);
    }
    for (const std::string& id : transitions) {
        logic += zrtest::transition(id);
    }
    return zrtest::masterRecipe(logic);
}

// An empty list gives an empty text, which is why a finding without elements reads "initial-step
// []".
std::string joined(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& word : list) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// "code [elements] after RUN at STATE" for each finding, joined by "; ".
std::string findingsText(const zrverify::VerifyResult& result) {
    // Findings keep the order of the result, so the expected texts fix that order too. The run and
    // the state are left out when empty, as in "dead-step [E]"; the message and the waits never
    // appear here and have a test of their own.
    std::string text;
    for (const zrverify::VerifyFinding& finding : result.findings) {
        text += (text.empty() ? "" : "; ") + finding.code + " [" + joined(finding.elements) + "]";
        if (!finding.run.empty()) {
            text += " after " + joined(finding.run);
        }
        if (!finding.state.empty()) {
            text += " at " + joined(finding.state);
        }
    }
    return text;
}

zrverify::VerifyResult verified(const std::string& notation,
                                const zrverify::VerifyOptions& options) {
    zrbatchml::BatchmlFile file;
    const zrbatchml::Status read =
        zrbatchml::BatchmlFile::parse(chartDocument(notation), "chart.xml", file);
    // EXPECT is used because a fatal ASSERT can only stand in a function that returns void, and
    // this one returns the result.
    EXPECT_TRUE(read.ok()) << read.message();
    zrverify::VerifyResult result;
    const zrbatchml::Status status = zrverify::verifyChart(file.charts().at(0), options, result);
    EXPECT_TRUE(status.ok()) << status.message();
    return result;
}

// Needed for a chart where each step has a link leading to it. "W>T1 T1>X X>T2 T2>W" with no named
// start ends in "initial-step []", but with W named it is sound.
zrverify::VerifyOptions startingAt(const std::string& step) {
    zrverify::VerifyOptions options;
    options.initialStep = step;
    return options;
}

// The structural decision is switched off so that the verdict has to come from exploring states,
// where the limit applies.
zrverify::VerifyOptions exploringAtMost(size_t states) {
    zrverify::VerifyOptions options;
    options.byStructure = false;
    options.maxStates = states;
    return options;
}

TEST(ChartVerify, SmallChartsGetTheirVerdictsAndExactRuns) {
    const struct {
        const char* what;
        const char* chart;
        zrverify::VerifyOptions options;
        Verdict verdict;
        // True only in rows that expect Sound; faults, an undecided chart and the loops here
        // expect false.
        bool byStructure;
        // The run lists the transitions fired, and the state lists the steps holding tokens, one
        // entry per token. For "unsafe [Ta H] after T1 T2 Ta at H H", T1 marks F and H, T2 moves
        // F's token to C, and Ta moves it on to H, which then holds two. Sound rows expect an
        // empty text, so a stray finding fails them as well.
        const char* findings;
    } cases[] = {
        {"a sequence", "S>T1 T1>E", {}, Verdict::Sound, true, ""},
        {"one step, no links", "S", {}, Verdict::Sound, true, ""},
        {"a step straight to a step", "A>B", {}, Verdict::Sound, true, ""},
        {"a parallel block whose branch closes its own selection",
         "B>T1 T1>H,St /PD H>Tf,Ts /SD Tf>Q Ts>J Q>Tq J>Tj Tq,Tj>Ho /SC Ho,St>Tjoin /PC Tjoin>E",
         {},
         Verdict::Sound,
         true,
         ""},
        {"a parallel block with an empty branch",
         "B>T1 T1>X /PD X,@L2>Tj /PC Tj>E",
         {},
         Verdict::Sound,
         true,
         ""},
        {"an Or block with an empty branch",
         "S>Ta /SD Ta>A A>Tb Tb,@L1>J /SC J>T9 T9>E",
         {},
         Verdict::Sound,
         true,
         ""},
        {"a fork and join of steps by parallel links",
         "A>B,C /PD B,C>D /PC",
         {},
         Verdict::Sound,
         true,
         ""},
        {"a loop with a way out",
         "B>T1 T1>W W>Tc,Td Tc>C C>Tb Tb>W Td>E",
         {},
         Verdict::Sound,
         false,
         ""},
        {"two final steps, one reached", "B>Ta B>Tb Ta>E1 Tb>E2", {}, Verdict::Sound, false, ""},
        {"an alternative closed by the parallel join",
         "B>T1 T1>H,St /PD H>Tf,Ts /SD Tf>Q Ts>J Q,J,St>Tjoin /PC Tjoin>E",
         {},
         Verdict::NotSound,
         false,
         "deadlock [St Q] after T1 Tf at St Q; dead-step [E]; dead-transition [Tjoin]"},
        {"a loop back into a running branch",
         "B>T1 T1>F,H /PD F>T2 T2>C C>Ta,Tok /SD Ta>H Tok>D H>T3 T3>Ho D,Ho>Tj /PC Tj>E",
         {},
         Verdict::NotSound,
         false,
         "unsafe [Ta H] after T1 T2 Ta at H H"},
        {"a transition that waits for both alternatives",
         "B>T1 T1>Wg Wg>Tw,Te /SD Tw>W Te>Et W>TW Et>TE W,Et>Tb Tb>Bl Bl>TB TW,TE,TB>E /SC",
         {},
         Verdict::NotSound,
         false,
         "dead-step [Bl]; dead-transition [Tb]; dead-transition [TB]"},
        {"a fork without a join",
         "B>T1 T1>E1,E2",
         {},
         Verdict::NotSound,
         false,
         "improper-completion [E1 E2] after T1 at E1 E2"},
        {"a branch that ends before the other",
         "B>T1 T1>E,X X>T2 T2>Y",
         {},
         Verdict::NotSound,
         false,
         "improper-completion [E X] after T1 at E X"},
        {"a loop with no way out",
         "B>Ta B>Tb Ta>E Tb>C C>Tc Tc>D D>Td Td>C",
         {},
         Verdict::NotSound,
         false,
         "cannot-complete [C] after Tb at C"},
        {"a step linked straight to itself, with a way out",
         "B>T1 T1>S S>S S>T2 T2>E",
         {},
         Verdict::Sound,
         false,
         ""},
        {"two initial steps", "A>T1 B>T1 T1>E", {}, Verdict::NotSound, false, "initial-step [A B]"},
        {"a chart that runs forever, its start not named",
         "W>T1 T1>X X>T2 T2>W",
         {},
         Verdict::NotSound,
         false,
         "initial-step []"},
        {"a chart that runs forever from a named start", "W>T1 T1>X X>T2 T2>W", startingAt("W"),
         Verdict::Sound, false, ""},
        {"a chart that runs forever, into a deadlock", "W>T1 T1>X X>Ta X>Tb Ta>P Tb>Q P,Q>Tj Tj>W",
         startingAt("W"), Verdict::NotSound, false,
         "deadlock [P] after T1 Ta at P; dead-transition [Tj]"},
        {"a chart that runs forever, filling a step", "W>T1 T1>X,Y /PD X>T2 T2>W Y,Z>T9 T9>W",
         startingAt("W"), Verdict::NotSound, false, "unsafe [T1 Y] after T1 T2 T1 at X Y Y"},
        {"a chart without steps", "T1", {}, Verdict::NotSound, false, "initial-step []"},
        {"a start that is not a step", "A>T1 T1>B", startingAt("Z"), Verdict::NotSound, false,
         "initial-step [Z]"},
        {"a well-nested chart explored beyond the limit",
         "B>T1 T1>X,Y,Z /PD X>Tx Y>Ty Z>Tz Tx>X2 Ty>Y2 Tz>Z2 X2,Y2,Z2>Tj /PC Tj>E",
         exploringAtMost(3), Verdict::NotDecided, false, ""},
        {"a fault found before the limit", "B>T1 T1>E1,E2 E2>T2 T2>E3", exploringAtMost(2),
         Verdict::NotSound, false, "improper-completion [E1 E2] after T1 at E1 E2"},
    };
    for (const auto& c : cases) {
        // Adds the row's description to each failure below, since the rows share the same
        // assertions.
        SCOPED_TRACE(c.what);
        const zrverify::VerifyResult result = verified(c.chart, c.options);
        // Comparing names instead of enum values makes a failure print readable verdicts, and the
        // std::string on one side makes it a comparison of text, not of pointers.
        EXPECT_EQ(zrverify::verdictName(result.verdict),
                  std::string(zrverify::verdictName(c.verdict)));
        EXPECT_EQ(result.decidedByStructure, c.byStructure);
        EXPECT_EQ(findingsText(result), c.findings);
    }
}

// Uses a chart from the table above, where code, elements, run and state are already checked, to
// pin down the wording. After T1 and Tf, tokens sit on St and Q, while Tjoin also needs J. J is
// reached only through Ts, which lost its chance when Tf took the token from H.
TEST(ChartVerify, ADeadlockSaysWhatWaitsOnWhat) {
    const zrverify::VerifyResult result =
        verified("B>T1 T1>H,St /PD H>Tf,Ts /SD Tf>Q Ts>J Q,J,St>Tjoin /PC Tjoin>E", {});
    // Fatal, because the lines below index the first finding.
    ASSERT_FALSE(result.findings.empty());
    EXPECT_EQ(result.findings[0].message,
              "the run stops: step \"St\" and step \"Q\" hold tokens and no transition can fire");
    // One entry for each step holding a token, in the order of the state. Both name only J, as the
    // other inputs of Tjoin are already marked.
    EXPECT_EQ(result.findings[0].waits,
              (std::vector<std::string>{
                  "step \"St\" waits on transition \"Tjoin\", which waits for step \"J\"",
                  "step \"Q\" waits on transition \"Tjoin\", which waits for step \"J\""}));
}

TEST(ChartVerify, AChartWhoseNetCannotBeBuiltIsRefused) {
    // These documents are put together by hand because chartDocument cannot express them: it
    // declares each ID once, declares every node a link names, and lets the first letter decide
    // between step and transition.
    const struct {
        std::string document;
        const char* message;
    } cases[] = {
        {zrtest::masterRecipe(zrtest::step("A") + zrtest::step("A")),
         "two steps have the ID \"A\""},
        {zrtest::masterRecipe(zrtest::step("A") + zrtest::link("L1", "A", "Nowhere")),
         "link \"L1\" leads to \"Nowhere\", which names nothing in the chart"},
        {zrtest::masterRecipe(zrtest::step("X") + zrtest::transition("X") +
                              zrtest::link("L1", "X", "X")),
         "link \"L1\" comes from \"X\", which names more than one kind of node"},
    };
    for (const auto& c : cases) {
        zrbatchml::BatchmlFile file;
        // The document itself must parse, so that the refusal is shown to come from verifyChart
        // and not from reading the file.
        ASSERT_TRUE(zrbatchml::BatchmlFile::parse(c.document, "chart.xml", file).ok());
        zrverify::VerifyResult result;
        // A value other than zero is set beforehand, so the final check proves that verifyChart
        // clears the caller's result even when it returns an error.
        result.statesExplored = 7;
        const zrbatchml::Status status =
            zrverify::verifyChart(file.charts().at(0), zrverify::VerifyOptions(), result);
        EXPECT_EQ(status.message(), c.message);
        EXPECT_EQ(result.statesExplored, 0U);
    }
}

}  // namespace
