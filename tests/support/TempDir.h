// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

namespace zrtest {

// A fresh folder of its own under the system's temporary folder, removed
// with everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // The path of a file of that name inside the folder.
    std::string file(const std::string& name) const;

  private:
    std::string m_path;
};

// The names of what the folder holds, in byte order.
std::vector<std::string> namesIn(const std::string& folder);

}  // namespace zrtest
