#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# From a clean clone: installs what is missing of what the tool needs (the
# build tools and the libraries it links: scripts/install-deps.sh tool),
# builds the zrshared tool alone into build/demo, quietly, and runs it on the
# sample model built into it: the steps, the rows and blocks of a step with
# parallel blocks, and where an operation of it stands.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh tool

# The build's output goes to a log, shown only by name when the build fails.
mkdir -p build/demo
log="$root/build/demo/build.log"
echo "building the zrshared tool in build/demo (log: build/demo/build.log) ..."
if ! { cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=Release \
        -DZR_BUILD_TESTS=OFF -DZR_BUILD_BENCHMARKS=OFF -DZR_BUILD_FUZZERS=OFF \
        -DZR_BUILD_DOCS=OFF -DZR_BUILD_PYTHON=OFF &&
    cmake --build build/demo -j "$(nproc)" --target zrshared; } >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "demo: the build failed; its whole output is in $log" >&2
    exit 1
fi
tool="$root/build/demo/tools/zrshared/zrshared"

# The built-in sample, whatever the caller's environment names.
unset ZRDATAIO_MODEL ZR_MATERIALS_DB

show() {
    echo
    echo "\$ zrshared $*"
    "$tool" "$@"
}

show steps

# The first step that holds a parallel block, and an operation of its first
# block (the second one listed, which has an operation before it).
step=""
for candidate in $("$tool" steps | sed -n 's/^step \(-\{0,1\}[0-9]*\):.*/\1/p'); do
    if [ "$("$tool" ask "$candidate" isParallelBlockInStep || true)" = "true" ]; then
        step="$candidate"
        break
    fi
done
if [ -z "$step" ]; then
    step="$("$tool" steps | sed -n '1s/^step \(-\{0,1\}[0-9]*\):.*/\1/p')"
fi
ids="$("$tool" blocks "$step" | grep -o -- '-\{0,1\}[0-9]\+' || true)"
operation="$(printf '%s\n' "$ids" | sed -n 2p)"
[ -n "$operation" ] || operation="$(printf '%s\n' "$ids" | sed -n 1p)"

show rows "$step"
show blocks "$step"
show blocks "$step" --up
if [ -n "$operation" ]; then
    show where "$step" "$operation"
fi
