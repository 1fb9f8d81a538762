// SPDX-License-Identifier: Apache-2.0
#include "files/ApplicationIds.h"

#include <cstdio>

namespace zrfiles {

namespace {

// Decides whether the application id read from a database fits the kind of store expected and, if
// not, builds a phrase that names what the file is and what it should have been.
const char* nameOf(StoreKind kind) {
    return kind == StoreKind::kModelStore ? "a model store" : "a materials database";
}

// The number as the header holds it, in eight hex digits.
std::string hexOf(std::uint32_t number) {
    // Two chars for "0x", eight digits and the terminating zero make 11.
    char text[11];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(number));
    return text;
}

}  // namespace

std::uint32_t applicationIdOf(StoreKind kind) {
    return kind == StoreKind::kModelStore ? kModelStoreApplicationId : kMaterialsApplicationId;
}

std::string foreignApplication(std::int64_t applicationId, StoreKind expected) {
    // The cast restores the unsigned header value from SQLite's signed one: -1 becomes 0xFFFFFFFF.
    const auto number = static_cast<std::uint32_t>(applicationId);
    if (number == 0 || number == applicationIdOf(expected)) {
        return std::string();
    }
    // Works because there are exactly two kinds.
    const StoreKind other =
        expected == StoreKind::kModelStore ? StoreKind::kMaterialsDatabase : StoreKind::kModelStore;
    const std::string notExpected = std::string(", not ") + nameOf(expected);
    if (number == applicationIdOf(other)) {
        return std::string("is ") + nameOf(other) + notExpected;
    }
    return "is an SQLite database of another application (application_id " + hexOf(number) + ")" +
           notExpected;
}

}  // namespace zrfiles
