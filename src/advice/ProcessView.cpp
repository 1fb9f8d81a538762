// SPDX-License-Identifier: Apache-2.0
#include "advice/ProcessView.h"

#include <algorithm>
#include <tuple>

#include "chart/ChartQueries.h"

namespace zradvice {

using zrchart::NodeKind;

// Turns a reading of the rows into a list of items whose relations can be asked for, and compares
// two such views to tell what an edit does to the process. The constructor keys the items, finds
// the Or blocks that can be passed without running an item, and notes where the rule lists hold
// each ID. compareProcesses then checks items, pairs and Or blocks in turn; each difference goes
// through note into a ProcessChange, and noteText puts one difference into words. Items are
// matched by kind, ID and occurrence, since their rows may shift between the two views.
const char* relationName(Relation relation) {
    switch (relation) {
        case Relation::Before:
            return "before";
        case Relation::After:
            return "after";
        case Relation::InParallel:
            return "in parallel";
        default:
            return "alternatives";
    }
}

// Comparing the lists of held items when the skippable blocks are sorted rests on this order.
bool ItemKey::operator<(const ItemKey& other) const {
    return std::make_tuple(kind, id, occurrence) <
           std::make_tuple(other.kind, other.id, other.occurrence);
}

bool ItemKey::operator==(const ItemKey& other) const {
    return kind == other.kind && id == other.id && occurrence == other.occurrence;
}

// Appends to the caller's string, so that noteText can build its whole text in one buffer. A kind
// other than UnitProcedure is written as an operation.
void appendItemLabel(std::string& text, NodeKind kind, long id) {
    text += kind == NodeKind::UnitProcedure ? "unit procedure" : "operation";
    if (id == -1) {
        text += " without ID";
        return;
    }
    text += ' ';
    text += std::to_string(id);
}

std::string itemLabel(NodeKind kind, long id) {
    std::string label;
    appendItemLabel(label, kind, id);
    return label;
}

// emplace leaves an entry that is already there, so the first place of an ID wins. An ID in block
// 0, series 1 and again in block 2, series 0 has (0, 1) as its first place, and series 1 and 0 as
// its first series in blocks 0 and 2.
ProcessView::RuleSlots ProcessView::slotsOf(const zrparallel::BlockList& list) {
    RuleSlots slots;
    for (int b = 0; b < list.getSize(); ++b) {
        for (int s = 0; s < list[b].getSize(); ++s) {
            for (const long id : list[b][s]) {
                slots.first.emplace(id, std::make_pair(b, s));
                slots.firstSeriesInBlock.emplace(std::make_pair(b, id), s);
            }
        }
    }
    return slots;
}

ProcessView::ProcessView(const StepReading& reading)
    : m_tree(reading.tree),
      m_operationSlots(slotsOf(reading.operationList)),
      m_unitProcedureSlots(slotsOf(reading.unitProcedureList)) {
    std::map<std::pair<NodeKind, long>, int> seen;
    for (int at = 0; at < m_tree.size(); ++at) {
        const zrchart::ChartNode& node = m_tree.node(at);
        if (zrchart::isItem(node.kind)) {
            // The occurrence counts earlier items of the same kind and ID: two operations with ID
            // 5 get 0 and 1. m_nodes grows in step with m_items, so one position serves both
            // lists.
            m_items.push_back(ItemKey{node.kind, node.id, seen[{node.kind, node.id}]++});
            m_nodes.push_back(at);
        }
    }
    for (int at = 0; at < m_tree.size(); ++at) {
        const zrchart::ChartNode& node = m_tree.node(at);
        if (node.kind != NodeKind::OrBlock) {
            continue;
        }
        int empty = 0;
        for (int branch = node.firstChild; branch >= 0; branch = m_tree.node(branch).nextSibling) {
            bool holds = false;
            // The node that follows once the branch's subtree is skipped, or a negative value when
            // the tree ends there. The walk starts at the branch node itself and stops at the
            // first item.
            const int end = m_tree.nextInOrder(branch, true);
            for (int in = branch; in >= 0 && in != end && !holds; in = m_tree.nextInOrder(in)) {
                holds = zrchart::isItem(m_tree.node(in).kind);
            }
            empty += holds ? 0 : 1;
        }
        if (empty == 0) {
            continue;
        }
        std::vector<ItemKey> held;
        const int end = m_tree.nextInOrder(at, true);
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            // The nodes of a subtree have indexes next to each other, so a range test finds the
            // items inside. For a block at node 4 whose subtree ends before node 9, these are the
            // items at nodes 5 to 8; a negative end means that the block reaches the end of the
            // tree.
            if (m_nodes[i] > at && (end < 0 || m_nodes[i] < end)) {
                held.push_back(m_items[i]);
            }
        }
        // An Or block that holds no item runs nothing either way.
        if (!held.empty()) {
            m_skippable.push_back(SkippableBlock{std::move(held), node.row, empty});
        }
    }
    std::sort(m_skippable.begin(), m_skippable.end(),
              [](const SkippableBlock& a, const SkippableBlock& b) {
                  // The row is left out of the order, as it may differ between two readings of the
                  // same process.
                  return std::tie(a.held, a.emptyBranches) < std::tie(b.held, b.emptyBranches);
              });
    for (const auto& entry : m_operationSlots.first) {
        m_recorded.emplace_back(NodeKind::Operation, entry.first);
    }
    for (const auto& entry : m_unitProcedureSlots.first) {
        m_recorded.emplace_back(NodeKind::UnitProcedure, entry.first);
    }
    // missingFrom searches this list by halving and needs it sorted. Each ID comes once per kind,
    // since the slots are keyed by ID.
    std::sort(m_recorded.begin(), m_recorded.end());
}

