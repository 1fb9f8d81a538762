// SPDX-License-Identifier: Apache-2.0
// Random documents through the BatchML reader, every chart's reading and the
// import. Whatever reads must read as well-nested rows, and rows that import
// must write and read back as the same rows: a chart the reader accepts is
// one the rows can say exactly. Every text of a document that reads, and
// every document written, is UTF-8 of characters XML allows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ChartChecks.h"

namespace {

using zrfuzz::checkText;
using zrfuzz::fail;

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

void checkRoundTrip(const zrbatchml::ImportedRecipe& recipe) {
    std::string xml;
    std::vector<std::string> notes;
    zrbatchml::writeBatchml({zrfuzz::stepOf(recipe)}, xml, notes);
    checkText(xml, "a written document");
    zrbatchml::BatchmlFile file;
    zrbatchml::Status status = zrbatchml::BatchmlFile::parse(xml, "written", file);
    zrbatchml::ImportedRecipe back;
    if (status.ok()) {
        status = zrbatchml::importRecipe(file, {}, back);
    }
    zrfuzz::checkReadBack(recipe, status, back, notes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    zrbatchml::BatchmlFile file;
    if (!zrbatchml::BatchmlFile::parse(text, "input", file).ok()) {
        return 0;
    }
    checkTexts(file);
    zrfuzz::checkChartReadings(file);
    zrbatchml::ImportOptions options;
    options.dropLoops = true;
    zrbatchml::ImportedRecipe recipe;
    if (zrbatchml::importRecipe(file, options, recipe).ok()) {
        checkRoundTrip(recipe);
    }
    return 0;
}
