// SPDX-License-Identifier: Apache-2.0
// Arbitrary bytes as a model dump, loaded into a new store and dumped again:
// a text that is refused leaves no file and names a place in the text or
// none; a text that loads gives a dump that loads again and dumps to itself
// byte for byte. Inputs are bounded in size, so that each run stays short.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "FuzzScratch.h"
#include "dataio/ModelDump.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxInput = 64 * 1024;

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "dump and load: %s\n", what);
        std::abort();
    }
}

// The dump of a store just loaded from `text`.
std::string dumpOfLoaded(const std::string& path, const std::string& text) {
    zrdataio::DumpLoadFault fault;
    require(zrdataio::loadModel(path, text, &fault), "a dump written by dumpModel is refused");
    std::string dump;
    std::string error;
    require(zrdataio::dumpModel(path, {}, dump, &error), "a loaded store cannot be dumped");
    return dump;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzScratch scratch("dump");
    if (size > kMaxInput) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = scratch.freshPath("loaded.db");
    zrdataio::DumpLoadFault fault;
    if (!zrdataio::loadModel(path, text, &fault)) {
        require(!fs::exists(path), "a refused dump left a file");
        require((fault.line == 0) == (fault.column == 0), "a fault names half a place");
        require(!fault.reason.empty(), "a fault without a reason");
        return 0;
    }
    std::string dump;
    std::string error;
    require(zrdataio::dumpModel(path, {}, dump, &error), "a loaded store cannot be dumped");
    const std::string again = dumpOfLoaded(scratch.freshPath("again.db"), dump);
    require(again == dump, "a dump loaded and dumped again differs");
    return 0;
}
