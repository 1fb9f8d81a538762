#include "ToolContext.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "EmbeddedSamples.h"
#include "QuotedText.h"
#include "dao/MaterialsStore.h"
#include "dataio/ModelStore.h"
#include "dbconnection/DBConnectionMngr.h"
#include "foundation/IdRange.h"

namespace zrtool {

namespace {

bool quietMode = false;

// A store is readable when the data library can list its steps.
void requireReadableModel(ModelChoice& choice) {
    std::string error;
    if (!zrdataio::listSteps(choice.path, choice.steps, &error)) {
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
    static std::ostream nowhere(nullptr);
    return quietMode ? nowhere : std::cout;
}

ModelChoice useModelFromOptions(const GlobalOptions& options) {
    ModelChoice choice;
    if (!options.modelPath.empty()) {
        zrdataio::setModelPath(options.modelPath);
        choice = {options.modelPath, options.modelPath, {}};
    } else if (const char* fromEnvironment = std::getenv("ZRDATAIO_MODEL");
               fromEnvironment != nullptr && *fromEnvironment != '\0') {
        // An empty choice lets the data library take the variable itself.
        zrdataio::setModelPath("");
        choice = {fromEnvironment, std::string(fromEnvironment) + " (from ZRDATAIO_MODEL)", {}};
    } else {
        std::string error;
        if (!zrdataio::useInMemoryModel(std::string(sampleModelSql()), &error)) {
            throw ToolError("cannot load the built-in sample model: " + error);
        }
        choice = {zrdataio::modelPath(), "the built-in sample model", {}};
    }
    requireReadableModel(choice);
    return choice;
}

std::vector<long> stepsOfModel(const ModelChoice& model) {
    std::vector<zrdataio::StepSummary> summaries;
    std::string error;
    if (!zrdataio::listSteps(model.path, summaries, &error)) {
        throw ToolError("cannot read the model store " + model.label + ": " + error);
    }
    std::vector<long> steps;
    steps.reserve(summaries.size());
    for (const zrdataio::StepSummary& summary : summaries) {
        steps.push_back(summary.stepID);
    }
    return steps;
}

void requireStep(const ModelChoice& model, long stepID) {
    for (const zrdataio::StepSummary& step : model.steps) {
        if (step.stepID == stepID) {
            return;
        }
    }
    throw ToolError("the model store " + model.label + " holds no step " + std::to_string(stepID));
}

void requireSoundReads(const zrdataio::ReadFailureWatch& watch, const ModelChoice& model) {
    if (!watch.status().ok()) {
        throw ToolError("cannot read the model store " + model.label + ": " +
                        watch.status().message());
    }
}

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
    zrdbconnection::setMaterialsDBPath(path.c_str());
}

long parseLong(const std::string& text, const std::string& what) {
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The number must fill the whole text, a NUL inside it included.
    const bool whole = !text.empty() && end == text.c_str() + text.size() &&
                       !std::isspace(static_cast<unsigned char>(text[0]));
    if (!whole || errno == ERANGE || !zrids::fitsID(value)) {
        throw ToolError(what + " " + quotedText(text) + " is not " + zrids::idRangeText());
    }
    return static_cast<long>(value);
}

int parseInt(const std::string& text, const std::string& what) {
    return static_cast<int>(parseLong(text, what));
}

}  // namespace zrtool
