#pragma once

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
    std::string out;
    out.reserve(text.size());
    for (const char byte : text) {
        const unsigned char c = static_cast<unsigned char>(byte);
        if (isControlByte(c)) {
            appendByteEscape(out, c);
        } else {
            out += byte;
        }
    }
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
