// SPDX-License-Identifier: Apache-2.0
// One `zrshared ask -` process answering 10,000 questions about one step,
// every question of the batch format in turn, as another program would ask
// them through a pipe. The argument is the number of parallel blocks in the
// step (each with a nested block and unit procedures), so the figure shows
// how the answer time grows with the recipe.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "AskQuestionLines.h"
#include "support/ModelFixture.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

constexpr int kQuestions = 10000;
constexpr long kStep = 1;

// The tool of the same build tree: <build>/tools/zrshared/zrshared next to
// <build>/bench/<this program>.
std::string toolPath() {
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? static_cast<size_t>(length) : 0);
    path = path.substr(0, path.rfind('/'));
    path = path.substr(0, path.rfind('/'));
    return path + "/tools/zrshared/zrshared";
}

// Blocks 100, 200, ...: two series of operations and unit procedures, the
// first series holding a nested block right after an operation.
std::string recipeOf(int blocks) {
    std::string rows;
    for (int b = 1; b <= blocks; ++b) {
        const int base = 10 * b;
        const std::string id = std::to_string(100 * b);
        auto op = [&](int n) { return ", Operation " + std::to_string(base + n); };
        auto up = [&](int n) { return ", Unit Procedure " + std::to_string(base + n); };
        rows += (b > 1 ? ", " : "") + std::string("Start Parallel ") + id + ", Series" + up(0) +
                op(1) + op(2) + ", Start Parallel " + id + "1, Series" + op(3) + ", Series" +
                op(4) + ", End Parallel, Series" + up(5) + op(6) + op(7) + ", End Parallel";
    }
    return rows;
}

// IDs that the questions ask about, cycled through in turn.
using zrbench::AskedIDs;

AskedIDs idsOf(int blocks) {
    AskedIDs ids;
    for (int b = 1; b <= blocks; ++b) {
        for (int n = 1; n <= 7; ++n) {
            ids.operations.push_back(10 * b + n);
        }
        ids.unitProcedures.insert(ids.unitProcedures.end(), {10L * b, 10L * b + 5});
        ids.blocks.insert(ids.blocks.end(), {100L * b, 1000L * b + 1});
    }
    return ids;
}

std::vector<std::string> questionsFor(long step, const AskedIDs& ids) {
    return zrbench::askQuestionLines(step, ids, static_cast<size_t>(kQuestions));
}

// Runs the tool once on the batch; the number of answer lines.
long runBatch(const std::string& tool, const std::string& model, const std::string& input,
              const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> args = {tool, "ask", "-"};
    if (!model.empty()) {
        args.insert(args.begin() + 1, {"--model", model});
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "ZRDATAIO_MODEL=", 15) != 0) {
            envp.push_back(*entry);
        }
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream answers(output);
    return static_cast<long>(std::count(std::istreambuf_iterator<char>(answers),
                                        std::istreambuf_iterator<char>(), '\n'));
}

// Times batches of questions written to `input`, on the model at `model`
// (the built-in sample when empty).
void timeBatches(benchmark::State& state, const std::string& model,
                 const std::vector<std::string>& questions) {
    zrtest::TempDir folder;
    const std::string input = folder.file("questions.txt");
    {
        std::ofstream file(input);
        for (const std::string& line : questions) {
            file << line << "\n";
        }
    }
    const std::string tool = toolPath();
    for (auto _ : state) {
        const long answers = runBatch(tool, model, input, folder.file("answers.txt"));
        if (answers != kQuestions) {
            state.SkipWithError("the tool did not answer every question");
            break;
        }
    }
    state.counters["questions/s"] = benchmark::Counter(
        static_cast<double>(kQuestions) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

void BM_AskBatch10000(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    zrtest::ModelFixture model;
    model.setRows(kStep, recipeOf(blocks));
    timeBatches(state, model.path(), questionsFor(kStep, idsOf(blocks)));
    state.counters["rows"] = 16.0 * blocks;
}
BENCHMARK(BM_AskBatch10000)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// Step 1 of the sample model built into the tool: 28 rows, three blocks, one
// nested right after an operation.
void BM_AskBatch10000BuiltInSample(benchmark::State& state) {
    const AskedIDs ids = {{101, 102, 103, 104, 105, 201, 202, 203, 204, 205, 206, 207},
                          {100, 200},
                          {9101, 9102, 9103}};
    timeBatches(state, "", questionsFor(1, ids));
}
BENCHMARK(BM_AskBatch10000BuiltInSample)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
