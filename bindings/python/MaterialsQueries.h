#pragma once

#include <optional>
#include <string>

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

    // The material's tag, or nothing when no material has that ID; throws
    // StoreError when the materials table cannot be read.
    std::optional<std::string> tag(long id) const;
    // The ID of the material with that tag, or nothing when none has it.
    std::optional<long> id(const std::string& tag) const;

  private:
    std::string m_path;
};

}  // namespace zrpython
