// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of the commands that write files: a new store appears
// whole or not at all, and a file without any write permission bit is never
// written, whoever runs the tool.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/KilledWriter.h"
#include "support/ModelFixture.h"
#include "support/TempDir.h"

// Runs the commands that create stores and output files and checks what is left on disk after a
// normal run, a refusal or a kill: the names in the folder, the contents and the mode. runTool
// returns only once the tool has ended, so runAndKill starts the tool itself and passes it this
// variable as its environment. The tests work in temporary folders of their own, where a count or
// list of names shows any stray file. The tests of read-only files share a fixture that fills two
// stores and then takes their write bits away.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using zrtest::expectUsageError;
using zrtest::readFile;
using zrtest::runTool;
using zrtest::ToolRun;

// A default-constructed directory_iterator is the end, so the distance counts the entries directly
// in the folder, without . and .. and without following links: a dangling link counts as one.
long entriesIn(const std::string& folder) {
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

TEST(NewStores, ADanglingSymbolicLinkIsRefusedAndNotFollowed) {
    zrtest::TempDir folder;
    const std::string target = folder.file("elsewhere.db");
    const std::string link = folder.file("link.db");
    // The target is never made, so the link dangles; a tool that only asked whether the path
    // exists would follow it and be told no.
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
        // A file at the target would mean that the link was followed. The count of 1, the link
        // itself, also rules out a temporary file left in the folder.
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
    // Two stores, two entries: no journal or temporary file may stay behind.
    EXPECT_EQ(entriesIn(folder.path()), 2);
    EXPECT_EQ(runTool({"steps", "--model", model}).status, 0);
}

// Starts the tool and kills it after `delay`; waits for it to end.
void runAndKill(const std::vector<std::string>& args, std::chrono::microseconds delay) {
    std::vector<std::string> line = {ZRSHARED_TOOL_PATH};
    line.insert(line.end(), args.begin(), args.end());
    // argv points into the strings of line, so line must not change or go away before the spawn;
    // posix_spawn finds the end of the list by the null pointer.
    std::vector<char*> argv;
    for (std::string& word : line) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Returns an error number rather than setting errno. On failure the ASSERT leaves this
    // function, so kill is not called with a pid of -1, which would signal every process it may.
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    // A tool that has already ended stays a zombie until waitpid, so the signal above cannot reach
    // another process that was given its ID.
    int status = 0;
    // Waits again when a signal interrupts it: the caller looks at the file next, and a writer
    // still alive could change it. The status is not checked, since a kill and a normal end are
    // both expected.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

TEST(NewStores, AKilledInitLeavesNoFileOrAWholeStore) {
    zrtest::TempDir folder;
    // Kills spread over the time one init takes here, and a little beyond.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runTool({"init", folder.file("probe.db")}).status, 0);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    int whole = 0;
    constexpr int kAttempts = 40;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        SCOPED_TRACE(attempt);
        const std::string model = folder.file("model" + std::to_string(attempt) + ".db");
        // Attempt 0 is killed at once, attempt 32 after 32 * 5 / 160 = 1 span and attempt 39 after
        // about 1.2 spans. Multiplying before dividing keeps the fraction from being rounded away
        // early.
        runAndKill({"init", model}, span * attempt * 5 / (4 * kAttempts));
        // Either outcome is right, but a file under the final name must be a complete store that
        // opens and lists no steps.
        if (fs::exists(model)) {
            const ToolRun steps = runTool({"steps", "--model", model});
            EXPECT_EQ(steps.status, 0) << steps.err;
            EXPECT_EQ(steps.out, "");
            ++whole;
        }
    }
    // Without one surviving store the checks above would not have run, and the test would pass
    // without showing that a store is whole.
    EXPECT_GT(whole, 0) << "no init ran to its end";
}

// The ID of a process that has ended.
pid_t endedProcess() {
    const pid_t child = ::fork();
    // _exit ends the child without running exit handlers or flushing the output buffers it copied
    // from the test process.
    if (child == 0) {
        ::_exit(0);
    }
    // Until it is waited for, an ended child still holds its ID as a zombie, and a check for a
    // running process would find it.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(NewStores, RemoveOnlyTheTemporaryFilesOfEndedWritersOfTheSameName) {
    const std::string ended = std::to_string(endedProcess());
    const std::string running = std::to_string(::getpid());
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"init"}, std::vector<std::string>{"materials", "init"}}) {
        SCOPED_TRACE(command.front());
        zrtest::TempDir folder;
        // The names to remove are the store's name, .new-, the ID of an ended process and a
        // number, followed by nothing or by -journal, -wal or -shm.
        const std::vector<std::string> removed = {
            "s.db.new-" + ended + "-0", "s.db.new-" + ended + "-12-journal",
            "s.db.new-" + ended + "-3-wal", "s.db.new-" + ended + "-3-shm"};
        const std::vector<std::string> kept = {
            "other.db.new-" + ended + "-0",    // another name's
            "s.db.new-" + running + "-0",      // a writer that still runs
            "s.db.new-" + ended + "-0.bak",    // not the pattern
            "s.db.new-" + ended + "-",         // not the pattern
            "s.db.new-x" + ended + "-0",       // not the pattern
            "s.db.old-" + ended + "-0",        // not the pattern
            "xs.db.new-" + ended + "-0",       // another name's
            "s.db.new-" + ended + "-1-other",  // not one of SQLite's companions
            "s.db.new-0-1",                    // no process
            "s.db.new-12345678901-1",          // not a process ID
        };
        for (const std::string& name : removed) {
            zrtest::writeFile(folder.file(name), "left by a killed writer");
        }
        for (const std::string& name : kept) {
            zrtest::writeFile(folder.file(name), "kept");
        }
        // Both names fit the pattern, but one is a folder and the other a link, so the name alone
        // is not enough for removal.
        const std::string folderLike = "s.db.new-" + ended + "-1";
        const std::string linkLike = "s.db.new-" + ended + "-2";
        fs::create_directory(folder.file(folderLike));
        ASSERT_EQ(::symlink(folder.file("kept-target").c_str(), folder.file(linkLike).c_str()), 0);

        std::vector<std::string> args = command;
        args.push_back(folder.file("s.db"));
        ASSERT_EQ(runTool(args).status, 0);

        // The new store joins the names that stay; the list is sorted to compare with namesIn.
        std::vector<std::string> expected = kept;
        expected.insert(expected.end(), {"s.db", folderLike, linkLike});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(zrtest::namesIn(folder.path()), expected);
    }
}

