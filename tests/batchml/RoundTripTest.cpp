// SPDX-License-Identifier: Apache-2.0
// Rows to a BatchML document and back: the same rows, Series IDs aside, and
// the same descriptions, for the sample steps and random well-formed steps.
#include <gtest/gtest.h>

#include <random>

#include "BatchmlTestSupport.h"
#include "batchml/BatchmlWriter.h"
#include "batchml/RecipeImport.h"
#include "chart/RecipeTree.h"
#include "support/WellFormedXml.h"

namespace {

// One row as these tests write it. An ID of -1 means that the row has none, the same convention as
// in the imported rows.
struct RecipeRowText {
    std::string type;
    long id = -1;
    bool hidden = false;
    std::string description;
};

// Only type, ID, hidden flag and description vary; the other record fields are constant, so they
// cannot explain a difference between two round trips. The 42 is the same number that readBack
// pairs with the tree.
zrchart::RecipeTree treeOf(const std::vector<RecipeRowText>& rows) {
    Array<CDataExchangeTextRecipe> records;
    for (const RecipeRowText& row : rows) {
        records.add(CDataExchangeTextRecipe(row.id, row.type.c_str(), 42, row.hidden, -1,
                                            row.description.c_str(), -1, -1, 0, "", "all"));
    }
    return zrchart::RecipeTree::fromRows(records);
}

std::string textOf(const std::vector<RecipeRowText>& rows) {
    std::string text;
    for (const RecipeRowText& row : rows) {
        if (row.hidden) {
            continue;
        }
        text += (text.empty() ? "" : ", ") + row.type;
        // Series IDs are left out because the reader may number such rows itself. {"Series", 3,
        // "pH >= 7"} becomes "Series [pH >= 7]" on both sides of the comparison.
        if (row.id != -1 && row.type != "Series") {
            text += " " + std::to_string(row.id);
        }
        if (!row.description.empty()) {
            text += " [" + row.description + "]";
        }
    }
    return text;
}

// Runs rows through tree, XML, parser and importer and returns their text. Faults in writing are
// recorded without stopping, while a failure to read returns an "error: " text that cannot match
// the expected rows.
std::string readBack(const std::vector<RecipeRowText>& rows) {
    std::string xml;
    std::vector<std::string> notes;
    EXPECT_TRUE(zrbatchml::writeBatchml({{42, treeOf(rows)}}, xml, notes).ok());
    EXPECT_EQ(zrtest::xmlFaults(xml), "");
    zrbatchml::BatchmlFile file;
    zrbatchml::Status status = zrbatchml::BatchmlFile::parse(xml, "written.xml", file);
    zrbatchml::ImportedRecipe recipe;
    if (status.ok()) {
        status = zrbatchml::importRecipe(file, {}, recipe);
    }
    if (!status.ok()) {
        return "error: " + status.message();
    }
    std::vector<RecipeRowText> back;
    for (const zrbatchml::ImportedRow& row : recipe.rows) {
        back.push_back({row.type, row.id, false, row.description});
    }
    return textOf(back);
}

TEST(RoundTrip, WrittenRowsReadBackTheSame) {
    // The edge cases are no rows at all, empty branches (two Series in a row, or a Series right
    // before End Or), a selection directly after another, a parallel block with no branch, and a
    // block nested as the whole content of a branch.
    const std::vector<std::vector<RecipeRowText>> steps = {
        {},
        {{"Operation", 1, false, "Fill"}, {"Operation", 2, false, ""}},
        {{"Start Parallel", 100, false, "both reactors"}, {"Series", -1, false, ""},
         {"Unit Procedure", 7, false, ""}, {"Operation", 71, false, ""}, {"Series", -1, false, ""},
         {"Series", -1, false, ""}, {"Operation", 8, false, ""}, {"End Parallel", -1, false, ""}},
        {{"Operation", 1, false, ""}, {"Start Or", 5, false, "pH < 7"}, {"Operation", 2, false, ""},
         {"Series", 3, false, "pH >= 7"}, {"Start Parallel", 9, false, ""}, {"Series", -1, false, ""},
         {"Operation", 3, false, ""}, {"End Parallel", -1, false, ""}, {"Series", -1, false, ""},
         {"End Or", -1, false, ""}, {"Start Or", -1, false, ""}, {"Operation", 4, false, ""},
         {"End Or", -1, false, ""}},
        {{"Start Parallel", 1, false, ""}, {"End Parallel", -1, false, ""}, {"Start Or", 2, false, ""},
         {"Start Parallel", 3, false, ""}, {"Series", -1, false, ""}, {"End Parallel", -1, false, ""},
         {"End Or", -1, false, ""}},
    };
    for (const auto& rows : steps) {
        SCOPED_TRACE(textOf(rows));
        EXPECT_EQ(readBack(rows), textOf(rows));
    }
}

// Random rows that the recipe tree reads with no departure: unique item IDs,
// blocks nested to any depth, branches possibly empty, parallel blocks
// possibly without a branch.
std::vector<RecipeRowText> randomRows(std::mt19937& random) {
    std::vector<RecipeRowText> rows;
    // A stack with the innermost block last; its top decides which kind of Series or End row fits
    // next.
    std::vector<bool> open;  // true for a parallel block
    long nextItem = 1;
    // Fewer than 40 items are made, so item IDs counted from 1 never reach the block IDs.
    long nextBlock = 5000;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) {
        switch (random() % 6) {
            case 0:
                rows.push_back({"Start Parallel", nextBlock++, false, ""});
                // One parallel block in eight is closed at once; it breaks out before the push, so
                // nothing stays open for it.
                if (random() % 8 == 0) {
                    // A parallel block with no branch.
                    rows.push_back({"End Parallel", -1, false, ""});
                    break;
                }
                // The first branch of a parallel block needs its own Series row, whereas that of a
                // selection starts with Start Or.
                rows.push_back({"Series", -1, false, ""});
                open.push_back(true);
                break;
            case 1:
                rows.push_back({"Start Or", nextBlock++, false, "c" + std::to_string(i)});
                open.push_back(false);
                break;
            case 2:
                // Outside a block a Series would not be well-formed, so this draw adds nothing and
                // the list may end up shorter than length.
                if (!open.empty()) {
                    rows.push_back({"Series", -1, false, open.back() ? "" : "s" + std::to_string(i)});
                }
                break;
            case 3:
                if (!open.empty()) {
                    rows.push_back({open.back() ? "End Parallel" : "End Or", -1, false, ""});
                    open.pop_back();
                }
                break;
            // Draws 4 and 5 both land here, which makes steps twice as likely as any other single
            // choice.
            default:
                rows.push_back({random() % 4 == 0 ? "Unit Procedure" : "Operation", nextItem++, false,
                                random() % 3 == 0 ? "d" + std::to_string(i) : ""});
        }
    }
    // Closes what is still open from the inside out: a selection inside a parallel block gives End
    // Or, then End Parallel.
    while (!open.empty()) {
        rows.push_back({open.back() ? "End Parallel" : "End Or", -1, false, ""});
        open.pop_back();
    }
    return rows;
}

TEST(RoundTrip, RandomWellFormedStepsReadBackTheSame) {
    // The fixed seed, with plain remainders instead of library distributions, gives the same rows
    // on each run. All rounds share the generator, so one added draw in randomRows changes the
    // cases after it.
    std::mt19937 random(20261222);
    for (int round = 0; round < 500; ++round) {
        const std::vector<RecipeRowText> rows = randomRows(random);
        SCOPED_TRACE(textOf(rows));
        // Stops at the first failing round, whose rows the trace prints.
        ASSERT_EQ(readBack(rows), textOf(rows));
    }
}

}  // namespace
