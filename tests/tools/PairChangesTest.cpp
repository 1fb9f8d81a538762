// SPDX-License-Identifier: Apache-2.0
// The parallel pairs that one chart has and another lacks, against every
// pair of both charts listed and compared.
#include "PairChanges.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using zrchart::RecipeTree;
using zrdataio::StoredRow;

// Every pair of the chart, as the diff listed them before it compared charts
// block by block: each item named by ID with each higher ID in its parallel
// set, in the order of the item's place.
std::vector<std::string> everyPair(const RecipeTree& tree) {
    std::vector<std::string> pairs;
    for (int index = 0; index < tree.size(); ++index) {
        const zrchart::ChartNode& node = tree.node(index);
        // An item whose ID stands at several places is listed once, from the place findItem
        // returns. The other places are skipped here, or its pairs would be repeated.
        if (!zrchart::isItem(node.kind) ||
            zrchart::ChartQueries::findItem(tree, node.kind, node.id) != index) {
            continue;
        }
        for (long other : zrchart::ChartQueries::parallelSet(tree, index)) {
            // Taking just the higher IDs lists a pair from its lower item alone: with 1 beside 2,
            // item 1 adds the pair and item 2 passes over it.
            if (node.id < other) {
                pairs.push_back(zrtool::pairText({node.kind, node.id, other}));
            }
        }
    }
    return pairs;
}

// The expected answer, worked out by brute force: the set serves for lookup alone, so the result
// keeps the order in which `from` lists its pairs, not a sorted one.
std::vector<std::string> listedMissing(const RecipeTree& from, const RecipeTree& to) {
    const std::vector<std::string> all = everyPair(to);
    const std::set<std::string> there(all.begin(), all.end());
    std::vector<std::string> missing;
    for (const std::string& pair : everyPair(from)) {
        if (there.count(pair) == 0) {
            missing.push_back(pair);
        }
    }
    return missing;
}

// Texts stay in the order pairsMissingFrom returns them, so comparing with listedMissing checks
// the order as well as the pairs.
std::vector<std::string> foundMissing(const RecipeTree& from, const RecipeTree& to) {
    std::vector<std::string> texts;
    for (const zrtool::ParallelPair& pair : zrtool::pairsMissingFrom(from, to)) {
        texts.push_back(zrtool::pairText(pair));
    }
    return texts;
}

// A single call reports only what its first chart has and the second lacks, so the charts are
// swapped for the second check.
void expectSameBothWays(const std::vector<StoredRow>& before, const std::vector<StoredRow>& after) {
    const RecipeTree from = RecipeTree::fromRows(before);
    const RecipeTree to = RecipeTree::fromRows(after);
    EXPECT_EQ(foundMissing(from, to), listedMissing(from, to)) << "lost";
    EXPECT_EQ(foundMissing(to, from), listedMissing(to, from)) << "gained";
}

// Turns "Start Parallel 9" into type "Start Parallel" with ID 9. "Start Parallel" alone keeps its
// whole text and gets -1, because the character after its last space is no digit.
std::vector<StoredRow> rowsOf(const std::vector<std::string>& words) {
    std::vector<StoredRow> rows;
    for (const std::string& word : words) {
        const std::size_t space = word.rfind(' ');
        // The npos test must come first: npos + 1 wraps to 0, and a word without a space would be
        // judged by its first character.
        const bool numbered = space != std::string::npos && std::isdigit(word[space + 1]) != 0;
        rows.push_back({numbered ? word.substr(0, space) : word,
                        numbered ? std::stol(word.substr(space + 1)) : -1, false});
    }
    return rows;
}

// Rows of every type, IDs drawn from a few so that some stand twice.
StoredRow randomRow(std::mt19937& random) {
    // Repeated names act as weights: an operation comes up for 5 of the 16 entries, a comment for
    // 1. Rows are drawn independently, so starts and ends need not match up.
    static const char* const kTypes[] = {
        "Start Parallel", "Start Parallel", "Start Or",       "Series",    "Series",    "Series",
        "End Parallel",   "End Or",         "Operation",      "Operation", "Operation", "Operation",
        "Operation",      "Unit Procedure", "Unit Procedure", "Comment"};
    const std::string type = kTypes[random() % (sizeof kTypes / sizeof kTypes[0])];
    // Braces evaluate left to right, which fixes the order of the two draws and so keeps the
    // sequence repeatable.
    return {type, static_cast<long>(random() % 12), random() % 16 == 0};
}

