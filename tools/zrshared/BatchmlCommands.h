// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "ZRSharedClasses.h"

// The import of a BatchML file into a step, for the import command.
namespace zrtool {

struct BatchmlImportArguments {
    std::string model;
    long stepID = -1;
    std::string file;
    std::string chartID;  // empty: the recipe view of the master recipe
    bool dropLoops = false;
    bool allowEmpty = false;  // a chart of no rows empties the step
};

// Reads the file's chart as rows and replaces the step's rows and their
// descriptions with them, then lints the step and prints what it found.
// Nothing is written unless the whole file reads, nor for a chart that
// gives no row without `allowEmpty`. Throws ToolError.
int runBatchmlImport(const BatchmlImportArguments& arguments);

// The same import of a file already read (`source` names it in messages):
// its chart's rows and descriptions written to the step, nothing printed.
// Returns what was read from the chart; throws ToolError.
zrbatchml::ImportedRecipe importBatchmlFile(const zrbatchml::BatchmlFile& file,
                                            const std::string& source,
                                            const BatchmlImportArguments& arguments);

// The document of `batchml list --json` for the file.
nlohmann::json chartListJson(const zrbatchml::BatchmlFile& file);

}  // namespace zrtool
