// SPDX-License-Identifier: Apache-2.0
#include <pthread.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "BlockListText.h"
#include "ForwardingBackends.h"
#include "ParallelFixture.h"
#include "dataio/Backend.h"
#include "support/ScriptedBackend.h"
#include "support/WorkedExamples.h"

namespace {

using zrtest::CountingBackend;
using zrtest::StoreReadsBackend;
using zrtest::AskCountingBackend;

using zrtest::blockListText;
using zrtest::kWorkedExamples;

class OperationBlockBuilderTest : public zrtest::ParallelFixture {};

struct BuildCase {
    const char* rows;
    const char* blocks;
};

// The rows of a step, in the notation of ModelFixture, and the operation-level
// block list that the rules give for them, beside the worked examples.
const BuildCase kBuildCases[] = {
    // Types compare without regard to case.
    {"unit procedure, start parallel, series, operation 1, operation 2, series, operation 3, "
     "end parallel, operation 4",
     "{[1, 2], [3]}"},
    {"START PARALLEL, sErIeS, OPERATION 1, START OR, Operation 2, eNd oR, Series, Operation 3, "
     "END PARALLEL",
     "{[2], [3]}"},
    // Nothing to build.
    {"", "empty"},
    {"Start Parallel (hidden), Series, Operation 1, End Parallel", "empty"},
    {"Operation 1, Series, Operation 2, Start Or, Operation 3, End Or", "empty"},
    // A block whose branches hold no operation is still added.
    {"Start Parallel, Series, Unit Procedure 5, Series, End Parallel", "{}"},
    // Operations before the first series-opening row join no series...
    {"Start Parallel, Operation 1, Series, Operation 2, End Parallel", "{[2]}"},
    // ...unless a series left open by earlier rows takes them; the block
    // opened inside it is then added twice.
    {"Start Parallel, Series, Start Parallel, Operation 1, Series, Operation 2, End Parallel, "
     "End Parallel",
     "{[1], [2]}, {[1], [2]}"},
    // Rows of other types and hidden series rows neither open nor end a series.
    {"Start Parallel, Series, Operation 1, Comment, Operation 2, Series (hidden), Operation 3, "
     "End Parallel",
     "{[1, 2, 3]}"},
    // Or rows outside any block play no part.
    {"Start Or, Operation 1, End Or, Start Parallel, Series, Operation 2, End Parallel", "{[2]}"},
    // A series whose operation is followed by hidden rows only stays open.
    {"Start Parallel, Series, Operation 1, End Parallel (hidden)", "empty"},
    // Repeated IDs are kept as they stand.
    {"Start Parallel, Series, Operation 7, Operation 7, Series, Operation 7, End Parallel",
     "{[7, 7], [7]}"},
};

TEST_F(OperationBlockBuilderTest, BuildsTheBlocksThatTheRulesGive) {
    std::vector<BuildCase> cases;
    for (const zrtest::WorkedExample& example : kWorkedExamples) {
        cases.push_back({example.rows, example.operationBlocks});
    }
    cases.insert(cases.end(), std::begin(kBuildCases), std::end(kBuildCases));
    long stepID = 1;
    for (const BuildCase& one : cases) {
        SCOPED_TRACE(one.rows);
        m_model.setRows(stepID, one.rows);
        CSharedParallelBlockStructure structure(stepID);
        EXPECT_EQ(blockListText(structure.m_parallelBlockList), one.blocks);
        EXPECT_EQ(structure.getUpParallelBlockListSize(), 0);
        ++stepID;
    }
}

TEST_F(OperationBlockBuilderTest, RebuildingStartsFromAnEmptyList) {
    m_model.setRows(1, kWorkedExamples[1].rows);
    m_model.setRows(2, kWorkedExamples[0].rows);
    CSharedParallelBlockStructure structure(1);
    structure.buildParallelBlockList(1);
    EXPECT_EQ(blockListText(structure.m_parallelBlockList), "{[1], [2]}, {[4]}");
    structure.buildParallelBlockList(2);
    EXPECT_EQ(blockListText(structure.m_parallelBlockList), "{[1, 2], [3]}");
}

TEST_F(OperationBlockBuilderTest, RowsThatCannotBeReadGiveAnEmptyList) {
    m_model.setRows(1, kWorkedExamples[0].rows);
    CSharedParallelBlockStructure structure(1);
    structure.buildUpParallelBlockList(1);
    zrdataio::setModelPath(m_model.folder().file("missing.zrmodel"));
    structure.buildParallelBlockList(1);
    EXPECT_EQ(blockListText(structure.m_parallelBlockList), "empty");
    EXPECT_EQ(blockListText(structure.m_upParallelBlockList), "{}")
        << "the unit-procedure-level list, built from rows that could be read, stays";
    CSharedParallelBlockStructure unread(1);
    EXPECT_EQ(unread.getParallelBlockListSize(), 0);
    zrdataio::setModelPath(m_model.path());
}

TEST_F(OperationBlockBuilderTest, ReadsTheRowsOnceMoreForEachBlockNestedRightAfterAnOperation) {
    struct ReadCase {
        int example;
        int reads;
    };
    // Worked examples 1, 3, 4 and 5: no nesting, one and two blocks
    // nested right after an operation, a block nested right after a series.
    const ReadCase cases[] = {{0, 1}, {2, 2}, {3, 3}, {4, 1}};
    for (const ReadCase& one : cases) {
        SCOPED_TRACE(kWorkedExamples[one.example].rows);
        m_model.setRows(1, kWorkedExamples[one.example].rows);
        CountingBackend counting;
        CSharedParallelBlockStructure structure(1);
        EXPECT_EQ(counting.reads(), one.reads);
    }
}

TEST_F(OperationBlockBuilderTest, NestedPassesReadAgainOnlyWhenTheStepChanged) {
    // Worked example 3: one block nested right after an operation.
    m_model.setRows(1, kWorkedExamples[2].rows);
    {
        StoreReadsBackend unchanged;
        CSharedParallelBlockStructure structure(1);
        EXPECT_EQ(blockListText(structure.m_parallelBlockList), kWorkedExamples[2].operationBlocks);
        EXPECT_EQ(unchanged.visits(), 1);
        EXPECT_EQ(unchanged.reads(), 0);
    }
    // A commit between the first pass and the nested one: the nested pass
    // builds its block from the rows as they are now.
    StoreReadsBackend changing([this] {
        m_model.exec("UPDATE text_recipe_rows SET row_id = 22 WHERE step_id = 1 AND row_id = 2");
    });
    CSharedParallelBlockStructure structure(1);
    EXPECT_EQ(blockListText(structure.m_parallelBlockList), "{[22], [3]}, {[1], [5]}");
    EXPECT_EQ(changing.visits(), 2);
}

struct DirectCase {
    const char* rows;
    int rowIndex;
    bool finished;
    const char* blocks;  // added after the block already in the list
    int rowIndexAfter;
    bool finishedAfter;
};

const DirectCase kDirectCases[] = {
    // A block of two series; the rows after it are not read.
    {"Start Parallel, Series, Operation 1, Series, Operation 2, End Parallel, Operation 3", 0,
     false, "{[1], [2]}", 6, true},
    // Rows before the first "Start Parallel" are passed over.
    {"Series, Operation 9, End Parallel, Start Parallel, Series, Operation 1, End Parallel, "
     "Start Parallel, Series, Operation 2, End Parallel",
     0, false, "{[1]}", 7, true},
    // Hidden rows before the block.
    {"Operation 9 (hidden), Start Parallel, Series, Operation 1, End Parallel", 0, false, "{[1]}",
     5, true},
    // A nested block first, then the block around it.
    {"Start Parallel, Series, Operation 1, Start Parallel, Series, Operation 2, End Parallel, "
     "Series, Operation 3, End Parallel",
     0, false, "{[2]}, {[1], [3]}", 10, true},
    // Started at the nested block: it alone.
    {"Start Parallel, Series, Operation 1, Start Parallel, Series, Operation 2, End Parallel, "
     "Series, Operation 3, End Parallel",
     3, false, "{[2]}", 7, true},
    // The pass ends at the first "End Parallel" it counts, even with a block
    // still open: finished stays as it was.
    {"Start Parallel, Series, Start Parallel, Series, Operation 1, End Parallel, End Parallel", 0,
     false, "{[1]}", 6, false},
    {"Start Parallel, Series, Start Parallel, Series, Operation 1, End Parallel, End Parallel", 0,
     true, "{[1]}", 6, true},
    // An operation as the last row sets finished and closes nothing.
    {"Start Parallel, Series, Operation 1", 0, false, "", 3, true},
    // Nothing to do at the end of the rows.
    {"Start Parallel, Series, Operation 1, End Parallel", 4, false, "", 4, false},
    {"Start Parallel, Series, Operation 1, End Parallel", 4, true, "", 4, true},
};

TEST_F(OperationBlockBuilderTest, DirectPassAddsTheBlockAtTheRowIndexToTheList) {
    for (const DirectCase& one : kDirectCases) {
        SCOPED_TRACE(std::string(one.rows) + " from " + std::to_string(one.rowIndex));
        m_model.setRows(1, one.rows);
        m_model.setRows(2, "Start Parallel, Series, Operation 50, End Parallel");
        CSharedParallelBlockStructure structure(2);
        const int rowCount = static_cast<int>(zrtest::rowsFromNotation(one.rows).size());
        int rowIndex = one.rowIndex;
        bool finished = one.finished;
        structure.buildParallelBlock(1, rowCount, rowIndex, finished);
        const std::string added = *one.blocks == '\0' ? "" : std::string(", ") + one.blocks;
        EXPECT_EQ(blockListText(structure.m_parallelBlockList), "{[50]}" + added);
        EXPECT_EQ(rowIndex, one.rowIndexAfter);
        EXPECT_EQ(finished, one.finishedAfter);
    }
}

TEST_F(OperationBlockBuilderTest, DirectPassBeyondTheRowsReportsEachAccessAndGoesOn) {
    m_model.setRows(1, "Start Parallel, Series, Operation 1, Series, Operation 2");
    CSharedParallelBlockStructure structure;
    int rowIndex = 0;
    bool finished = false;
    structure.buildParallelBlock(1, 7, rowIndex, finished);
    const std::vector<std::string> boxes = takeBoxes();
    ASSERT_GE(boxes.size(), 2u) << "two positions lie beyond the rows";
    for (const std::string& text : boxes) {
        EXPECT_EQ(text, "Attempted to access array member out-of-bounds");
    }
    EXPECT_EQ(rowIndex, 7);
    EXPECT_FALSE(finished);
    EXPECT_EQ(structure.getParallelBlockListSize(), 0);
}

// A step of `depth` blocks, each nested right after the first operation of
// the block around it; block k (1 = outermost) holds operation k. Every tenth
// block also has a second series, opened after its nested block, with
// operation 10000 + k; operation 20000 + k stands right after the nested
// block and joins no series.
bool hasSecondSeries(int k) {
    return k % 10 == 0;
}

std::string deeplyNestedRows(int depth) {
    std::string rows;
    for (int k = 1; k <= depth; ++k) {
        rows += "Start Parallel, Series, Operation " + std::to_string(k) + ", ";
    }
    for (int k = depth; k >= 1; --k) {
        if (hasSecondSeries(k)) {
            rows += k < depth ? "Operation " + std::to_string(20000 + k) + ", " : "";
            rows += "Series, Operation " + std::to_string(10000 + k) + ", ";
        }
        rows += "End Parallel, ";
    }
    return rows;
}

// The list the rules give for those rows: the innermost block first.
std::string deeplyNestedBlocks(int depth) {
    std::string blocks;
    for (int k = depth; k >= 1; --k) {
        blocks += "{[" + std::to_string(k) + "]";
        blocks += hasSecondSeries(k) ? ", [" + std::to_string(10000 + k) + "]}" : "}";
        blocks += k > 1 ? ", " : "";
    }
    return blocks;
}

struct DeepBuild {
    long stepID;
    std::string blocks;
};

void* buildDeepStep(void* argument) {
    DeepBuild& build = *static_cast<DeepBuild*>(argument);
    CSharedParallelBlockStructure structure(build.stepID);
    build.blocks = blockListText(structure.m_parallelBlockList);
    return nullptr;
}

TEST_F(OperationBlockBuilderTest, DeepNestingBuildsOnASmallThreadStack) {
    const int depth = 2000;
    m_model.setRows(1, deeplyNestedRows(depth));
    DeepBuild build{1, ""};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, buildDeepStep, &build), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(build.blocks, deeplyNestedBlocks(depth));
}

