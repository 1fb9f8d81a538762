// SPDX-License-Identifier: Apache-2.0
#include "chart/SvgParts.h"

#include "chart/DiagramText.h"

namespace zrchart {

namespace {

// The code point of the UTF-8 sequence of `length` bytes at `at`.
char32_t codePoint(const std::string& text, size_t at, size_t length) {
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t point = static_cast<unsigned char>(text[at]) & kLeadBits[length];
    for (size_t i = 1; i < length; ++i) {
        point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    return point;
}

// Whether XML 1.0 takes the sequence as a character: written in its
// shortest form, not a surrogate, not U+FFFE or U+FFFF, at most U+10FFFF.
bool xmlCharacter(const std::string& text, size_t at, size_t length) {
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const char32_t point = codePoint(text, at, length);
    return point >= kLeast[length] && (point < 0xD800 || point > 0xDFFF) && point != 0xFFFE &&
           point != 0xFFFF && point <= 0x10FFFF;
}

}  // namespace

std::string xmlText(const std::string& text) {
    const std::string shown = shownText(text);
    std::string out;
    out.reserve(shown.size());
    for (size_t at = 0; at < shown.size();) {
        const size_t length = utf8Length(shown, at);
        const char ch = shown[at];
        if (length > 1) {
            xmlCharacter(shown, at, length) ? out.append(shown, at, length) : out.append("?");
        } else if (ch == '&') {
            out += "&amp;";
        } else if (ch == '<') {
            out += "&lt;";
        } else if (ch == '>') {
            out += "&gt;";
        } else if (ch == '"') {
            out += "&quot;";
        } else if (ch == '\'') {
            out += "&apos;";
        } else {
            out += ch;
        }
        at += length;
    }
    return out;
}

std::string cutText(const std::string& text, size_t characters) {
    std::string shown = shownText(text);
    size_t at = 0;
    for (size_t count = 0; at < shown.size(); ++count) {
        if (count == characters) {
            return shown.substr(0, at) + "\u2026";
        }
        at += utf8Length(shown, at);
    }
    return shown;
}

std::string svgNumber(long value) {
    return std::to_string(value);
}

std::string svgHead(long width, long height, long margin, const std::string& id,
                    const std::string& title, const std::string& defs) {
    const std::string idAttribute = id.empty() ? "" : " id=\"" + xmlText(id) + "\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\"" +
           idAttribute + " width=\"" + svgNumber(width) + "\" height=\"" + svgNumber(height) +
           "\" viewBox=\"" + svgNumber(-margin) + " " + svgNumber(-margin) + " " +
           svgNumber(width) + " " + svgNumber(height) +
           "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"12\">\n"
           "<title>" +
           xmlText(title) + "</title>\n" + defs;
}

std::string svgRect(const LayoutRect& rect, const std::string& attributes) {
    return "<rect x=\"" + svgNumber(rect.x) + "\" y=\"" + svgNumber(rect.y) + "\" width=\"" +
           svgNumber(rect.width) + "\" height=\"" + svgNumber(rect.height) + "\" " + attributes +
           "/>";
}

std::string svgText(long x, long y, const std::string& anchor, const std::string& shown,
                    const std::string& attributes) {
    return "<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" text-anchor=\"" + anchor +
           "\"" + attributes + ">" + xmlText(shown) + "</text>";
}

std::string svgTitle(const std::string& tooltip) {
    return "<title>" + xmlText(tooltip) + "</title>";
}

}  // namespace zrchart
