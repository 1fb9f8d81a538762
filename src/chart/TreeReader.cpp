// SPDX-License-Identifier: Apache-2.0
#include "chart/TreeReader.h"

#include <cstring>
#include <utility>

namespace zrchart {

namespace {

using zrparallel::RowKind;

// Builds a recipe tree from a step's rows, taken one at a time in order. The stack m_open holds
// the blocks still open, the innermost last: opening rows push, closing rows pop, and other
// visible rows hang in the innermost block's latest branch or, with no block open, in the step.
// Rows that do not fit this structure do not stop the reading; depart records them as findings,
// worded from a table. finish comes after the last row, to close what is still open.
const std::string kNoDescription;

struct DepartureText {
    const char* code;
    CRowFinding::Severity severity;
    const char* message;
    const char* hint;
};

// The wording of each departure, for a process engineer.
const DepartureText kDepartureTexts[] = {
    {"chart-ignored-series", CRowFinding::Severity::Warning,
     "a \"Series\" row outside every block opens no branch; the chart ignores it",
     "remove the row, or move it between \"Start Parallel\" and \"End Parallel\""},
    {"chart-ignored-end-parallel", CRowFinding::Severity::Warning,
     "an \"End Parallel\" row with no parallel block open closes nothing; the chart ignores it",
     "remove the row, or open its block with \"Start Parallel\" before it"},
    {"chart-ignored-end-or", CRowFinding::Severity::Warning,
     "an \"End Or\" row closes only an Or block that is the innermost open block; the chart "
     "ignores it",
     "remove the row, or close the blocks opened inside the Or block before it"},
    {"chart-implicit-branch", CRowFinding::Severity::Note,
     "this row stands in a parallel block before its first \"Series\"; the chart opens the "
     "block's first branch for it",
     "write \"Series\" right after \"Start Parallel\""},
    {"chart-or-closed-by-end-parallel", CRowFinding::Severity::Note,
     "this Or block has no \"End Or\"; the \"End Parallel\" of the block around it closes it",
     "write \"End Or\" before that \"End Parallel\""},
    {"chart-closed-at-end", CRowFinding::Severity::Warning,
     "this block is never closed; the chart closes it after the last row",
     "write \"End Parallel\" (or \"End Or\" for an Or block) where the block ends"},
};

// A new code needs its own entry in the table: an unknown one gets the first entry, and depart
// takes the code it reports from the entry too.
const DepartureText& departureText(const char* code) {
    for (const DepartureText& text : kDepartureTexts) {
        if (std::strcmp(text.code, code) == 0) {
            return text;
        }
    }
    return kDepartureTexts[0];
}

NodeKind leafKind(RowKind kind) {
    switch (kind) {
        case RowKind::Operation:
            return NodeKind::Operation;
        case RowKind::UnitProcedure:
            return NodeKind::UnitProcedure;
        default:
            return NodeKind::PlainRow;
    }
}

}  // namespace

// A hidden row adds no node and closes nothing, but the positions given for later rows are kept as
// they come, so they can skip numbers.
void TreeReader::readRow(RowKind kind, const std::string& type, long id, int position,
                         const std::string& description) {
    const Row row{type, id, position, description};
    switch (kind) {
        case RowKind::Hidden:
            return;
        case RowKind::StartParallel:
            startParallel(row);
            return;
        case RowKind::StartOr:
            startOr(row);
            return;
        case RowKind::Series:
            series(row);
            return;
        case RowKind::EndParallel:
            endParallel(row);
            return;
        case RowKind::EndOr:
            endOr(row);
            return;
        default:
            addLeaf(kind, row);
            return;
    }
}

// Closes from the innermost block outwards, so a nested block is reported before the one around
// it. The finding reaches to the last row, while the block itself gets end row 0 and end ID -1, as
// no row closed it.
void TreeReader::finish(int lastPosition) {
    while (!m_open.empty()) {
        const ChartNode& block = m_tree.node(m_open.back());
        const std::string type = block.type;
        depart(Row{type, block.id, block.row, kNoDescription}, lastPosition, "chart-closed-at-end");
        closeInnermost(0, -1);
    }
}

// Finding the branch can change the tree, so call this only for a row that is about to be added.
int TreeReader::currentBranch(const Row& row) {
    if (m_open.empty()) {
        return RecipeTree::kStep;
    }
    const int block = m_open.back();
    // Only a parallel block can be without a branch here, since startOr adds one at once. The
    // branch made now is found by the rows that follow, so a block is noted once at most.
    if (m_tree.node(block).childCount == 0) {
        depart(row, row.position, "chart-implicit-branch");
        return m_tree.addBranch(block);
    }
    return m_tree.node(block).lastChild;
}

// Returns the new node's index, which is the last one because append puts nodes at the end.
int TreeReader::addNode(int parent, NodeKind kind, const Row& row) {
    ChartNode& node = m_tree.append(parent, kind);
    node.type = row.type;
    node.id = row.id;
    node.description = row.description;
    node.row = row.position;
    return m_tree.size() - 1;
}

void TreeReader::startParallel(const Row& row) {
    // The parent branch is found before the push; afterwards the new block would be the innermost
    // and would be taken as its own surroundings.
    m_open.push_back(addNode(currentBranch(row), NodeKind::ParallelBlock, row));
}

void TreeReader::startOr(const Row& row) {
    const int block = addNode(currentBranch(row), NodeKind::OrBlock, row);
    m_tree.addBranch(block);
    m_open.push_back(block);
}

void TreeReader::series(const Row& row) {
    if (m_open.empty()) {
        depart(row, row.position, "chart-ignored-series");
        return;
    }
    // Branches are not put on the stack: a new one ends the one before it simply by becoming the
    // block's last child, which currentBranch returns.
    addNode(m_open.back(), NodeKind::Branch, row);
}

void TreeReader::endParallel(const Row& row) {
    // Looks down the stack for the innermost parallel block; depth ends as the stack's size with
    // that block on top. For a parallel block holding two open Or blocks it goes from 3 to 1, so
    // both Or blocks are closed first. With no parallel block it reaches 0 and the open Or blocks
    // stay open.
    size_t depth = m_open.size();
    while (depth > 0 && m_tree.node(m_open[depth - 1]).kind != NodeKind::ParallelBlock) {
        --depth;
    }
    if (depth == 0) {
        depart(row, row.position, "chart-ignored-end-parallel");
        return;
    }
    while (m_open.size() > depth) {
        const ChartNode& orBlock = m_tree.node(m_open.back());
        const std::string type = orBlock.type;
        depart(Row{type, orBlock.id, orBlock.row, kNoDescription}, row.position,
               "chart-or-closed-by-end-parallel");
        closeInnermost(0, -1);
    }
    closeInnermost(row.position, row.id);
}

void TreeReader::endOr(const Row& row) {
    // Unlike endParallel, this does not search further down: an open parallel block inside the Or
    // block makes the row ignored, and both stay open.
    if (m_open.empty() || m_tree.node(m_open.back()).kind != NodeKind::OrBlock) {
        depart(row, row.position, "chart-ignored-end-or");
        return;
    }
    closeInnermost(row.position, row.id);
}

void TreeReader::addLeaf(RowKind kind, const Row& row) {
    addNode(currentBranch(row), leafKind(kind), row);
}

// Needs at least one open block. Callers pass 0 and -1 when no row of the block's own closes it.
void TreeReader::closeInnermost(int endPosition, long endID) {
    ChartNode& block = m_tree.m_nodes[static_cast<size_t>(m_open.back())];
    block.endRow = endPosition;
    block.endID = endID;
    m_open.pop_back();
}

void TreeReader::depart(const Row& row, int endPosition, const char* code) {
    const DepartureText& text = departureText(code);
    CRowFinding departure;
    departure.row = row.position;
    departure.endRow = endPosition;
    departure.type = row.type;
    departure.id = row.id;
    departure.code = text.code;
    departure.severity = text.severity;
    departure.level = CRowFinding::Level::Both;
    departure.message = text.message;
    departure.hint = text.hint;
    m_tree.m_departures.push_back(std::move(departure));
}

}  // namespace zrchart