TEST_F(OperationBlockBuilderTest, DeepNestingRowsFollowTheRules) {
    m_model.setRows(1, deeplyNestedRows(21));
    CSharedParallelBlockStructure structure(1);
    const std::string blocks = blockListText(structure.m_parallelBlockList);
    EXPECT_EQ(blocks, deeplyNestedBlocks(21));
    EXPECT_EQ(blocks.substr(0, 35), "{[21]}, {[20], [10020]}, {[19]}, {[");
    EXPECT_NE(blocks.find("{[11]}, {[10], [10010]}, {[9]}"), std::string::npos);
}

TEST_F(OperationBlockBuilderTest, AnUnchangedStepIsAskedAboutOnceHoweverDeepItNests) {
    struct AskCase {
        std::string rows;
        std::string blocks;
        int asks;
    };
    const AskCase cases[] = {
        // Nothing nested: the one read is the answer.
        {kWorkedExamples[0].rows, kWorkedExamples[0].operationBlocks, 0},
        // One and two blocks nested right after an operation, then fifty.
        {kWorkedExamples[2].rows, kWorkedExamples[2].operationBlocks, 1},
        {kWorkedExamples[3].rows, kWorkedExamples[3].operationBlocks, 1},
        {deeplyNestedRows(50), deeplyNestedBlocks(50), 1},
    };
    for (const AskCase& one : cases) {
        SCOPED_TRACE(one.rows);
        m_model.setRows(1, one.rows);
        AskCountingBackend counting;
        CSharedParallelBlockStructure structure(1);
        EXPECT_EQ(blockListText(structure.m_parallelBlockList), one.blocks);
        EXPECT_EQ(counting.asks(), one.asks);
        EXPECT_EQ(counting.visits(), 1);
        EXPECT_EQ(counting.reads(), 0);
    }
}

