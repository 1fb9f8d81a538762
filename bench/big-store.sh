#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# What one step costs in a store that holds much else: `zrshared blocks` of a
# 16-row step in a store of that step alone, against the same step in a store
# that also holds a step of 300,000 rows, timed side by side by hyperfine;
# then the Python module's `Model.rows` of that step, 200 calls, in both
# stores. Given a second build folder, its tool and module are timed in the
# same runs.
#
#   bench/big-store.sh BUILD_DIR [BEFORE_BUILD_DIR]
set -euo pipefail

build=$(cd "$1" && pwd)
before=${2:+$(cd "$2" && pwd)}
inputs=$build/bench/ask_grid_inputs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tool=$build/tools/zrshared/zrshared
"$inputs" 16 0 "$work/small.txt" "$work/unused.txt"
"$inputs" 300000 0 "$work/large.txt" "$work/unused.txt"
for store in small big; do
    "$tool" --quiet init "$work/$store.db" >/dev/null
    "$tool" --quiet import "$work/$store.db" 1 <"$work/small.txt" >/dev/null
done
"$tool" --quiet import "$work/big.db" 2 <"$work/large.txt" >/dev/null

builds=("$build")
[[ -n $before ]] && builds+=("$before")
commands=()
for b in "${builds[@]}"; do
    commands+=("$b/tools/zrshared/zrshared --model $work/small.db blocks 1"
               "$b/tools/zrshared/zrshared --model $work/big.db blocks 1")
done
hyperfine -N --style basic --warmup 3 --runs "${ZR_BIG_STORE_RUNS:-30}" "${commands[@]}" \
    --export-csv "$work/times.csv" >/dev/null
awk -F, 'NR > 1 { fastest[NR - 2] = $7 }
    END { for (i = 0; i < NR - 1; i += 2)
              printf "%s: blocks of 16 rows, small store %.1f ms, with 300,000 other rows %.1f ms, ratio %.2fx\n",
                     i == 0 ? "after" : "before", fastest[i] * 1000, fastest[i + 1] * 1000,
                     fastest[i + 1] / fastest[i] }' "$work/times.csv"

for b in "${builds[@]}"; do
    label=$([[ $b == "$build" ]] && echo after || echo before)
    PYTHONPATH=$b/bindings/python /usr/bin/python3 - "$work" "$label" <<'PY'
import sys, time, zrshared
work, label = sys.argv[1], sys.argv[2]
best = {}
for store in ("small", "big"):
    model = zrshared.Model(f"{work}/{store}.db")
    times = []
    for _ in range(5):
        start = time.perf_counter()
        for _ in range(200):
            model.rows(1)
        times.append((time.perf_counter() - start) / 200)
    best[store] = min(times)
print(f"{label}: Python Model.rows of 16 rows, small store {best['small'] * 1e3:.3f} ms a call, "
      f"with 300,000 other rows {best['big'] * 1e3:.3f} ms, ratio {best['big'] / best['small']:.2f}x")
PY
done
