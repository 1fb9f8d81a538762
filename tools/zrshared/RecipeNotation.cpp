// SPDX-License-Identifier: Apache-2.0
#include "RecipeNotation.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstring>

#include "QuotedText.h"

#include "chart/RecipeTree.h"
#include "chart/RowDepths.h"
#include "chart/RowTypes.h"
#include "foundation/IdRange.h"
#include "foundation/Suggestions.h"

namespace zrtool {

namespace {

std::string knownTypesText() {
    std::string text;
    for (const std::string& name : rowTypeNames()) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// Whether `text` is a row type followed by more words, as in "Operation 1 2".
bool startsWithRowType(const std::string& text) {
    for (const std::string& name : rowTypeNames()) {
        if (text.size() > name.size() &&
            std::isspace(static_cast<unsigned char>(text[name.size()])) &&
            strncasecmp(text.c_str(), name.c_str(), name.size()) == 0) {
            return true;
        }
    }
    return false;
}

const char kStepNamePrefix[] = "# step ";

// What follows the first ':' of a line, without one space after it and the
// "\r" of a CRLF line end; `line` keeps what comes before the ':'.
std::string splitDescription(std::string& line) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return std::string();
    }
    std::string description = line.substr(colon + 1);
    line.erase(colon);
    if (!description.empty() && description[0] == ' ') {
        description.erase(0, 1);
    }
    if (!description.empty() && description.back() == '\r') {
        description.pop_back();
    }
    return description;
}

// NAME of a "# step NAME" line, as written but for the "\r" of a CRLF line
// end; empty for any other comment.
std::string namedStep(const std::string& comment) {
    const size_t prefix = sizeof kStepNamePrefix - 1;
    if (comment.compare(0, prefix, kStepNamePrefix) != 0) {
        return std::string();
    }
    std::string name = comment.substr(prefix);
    if (!name.empty() && name.back() == '\r') {
        name.pop_back();
    }
    return name;
}

}  // namespace

std::string stepNameLine(const std::string& name) {
    return kStepNamePrefix + name;
}

std::string describedRow(const CDataExchangeTextRecipe& row) {
    const std::string description = row.getDescription().str();
    return formatRow(row.getType().str(), row.getID(), row.isHidden()) +
           (description.empty() ? "" : ": " + description);
}

const std::vector<std::string>& rowTypeNames() {
    return zrchart::rowTypeNames();
}

bool isRowType(const std::string& type, const char* name) {
    // The whole text counts: a NUL inside it must not end the comparison.
    return type.size() == std::strlen(name) && strcasecmp(type.c_str(), name) == 0;
}

RecipeLine parseRecipeLine(const std::string& line) {
    RecipeLine parsed;
    std::string text = zrask::trimmed(line);
    if (text.empty()) {
        return parsed;
    }
    if (text[0] == '#') {
        parsed.stepName = namedStep(line.substr(line.find('#')));
        return parsed;
    }
    std::string rowText = line;
    parsed.description = splitDescription(rowText);
    text = zrask::trimmed(rowText);
    parsed.kind = RecipeLine::kBad;
    const zrask::RowNotation read = zrask::readRowNotation(text);
    parsed.row = read.row;
    if (!read.refusedID.empty()) {
        parsed.reason = "the ID " + quotedText(read.refusedID) + " is not " + zrids::idRangeText();
        return parsed;
    }
    const std::string& type = read.row.type;
    // The whole text counts: a NUL inside it must not end the comparison.
    if (type.find('\0') == std::string::npos && !zrchart::rowTypeNamed(type).empty()) {
        parsed.kind = RecipeLine::kRow;
        return parsed;
    }
    parsed.reason = startsWithRowType(type)
                        ? quotedText(text) +
                              " has an extra word (a row is a type, an optional ID and an "
                              "optional \"(hidden)\")"
                        : quotedText(type) + " is not a row type" +
                              zrsuggest::didYouMean(type, rowTypeNames()) +
                              " (one of: " + knownTypesText() + ")";
    return parsed;
}

RowIndenter::RowIndenter(const Array<CDataExchangeTextRecipe>& rows)
    : m_depths(zrchart::rowDepths(zrchart::RecipeTree::fromRows(rows), rows.getSize())) {}

int RowIndenter::depthAt(int index) const {
    return index >= 0 && index < static_cast<int>(m_depths.size())
               ? m_depths[static_cast<size_t>(index)]
               : 0;
}

std::string RowIndentation::spaces(int depth) {
    // Clamping also keeps a negative depth from turning into a huge count in the unsigned cast.
    const int levels = std::clamp(depth, 0, kMaxLevels);
    return std::string(static_cast<std::size_t>(2 * levels), ' ');
}

// Depths 40, 41, 41, 42, 40, 41 give notes before the second, fourth and last row.
std::string RowIndentation::noteBefore(int depth) {
    if (depth <= kMaxLevels) {
        // Forgetting the named depth makes a later return to it get named again.
        m_namedDepth = -1;
        return std::string();
    }
    if (depth == m_namedDepth) {
        return std::string();
    }
    m_namedDepth = depth;
    return spaces(depth) + "# depth " + std::to_string(depth);
}

}  // namespace zrtool
