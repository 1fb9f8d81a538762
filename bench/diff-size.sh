#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# `zrshared diff` on three pairs of large steps, each pair differing by one
# row: 100,000 rows of flat blocks (ask_grid_inputs) with one operation's ID
# changed; one parallel block of two branches of 4,000 operations with one ID
# changed; parallel blocks nested 100,000 deep with the innermost operation's
# ID changed. Prints each command's time and peak memory (/usr/bin/time);
# given a second tool, times it on the same stores in the same run, each
# command cut off after ZR_DIFF_TIMEOUT seconds (default 120) or at
# ZR_DIFF_MEMORY_KB of address space (default 8,000,000), since the quadratic
# diff would take the shared machine's memory.
#
#   bench/diff-size.sh BUILD_DIR [BEFORE_TOOL]
set -euo pipefail

build=$(cd "$1" && pwd)
tool=$build/tools/zrshared/zrshared
before=${2:-}
limit=${ZR_DIFF_TIMEOUT:-120}
memory=${ZR_DIFF_MEMORY_KB:-8000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/ask_grid_inputs" 100000 0 "$work/flat-a.txt" "$work/unused.txt"
# The 50,000th row's operation gets a new ID.
awk 'NR >= 50000 && !done && /^Operation / { print "Operation 900000"; done = 1; next } { print }' \
    "$work/flat-a.txt" >"$work/flat-b.txt"
wide() {
    echo "Start Parallel 1"
    for branch in 0 1; do
        echo "Series"
        seq $((branch * 4000 + 1)) $((branch * 4000 + 4000)) | sed 's/^/Operation /'
    done
    echo "End Parallel"
}
wide >"$work/wide-a.txt"
sed 's/^Operation 1$/Operation 9001/' "$work/wide-a.txt" >"$work/wide-b.txt"
deep() {
    awk -v depth=100000 -v last="$1" 'BEGIN {
        for (level = 0; level < depth; ++level)
            printf "Start Parallel %d\nSeries\nOperation %d\nSeries\n", 1000000 + level, level + 1
        printf "Operation %d\n", last
        for (level = 0; level < depth; ++level) print "End Parallel"
    }'
}
deep 999999 >"$work/deep-a.txt"
deep 999998 >"$work/deep-b.txt"
for side in a b; do
    "$tool" --quiet init "$work/$side.db" >/dev/null
    step=1
    for shape in flat wide deep; do
        "$tool" --quiet import "$work/$side.db" $step <"$work/$shape-$side.txt" >/dev/null
        step=$((step + 1))
    done
done

tools=("$tool")
[[ -n $before ]] && tools+=("$before")
for t in "${tools[@]}"; do
    label=$([[ $t == "$tool" ]] && echo after || echo before)
    step=1
    for shape in "100,000 flat rows" "2 x 4,000 in parallel" "100,000 deep"; do
        status=0
        (ulimit -v "$memory" && /usr/bin/time -o "$work/time.txt" -f "%e s, peak %M KB" \
            timeout "$limit" "$t" diff "$work/a.db" "$work/b.db" $step >"$work/out.txt") ||
            status=$?
        if [[ $status -gt 1 ]]; then
            echo "$label: $shape: stopped (status $status) after $(tail -1 "$work/time.txt")"
        else
            echo "$label: $shape: $(tail -1 "$work/time.txt"), $(wc -l <"$work/out.txt") lines"
        fi
        step=$((step + 1))
    done
done
