// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstring>
#include <string>
#include <string_view>

// How the BatchML reader compares the words of a file and quotes them in its
// messages: element names, link kinds and step types are ASCII words, and a
// file is read alike whatever the process's locale.
namespace zrbatchml {

// The letter folded to lower case when it is an ASCII capital; any other
// byte as it is.
inline char foldedLetter(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Whether the text is the word, ASCII letters compared without regard to
// case.
inline bool sameWord(std::string_view text, const char* word) {
    if (text.size() != std::strlen(word)) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (foldedLetter(text[i]) != foldedLetter(word[i])) {
            return false;
        }
    }
    return true;
}

// The text in double quotes, as messages name an element's ID.
inline std::string quoted(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    result += text;
    result += '"';
    return result;
}

}  // namespace zrbatchml
