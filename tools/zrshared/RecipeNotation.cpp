#include "RecipeNotation.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "QuotedText.h"

#include "chart/RecipeTree.h"
#include "chart/RowDepths.h"
#include "chart/RowTypes.h"
#include "foundation/IdRange.h"
#include "foundation/Suggestions.h"

namespace zrtool {

namespace {

std::string trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) {
        ++first;
    }
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) {
        --last;
    }
    return text.substr(first, last - first);
}

bool endsWithNoCase(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           strcasecmp(text.c_str() + (text.size() - tail.size()), tail.c_str()) == 0;
}

bool looksNumeric(const std::string& token) {
    const size_t first = (token[0] == '-' || token[0] == '+') ? 1 : 0;
    return first < token.size() && std::isdigit(static_cast<unsigned char>(token[first]));
}

// The ID of a row; false with a reason when the token is not a 32-bit number.
bool parseRowID(const std::string& token, long& id, std::string& reason) {
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(token.c_str(), &end, 10);
    // The number must fill the whole token, a NUL inside it included.
    if (end != token.c_str() + token.size() || errno == ERANGE || !zrids::fitsID(value)) {
        reason = "the ID " + quotedText(token) + " is not " + zrids::idRangeText();
        return false;
    }
    id = static_cast<long>(value);
    return true;
}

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
    std::string text = trimmed(line);
    if (text.empty() || text[0] == '#') {
        return parsed;
    }
    parsed.kind = RecipeLine::kBad;
    static const std::string kHidden = "(hidden)";
    if (endsWithNoCase(text, kHidden)) {
        parsed.row.hidden = true;
        text = trimmed(text.substr(0, text.size() - kHidden.size()));
    }
    const size_t space = text.find_last_of(" \t");
    if (space != std::string::npos && looksNumeric(text.substr(space + 1))) {
        if (!parseRowID(text.substr(space + 1), parsed.row.id, parsed.reason)) {
            return parsed;
        }
        text = trimmed(text.substr(0, space));
    }
    // The whole text counts: a NUL inside it must not end the comparison.
    if (text.find('\0') == std::string::npos && !zrchart::rowTypeNamed(text).empty()) {
        parsed.kind = RecipeLine::kRow;
        parsed.row.type = text;
        return parsed;
    }
    parsed.reason = startsWithRowType(text)
                        ? quotedText(trimmed(line)) +
                              " has an extra word (a row is a type, an optional ID and an "
                              "optional \"(hidden)\")"
                        : quotedText(text) + " is not a row type" +
                              zrsuggest::didYouMean(text, rowTypeNames()) +
                              " (one of: " + knownTypesText() + ")";
    return parsed;
}

std::string formatRow(const std::string& type, long id, bool hidden) {
    std::string text = type;
    if (id != -1) {
        text += " " + std::to_string(id);
    }
    if (hidden) {
        text += " (hidden)";
    }
    return text;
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
