// SPDX-License-Identifier: Apache-2.0
// Building the operation-level block list of a stored step, against the
// reads of the rows that the build is bound to make: one read, plus one per
// block nested right after an operation. Each iteration times the build and
// then the same number of reads done alone; the benchmark's time is the
// build's, and the counters give the reads' time and the ratio of the two.
// The growth benchmark fits the build time at fixed nesting to the number of
// rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "advice/StepAdvice.h"
#include "dataio/ModelStore.h"
#include "parallel/SharedParallelBlockStructure.h"
#include "parallel/StepLint.h"
#include "support/TempDir.h"
#include "textrecipe/SharedTextRecipeFunctions.h"

namespace {

using zrdataio::StoredRow;

void addRow(std::vector<StoredRow>& rows, const char* type, long id = -1, bool hidden = false) {
    rows.push_back(StoredRow{type, id, hidden});
}

// A step of about `rowCount` rows: `nesting` blocks, each nested right after
// the first operation of the block around it, then flat blocks of two series
// and three operations up to the row count. The operation under the unit
// procedure of each flat block is visible, so that the unit-procedure level
// does not record that unit procedure (a lint error in every block), unless
// `foldUnitProcedures` hides it.
std::vector<StoredRow> stepRows(int rowCount, int nesting, bool foldUnitProcedures) {
    std::vector<StoredRow> rows;
    long id = 1;
    for (int level = 0; level <= nesting && nesting > 0; ++level) {
        addRow(rows, "Start Parallel", id++);
        addRow(rows, "Series");
        addRow(rows, "Operation", id++);
    }
    for (int level = 0; level <= nesting && nesting > 0; ++level) {
        addRow(rows, "Series");
        addRow(rows, "Operation", id++);
        addRow(rows, "End Parallel");
    }
    while (static_cast<int>(rows.size()) + 8 <= rowCount) {
        addRow(rows, "Start Parallel", id++);
        addRow(rows, "Series");
        addRow(rows, "Operation", id++);
        addRow(rows, "Operation", id++);
        addRow(rows, "Series");
        addRow(rows, "Unit Procedure", id++);
        addRow(rows, "Operation", id++, foldUnitProcedures);
        addRow(rows, "End Parallel");
    }
    while (static_cast<int>(rows.size()) < rowCount) {
        addRow(rows, "Operation", id++);
    }
    return rows;
}

// One model store for the whole run, with a step per size and nesting.
class BenchModel {
  public:
    static BenchModel& instance() {
        static BenchModel model;
        return model;
    }

    // The step of that many rows and that nesting, stored at first need.
    long step(int rowCount, int nesting, bool foldUnitProcedures = false) {
        const auto key = std::make_tuple(rowCount, nesting, foldUnitProcedures);
        auto found = m_steps.find(key);
        if (found != m_steps.end()) {
            return found->second;
        }
        const long stepID = static_cast<long>(m_steps.size()) + 1;
        std::string error;
        if (!zrdataio::replaceStepRows(m_path, stepID,
                                       stepRows(rowCount, nesting, foldUnitProcedures), &error)) {
            std::fprintf(stderr, "cannot store the rows: %s\n", error.c_str());
            std::abort();
        }
        m_steps.emplace(key, stepID);
        return stepID;
    }

  private:
    BenchModel() : m_path(m_folder.file("bench.zrmodel")) {
        std::string error;
        if (!zrdataio::createEmptyModel(m_path, &error)) {
            std::fprintf(stderr, "cannot create the model store: %s\n", error.c_str());
            std::abort();
        }
        zrdataio::setModelPath(m_path);
    }

