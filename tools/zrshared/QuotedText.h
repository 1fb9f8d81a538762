#pragma once

#include <cstdio>
#include <string>

// User text as messages echo it: in double quotes, on one line, of bounded
// length, whatever bytes it holds.
namespace zrtool {

// The longest part of a text that a message echoes, in bytes.
constexpr std::size_t kEchoedBytes = 80;

// `text` in double quotes for a message. A byte below 0x20 (a NUL or a
// control character), DEL, a quote or a backslash is written as an escape
// ("\x00", "\"", "\\"); a text longer than kEchoedBytes is cut there, with
// its length after the closing quote: "Operation 1..." (4096 bytes).
inline std::string quotedText(const std::string& text) {
    std::string out = "\"";
    const std::size_t shown = text.size() > kEchoedBytes ? kEchoedBytes : text.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
            out += escape;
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