// Takes positions in the item list, not node indexes. Items that are neither in parallel nor
// alternatives run one after the other, and their order in the tree tells which comes first.
Relation ProcessView::chartRelation(size_t first, size_t second) const {
    const int a = m_nodes[first];
    const int b = m_nodes[second];
    if (zrchart::ChartQueries::inParallel(m_tree, a, b)) {
        return Relation::InParallel;
    }
    if (zrchart::ChartQueries::areAlternatives(m_tree, a, b)) {
        return Relation::Alternatives;
    }
    return a < b ? Relation::Before : Relation::After;
}

bool ProcessView::rulesInParallel(size_t first, size_t second) const {
    const ItemKey& a = m_items[first];
    const ItemKey& b = m_items[second];
    // Operations and unit procedures have separate rule lists, so a mixed pair has no common block
    // to look in.
    if (a.kind != b.kind) {
        return false;
    }
    const RuleSlots& slots =
        a.kind == NodeKind::Operation ? m_operationSlots : m_unitProcedureSlots;
    // As areTwoOperationsInParallel answers, asked either way round.
    const auto earlierIn = [&slots](long earlier, long later) {
        const auto place = slots.first.find(later);
        if (place == slots.first.end()) {
            return false;
        }
        const auto held = slots.firstSeriesInBlock.find({place->second.first, earlier});
        return held != slots.firstSeriesInBlock.end() && held->second < place->second.second;
    };
    // Both ways are needed because just the first block of the later ID is searched. If 5 is in
    // block 0 and again in block 1, series 0, and 6 is in block 1, series 1, asking from 6 finds
    // 5, but asking from 5 looks in block 0 and misses 6. Two items with the same ID give false
    // either way.
    return earlierIn(a.id, b.id) || earlierIn(b.id, a.id);
}

