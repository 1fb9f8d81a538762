// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string_view>

// How the BatchML reader takes names and texts from a document parsed in
// place: as views of the document's own text. Internal to the reading of
// BatchML.
namespace zrbatchml {

// The name without its namespace prefix, found in one pass over the name.
inline std::string_view localName(const char* name) {
    const char* local = name;
    const char* at = name;
    for (; *at != '\0'; ++at) {
        if (*at == ':') {
            local = at + 1;
        }
    }
    return std::string_view(local, static_cast<size_t>(at - local));
}

inline bool isXmlSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// The text without surrounding white space, as a view of the document's
// text, found in one pass: most texts of a chart are IDs of a few
// characters, for which a call to find the end first costs more than the
// pass.
inline std::string_view trimmed(const char* text) {
    const char* begin = text;
    while (isXmlSpace(*begin)) {
        ++begin;
    }
    const char* end = begin;
    for (const char* at = begin; *at != '\0'; ++at) {
        if (!isXmlSpace(*at)) {
            end = at + 1;
        }
    }
    return std::string_view(begin, static_cast<size_t>(end - begin));
}

// The word as the library keeps it when the text is exactly one of `words`,
// else the text. Texts that every step or link repeats (a recipe element's
// type, a link's type) are then read later from the library's own copy,
// which stays at hand, instead of from a large document.
template <size_t N>
std::string_view sharedWord(std::string_view text, const std::string_view (&words)[N]) {
    for (const std::string_view& word : words) {
        if (text == word) {
            return word;
        }
    }
    return text;
}

}  // namespace zrbatchml
