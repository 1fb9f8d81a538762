// SPDX-License-Identifier: Apache-2.0
#include "batchml/RecipeImport.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "batchml/ChartStructure.h"
#include "batchml/ChartWords.h"
#include "batchml/RecipeNumbering.h"
#include "chart/RecipeTree.h"
#include "foundation/IdRange.h"

namespace zrbatchml {

namespace {

// A row ID written as a whole number from 0 to the largest ID, digits only.
bool numericID(std::string_view text, long& id) {
    if (text.empty() || text.size() > 10) {
        return false;
    }
    long long value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') {
            return false;
        }
        value = value * 10 + (ch - '0');
    }
    if (!zrids::fitsID(value)) {
        return false;
    }
    id = static_cast<long>(value);
    return true;
}

bool isUnitProcedure(const StructureRow& row) {
    return row.kind == StructureKind::Item && sameWord(row.elementType, "UnitProcedure");
}

// A row of the recipe view, with the chart it comes from and what the
// numbering asks of its texts, read from the document once.
struct ViewRow {
    StructureRow row;
    size_t chart;
    bool unitProcedure;  // an item that is a "Unit Procedure" row
    long number;         // its source ID as a row ID; -1 when that is no number
};

// A row's source ID read as a row ID; -1 when it is no number.
long sourceNumber(size_t /*chart*/, const StructureRow& row) {
    long number = -1;
    return numericID(row.sourceID, number) ? number : -1;
}

const char* rowTypeOf(const ViewRow& entry) {
    switch (entry.row.kind) {
        case StructureKind::Item:
            return entry.unitProcedure ? "Unit Procedure" : "Operation";
        case StructureKind::StartParallel:
            return "Start Parallel";
        case StructureKind::Series:
            return "Series";
        case StructureKind::EndParallel:
            return "End Parallel";
        case StructureKind::StartOr:
            return "Start Or";
        case StructureKind::EndOr:
            return "End Or";
    }
    return "Operation";
}

std::string describedElement(const ViewRow& entry) {
    const StructureRow& row = entry.row;
    if (row.kind == StructureKind::Item) {
        return "step " + quoted(row.sourceID);
    }
    if (!row.sourceID.empty()) {
        return "fork " + quoted(row.sourceID);
    }
    return "a selection with no element of its own";
}

class RecipeImporter {
  public:
    RecipeImporter(const BatchmlFile& file, const ImportOptions& options,
                   const RowNumberOf& numberOf)
        : m_file(file), m_options(options), m_numberOf(numberOf) {}

    Status run(ImportedRecipe& out) {
        size_t chart = 0;
        Status status = chooseChart(chart);
        if (status.ok()) {
            status = readView(chart);
        }
        if (!status.ok()) {
            return status;
        }
        out.chartID = std::string(m_file.charts()[chart].id);
        status = numberRows(out);
        if (status.ok()) {
            applyStepExtension(chart, out);
        }
        out.notes = std::move(m_notes);
        return status;
    }

  private:
    Status chooseChart(size_t& chart) const {
        if (!m_options.chartID.empty()) {
            return chartByID(chart);
        }
        for (const char* kind : {"MasterRecipe", "ControlRecipe"}) {
            std::vector<std::string> ids;
            for (const RecipeInfo& recipe : m_file.recipes()) {
                if (recipe.kind == kind && recipe.chart >= 0) {
                    ids.push_back(quoted(recipe.id));
                    chart = static_cast<size_t>(recipe.chart);
                }
            }
            if (ids.size() == 1) {
                return Status();
            }
            if (ids.size() > 1) {
                std::string list;
                for (const std::string& id : ids) {
                    list += (list.empty() ? "" : ", ") + id;
                }
                return Status::failure("the file holds " + std::to_string(ids.size()) + " " + kind +
                                       " charts (" + list + "); name the one to read");
            }
        }
        return Status::failure("the file holds no master or control recipe with a procedure chart");
    }

    Status chartByID(size_t& chart) const {
        const std::vector<size_t> found = m_file.chartsWithID(m_options.chartID);
        if (found.empty()) {
            return Status::failure("the file holds no chart with the ID " +
                                   quoted(m_options.chartID));
        }
        if (found.size() > 1) {
            return Status::failure("the file holds " + std::to_string(found.size()) +
                                   " charts with the ID " + quoted(m_options.chartID));
        }
        chart = found.front();
        return Status();
    }

