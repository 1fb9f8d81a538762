// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of verify: its verdicts, witnesses and exit statuses on
// the sample charts, on standard input and on a stored step.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/TempDir.h"

namespace {

using zrtest::runTool;
using zrtest::ToolRun;

// Runs verify on sample charts, on text given to standard input and on a step stored by the tool,
// and checks the lines it prints and its exit status. Status 0 means sound, 1 that a fault was
// found, 3 that the state limit left the chart undecided, and 2 that the request could not be
// carried out. The tool names a file in its findings just as it was given, so the tests build
// their expected text with the same sample() path they pass as an argument.
std::string sample(const std::string& name) {
    return std::string(ZR_SOURCE_DIR) + "/data/batchml/" + name;
}

TEST(VerifyCommand, GivesEachSampleItsVerdictRunAndExitStatus) {
    // A finding starts with a colon, where the file's path goes in front; the indented lines below
    // it are its witness. A state has one entry per token, so two tokens in one step read "Heat,
    // Heat". The exploration of unsafe.xml stops early, hence its closing partial note.
    const struct {
        const char* file;
        int status;
        std::string out;  // each line after the file's name
    } cases[] = {
        {"sound.xml", 0, ":MR-Sound: note: sound, decided by its structure [sound]\n"},
        {"loop.xml", 0, ":MR-Warm: note: sound, 5 states explored [sound]\n"},
        {"deadlock.xml", 1,
         ":MR-Deadlock: error: the run stops: step \"Quench\" and step \"Stir\" hold tokens and no "
         "transition can fire [deadlock]\n"
         "    run: T1, T-Fast\n"
         "    state: Quench, Stir\n"
         "    waits: step \"Quench\" waits on transition \"T-Join\", which waits for step "
         "\"Jacket\"\n"
         "    waits: step \"Stir\" waits on transition \"T-Join\", which waits for step "
         "\"Jacket\"\n"
         ":MR-Deadlock: error: no run reaches step \"End\" [dead-step]\n"
         ":MR-Deadlock: error: no run fires transition \"T-Join\" [dead-transition]\n"},
        {"unsafe.xml", 1,
         ":MR-Unsafe: error: transition \"T-Again\" puts a second token in step \"Heat\", which "
         "still runs [unsafe]\n"
         "    run: T1, T2, T-Again\n"
         "    state: Heat, Heat\n"
         ":MR-Unsafe: note: the exploration stopped after 4 states; faults beyond them are not "
         "looked for [partial]\n"},
        {"dead-step.xml", 1,
         ":MR-Dead: error: no run reaches step \"Blend\" [dead-step]\n"
         ":MR-Dead: error: no run fires transition \"T-Both\" [dead-transition]\n"
         ":MR-Dead: error: no run fires transition \"T-B\" [dead-transition]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ToolRun run = runTool({"verify", sample(c.file)});
        EXPECT_EQ(run.status, c.status) << run.err;
        std::string expected;
        // Rebuilds the expected output line by line, the body moving start past each newline.
        // Every out text must therefore end with a newline: npos + 1 wraps to 0 and would send the
        // loop back to the beginning.
        for (size_t start = 0; start < c.out.size();) {
            const size_t end = c.out.find('\n', start) + 1;
            const std::string line = c.out.substr(start, end - start);
            // ":MR-Sound: note" gets the path in front, while "    run: T1, T-Fast" stays as it
            // is.
            expected += (line[0] == ':' ? sample(c.file) : "") + line;
            start = end;
        }
        EXPECT_EQ(run.out, expected);
        // Findings are the command's result, so they go to standard output even when the status is
        // 1.
        EXPECT_EQ(run.err, "");
    }
}

TEST(VerifyCommand, ChoosesAChartAndSaysWhenTheLimitLeavesItUndecided) {
    const ToolRun chosen =
        runTool({"verify", sample("unit-procedures-in-parallel.xml"), "--chart", "UP-React"});
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.out, sample("unit-procedures-in-parallel.xml") +
                              ":UP-React: note: sound, decided by its structure [sound]\n");
    // The first test shows that loop.xml takes 5 states, so a limit of 3 runs out before a
    // verdict. A change to that sample must keep it above 3.
    const ToolRun limited = runTool({"verify", sample("loop.xml"), "--max-states", "3"});
    EXPECT_EQ(limited.status, 3) << limited.err;
    EXPECT_EQ(limited.out, sample("loop.xml") +
                               ":MR-Warm: warning: not decided within 3 states (--max-states "
                               "raises the limit) [not-decided]\n");
}

TEST(VerifyCommand, WritesOneJsonDocument) {
    const ToolRun run = runTool({"verify", sample("deadlock.xml"), "--json"});
    EXPECT_EQ(run.status, 1) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["schema"], 1);
    const nlohmann::json& chart = document["charts"].at(0);
    EXPECT_EQ(chart["chart"], "MR-Deadlock");
    EXPECT_EQ(chart["verdict"], "not-sound");
    EXPECT_EQ(chart["decidedBy"], "exploration");
    // Arrays compare in order, so this fixes the sequence of transitions that leads to the
    // deadlock, the same run as the text output gives.
    EXPECT_EQ(chart["findings"].at(0)["run"], nlohmann::json({"T1", "T-Fast"}));
    EXPECT_EQ(chart["findings"].at(0)["state"], nlohmann::json({"Quench", "Stir"}));
}

