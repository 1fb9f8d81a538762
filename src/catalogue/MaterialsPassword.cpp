// SPDX-License-Identifier: Apache-2.0
#include "catalogue/MaterialsPassword.h"

#include "catalogue/MaterialsPasswordValue.h"

#include <cstdlib>
#include <string>

namespace zrcatalogue {

namespace {

// Keeps the password in one function-local string, built on first use so that the load-time read
// finds it constructed. A reload wipes it before copying the variable's value, so an unset
// variable leaves it empty.
std::string& storedPassword() {
    static std::string password;
    return password;
}

void wipe(std::string& text) {
    // Volatile writes keep the compiler from dropping stores to text cleared next.
    volatile char* bytes = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[i] = '\0';
    }
    text.clear();
}

// Read while the library is loaded, before any exported call.
[[maybe_unused]] const bool loadedAtStart = (reloadMaterialsPassword(), true);

}  // namespace

const std::string& materialsPassword() {
    return storedPassword();
}

void reloadMaterialsPassword() {
    std::string& password = storedPassword();
    wipe(password);
    const char* value = std::getenv("ZR_MATERIALS_DB_PASSWORD");
    if (value != nullptr) {
        password = value;
    }
}

}  // namespace zrcatalogue