TEST(PairChanges, AgreesWithEveryPairListedOnRandomStepsAndTheirEdits) {
    // The fixed seed, with plain remainders instead of library distributions, gives the same
    // charts on each run, so a failing round can be repeated.
    std::mt19937 random(20270103);
    for (int round = 0; round < 3000; ++round) {
        std::vector<StoredRow> before;
        // Sizes run from 0 to 39, so empty charts are compared too.
        const std::size_t size = random() % 40;
        for (std::size_t i = 0; i < size; ++i) {
            before.push_back(randomRow(random));
        }
        std::vector<StoredRow> after = before;
        // Zero to three edits; with zero, both charts are equal and neither direction may report a
        // pair.
        for (unsigned edit = random() % 4; edit > 0; --edit) {
            // An empty chart has no remainder to take, so the place is 0, which is still valid for
            // an insert; the erase and replace cases check for emptiness themselves.
            const std::size_t at = after.empty() ? 0 : random() % after.size();
            switch (random() % 3) {
                case 0:
                    after.insert(after.begin() + static_cast<long>(at), randomRow(random));
                    break;
                case 1:
                    if (!after.empty()) {
                        after.erase(after.begin() + static_cast<long>(at));
                    }
                    break;
                default:
                    if (!after.empty()) {
                        after[at] = randomRow(random);
                    }
            }
        }
        SCOPED_TRACE(round);
        expectSameBothWays(before, after);
        // EXPECT_EQ lets the test run on, so stop at the first failing round rather than report up
        // to 3000 of them.
        if (HasFailure()) {
            return;
        }
    }
}

TEST(PairChanges, FindsTheChangesOfChosenSteps) {
    // No expected pairs are written down here: each case is checked against the full listing, and
    // `what` serves only to name it in a failure.
    const struct {
        const char* what;
        std::vector<std::string> before;
        std::vector<std::string> after;
    } cases[] = {
        {"an item's first place moves out of the block",
         {"Start Parallel 9", "Series", "Operation 1", "Series", "Operation 2", "End Parallel"},
         {"Operation 1", "Start Parallel 9", "Series", "Operation 1", "Series", "Operation 2",
          "End Parallel"}},
        {"a second place of the other item keeps the pair",
         {"Start Parallel 9", "Series", "Operation 1", "Series", "Operation 2", "Operation 2",
          "End Parallel"},
         {"Start Parallel 9", "Series", "Operation 1", "Operation 2", "Series", "Operation 2",
          "End Parallel"}},
        {"a parallel block becomes an Or block",
         {"Start Parallel 9", "Series", "Operation 1", "Series", "Unit Procedure 2",
          "Unit Procedure 3", "End Parallel"},
         {"Start Or 9", "Operation 1", "Series", "Unit Procedure 2", "Unit Procedure 3", "End Or"}},
        {"branches in another order keep their pairs",
         {"Start Parallel 9", "Series", "Operation 1", "Series", "Operation 2", "Series",
          "Operation 3", "End Parallel"},
         {"Start Parallel 9", "Series", "Operation 3", "Series", "Operation 1", "Series",
          "Operation 2", "End Parallel"}},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.what);
        expectSameBothWays(rowsOf(step.before), rowsOf(step.after));
    }
}

// Nested `depth` deep, each level's block in the second branch of the one
// around it, the innermost operation's ID `last`.
std::vector<StoredRow> nested(int depth, long last) {
    // With depth 2 and last 9, the operations are 1, 2 and 9, in blocks 1000 and 1001. `last` must
    // lie above depth to be an ID of its own.
    std::vector<StoredRow> rows;
    for (int level = 0; level < depth; ++level) {
        rows.push_back({"Start Parallel", 1000 + level, false});
        rows.push_back({"Series", -1, false});
        rows.push_back({"Operation", level + 1, false});
        rows.push_back({"Series", -1, false});
    }
    // The blocks are still open here, so this operation falls in the second branch of each; the
    // ends that follow close them together.
    rows.push_back({"Operation", last, false});
    rows.insert(rows.end(), static_cast<std::size_t>(depth), {"End Parallel", -1, false});
    return rows;
}

TEST(PairChanges, AChangeAtTheBottomOfADeepNestingChangesItsPairsWithEveryLevel) {
    expectSameBothWays(nested(300, 999), nested(300, 998));
    const std::vector<zrtool::ParallelPair> lost = zrtool::pairsMissingFrom(
        RecipeTree::fromRows(nested(300, 999)), RecipeTree::fromRows(nested(300, 998)));
    // Operations 1 to 300 each lose their pair with 999, while pairs among themselves stand in
    // both charts. An ASSERT is needed because front() on an empty vector is undefined.
    ASSERT_EQ(lost.size(), 300u);
    EXPECT_EQ(zrtool::pairText(lost.front()), "operation 1 | operation 999");
    EXPECT_TRUE(zrtool::pairsMissingFrom(RecipeTree::fromRows(nested(300, 999)),
                                         RecipeTree::fromRows(nested(300, 999)))
                    .empty());
}

}  // namespace
