// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdexcept>
#include <string>

// The failures that the module raises as Python exceptions of its own.
namespace zrpython {

// A model store or materials database that cannot be read, or rows of a step
// that cannot be read; raised as zrshared.StoreError.
class StoreError : public std::runtime_error {
  public:
    explicit StoreError(const std::string& what) : std::runtime_error(what) {}
};

// A call the library cannot answer as asked: an unknown question, the wrong
// number of arguments, an ID outside 32 bits, a step the model does not hold;
// raised as zrshared.UsageError.
class UsageError : public std::runtime_error {
  public:
    explicit UsageError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace zrpython
