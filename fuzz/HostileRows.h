// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzRows.h"
#include "dataio/ModelStore.h"
#include "foundation/Array.h"
#include "foundation/DataExchangeRecords.h"

// Rows with hostile text for the targets that write what rows say: types and
// descriptions with quotes, backslashes, markup, control and non-UTF-8
// bytes, IDs at the ends of their range, nesting as the bytes choose.
namespace zrfuzz {

// Reads an input from its start, a byte or a counted run of bytes at a time;
// past the end it gives zeros and empty text.
class ByteReader {
  public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool done() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }

    // A run of at most `limit` bytes, its length in the first byte.
    std::string text(size_t limit) {
        size_t length = byte() % (limit + 1);
        length = length < m_size - m_at ? length : m_size - m_at;
        std::string run(reinterpret_cast<const char*>(m_data + m_at), length);
        m_at += length;
        return run;
    }

    // What is left, from here on.
    std::string rest() {
        std::string run(reinterpret_cast<const char*>(m_data + m_at), m_size - m_at);
        m_at = m_size;
        return run;
    }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Texts that a writer must escape, beside the text an input spells itself.
inline const char* const kHostileTexts[] = {
    "\"",   "\\",       "\\\"",     "<b>x</b>", "&amp;", "}",     "{ a -> b }",  "\n\r\t",
    "\x7f", "\xc3\xa9", "\xff\xfe", "\xe2\x82", "]]>",   "\\n\\", "label=\"x\"", "-->"};

// IDs a row may carry: the ends of 32 and 64 bits, -1 and small numbers.
inline long idFromByte(uint8_t byte) {
    static const long kEdges[] = {LONG_MIN, LONG_MAX, INT_MIN, INT_MAX, -1, 0, -2, 4294967296L};
    return (byte & 0x80) != 0 ? kEdges[byte % (sizeof kEdges / sizeof kEdges[0])]
                              : static_cast<long>(byte % 8) - 1;
}

// One text of an input: a hostile text, or one the input spells, up to its
// first zero byte (as far as the library's texts reach).
inline std::string hostileText(ByteReader& input) {
    const uint8_t choice = input.byte();
    constexpr size_t kCount = sizeof kHostileTexts / sizeof kHostileTexts[0];
    if ((choice & 0x80) != 0) {
        std::string spelt = input.text(24);
        spelt.resize(std::min(spelt.find('\0'), spelt.size()));
        return spelt;
    }
    return choice % 2 == 0 ? std::string() : kHostileTexts[(choice >> 1) % kCount];
}

// A row as the data library gives it, with its description.
struct HostileRow {
    zrdataio::StoredRow row;
    std::string description;
};

// Up to `maxRows` rows: per row, a byte for its type (a row type or a text
// of its own when bit 6 is set; hidden when bit 7 is), a byte for its ID and
// a text for its description.
inline std::vector<HostileRow> hostileRows(ByteReader& input, size_t maxRows) {
    constexpr size_t kTypeCount = sizeof kRowTypes / sizeof kRowTypes[0];
    std::vector<HostileRow> rows;
    while (!input.done() && rows.size() < maxRows) {
        const uint8_t kind = input.byte();
        HostileRow next;
        next.row.type =
            (kind & 0x40) != 0 ? hostileText(input) : kRowTypes[(kind & 0x3F) % kTypeCount];
        next.row.hidden = (kind & 0x80) != 0;
        next.row.id = idFromByte(input.byte());
        next.description = hostileText(input);
        rows.push_back(next);
    }
    return rows;
}

inline std::vector<zrdataio::StoredRow> storedRows(const std::vector<HostileRow>& rows) {
    std::vector<zrdataio::StoredRow> stored;
    for (const HostileRow& row : rows) {
        stored.push_back(row.row);
    }
    return stored;
}

// The rows as records of step 1, as the data library makes them.
inline Array<CDataExchangeTextRecipe> records(const std::vector<HostileRow>& rows) {
    Array<CDataExchangeTextRecipe> out;
    for (const HostileRow& row : rows) {
        out.add(CDataExchangeTextRecipe(row.row.id, row.row.type.c_str(), 1, row.row.hidden, -1,
                                        row.description.c_str(), -1, -1, 0, "", "all"));
    }
    return out;
}

}  // namespace zrfuzz