// The commands that write an --output file, and the size they write here.
const std::vector<std::vector<std::string>> kOutputWriters = {
    {"diagram", "1", "--format", "svg", "--output"},
    {"report", "1", "2", "--output"},
    {"export", "1", "2", "--batchml", "--output"},
};

TEST(OutputFiles, AWriterKilledMidWriteLeavesTheOldFileWhole) {
    for (const std::vector<std::string>& writer : kOutputWriters) {
        SCOPED_TRACE(writer.front());
        zrtest::TempDir folder;
        const std::string output = folder.file("out");
        const std::string old(10000, 'o');
        zrtest::writeFile(output, old);
        // Not the mode a new file usually gets, so finding 0640 again below shows that it was
        // carried over.
        ASSERT_EQ(::chmod(output.c_str(), 0640), 0);
        // killProgramMidWrite takes the program as the first word, while runTool adds it itself;
        // hence the begin() + 1 below.
        std::vector<std::string> args = {ZRSHARED_TOOL_PATH};
        args.insert(args.end(), writer.begin(), writer.end());
        args.push_back(output);

        zrtest::killProgramMidWrite(args, 2048);
        EXPECT_EQ(readFile(output), old);

        // The next writer replaces it whole, with its permission bits, and
        // removes what the killed one left beside it.
        const ToolRun run = runTool(std::vector<std::string>(args.begin() + 1, args.end()));
        ASSERT_EQ(run.status, 0) << run.err;
        // Ties the output's size to the 2048 above: a shorter output would give the kill no middle
        // to land in.
        EXPECT_GT(readFile(output).size(), 2048u);
        EXPECT_NE(readFile(output), old);
        struct stat info {};
        ASSERT_EQ(::stat(output.c_str(), &info), 0);
        // The mask drops the file type, which st_mode holds as well.
        EXPECT_EQ(info.st_mode & 0777, 0640u);
        EXPECT_EQ(zrtest::namesIn(folder.path()), std::vector<std::string>{"out"});
    }
}

