#pragma once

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

}  // namespace zrbatchml