int ProcessView::indexOf(const ItemKey& key) const {
    const auto found = std::find(m_items.begin(), m_items.end(), key);
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

namespace {

// Every difference is counted, but the list stops growing at kNamed, so the count can be larger
// than the list is long.
void note(ProcessChange& change, const ChangeNote& what) {
    change.keepsChart = false;
    ++change.count;
    if (change.named.size() < ProcessChange::kNamed) {
        change.named.push_back(what);
    }
}

ChangeNote itemNote(ChangeNote::Kind kind, const ItemKey& item) {
    ChangeNote one;
    one.kind = kind;
    one.first = item;
    return one;
}

// With two operations of ID 5 before and one after, occurrence 1 is the one that leaves, whichever
// of the two rows was taken out.
void compareItems(const ProcessView& before, const ProcessView& after, ProcessChange& change) {
    for (const ItemKey& key : before.items()) {
        if (after.indexOf(key) < 0) {
            note(change, itemNote(ChangeNote::Kind::LeavesChart, key));
        }
    }
    for (const ItemKey& key : after.items()) {
        if (before.indexOf(key) < 0) {
            note(change, itemNote(ChangeNote::Kind::JoinsChart, key));
        }
    }
}

// Every pair of items that both views hold: the chart's relation, and the
// rules' answer where it agreed with the chart before.
void comparePairs(const ProcessView& before, const ProcessView& after, ProcessChange& change) {
    const std::vector<ItemKey>& items = before.items();
    // Each item is looked up once here, since indexOf is a linear search and would be costly
    // inside the pair loop.
    std::vector<int> there(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        there[i] = after.indexOf(items[i]);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // An item that left the chart ends its inner loop at once; compareItems has already noted
        // it.
        for (size_t j = i + 1; j < items.size() && there[i] >= 0; ++j) {
            if (there[j] < 0) {
                continue;
            }
            const auto ai = static_cast<size_t>(there[i]);
            const auto aj = static_cast<size_t>(there[j]);
            ChangeNote pair;
            pair.first = items[i];
            pair.second = items[j];
            pair.was = before.chartRelation(i, j);
            pair.now = after.chartRelation(ai, aj);
            if (pair.was != pair.now) {
                note(change, pair);
                // A pair whose relation changed gets that one note, and its rules are not compared
                // as well.
                continue;
            }
            if (items[i].kind != items[j].kind) {
                continue;
            }
            // A pair on which rules and chart differed before the edit is not held against it. If
            // the chart had the two in parallel and the rules did not, no note is made here,
            // whatever the rules say afterwards.
            const bool agreed = before.rulesInParallel(i, j) == (pair.was == Relation::InParallel);
            pair.rulesInParallel = after.rulesInParallel(ai, aj);
            if (agreed && pair.rulesInParallel != (pair.now == Relation::InParallel)) {
                pair.kind = ChangeNote::Kind::RulesPart;
                note(change, pair);
            }
        }
    }
}

ChangeNote skipNote(ChangeNote::Kind kind, int row, int count, int wasCount) {
    ChangeNote one;
    one.kind = kind;
    one.row = row;
    one.count = count;
    one.wasCount = wasCount;
    return one;
}

// The Or blocks that may be skipped, matched as multisets of what each holds
// and how many empty branches it has; those left over changed.
void compareSkips(const ProcessView& before, const ProcessView& after, ProcessChange& change) {
    using Block = ProcessView::SkippableBlock;
    std::vector<const Block*> gone;
    std::vector<const Block*> added;
    for (const Block& block : after.skippableOrBlocks()) {
        added.push_back(&block);
    }
    for (const Block& block : before.skippableOrBlocks()) {
        const auto same = std::find_if(added.begin(), added.end(), [&block](const Block* other) {
            return other->held == block.held && other->emptyBranches == block.emptyBranches;
        });
        if (same != added.end()) {
            // Each block of the new view can be matched once. Two equal blocks before and one
            // after leave the second without a partner, and it goes to `gone`.
            added.erase(same);
        } else {
            gone.push_back(&block);
        }
    }
    // Runs after all exact matches are taken. Nested Or blocks can hold the same items: with 1 and
    // 2 empty branches before and just the one with 2 after, the exact match keeps the 2, and the
    // other is reported as no longer skipped rather than as recounted.
    for (const Block* block : gone) {
        const auto recounted =
            std::find_if(added.begin(), added.end(),
                         [block](const Block* other) { return other->held == block->held; });
        if (recounted == added.end()) {
            // This row is from the view before the edit, as the block has no partner after it; the
            // two other skip notes give the row after the edit.
            note(change,
                 skipNote(ChangeNote::Kind::NoLongerSkipped, block->row, 0, block->emptyBranches));
            continue;
        }
        note(change, skipNote(ChangeNote::Kind::SkipCount, (*recounted)->row,
                              (*recounted)->emptyBranches, block->emptyBranches));
        added.erase(recounted);
    }
    for (const Block* block : added) {
        note(change, skipNote(ChangeNote::Kind::NowSkipped, block->row, block->emptyBranches, 0));
    }
}

// `in` must be sorted for the binary search; the result keeps the order of `from`.
std::vector<std::pair<NodeKind, long>> missingFrom(
    const std::vector<std::pair<NodeKind, long>>& from,
    const std::vector<std::pair<NodeKind, long>>& in) {
    std::vector<std::pair<NodeKind, long>> missing;
    for (const auto& item : from) {
        if (!std::binary_search(in.begin(), in.end(), item)) {
            missing.push_back(item);
        }
    }
    return missing;
}

}  // namespace

// The first switch writes what the note is about and the second what happened to it. Rows in a
// note count from the start of the rows that were read, and rowOffset brings them back to the
// whole: row 4 with an offset of 20 is written as 24.
std::string noteText(const ChangeNote& note, int rowOffset) {
    // Written in one string: a fix names its changes many times over.
    std::string text;
    text.reserve(96);
    switch (note.kind) {
        case ChangeNote::Kind::LeavesChart:
        case ChangeNote::Kind::JoinsChart:
            appendItemLabel(text, note.first.kind, note.first.id);
            text += note.kind == ChangeNote::Kind::LeavesChart ? " leaves the chart"
                                                               : " joins the chart";
            return text;
        case ChangeNote::Kind::Relation:
        case ChangeNote::Kind::RulesPart:
            appendItemLabel(text, note.first.kind, note.first.id);
            text += " | ";
            appendItemLabel(text, note.second.kind, note.second.id);
            text += ": ";
            break;
        default:
            text += "the Or block at row ";
            text += std::to_string(note.row + rowOffset);
            break;
    }
    switch (note.kind) {
        case ChangeNote::Kind::Relation:
            text += relationName(note.was);
            text += " -> ";
            break;
        case ChangeNote::Kind::RulesPart:
            text += "the rules now read ";
            text += note.rulesInParallel ? "in parallel" : "not in parallel";
            text += ", the chart ";
            break;
        case ChangeNote::Kind::NoLongerSkipped:
            return text + " may no longer be skipped";
        case ChangeNote::Kind::NowSkipped:
            return text + " may now be skipped";
        case ChangeNote::Kind::SkipCount:
            return text + " has " + std::to_string(note.count) +
                   " branches that hold nothing, not " + std::to_string(note.wasCount);
        default:
            break;
    }
    // Reached by the two pair kinds, which end with the chart's relation now, as in "operation 5 |
    // operation 7: before -> in parallel".
    return text + relationName(note.now);
}

// The order of the three comparisons decides which differences are named when there are more than
// kNamed. The gains and losses of the rule lists do not pass through note, so they neither count
// as differences nor clear keepsChart.
ProcessChange compareProcesses(const ProcessView& before, const ProcessView& after) {
    ProcessChange change;
    compareItems(before, after, change);
    comparePairs(before, after, change);
    compareSkips(before, after, change);
    change.listsGain = missingFrom(after.recorded(), before.recorded());
    change.listsLose = missingFrom(before.recorded(), after.recorded());
    return change;
}

}  // namespace zradvice
