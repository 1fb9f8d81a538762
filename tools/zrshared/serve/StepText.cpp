// SPDX-License-Identifier: Apache-2.0
#include "serve/StepText.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

#include "RecipeNotation.h"
#include "UnifiedDiff.h"
#include "ZRSharedClasses.h"
#include "dataio/ModelStore.h"
#include "dataio/ReadStatus.h"

namespace zrtool {

namespace {

// Descriptions are kept by row type (without regard to case) and ID.
using DescriptionKey = std::pair<std::string, long>;

DescriptionKey keyOf(const std::string& type, long id) {
    std::string folded = type;
    // The lambda takes unsigned char because std::tolower is undefined for a negative char, which
    // a byte above 127 can be where char is signed.
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return {folded, id};
}

std::map<DescriptionKey, std::string> descriptionsOf(const RecipeText& recipe) {
    std::map<DescriptionKey, std::string> descriptions;
    for (const zrdataio::StoredRowDescription& one : recipe.descriptions) {
        // Assignment overwrites an earlier description under the same key, where insert would keep
        // the first one.
        descriptions[keyOf(one.type, one.id)] = one.description;
    }
    return descriptions;
}

}  // namespace

StepText storedStepText(long stepID, const ModelChoice& model) {
    zrdataio::StepSummary summary;
    bool found = false;
    std::string error;
    if (!zrdataio::findStep(model.path, stepID, summary, found, &error)) {
        throw ToolError("cannot read the model store " + model.label + ": " + error);
    }
    // The watch has to exist before the read starts: the read's result is not checked here, so
    // requireSoundReads judges it through the watch.
    const zrdataio::ReadFailureWatch watch;
    Array<CDataExchangeTextRecipe> rows;
    CSharedTextRecipeFunctions::readTextRecipeData(stepID, -1, "all", rows);
    requireSoundReads(watch, model);
    StepText step;
    // A step that is not found is no error here: it gets no name line, and with no rows either its
    // text is empty.
    if (found && !summary.name.empty()) {
        step.text = stepNameLine(summary.name) + "\n";
    }
    for (const CDataExchangeTextRecipe& row : rows) {
        step.text += describedRow(row) + "\n";
    }
    // Taken last, so the hash covers the name line, the rows and their descriptions; a change to
    // any of them gives a different version.
    step.version = textVersion(step.text);
    return step;
}

std::string textVersion(const std::string& text) {
    unsigned char hash[16];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), nullptr, 0);
    // Two digits a byte plus the closing NUL that sodium_bin2hex writes: 16 bytes need 33 chars.
    char hex[2 * sizeof hash + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

Array<CDataExchangeTextRecipe> recipeRecords(const RecipeText& recipe, long stepID) {
    const std::map<DescriptionKey, std::string> descriptions = descriptionsOf(recipe);
    Array<CDataExchangeTextRecipe> records(static_cast<int>(recipe.rows.size()));
    long sequence = 0;
    for (const zrdataio::StoredRow& row : recipe.rows) {
        const auto described = descriptions.find(keyOf(row.type, row.id));
        const std::string description =
            described == descriptions.end() ? std::string() : described->second;
        // The sequence follows the order of the recipe's rows and starts at 1, since it is raised
        // before use: three rows get 1, 2 and 3.
        records.add(CDataExchangeTextRecipe(row.id, row.type, stepID, row.hidden, ++sequence,
                                            description, 0, 0, 0, "", "all"));
    }
    return records;
}

// Descriptions are looked up by key, not by position, so the rows given may be reordered, dropped
// or added to. Two rows with the same type and ID both show the same description, and a row
// without one ends after its notation.
std::string recipeTextOf(const RecipeText& recipe, const std::vector<zrdataio::StoredRow>& rows) {
    const std::map<DescriptionKey, std::string> descriptions = descriptionsOf(recipe);
    std::string text = recipe.named ? stepNameLine(recipe.name) + "\n" : std::string();
    for (const zrdataio::StoredRow& row : rows) {
        text += formatRow(row.type, row.id, row.hidden);
        const auto described = descriptions.find(keyOf(row.type, row.id));
        if (described != descriptions.end()) {
            text += ": " + described->second;
        }
        text += "\n";
    }
    return text;
}

// Splits at each line feed and keeps empty lines: "a\n\nb" gives "a", "" and "b". A closing line
// feed starts no further line, so "a\n" and "a" both give just "a", and an empty text gives no
// lines.
std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string textDiff(const std::string& fromLabel, const std::string& from,
                     const std::string& toLabel, const std::string& to) {
    const std::vector<std::string> fromLines = textLines(from);
    const std::vector<std::string> toLines = textLines(to);
    const std::vector<DiffHunk> hunks = unifiedDiff(fromLines, toLines);
    if (hunks.empty()) {
        return "";
    }
    std::string diff = "--- " + fromLabel + "\n+++ " + toLabel + "\n";
    for (const DiffHunk& hunk : hunks) {
        diff += hunkHeader(hunk) + "\n";
        for (const DiffLine& line : hunk.lines) {
            // A removed line exists only in the old text, so its index counts there; added and
            // context lines are taken from the new text by their index.
            const std::vector<std::string>& side = line.op == '-' ? fromLines : toLines;
            diff += line.op + side[static_cast<std::size_t>(line.index)] + "\n";
        }
    }
    return diff;
}

}  // namespace zrtool
