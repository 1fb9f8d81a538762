// SPDX-License-Identifier: Apache-2.0
// Random documents through the PLCopen reader, every chart's reading and the
// import of every POU's SFC body. Every text of a project that reads is
// UTF-8 of characters XML allows; whatever reads must read as well-nested
// rows; rows that import must write as a project and read back as the same
// rows when the writer notes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ChartChecks.h"
#include "ZRSharedClasses.h"

namespace {

using zrfuzz::checkText;
using zrfuzz::fail;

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
}

void checkRoundTrip(const zrbatchml::ImportedRecipe& recipe) {
    std::string xml;
    std::vector<std::string> notes;
    zrplcopen::Status status = zrplcopen::writePlcopen({zrfuzz::stepOf(recipe)}, xml, notes);
    checkText(xml, "a written project");
    zrplcopen::PlcopenFile file;
    if (status.ok()) {
        status = zrplcopen::PlcopenFile::parse(xml, "written", file);
    }
    zrbatchml::ImportedRecipe back;
    if (status.ok() && !recipe.rows.empty()) {
        status = zrplcopen::importSfc(file, {}, back);
    }
    zrfuzz::checkReadBack(recipe, status, back, notes);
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
    zrfuzz::checkChartReadings(file.asBatchml());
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
