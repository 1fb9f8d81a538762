// SPDX-License-Identifier: Apache-2.0
#include "chart/SvgParts.h"

#include <charconv>
#include <iterator>

#include "chart/DiagramText.h"

namespace zrchart {

namespace {

// The code point of the UTF-8 sequence of `length` bytes at `at`.
char32_t codePoint(const std::string& text, size_t at, size_t length) {
    // Indexed by the sequence's length, 1 to 4; each mask strips the marker bits of a lead byte,
    // and each later byte adds its low six bits. E2 80 A6 gives 2, then 0x80, then 0x2026, the
    // ellipsis.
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
    // The smallest code point that needs each length, so a longer spelling than necessary is
    // refused: C0 AF decodes to 0x2F, below the 0x80 that two bytes must reach.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const char32_t point = codePoint(text, at, length);
    return point >= kLeast[length] && (point < 0xD800 || point > 0xDFFF) && point != 0xFFFE &&
           point != 0xFFFF && point <= 0x10FFFF;
}

}  // namespace

void appendXml(std::string& out, const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8Length(text, at);
        const char ch = text[at];
        if (length == 0) {
            // Only one byte is passed over, so a character that starts at the next byte is still
            // read whole.
            out += '?';
            ++at;
            continue;
        }
        if (length > 1) {
            // No escaping is needed here, because the bytes of a longer sequence are all 0x80 or
            // above and cannot be markup.
            xmlCharacter(text, at, length) ? out.append(text, at, length) : out.append("?");
        } else if (static_cast<unsigned char>(ch) < 0x20) {
            out += ' ';
        } else if (ch == '&') {
            // Escaping happens in the same pass that reads the input, so the ampersands of the
            // entities written are not escaped again.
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
}

// The limit counts characters, not bytes, so a sequence is never split. With a limit of 3, "abc"
// ends the loop before the check and stays whole, while "abcd" becomes "abc" and the ellipsis,
// which comes on top of the limit.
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

void appendNumber(std::string& out, long value) {
    // Room enough for a 64-bit value, at most 19 digits and a sign. to_chars writes no terminating
    // zero, so the append stops at the end it returns.
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, written.ptr);
}

std::string xmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    appendXml(out, text);
    return out;
}

std::string svgNumber(long value) {
    std::string out;
    appendNumber(out, value);
    return out;
}

// Leaves the svg element open: the caller appends the drawing and then the closing tag. The ID and
// title are escaped here, the defs are not.
void appendSvgHead(std::string& out, long width, long height, long margin, const std::string& id,
                   const std::string& title, const std::string& defs) {
    out +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\"";
    if (!id.empty()) {
        out += " id=\"";
        appendXml(out, id);
        out += "\"";
    }
    out += " width=\"";
    appendNumber(out, width);
    out += "\" height=\"";
    appendNumber(out, height);
    out += "\" viewBox=\"";
    // The view starts at minus the margin while its size equals the document's, so the scale stays
    // 1 and drawings can start at (0, 0). With margin 10 and width 220, x runs from -10 to 210.
    appendNumber(out, -margin);
    out += " ";
    appendNumber(out, -margin);
    out += " ";
    appendNumber(out, width);
    out += " ";
    appendNumber(out, height);
    out += "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"12\">\n<title>";
    appendXml(out, title);
    out += "</title>\n";
    out += defs;
}

std::string svgHead(long width, long height, long margin, const std::string& id,
                    const std::string& title, const std::string& defs) {
    std::string out;
    appendSvgHead(out, width, height, margin, id, title, defs);
    return out;
}

// The attributes go in unescaped after a space, so the caller escapes their values and needs no
// leading space.
void appendRect(std::string& out, const LayoutRect& rect, const std::string& attributes) {
    out += "<rect x=\"";
    appendNumber(out, rect.x);
    out += "\" y=\"";
    appendNumber(out, rect.y);
    out += "\" width=\"";
    appendNumber(out, rect.width);
    out += "\" height=\"";
    appendNumber(out, rect.height);
    out += "\" ";
    out += attributes;
    out += "/>";
}

std::string svgRect(const LayoutRect& rect, const std::string& attributes) {
    std::string out;
    appendRect(out, rect, attributes);
    return out;
}

void appendText(std::string& out, long x, long y, const char* anchor, const std::string& shown,
                const std::string& attributes) {
    out += "<text x=\"";
    appendNumber(out, x);
    out += "\" y=\"";
    appendNumber(out, y);
    out += "\" text-anchor=\"";
    out += anchor;
    out += "\"";
    // Nothing separates the anchor's closing quote from the attributes, so a non-empty string must
    // begin with a space, unlike in appendRect.
    out += attributes;
    out += ">";
    // Escaped here, so callers pass plain text; "&amp;" passed in would show as those five
    // characters.
    appendXml(out, shown);
    out += "</text>";
}

std::string svgText(long x, long y, const std::string& anchor, const std::string& shown,
                    const std::string& attributes) {
    std::string out;
    appendText(out, x, y, anchor.c_str(), shown, attributes);
    return out;
}

// A title is the tooltip of the element that encloses it, so append it while that element is open;
// appendRect and appendText close theirs, which leaves an enclosing group.
void appendTitle(std::string& out, const std::string& tooltip) {
    out += "<title>";
    appendXml(out, tooltip);
    out += "</title>";
}

std::string svgTitle(const std::string& tooltip) {
    std::string out;
    appendTitle(out, tooltip);
    return out;
}

}  // namespace zrchart
