// End-to-end tests of the commands that write files: a new store appears
// whole or not at all, and a file without any write permission bit is never
// written, whoever runs the tool.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/ModelFixture.h"
#include "support/TempDir.h"

// POSIX leaves it to the program to declare this; runAndKill passes it on so that the spawned tool
// sees the same environment as the test.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using zrtest::expectUsageError;
using zrtest::readFile;
using zrtest::runTool;
using zrtest::ToolRun;

// Counts the folder's direct entries, links and dot files included, so a temporary or journal file
// left beside a store changes the number.
long entriesIn(const std::string& folder) {
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

TEST(NewStores, ADanglingSymbolicLinkIsRefusedAndNotFollowed) {
    zrtest::TempDir folder;
    const std::string target = folder.file("elsewhere.db");
    const std::string link = folder.file("link.db");
    // The link is created while its target is missing, so opening it for creation the ordinary way
    // would make elsewhere.db.
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"init", link},
         "zrshared: init: cannot create the model store " + link +
             ": a symbolic link already exists at " + link},
        {{"materials", "init", link},
         "zrshared: materials init: cannot create the materials database " + link +
             ": a symbolic link already exists at " + link},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        expectUsageError(runTool(c.args), c.message);
        // fs::exists follows links, so the question is put to the target: a file there would mean
        // that init wrote through the link. The one entry counted next is the link itself.
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(entriesIn(folder.path()), 1);
    }
}

TEST(NewStores, LeaveOnlyTheStoreInTheFolder) {
    zrtest::TempDir folder;
    const std::string model = folder.file("model.db");
    const std::string materials = folder.file("materials.db");
    EXPECT_EQ(runTool({"init", model}).status, 0);
    EXPECT_EQ(runTool({"materials", "init", materials}).status, 0);
    // Counted before any other command opens the stores, so an extra entry could only have come
    // from the two init runs.
    EXPECT_EQ(entriesIn(folder.path()), 2);
    EXPECT_EQ(runTool({"steps", "--model", model}).status, 0);
}

// Starts the tool and kills it after `delay`; waits for it to end.
void runAndKill(const std::vector<std::string>& args, std::chrono::microseconds delay) {
    // argv will point into these strings, so the vector must be complete before the pointers are
    // taken and must outlive the spawn.
    std::vector<std::string> line = {ZRSHARED_TOOL_PATH};
    line.insert(line.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : line) {
        argv.push_back(word.data());
    }
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns the error number itself instead of setting errno. A failed ASSERT leaves
    // only this helper, not the test that called it.
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    // Waiting reaps the child and makes sure it has ended before the caller looks at the folder.
    // Until then its pid stays reserved, so the kill above cannot hit another process even if the
    // tool has already finished. A wait interrupted by a signal is repeated.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

TEST(NewStores, AKilledInitLeavesNoFileOrAWholeStore) {
    zrtest::TempDir folder;
    // Kills spread over the time one init takes here, and a little beyond.
    const auto start = std::chrono::steady_clock::now();
    // An undisturbed init, timed to scale the delays below to the speed of this machine.
    ASSERT_EQ(runTool({"init", folder.file("probe.db")}).status, 0);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    int whole = 0;
    constexpr int kAttempts = 40;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        SCOPED_TRACE(attempt);
        const std::string model = folder.file("model" + std::to_string(attempt) + ".db");
        // The delays grow evenly from 0 at attempt 0, through one full span at attempt 32 (32 * 5
        // / 160), to about 1.22 spans at attempt 39. Multiplying before dividing keeps the
        // whole-microsecond arithmetic from losing the small steps.
        runAndKill({"init", model}, span * attempt * 5 / (4 * kAttempts));
        // A missing file is a correct outcome of a kill; a file that is there must open as a
        // complete store that lists no steps.
        if (fs::exists(model)) {
            const ToolRun steps = runTool({"steps", "--model", model});
            EXPECT_EQ(steps.status, 0) << steps.err;
            EXPECT_EQ(steps.out, "");
            ++whole;
        }
    }
    // Without this the test would pass when every kill came too early and no store was ever
    // examined.
    EXPECT_GT(whole, 0) << "no init ran to its end";
}

// A model store and a materials database, both without any write bit.
class ReadOnlyFiles : public testing::Test {
  protected:
    // Both files are filled first and lose their write bits last, since the tool refuses to write
    // them afterwards. EXPECT is used because the fatal ASSERT macros return a value and cannot
    // stand in a constructor.
    ReadOnlyFiles()
        : m_materials(m_folder.file("materials.db")), m_csv(m_folder.file("materials.csv")) {
        m_model.setRows(3, "Operation 1");
        zrtest::writeFile(m_csv, "MaterialID,MaterialName\n7,Brine\n");
        EXPECT_EQ(runTool({"materials", "init", m_materials}).status, 0);
        EXPECT_EQ(::chmod(m_model.path().c_str(), 0444), 0);
        EXPECT_EQ(::chmod(m_materials.c_str(), 0444), 0);
    }

    zrtest::ModelFixture m_model;
    // Must stay declared before the two paths: members are initialised in this order, and both
    // paths are built from the folder.
    zrtest::TempDir m_folder;
    std::string m_materials;
    std::string m_csv;
};

// Root may open a file of mode 0444 for writing, so the system's own permission check would not
// stop it; the refusal has to come from the mode bits.
TEST_F(ReadOnlyFiles, AreNeverWrittenWhoeverRuns) {
    const std::string modelBefore = readFile(m_model.path());
    const std::string materialsBefore = readFile(m_materials);
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string message;
    } cases[] = {
        {{"import", m_model.path(), "3"},
         "Operation 2\n",
         "zrshared: import: cannot write step 3 of the model store " + m_model.path() + ": " +
             m_model.path() + " is read-only (its mode has no write permission bit)"},
        {{"materials", "import", m_materials, m_csv},
         "",
         "zrshared: materials import: cannot import " + m_csv + " into " + m_materials + ": " +
             m_materials + " is read-only (its mode has no write permission bit); nothing was "
             "written"},
        {{"materials", "set-password", m_materials},
         "secret\n",
         "zrshared: materials set-password: cannot set the password of " + m_materials + ": " +
             m_materials + " is read-only (its mode has no write permission bit)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        expectUsageError(runTool(c.args, c.input), c.message);
    }
    // Comparing the bytes also catches a command that reports the refusal after it has already
    // changed something.
    EXPECT_EQ(readFile(m_model.path()), modelBefore);
    EXPECT_EQ(readFile(m_materials), materialsBefore);
    EXPECT_EQ(runTool({"rows", "3", "--model", m_model.path()}).out, "Operation 1\n");
    // Reading stays possible, without a password.
    EXPECT_EQ(runTool({"material", "7", "--materials", m_materials}).status, 1);

    // A write bit for anyone is enough.
    ASSERT_EQ(::chmod(m_model.path().c_str(), 0644), 0);
    // The same command that was refused above now succeeds, which ties the refusal to the mode and
    // not to the arguments.
    EXPECT_EQ(runTool({"import", m_model.path(), "3"}, "Operation 2\n").status, 0);
}

}  // namespace
