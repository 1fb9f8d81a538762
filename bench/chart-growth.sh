#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# How the time of `zrshared diagram --format svg` (the library's own layout)
# grows with the step: a flat step of N operations and a step of N parallel
# blocks nested in one another (as in chart-svg.sh), for N of 1,000, 10,000
# and 100,000 (or those of ZR_GROWTH_SIZES), all timed by hyperfine in one
# run with `zrshared rows` of the same steps beside them. Prints each time
# and the growth exponent: the slope of log(time) against log(N), fitted by
# least squares over all sizes and between the two largest (where the
# tool's start-up weighs least). Linear growth is 1.
#
#   bench/chart-growth.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
tool=$build/tools/zrshared/zrshared
sizes=(${ZR_GROWTH_SIZES:-1000 10000 100000})
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" --quiet init "$work/model.db"
commands=()
step=0
for n in "${sizes[@]}"; do
    awk -v n="$n" 'BEGIN { for (i = 1; i <= n; ++i) print "Operation " i }' >"$work/flat.txt"
    awk -v n="$n" 'BEGIN {
        for (i = 0; i < n; ++i) { print "Start Parallel " 1000000 + i; print "Series";
                                  print "Operation " i + 1; print "Series" }
        print "Operation 0"
        for (i = 0; i < n; ++i) print "End Parallel" }' >"$work/deep.txt"
    for shape in flat deep; do
        step=$((step + 1))
        "$tool" --quiet import "$work/model.db" "$step" "$work/$shape.txt"
        commands+=("$tool --model $work/model.db diagram $step --format svg"
                   "$tool --model $work/model.db rows $step")
    done
done

hyperfine -N --style basic --warmup 1 --runs "${ZR_GROWTH_RUNS:-5}" "${commands[@]}" \
    --export-csv "$work/times.csv" >/dev/null

# Rows of times.csv after its header: for each size, flat svg, flat rows,
# deep svg, deep rows; the fastest run is the seventh column.
awk -F, -v list="${sizes[*]}" '
    function slope(shape, column, from,    i, x, y, sx, sy, sxx, sxy, k) {
        for (i = from; i <= count; ++i) {
            x = log(size[i]); y = log(fastest[(i - 1) * 4 + shape * 2 + column])
            sx += x; sy += y; sxx += x * x; sxy += x * y; ++k
        }
        return (k * sxy - sx * sy) / (k * sxx - sx * sx)
    }
    NR > 1 { fastest[NR - 2] = $7 }
    END {
        count = split(list, size, " ")
        split("flat,deep", name, ",")
        for (i = 1; i <= count; ++i)
            for (shape = 0; shape < 2; ++shape)
                printf "%s %d: svg %.1f ms, rows %.1f ms, svg/rows %.2fx\n", name[shape + 1],
                       size[i], fastest[(i - 1) * 4 + shape * 2] * 1000,
                       fastest[(i - 1) * 4 + shape * 2 + 1] * 1000,
                       fastest[(i - 1) * 4 + shape * 2] / fastest[(i - 1) * 4 + shape * 2 + 1]
        for (shape = 0; shape < 2; ++shape)
            printf "%s growth exponent: svg %.2f (%.2f over the two largest), rows %.2f (%.2f)\n",
                   name[shape + 1], slope(shape, 0, 1), slope(shape, 0, count - 1),
                   slope(shape, 1, 1), slope(shape, 1, count - 1)
    }' "$work/times.csv"
