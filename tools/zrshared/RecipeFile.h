// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "dataio/ModelStore.h"

// A text recipe file read whole, for import and lint: the rows, where each
// stands in the file, their descriptions and the step's name.
namespace zrtool {

struct RecipeText {
    std::vector<zrdataio::StoredRow> rows;
    std::vector<long> lines;  // the file's line number of each row, from 1
    // The descriptions in the order written, one for each row that has one.
    std::vector<zrdataio::StoredRowDescription> descriptions;
    bool named = false;  // a "# step NAME" line came before the first row
    std::string name;
};

// Reads the recipe at `path`, or standard input for an empty path or "-";
// `source` gets how messages name it ("standard input" or the path). Throws
// ToolError "SOURCE:LINE: reason" followed by `tail` at the first line that
// is not a row or is longer than kLongestLine, as `command`'s progress
// counts the lines on a terminal.
RecipeText readRecipeFile(const std::string& path, const std::string& command,
                          const std::string& tail, std::string& source);

// Reads a recipe held in memory, as readRecipeFile reads a file: `source`
// names it in messages. Throws ToolError as readRecipeFile does.
RecipeText readRecipeText(const std::string& text, const std::string& source,
                          const std::string& tail);

}  // namespace zrtool
