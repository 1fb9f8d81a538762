// SPDX-License-Identifier: Apache-2.0
// Appending to the library's Array, which grows by a fixed 10 slots, against
// std::vector, which grows geometrically.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/Array.h"

namespace {

// Each pass starts without storage, so 1000 elements cost 100 growth steps and 100000 cost 10000.
// Freeing the array is timed too.
void BM_ArrayAdd(benchmark::State& state) {
    const long count = state.range(0);
    for (auto _ : state) {
        Array<long> array;
        for (long i = 0; i < count; ++i) {
            array.add(i);
        }
        // The checked access needs at least one element; an empty array would show the message
        // box.
        benchmark::DoNotOptimize(&array[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_VectorPushBack(benchmark::State& state) {
    const long count = state.range(0);
    for (auto _ : state) {
        std::vector<long> vector;
        for (long i = 0; i < count; ++i) {
            vector.push_back(i);
        }
        benchmark::DoNotOptimize(vector.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

// Both benchmarks take the same sizes, so their rates compare directly.
BENCHMARK(BM_ArrayAdd)->Arg(1000)->Arg(100000);
BENCHMARK(BM_VectorPushBack)->Arg(1000)->Arg(100000);
