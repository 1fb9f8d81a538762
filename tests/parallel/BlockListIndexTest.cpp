// SPDX-License-Identifier: Apache-2.0
// The item queries of a structure that indexes its lists answer exactly as
// the scan of a structure that does not: over random steps at both levels,
// over lists made by hand with empty blocks and series, and after the lists
// change.
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BlockListText.h"
#include "ParallelFixture.h"

namespace {

using zrtest::blockOf;
using zrtest::blockText;
using zrtest::seriesOf;
using zrtest::seriesText;

constexpr long kStep = 1;
// Items are drawn from 1 to kIdCount, so that they repeat; 0 and
// kIdCount + 1 stand nowhere.
constexpr long kIdCount = 12;

int pick(std::mt19937& random, int below) {
    return std::uniform_int_distribution<int>(0, below - 1)(random);
}

std::string flag(bool value) {
    return value ? "true" : "false";
}

// Every answer of the structure about the item, as one text.
std::string answersAbout(CSharedParallelBlockStructure& structure, long id) {
    std::string text =
        flag(structure.isFirstOperationInFirstSeries(id)) +
        flag(structure.isFirstUpInFirstSeries(id)) + flag(structure.isFirstOpInNonFirstSeries(id)) +
        flag(structure.isFirstItemInNonFirstSeries(id)) +
        flag(structure.isFirstUpInNonFirstSeries(id)) + flag(structure.isNonFirstOpInSeries(id)) +
        " previous " + std::to_string(structure.getPrevOpIDInSeries(id));
    Array<long> series = seriesOf({42});
    int position = -5;
    text += " series " + flag(structure.getSeries(id, series, position)) + seriesText(series) +
            std::to_string(position);
    text += " in " + flag(structure.isOperationInParallelBlock(id)) +
            flag(structure.isUpInParallelBlock(id));
    Array<Array<long>> block = blockOf({seriesOf({42})});
    text += " block " + flag(structure.getParallelBlock(id, block)) + blockText(block);
    Array<Array<long>> upBlock = blockOf({seriesOf({42})});
    text += " up block " + flag(structure.getUpParallelBlock(id, upBlock)) + blockText(upBlock);
    return text;
}

// The answers that pair the item with each other item.
std::string pairAnswersAbout(CSharedParallelBlockStructure& structure, long id) {
    std::string text;
    for (long other = 0; other <= kIdCount + 1; ++other) {
        Array<long> series = seriesOf({42});
        text += flag(structure.areTwoOperationsInParallel(id, other, series)) + seriesText(series) +
                " ";
    }
    return text;
}

// The answers that go back to the step's rows for a block's ID.
std::string stepAnswersAbout(CSharedParallelBlockStructure& structure, long id) {
    long blockID = -7;
    long upBlockID = -7;
    std::string text =
        flag(structure.getParallelBlockID(kStep, id, blockID)) + std::to_string(blockID) +
        flag(structure.getUpParallelBlockID(kStep, id, upBlockID)) + std::to_string(upBlockID);
    Array<long> set;
    Array<long> upSet;
    Array<long> setOfBlock;
    Array<long> upSetOfBlock;
    text += flag(structure.getParallelOperationSet(set, kStep, id)) + seriesText(set) +
            flag(structure.getParallelUpSet(upSet, kStep, id)) + seriesText(upSet) +
            flag(structure.getParallelOperationSet(kStep, id, setOfBlock)) +
            seriesText(setOfBlock) + flag(structure.getParallelUpSet(kStep, id, upSetOfBlock)) +
            seriesText(upSetOfBlock);
    for (long other = 0; other <= kIdCount + 1; ++other) {
        text += flag(structure.isInParallelBlock(kStep, other, id));
    }
    return text;
}

// Expects the indexed structure to answer as the scanning one about every
// item, and about absent ones.
void expectSameAnswers(CSharedParallelBlockStructure& indexed,
                       CSharedParallelBlockStructure& scanned, bool withStep) {
    for (long id = 0; id <= kIdCount + 1; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(answersAbout(indexed, id), answersAbout(scanned, id));
        EXPECT_EQ(pairAnswersAbout(indexed, id), pairAnswersAbout(scanned, id));
        if (withStep) {
            EXPECT_EQ(stepAnswersAbout(indexed, id), stepAnswersAbout(scanned, id));
        }
    }
}

// Rows of nested parallel blocks of operations and unit procedures, now and
// then with a stray row of any type; rows hidden now and then, and IDs
// drawn from 1 to kIdCount, shared by items and blocks.
class RowWriter {
  public:
    explicit RowWriter(std::mt19937& random) : m_random(random) {}

    std::vector<zrdataio::StoredRow> write() {
        m_rows.clear();
        sequence(0);
        return std::move(m_rows);
    }

  private:
    void add(const char* type) {
        const long id = 1 + pick(m_random, kIdCount);
        m_rows.push_back(zrdataio::StoredRow{type, id, pick(m_random, 10) == 0});
    }

    void sequence(int depth) {
        static const char* const kStrays[] = {"Start Parallel", "End Parallel", "Series",
                                              "Start Or",       "End Or",       "Comment"};
        for (int i = 1 + pick(m_random, 4); i > 0; --i) {
            const int what = pick(m_random, 8);
            if (what == 0) {
                add(kStrays[pick(m_random, 6)]);
            } else if (what < 3 && depth < 3) {
                block(depth + 1);
            } else {
                add(what < 6 ? "Operation" : "Unit Procedure");
            }
        }
    }

    void block(int depth) {
        add("Start Parallel");
        for (int branch = 1 + pick(m_random, 3); branch > 0; --branch) {
            add("Series");
            sequence(depth);
        }
        add("End Parallel");
    }

