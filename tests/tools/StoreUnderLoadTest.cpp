// SPDX-License-Identifier: Apache-2.0
// The tool on one model store that four processes write while four others
// read it in batches of questions: every answer is the answer for the recipe
// before a write or after it, never a failed read shown as an answer, and no
// import is refused because readers held the store.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/ModelFixture.h"

namespace {

using zrtest::runTool;
using zrtest::ToolRun;

constexpr int kWriters = 4;
constexpr int kReaders = 4;
constexpr int kImportsPerWriter = 12;

// The two recipes that the writers put in turn into step 1.
const char* const kRecipes[2] = {
    "Start Parallel 100\nSeries\nOperation 1\nOperation 2\nSeries\nOperation 3\nEnd Parallel\n",
    "Start Parallel 200\nSeries\nOperation 8\nSeries\nOperation 1\nOperation 4\nEnd Parallel\n",
};

// Each question and its answer under each recipe.
const std::map<std::string, std::set<std::string>> kAnswers = {
    {"1 blocks", {"{[1, 2], [3]}", "{[8], [1, 4]}"}},
    {"1 getParallelBlockID 1", {"true 100", "true 200"}},
    {"1 getSeries 1", {"true [1, 2] 0", "true [1, 4] 0"}},
    {"1 getPrevOpIDInSeries 2", {"1", "0"}},
    {"1 recipe.getFirstOperationInParallelBlock 100", {"true 1", "false"}},
};

struct ReaderTally {
    int answers = 0;
    int errors = 0;  // a read that failed, said as one: not wrong, but counted
    std::vector<std::string> wrong;
};

std::string batchOfQuestions(int rounds) {
    std::string batch;
    for (int i = 0; i < rounds; ++i) {
        for (const auto& entry : kAnswers) {
            batch += entry.first + "\n";
        }
    }
    return batch;
}

void tallyBatch(const std::string& output, ReaderTally& tally) {
    std::istringstream lines(output);
    std::string line;
    auto question = kAnswers.begin();
    while (std::getline(lines, line)) {
        if (line.rfind("error: ", 0) == 0) {
            ++tally.errors;
        } else if (question->second.count(line) == 0) {
            tally.wrong.push_back(question->first + " -> " + line);
        } else {
            ++tally.answers;
        }
        question = std::next(question) == kAnswers.end() ? kAnswers.begin() : std::next(question);
    }
}

TEST(StoreUnderLoad, FourWritersAndFourReadersGetNoWrongAnswerAndNoRefusedImport) {
    zrtest::ModelFixture model;
    const std::string recipeFiles[2] = {model.folder().file("a.txt"), model.folder().file("b.txt")};
    for (int i = 0; i < 2; ++i) {
        zrtest::writeFile(recipeFiles[i], kRecipes[i]);
    }
    ASSERT_EQ(runTool({"import", model.path(), "1", recipeFiles[0]}).status, 0);

    std::atomic<int> writersLeft{kWriters};
    std::vector<std::vector<std::string>> refusals(kWriters);
    std::vector<ReaderTally> tallies(kReaders);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWriters; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < kImportsPerWriter; ++i) {
                const ToolRun run =
                    runTool({"import", "--quiet", model.path(), "1", recipeFiles[(w + i) % 2]});
                if (run.status != 0) {
                    refusals[static_cast<size_t>(w)].push_back(run.err);
                }
            }
            --writersLeft;
        });
    }
    const std::string batch = batchOfQuestions(20);
    for (int r = 0; r < kReaders; ++r) {
        workers.emplace_back([&, r] {
            // At least one batch each, and more while anyone still writes.
            do {
                const ToolRun run = runTool({"--model", model.path(), "ask", "-"}, batch);
                tallyBatch(run.out, tallies[static_cast<size_t>(r)]);
            } while (writersLeft > 0);
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }

    int answers = 0;
    int errors = 0;
    int refused = 0;
    for (const ReaderTally& tally : tallies) {
        answers += tally.answers;
        errors += tally.errors;
        for (const std::string& wrong : tally.wrong) {
            ADD_FAILURE() << "wrong answer: " << wrong;
        }
    }
    for (const std::vector<std::string>& writer : refusals) {
        refused += static_cast<int>(writer.size());
        for (const std::string& err : writer) {
            ADD_FAILURE() << "refused import: " << err;
        }
    }
    RecordProperty("answers", answers);
    RecordProperty("failedReads", errors);
    RecordProperty("refusedImports", refused);
    std::cout << answers << " answers, " << errors << " failed reads said as errors, " << refused
              << " of " << kWriters * kImportsPerWriter << " imports refused\n";
    EXPECT_GT(answers, 0);
}

}  // namespace