TEST_F(OperationBlockBuilderTest, AChangeSeenAfterTheNestedPassesIsBuiltAsIfEachPassHadAsked) {
    // Worked example 3. Another connection commits when the build
    // first asks whether the step changed: operation 1, which the first pass
    // records from its own read, and operation 2, which the nested pass
    // records from the rows as they are now.
    const char* commit =
        "UPDATE text_recipe_rows SET row_id = row_id * 11 WHERE step_id = 1 AND row_id < 3";
    m_model.setRows(1, kWorkedExamples[2].rows);
    m_model.setRows(2, "Start Parallel, Series, Operation 50, End Parallel");
    {
        AskCountingBackend changing([this, commit] { m_model.exec(commit); });
        CSharedParallelBlockStructure structure(1);
        EXPECT_EQ(blockListText(structure.m_parallelBlockList), "{[22], [3]}, {[1], [5]}");
        EXPECT_EQ(changing.visits(), 2);
    }
    // A direct pass: the blocks of the passes that shared the first read are
    // taken back, and the row index and the finished flag start again.
    m_model.setRows(1, kWorkedExamples[2].rows);
    CSharedParallelBlockStructure structure(2);
    AskCountingBackend changing([this, commit] { m_model.exec(commit); });
    int rowIndex = 0;
    bool finished = false;
    structure.buildParallelBlock(1, 13, rowIndex, finished);
    EXPECT_EQ(blockListText(structure.m_parallelBlockList), "{[50]}, {[22], [3]}, {[1], [5]}");
    EXPECT_EQ(rowIndex, 13);
    EXPECT_TRUE(finished);
    EXPECT_EQ(changing.visits(), 2);
}

TEST_F(OperationBlockBuilderTest, IDsBeyondThirtyTwoBitsFromTheDataLibraryStayWhole) {
    // A data library of its own may hand over IDs that the model store
    // never holds; the nested pass reads them again and finds them alike.
    zrtest::ScriptedBackend backend;
    backend.onGetAllRecipeData = [](long, long, const CString&,
                                    Array<CDataExchangeTextRecipe>& rows) {
        const std::pair<const char*, long> kRows[] = {
            {"Start Parallel", 1}, {"Series", -1},      {"Operation", 5000000000},
            {"Start Parallel", 2}, {"Series", -1},      {"Operation", -3000000000},
            {"End Parallel", -1},  {"Series", -1},      {"Operation", 7},
            {"End Parallel", -1},
        };
        for (const auto& [type, id] : kRows) {
            rows.add(CDataExchangeTextRecipe(id, type, 1, false, 0, "", -1, -1, 0, "", "all"));
        }
        return true;
    };
    CSharedParallelBlockStructure structure(1);
    EXPECT_EQ(blockListText(structure.m_parallelBlockList),
              "{[-3000000000]}, {[5000000000], [7]}");
}

}  // namespace
