// SPDX-License-Identifier: Apache-2.0
#include "chart/TreeParts.h"

#include <algorithm>

namespace zrchart {

RowSpan rowsOfFix(const CRowFix& fix, int rowCount) {
    if (rowCount <= 0 || fix.changes.getSize() == 0) {
        return RowSpan{};
    }
    int first = rowCount;
    int last = 1;
    for (int i = 0; i < fix.changes.getSize(); ++i) {
        const CRowChange& change = fix.changes[i];
        const bool added = change.op == CRowChange::Op::Add;
        first = std::min(first, added ? change.row - 1 : change.row);
        last = std::max(last, change.row);
    }
    return RowSpan{std::clamp(first, 1, rowCount), std::clamp(last, 1, rowCount)};
}

TreeParts::TreeParts(const RecipeTree& tree, int rowCount)
    : m_tree(tree),
      m_lastRow(static_cast<size_t>(tree.size()), 0),
      m_nodeOfRow(static_cast<size_t>(std::max(rowCount, 0)) + 1, -1) {
    tree.walk(
        [this](int at) {
            const ChartNode& node = m_tree.node(at);
            m_lastRow[static_cast<size_t>(at)] = std::max(node.row, node.endRow);
            if (node.row > 0 && static_cast<size_t>(node.row) < m_nodeOfRow.size()) {
                m_nodeOfRow[static_cast<size_t>(node.row)] = at;
            }
            if (node.parent == RecipeTree::kStep) {
                m_stepParts.push_back(at);
            }
        },
        [this](int at) {
            const int parent = m_tree.node(at).parent;
            if (parent >= 0) {
                int& held = m_lastRow[static_cast<size_t>(parent)];
                held = std::max(held, lastRowOf(at));
            }
        });
    // Rows that no node stands for (closing rows, hidden and ignored rows)
    // take the node of the latest row before them.
    for (size_t row = 1; row < m_nodeOfRow.size(); ++row) {
        if (m_nodeOfRow[row] < 0) {
            m_nodeOfRow[row] = m_nodeOfRow[row - 1];
        }
    }
}

int TreeParts::nodeAtOrBefore(int row) const {
    const int at = std::clamp(row, 0, static_cast<int>(m_nodeOfRow.size()) - 1);
    return m_nodeOfRow[static_cast<size_t>(at)];
}

RowSpan TreeParts::spanning(RowSpan rows) const {
    // Every block that holds the first row holds the node of the latest row
    // at or before it: what a block holds stands at the rows from its own
    // row to its last, in row order.
    for (int at = nodeAtOrBefore(rows.first); at > RecipeTree::kStep; at = m_tree.node(at).parent) {
        const ChartNode& node = m_tree.node(at);
        if (isBlock(node.kind) && node.row <= rows.first && lastRowOf(at) >= rows.last) {
            return RowSpan{node.row, lastRowOf(at)};
        }
    }
    return spanningInStep(rows);
}

RowSpan TreeParts::spanningInStep(RowSpan rows) const {
    // The step's parts stand in row order, each ending before the next
    // starts: the first that ends at or after the first row, then on to the
    // last that starts at or before the last row.
    const auto firstHeld =
        std::lower_bound(m_stepParts.begin(), m_stepParts.end(), rows.first,
                         [this](int part, int row) { return lastRowOf(part) < row; });
    const auto afterHeld =
        std::upper_bound(m_stepParts.begin(), m_stepParts.end(), rows.last,
                         [this](int row, int part) { return row < m_tree.node(part).row; });
    RowSpan span = rows;
    if (firstHeld != m_stepParts.begin()) {
        span.first = std::min(span.first, m_tree.node(*(firstHeld - 1)).row);
    } else if (firstHeld != m_stepParts.end()) {
        span.first = std::min(span.first, m_tree.node(*firstHeld).row);
    }
    if (afterHeld != m_stepParts.end()) {
        span.last = std::max(span.last, lastRowOf(*afterHeld));
    } else if (afterHeld != m_stepParts.begin()) {
        span.last = std::max(span.last, lastRowOf(*(afterHeld - 1)));
    }
    return span;
}

}  // namespace zrchart
