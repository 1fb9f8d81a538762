// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>

#include "RecipeFile.h"

// The safety of a text import, shared by `import` and the workbench server:
// what is refused before anything is written, and the one write.
namespace zrtool {

// Throws ToolError when the recipe read from `source` holds no row and
// `allowEmpty` was not given: an empty step is asked for, never made by
// mistake.
void refuseEmptyRecipe(const RecipeText& recipe, const std::string& source, bool allowEmpty);

// Writes the recipe's rows to the step of the model store at `path` (empty:
// the model in use) in one transaction: with its descriptions in place of the
// step's row details when it has any (without, the details stay), and with
// `name` as the step's name when given (null: the name stays). `stepWord` and
// `label` name the step and the store in the message of the ToolError thrown
// when the write fails, which leaves the step as it was.
// With `expectedVersion` given, the write happens only while the step's
// version (zrdataio::stepVersion) is still that one, checked in the write's
// own transaction; else the ToolError says the step changed since it was
// read.
void writeRecipeToStep(const std::string& path, const std::string& label, long stepID,
                       const std::string& stepWord, const RecipeText& recipe,
                       const std::string* name, const std::uint64_t* expectedVersion = nullptr);

}  // namespace zrtool
