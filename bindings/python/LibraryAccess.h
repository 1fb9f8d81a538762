// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

// The data library keeps one model store in use per process (and one
// materials database, one message box handler, Graphviz's error callback):
// every call of the module into the library holds one process-wide lock and
// first makes the caller's model the one in use. Two threads on two models
// thus take turns inside the library, each answered from its own model, and
// neither holds Python's interpreter lock while it waits or works.
namespace zrpython {

// A model that the module reads: a store file or the built-in sample.
class ModelSource {
  public:
    // The store file at `path`; throws StoreError, as the tool words it,
    // when it is missing or cannot be read as a model store.
    static ModelSource file(const std::string& path);
    // The built-in sample model, held in memory.
    static ModelSource sample();

    // How messages name the model: its path, or "the built-in sample model".
    const std::string& label() const { return m_label; }
    bool isSample() const { return m_sample; }

    // Makes this model the data library's model in use, unless it already
    // is; call only while holding `libraryLock()`. Throws StoreError when
    // the sample cannot be loaded.
    void select() const;

  private:
    ModelSource(std::string path, std::string label, bool sample);

    std::string m_path;
    std::string m_label;
    bool m_sample = false;
    std::uint64_t m_serial = 0;  // tells models apart for `select`
};

// The lock that every call into the library holds.
std::mutex& libraryLock();

}  // namespace zrpython
