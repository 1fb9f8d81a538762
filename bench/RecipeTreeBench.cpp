// SPDX-License-Identifier: Apache-2.0
// Reading a stored step into the recipe tree, against a build of the row
// rules' operation-level list of the same step: each iteration times the
// tree's read and the rules' build, side by side, both from the store, in
// turns of which goes first (the data library keeps a step read again);
// the counters give both times and their ratio. A second benchmark times the
// tree's reading of rows already in memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart/RecipeTree.h"
#include "dataio/ModelStore.h"
#include "parallel/SharedParallelBlockStructure.h"
#include "support/TempDir.h"

namespace {

using zrdataio::StoredRow;

constexpr long kStep = 1;

// About `rowCount` rows: blocks of two series, one with a unit procedure and
// an Or block, between plain operations.
std::vector<StoredRow> stepRows(int rowCount) {
    std::vector<StoredRow> rows;
    long id = 1;
    auto add = [&rows](const char* type, long rowID) { rows.push_back({type, rowID, false}); };
    while (static_cast<int>(rows.size()) + 14 <= rowCount) {
        add("Operation", id++);
        add("Start Parallel", id++);
        add("Series", -1);
        add("Operation", id++);
        add("Operation", id++);
        add("Series", -1);
        add("Unit Procedure", id++);
        add("Operation", id++);
        add("Start Or", id++);
        add("Operation", id++);
        add("Series", -1);
        add("Operation", id++);
        add("End Or", -1);
        add("End Parallel", -1);
    }
    while (static_cast<int>(rows.size()) < rowCount) {
        add("Operation", id++);
    }
    return rows;
}

// One model store for the run, holding one step of that many rows.
class BenchModel {
  public:
    explicit BenchModel(int rowCount) : m_path(m_folder.file("tree.zrmodel")) {
        std::string error;
        if (!zrdataio::createEmptyModel(m_path, &error) ||
            !zrdataio::replaceStepRows(m_path, kStep, stepRows(rowCount), &error)) {
            std::fprintf(stderr, "cannot make the model store: %s\n", error.c_str());
            std::abort();
        }
        zrdataio::setModelPath(m_path);
    }

  private:
    zrtest::TempDir m_folder;
    std::string m_path;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double timeRulesBuild() {
    const auto start = std::chrono::steady_clock::now();
    CSharedParallelBlockStructure structure(kStep);
    benchmark::DoNotOptimize(structure.m_parallelBlockList.getSize());
    return secondsSince(start);
}

void BM_TreeReadAgainstRulesBuild(benchmark::State& state) {
    const int rowCount = static_cast<int>(state.range(0));
    const BenchModel model(rowCount);
    double treeSeconds = 0;
    double rulesSeconds = 0;
    bool treeFirst = true;
    for (auto _ : state) {
        const double rulesBefore = treeFirst ? 0 : timeRulesBuild();
        const auto start = std::chrono::steady_clock::now();
        zrchart::RecipeTree tree;
        if (!zrchart::RecipeTree::read(kStep, tree)) {
            state.SkipWithError("the rows cannot be read");
            return;
        }
        benchmark::DoNotOptimize(tree.size());
        const double treeTime = secondsSince(start);
        state.SetIterationTime(treeTime);
        treeSeconds += treeTime;
        rulesSeconds += treeFirst ? timeRulesBuild() : rulesBefore;
        treeFirst = !treeFirst;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["tree_ms"] = 1e3 * treeSeconds / iterations;
    state.counters["rules_ms"] = 1e3 * rulesSeconds / iterations;
    state.counters["tree_per_rules"] = treeSeconds / rulesSeconds;
}
BENCHMARK(BM_TreeReadAgainstRulesBuild)
    ->ArgName("rows")
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The tree's reading alone, of rows already in memory.
void BM_TreeFromRowsInMemory(benchmark::State& state) {
    const std::vector<StoredRow> rows = stepRows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const zrchart::RecipeTree tree = zrchart::RecipeTree::fromRows(rows);
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TreeFromRowsInMemory)->ArgName("rows")->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
