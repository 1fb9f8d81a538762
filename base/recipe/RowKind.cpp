// SPDX-License-Identifier: Apache-2.0
#include "recipe/RowKind.h"

#include <cstring>

namespace zrrows {

namespace {

// The names by kind, as the product writes them.
const CString kNames[kRowKindCount] = {"",          "Start Parallel", "End Parallel",
                                       "Series",    "Start Or",       "End Or",
                                       "Operation", "Unit Procedure", ""};

char foldedLetter(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Whether the text, of the name's length, equals the name without regard to
// the case of ASCII letters; `asNamed` tells whether they are the name's own
// letters. Stored types mostly are, which one plain compare settles.
bool sameLetters(const char* text, RowKind kind, bool& asNamed) {
    const CString& name = kNames[static_cast<std::size_t>(kind)];
    const auto length = static_cast<std::size_t>(name.GetLength());
    asNamed = std::memcmp(text, name.GetString(), length) == 0;
    if (asNamed) {
        return true;
    }
    for (std::size_t i = 0; i < length; ++i) {
        if (foldedLetter(text[i]) != foldedLetter(name.GetString()[i])) {
            return false;
        }
    }
    return true;
}

// The kind named by a text of that length; the length tells the seven names
// apart but for two pairs, so at most two compares are made.
RowKind kindOfText(const char* text, std::size_t length, bool& asNamed) {
    asNamed = false;
    const auto either = [&](RowKind first, RowKind second) {
        return sameLetters(text, first, asNamed)    ? first
               : sameLetters(text, second, asNamed) ? second
                                                    : RowKind::Other;
    };
    switch (length) {
        case 6:
            return either(RowKind::Series, RowKind::EndOr);
        case 8:
            return either(RowKind::StartOr, RowKind::StartOr);
        case 9:
            return either(RowKind::Operation, RowKind::Operation);
        case 12:
            return either(RowKind::EndParallel, RowKind::EndParallel);
        case 14:
            return either(RowKind::StartParallel, RowKind::UnitProcedure);
        default:
            return RowKind::Other;
    }
}

}  // namespace

RowKind kindOfType(const CString& type, bool& asNamed) {
    const char* text = type.GetString();
    const auto length = static_cast<std::size_t>(type.GetLength());
    const RowKind kind = kindOfText(text, length, asNamed);
    if (kind == RowKind::Other && std::memchr(text, '\0', length) != nullptr) {
        // Compared up to the first zero, a type with one inside is never
        // written as named.
        bool prefixAsNamed = false;
        return kindOfText(text, std::strlen(text), prefixAsNamed);
    }
    return kind;
}

RowKind kindOfType(const CString& type) {
    bool asNamed = false;
    return kindOfType(type, asNamed);
}

const CString& typeNameOf(RowKind kind) {
    return kNames[static_cast<std::size_t>(kind)];
}

}  // namespace zrrows
