#pragma once

#include <cstring>
#include <string>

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
inline bool sameWord(const std::string& text, const char* word) {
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
inline std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace zrbatchml
