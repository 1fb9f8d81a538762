#pragma once

#include <string>

#include "dataio/DataIOExport.h"

// Which model store the data library reads, and how to make a new one.
namespace zrdataio {

// Names the model store file for every later call; an empty path withdraws
// the choice, and the environment variable ZRDATAIO_MODEL names the file
// again. With neither, every read answers false.
ZRDATAIO_API void setModelPath(const std::string& path);

// The model store file now in use; empty when none is named.
ZRDATAIO_API std::string modelPath();

// Creates an empty model store with the full schema at `path`. Refuses, with
// false and a reason in `error`, when the file exists or cannot be made.
ZRDATAIO_API bool createEmptyModel(const std::string& path, std::string* error = nullptr);

}  // namespace zrdataio
