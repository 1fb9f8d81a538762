// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dataio/ModelStore.h"

// The rows that the recipe targets read from their input: two bytes a row,
// the type (low seven bits) and hidden flag (top bit), then the ID.
namespace zrfuzz {

// The types an input picks from: the seven, some in other letters, and
// some that are none of them.
inline const char* const kRowTypes[] = {
    "Start Parallel", "End Parallel", "Series",       "Start Or", "End Or", "Operation",
    "Unit Procedure", "start or",     "END PARALLEL", "Comment",  "",       "Start Paralel"};

// At most `maxRows` rows; IDs from -1 to `idCount` - 2, so that IDs repeat.
inline std::vector<zrdataio::StoredRow> rowsFromBytes(const uint8_t* data, size_t size,
                                                      size_t maxRows, long idCount) {
    constexpr size_t kTypeCount = sizeof kRowTypes / sizeof kRowTypes[0];
    std::vector<zrdataio::StoredRow> rows;
    for (size_t at = 0; at + 1 < size && rows.size() < maxRows; at += 2) {
        const size_t type = static_cast<size_t>(data[at] & 0x7F) % kTypeCount;
        rows.push_back({kRowTypes[type], static_cast<long>(data[at + 1]) % idCount - 1,
                        (data[at] & 0x80) != 0});
    }
    return rows;
}

}  // namespace zrfuzz
