// SPDX-License-Identifier: Apache-2.0
// A range of rows read both ways in one go, with the points between rows
// where every reader stands as at the start: the advice reads only the part
// of a step between two such points again after an edit, since the rows
// after the second point read the same whatever came before it.
#include "advice/StepReading.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "advice/ProcessView.h"
#include "chart/ChartQueries.h"
#include "chart/TreeReader.h"
#include "parallel/RowsLint.h"

namespace zradvice {

namespace {

using zrchart::NodeKind;
using zrparallel::RowKind;

// Marks, for one level's build, the rows after which the outermost pass has
// no block and no series open and no nested pass is on.
class CleanPoints : public zrparallel::PassObserver {
  public:
    explicit CleanPoints(std::vector<char>& clean) : m_clean(clean) {}
    void passBegan(const zrparallel::RecipeRows&, int) override { ++m_depth; }
    void passEnded() override { --m_depth; }
    void ruleApplied(const zrparallel::RuleApplied& applied) override {
        if (m_depth == 1) {
            m_openCount = applied.openCount;
            m_seriesOpen = applied.seriesOpen;
        }
        mark(applied.index);
    }
    void seriesClosed(int itemIndex) override {
        if (m_depth == 1) {
            m_seriesOpen = false;
        }
        mark(itemIndex);
    }

  private:
    void mark(int index) {
        const char state = m_depth != 1 || m_openCount != 0 ? kNoBoundary
                           : m_seriesOpen                   ? kSeriesLeftOpen
                                                            : kClean;
        char& flag = m_clean[static_cast<size_t>(index) + 1];
        flag = std::min(flag, state);
    }

