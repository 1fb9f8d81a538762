// SPDX-License-Identifier: Apache-2.0
// Where the recipe tree and the row rules must agree: on rows that lint
// finds no error in at the operation level, with no block nested in another
// and no operation ID twice, an operation runs in parallel with another in
// the chart exactly when the rules put one of them in an earlier series of
// the block that holds the other.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "chart/ChartQueries.h"
#include "chart/RecipeTree.h"
#include "chart/TreeNotation.h"
#include "parallel/SharedParallelBlockStructure.h"
#include "parallel/StepLint.h"
#include "support/MessageBoxCapture.h"
#include "support/ScriptedBackend.h"

namespace {

using zrchart::NodeKind;
using zrchart::RecipeTree;

constexpr long kStep = 6;

CDataExchangeTextRecipe rowOf(const char* type, long id, bool hidden = false) {
    return CDataExchangeTextRecipe(id, type, kStep, hidden, 0, "", -1, -1, 0, "", "all");
}

// Operations, parallel blocks of branches of operations and Or blocks, in
// random order, with IDs 1 to 9 (so some repeat); then a few random edits:
// a row dropped, hidden, or put in of a random type.
Array<CDataExchangeTextRecipe> randomRows(std::mt19937& random) {
    static const char* const kTypes[] = {"Operation",    "Series",   "Start Parallel",
                                         "End Parallel", "Start Or", "End Or",
                                         "Unit Procedure", "Comment"};
    auto pick = [&random](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    std::vector<CDataExchangeTextRecipe> rows;
    for (int segment = pick(4); segment >= 0; --segment) {
        const int shape = pick(3);
        if (shape == 0) {
            rows.push_back(rowOf("Operation", 1 + pick(9)));
            continue;
        }
        rows.push_back(rowOf(shape == 1 ? "Start Parallel" : "Start Or", 100 + pick(9)));
        for (int branch = 1 + pick(3); branch > 0; --branch) {
            if (shape == 1 || branch > 1) {
                rows.push_back(rowOf("Series", -1));
            }
            for (int item = pick(3); item > 0; --item) {
                rows.push_back(rowOf("Operation", 1 + pick(9)));
            }
        }
        rows.push_back(rowOf(shape == 1 ? "End Parallel" : "End Or", -1));
    }
    for (int edit = pick(3); edit > 0 && !rows.empty(); --edit) {
        const auto at = rows.begin() + pick(static_cast<int>(rows.size()));
        const int kind = pick(3);
        if (kind == 0) {
            rows.erase(at);
        } else if (kind == 1) {
            *at = rowOf(at->getType().GetString(), at->getID(), true);
        } else {
            rows.insert(at, rowOf(kTypes[pick(8)], 1 + pick(9)));
        }
    }
    Array<CDataExchangeTextRecipe> result;
    for (const CDataExchangeTextRecipe& row : rows) {
        result.add(row);
    }
    return result;
}

bool hasNestedBlock(const RecipeTree& tree) {
    for (int at = 0; at < tree.size(); ++at) {
        if (zrchart::isBlock(tree.node(at).kind) && tree.blockDepth(at) > 0) {
            return true;
        }
    }
    return false;
}

// The operation IDs of the tree; empty when one of them stands twice.
std::vector<long> distinctOperations(const RecipeTree& tree) {
    std::vector<long> ids;
    std::set<long> seen;
    for (int at = 0; at < tree.size(); ++at) {
        if (tree.node(at).kind == NodeKind::Operation && !seen.insert(tree.node(at).id).second) {
            return {};
        }
        if (tree.node(at).kind == NodeKind::Operation) {
            ids.push_back(tree.node(at).id);
        }
    }
    return ids;
}

bool hasError(const Array<CRowFinding>& findings) {
    for (int i = 0; i < findings.getSize(); ++i) {
        if (findings[i].severity == CRowFinding::Severity::Error) {
            return true;
        }
    }
    return false;
}

std::string notationOf(const Array<CDataExchangeTextRecipe>& rows) {
    std::string text;
    for (int i = 0; i < rows.getSize(); ++i) {
        text += (i > 0 ? ", " : "") + rows[i].getType().str() + " " +
                std::to_string(rows[i].getID()) + (rows[i].isHidden() ? " (hidden)" : "");
    }
    return text;
}

TEST(ChartAgreementTest, ParallelAnswersAgreeOnRowsWithoutErrorsOrNesting) {
    zrtest::MessageBoxCapture boxes;
    zrtest::ScriptedBackend backend;
    Array<CDataExchangeTextRecipe> rows;
    backend.onGetAllRecipeData = [&rows](long, long, const CString&,
                                         Array<CDataExchangeTextRecipe>& out) {
        for (int i = 0; i < rows.getSize(); ++i) {
            out.add(rows[i]);
        }
        return true;
    };
    std::mt19937 random(20261222);
    int compared = 0;
    int parallelPairs = 0;
    for (int round = 0; round < 4000; ++round) {
        rows = randomRows(random);
        const RecipeTree tree = RecipeTree::fromRows(rows);
        const std::vector<long> operations = distinctOperations(tree);
        Array<CRowFinding> findings;
        ASSERT_TRUE(CStepLint::lintStep(kStep, CRowFinding::Level::Operation, findings));
        if (operations.empty() || hasNestedBlock(tree) || hasError(findings)) {
            continue;
        }
        ++compared;
        CSharedParallelBlockStructure structure(kStep);
        for (long first : operations) {
            for (long second : operations) {
                Array<long> series;
                const bool rules = structure.areTwoOperationsInParallel(first, second, series) ||
                                   structure.areTwoOperationsInParallel(second, first, series);
                const bool chart =
                    zrchart::ChartQueries::areInParallel(tree, NodeKind::Operation, first, second);
                ASSERT_EQ(chart, rules) << notationOf(rows) << "\nchart: "
                                        << zrchart::treeNotation(tree) << "\noperations "
                                        << first << " and " << second;
                parallelPairs += chart ? 1 : 0;
            }
        }
    }
    // The property was put to the test on enough steps to mean something.
    EXPECT_GT(compared, 400);
    EXPECT_GT(parallelPairs, 200);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>());
}

}  // namespace
