// SPDX-License-Identifier: Apache-2.0
// Random documents through the PLCopen reader, every chart's reading and the
// import of every POU's SFC body. Every text of a project that reads is
// UTF-8 of characters XML allows; whatever reads must read as well-nested
// rows; rows that import must write as a project and read back as the same
// rows when the writer notes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZRSharedClasses.h"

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

void checkChart(const zrplcopen::PlcopenFile& file, size_t index) {
    const zrbatchml::ProcedureChart& chart = file.charts()[index];
    checkText(chart.id, "a chart ID");
    for (const zrbatchml::ChartStep& step : chart.steps) {
        checkText(step.description, "a step description");
        checkText(file.describe(index, zrbatchml::NodeKind::Step, step.id), "a step's name");
    }
    for (const zrbatchml::ChartTransition& transition : chart.transitions) {
        checkText(transition.condition, "a condition");
        checkText(transition.description, "a transition description");
    }
    // The reader refuses connections to nothing: every link end is a node.
    for (const zrbatchml::ChartLink& link : chart.links) {
        if (link.firstEnd + link.fromCount + link.toCount > chart.ends.size()) {
            fail("a link whose ends lie outside the chart's");
        }
    }
    for (bool dropLoops : {false, true}) {
        zrbatchml::ChartReading reading;
        if (!zrbatchml::readChartStructure(file.asBatchml(), index, dropLoops, reading).ok()) {
            continue;
        }
        int depth = 0;
        for (const zrbatchml::StructureRow& row : reading.rows) {
            const bool opens = row.kind == zrbatchml::StructureKind::StartParallel ||
                               row.kind == zrbatchml::StructureKind::StartOr;
            const bool closes = row.kind == zrbatchml::StructureKind::EndParallel ||
                                row.kind == zrbatchml::StructureKind::EndOr;
            depth += opens ? 1 : closes ? -1 : 0;
            if (depth < 0 || (row.kind == zrbatchml::StructureKind::Series && depth == 0)) {
                fail("rows that are not well nested");
            }
        }
        if (depth != 0) {
            fail("a block left open");
        }
    }
}

std::string rowsText(const std::vector<zrbatchml::ImportedRow>& rows) {
    std::string text;
    for (const zrbatchml::ImportedRow& row : rows) {
        const bool series = row.type == "Series";
        text +=
            row.type + " " + std::to_string(series ? -1 : row.id) + " [" + row.description + "]\n";
    }
    return text;
}

void checkRoundTrip(const zrbatchml::ImportedRecipe& recipe) {
    Array<CDataExchangeTextRecipe> records;
    for (const zrbatchml::ImportedRow& row : recipe.rows) {
        records.add(CDataExchangeTextRecipe(row.id, row.type.c_str(), 1, false, -1,
                                            row.description.c_str(), -1, -1, 0, "", "all"));
    }
    const zrchart::RecipeTree tree = zrchart::RecipeTree::fromRows(records);
    if (!tree.departures().empty()) {
        fail("imported rows that the recipe tree reads with departures");
    }
    std::string xml;
    std::vector<std::string> notes;
    zrplcopen::Status status = zrplcopen::writePlcopen({{1, tree}}, xml, notes);
    checkText(xml, "a written project");
    zrplcopen::PlcopenFile file;
    if (status.ok()) {
        status = zrplcopen::PlcopenFile::parse(xml, "written", file);
    }
    zrbatchml::ImportedRecipe back;
    if (status.ok() && !recipe.rows.empty()) {
        status = zrplcopen::importSfc(file, {}, back);
    }
    if (!status.ok()) {
        fail("written rows do not read back: " + status.message());
    }
    if (notes.empty() && rowsText(back.rows) != rowsText(recipe.rows)) {
        fail("written rows read back otherwise:\n" + rowsText(recipe.rows) + "--\n" +
             rowsText(back.rows));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    zrplcopen::PlcopenFile file;
    if (!zrplcopen::PlcopenFile::parse(text, "input", file).ok()) {
        return 0;
    }
    for (size_t chart = 0; chart < file.charts().size(); ++chart) {
        checkChart(file, chart);
    }
    for (const zrplcopen::PouInfo& pou : file.pous()) {
        checkText(pou.name, "a POU name");
        zrbatchml::ImportedRecipe recipe;
        if (pou.chart >= 0 &&
            zrplcopen::importSfc(file, {std::string(pou.name), true}, recipe).ok()) {
            checkRoundTrip(recipe);
        }
    }
    return 0;
}