// "-o -" writes to standard output what the file would hold, and makes no
// file; the ending of a file's name, in any case, chooses what diagram draws.
TEST(OutputFiles, ADashWritesTheContentToStandardOutput) {
    zrtest::TempDir folder;
    const struct {
        std::vector<std::string> args;
        std::string file;  // written by the same command to compare
        std::string start;
    } cases[] = {
        {{"diagram", "1"}, "d.dot", "digraph \"step 1\" {\n"},
        {{"diagram", "1", "--format", "svg"}, "d.SVG", "<?xml"},
        {{"report", "1", "2"}, "r.html", "<!DOCTYPE html>"},
        {{"export", "1", "--batchml"}, "e.xml", "<?xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> toStandardOutput = c.args;
        toStandardOutput.insert(toStandardOutput.end(), {"-o", "-"});
        const ToolRun run = runTool(toStandardOutput);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind(c.start, 0), 0u) << run.out.substr(0, 80);
        std::vector<std::string> toFile = c.args;
        toFile.insert(toFile.end(), {"-q", "--output", folder.file(c.file)});
        ASSERT_EQ(runTool(toFile).status, 0);
        // Compares byte for byte, so a notice on standard output next to the content would fail.
        EXPECT_EQ(run.out, readFile(folder.file(c.file)));
    }
    // No --format here: the ending in capitals alone must choose SVG over the default, dot.
    EXPECT_EQ(runTool({"diagram", "1", "-o", folder.file("d.SVG")}).status, 0);
    EXPECT_EQ(readFile(folder.file("d.SVG")).rfind("<?xml", 0), 0u);
}

// An ending that names no format the command writes is refused before
// anything is read or written; --format chooses for any name.
TEST(OutputFiles, AnEndingOfNoFormatIsRefused) {
    zrtest::TempDir folder;
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"diagram", "1", "-o", folder.file("x.jpg")},
         "diagram: cannot tell a format from \".jpg\"; diagram writes .dot, .svg, .png "
         "(--format chooses one for any file name)"},
        {{"report", "1", "-o", folder.file("x.pdf")},
         "report: cannot tell a format from \".pdf\"; report writes .html, .htm"},
        {{"export", "1", "--batchml", "-o", folder.file("x.json")},
         "export: cannot tell a format from \".json\"; export --batchml writes .xml"},
        {{"diagram", "1", "--output", folder.file("x.")}, "cannot tell a format from \".\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        expectUsageError(runTool(c.args), c.error);
    }
    EXPECT_EQ(zrtest::namesIn(folder.path()), std::vector<std::string>{});
    // A name without an ending, a dot in a folder's name or a name that
    // starts with one: the command's own format.
    std::filesystem::create_directory(folder.file("a.b"));
    // Only a dot in the last part of the path counts, and not as its first character, so these
    // three names have no ending and give the default, dot.
    for (const char* name : {"a.b/out", ".out", "out"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(runTool({"diagram", "1", "-o", folder.file(name)}).status, 0);
        EXPECT_EQ(readFile(folder.file(name)).rfind("digraph", 0), 0u);
    }
    const ToolRun chosen = runTool({"diagram", "1", "--format", "svg", "-o", folder.file("x.jpg")});
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(readFile(folder.file("x.jpg")).rfind("<?xml", 0), 0u);
}

