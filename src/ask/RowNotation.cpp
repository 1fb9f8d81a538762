// SPDX-License-Identifier: Apache-2.0
#include "ask/RowNotation.h"

#include <strings.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "foundation/IdRange.h"

namespace zrask {

namespace {

// The size test comes first so that the subtraction cannot wrap when the text is shorter than the
// tail.
bool endsWithNoCase(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           strcasecmp(text.c_str() + (text.size() - tail.size()), tail.c_str()) == 0;
}

// An empty token or a lone sign gives false; "2B" gives true, so that parseRowID refuses it
// instead of it passing as part of the type.
bool looksNumeric(const std::string& token) {
    const size_t first = (token[0] == '-' || token[0] == '+') ? 1 : 0;
    return first < token.size() && std::isdigit(static_cast<unsigned char>(token[first]));
}

// The ID that the token writes; false when it is not a whole number that
// fits an ID.
bool parseRowID(const std::string& token, long& id) {
    // strtoll sets errno on overflow but does not clear it, so an ERANGE left from earlier would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(token.c_str(), &end, 10);
    // The number must fill the whole token, a NUL inside it included.
    if (end != token.c_str() + token.size() || errno == ERANGE || !zrids::fitsID(value)) {
        return false;
    }
    id = static_cast<long>(value);
    return true;
}

}  // namespace

std::string trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) {
        ++first;
    }
    // Stopping at `first` makes text of white space alone come out empty.
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) {
        --last;
    }
    return text.substr(first, last - first);
}

RowNotation readRowNotation(const std::string& text) {
    static const std::string kHidden = "(hidden)";
    RowNotation read;
    std::string rest = trimmed(text);
    // The mark goes first, since the ID is sought as the last word: "Operation 2 (hidden)" becomes
    // "Operation 2", then type "Operation" and ID 2.
    if (endsWithNoCase(rest, kHidden)) {
        read.row.hidden = true;
        rest = trimmed(rest.substr(0, rest.size() - kHidden.size()));
    }
    const size_t space = rest.find_last_of(" \t");
    // Without a space before it a number is the type, so "100" alone has no ID.
    if (space != std::string::npos && looksNumeric(rest.substr(space + 1))) {
        const std::string token = rest.substr(space + 1);
        if (!parseRowID(token, read.row.id)) {
            read.refusedID = token;
            return read;
        }
        rest = trimmed(rest.substr(0, space));
    }
    read.row.type = rest;
    return read;
}

std::string formatRow(const std::string& type, long id, bool hidden) {
    std::string text = type;
    // An ID of -1 stands for none, so "Series -1" is written back as "Series".
    if (id != -1) {
        text += " " + std::to_string(id);
    }
    if (hidden) {
        text += " (hidden)";
    }
    return text;
}

}  // namespace zrask
