// SPDX-License-Identifier: Apache-2.0
// Importing a BatchML chart of 100,000 steps, against parsing the same file
// with pugixml alone. Each iteration times the import (the document read,
// the chart read as rows, the rows numbered) and then a plain parse of the
// same text; the benchmark's time is the import's, and the counters give
// the parse's time and the ratio of the two. The model store's write of the
// rows is not part of either.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "batchml/BatchmlWriter.h"
#include "batchml/RecipeImport.h"
#include "chart/RecipeTree.h"

#include "StepTrees.h"

namespace {

using zrchart::NodeKind;
using zrchart::RecipeTree;

// glibc moves the point at which it hands freed memory back to the system
// by the sizes the process frees, so that what one import frees changes what
// the next parse pays to fault its memory in again: hundreds of milliseconds
// on this file, depending on the order of frees rather than on the work.
// Fixed thresholds make the import and the plain parse get memory alike.
const bool kFixedMallocThresholds = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

const std::string& chartText() {
    static const std::string text = [] {
        std::string xml;
        std::vector<std::string> notes;
        zrbatchml::writeBatchml({{1, zrbench::mixedStepTree(100000)}}, xml, notes);
        return xml;
    }();
    return text;
}

void BM_ImportAgainstParse(benchmark::State& state) {
    const std::string& text = chartText();
    double parseSeconds = 0;
    double importSeconds = 0;
    size_t rows = 0;
    for (auto _ : state) {
        {
            const auto importStart = std::chrono::steady_clock::now();
            zrbatchml::BatchmlFile file;
            zrbatchml::ImportedRecipe recipe;
            if (!zrbatchml::BatchmlFile::parse(text, "bench", file).ok() ||
                !zrbatchml::importRecipe(file, {}, recipe).ok()) {
                state.SkipWithError("the chart does not import");
                return;
            }
            rows = recipe.rows.size();
            importSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - importStart)
                    .count();
            state.PauseTiming();
        }
        // The import's file and rows are gone before the plain parse, so
        // that each starts from the same heap; neither times the freeing of
        // what it made.
        const auto start = std::chrono::steady_clock::now();
        {
            pugi::xml_document document;
            const bool parsed = static_cast<bool>(document.load_buffer(
                text.data(), text.size(), pugi::parse_default | pugi::parse_doctype,
                pugi::encoding_auto));
            parseSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize(parsed);
        }
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["import_ms"] = importSeconds / iterations * 1e3;
    state.counters["parse_ms"] = parseSeconds / iterations * 1e3;
    state.counters["import_per_parse"] = importSeconds / parseSeconds;
}
BENCHMARK(BM_ImportAgainstParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The plain parse on its own, for the same text.
void BM_PugixmlParseAlone(benchmark::State& state) {
    const std::string& text = chartText();
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(text.data(), text.size(),
                                                      pugi::parse_default | pugi::parse_doctype,
                                                      pugi::encoding_auto));
    }
}
BENCHMARK(BM_PugixmlParseAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same with leaf texts kept in their elements, as the reader parses.
void BM_PugixmlParseAloneEmbedded(benchmark::State& state) {
    const std::string& text = chartText();
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(
            text.data(), text.size(),
            pugi::parse_default | pugi::parse_doctype | pugi::parse_embed_pcdata,
            pugi::encoding_auto));
    }
}
BENCHMARK(BM_PugixmlParseAloneEmbedded)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
