// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "dataio/DataIOExport.h"

// A whole model store as one text, and a new store made from that text.
// docs/model-dump.md defines the format.
namespace zrdataio {

// The first line of every dump: its format and the format's version.
inline constexpr const char* kModelDumpHeader = "zrshared model dump 1";

// Writes every table of the model store at `path` (an empty path: the model
// in use) that the store holds into `text`, each table's rows in key order.
// With `steps` given, only the tables keyed by step, and of them only the
// rows of those steps. False, with a reason in `error`, when the store
// cannot be read or holds a column that the dump does not know.
ZRDATAIO_API bool dumpModel(const std::string& path, const std::vector<long>& steps,
                            std::string& text, std::string* error = nullptr);

// Why a dump was not loaded: where in the text (line and column from 1,
// both 0 when the fault is not in the text, such as a file already at the
// path) and what.
struct DumpLoadFault {
    long line = 0;
    long column = 0;
    std::string reason;
};

// Creates a new model store at `path` holding what the dump `text` holds, in
// one piece: the whole text is read before anything is made, and the store
// takes its name only once every row is in it. Refuses, with false and the
// fault, a path where a file exists (as createEmptyModel does), a text that is
// not a dump, and rows that the store refuses (two rows with one key).
ZRDATAIO_API bool loadModel(const std::string& path, const std::string& text,
                            DumpLoadFault* fault = nullptr);

}  // namespace zrdataio
