// SPDX-License-Identifier: Apache-2.0
// The nearest known names for a word that names nothing known, and the
// three places that suggest them for a misspelt row type agreeing.
#include "foundation/Suggestions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecipeNotation.h"
#include "advice/StepAdvice.h"
#include "chart/RowTypes.h"
#include "support/ModelFixture.h"

namespace {

using zrsuggest::didYouMean;
using zrsuggest::editDistance;

TEST(EditDistance, CountsInsertionsDeletionsSubstitutionsAndSwaps) {
    const struct {
        const char* a;
        const char* b;
        int distance;
    } cases[] = {
        {"", "", 0},
        {"", "abc", 3},
        {"abc", "", 3},
        {"steps", "steps", 0},
        {"Steps", "STEPS", 0},  // letter case does not count
        {"stpes", "steps", 1},  // two neighbours swapped
        {"ab", "ba", 1},
        {"blcks", "blocks", 1},  // one left out
        {"rowss", "rows", 1},    // one too many
        {"kitten", "sitting", 3},
        {"ca", "abc", 3},  // a swapped pair is not edited again
        {"Start Paralel", "Start Parallel", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(editDistance(c.a, c.b), c.distance);
        EXPECT_EQ(editDistance(c.b, c.a), c.distance) << "the same both ways";
    }
}

TEST(DidYouMean, NamesTheNearestKnownNamesOnly) {
    const std::vector<std::string> commands = {"init",   "import", "steps", "rows",
                                               "blocks", "where",  "ask",   "help"};
    const struct {
        const char* word;
        const char* text;
    } cases[] = {
        {"stpes", "; did you mean \"steps\"?"},
        {"STEPS", "; did you mean \"steps\"?"},
        {"inport", "; did you mean \"import\"?"},
        {"row", "; did you mean \"rows\"?"},
        {"as", "; did you mean \"ask\"?"},
        // Equally near: each of them, in the order they are known.
        {"rocks", "; did you mean \"rows\" or \"blocks\"?"},
        {"int", "; did you mean \"init\"?"},
        {"helo", "; did you mean \"help\"?"},
        {"ows", "; did you mean \"rows\"?"},
        {"xyzzy", ""},
        {"", ""},
        {"diagram", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(didYouMean(c.word, commands), c.text);
    }
    EXPECT_EQ(didYouMean("ab", {"aa", "bb", "cb", "db"}),
              "; did you mean \"aa\", \"bb\" or \"cb\"?")
        << "three names at most";
    EXPECT_EQ(didYouMean("abc", {}), "");
}

TEST(DidYouMean, AWordLongerThanAnyNameGetsNoSuggestion) {
    const std::size_t longest = zrsuggest::kLongestSuggestedWord;
    // A word one letter away from a name as long as itself.
    const auto oneAway = [](std::size_t length) {
        return std::make_pair(std::string(length - 1, 'a') + "b", std::string(length, 'a'));
    };
    const auto [atLimit, nameAtLimit] = oneAway(longest);
    EXPECT_EQ(zrsuggest::nearestNames(atLimit, {nameAtLimit}),
              std::vector<std::string>{nameAtLimit});
    const auto [overLimit, nameOverLimit] = oneAway(longest + 1);
    EXPECT_TRUE(zrsuggest::nearestNames(overLimit, {nameOverLimit}).empty());
    EXPECT_EQ(didYouMean(std::string(1 << 20, 's'), {"steps"}), "");
}

TEST(EditDistance, FarPastTheSuggestionBoundTheDistanceIsStillExact) {
    // Far past any bound, the distance is still the exact one.
    EXPECT_EQ(editDistance(std::string(300, 'x'), "steps"), 300);
    EXPECT_EQ(editDistance("steps", std::string(7, 'x') + "steps"), 7);
}

// The row type that lint's fix retypes the row at `index` to, "" for none.
std::string lintRetype(const std::vector<zrdataio::StoredRow>& rows, int index) {
    const std::string prefix = "retype row " + std::to_string(index + 1) + " from \"" +
                               rows[static_cast<size_t>(index)].type + "\" to ";
    for (const CRowFinding& finding : zradvice::adviseRows(rows, CRowFinding::Level::Both)) {
        for (const CRowFix& fix : finding.fixes) {
            const std::string summary = fix.summary.str();
            if (summary.rfind(prefix, 0) == 0) {
                return summary.substr(prefix.size(), summary.find(" (") - prefix.size());
            }
        }
    }
    return "";
}

// The first row type that the import's message suggests, "" for none.
std::string importSuggestion(const std::string& line) {
    const zrtool::RecipeLine parsed = zrtool::parseRecipeLine(line);
    EXPECT_EQ(parsed.kind, zrtool::RecipeLine::kBad);
    const std::string lead = "did you mean \"";
    const size_t at = parsed.reason.find(lead);
    if (at == std::string::npos) {
        return "";
    }
    const size_t first = at + lead.size();
    return parsed.reason.substr(first, parsed.reason.find('"', first) - first);
}

TEST(RowTypeSuggestions, TheToolTheImportAndLintSuggestTheSameType) {
    // A step without errors or warnings (its Or block inside a parallel
    // block gives a note); each case misspells one of its rows, so that
    // retyping the row back is a fix that lint can verify.
    const std::vector<zrdataio::StoredRow> sound = zrtest::rowsFromNotation(
        "Unit Procedure 7, Start Parallel, Start Or, Operation 1, Series, Operation 2, End Or, "
        "Series, Operation 3, End Parallel");
    for (const CRowFinding& finding : zradvice::findInRows(sound, CRowFinding::Level::Both)) {
        ASSERT_EQ(finding.severity, CRowFinding::Severity::Note) << finding.code.str();
    }
    const struct {
        int index;
        const char* typo;
        const char* suggested;  // "" for none
    } cases[] = {
        {4, "Seriesxxx", "Series"},  // letters added at the end
        {4, "Seires", "Series"},     // two neighbours swapped
        {4, "SERIE", "Series"},
        {1, "Start Paralel", "Start Parallel"},
        {1, "StartParallel", "Start Parallel"},
        {9, "End Paralell", "End Parallel"},
        {2, "Strat Or", "Start Or"},
        {6, "EndOr", "End Or"},
        {3, "Operatoin", "Operation"},
        {0, "Unit Procedur", "Unit Procedure"},
        {4, "Comment", ""},
        {4, "Or", ""},
        {4, "Seriesxxxxxxxx", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typo);
        std::vector<zrdataio::StoredRow> rows = sound;
        zrdataio::StoredRow& row = rows[static_cast<size_t>(c.index)];
        row.type = c.typo;
        const std::vector<std::string> nearest =
            zrsuggest::nearestNames(c.typo, zrchart::rowTypeNames());
        EXPECT_EQ(nearest.empty() ? "" : nearest.front(), c.suggested) << "the tool's rule";
        EXPECT_EQ(importSuggestion(zrtool::formatRow(row.type, row.id, row.hidden)), c.suggested)
            << "the text import";
        EXPECT_EQ(lintRetype(rows, c.index), c.suggested) << "lint's fix";
    }
}

}  // namespace
