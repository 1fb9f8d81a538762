// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cctype>
#include <cstddef>
#include <string>

// Small text helpers shared by the DAO layer's sources; not installed.
namespace zrdao::detail {

// The char with an ASCII capital letter folded to its small letter; any
// other char as it is, whatever the locale.
inline char foldedAscii(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Whether the two texts are equal when ASCII letters are folded to one case.
inline bool equalNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (foldedAscii(a[i]) != foldedAscii(b[i])) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

// The text without the white space at its ends.
inline std::string trimmed(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) {
        ++first;
    }
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) {
        --last;
    }
    return text.substr(first, last - first);
}

}  // namespace zrdao::detail
