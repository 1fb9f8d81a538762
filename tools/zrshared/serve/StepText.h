// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "RecipeFile.h"
#include "ToolContext.h"
#include "foundation/Array.h"
#include "foundation/DataExchangeRecords.h"

// A step as the workbench edits it: its rows in the notation that import
// reads, and an opaque version of that text by which a save finds out
// whether the stored step changed since the page read it.
namespace zrtool {

struct StepText {
    std::string text;     // "# step NAME" for a named step, then one row a line
    std::string version;  // changes whenever the text does
};

// The stored step in the notation of `rows --descriptions` without
// indentation: a line "# step NAME" first for a named step, then each row,
// with ": DESCRIPTION" after it when it has one. Throws ToolError when the
// store cannot be read.
StepText storedStepText(long stepID, const ModelChoice& model);

// The version of a step's text: a hash of it, as 32 hex digits.
std::string textVersion(const std::string& text);

// The recipe's rows as the data library's records, each with the
// description the recipe gives its type and ID (the last one written, as the
// store keeps them), for the chart's readers.
Array<CDataExchangeTextRecipe> recipeRecords(const RecipeText& recipe, long stepID);

// The recipe written back in the notation, name line first when it has one:
// the rows given (the recipe's own, or those a fix made of them), each with
// the description the recipe gives its type and ID.
std::string recipeTextOf(const RecipeText& recipe, const std::vector<zrdataio::StoredRow>& rows);

// The lines of a text, without their line ends; a last line without one
// counts.
std::vector<std::string> textLines(const std::string& text);

// The unified diff that turns `from` into `to`, headed "--- FROM_LABEL" and
// "+++ TO_LABEL"; empty when they are equal.
std::string textDiff(const std::string& fromLabel, const std::string& from,
                     const std::string& toLabel, const std::string& to);

}  // namespace zrtool
