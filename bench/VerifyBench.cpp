// SPDX-License-Identifier: Apache-2.0
// verify on large charts: a sound, well-nested chart of 10,000 steps,
// decided by its structure and, side by side, by exploring its states; and
// a chart of 1,000 steps in 20 concurrent branches that is not well nested,
// explored up to the state limit, with the states explored per second and
// the memory the exploration takes at the limit.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "batchml/BatchmlWriter.h"
#include "chart/RecipeTree.h"
#include "verify/ChartVerify.h"

#include "StepTrees.h"

namespace {

using zrchart::NodeKind;
using zrchart::RecipeTree;

zrbatchml::BatchmlFile parsed(const std::string& text) {
    zrbatchml::BatchmlFile file;
    if (!zrbatchml::BatchmlFile::parse(text, "bench", file).ok()) {
        throw std::runtime_error("the bench chart does not read");
    }
    return file;
}

// One parallel block of 20 branches of 500 operations: 10,000 steps whose
// states no exploration holds (500^20), decided by the structure alone.
RecipeTree wideTree() {
    RecipeTree tree;
    const int block = tree.addBlock(RecipeTree::kStep, NodeKind::ParallelBlock, 1000000);
    long id = 1;
    for (int b = 0; b < 20; ++b) {
        const int branch = tree.addBranch(block);
        for (int i = 0; i < 500; ++i) {
            tree.addItem(branch, NodeKind::Operation, id++);
        }
    }
    return tree;
}

const zrbatchml::BatchmlFile& wideChart() {
    static const zrbatchml::BatchmlFile file = [] {
        std::string xml;
        std::vector<std::string> notes;
        zrbatchml::writeBatchml({{1, wideTree()}}, xml, notes);
        return parsed(xml);
    }();
    return file;
}

const zrbatchml::BatchmlFile& soundChart() {
    static const zrbatchml::BatchmlFile file = [] {
        std::string xml;
        std::vector<std::string> notes;
        zrbatchml::writeBatchml({{1, zrbench::mixedStepTree(10000)}}, xml, notes);
        return parsed(xml);
    }();
    return file;
}

std::string linkText(const std::string& id, const std::vector<std::string>& from,
                     const std::vector<std::string>& to) {
    std::string text = "<Link><ID>" + id + "</ID>";
    for (const std::string& end : from) {
        text += "<FromID><FromIDValue>" + end + "</FromIDValue></FromID>";
    }
    for (const std::string& end : to) {
        text += "<ToID><ToIDValue>" + end + "</ToIDValue></ToID>";
    }
    return text + "</Link>";
}

// A fork into 20 branches of 49 steps each, joined at the end, where the
// first branch, halfway, chooses one of two transitions, each of which
// signals the second branch through a step that the second waits on before
// it goes on: sound, but not well nested (no block holds the signal, and it
// follows either alternative). 983 steps.
const zrbatchml::BatchmlFile& concurrentChart() {
    static const zrbatchml::BatchmlFile file = [] {
        constexpr int kBranches = 20;
        constexpr int kLength = 49;
        std::string logic =
            "<Step><ID>Begin</ID></Step><Step><ID>End</ID></Step>"
            "<Step><ID>Signal</ID></Step><Transition><ID>Fork</ID></Transition>"
            "<Transition><ID>Join</ID></Transition>";
        int links = 0;
        auto link = [&](const std::vector<std::string>& from, const std::vector<std::string>& to) {
            logic += linkText("L" + std::to_string(++links), from, to);
        };
        link({"Begin"}, {"Fork"});
        std::vector<std::string> firsts;
        std::vector<std::string> lasts;
        for (int b = 0; b < kBranches; ++b) {
            const std::string prefix = "B" + std::to_string(b) + "-";
            for (int s = 0; s < kLength; ++s) {
                const std::string step = prefix + std::to_string(s);
                logic += "<Step><ID>" + step + "</ID></Step>";
                if (s + 1 == kLength) {
                    continue;
                }
                const bool signals = s == kLength / 2 && b == 0;
                const bool waits = s == kLength / 2 && b == 1;
                std::vector<std::string> from{step};
                std::vector<std::string> to{prefix + std::to_string(s + 1)};
                if (waits || signals) {
                    (waits ? from : to).push_back("Signal");
                }
                for (const char* alternative :
                     signals ? std::vector<const char*>{"a", "b"} : std::vector<const char*>{""}) {
                    const std::string next = "T" + step + alternative;
                    logic += "<Transition><ID>" + next + "</ID></Transition>";
                    link(from, {next});
                    link({next}, to);
                }
            }
            firsts.push_back(prefix + "0");
            lasts.push_back(prefix + std::to_string(kLength - 1));
        }
        link({"Fork"}, firsts);
        link(lasts, {"Join"});
        link({"Join"}, {"End"});
        return parsed("<BatchInformation><MasterRecipe><ID>MR</ID><ProcedureLogic>" + logic +
                      "</ProcedureLogic></MasterRecipe></BatchInformation>");
    }();
    return file;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The sound chart by its structure, and the same chart explored, in each
// iteration one after the other.
void BM_SoundChartByStructureAndExplored(benchmark::State& state) {
    const zrbatchml::ProcedureChart& chart = soundChart().charts().at(0);
    zrverify::VerifyOptions exploring;
    exploring.byStructure = false;
    double structureSeconds = 0;
    double exploreSeconds = 0;
    size_t states = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        zrverify::VerifyResult result;
        if (!zrverify::verifyChart(chart, {}, result).ok() || !result.decidedByStructure) {
            state.SkipWithError("the chart is not decided by its structure");
            return;
        }
        structureSeconds += secondsSince(start);
        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        if (!zrverify::verifyChart(chart, exploring, result).ok() ||
            result.verdict != zrverify::Verdict::Sound) {
            state.SkipWithError("the chart does not explore as sound");
            return;
        }
        exploreSeconds += secondsSince(start);
        states = result.statesExplored;
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["steps"] = static_cast<double>(chart.steps.size());
    state.counters["structure_ms"] = structureSeconds / iterations * 1e3;
    state.counters["explore_ms"] = exploreSeconds / iterations * 1e3;
    state.counters["explore_per_structure"] = exploreSeconds / structureSeconds;
    state.counters["states"] = static_cast<double>(states);
    state.counters["states_per_s"] = static_cast<double>(states) * iterations / exploreSeconds;
}
BENCHMARK(BM_SoundChartByStructureAndExplored)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The wide sound chart by its structure, and the building of its net alone,
// side by side.
void BM_WideSoundChartByStructure(benchmark::State& state) {
    const zrbatchml::ProcedureChart& chart = wideChart().charts().at(0);
    double netSeconds = 0;
    double verifySeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        zrverify::ChartNet net;
        if (!zrverify::ChartNet::fromChart(chart, net).ok()) {
            state.SkipWithError("the chart has no net");
            return;
        }
        netSeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        const zrverify::VerifyResult result = zrverify::verifyNet(net);
        verifySeconds += secondsSince(start);
        if (!result.decidedByStructure || result.verdict != zrverify::Verdict::Sound) {
            state.SkipWithError("the chart is not sound by its structure");
            return;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["steps"] = static_cast<double>(chart.steps.size());
    state.counters["net_ms"] = netSeconds / iterations * 1e3;
    state.counters["structure_ms"] = verifySeconds / iterations * 1e3;
    state.counters["structure_per_net"] = verifySeconds / netSeconds;
}
BENCHMARK(BM_WideSoundChartByStructure)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The chart that is not well nested, explored up to the limit given.
void BM_ConcurrentChartToTheLimit(benchmark::State& state) {
    const zrbatchml::ProcedureChart& chart = concurrentChart().charts().at(0);
    zrverify::VerifyOptions options;
    options.maxStates = static_cast<size_t>(state.range(0));
    zrverify::VerifyResult result;
    for (auto _ : state) {
        if (!zrverify::verifyChart(chart, options, result).ok() ||
            result.verdict != zrverify::Verdict::NotDecided) {
            state.SkipWithError(("the chart is decided within the limit: " +
                                 std::string(zrverify::verdictName(result.verdict)) + ", " +
                                 (result.findings.empty() ? "" : result.findings[0].message))
                                    .c_str());
            return;
        }
    }
    state.counters["steps"] = static_cast<double>(chart.steps.size());
    state.counters["states"] = static_cast<double>(result.statesExplored);
    state.counters["states_per_s"] = benchmark::Counter(
        static_cast<double>(result.statesExplored), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ConcurrentChartToTheLimit)
    ->Arg(100000)
    ->Arg(zrverify::kDefaultMaxStates)
    ->Unit(benchmark::kMillisecond);

// The peak resident memory of a child process that runs `work`, in KiB.
template <class Work>
long childPeakKiB(Work work) {
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return usage.ru_maxrss;
}

// The memory an exploration holds at the limit: the peak of a process that
// explores to it, less that of one that does nothing, both forked from here.
void BM_MemoryAtTheLimit(benchmark::State& state) {
    const zrbatchml::ProcedureChart& chart = concurrentChart().charts().at(0);
    zrverify::VerifyOptions options;
    options.maxStates = static_cast<size_t>(state.range(0));
    long extraKiB = 0;
    for (auto _ : state) {
        const long idle = childPeakKiB([] {});
        const long exploring = childPeakKiB([&] {
            zrverify::VerifyResult result;
            benchmark::DoNotOptimize(zrverify::verifyChart(chart, options, result).ok());
        });
        extraKiB = exploring - idle;
    }
    state.counters["states"] = static_cast<double>(options.maxStates);
    state.counters["MiB"] = static_cast<double>(extraKiB) / 1024;
    state.counters["bytes_per_state"] =
        static_cast<double>(extraKiB) * 1024 / static_cast<double>(options.maxStates);
}
BENCHMARK(BM_MemoryAtTheLimit)
    ->Arg(100000)
    ->Arg(zrverify::kDefaultMaxStates)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