// A database is never a stream: "-" where a store is named is refused, and
// nothing is made at the path "-".
TEST(StorePaths, ADashNamesNoDatabase) {
    zrtest::TempDir folder;
    const std::string model = folder.file("model.db");
    ASSERT_EQ(runTool({"init", model}).status, 0);
    const std::string refused = "- is standard input or output, never a database file";
    // Puts the dash where a store is named by an option, by an argument or on either side of diff.
    const std::vector<std::vector<std::string>> commands = {
        {"--model", "-", "steps"},
        {"--materials", "-", "material", "101"},
        {"init", "-"},
        {"import", "-", "1"},
        {"diff", "-", model},
        {"diff", model, "-"},
        {"diff", "--against", "-"},
        {"materials", "init", "-"},
        {"materials", "import", "-", "x.csv"},
        {"materials", "set-password", "-"},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(testing::PrintToString(command));
        // The input is a valid row, so a refusal cannot come from an empty input.
        expectUsageError(runTool(command, "Operation 1\n"), refused);
    }
    // The path is relative, and runTool without a workDir runs the tool in this same folder, so a
    // file made by mistake would be found here.
    EXPECT_FALSE(std::filesystem::exists("-"));
}

// The CSV of materials import may come on standard input.
TEST(StorePaths, MaterialsImportReadsADashAsStandardInput) {
    zrtest::TempDir folder;
    const std::string materials = folder.file("m.db");
    ASSERT_EQ(runTool({"materials", "init", materials}).status, 0);
    const ToolRun run =
        runTool({"materials", "import", materials, "-"}, "MaterialID,MaterialName\n8,Salt\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "imported standard input into " + materials + "\n");
    EXPECT_EQ(runTool({"--materials", materials, "material", "8"}).out, "Salt\n");
}

TEST(OutputFiles, AFileThatMayNotBeWrittenIsRefusedAndKept) {
    // The system lets root write whatever the mode says, so the error this test waits for would
    // not come. ReadOnlyFiles below needs no such skip, because there the tool looks at the mode
    // bits itself.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write any file";
    }
    zrtest::TempDir folder;
    const std::string output = folder.file("out.svg");
    zrtest::writeFile(output, "old");
    ASSERT_EQ(::chmod(output.c_str(), 0444), 0);
    expectUsageError(runTool({"diagram", "1", "--output", output}),
                     "zrshared: diagram: cannot write " + output + ": Permission denied");
    EXPECT_EQ(readFile(output), "old");
}

// A model store and a materials database, both without any write bit.
class ReadOnlyFiles : public testing::Test {
  protected:
    ReadOnlyFiles()
        : m_materials(m_folder.file("materials.db")), m_csv(m_folder.file("materials.csv")) {
        m_model.setRows(3, "Operation 1");
        zrtest::writeFile(m_csv, "MaterialID,MaterialName\n7,Brine\n");
        EXPECT_EQ(runTool({"materials", "init", m_materials}).status, 0);
        // The write bits go last: the lines above still have to fill both stores.
        EXPECT_EQ(::chmod(m_model.path().c_str(), 0444), 0);
        EXPECT_EQ(::chmod(m_materials.c_str(), 0444), 0);
    }

    zrtest::ModelFixture m_model;
    zrtest::TempDir m_folder;
    // Declared after m_folder, which the constructor uses to make both paths.
    std::string m_materials;
    std::string m_csv;
};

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
             m_materials +
             " is read-only (its mode has no write permission bit); nothing was "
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
    EXPECT_EQ(readFile(m_model.path()), modelBefore);
    EXPECT_EQ(readFile(m_materials), materialsBefore);
    EXPECT_EQ(runTool({"rows", "3", "--model", m_model.path()}).out, "Operation 1\n");
    // Reading stays possible, without a password.
    EXPECT_EQ(runTool({"material", "7", "--materials", m_materials}).status, 1);

    // A write bit for anyone is enough.
    ASSERT_EQ(::chmod(m_model.path().c_str(), 0644), 0);
    // The same command and input as the first row; only the mode differs, so the mode alone caused
    // the refusal.
    EXPECT_EQ(runTool({"import", m_model.path(), "3"}, "Operation 2\n").status, 0);
}

}  // namespace