    zrtest::TempDir m_folder;
    std::string m_path;
    std::map<std::tuple<int, int, bool>, long> m_steps;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the build of a step and, alone, the reads the build is bound to
// make; args: rows, nesting.
void BM_BuildAgainstReads(benchmark::State& state) {
    const int rowCount = static_cast<int>(state.range(0));
    const int nesting = static_cast<int>(state.range(1));
    const long stepID = BenchModel::instance().step(rowCount, nesting);
    double buildSeconds = 0;
    double readSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        CSharedParallelBlockStructure structure(stepID);
        benchmark::DoNotOptimize(structure.m_parallelBlockList.getSize());
        const double build = secondsSince(start);
        state.SetIterationTime(build);
        buildSeconds += build;

        start = std::chrono::steady_clock::now();
        for (int read = 0; read <= nesting; ++read) {
            Array<CDataExchangeTextRecipe> rows;
            CSharedTextRecipeFunctions::readTextRecipeData(stepID, -1, "all", rows);
            benchmark::DoNotOptimize(rows.getSize());
        }
        readSeconds += secondsSince(start);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["reads_ms"] = 1e3 * readSeconds / iterations;
    state.counters["build_ms"] = 1e3 * buildSeconds / iterations;
    state.counters["build_per_reads"] = buildSeconds / readSeconds;
    state.counters["rows"] = rowCount;
}
BENCHMARK(BM_BuildAgainstReads)
    ->ArgNames({"rows", "nesting"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 20}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// How the build time grows with the number of rows at a fixed nesting of 20.
void BM_BuildGrowthAtNesting20(benchmark::State& state) {
    const int rowCount = static_cast<int>(state.range(0));
    const long stepID = BenchModel::instance().step(rowCount, 20);
    for (auto _ : state) {
        CSharedParallelBlockStructure structure(stepID);
        benchmark::DoNotOptimize(structure.m_parallelBlockList.getSize());
    }
    state.SetComplexityN(rowCount);
}
BENCHMARK(BM_BuildGrowthAtNesting20)
    ->RangeMultiplier(2)
    ->Range(1 << 10, 1 << 17)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Times, in each iteration and side by side, the plain build of the
// operation-level list and lint at the operation level, which is the same
// build with the lint observer watching every rule it applies; args: rows,
// nesting. Each side is timed until what it made is freed, as lint frees
// the list it builds within its own time. The benchmark's time is the
// plain build's.
void BM_BuildWithAndWithoutObserver(benchmark::State& state) {
    const int rowCount = static_cast<int>(state.range(0));
    const long stepID = BenchModel::instance().step(rowCount, static_cast<int>(state.range(1)));
    double plainSeconds = 0;
    double observedSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            CSharedParallelBlockStructure structure(stepID);
            benchmark::DoNotOptimize(structure.m_parallelBlockList.getSize());
        }
        const double plain = secondsSince(start);
        state.SetIterationTime(plain);
        plainSeconds += plain;

        start = std::chrono::steady_clock::now();
        {
            Array<CRowFinding> findings;
            CStepLint::lintStep(stepID, CRowFinding::Level::Operation, findings);
            benchmark::DoNotOptimize(findings.getSize());
        }
        observedSeconds += secondsSince(start);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = 1e3 * plainSeconds / iterations;
    state.counters["observed_ms"] = 1e3 * observedSeconds / iterations;
    state.counters["observed_per_plain"] = observedSeconds / plainSeconds;
}
BENCHMARK(BM_BuildWithAndWithoutObserver)
    ->ArgNames({"rows", "nesting"})
    ->ArgsProduct({{1000, 100000}, {0, 20}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Times, side by side, lint of both levels and what a caller does to get
// both lists: the constructor's build and the unit-procedure-level build;
// args: rows, and whether every flat block gives a finding (1) or the step
// has none (0). Each side is timed until what it made is freed (the
// findings; the structure with both lists), as lint frees the lists it
// builds within its own time. The benchmark's time is the lint's.
void BM_LintAgainstBuild(benchmark::State& state) {
    const int rowCount = static_cast<int>(state.range(0));
    const long stepID = BenchModel::instance().step(rowCount, 20, state.range(1) == 0);
    double lintSeconds = 0;
    double buildSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            Array<CRowFinding> findings;
            CStepLint::lintStep(stepID, CRowFinding::Level::Both, findings);
            benchmark::DoNotOptimize(findings.getSize());
        }
        const double lint = secondsSince(start);
        state.SetIterationTime(lint);
        lintSeconds += lint;

        start = std::chrono::steady_clock::now();
        {
            CSharedParallelBlockStructure structure(stepID);
            structure.buildUpParallelBlockList(stepID);
            benchmark::DoNotOptimize(structure.m_upParallelBlockList.getSize());
        }
        buildSeconds += secondsSince(start);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["lint_ms"] = 1e3 * lintSeconds / iterations;
    state.counters["build_ms"] = 1e3 * buildSeconds / iterations;
    state.counters["lint_per_build"] = lintSeconds / buildSeconds;
}
BENCHMARK(BM_LintAgainstBuild)
    ->ArgNames({"rows", "findings"})
    ->ArgsProduct({{1000, 100000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Times, side by side, lint with its fixes (every finding's candidate edits
// applied to a copy of the rows and read again both ways) and plain lint of
// both levels, on the same step; args: rows, and whether every flat block
// gives a finding (1) or the step has none (0). Each side is timed until
// what it made is freed. The benchmark's time is that of lint with fixes.
void BM_LintWithFixesAgainstLint(benchmark::State& state) {
    const int rowCount = static_cast<int>(state.range(0));
    const long stepID = BenchModel::instance().step(rowCount, 20, state.range(1) == 0);
    double adviceSeconds = 0;
    double lintSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            Array<CRowFinding> findings;
            CStepAdvice::adviseStep(stepID, CRowFinding::Level::Both, findings);
            benchmark::DoNotOptimize(findings.getSize());
        }
        const double advice = secondsSince(start);
        state.SetIterationTime(advice);
        adviceSeconds += advice;

        start = std::chrono::steady_clock::now();
        {
            Array<CRowFinding> findings;
            CStepLint::lintStep(stepID, CRowFinding::Level::Both, findings);
            benchmark::DoNotOptimize(findings.getSize());
        }
        lintSeconds += secondsSince(start);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["fixes_ms"] = 1e3 * adviceSeconds / iterations;
    state.counters["lint_ms"] = 1e3 * lintSeconds / iterations;
    state.counters["fixes_per_lint"] = adviceSeconds / lintSeconds;
}
BENCHMARK(BM_LintWithFixesAgainstLint)
    ->ArgNames({"rows", "findings"})
    ->ArgsProduct({{1000, 100000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Lint with fixes of a step of single-branch blocks, one finding each, whose
// fixes that take out only a block's End Parallel leave it open to the end
// of the step: the time per block stays flat as the blocks grow (it grew
// with the square of the blocks before such an edit's reads widened by
// doubling, and was cubic before they stopped at the most rows checked).
void BM_AdviceOfSingleBranchBlocks(benchmark::State& state) {
    const long blocks = state.range(0);
    std::vector<zrdataio::StoredRow> rows;
    for (long block = 1; block <= blocks; ++block) {
        rows.push_back({"Start Parallel", 100000 + block, false});
        rows.push_back({"Series", -1, false});
        rows.push_back({"Operation", block, false});
        rows.push_back({"End Parallel", -1, false});
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(zradvice::adviseRows(rows, CRowFinding::Level::Both).size());
        seconds += secondsSince(start);
    }
    state.counters["us_per_block"] =
        1e6 * seconds / (static_cast<double>(blocks) * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AdviceOfSingleBranchBlocks)
    ->ArgName("blocks")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
