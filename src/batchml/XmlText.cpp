// SPDX-License-Identifier: Apache-2.0
#include "batchml/XmlText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <nlohmann/json.hpp>

namespace zrbatchml {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `at`, with its character;
// 0 when the bytes there are not one. The second byte's range rules out the
// overlong forms, the surrogates and what lies past U+10FFFF.
size_t utf8Sequence(std::string_view text, size_t at, char32_t& character) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        character = lead;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high) {
        return 0;
    }
    char32_t value = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(byte)) {
            return 0;
        }
        value = (value << 6) | (byte & 0x3F);
    }
    character = value;
    return length;
}

// Whether the byte needs no more than a glance: ASCII, allowed in XML,
// and no "&".
bool isPlain(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return (value >= 0x20 && value < 0x80 && byte != '&') || byte == '\n' || byte == '\t' ||
           byte == '\r';
}

// The first byte from `at` on, before `until`, that is not plain. Sixteen
// bytes are looked at in one step where the processor can: the reader
// checks every byte of a document, and a byte at a time the check took
// 100 ms of the import of bench/BatchmlImportBench.cpp's chart, which then
// took 4.6 times a plain parse instead of 2.8, beyond its goal of 3
// (bench/README.md).
size_t skipPlainBytes(const char* data, size_t at, size_t until) {
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i ampersand = _mm_set1_epi8('&');
    for (; at + 16 <= until; at += 16) {
        __m128i bytes;
        std::memcpy(&bytes, data + at, sizeof bytes);
        // Signed, a byte of 0x80 or more is below the space too.
        const __m128i below = _mm_cmplt_epi8(bytes, space);
        const __m128i spaces =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, tab), _mm_cmpeq_epi8(bytes, lineFeed)),
                         _mm_cmpeq_epi8(bytes, carriageReturn));
        const __m128i stops =
            _mm_or_si128(_mm_andnot_si128(spaces, below), _mm_cmpeq_epi8(bytes, ampersand));
        const int mask = _mm_movemask_epi8(stops);
        if (mask != 0) {
            return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
#endif
    while (at < until && isPlain(data[at])) {
        ++at;
    }
    return at;
}

