// SPDX-License-Identifier: Apache-2.0
#include "files/FileSafety.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes `text` into the temporary file it is given, and remembers its name.
struct Builder {
    std::string text = "whole";
    bool succeeds = true;
    std::string seen;
    bool operator()(const std::string& temporaryPath, std::string* error) {
        seen = temporaryPath;
        std::ofstream(temporaryPath, std::ios::binary) << text;
        if (!succeeds) {
            *error = "the build failed";
        }
        return succeeds;
    }
};

TEST(CreateWhole, TheFileAppearsWholeAndNothingElseStays) {
    zrtest::TempDir folder;
    const std::string path = folder.file("new.db");
    Builder builder;
    std::string error;
    EXPECT_TRUE(zrfiles::createWhole(path, 0640, std::ref(builder), &error)) << error;
    EXPECT_EQ(contentsOf(path), "whole");
    EXPECT_EQ(fs::path(builder.seen).parent_path(), fs::path(path).parent_path());
    EXPECT_NE(builder.seen, path);
    EXPECT_FALSE(fs::exists(builder.seen));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777 & ~0640u, 0u) << "no more permission than asked";
}

TEST(CreateWhole, RefusesWhatIsThereAndLeavesNothingAfterAFailure) {
    zrtest::TempDir folder;
    const std::string existing = folder.file("existing.db");
    std::ofstream(existing) << "keep";
    const std::string dangling = folder.file("dangling.db");
    const std::string target = folder.file("target.db");
    ASSERT_EQ(::symlink(target.c_str(), dangling.c_str()), 0);
    const struct {
        std::string path;
        bool buildSucceeds;
        std::string error;
    } cases[] = {
        {existing, true, "a file already exists at " + existing},
        {dangling, true, "a symbolic link already exists at " + dangling},
        {folder.file("failed.db"), false, "the build failed"},
        {folder.file("no-folder/new.db"), true, "cannot create a file beside "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Builder builder;
        builder.succeeds = c.buildSucceeds;
        std::string error;
        EXPECT_FALSE(zrfiles::createWhole(c.path, 0666, std::ref(builder), &error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    EXPECT_EQ(contentsOf(existing), "keep");
    EXPECT_FALSE(fs::exists(target)) << "the link was followed";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

TEST(RequireWriteBit, AnyWriteBitAllowsAndNoneRefusesWhoeverRuns) {
    zrtest::TempDir folder;
    const std::string path = folder.file("store.db");
    std::ofstream(path) << "x";
    const struct {
        mode_t mode;
        bool allowed;
    } cases[] = {
        {0644, true}, {0200, true}, {0420, true}, {0402, true}, {0444, false}, {0000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        std::string error;
        EXPECT_EQ(zrfiles::requireWriteBit(path, &error), c.allowed);
        EXPECT_EQ(error, c.allowed ? ""
                                   : path + " is read-only (its mode has no write permission bit)");
    }
    std::string error;
    EXPECT_FALSE(zrfiles::requireWriteBit(folder.file("missing.db"), &error));
    EXPECT_EQ(error, "cannot examine " + folder.file("missing.db") + ": No such file or directory");
}

}  // namespace
