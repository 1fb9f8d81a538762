// SPDX-License-Identifier: Apache-2.0
#include "RecipeImport.h"

#include "Progress.h"
#include "ToolContext.h"
#include "dataio/ModelStore.h"

namespace zrtool {

// Turns a parsed recipe into one replacement of a step's rows in the model store. The check for
// emptiness and the write are separate calls, and the write does not repeat the check, so a caller
// must run the check first or a recipe without rows goes on to the store.
void refuseEmptyRecipe(const RecipeText& recipe, const std::string& source, bool allowEmpty) {
    if (recipe.rows.empty() && !allowEmpty) {
        throw ToolError(source +
                        " holds no row; nothing was written (--allow-empty empties the step)");
    }
}

void writeRecipeToStep(const std::string& path, const std::string& label, long stepID,
                       const std::string& stepWord, const RecipeText& recipe,
                       const std::string* name, const std::uint64_t* expectedVersion) {
    Progress progress("import");
    const std::size_t count = recipe.rows.size();
    progress.note("writing " + std::to_string(count) + (count == 1 ? " row" : " rows"));
    std::string error;
    // No descriptions is passed on as null rather than as an empty list, which is how the step's
    // existing row details are left in place.
    const std::vector<zrdataio::StoredRowDescription>* descriptions =
        recipe.descriptions.empty() ? nullptr : &recipe.descriptions;
    const bool written =
        expectedVersion != nullptr
            ? zrdataio::replaceStepRecipeIfVersion(path, stepID, *expectedVersion, recipe.rows,
                                                   descriptions, name, &error)
            : zrdataio::replaceStepRecipe(path, stepID, recipe.rows, descriptions, name, &error);
    if (!written) {
        throw ToolError("cannot write step " + stepWord + " of the model store " + label + ": " +
                        error);
    }
}

}  // namespace zrtool
