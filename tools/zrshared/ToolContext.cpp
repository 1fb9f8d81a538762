// SPDX-License-Identifier: Apache-2.0
#include "ToolContext.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "EmbeddedSamples.h"
#include "QuotedText.h"
#include "dao/MaterialsStore.h"
#include "dataio/DataIOInterfaces.h"
#include "dataio/ModelStore.h"
#include "dbconnection/DBConnectionMngr.h"
#include "foundation/IdRange.h"

namespace zrtool {

namespace {

// One setting for the whole process, looked at on every call of notes(): output written before
// setQuiet(true) is not held back.
bool quietMode = false;

// Checked once, without reading its rows: each command reads what it needs.
void requireReadableModel(const ModelChoice& choice) {
    std::string error;
    if (!zrdataio::checkModelStore(choice.path, &error)) {
        throw ToolError("cannot read the model store " + choice.label + ": " + error);
    }
}

}  // namespace

void setQuiet(bool quiet) {
    quietMode = quiet;
}

bool isQuiet() {
    return quietMode;
}

std::ostream& notes() {
    // A stream without a buffer is in a failed state from the start and drops whatever is written
    // to it. It is static because callers get a reference to it.
    static std::ostream nowhere(nullptr);
    return quietMode ? nowhere : std::cout;
}

// Chooses the store in a fixed order: the option, then ZRDATAIO_MODEL, then the built-in sample; a
// variable that is set but empty counts as unset. It also points the data library at that store,
// so it must run before reads that take no path, such as the one in readStepOnce. The returned
// label is what error messages show.
ModelChoice useModelFromOptions(const GlobalOptions& options) {
    ModelChoice choice;
    if (!options.modelPath.empty()) {
        zrdataio::setModelPath(options.modelPath);
        choice = {options.modelPath, zrdataio::shownModelName(options.modelPath)};
    } else if (const char* fromEnvironment = std::getenv("ZRDATAIO_MODEL");
               fromEnvironment != nullptr && *fromEnvironment != '\0') {
        // An empty choice lets the data library take the variable itself.
        zrdataio::setModelPath("");
        choice = {fromEnvironment,
                  zrdataio::shownModelName(fromEnvironment) + " (from ZRDATAIO_MODEL)"};
    } else {
        std::string error;
        if (!zrdataio::useInMemoryModel(std::string(sampleModelSql()), &error)) {
            throw ToolError("cannot load the built-in sample model: " + error);
        }
        // The path is asked for only after the sample has loaded, since it is the library that
        // names the in-memory store.
        choice = {zrdataio::modelPath(), "the built-in sample model"};
    }
    requireReadableModel(choice);
    return choice;
}

std::vector<zrdataio::StepSummary> stepSummaries(const ModelChoice& model) {
    std::vector<zrdataio::StepSummary> summaries;
    std::string error;
    if (!zrdataio::listSteps(model.path, summaries, &error)) {
        throw ToolError("cannot read the model store " + model.label + ": " + error);
    }
    return summaries;
}

std::vector<long> stepsOfModel(const ModelChoice& model) {
    const std::vector<zrdataio::StepSummary> summaries = stepSummaries(model);
    std::vector<long> steps;
    steps.reserve(summaries.size());
    for (const zrdataio::StepSummary& summary : summaries) {
        steps.push_back(summary.stepID);
    }
    return steps;
}

// Keeps two outcomes apart: a lookup that fails throws, while a step that isn't there comes back
// as false. requireStep turns the second into an error as well.
bool holdsStep(const ModelChoice& model, long stepID) {
    zrdataio::StepSummary summary;
    bool found = false;
    std::string error;
    if (!zrdataio::findStep(model.path, stepID, summary, found, &error)) {
        throw ToolError("cannot read the model store " + model.label + ": " + error);
    }
    return found;
}

void requireStep(const ModelChoice& model, long stepID) {
    if (!holdsStep(model, stepID)) {
        throw ToolError("the model store " + model.label + " holds no step " +
                        std::to_string(stepID));
    }
}

// `model` serves only to name the store in the error; the rows come from whichever store
// useModelFromOptions selected.
zrdataio::StepSnapshot readStepOnce(long stepID, const ModelChoice& model) {
    CInterfaceTextRecipe recipe;
    zrdataio::StepSnapshot rows;
    if (!recipe.readStepRows(stepID, rows)) {
        throw ToolError("cannot read the rows of step " + std::to_string(stepID) + " of " +
                        model.label);
    }
    return rows;
}

// Keeps row order, so record i is row i of the step.
Array<CDataExchangeTextRecipe> recordsOf(const zrdataio::StepRows& rows, long stepID) {
    Array<CDataExchangeTextRecipe> records(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        records.add(rows.recordAt(i, stepID, "all"));
    }
    return records;
}

// Call it after the reads that `watch` covers and before their results are used.
void requireSoundReads(const zrdataio::ReadFailureWatch& watch, const ModelChoice& model) {
    if (!watch.status().ok()) {
        throw ToolError("cannot read the model store " + model.label + ": " +
                        watch.status().message());
    }
}

// Follows the same order as the model: option, variable, sample. The first two return early, so
// the sample is loaded only when neither names a database.
void useMaterialsFromOptions(const GlobalOptions& options) {
    if (!options.materialsPath.empty()) {
        zrdbconnection::setMaterialsDBPath(options.materialsPath.c_str());
        return;
    }
    const char* fromEnvironment = std::getenv("ZR_MATERIALS_DB");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return;  // the connection manager takes the variable itself
    }
    std::string path;
    std::string error;
    if (!zrdao::useInMemoryMaterials(std::string(sampleMaterialsSql()), path, &error)) {
        throw ToolError("cannot load the built-in sample materials: " + error);
    }
    // `path` was filled in by useInMemoryMaterials and leads the connection manager to the
    // database just loaded.
    zrdbconnection::setMaterialsDBPath(path.c_str());
}

long parseLong(const std::string& text, const std::string& what) {
    // strtoll sets errno on overflow but doesn't clear it on success, so an old ERANGE would make
    // a good number fail below.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The number must fill the whole text, a NUL inside it included.
    const bool whole = !text.empty() && end == text.c_str() + text.size() &&
                       !std::isspace(static_cast<unsigned char>(text[0]));
    // The range is checked on the long long, before the cast, so a value that long can't hold is
    // refused rather than cut down.
    if (!whole || errno == ERANGE || !zrids::fitsID(value)) {
        throw ToolError(what + " " + quotedText(text) + " is not " + zrids::idRangeText());
    }
    return static_cast<long>(value);
}

// Takes the same bounds as an ID, and gives the same message when the text is outside them.
int parseInt(const std::string& text, const std::string& what) {
    return static_cast<int>(parseLong(text, what));
}

}  // namespace zrtool
