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

}  // namespace

const std::vector<std::string>& rowTypeNames() {
    return zrchart::rowTypeNames();
}

bool isRowType(const std::string& type, const char* name) {
    // The whole text counts: a NUL inside it must not end the comparison.
    return type.size() == std::strlen(name) && strcasecmp(type.c_str(), name) == 0;
}

RecipeLine parseRecipeLine(const std::string& line) {
    RecipeLine parsed;
    const std::string text = zrask::trimmed(line);
    if (text.empty() || text[0] == '#') {
        return parsed;
    }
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
    const int levels = std::clamp(depth, 0, kMaxLevels);
    return std::string(static_cast<std::size_t>(2 * levels), ' ');
}

std::string RowIndentation::noteBefore(int depth) {
    if (depth <= kMaxLevels) {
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
