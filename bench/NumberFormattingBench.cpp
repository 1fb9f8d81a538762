// SPDX-License-Identifier: Apache-2.0
// The library's number formatting and parsing against the C library's
// snprintf and strtod on the same values and texts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "variables/NumberFormatting.h"

namespace {

// A mix of whole, fixed-notation and exponent-notation values.
constexpr double kValues[] = {42.0, 2.5, -0.25, 0.0000012, 123456.7, 1e10, 272.15, 1.0 / 3.0};
// Same length as kValues, since kCount serves both arrays. The entry with blanks around 12.5 makes
// strtod skip a leading blank and stop before the trailing one.
constexpr const char* kTexts[] = {"42",       " 12.5 ", "-0.25",  "1.2e-6",
                                  "123456.7", "1e10",   "272.15", "0.33333333"};
// Eight, taken from kValues alone; a text added only to kTexts would be parsed but not counted in
// the reported rate.
constexpr int kCount = sizeof kValues / sizeof kValues[0];

void BM_ConvertToString(benchmark::State& state) {
    // Declared outside the loop, so that constructing the string is not timed.
    CString text;
    for (auto _ : state) {
        for (double value : kValues) {
            ConvertToString(value, text);
            benchmark::DoNotOptimize(text.GetString());
        }
    }
    // Each iteration handles the whole array, so the rate is per number, not per pass.
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Snprintf(benchmark::State& state) {
    char buffer[64];
    for (auto _ : state) {
        for (double value : kValues) {
            // Six decimals whatever the value: 0.0000012 gives 0.000001, and 1e10 gives the
            // longest text, 18 characters, well within the buffer.
            std::snprintf(buffer, sizeof buffer, "%f", value);
            benchmark::DoNotOptimize(buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_ConvertToDouble(benchmark::State& state) {
    CString message;
    for (auto _ : state) {
        for (const char* text : kTexts) {
            benchmark::DoNotOptimize(convertToDouble(text, message));
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_Strtod(benchmark::State& state) {
    for (auto _ : state) {
        for (const char* text : kTexts) {
            char* end = nullptr;
            benchmark::DoNotOptimize(std::strtod(text, &end));
            benchmark::DoNotOptimize(end);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

}  // namespace

BENCHMARK(BM_ConvertToString);
BENCHMARK(BM_Snprintf);
BENCHMARK(BM_ConvertToDouble);
BENCHMARK(BM_Strtod);
