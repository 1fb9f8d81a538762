// SPDX-License-Identifier: Apache-2.0
// Eight writers and eight readers, each a process of its own, on one step of
// a store file and of a store on a server, for a bounded time: no reader
// sees a state that no writer committed, no writer's update is lost, and a
// writer that read a step someone changed since is refused.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dataio/DataIOInterfaces.h"
#include "dataio/ModelStore.h"
#include "support/TestStores.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriters = 8;
constexpr int kReaders = 8;
constexpr long kStep = 1;
// A writer appends the operation writer * kWriterSpan + n, its n-th update.
constexpr long kWriterSpan = 1000000;
const std::chrono::milliseconds kRunFor(2000);

// What one process counted, sent to the test through a pipe.
struct Counts {
    long updates = 0;   // a writer's committed updates
    long refusals = 0;  // a writer's updates refused over a changed step
    long reads = 0;     // a reader's answers
    long wrong = 0;     // answers that no committed state gives, and failures
};

// Whether the rows are a state some sequence of commits leaves: the first
// row, then each writer's updates in order, none missing before its last.
bool soundState(const std::vector<zrdataio::StoredRow>& rows) {
    if (rows.empty() || rows[0].id != 0) {
        return false;
    }
    std::map<long, long> lastOf;
    for (size_t i = 1; i < rows.size(); ++i) {
        const long writer = rows[i].id / kWriterSpan;
        const long n = rows[i].id % kWriterSpan;
        if (rows[i].type != "Operation" || n != lastOf[writer] + 1) {
            return false;
        }
        lastOf[writer] = n;
    }
    return true;
}

Counts runWriter(const std::string& path, long writer) {
    Counts counts;
    const Clock::time_point end = Clock::now() + kRunFor;
    while (Clock::now() < end) {
        std::uint64_t version = 0;
        if (!zrdataio::stepVersion(path, kStep, version)) {
            ++counts.wrong;
            continue;
        }
        // The rows are read after the version: a commit in between makes the
        // write below refused, never lost.
        CInterfaceTextRecipe recipe;
        zrdataio::StepSnapshot read;
        if (!recipe.readStepRows(kStep, read) || !read) {
            ++counts.wrong;
            continue;
        }
        std::vector<zrdataio::StoredRow> rows = read->storedRows();
        rows.push_back({"Operation", writer * kWriterSpan + counts.updates + 1, false});
        std::string error;
        if (zrdataio::replaceStepRecipeIfVersion(path, kStep, version, rows, nullptr, nullptr,
                                                 &error)) {
            ++counts.updates;
        } else if (error == "step 1 changed since it was read; nothing was written") {
            ++counts.refusals;
        } else {
            ++counts.wrong;
        }
    }
    return counts;
}

Counts runReader() {
    Counts counts;
    size_t seen = 0;
    const Clock::time_point end = Clock::now() + kRunFor;
    while (Clock::now() < end) {
        CInterfaceTextRecipe recipe;
        zrdataio::StepSnapshot read;
        ++counts.reads;
        // Anyone's commit shows in the next answer, so a step never shrinks.
        if (!recipe.readStepRows(kStep, read) || !read || !soundState(read->storedRows()) ||
            static_cast<size_t>(read->size()) < seen) {
            ++counts.wrong;
            continue;
        }
        seen = static_cast<size_t>(read->size());
    }
    return counts;
}

// Runs `work` in a child process; its counts come back through `pipeOut`.
template <class Work>
pid_t spawn(int pipeOut, const Work& work) {
    const pid_t pid = fork();
    if (pid == 0) {
        const Counts counts = work();
        const long values[4] = {counts.updates, counts.refusals, counts.reads, counts.wrong};
        const ssize_t written = write(pipeOut, values, sizeof values);
        _exit(written == static_cast<ssize_t>(sizeof values) ? 0 : 1);
    }
    return pid;
}

class ConcurrentWritersTest : public ::testing::TestWithParam<zrtest::StoreKind> {};

INSTANTIATE_TEST_SUITE_P(Stores, ConcurrentWritersTest, zrtest::bothStoreKinds(),
                         zrtest::storeKindName);

TEST_P(ConcurrentWritersTest, NoWrongAnswerAndNoLostUpdate) {
    std::string why;
    const std::unique_ptr<zrtest::TestStore> store = zrtest::TestStore::make(GetParam(), why);
    if (!store) {
        GTEST_SKIP() << why;
    }
    ASSERT_TRUE(zrdataio::replaceStepRows(store->path(), kStep, {{"Operation", 0, false}}));
    // Each child names the model itself and opens its own connections.
    zrdataio::setModelPath(store->path());
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::vector<pid_t> children;
    for (long w = 1; w <= kWriters; ++w) {
        children.push_back(spawn(fds[1], [&] { return runWriter(store->path(), w); }));
    }
    for (int r = 0; r < kReaders; ++r) {
        children.push_back(spawn(fds[1], [] { return runReader(); }));
    }
    close(fds[1]);
    Counts total;
    long reports = 0;
    long values[4];
    while (read(fds[0], values, sizeof values) == static_cast<ssize_t>(sizeof values)) {
        total.updates += values[0];
        total.refusals += values[1];
        total.reads += values[2];
        total.wrong += values[3];
        ++reports;
    }
    close(fds[0]);
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_EQ(reports, kWriters + kReaders);

    CInterfaceTextRecipe recipe;
    zrdataio::StepSnapshot final;
    ASSERT_TRUE(recipe.readStepRows(kStep, final));
    zrdataio::setModelPath("");
    EXPECT_TRUE(soundState(final->storedRows()));
    const long lostUpdates = total.updates - (final->size() - 1);
    EXPECT_EQ(total.wrong, 0);
    EXPECT_EQ(lostUpdates, 0);
    EXPECT_GT(total.updates, 0);
    EXPECT_GT(total.reads, 0);
    RecordProperty("updates", std::to_string(total.updates));
    RecordProperty("refusals", std::to_string(total.refusals));
    RecordProperty("reads", std::to_string(total.reads));
    std::printf("%s: %ld updates, %ld refusals, %ld reads, %ld wrong, %ld lost\n",
                zrtest::storeKindName({GetParam(), 0}).c_str(), total.updates, total.refusals,
                total.reads, total.wrong, lostUpdates);
}

}  // namespace
