#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# `zrshared diagram --format svg` (the library's own layout) against
# `zrshared rows` of the same step, and against the DOT text of `zrshared
# diagram` (the same read and findings, no layout), timed side by side by
# hyperfine, on a
# flat step of 100,000 operations and on a step of 100,000 parallel blocks
# nested in one another (each in the second branch of the one around it);
# then the peak memory of both commands on each step.
#
#   bench/chart-svg.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
tool=$build/tools/zrshared/zrshared
count=${ZR_CHART_ROWS:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v n="$count" 'BEGIN { for (i = 1; i <= n; ++i) print "Operation " i }' >"$work/flat.txt"
awk -v n="$count" 'BEGIN {
    for (i = 0; i < n; ++i) { print "Start Parallel " 1000000 + i; print "Series";
                              print "Operation " i + 1; print "Series" }
    print "Operation 0"
    for (i = 0; i < n; ++i) print "End Parallel" }' >"$work/deep.txt"
"$tool" --quiet init "$work/model.db"
"$tool" --quiet import "$work/model.db" 1 "$work/flat.txt"
"$tool" --quiet import "$work/model.db" 2 "$work/deep.txt"

model=(--model "$work/model.db")
hyperfine -N --style basic --warmup 1 --runs "${ZR_CHART_RUNS:-5}" \
    "$tool ${model[*]} diagram 1 --format svg" "$tool ${model[*]} rows 1" \
    "$tool ${model[*]} diagram 1" \
    "$tool ${model[*]} diagram 2 --format svg" "$tool ${model[*]} rows 2" \
    "$tool ${model[*]} diagram 2" \
    --export-csv "$work/times.csv" >/dev/null
awk -F, -v n="$count" 'NR > 1 { fastest[NR - 2] = $7 }
    END { split("flat,deep", name, ",")
          for (i = 0; i < 6; i += 3)
              printf "%s %d: svg %.0f ms, rows %.0f ms, dot %.0f ms; svg/rows %.2fx, " \
                     "svg/dot %.2fx\n", name[i / 3 + 1], n, fastest[i] * 1000,
                     fastest[i + 1] * 1000, fastest[i + 2] * 1000, fastest[i] / fastest[i + 1],
                     fastest[i] / fastest[i + 2] }' "$work/times.csv"

for step in 1 2; do
    for command in "diagram $step --format svg" "rows $step"; do
        /usr/bin/time -f "$command: peak %M KB" "$tool" "${model[@]}" $command >/dev/null
    done
done