bool isHexDigit(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

int digitValue(char ch) {
    return ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10;
}

constexpr char32_t kPastUnicode = 0x110000;

// The reference "&#...;" at `at`, with its value (kPastUnicode for any
// value past U+10FFFF); empty when the text there is not a complete one.
std::string_view referenceAt(std::string_view text, size_t at, char32_t& value) {
    size_t end = at + 2;
    const bool hex = end < text.size() && text[end] == 'x';
    end += hex ? 1 : 0;
    const size_t digits = end;
    value = 0;
    for (;
         end < text.size() && (hex ? isHexDigit(text[end]) : text[end] >= '0' && text[end] <= '9');
         ++end) {
        const char32_t next =
            value * (hex ? 16 : 10) + static_cast<char32_t>(digitValue(text[end]));
        value = next >= kPastUnicode ? kPastUnicode : next;
    }
    if (end == digits || end >= text.size() || text[end] != ';') {
        return std::string_view();
    }
    return text.substr(at, end + 1 - at);
}

// Where the markup at `at` (a "<") ends, when it is one whose content is
// not parsed for references: a comment, a CDATA section or a processing
// instruction; `at` + 1 for any other.
size_t afterUnparsedMarkup(std::string_view text, size_t at) {
    const struct {
        std::string_view open;
        std::string_view close;
    } kinds[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    for (const auto& kind : kinds) {
        if (text.compare(at, kind.open.size(), kind.open) == 0) {
            const size_t close = text.find(kind.close, at + kind.open.size());
            return close == std::string_view::npos ? at + 1 : close + kind.close.size();
        }
    }
    return at + 1;
}

// "the bytes 0xE9, 0xFF" with at most a few named, for a note.
std::string namedList(const std::vector<std::string>& names) {
    constexpr size_t kNamed = 8;
    std::string text;
    for (size_t i = 0; i < names.size() && i < kNamed; ++i) {
        text += (i == 0 ? "" : ", ") + names[i];
    }
    if (names.size() > kNamed) {
        text += " and " + std::to_string(names.size() - kNamed) + " more";
    }
    return text;
}

// The text with each byte that is not UTF-8 replaced by U+FFFD, by the
// replacement the JSON library applies when the tool writes JSON, so that
// both write the same characters for the same bytes.
std::string withReplacementCharacters(const std::string& text) {
    const std::string quoted =
        nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json::parse(quoted).get<std::string>();
}

}  // namespace

bool isXmlCharacter(char32_t character) {
    return character == 0x9 || character == 0xA || character == 0xD ||
           (character >= 0x20 && character <= 0xD7FF) ||
           (character >= 0xE000 && character <= 0xFFFD) ||
           (character >= 0x10000 && character <= 0x10FFFF);
}

bool TextScan::checkUntil(size_t until) {
    until = std::min(until, m_text.size());
    while (!m_fault) {
        m_at = skipPlainBytes(m_text.data(), m_at, until);
        if (m_at >= until) {
            return true;
        }
        if (m_text[m_at] == '&') {
            m_sawReference = m_sawReference || m_text.compare(m_at, 2, "&#") == 0;
            ++m_at;
            continue;
        }
        char32_t character = static_cast<unsigned char>(m_text[m_at]);
        const size_t length = utf8Sequence(m_text, m_at, character);
        if (length == 0) {
            m_fault = {TextFault::Kind::NotUtf8, m_at, 1, 0};
        } else if (!isXmlCharacter(character)) {
            m_fault = {TextFault::Kind::NotXmlCharacter, m_at, length, character};
        }
        m_at += length;
    }
    return false;
}

TextFault firstTextFault(std::string_view text, size_t from) {
    TextScan scan(text.substr(std::min(from, text.size())));
    scan.checkUntil(text.size());
    TextFault fault = scan.fault();
    fault.offset += fault ? from : 0;
    return fault;
}

ReferenceFault firstReferenceFault(std::string_view document) {
    size_t markup = document.find('<');
    for (size_t at = document.find("&#"); at != std::string_view::npos;
         at = document.find("&#", at + 1)) {
        // Skip the markup before the reference; one that holds it hides it.
        size_t after = 0;
        while (markup < at && (after = afterUnparsedMarkup(document, markup)) <= at) {
            markup = document.find('<', after);
        }
        if (markup < at) {
            at = after - 1;
            markup = document.find('<', after);
            continue;
        }
        char32_t value = 0;
        const std::string_view reference = referenceAt(document, at, value);
        if (!reference.empty() && !isXmlCharacter(value)) {
            return {at, reference, value};
        }
    }
    return {};
}

std::string asciiShadow(std::string_view text, size_t unitSize, bool bigEndian) {
    auto unitAt = [&](size_t at) {
        char32_t unit = 0;
        for (size_t i = 0; i < unitSize; ++i) {
            const auto byte =
                static_cast<unsigned char>(text[at + (bigEndian ? i : unitSize - 1 - i)]);
            unit = (unit << 8) | byte;
        }
        return unit;
    };
    std::string shadow;
    shadow.reserve(text.size() / unitSize);
    for (size_t at = 0; at + unitSize <= text.size(); at += unitSize) {
        char32_t character = unitAt(at);
        if (unitSize == 2 && character >= 0xD800 && character <= 0xDBFF && at + 4 <= text.size() &&
            unitAt(at + 2) >= 0xDC00 && unitAt(at + 2) <= 0xDFFF) {
            character = 0x10000 + ((character - 0xD800) << 10) + (unitAt(at + 2) - 0xDC00);
            at += 2;
        }
        if (character == 0xFEFF && shadow.empty()) {
            continue;
        }
        if (character < 0x80) {
            shadow += static_cast<char>(character);
        } else if (character == 0xFFFE || character == 0xFFFF) {
            shadow += character == 0xFFFE ? "\xEF\xBF\xBE" : "\xEF\xBF\xBF";
        } else {
            shadow += isXmlCharacter(character) ? 'x' : '\xFF';
        }
    }
    return shadow;
}

std::string characterName(char32_t character) {
    if (character >= kPastUnicode) {
        return "a value past U+10FFFF";
    }
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
    return name;
}

std::string byteName(unsigned char byte) {
    char name[8];
    std::snprintf(name, sizeof name, "0x%02X", static_cast<unsigned>(byte));
    return name;
}

std::string documentText(const std::string& text, std::string& changes) {
    changes.clear();
    TextFault fault = firstTextFault(text);
    if (!fault) {
        return text;
    }
    std::vector<std::string> badBytes;
    for (; fault; fault = firstTextFault(text, fault.offset + fault.length)) {
        if (fault.kind == TextFault::Kind::NotUtf8) {
            badBytes.push_back(byteName(static_cast<unsigned char>(text[fault.offset])));
        }
    }
    const std::string replaced = badBytes.empty() ? text : withReplacementCharacters(text);
    std::string written;
    std::vector<std::string> leftOut;
    size_t kept = 0;
    for (fault = firstTextFault(replaced); fault;
         fault = firstTextFault(replaced, fault.offset + fault.length)) {
        written.append(replaced, kept, fault.offset - kept);
        leftOut.push_back(characterName(fault.character));
        kept = fault.offset + fault.length;
    }
    written.append(replaced, kept, std::string::npos);
    if (!badBytes.empty()) {
        changes = std::string(badBytes.size() == 1 ? "the byte " : "the bytes ") +
                  namedList(badBytes) + (badBytes.size() == 1 ? ", which is" : ", which are") +
                  " not UTF-8, written as U+FFFD";
    }
    if (!leftOut.empty()) {
        changes += (changes.empty() ? "" : "; ") + namedList(leftOut) +
                   ", which XML does not allow, left out";
    }
    return written;
}

}  // namespace zrbatchml