TEST(VerifyCommand, ReadsStandardInputAndAStoredStep) {
    const ToolRun input =
        runTool({"verify", "-"}, zrtest::readFile(sample("fork-without-join.xml")));
    EXPECT_EQ(input.status, 1) << input.err;
    // rfind from position 0 matches only at the start, so this checks the first finding and lets
    // others follow.
    EXPECT_EQ(input.out.rfind("standard input:MR-Open: error: the run reaches final step \"3\" "
                              "while step \"2\" still runs [improper-completion]\n",
                              0),
              0U)
        << input.out;
    zrtest::TempDir folder;
    const std::string model = folder.file("model.db");
    ASSERT_EQ(runTool({"init", model}).status, 0);
    ASSERT_EQ(runTool({"import", model, "4"},
                      "Start Parallel 100\nSeries\nOperation 1\nSeries\nStart Or 7\nOperation 2\n"
                      "Series\nOperation 3\nEnd Or\nEnd Parallel\n")
                  .status,
              0);
    const ToolRun step = runTool({"--model", model, "verify", "4"});
    EXPECT_EQ(step.status, 0) << step.err;
    // For a stored step, its number alone stands in front of the finding, with no file or chart
    // name.
    EXPECT_EQ(step.out, "4: note: sound, decided by its structure [sound]\n");
}

// A PLC program loops forever: its run starts at the step it marks initial,
// and its elements are named by localId and name.
TEST(VerifyCommand, StartsAPlcopenProgramAtItsInitialStepAndNamesItsSteps) {
    // The chart is cut in three so that a step can be put in before the jump. The header runs
    // Init, transition 2, Heat, transition 4, each linked to the one before it by refLocalId.
    const std::string header =
        "<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\"><types><pous>"
        "<pou name=\"Loop\" pouType=\"program\"><body><SFC>"
        "<step localId=\"1\" name=\"Init\" initialStep=\"true\"><connectionPointOut/></step>"
        "<transition localId=\"2\"><connectionPointIn><connection refLocalId=\"1\"/>"
        "</connectionPointIn></transition>"
        "<step localId=\"3\" name=\"Heat\"><connectionPointIn><connection refLocalId=\"2\"/>"
        "</connectionPointIn><connectionPointOut/></step>"
        "<transition localId=\"4\"><connectionPointIn><connection refLocalId=\"3\"/>"
        "</connectionPointIn></transition>";
    // Leads from transition 4 back to Init by name and closes the loop; the token is then in Init
    // or in Heat, which makes the 2 states expected below.
    const std::string jump =
        "<jumpStep localId=\"5\" targetName=\"Init\"><connectionPointIn>"
        "<connection refLocalId=\"4\"/></connectionPointIn></jumpStep>";
    const std::string footer = "</SFC></body></pou></pous></types></project>";
    const ToolRun loop = runTool({"verify", "-"}, header + jump + footer);
    EXPECT_EQ(loop.status, 0) << loop.err;
    EXPECT_EQ(loop.out, "standard input:Loop: note: sound, 2 states explored [sound]\n");

    // Has no connectionPointIn and no initialStep mark, so no transition leads to it and the run
    // does not start in it.
    const std::string orphan = "<step localId=\"6\" name=\"Orphan\"><connectionPointOut/></step>";
    const ToolRun dead = runTool({"verify", "-"}, header + orphan + jump + footer);
    EXPECT_EQ(dead.status, 1) << dead.err;
    EXPECT_EQ(dead.out.rfind("standard input:Loop: error: no run reaches step \"6\" (Orphan) "
                             "[dead-step]\n",
                             0),
              0U)
        << dead.out;
}

TEST(VerifyCommand, WrongUsageAndUnreadableFilesAreOneErrorLine) {
    zrtest::TempDir folder;
    // Status 2 keeps these apart from status 1, which would say that a chart was read and found
    // faulty. A plain number such as 1 is taken as a step, which is why --chart is refused beside
    // it.
    const struct {
        std::vector<std::string> args;
        std::string fragment;
    } cases[] = {
        {{"verify", folder.file("none.xml")}, "none.xml"},
        {{"verify", sample("loop.xml"), "--chart", "UP-X"},
         "loop.xml holds no chart with the ID \"UP-X\""},
        {{"verify", sample("loop.xml"), "--max-states", "0"},
         "--max-states takes a whole number from 1 to 4294967294, not \"0\""},
        {{"verify", "1", "--chart", "MR"}, "--chart names a chart of a FILE, not of a STEP"},
        {{"verify", "99999"}, "99999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment);
        zrtest::expectUsageError(runTool(c.args), c.fragment);
    }
}

}  // namespace
