#include "advice/ProcessView.h"

#include <algorithm>
#include <tuple>

#include "chart/ChartQueries.h"

namespace zradvice {

using zrchart::NodeKind;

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

bool ItemKey::operator<(const ItemKey& other) const {
    return std::make_tuple(kind, id, occurrence) <
           std::make_tuple(other.kind, other.id, other.occurrence);
}

bool ItemKey::operator==(const ItemKey& other) const {
    return kind == other.kind && id == other.id && occurrence == other.occurrence;
}

std::string itemLabel(NodeKind kind, long id) {
    const std::string name = kind == NodeKind::UnitProcedure ? "unit procedure" : "operation";
    return id == -1 ? name + " without ID" : name + " " + std::to_string(id);
}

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
            if (m_nodes[i] > at && (end < 0 || m_nodes[i] < end)) {
                held.push_back(m_items[i]);
            }
        }
        m_skippable[held] = {node.row, empty};
    }
    for (const auto& entry : m_operationSlots.first) {
        m_recorded.emplace_back(NodeKind::Operation, entry.first);
    }
    for (const auto& entry : m_unitProcedureSlots.first) {
        m_recorded.emplace_back(NodeKind::UnitProcedure, entry.first);
    }
}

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
    if (a.kind != b.kind) {
        return false;
    }
    const RuleSlots& slots = a.kind == NodeKind::Operation ? m_operationSlots : m_unitProcedureSlots;
    // As areTwoOperationsInParallel answers, asked either way round.
    const auto earlierIn = [&slots](long earlier, long later) {
        const auto place = slots.first.find(later);
        if (place == slots.first.end()) {
            return false;
        }
        const auto held = slots.firstSeriesInBlock.find({place->second.first, earlier});
        return held != slots.firstSeriesInBlock.end() && held->second < place->second.second;
    };
    return earlierIn(a.id, b.id) || earlierIn(b.id, a.id);
}

int ProcessView::indexOf(const ItemKey& key) const {
    const auto found = std::find(m_items.begin(), m_items.end(), key);
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}

namespace {

std::string keyLabel(const ItemKey& key) { return itemLabel(key.kind, key.id); }

void note(ProcessChange& change, const std::string& what) {
    change.keepsChart = false;
    ++change.count;
    if (change.named.size() < ProcessChange::kNamed) {
        change.named.push_back(what);
    }
}

void compareItems(const ProcessView& before, const ProcessView& after, ProcessChange& change) {
    for (const ItemKey& key : before.items()) {
        if (after.indexOf(key) < 0) {
            note(change, keyLabel(key) + " leaves the chart");
        }
    }
    for (const ItemKey& key : after.items()) {
        if (before.indexOf(key) < 0) {
            note(change, keyLabel(key) + " joins the chart");
        }
    }
}

const char* rulesWord(bool inParallel) { return inParallel ? "in parallel" : "not in parallel"; }

// Every pair of items that both views hold: the chart's relation, and the
// rules' answer where it agreed with the chart before.
void comparePairs(const ProcessView& before, const ProcessView& after, ProcessChange& change) {
    const std::vector<ItemKey>& items = before.items();
    std::vector<int> there(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        there[i] = after.indexOf(items[i]);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        for (size_t j = i + 1; j < items.size() && there[i] >= 0; ++j) {
            if (there[j] < 0) {
                continue;
            }
            const auto ai = static_cast<size_t>(there[i]);
            const auto aj = static_cast<size_t>(there[j]);
            const Relation was = before.chartRelation(i, j);
            const Relation now = after.chartRelation(ai, aj);
            const std::string pair = keyLabel(items[i]) + " | " + keyLabel(items[j]) + ": ";
            if (was != now) {
                note(change, pair + relationName(was) + " -> " + relationName(now));
                continue;
            }
            if (items[i].kind != items[j].kind) {
                continue;
            }
            const bool agreed = before.rulesInParallel(i, j) == (was == Relation::InParallel);
            const bool agrees = after.rulesInParallel(ai, aj) == (now == Relation::InParallel);
            if (agreed && !agrees) {
                note(change, pair + "the rules now read " + rulesWord(after.rulesInParallel(ai, aj)) +
                                 ", the chart " + relationName(now));
            }
        }
    }
}

void compareSkips(const ProcessView& before, const ProcessView& after, ProcessChange& change) {
    for (const auto& entry : before.skippableOrBlocks()) {
        if (after.skippableOrBlocks().count(entry.first) == 0) {
            note(change, "the Or block at row " + std::to_string(entry.second.first) +
                             " may no longer be skipped");
        }
    }
    for (const auto& entry : after.skippableOrBlocks()) {
        const auto was = before.skippableOrBlocks().find(entry.first);
        if (was == before.skippableOrBlocks().end()) {
            note(change, "the Or block at row " + std::to_string(entry.second.first) +
                             " may now be skipped");
        } else if (was->second.second != entry.second.second) {
            note(change, "the Or block at row " + std::to_string(entry.second.first) + " has " +
                             std::to_string(entry.second.second) +
                             " branches that hold nothing, not " +
                             std::to_string(was->second.second));
        }
    }
}

std::vector<std::string> missingFrom(const std::vector<std::pair<NodeKind, long>>& from,
                                     const std::vector<std::pair<NodeKind, long>>& in) {
    std::vector<std::string> labels;
    for (const auto& item : from) {
        if (std::find(in.begin(), in.end(), item) == in.end()) {
            labels.push_back(itemLabel(item.first, item.second));
        }
    }
    return labels;
}

}  // namespace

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
