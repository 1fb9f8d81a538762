// SPDX-License-Identifier: Apache-2.0
#include "chart/RecipeTree.h"

#include <algorithm>
#include <utility>

#include "chart/RowTypes.h"
#include "chart/TreeReader.h"
#include "dataio/DataIOInterfaces.h"
#include "recipe/RowKind.h"
#include "textrecipe/SharedTextRecipeFunctions.h"

namespace zrchart {

namespace {

// Builds an index-linked tree from rows or from code, walks it, and writes it back out as rows.
// The static readers and both read methods end in readAt, which hands the rows one at a time to a
// TreeReader that fills the tree. The add methods check their arguments and leave the linking to
// append. Walks follow firstChild, nextSibling and parent, with -1 as the end mark, and toRows
// rests on such a walk, writing opening rows on the way in and closing rows on the way out.
std::string typeOr(const ChartNode& node, const std::string& fallback) {
    return node.type.empty() ? fallback : node.type;
}

// The most nodes that rows can make: one each, and one more for the first
// branch of an Or block or an implicit branch; reserved at once so that the
// nodes are never moved while the tree grows (room never touched costs no
// memory).
size_t nodeRoomFor(size_t rowCount) {
    // The added one is the step, which no row makes: 3 rows get room for 7 nodes.
    return 2 * rowCount + 1;
}

void sortByRow(std::vector<CRowFinding>& departures) {
    // Some findings are known only later than the row they name, such as a block found unclosed at
    // the end, so they are not recorded in row order. The stable sort keeps findings of one row in
    // the order they were recorded.
    std::stable_sort(departures.begin(), departures.end(),
                     [](const CRowFinding& a, const CRowFinding& b) { return a.row < b.row; });
}

}  // namespace

RecipeTree::RecipeTree() {
    // The step takes index 0, the value of kStep, so even an empty tree has a node for walks to
    // start from.
    m_nodes.emplace_back();
}

RecipeTree RecipeTree::fromRead(const zrdataio::StepRows& rows, bool withDescriptions) {
    return readAt(rows, withDescriptions, 1);
}

RecipeTree RecipeTree::fromRowsAt(const std::vector<zrdataio::StoredRow>& rows, int firstPosition) {
    return readAt(*zrdataio::StepRows::fromStoredRows(rows), false, firstPosition);
}

RecipeTree RecipeTree::readAt(const zrdataio::StepRows& rows, bool withDescriptions,
                              int firstPosition) {
    RecipeTree tree;
    tree.m_nodes.reserve(nodeRoomFor(static_cast<size_t>(rows.size())));
    TreeReader reader(tree);
    for (int i = 0; i < rows.size(); ++i) {
        const zrparallel::RowKind kind = rows.kindAt(i);
        // Hidden rows count here too, so positions stay those of the step: with firstPosition 5,
        // the row at i = 2 stands at 7.
        const int position = firstPosition + i;
        if (!withDescriptions) {
            reader.readRow(kind, rows.typeAt(i).str(), rows.idAt(i), position);
        } else if (kind != zrparallel::RowKind::Hidden) {
            // A chart drawn with its descriptions shows no hidden row.
            reader.readRow(kind, rows.typeAt(i).str(), rows.idAt(i), position,
                           rows.detailsAt(i).description.str());
        }
    }
    // This must come before the sort, since closing the blocks still open can add departures.
    // Without rows, the last position given is firstPosition - 1.
    reader.finish(firstPosition + rows.size() - 1);
    sortByRow(tree.m_departures);
    return tree;
}

RecipeTree RecipeTree::fromRows(const std::vector<zrdataio::StoredRow>& rows) {
    return fromRead(*zrdataio::StepRows::fromStoredRows(rows), false);
}

RecipeTree RecipeTree::fromRows(const Array<CDataExchangeTextRecipe>& rows) {
    return fromRead(*zrdataio::StepRows::fromRecords(rows), true);
}

bool RecipeTree::read(long stepID, RecipeTree& tree) {
    CInterfaceTextRecipe recipe;
    zrdataio::StepSnapshot rows;
    // The caller's tree is assigned only after a successful read, which is what leaves it
    // untouched on failure.
    if (!recipe.readStepRows(stepID, rows)) {
        return false;
    }
    tree = fromRead(*rows, false);
    return true;
}

bool RecipeTree::readWithDescriptions(long stepID, RecipeTree& tree) {
    CInterfaceTextRecipe recipe;
    zrdataio::StepSnapshot rows;
    if (!recipe.readStepRows(stepID, rows)) {
        return false;
    }
    tree = fromRead(*rows, true);
    return true;
}

ChartNode& RecipeTree::append(int parent, NodeKind kind) {
    const int index = size();
    // The holder's links are finished before emplace_back, because growing the array may move the
    // nodes and leave this reference dangling. Until then the links name an index that no node has
    // yet.
    ChartNode& holder = m_nodes[static_cast<size_t>(parent)];
    if (holder.lastChild >= 0) {
        m_nodes[static_cast<size_t>(holder.lastChild)].nextSibling = index;
    } else {
        holder.firstChild = index;
    }
    holder.lastChild = index;
    ++holder.childCount;
    ChartNode& node = m_nodes.emplace_back();
    node.kind = kind;
    node.parent = parent;
    return node;
}

void RecipeTree::reserve(int nodes) {
    if (nodes > 0) {
        m_nodes.reserve(static_cast<size_t>(nodes));
    }
}

int RecipeTree::addItem(int branch, NodeKind kind, long id) {
    // The range is tested before node() is called, as node() does not check its index.
    if (branch < 0 || branch >= size() || node(branch).kind != NodeKind::Branch || !isItem(kind)) {
        return -1;
    }
    ChartNode& item = append(branch, kind);
    item.type = usualTypeOf(kind);
    item.id = id;
    // append puts the new node last in the array, so its index is size() - 1.
    return size() - 1;
}

int RecipeTree::addBlock(int branch, NodeKind kind, long id) {
    if (branch < 0 || branch >= size() || node(branch).kind != NodeKind::Branch || !isBlock(kind)) {
        return -1;
    }
    // Unlike reading a "Start Or" row, this makes no first branch; callers add each one with
    // addBranch.
    ChartNode& block = append(branch, kind);
    block.type = usualTypeOf(kind);
    block.id = id;
    return size() - 1;
}

int RecipeTree::addBranch(int block) {
    if (block < 0 || block >= size() || !isBlock(node(block).kind)) {
        return -1;
    }
    // The branch keeps an empty type, for which addOpeningRow writes the usual "Series" when it
    // needs a row.
    append(block, NodeKind::Branch);
    return size() - 1;
}

int RecipeTree::addPlainRow(int branch, const std::string& type, long id) {
    if (branch < 0 || branch >= size() || node(branch).kind != NodeKind::Branch) {
        return -1;
    }
    ChartNode& plain = append(branch, NodeKind::PlainRow);
    plain.type = type;
    plain.id = id;
    return size() - 1;
}

int RecipeTree::addCopy(int parent, const ChartNode& node) {
    // The second test lets branches go only into blocks and other kinds only into non-blocks. An
    // item offered to an item passes it, so the third test turns away parents that are neither
    // block nor branch.
    if (parent < 0 || parent >= size() ||
        isBlock(this->node(parent).kind) != (node.kind == NodeKind::Branch) ||
        !(isBlock(this->node(parent).kind) || this->node(parent).kind == NodeKind::Branch)) {
        return -1;
    }
    ChartNode& copy = append(parent, node.kind);
    copy.type = node.type;
    copy.id = node.id;
    copy.description = node.description;
    copy.row = node.row;
    copy.endRow = node.endRow;
    copy.endID = node.endID;
    return size() - 1;
}

std::vector<int> RecipeTree::children(int index) const {
    std::vector<int> result;
    result.reserve(static_cast<size_t>(node(index).childCount));
    for (int child = node(index).firstChild; child >= 0; child = node(child).nextSibling) {
        result.push_back(child);
    }
    return result;
}

int RecipeTree::nextInOrder(int index, bool skipInside) const {
    if (!skipInside && node(index).firstChild >= 0) {
        return node(index).firstChild;
    }
    // Climbs until some holder has a next sibling. If the step holds block 1 and item 4, and the
    // block holds empty branches 2 and 3, then from 3 the climb reaches 1 and gives 4; from 4 it
    // passes the step and gives -1.
    for (int at = index; at >= 0; at = node(at).parent) {
        if (node(at).nextSibling >= 0) {
            return node(at).nextSibling;
        }
    }
    return -1;
}

std::vector<int> RecipeTree::preorder() const {
    std::vector<int> order;
    order.reserve(m_nodes.size());
    for (int at = kStep; at >= 0; at = nextInOrder(at)) {
        order.push_back(at);
    }
    return order;
}

int RecipeTree::blockDepth(int index) const {
    int depth = 0;
    // Starts at the parent, so a block does not count itself; branches on the way up add nothing.
    for (int at = node(index).parent; at >= 0; at = node(at).parent) {
        depth += isBlock(node(at).kind) ? 1 : 0;
    }
    return depth;
}

namespace {

// The opening row of a node, if it has one: a branch of a parallel block and
// a later branch of an Or block open with "Series", the first of an Or block
// with its block's own row.
void addOpeningRow(const RecipeTree& tree, int index, std::vector<zrdataio::StoredRow>& rows) {
    const ChartNode& node = tree.node(index);
    if (index == RecipeTree::kStep) {
        return;
    }
    if (node.kind != NodeKind::Branch) {
        rows.push_back({typeOr(node, usualTypeOf(node.kind)), node.id, false});
        return;
    }
    const ChartNode& block = tree.node(node.parent);
    // The first branch of an Or block gets no row here, since "Start Or" has already opened it; a
    // "Series" would read back as a second branch.
    if (block.kind == NodeKind::ParallelBlock || block.firstChild != index) {
        rows.push_back(
            {typeOr(node, zrrows::typeNameOf(zrrows::RowKind::Series).str()), node.id, false});
    }
}

void addClosingRow(const ChartNode& node, std::vector<zrdataio::StoredRow>& rows) {
    if (node.kind == NodeKind::ParallelBlock) {
        rows.push_back({zrrows::typeNameOf(zrrows::RowKind::EndParallel).str(), node.endID, false});
    } else if (node.kind == NodeKind::OrBlock) {
        rows.push_back({zrrows::typeNameOf(zrrows::RowKind::EndOr).str(), node.endID, false});
    }
}

}  // namespace

std::vector<zrdataio::StoredRow> RecipeTree::toRows() const {
    std::vector<zrdataio::StoredRow> rows;
    // A starting size only: a block gives two rows for its one node, so the list may still grow.
    rows.reserve(m_nodes.size());
    // An Or block with one operation in each of two branches gives "Start Or", "Operation",
    // "Series", "Operation", "End Or".
    walk([&](int index) { addOpeningRow(*this, index, rows); },
         [&](int index) { addClosingRow(node(index), rows); });
    return rows;
}

}  // namespace zrchart
