#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the project and runs the whole test suite twice: once as built
# normally (g++), once built with address and undefined-behaviour sanitizers
# and instrumented for coverage, whose figures it prints (scripts/coverage.sh).
# The normal build's sources also pass clang-tidy with the checks of .clang-tidy.
# The normal build is also checked for its exported interface, installed into
# a temporary prefix and used from a separate consumer project (which also
# builds the project inside its own), the Python module's tests run against
# the module installed with cmake --install, with pip and from a wheel of
# python3 -m build, and its API documentation is built, free of Doxygen
# warnings. Then builds the fuzz targets with clang and runs each for a
# bounded time.
#
#   scripts/test.sh            everything
#   ZR_FUZZ_SECONDS=0 ...      skip the fuzz runs
#   ZR_JOBS=8 ...              build and test with 8 jobs (default: all cores)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh test
jobs="${ZR_JOBS:-$(nproc)}"
export ZR_JOBS="$jobs"
# Each target runs a short smoke run by default: the 14 targets run one after
# another, and the whole script stays well under an hour on two cores.
fuzz_seconds="${ZR_FUZZ_SECONDS:-15}"

configure_and_test() {
    local dir="$1"
    shift
    cmake -S . -B "$dir" -DZR_WERROR=ON "$@"
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

echo "== normal build and tests"
configure_and_test build/normal -DCMAKE_BUILD_TYPE=RelWithDebInfo

echo "== static checks"
# clang-tidy with the checks of .clang-tidy, over the compile commands of the
# normal build, on the sources of the libraries, the stand-ins and the tool
# (and the headers they include). The tests and benchmarks are left out: their
# idioms (copies kept on purpose, byte-wise comparisons, test macros) give
# findings about a test's intent rather than faults, and they would triple the
# time of this step.
run-clang-tidy -quiet -j "$jobs" -p build/normal "^$root/(base|platform|src|tools)/"

echo "== exported interface"
bash scripts/check-exports.sh build/normal

echo "== installed tree and a consumer of it"
bash tests/consumer/run.sh build/normal

echo "== the Python module installed, with pip and as a wheel"
bash tests/consumer/python.sh build/normal

echo "== API documentation"
cmake --build build/normal --target docs
# A comment that Doxygen cannot read is a fault in the interface's documentation.
if [ -s build/normal/docs/api/warnings.log ]; then
    cat build/normal/docs/api/warnings.log
    exit 1
fi

echo "== sanitizer build and tests, with coverage"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
# Memory that other projects' libraries loaded by the tool never free is not
# a leak of ours (see the file).
export LSAN_OPTIONS="suppressions=$root/tests/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The same build measures what the tests reach; gcov's counts of an earlier
# run are dropped first, so the figures are this run's.
find build/sanitize -name '*.gcda' -delete 2>/dev/null || true
configure_and_test build/sanitize -DCMAKE_BUILD_TYPE=Debug -DZR_SANITIZE=ON -DZR_COVERAGE=ON \
    -DZR_BUILD_BENCHMARKS=OFF

echo "== coverage"
bash scripts/coverage.sh build/sanitize

if [ "$fuzz_seconds" -gt 0 ]; then
    echo "== fuzz targets, ${fuzz_seconds}s each"
    CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZR_WERROR=ON -DZR_BUILD_FUZZERS=ON -DZR_BUILD_TESTS=OFF -DZR_BUILD_BENCHMARKS=OFF
    cmake --build build/fuzz -j "$jobs"
    for fuzzer in build/fuzz/fuzz/fuzz_*; do
        [ -x "$fuzzer" ] || continue
        name="$(basename "$fuzzer")"
        corpus="build/fuzz/corpus/$name"
        artifacts="build/fuzz/artifacts/$name"
        mkdir -p "$corpus" "$artifacts"
        seeds=()
        for kept in "fuzz/seeds/$name" "fuzz/regressions/$name" "fuzz/crashes/$name"; do
            [ -d "$kept" ] && seeds+=("$kept")
        done
        echo "-- $name"
        # What breaks a target is written to $artifacts; fuzz/README.md says
        # how it is kept.
        "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
            -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}"
    done
fi
echo "== all tests passed"
