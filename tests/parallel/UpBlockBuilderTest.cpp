// SPDX-License-Identifier: Apache-2.0
#include <iterator>
#include <vector>

#include "BlockListText.h"
#include "ParallelFixture.h"
#include "support/WorkedExamples.h"

namespace {

using zrtest::blockListText;

class UpBlockBuilderTest : public zrtest::ParallelFixture {};

// The expected text tells two results apart: "empty" where no block was both started and ended,
// and "{}" where a block ended but none of its series was recorded.
struct BuildCase {
    const char* rows;
    const char* blocks;
};

// The rows of a step and the unit-procedure-level block list that the rules
// give for them, beside the worked examples.
const BuildCase kBuildCases[] = {
    // Types compare without regard to case.
    {"start parallel, SERIES, unit procedure 1, Series, UNIT PROCEDURE 2, end PARALLEL",
     "{[1], [2]}"},
    // Nothing to build.
    {"", "empty"},
    {"Start Parallel (hidden), Series, Unit Procedure 1, End Parallel", "empty"},
    // A unit procedure followed by hidden rows only keeps its series open.
    {"Start Parallel, Series, Unit Procedure 1, End Parallel (hidden)", "empty"},
    // "End Or" ends the series; "Start Or" does not, and replaces it.
    {"Start Parallel, Series, Unit Procedure 1, End Or, Series, Unit Procedure 2, Start Or, "
     "Unit Procedure 3, End Parallel",
     "{[1], [3]}"},
    // Unit procedures outside every block are not recorded.
    {"Unit Procedure 1, Series, Unit Procedure 2, End Parallel", "empty"},
};

TEST_F(UpBlockBuilderTest, BuildsTheBlocksThatTheRulesGive) {
    std::vector<BuildCase> cases;
    for (const zrtest::WorkedExample& example : zrtest::kWorkedExamples) {
        cases.push_back({example.rows, example.unitProcedureBlocks});
    }
    cases.insert(cases.end(), std::begin(kBuildCases), std::end(kBuildCases));
    long stepID = 1;
    for (const BuildCase& one : cases) {
        SCOPED_TRACE(one.rows);
        m_model.setRows(stepID, one.rows);
        CSharedParallelBlockStructure structure;
        structure.buildUpParallelBlockList(stepID);
        EXPECT_EQ(blockListText(structure.m_upParallelBlockList), one.blocks);
        EXPECT_EQ(structure.getParallelBlockListSize(), 0);
        ++stepID;
    }
}

TEST_F(UpBlockBuilderTest, IsBuiltOnlyWhenAskedAndLeavesTheOperationLevelAlone) {
    m_model.setRows(1,
                    "Start Parallel, Series, Unit Procedure 1, Operation 11, End Or, Series, "
                    "Unit Procedure 2, Operation 21, End Parallel");
    // Constructing with a step ID builds the operation-level list at once, while the
    // unit-procedure list waits for its own call.
    CSharedParallelBlockStructure structure(1);
    EXPECT_EQ(structure.getUpParallelBlockListSize(), 0);
    const std::string operationLevel = blockListText(structure.m_parallelBlockList);
    EXPECT_EQ(operationLevel, "{[11], [21]}");

    structure.buildUpParallelBlockList(1);
    structure.buildUpParallelBlockList(1);
    // Both unit procedures are followed by a visible operation, so neither is recorded and the
    // block stays without series.
    EXPECT_EQ(blockListText(structure.m_upParallelBlockList), "{}")
        << "a second build gives the same list, not a doubled one";
    EXPECT_EQ(blockListText(structure.m_parallelBlockList), operationLevel);
}

}  // namespace
