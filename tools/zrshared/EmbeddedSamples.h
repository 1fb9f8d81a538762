// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string_view>

// The sample model and sample materials, as SQL text compiled into the tool
// from data/sample-model.sql and data/sample-materials.sql, so that the tool
// runs from any folder without files of its own.
namespace zrtool {

std::string_view sampleModelSql();
std::string_view sampleMaterialsSql();

}  // namespace zrtool
