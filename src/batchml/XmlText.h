// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The characters a BatchML document may hold, one rule for the reader and
// the writer: UTF-8 that is well formed (no overlong forms, no surrogates,
// nothing past U+10FFFF) and only the characters XML 1.0 allows (tab, line
// feed, carriage return, and from U+0020 on but for the surrogates, U+FFFE
// and U+FFFF). Internal to the reading and writing of BatchML.
namespace zrbatchml {

// Whether XML 1.0 lets a document hold the character.
bool isXmlCharacter(char32_t character);

// What keeps a text from being characters of a document, and where.
struct TextFault {
    enum class Kind { None, NotUtf8, NotXmlCharacter };
    Kind kind = Kind::None;
    size_t offset = 0;       // of its first byte
    size_t length = 0;       // its bytes: 1 for a byte that is not UTF-8
    char32_t character = 0;  // for NotXmlCharacter

    explicit operator bool() const { return kind != Kind::None; }
};

// A check of a text's characters that can be made a part at a time, so
// that the reader checks each part of a document as it copies it: the
// document is read from memory once for both.
class TextScan {
  public:
    explicit TextScan(std::string_view text) : m_text(text) {}

    // Checks the characters that start before `until` (a character may end
    // after it); false once a fault is found, which later calls keep.
    bool checkUntil(size_t until);
    const TextFault& fault() const { return m_fault; }
    // Whether the text checked holds "&#", the start of a character
    // reference (or text that looks like one).
    bool sawReference() const { return m_sawReference; }

  private:
    std::string_view m_text;
    size_t m_at = 0;
    TextFault m_fault;
    bool m_sawReference = false;
};

// The first fault in `text` at or after `from`.
TextFault firstTextFault(std::string_view text, size_t from = 0);

// A document's text in another encoding than UTF-8, one byte a character,
// so that the checks of UTF-8 text, its character references and its lines
// and columns apply to it: ASCII as it is, any other character that XML
// allows as "x", U+FFFE and U+FFFF as UTF-8, and each code unit that is no
// character (a lone surrogate, a value past U+10FFFF) as the byte 0xFF,
// which is never UTF-8. A leading byte order mark is left out. `unitSize`
// is 1 for ISO-8859-1, 2 for UTF-16, 4 for UTF-32.
std::string asciiShadow(std::string_view text, size_t unitSize, bool bigEndian);

// A character reference ("&#0;", "&#xD800;") that names no character XML
// allows, outside comments, CDATA sections and processing instructions.
struct ReferenceFault {
    size_t offset = std::string_view::npos;  // of its "&"
    std::string_view reference;              // as written
    char32_t value = 0;                      // 0x110000 for any value past U+10FFFF

    explicit operator bool() const { return offset != std::string_view::npos; }
};

// The first such reference in the text of a document that pugixml has
// parsed: references that are not complete ("&#65" without its ";") stay
// text, as pugixml keeps them.
ReferenceFault firstReferenceFault(std::string_view document);

// "U+0001"; "a value past U+10FFFF" for one.
std::string characterName(char32_t character);

// "0xE9".
std::string byteName(unsigned char byte);

// `text` as a document can hold it: each byte that is not UTF-8 written as
// U+FFFD (by the JSON library's own replacement, as the tool's JSON output
// writes it), and each character XML does not allow left out. `changes`
// says what was changed ("the byte 0xE9, which is not UTF-8, written as
// U+FFFD; U+0001, which XML does not allow, left out"), and is empty when
// the text is written as it is.
std::string documentText(const std::string& text, std::string& changes);

}  // namespace zrbatchml
