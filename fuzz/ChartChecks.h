// SPDX-License-Identifier: Apache-2.0
#pragma once

// The checks that the fuzz targets of the chart readers (BatchML, PLCopen)
// share: the texts a read gives, the nesting of the rows a chart reads as,
// and the rows an import gives, written out and read back.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "batchml/BatchmlWriter.h"
#include "batchml/ChartStructure.h"
#include "batchml/RecipeImport.h"
#include "chart/RecipeTree.h"
#include "foundation/DataExchangeRecords.h"

namespace zrfuzz {

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// UTF-8 by the JSON library's strict check, and no control byte but tab,
// line feed and carriage return.
inline void checkText(std::string_view text, const char* what) {
    try {
        (void)nlohmann::json(std::string(text)).dump();
    } catch (const nlohmann::json::type_error&) {
        fail(std::string(what) + " that is not UTF-8");
    }
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') {
            fail(std::string(what) + " with a control character");
        }
    }
}

// Blocks open and close in order; "Series" only inside a block.
inline void checkNested(const std::vector<zrbatchml::StructureRow>& rows) {
    std::vector<zrbatchml::StructureKind> open;
    for (const zrbatchml::StructureRow& row : rows) {
        switch (row.kind) {
            case zrbatchml::StructureKind::StartParallel:
            case zrbatchml::StructureKind::StartOr:
                open.push_back(row.kind);
                break;
            case zrbatchml::StructureKind::Series:
                if (open.empty()) {
                    fail("a Series outside every block");
                }
                break;
            case zrbatchml::StructureKind::EndParallel:
            case zrbatchml::StructureKind::EndOr: {
                const auto opening = row.kind == zrbatchml::StructureKind::EndParallel
                                         ? zrbatchml::StructureKind::StartParallel
                                         : zrbatchml::StructureKind::StartOr;
                if (open.empty() || open.back() != opening) {
                    fail("an end row that closes no block of its kind");
                }
                open.pop_back();
                break;
            }
            case zrbatchml::StructureKind::Item:
                break;
        }
    }
    if (!open.empty()) {
        fail("a block left open");
    }
}

// Every chart of the file, with and without its loops, reads as well-nested
// rows or not at all.
inline void checkChartReadings(const zrbatchml::BatchmlFile& file) {
    for (size_t chart = 0; chart < file.charts().size(); ++chart) {
        for (bool dropLoops : {false, true}) {
            zrbatchml::ChartReading reading;
            if (zrbatchml::readChartStructure(file, chart, dropLoops, reading).ok()) {
                checkNested(reading.rows);
            }
        }
    }
}

inline std::string rowsText(const std::vector<zrbatchml::ImportedRow>& rows) {
    std::string text;
    for (const zrbatchml::ImportedRow& row : rows) {
        const bool series = row.type == "Series";
        text += row.type + " " + std::to_string(series ? -1 : row.id) +
                (row.hidden ? " (hidden)" : "") + " [" + row.description + "]\n";
    }
    return text;
}

// The imported rows as the step an export writes: their tree, and the
// hidden rows with their places for the step extension. Fails when the tree
// reads the rows with departures: an import gives rows the tree reads whole.
inline zrbatchml::StepTree stepOf(const zrbatchml::ImportedRecipe& recipe) {
    Array<CDataExchangeTextRecipe> records;
    zrbatchml::StepTree step;
    step.stepID = 1;
    for (size_t i = 0; i < recipe.rows.size(); ++i) {
        const zrbatchml::ImportedRow& row = recipe.rows[i];
        records.add(CDataExchangeTextRecipe(row.id, row.type.c_str(), 1, row.hidden, -1,
                                            row.description.c_str(), -1, -1, 0, "", "all"));
        if (row.hidden) {
            step.hiddenRows.push_back(
                {static_cast<long>(i) + 1, row.type, row.id, row.description});
        }
    }
    step.tree = zrchart::RecipeTree::fromRows(records);
    if (!step.tree.departures().empty()) {
        fail("imported rows that the recipe tree reads with departures");
    }
    return step;
}

// The rows read back from what was written are the rows written, unless the
// writer noted a change (an ID changed to stay unique in its chart).
inline void checkReadBack(const zrbatchml::ImportedRecipe& written, const zrbatchml::Status& read,
                          const zrbatchml::ImportedRecipe& back,
                          const std::vector<std::string>& notes) {
    if (!read.ok()) {
        fail("written rows do not read back: " + read.message());
    }
    if (notes.empty() && rowsText(back.rows) != rowsText(written.rows)) {
        fail("written rows read back otherwise:\n" + rowsText(written.rows) + "--\n" +
             rowsText(back.rows));
    }
}

}  // namespace zrfuzz
