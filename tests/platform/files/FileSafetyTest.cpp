// SPDX-License-Identifier: Apache-2.0
#include "files/FileSafety.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Checks the helpers that create or replace a file as a whole, and the one that looks at a file's
// write permission bits. A Builder stands in for a real writer: the helper hands it a path, it
// writes a fixed text there, and its answer decides whether the target changes. Tests that touch
// files work in a TempDir of their own, so listing that folder shows whether a temporary file was
// left. contentsOf() reads the bytes unchanged and gives an empty text when the file cannot be
// opened.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes `text` into the temporary file it is given, and remembers its name.
struct Builder {
    std::string text = "whole";
    // When false, the text is still written before the failure is reported, so there is a file for
    // the helper to remove.
    bool succeeds = true;
    // Stays empty until the helper calls the builder; a second call overwrites it.
    std::string seen;
    bool operator()(const std::string& temporaryPath, std::string* error) {
        seen = temporaryPath;
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before the helper goes on.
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
    // A copy of the builder would note the path in itself and leave builder.seen empty here, hence
    // std::ref.
    EXPECT_TRUE(zrfiles::createWhole(path, 0640, std::ref(builder), &error)) << error;
    EXPECT_EQ(contentsOf(path), "whole");
    // A file can be moved to its final name in one step only within one file system, so the
    // temporary has to stand in the target's own folder.
    EXPECT_EQ(fs::path(builder.seen).parent_path(), fs::path(path).parent_path());
    EXPECT_NE(builder.seen, path);
    EXPECT_FALSE(fs::exists(builder.seen));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The umask may take bits away, so only bits outside 0640 count: a mode of 0600 passes, while
    // 0644 leaves 0004 and fails.
    EXPECT_EQ(info.st_mode & 0777 & ~0640u, 0u) << "no more permission than asked";
}

TEST(CreateWhole, RefusesWhatIsThereAndLeavesNothingAfterAFailure) {
    zrtest::TempDir folder;
    const std::string existing = folder.file("existing.db");
    std::ofstream(existing) << "keep";
    const std::string dangling = folder.file("dangling.db");
    const std::string target = folder.file("target.db");
    // The link points to a file that does not exist. A check that follows links would find nothing
    // there, and the build would then create target.db.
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
        // rfind() from position 0 can match only at the start, so this is a prefix test; the last
        // case gives just the beginning of its message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    EXPECT_EQ(contentsOf(existing), "keep");
    EXPECT_FALSE(fs::exists(target)) << "the link was followed";
    // The two entries are existing.db and the link, so the temporary of the failed build is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

// The answer follows the mode bits, not what the caller could do: 0402 passes although the owner
// has no write bit, and 0444 is refused even for root, whom the kernel would let write.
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
        EXPECT_EQ(error,
                  c.allowed ? "" : path + " is read-only (its mode has no write permission bit)");
    }
    std::string error;
    EXPECT_FALSE(zrfiles::requireWriteBit(folder.file("missing.db"), &error));
    EXPECT_EQ(error, "cannot examine " + folder.file("missing.db") + ": No such file or directory");
}

TEST(ReplaceWhole, WritesARegularFileWholeAndOtherPathsInPlace) {
    zrtest::TempDir folder;
    const std::string plain = folder.file("plain.txt");
    std::ofstream(plain) << "old";
    ::chmod(plain.c_str(), 0604);
    const std::string target = folder.file("target.txt");
    std::ofstream(target) << "old";
    const std::string link = folder.file("link.txt");
    fs::create_symlink(target, link);
    const std::string dangling = folder.file("dangling.txt");
    fs::create_symlink(folder.file("nowhere.txt"), dangling);
    // A link to an existing file stays a link while its target is replaced. A dangling link is
    // handed to the build as it is, and writing through it creates nowhere.txt.
    const struct {
        std::string path;
        std::string written;  // the file whose contents the build makes
        bool inPlace;         // whether the build is handed the path itself
    } cases[] = {
        {folder.file("new.txt"), folder.file("new.txt"), false},
        {plain, plain, false},
        {link, target, false},
        {dangling, folder.file("nowhere.txt"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Builder builder;
        std::string error;
        EXPECT_TRUE(zrfiles::replaceWhole(c.path, 0640, std::ref(builder), &error)) << error;
        EXPECT_EQ(contentsOf(c.written), "whole");
        EXPECT_EQ(builder.seen == c.path, c.inPlace);
    }
    struct stat info {};
    ASSERT_EQ(::stat(plain.c_str(), &info), 0);
    // plain.txt keeps its 0604 although the call passed 0640. The mask 07777 would also show a
    // stray set-user-ID or sticky bit.
    EXPECT_EQ(info.st_mode & 07777, 0604u) << "the new file keeps the old one's bits";
    EXPECT_TRUE(fs::is_symlink(link));
    Builder toDevice;
    std::string error;
    // A device is written in place; moving a new file onto its name would put an ordinary file
    // where the device was.
    EXPECT_TRUE(zrfiles::replaceWhole("/dev/null", 0640, std::ref(toDevice), &error)) << error;
    EXPECT_EQ(toDevice.seen, "/dev/null");
}

TEST(ReplaceWhole, AFailedBuildLeavesTheOldFileAndNothingElse) {
    zrtest::TempDir folder;
    const std::string path = folder.file("kept.txt");
    std::ofstream(path) << "old";
    Builder builder;
    builder.succeeds = false;
    std::string error;
    EXPECT_FALSE(zrfiles::replaceWhole(path, 0640, std::ref(builder), &error));
    EXPECT_EQ(error, "the build failed");
    EXPECT_EQ(contentsOf(path), "old");
    EXPECT_EQ(zrtest::namesIn(folder.path()), std::vector<std::string>{"kept.txt"});

    const std::string missing = folder.file("no-folder/new.txt");
    // The builder is still set to fail, yet the message is the system's: the missing folder is
    // reported, not the build's own error.
    EXPECT_FALSE(zrfiles::replaceWhole(missing, 0640, std::ref(builder), &error));
    EXPECT_EQ(error, "No such file or directory");
}

TEST(ReplaceWhole, AFileTheCallerMayNotWriteIsRefused) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write any file";
    }
    zrtest::TempDir folder;
    const std::string path = folder.file("locked.txt");
    std::ofstream(path) << "old";
    ::chmod(path.c_str(), 0444);
    Builder builder;
    std::string error;
    EXPECT_FALSE(zrfiles::replaceWhole(path, 0640, std::ref(builder), &error));
    // Moving a new file over the old one needs write permission on the folder only, which the test
    // has. The refusal therefore shows that the file's own mode counts too.
    EXPECT_EQ(error, "Permission denied");
    EXPECT_EQ(contentsOf(path), "old");
}

}  // namespace
