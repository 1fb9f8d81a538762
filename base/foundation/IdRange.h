// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>

// The range of an ID. Row, step and item IDs are 32-bit signed numbers
// wherever they are kept or given: the model store refuses wider ones as
// damage, the tool and the Python module refuse them as arguments, and the
// rules keep them apart instead of letting them wrap.
namespace zrids {

inline constexpr long long kMinID = INT32_MIN;
inline constexpr long long kMaxID = INT32_MAX;

// Whether `value` fits an ID.
constexpr bool fitsID(long long value) {
    return value >= kMinID && value <= kMaxID;
}

// What an ID must be, for a message that refuses one: "a whole number
// between -2147483648 and 2147483647".
inline std::string idRangeText() {
    return "a whole number between " + std::to_string(kMinID) + " and " + std::to_string(kMaxID);
}

}  // namespace zrids
