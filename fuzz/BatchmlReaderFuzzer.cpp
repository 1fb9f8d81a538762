// SPDX-License-Identifier: Apache-2.0
// Random documents through the BatchML reader, every chart's reading and the
// import. Whatever reads must read as well-nested rows, and rows that import
// must write and read back as the same rows: a chart the reader accepts is
// one the rows can say exactly. Every text of a document that reads, and
// every document written, is UTF-8 of characters XML allows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "batchml/BatchmlWriter.h"
#include "batchml/ChartStructure.h"
#include "batchml/RecipeImport.h"
#include "chart/RecipeTree.h"
#include "dataio/ModelStore.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// UTF-8 by the JSON library's strict check, and no control byte but tab,
// line feed and carriage return.
void checkText(std::string_view text, const char* what) {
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

void checkTexts(const zrbatchml::BatchmlFile& file) {
    for (const zrbatchml::ProcedureChart& chart : file.charts()) {
        checkText(chart.id, "a chart ID");
        checkText(chart.description, "a chart description");
        for (const zrbatchml::ChartStep& step : chart.steps) {
            checkText(step.id, "a step ID");
            checkText(step.description, "a step description");
        }
        for (const zrbatchml::ChartTransition& transition : chart.transitions) {
            checkText(transition.condition, "a condition");
        }
    }
    for (const zrbatchml::RecipeInfo& recipe : file.recipes()) {
        for (const zrbatchml::RecipeElementInfo& element : recipe.elements) {
            checkText(element.id, "an element ID");
            checkText(element.description, "an element description");
        }
    }
}

// Blocks open and close in order; "Series" only inside a block.
void checkNested(const std::vector<zrbatchml::StructureRow>& rows) {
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

std::string rowsText(const std::vector<zrbatchml::ImportedRow>& rows) {
    std::string text;
    for (const zrbatchml::ImportedRow& row : rows) {
        const bool series = row.type == "Series";
        text += row.type + " " + std::to_string(series ? -1 : row.id) +
                (row.hidden ? " (hidden)" : "") + " [" + row.description + "]\n";
    }
    return text;
}

void checkRoundTrip(const zrbatchml::ImportedRecipe& recipe) {
    Array<CDataExchangeTextRecipe> records;
    for (const zrbatchml::ImportedRow& row : recipe.rows) {
        records.add(CDataExchangeTextRecipe(row.id, row.type.c_str(), 1, row.hidden, -1,
                                            row.description.c_str(), -1, -1, 0, "", "all"));
    }
    const zrchart::RecipeTree tree = zrchart::RecipeTree::fromRows(records);
    if (!tree.departures().empty()) {
        fail("imported rows that the recipe tree reads with departures");
    }
    // The hidden rows go in the step extension with their places, as the
    // export writes them.
    std::vector<zrbatchml::HiddenRecipeRow> hidden;
    for (size_t i = 0; i < recipe.rows.size(); ++i) {
        const zrbatchml::ImportedRow& row = recipe.rows[i];
        if (row.hidden) {
            hidden.push_back({static_cast<long>(i) + 1, row.type, row.id, row.description});
        }
    }
    std::string xml;
    std::vector<std::string> notes;
    zrbatchml::writeBatchml({{1, tree, std::string(), hidden}}, xml, notes);
    checkText(xml, "a written document");
    zrbatchml::BatchmlFile file;
    zrbatchml::Status status = zrbatchml::BatchmlFile::parse(xml, "written", file);
    zrbatchml::ImportedRecipe back;
    if (status.ok()) {
        status = zrbatchml::importRecipe(file, {}, back);
    }
    if (!status.ok()) {
        fail("written rows do not read back: " + status.message());
    }
    // Items renumbered on import read back with those numbers; a step ID
    // changed to stay unique in its chart is named in the notes.
    if (notes.empty() && rowsText(back.rows) != rowsText(recipe.rows)) {
        fail("written rows read back otherwise:\n" + rowsText(recipe.rows) + "--\n" +
             rowsText(back.rows));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    zrbatchml::BatchmlFile file;
    if (!zrbatchml::BatchmlFile::parse(text, "input", file).ok()) {
        return 0;
    }
    checkTexts(file);
    for (size_t chart = 0; chart < file.charts().size(); ++chart) {
        for (bool dropLoops : {false, true}) {
            zrbatchml::ChartReading reading;
            if (zrbatchml::readChartStructure(file, chart, dropLoops, reading).ok()) {
                checkNested(reading.rows);
            }
        }
    }
    zrbatchml::ImportOptions options;
    options.dropLoops = true;
    zrbatchml::ImportedRecipe recipe;
    if (zrbatchml::importRecipe(file, options, recipe).ok()) {
        checkRoundTrip(recipe);
    }
    return 0;
}
