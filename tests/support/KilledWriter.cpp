// SPDX-License-Identifier: Apache-2.0
#include "support/KilledWriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace zrtest {

namespace {

// A one-page cache makes SQLite write changed pages into the database file
// long before the commit.
constexpr const char* kSpillingWrite =
    "PRAGMA cache_size = 1; BEGIN;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
    "INSERT INTO text_recipe_rows (step_id, position, row_id, row_type, hidden) "
    "SELECT 999, i, i, 'Operation', 0 FROM n;";

// Runs in the child. SIGKILL cannot be caught, so no cleanup rolls the open transaction back or
// removes its journal. If the open fails the child dies the same way, and the parent's journal
// check tells the difference.
[[noreturn]] void writeAndDie(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_exec(db, kSpillingWrite, nullptr, nullptr, nullptr);
    }
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
}

[[noreturn]] void runWithFileSizeLimit(const std::vector<std::string>& argv, long bytes) {
    const rlimit fileSize{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    // SIGXFSZ dumps core by default; a zero limit prevents the file. Both limits carry over
    // through execv.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
    ::signal(SIGXFSZ, SIG_DFL);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    ::dup2(nowhere, STDOUT_FILENO);
    std::vector<char*> pointers;
    for (const std::string& word : argv) {
        pointers.push_back(const_cast<char*>(word.c_str()));
    }
    // execv finds the end of the arguments by this null pointer.
    pointers.push_back(nullptr);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
}

}  // namespace

// The program needs a path, as execv does not search PATH. If it cannot start, the child exits
// with 127 and the signal check fails. An ASSERT returns from this function only, so the caller
// carries on unless it checks for fatal failures.
void killProgramMidWrite(const std::vector<std::string>& argv, long bytes) {
    ASSERT_FALSE(argv.empty());
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        runWithFileSizeLimit(argv, bytes);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
        << "the writer was not killed in its write (status " << status << ")";
}

// The file must already hold the table text_recipe_rows and use a rollback journal, or no journal
// is left to find.
void killWriterMidTransaction(const std::string& path) {
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        writeAndDie(path);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(std::filesystem::exists(path + "-journal")) << "no journal was left";
}

}  // namespace zrtest
