#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The PNG picture of the library's own layout (`zrshared diagram STEP
# --format png`: its SVG drawn by librsvg) against Graphviz's PNG of the same
# step (`--layout graphviz --format png`), timed side by side by hyperfine on
# a step of the built-in sample (1 unless given), with the own layout's SVG
# beside them. Then what librsvg would add to the start of every command if
# the tool linked it instead of loading it at the first PNG: `zrshared steps`
# against the same with librsvg preloaded.
#
#   bench/png-picture.sh BUILD_DIR [STEP]
set -euo pipefail

build=$(cd "$1" && pwd)
step=${2:-1}
tool=$build/tools/zrshared/zrshared
rsvg=$(pkg-config --variable=libdir librsvg-2.0)/librsvg-2.so.2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset ZRDATAIO_MODEL  # the built-in sample

hyperfine -N --style basic --warmup 3 --runs "${ZR_PNG_RUNS:-30}" \
    "$tool diagram $step --layout graphviz --format png -o $work/graphviz.png" \
    "$tool diagram $step --format png -o $work/grid.png" \
    "$tool diagram $step --format svg -o $work/grid.svg" \
    "env $tool steps" "env LD_PRELOAD=$rsvg $tool steps" \
    --export-csv "$work/times.csv" >/dev/null
# hyperfine's columns: command, mean, stddev, median, user, system, min, max.
awk -F, -v step="$step" 'NR > 1 { mean[NR - 2] = $2; fastest[NR - 2] = $7 }
    END { printf "step %s: graphviz png %.1f ms, grid png %.1f ms, grid svg %.1f ms (fastest); " \
                 "grid png / graphviz png %.2fx fastest, %.2fx mean\n", step,
                 fastest[0] * 1000, fastest[1] * 1000, fastest[2] * 1000,
                 fastest[1] / fastest[0], mean[1] / mean[0]
          printf "steps %.1f ms, with librsvg preloaded %.1f ms (fastest): %.2fx\n",
                 fastest[3] * 1000, fastest[4] * 1000, fastest[4] / fastest[3] }' "$work/times.csv"