    std::mt19937& m_random;
    std::vector<zrdataio::StoredRow> m_rows;
};

// A list of up to six blocks of up to four series of up to five items, with
// empty blocks and series among them.
Array<Array<Array<long>>> randomList(std::mt19937& random) {
    Array<Array<Array<long>>> list;
    for (int b = pick(random, 7); b > 0; --b) {
        Array<Array<long>> block;
        for (int s = pick(random, 5); s > 0; --s) {
            Array<long> series;
            for (int i = pick(random, 6); i > 0; --i) {
                series.add(1 + pick(random, kIdCount));
            }
            block.add(series);
        }
        list.add(block);
    }
    return list;
}

class BlockListIndexTest : public zrtest::ParallelFixture {};

TEST_F(BlockListIndexTest, RandomStepsAnswerAsTheScanAtBothLevels) {
    std::mt19937 random(20270103);
    RowWriter writer(random);
    int itemsInBlocks = 0;
    for (int round = 0; round < 300; ++round) {
        m_model.setRows(kStep, writer.write());
        CSharedParallelBlockStructure scanned(kStep);
        scanned.buildUpParallelBlockList(kStep);
        CSharedParallelBlockStructure indexed(scanned);
        indexed.indexBlockLists();
        SCOPED_TRACE(zrtest::blockListText(scanned.m_parallelBlockList) + " / " +
                     zrtest::blockListText(scanned.m_upParallelBlockList));
        expectSameAnswers(indexed, scanned, true);
        for (long id = 1; id <= kIdCount; ++id) {
            itemsInBlocks += scanned.isOperationInParallelBlock(id) ? 1 : 0;
            itemsInBlocks += scanned.isUpInParallelBlock(id) ? 1 : 0;
        }
        takeBoxes();
    }
    // The rows make blocks often enough for the answers to tell.
    EXPECT_GT(itemsInBlocks, 500);
}

TEST_F(BlockListIndexTest, ListsWithEmptyBlocksAndSeriesAnswerAsTheScan) {
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        CSharedParallelBlockStructure scanned;
        scanned.m_parallelBlockList = randomList(random);
        scanned.m_upParallelBlockList = randomList(random);
        CSharedParallelBlockStructure indexed(scanned);
        indexed.indexBlockLists();
        SCOPED_TRACE(zrtest::blockListText(scanned.m_parallelBlockList) + " / " +
                     zrtest::blockListText(scanned.m_upParallelBlockList));
        expectSameAnswers(indexed, scanned, false);
    }
}

// After each change the structure's answers are those of a scanning copy.
TEST_F(BlockListIndexTest, ChangesToTheListsReachTheIndex) {
    m_model.setRows(kStep,
                    "Start Parallel 100, Series, Operation 4, Operation 5, Series, Operation 6, "
                    "End Parallel, Start Parallel 200, Series, Unit Procedure 1, Series, "
                    "Unit Procedure 2, Operation 7, End Parallel");
    CSharedParallelBlockStructure other;
    other.m_parallelBlockList.add(blockOf({seriesOf({7, 8}), seriesOf({4})}));
    other.m_upParallelBlockList.add(blockOf({seriesOf({2}), seriesOf({1, 3})}));
    struct Change {
        const char* what;
        void (*apply)(CSharedParallelBlockStructure& structure,
                      const CSharedParallelBlockStructure& other);
    };
    const Change changes[] = {
        {"assigned", [](auto& s, const auto& o) { s = o; }},
        {"built", [](auto& s, const auto&) { s.buildParallelBlockList(kStep); }},
        {"built up", [](auto& s, const auto&) { s.buildUpParallelBlockList(kStep); }},
        {"emptied", [](auto& s, const auto&) { s.initializeParallelBlockList(); }},
        {"up emptied", [](auto& s, const auto&) { s.initializeUpParallelBlockList(); }},
        {"removed", [](auto& s, const auto&) { s.removeParallelBlockList(); }},
        {"block added",
         [](auto& s, const auto&) {
             int row = 7;
             bool finished = false;
             s.buildParallelBlock(kStep, 14, row, finished);
         }},
        {"up removed", [](auto& s, const auto&) { s.removeUpParallelBlockList(); }},
        {"edited, then indexed again",
         [](auto& s, const auto&) {
             s.m_parallelBlockList.add(blockOf({seriesOf({9}), seriesOf({5, 9})}));
             s.m_upParallelBlockList.add(blockOf({seriesOf({3})}));
             s.indexBlockLists();
         }},
    };
    CSharedParallelBlockStructure indexed(kStep);
    indexed.buildUpParallelBlockList(kStep);
    indexed.indexBlockLists();
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        answersAbout(indexed, 4);  // the index of the lists before the change
        change.apply(indexed, other);
        CSharedParallelBlockStructure scanned(indexed);
        expectSameAnswers(indexed, scanned, true);
    }
}

TEST_F(BlockListIndexTest, ACopyOfAnIndexedStructureScansItsOwnLists) {
    m_model.setRows(kStep,
                    "Start Parallel, Series, Operation 1, Series, Operation 2, End Parallel");
    CSharedParallelBlockStructure indexed(kStep);
    indexed.indexBlockLists();
    ASSERT_TRUE(indexed.isFirstOpInNonFirstSeries(2));
    CSharedParallelBlockStructure copy(indexed);
    copy.m_parallelBlockList[0][1][0] = 3;
    EXPECT_FALSE(copy.isFirstOpInNonFirstSeries(2));
    EXPECT_TRUE(copy.isFirstOpInNonFirstSeries(3));
    EXPECT_TRUE(indexed.isFirstOpInNonFirstSeries(2));
}

}  // namespace
