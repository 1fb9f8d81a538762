// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

// What the module asks the library about a materials database. The library
// holds one materials password per process: making a Materials object sets
// it, from the password given or else from ZR_MATERIALS_DB_PASSWORD, and
// the object does not keep it.
namespace zrpython {

class MaterialsSource {
  public:
    // The materials database at `path`, with `password` when one is given;
    // throws StoreError when no file is there. Takes the library lock.
    MaterialsSource(std::string path, const std::optional<std::string>& password);

    const std::string& path() const { return m_path; }

    // Sets `tag` to the material's tag, or to nothing when no material has
    // that ID; false when the materials table cannot be read.
    bool tag(long id, std::optional<std::string>& tag) const;
    // The ID of the material with that tag, or nothing when none has it.
    std::optional<long> id(const std::string& tag) const;

    // The error of a lookup that failed, its reason worded as the tool's from
    // the library's message boxes `shown` during it.
    std::string readError(const std::vector<std::string>& shown) const;

  private:
    std::string m_path;
};

}  // namespace zrpython
