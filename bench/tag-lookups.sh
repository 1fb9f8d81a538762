#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The material lookups of `zrshared ask -`: 10,000 `material.id TAG` lines for
# the last of 100,000 materials, and 10,000 `material.tag ID` lines for the
# same material, against the lookup floor (bench/TagFloor.cpp: one kept,
# prepared, indexed query a line) on the same lines, timed side by side by
# hyperfine. Prints the tool's time over the floor's (fastest run of each).
# Given a second build folder, its tool is timed in the same runs, and each
# figure reads "before -> after".
#
#   bench/tag-lookups.sh BUILD_DIR [BEFORE_BUILD_DIR]
#   ZR_TAG_RUNS=20 bench/tag-lookups.sh build/dev     # more runs per command
set -euo pipefail

build=$(cd "$1" && pwd)
before=${2:+$(cd "$2" && pwd)}
tool=$build/tools/zrshared/zrshared
floor=$build/bench/tag_floor
runs=${ZR_TAG_RUNS:-10}
count=100000
questions=10000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 100,000 materials with IDs from 100000, named "Material 0" and on.
awk -v count="$count" 'BEGIN {
    print "MaterialID,MaterialName,Alias,CASCode,DataSource,Description,Cost,CostUOM"
    for (i = 0; i < count; ++i)
        printf "%d,Material %d,M%d,0000-00-0,Fenmarch Pure Components,A benchmark material,1.25,USD/kg\n",
               100000 + i, i, i
}' >"$work/materials.csv"
"$tool" --quiet materials init "$work/materials.db" >/dev/null
"$tool" --quiet materials import "$work/materials.db" "$work/materials.csv" >/dev/null

last=$((count - 1))
awk -v n="$questions" -v name="Material $last" 'BEGIN { for (i = 0; i < n; ++i) print "material.id " name }' \
    >"$work/id.txt"
awk -v n="$questions" -v id=$((100000 + last)) 'BEGIN { for (i = 0; i < n; ++i) print "material.tag " id }' \
    >"$work/tag.txt"

# The floor and the tool must give the same lines.
for kind in id tag; do
    if ! cmp -s <("$floor" "$work/materials.db" <"$work/$kind.txt") \
                <("$tool" --materials "$work/materials.db" ask - <"$work/$kind.txt"); then
        echo "tag-lookups: the tool and the floor answer material.$kind differently" >&2
        exit 1
    fi
done

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

for kind in id tag; do
    commands=("$floor $work/materials.db < $work/$kind.txt > /dev/null"
              "$tool --materials $work/materials.db ask - < $work/$kind.txt > /dev/null")
    if [[ -n $before ]]; then
        commands+=("$before/tools/zrshared/zrshared --materials $work/materials.db ask - < $work/$kind.txt > /dev/null")
    fi
    hyperfine --style none --warmup 2 --runs "$runs" --export-csv "$work/$kind.csv" \
        "${commands[@]}" >/dev/null
    mapfile -t times < <(awk -F, 'NR > 1 { print $7 }' "$work/$kind.csv")
    floorMs=$(awk -v t="${times[0]}" 'BEGIN { printf "%.1f", t * 1000 }')
    if [[ -n $before ]]; then
        echo "material.$kind: $(ratio "${times[2]}" "${times[0]}")x -> $(ratio "${times[1]}" "${times[0]}")x the floor (floor ${floorMs} ms)"
    else
        echo "material.$kind: $(ratio "${times[1]}" "${times[0]}")x the floor (floor ${floorMs} ms)"
    fi
done
