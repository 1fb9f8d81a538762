// SPDX-License-Identifier: Apache-2.0
// Replays every kept input of the BatchML reader's fuzz target: its seeds
// and each input that once broke it, so that a fixed fault stays fixed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ReaderFuzzReplay, EveryKeptInputRunsClean) {
    int replayed = 0;
    for (const char* folder : {"seeds", "crashes"}) {
        const std::filesystem::path kept =
            std::filesystem::path(ZR_SOURCE_DIR) / "fuzz" / folder / "fuzz_batchml_reader";
        if (!std::filesystem::is_directory(kept)) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(kept)) {
            SCOPED_TRACE(entry.path().string());
            std::ifstream file(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << file.rdbuf();
            const std::string input = text.str();
            EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size()), 0);
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
