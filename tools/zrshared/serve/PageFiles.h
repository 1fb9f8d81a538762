// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <string>
#include <string_view>

// The workbench page's files (tools/zrshared/serve/page), compiled into the
// tool by EmbedPage.cmake so that `serve` reads no file but the model store.
namespace zrtool {

// Each file's bytes under its name ("index.html", "app.js").
const std::map<std::string, std::string_view>& pageFiles();

}  // namespace zrtool
