// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "foundation/ZRExport.h"

// The materials-database password, the one setting of the library. It is read
// from the environment variable ZR_MATERIALS_DB_PASSWORD when the library is
// loaded (empty when the variable is unset) and used only in the connect
// string of a materials connection: never logged, shown or put in a message.
namespace zrcatalogue {

// Reads the setting from the environment again, for hosts and tests that
// change the variable after the library has loaded. The old text is
// overwritten in memory.
ZRSHARED_API void reloadMaterialsPassword();

}  // namespace zrcatalogue
