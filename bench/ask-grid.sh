#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The ask grid: `zrshared ask -` answering 10,000 questions about one step,
# against the freshness floor (bench/AskFloor.cpp) on the same questions, at
# 16 to 8,000 rows (or those ZR_GRID_ROWS names) and 0 to 20 blocks nested
# right after operations, timed side by side by hyperfine. Prints a Markdown
# table of the tool's time over the floor's (fastest run of each). Given a
# second build folder, its tool is timed in the same runs, and each cell
# shows "before -> after".
#
#   bench/ask-grid.sh BUILD_DIR [BEFORE_BUILD_DIR]
#   ZR_GRID_ROWS="8000 100000" bench/ask-grid.sh BUILD_DIR   # other row counts
set -euo pipefail

build=$(cd "$1" && pwd)
before=${2:+$(cd "$2" && pwd)}
tool=$build/tools/zrshared/zrshared
floor=$build/bench/ask_floor
inputs=$build/bench/ask_grid_inputs
runs=${ZR_GRID_RUNS:-5}
read -r -a row_counts <<<"${ZR_GRID_ROWS:-16 160 800 8000}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fastest run of each command, in the order given, from hyperfine's CSV.
fastest() {
    awk -F, 'NR > 1 { print $7 }' "$1"
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'
}

cell() {
    local rows=$1 nesting=$2 dir=$work/$1-$2
    mkdir -p "$dir"
    "$inputs" "$rows" "$nesting" "$dir/rows.txt" "$dir/questions.txt"
    "$tool" --quiet init "$dir/model.db" >/dev/null
    "$tool" --quiet import "$dir/model.db" 1 <"$dir/rows.txt" >/dev/null
    local commands=("$floor $dir/model.db < $dir/questions.txt > /dev/null"
                    "$tool --model $dir/model.db ask - < $dir/questions.txt > /dev/null")
    if [[ -n $before ]]; then
        commands+=("$before/tools/zrshared/zrshared --model $dir/model.db ask - < $dir/questions.txt > /dev/null")
    fi
    hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$dir/times.csv" \
        "${commands[@]}" >/dev/null
    mapfile -t times < <(fastest "$dir/times.csv")
    if [[ -n $before ]]; then
        echo "$(ratio "${times[2]}" "${times[0]}")x -> $(ratio "${times[1]}" "${times[0]}")x"
    else
        echo "$(ratio "${times[1]}" "${times[0]}")x"
    fi
}

nestings=(0 1 5 20)
echo "| rows \\ nesting | ${nestings[*]} |" | sed 's/ \([0-9]\+\)/ \1 |/g; s/| |/|/'
echo "|---|$(printf -- '---|%.0s' "${nestings[@]}")"
for rows in "${row_counts[@]}"; do
    line="| $rows |"
    for nesting in "${nestings[@]}"; do
        if (( 6 * nesting > rows )); then
            line+=" - |"
        else
            line+=" $(cell "$rows" "$nesting") |"
        fi
    done
    echo "$line"
done
