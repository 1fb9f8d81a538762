// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

// The materials-database password now in force, for the library's own use
// only: it goes into the connect string of a materials connection and
// nowhere else. The setting is described in catalogue/MaterialsPassword.h.
namespace zrcatalogue {

const std::string& materialsPassword();

}  // namespace zrcatalogue
