// Benchmarks arrive with the change that builds this unit.
#include <benchmark/benchmark.h>