    std::vector<char>& m_clean;
    int m_depth = 0;
    int m_openCount = 0;
    bool m_seriesOpen = false;
};

// The tree of the rows, clearing the flag after each row that leaves a
// chart block open or a block open as a reader counts the rows plainly.
zrchart::RecipeTree readTree(const std::vector<StoredRow>& rows,
                             const zrparallel::RecipeRows& kinds, std::vector<char>& clean) {
    zrchart::RecipeTree tree;
    tree.reserve(static_cast<int>(rows.size()) * 2 + 1);
    zrchart::TreeReader reader(tree);
    int plainOpen = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const RowKind kind = kinds.kindAt(static_cast<int>(i));
        reader.readRow(kind, rows[i].type, rows[i].id, static_cast<int>(i) + 1);
        if (kind == RowKind::StartParallel) {
            ++plainOpen;
        } else if (kind == RowKind::EndParallel && plainOpen > 0) {
            --plainOpen;
        }
        if (reader.openBlocks() > 0 || plainOpen > 0) {
            clean[i + 1] = kNoBoundary;
        }
    }
    reader.finish(static_cast<int>(rows.size()));
    return tree;
}

// Whether the node holds an item at any depth. Walks what the node holds
// only: the node after it in the tree's order may be as far up as the step,
// which for each block of a deep nesting would make lint take the square of
// the depth.
bool holdsItem(const zrchart::RecipeTree& tree, int top) {
    for (int at = top;;) {
        if (zrchart::isItem(tree.node(at).kind)) {
            return true;
        }
        if (tree.node(at).firstChild >= 0) {
            at = tree.node(at).firstChild;
            continue;
        }
        while (at != top && tree.node(at).nextSibling < 0) {
            at = tree.node(at).parent;
        }
        if (at == top) {
            return false;
        }
        at = tree.node(at).nextSibling;
    }
}

CRowFinding chartFinding(const std::vector<StoredRow>& rows, int row, int endRow, const char* code,
                         CRowFinding::Severity severity, const std::string& message) {
    CRowFinding finding;
    finding.row = row;
    finding.endRow = std::max(endRow, row);
    if (row >= 1 && row <= static_cast<int>(rows.size())) {
        finding.type = rows[static_cast<size_t>(row) - 1].type;
        finding.id = rows[static_cast<size_t>(row) - 1].id;
    }
    finding.code = code;
    finding.severity = severity;
    finding.level = CRowFinding::Level::Both;
    finding.message = message;
    return finding;
}

const char* blockName(NodeKind kind) {
    return kind == NodeKind::OrBlock ? "Or block" : "parallel block";
}

// A branch of a block that holds items, where the branch holds none.
void addEmptyBranches(const std::vector<StoredRow>& rows, const zrchart::RecipeTree& tree,
                      int block, std::vector<CRowFinding>& out) {
    const zrchart::ChartNode& node = tree.node(block);
    if (!holdsItem(tree, block)) {
        return;  // a block with nothing in it has findings of its own
    }
    for (int branch = node.firstChild; branch >= 0; branch = tree.node(branch).nextSibling) {
        if (holdsItem(tree, branch)) {
            continue;
        }
        const int row = tree.node(branch).row > 0 ? tree.node(branch).row : node.row;
        std::string message = "this branch of the " + std::string(blockName(node.kind)) +
                              " at row " + std::to_string(node.row) + " holds nothing";
        message += node.kind == NodeKind::OrBlock
                       ? ": the chart reads the block as one that may be skipped, while the block "
                         "lists record no series for the branch"
                       : ": nothing runs in it";
        out.push_back(
            chartFinding(rows, row, row, "empty-branch", CRowFinding::Severity::Warning, message));
    }
}

bool insideParallelBlock(const zrchart::RecipeTree& tree, int node) {
    for (int at = tree.node(node).parent; at >= 0; at = tree.node(at).parent) {
        if (tree.node(at).kind == NodeKind::ParallelBlock) {
            return true;
        }
    }
    return false;
}

// The first two items of one kind, in different branches of the Or block,
// that the rules answer are in parallel; false when there are none.
bool firstPairReadAsParallel(const ProcessView& view, const zrchart::RecipeTree& tree, int block,
                             std::pair<size_t, size_t>& pair) {
    const int end = tree.nextInOrder(block, true);
    std::vector<size_t> inside;
    for (size_t i = 0; i < view.items().size(); ++i) {
        const int at = view.nodeOf(i);
        if (at > block && (end < 0 || at < end)) {
            inside.push_back(i);
        }
    }
    // Pairs in two branches of this block itself, not of an Or block in it.
    for (size_t a = 0; a < inside.size(); ++a) {
        for (size_t b = a + 1; b < inside.size(); ++b) {
            const int holder = zrchart::ChartQueries::innermostHolder(tree, view.nodeOf(inside[a]),
                                                                      view.nodeOf(inside[b]));
            if (holder == block && view.rulesInParallel(inside[a], inside[b])) {
                pair = {inside[a], inside[b]};
                return true;
            }
        }
    }
    return false;
}

void addOrReadAsParallel(const std::vector<StoredRow>& rows, const zrchart::RecipeTree& tree,
                         const ProcessView& view, int block, std::vector<CRowFinding>& out) {
    std::pair<size_t, size_t> pair;
    if (!firstPairReadAsParallel(view, tree, block, pair)) {
        return;
    }
    const ItemKey& first = view.items()[pair.first];
    const ItemKey& second = view.items()[pair.second];
    const std::string ids = std::to_string(first.id) + " " + std::to_string(second.id);
    std::string message =
        "the block lists count the branches of this Or block as parallel series of the block "
        "around it, while the chart reads them as alternatives: ";
    if (first.kind == NodeKind::Operation) {
        message += "areTwoOperationsInParallel " + ids + " answers true, chart.areAlternatives " +
                   ids + " answers true";
    } else {
        message += "the unit-procedure-level list puts " + itemLabel(first.kind, first.id) +
                   " and " + itemLabel(second.kind, second.id) +
                   " in parallel series, chart.areTwoUnitProceduresInParallel " + ids +
                   " answers false";
    }
    const zrchart::ChartNode& node = tree.node(block);
    out.push_back(chartFinding(rows, node.row, node.endRow, "or-read-as-parallel",
                               CRowFinding::Severity::Note, message));
}

void addChartFindings(const std::vector<StoredRow>& rows, StepReading& reading) {
    const zrchart::RecipeTree& tree = reading.tree;
    // The rules' answers are looked up only for an Or block inside a
    // parallel block, which most steps have none of.
    std::unique_ptr<ProcessView> view;
    for (int at = 0; at < tree.size(); ++at) {
        if (!zrchart::isBlock(tree.node(at).kind)) {
            continue;
        }
        addEmptyBranches(rows, tree, at, reading.findings);
        if (tree.node(at).kind == NodeKind::OrBlock && insideParallelBlock(tree, at)) {
            if (!view) {
                view = std::make_unique<ProcessView>(reading);
            }
            addOrReadAsParallel(rows, tree, *view, at, reading.findings);
        }
    }
}

void lintLevel(const std::shared_ptr<const zrparallel::RecipeRows>& typed, CRowFinding::Level part,
               bool withDuplicates, zrparallel::BlockList& list, StepReading& reading) {
    CleanPoints clean(reading.cleanBefore);
    std::vector<CRowFinding> found = zrparallel::lintLevelOfRows(typed, part, list, &clean);
    for (CRowFinding& finding : found) {
        if (withDuplicates || finding.code != "duplicate-id") {
            reading.findings.push_back(std::move(finding));
        }
    }
}

}  // namespace

StepReading readBothWays(const std::vector<StoredRow>& rows, bool withDuplicates) {
    StepReading reading;
    reading.cleanBefore.assign(rows.size() + 1, kClean);
    const std::shared_ptr<const zrparallel::RecipeRows> typed =
        zrparallel::RecipeRows::fromStoredRows(rows);
    lintLevel(typed, CRowFinding::Level::Operation, withDuplicates, reading.operationList, reading);
    lintLevel(typed, CRowFinding::Level::UnitProcedure, withDuplicates, reading.unitProcedureList,
              reading);
    reading.tree = readTree(rows, *typed, reading.cleanBefore);
    reading.rows = typed;
    addChartFindings(rows, reading);
    return reading;
}

}  // namespace zradvice
