#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# `zrshared blocks` on a step of 120,000 rows whose first 20,000 blocks are
# nested right after operations, against a flat step of as many rows, timed
# side by side by hyperfine; then the peak memory of `blocks` and
# `blocks --up` on a flat step of 100,000 rows. Given a second build folder,
# its tool is timed and measured in the same runs.
#
#   bench/blocks-depth.sh BUILD_DIR [BEFORE_BUILD_DIR]
set -euo pipefail

build=$(cd "$1" && pwd)
before=${2:+$(cd "$2" && pwd)}
tool=$build/tools/zrshared/zrshared
inputs=$build/bench/ask_grid_inputs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$inputs" 120000 20000 "$work/nested.txt" "$work/unused.txt"
"$inputs" 120000 0 "$work/flat.txt" "$work/unused.txt"
"$inputs" 100000 0 "$work/flat100k.txt" "$work/unused.txt"
"$tool" --quiet init "$work/model.db" >/dev/null
"$tool" --quiet import "$work/model.db" 1 <"$work/nested.txt" >/dev/null
"$tool" --quiet import "$work/model.db" 2 <"$work/flat.txt" >/dev/null
"$tool" --quiet import "$work/model.db" 3 <"$work/flat100k.txt" >/dev/null

tools=("$tool")
[[ -n $before ]] && tools+=("$before/tools/zrshared/zrshared")
commands=()
for t in "${tools[@]}"; do
    commands+=("$t --model $work/model.db blocks 1" "$t --model $work/model.db blocks 2")
done
hyperfine -N --style basic --warmup 1 --runs "${ZR_DEPTH_RUNS:-5}" "${commands[@]}" \
    --export-csv "$work/times.csv" >/dev/null
awk -F, 'NR > 1 { fastest[NR - 2] = $7 }
    END { for (i = 0; i < NR - 1; i += 2)
              printf "%s: nested 20,000 deep %.0f ms, flat %.0f ms, ratio %.2fx\n",
                     i == 0 ? "after" : "before", fastest[i] * 1000, fastest[i + 1] * 1000,
                     fastest[i] / fastest[i + 1] }' "$work/times.csv"

for t in "${tools[@]}"; do
    for level in "" "--up"; do
        /usr/bin/time -f "$t blocks $level, 100,000 rows: peak %M KB" \
            "$t" --model "$work/model.db" blocks $level 3 >/dev/null
    done
done