    // The chart's rows, with each unit procedure's own chart opened in
    // place when the chart is a procedure's.
    Status readView(size_t chart) {
        ChartReading top;
        Status status = readOne(chart, top);
        m_rows.reserve(top.rows.size());
        const bool open = sameWord(m_file.charts()[chart].level, "Procedure");
        for (size_t i = 0; status.ok() && i < top.rows.size(); ++i) {
            StructureRow& row = top.rows[i];
            const long inner = row.elementChart;
            const bool unitProcedure = isUnitProcedure(row);
            const bool opens = open && unitProcedure && inner >= 0;
            m_rows.push_back(viewRow(row, chart, unitProcedure));
            if (!opens) {
                continue;
            }
            ChartReading own;
            status = readOne(static_cast<size_t>(inner), own);
            for (StructureRow& each : own.rows) {
                // A unit procedure's own unit procedure steps are its items.
                if (isUnitProcedure(each)) {
                    each.elementType = "Operation";
                }
                m_rows.push_back(viewRow(each, static_cast<size_t>(inner), false));
            }
        }
        return status;
    }

    Status readOne(size_t chart, ChartReading& reading) {
        Status status = readChartStructure(m_file, chart, m_options.dropLoops, reading);
        if (status.ok()) {
            const std::string prefix = "chart " + quoted(m_file.charts()[chart].id) + ": ";
            for (const std::string& note : reading.notes) {
                m_notes.push_back(prefix + note);
            }
        }
        return status;
    }

    // Whether every item has a numeric ID unique among the rows of its type.
    bool idsCanBeKept() const {
        std::vector<long> ids[2];  // unit procedures, operations
        for (const ViewRow& entry : m_rows) {
            if (entry.row.kind != StructureKind::Item) {
                continue;
            }
            if (entry.number < 0) {
                return false;
            }
            ids[entry.unitProcedure ? 0 : 1].push_back(entry.number);
        }
        return !hasRepeats(ids[0]) && !hasRepeats(ids[1]);
    }

