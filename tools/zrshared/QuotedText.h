// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

// User text as messages echo it: in double quotes, on one line, of bounded
// length, whatever bytes it holds.
namespace zrtool {

// The longest part of a text that a message echoes, in bytes.
constexpr std::size_t kEchoedBytes = 80;

// Whether text output writes the byte as an escape rather than as it is: a
// byte below 0x20 (a NUL or a control character) or DEL, which a terminal
// would act on.
inline bool isControlByte(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// Appends the escape of a byte, as "\x1b".
inline void appendByteEscape(std::string& out, unsigned char c) {
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
    out += escape;
}

// `text` with each control byte written as its escape ("\x1b[31m" for ESC
// [31m); every other byte as it is.
inline std::string controlBytesEscaped(const std::string& text) {
    const auto isControl = [](char byte) {
        return isControlByte(static_cast<unsigned char>(byte));
    };
    // The runs between control bytes are copied whole: an answer of a big
    // step is a long line, shown at every question that asks for it.
    auto from = text.begin();
    auto control = std::find_if(from, text.end(), isControl);
    if (control == text.end()) {
        return text;
    }
    std::string out;
    out.reserve(text.size() + 8);
    for (; control != text.end(); control = std::find_if(from, text.end(), isControl)) {
        out.append(from, control);
        appendByteEscape(out, static_cast<unsigned char>(*control));
        from = control + 1;
    }
    out.append(from, text.end());
    return out;
}

// `text` in double quotes for a message. A control byte, a quote or a
// backslash is written as an escape ("\x00", "\"", "\\"); a text longer
// than kEchoedBytes is cut there, with its length after the closing quote:
// "Operation 1..." (4096 bytes).
inline std::string quotedText(const std::string& text) {
    std::string out = "\"";
    const std::size_t shown = text.size() > kEchoedBytes ? kEchoedBytes : text.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (isControlByte(c)) {
            appendByteEscape(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    if (shown < text.size()) {
        return out + "...\" (" + std::to_string(text.size()) + " bytes)";
    }
    return out + "\"";
}

}  // namespace zrtool
