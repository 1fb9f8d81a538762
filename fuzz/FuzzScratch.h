// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// A folder of the fuzz process's own, removed at exit, for targets that
// read and write files.
class FuzzScratch {
  public:
    // `stem` names the folder in the temporary directory: "zr-fuzz-STEM-XXXXXX".
    explicit FuzzScratch(const char* stem) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("zr-fuzz-" + std::string(stem) + "-XXXXXX"))
                .string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        m_folder = pattern;
    }
    ~FuzzScratch() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    FuzzScratch(const FuzzScratch&) = delete;
    FuzzScratch& operator=(const FuzzScratch&) = delete;

    // A path in the folder where no file is.
    std::string freshPath(const char* name) const {
        const std::filesystem::path path = m_folder / name;
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return path.string();
    }

    // Writes the bytes to a new file and moves it to `name`, so that each
    // input is a file of its own (a new inode) at the same path, as when a
    // store is replaced; the path.
    std::string place(const char* name, const uint8_t* data, size_t size) const {
        const std::filesystem::path written = m_folder / "written";
        const std::filesystem::path target = m_folder / name;
        {
            std::ofstream out(written, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        std::filesystem::rename(written, target);
        return target.string();
    }

  private:
    std::filesystem::path m_folder;
};