    // Whether a number comes twice. Files number their items upwards as a
    // rule, and such a list is told free of repeats without sorting it.
    static bool hasRepeats(std::vector<long>& numbers) {
        if (std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<long>()) ==
            numbers.end()) {
            return false;
        }
        // Sorted, a repeated number sits next to itself.
        std::sort(numbers.begin(), numbers.end());
        return std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end();
    }

    static bool opensBlock(const StructureRow& row) {
        return row.kind == StructureKind::StartParallel || row.kind == StructureKind::StartOr;
    }

    // For each row, whether it opens a block whose fork has a numeric ID
    // that a block before it has already. Sorted by ID and row, a block
    // follows the first block of its ID; blocks numbered upwards in row
    // order repeat none.
    std::vector<bool> repeatedBlockIDs() const {
        std::vector<std::pair<long, size_t>> blocks;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (opensBlock(m_rows[i].row) && m_rows[i].number >= 0) {
                blocks.emplace_back(m_rows[i].number, i);
            }
        }
        std::vector<bool> repeated(m_rows.size(), false);
        const auto notUpwards = [](const std::pair<long, size_t>& a,
                                   const std::pair<long, size_t>& b) { return a.first >= b.first; };
        if (std::adjacent_find(blocks.begin(), blocks.end(), notUpwards) == blocks.end()) {
            return repeated;
        }
        std::sort(blocks.begin(), blocks.end());
        for (size_t i = 1; i < blocks.size(); ++i) {
            if (blocks[i].first == blocks[i - 1].first) {
                repeated[blocks[i].second] = true;
            }
        }
        return repeated;
    }

    // The ID of each row: kept or numbered, as the file's IDs allow.
    std::vector<long> rowIDs(ImportedRecipe& out) const {
        const bool keep = idsCanBeKept();
        out.renumbered = !keep;
        long nextItem = 1;
        long nextBlock = 1001;
        long nextSeries = 1;
        const std::vector<bool> repeated = keep ? repeatedBlockIDs() : std::vector<bool>();
        std::vector<long> ids;
        ids.reserve(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const ViewRow& entry = m_rows[i];
            const StructureRow& row = entry.row;
            long id = -1;
            const bool block = opensBlock(row);
            if (keep && row.kind == StructureKind::Item) {
                id = entry.number;
            } else if (keep && block) {
                // A block keeps a numeric ID of its fork that no block before
                // it has; without one it has none (-1).
                id = repeated[i] ? -1 : entry.number;
            } else if (row.kind == StructureKind::Item || block) {
                id = block ? nextBlock++ : nextItem++;
                out.idMap.push_back({rowTypeOf(entry), id,
                                     std::string(m_file.charts()[entry.chart].id),
                                     describedElement(entry)});
            } else if (row.kind == StructureKind::Series && !row.description.empty()) {
                id = nextSeries++;
            }
            ids.push_back(id);
        }
        return ids;
    }

    // The rows as a recipe tree, built node by node, so that the rows written
    // are the tree's own writing of them.
    zrchart::RecipeTree treeOf(const std::vector<long>& ids) const {
        zrchart::RecipeTree tree;
        // A node for each row but the rows that end a block, and the step.
        tree.reserve(static_cast<int>(m_rows.size()) + 1);
        std::vector<int> blocks;
        int branch = zrchart::RecipeTree::kStep;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const StructureRow& row = m_rows[i].row;
            switch (row.kind) {
                case StructureKind::Item:
                    tree.addItem(branch,
                                 m_rows[i].unitProcedure ? zrchart::NodeKind::UnitProcedure
                                                         : zrchart::NodeKind::Operation,
                                 ids[i]);
                    break;
                case StructureKind::StartParallel:
                case StructureKind::StartOr: {
                    const bool parallel = row.kind == StructureKind::StartParallel;
                    blocks.push_back(tree.addBlock(
                        branch,
                        parallel ? zrchart::NodeKind::ParallelBlock : zrchart::NodeKind::OrBlock,
                        ids[i]));
                    branch = parallel ? branch : tree.addBranch(blocks.back());
                    break;
                }
                case StructureKind::Series:
                    branch = tree.addBranch(blocks.back());
                    break;
                case StructureKind::EndParallel:
                case StructureKind::EndOr:
                    branch = tree.node(blocks.back()).parent;
                    blocks.pop_back();
                    break;
            }
        }
        return tree;
    }

    // The rows as `out` takes them, each with its ID and description.
    Status numberRows(ImportedRecipe& out) {
        const std::vector<long> ids = rowIDs(out);
        std::vector<zrdataio::StoredRow> rows = treeOf(ids).toRows();
        if (rows.size() != m_rows.size()) {
            return Status::failure("the chart's reading and its recipe tree disagree");
        }
        out.rows.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            // The tree writes a branch's "Series" without an ID; the row keeps
            // the one that carries its description apart.
            const long id = m_rows[i].row.kind == StructureKind::Series ? ids[i] : rows[i].id;
            out.rows.push_back(
                {std::move(rows[i].type), id, std::string(m_rows[i].row.description)});
        }
        return Status();
    }

    // The name and hidden rows that the step extension of the chart's recipe
    // keeps, when the chart is the recipe's own: each hidden row goes back to
    // its place among the rows, or after the last when the chart gave fewer.
    void applyStepExtension(size_t chart, ImportedRecipe& out) {
        const ProcedureChart& read = m_file.charts()[chart];
        const RecipeInfo& recipe = m_file.recipes()[read.recipe];
        if (recipe.chart != static_cast<long>(chart)) {
            return;
        }
        out.named = recipe.extension.named;
        out.stepName = recipe.extension.name;
        for (const HiddenRecipeRow& row : recipe.extension.hiddenRows) {
            const size_t at = std::min(static_cast<size_t>(row.position) - 1, out.rows.size());
            if (at + 1 != static_cast<size_t>(row.position)) {
                m_notes.push_back("the hidden row " + row.type + " " + std::to_string(row.id) +
                                  " of place " + std::to_string(row.position) +
                                  " goes after the last row: the chart gives fewer rows");
            }
            out.rows.insert(out.rows.begin() + static_cast<std::ptrdiff_t>(at),
                            {row.type, row.id, row.description, true});
        }
    }

    ViewRow viewRow(const StructureRow& row, size_t chart, bool unitProcedure) const {
        return {row, chart, unitProcedure, m_numberOf(chart, row)};
    }

    const BatchmlFile& m_file;
    const ImportOptions& m_options;
    const RowNumberOf& m_numberOf;
    std::vector<ViewRow> m_rows;
    std::vector<std::string> m_notes;
};

}  // namespace

Status importRecipe(const BatchmlFile& file, const ImportOptions& options, ImportedRecipe& out) {
    return importNumberedRecipe(file, options, sourceNumber, out);
}

Status importNumberedRecipe(const BatchmlFile& file, const ImportOptions& options,
                            const RowNumberOf& numberOf, ImportedRecipe& out) {
    out = ImportedRecipe();
    ImportedRecipe result;
    Status status = RecipeImporter(file, options, numberOf).run(result);
    if (status.ok()) {
        out = std::move(result);
    }
    return status;
}

}  // namespace zrbatchml
