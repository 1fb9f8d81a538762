// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <fstream>
#include <string>

namespace zrtest {

// The four bytes at offset 68 of an SQLite file's header, where PRAGMA
// application_id is kept big-endian: what `file` reads to name the file's
// kind. Empty when the file is shorter.
inline std::string applicationTagOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string tag(4, '\0');
    in.seekg(68);
    return in.read(&tag[0], 4) ? tag : std::string();
}

}  // namespace zrtest
