// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "advice/StepReading.h"
#include "chart/ChartNode.h"

// What a reading of rows says of the process: the items of the chart, how
// each pair of them relates, which Or blocks may be skipped, and what the
// rules' block lists answer for the same pairs.
namespace zradvice {

// How the chart relates one item to another.
enum class Relation { Before, After, InParallel, Alternatives };

const char* relationName(Relation relation);

// An item as the comparison names it: its kind, ID, and how many items of
// the same kind and ID come before it in the rows read.
struct ItemKey {
    zrchart::NodeKind kind;
    long id;
    int occurrence;
    bool operator<(const ItemKey& other) const;
    bool operator==(const ItemKey& other) const;
};

// "operation 12", "unit procedure 3", "operation without ID".
std::string itemLabel(zrchart::NodeKind kind, long id);
// The same label appended to `text`.
void appendItemLabel(std::string& text, zrchart::NodeKind kind, long id);

class ProcessView {
  public:
    explicit ProcessView(const StepReading& reading);

    // The chart's items, in row order.
    const std::vector<ItemKey>& items() const { return m_items; }
    // How the chart relates the item at `first` (an index into `items`) to
    // the one at `second`.
    Relation chartRelation(size_t first, size_t second) const;
    // Whether the rules' block lists answer that the two items, of one kind,
    // run in parallel: either stands in an earlier series of the first block
    // that holds the other. False for items of two kinds.
    bool rulesInParallel(size_t first, size_t second) const;
    // An Or block that holds items and a branch with none, which the chart
    // may therefore skip: the items it holds, its row (from 1) and the
    // number of such branches.
    struct SkippableBlock {
        std::vector<ItemKey> held;
        int row;
        int emptyBranches;
    };
    // Every such block, ordered by what it holds and its number of empty
    // branches.
    const std::vector<SkippableBlock>& skippableOrBlocks() const { return m_skippable; }
    // The items that the block lists of either level hold, as (kind, ID),
    // sorted.
    const std::vector<std::pair<zrchart::NodeKind, long>>& recorded() const { return m_recorded; }
    // The tree node of the item at that index into `items`.
    int nodeOf(size_t index) const { return m_nodes[index]; }
    // The index into `items` of the item, or -1.
    int indexOf(const ItemKey& key) const;

  private:
    // Where the rules' list of a level first holds an ID, and the first
    // series of each block that holds it.
    struct RuleSlots {
        std::map<long, std::pair<int, int>> first;
        std::map<std::pair<int, long>, int> firstSeriesInBlock;
    };
    static RuleSlots slotsOf(const zrparallel::BlockList& list);

    const zrchart::RecipeTree& m_tree;
    std::vector<ItemKey> m_items;
    std::vector<int> m_nodes;
    RuleSlots m_operationSlots;
    RuleSlots m_unitProcedureSlots;
    std::vector<SkippableBlock> m_skippable;
    std::vector<std::pair<zrchart::NodeKind, long>> m_recorded;
};

// One thing an edit changes in the process.
struct ChangeNote {
    enum class Kind {
        LeavesChart,      // `first` is no longer in the chart
        JoinsChart,       // `first` is new in the chart
        Relation,         // the chart relates `first` to `second` as `now`, not `was`
        RulesPart,        // the rules answer `rulesInParallel` where they agreed with the chart
        NoLongerSkipped,  // the Or block at `row` holds no branch without items any more
        NowSkipped,       // the Or block at `row` holds a branch without items now
        SkipCount,        // the Or block at `row` holds `count` such branches, not `wasCount`
    };
    Kind kind = Kind::Relation;
    ItemKey first{};
    ItemKey second{};
    Relation was = Relation::Before;
    Relation now = Relation::Before;
    bool rulesInParallel = false;
    // Position from 1 within the rows read (those before the edit for
    // `NoLongerSkipped`, those after it otherwise).
    int row = 0;
    int count = 0;
    int wasCount = 0;
};

// The note in words, its rows moved on by `rowOffset`: "operation 105 |
// operation 104: after -> in parallel".
std::string noteText(const ChangeNote& note, int rowOffset);

// What an edit does to the process, from the views before and after it.
struct ProcessChange {
    // Whether the chart reads the same process and the rules part from it on
    // no pair where they agreed.
    bool keepsChart = true;
    // What changes, at most `kNamed` of them (enough for any step that is
    // read again in part), and how many in all.
    std::vector<ChangeNote> named;
    int count = 0;
    // The items the block lists of either level gain and lose.
    std::vector<std::pair<zrchart::NodeKind, long>> listsGain;
    std::vector<std::pair<zrchart::NodeKind, long>> listsLose;
    static constexpr size_t kNamed = 1000;
};

ProcessChange compareProcesses(const ProcessView& before, const ProcessView& after);

}  // namespace zradvice
