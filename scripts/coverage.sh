#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Lines and branches of base/, platform/, src/ and tools/ that the tests of a
# build instrumented with -DZR_COVERAGE=ON reached, measured by gcovr after
# the tests ran. Branches that only throw, and those the compiler made and no
# source line can take, are left out. Prints the totals, then each file
# below 97% of its lines or 90% of its branches.
#
#   scripts/coverage.sh BUILD_DIR
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
report="$build/coverage"
mkdir -p "$report"

gcovr --root "$root" "$build" \
    --filter "$root/base/" --filter "$root/platform/" --filter "$root/src/" \
    --filter "$root/tools/" \
    --exclude-throw-branches --exclude-unreachable-branches \
    --gcov-ignore-parse-errors \
    --json-summary "$report/summary.json" --txt "$report/files.txt" --print-summary \
    -j "$(nproc)" >"$report/totals.txt"
cat "$report/totals.txt" | grep -E "^(lines|branches):"

python3 - "$report/summary.json" "$root" <<'PY'
import json, sys
summary = json.load(open(sys.argv[1]))
below = [f for f in summary["files"]
         if f["line_percent"] < 97.0 or (f["branch_total"] and f["branch_percent"] < 90.0)]
print(f"files below 97% of lines or 90% of branches: {len(below)}")
for f in sorted(below, key=lambda f: f["line_percent"]):
    print(f"  {f['filename']}: lines {f['line_percent']:.1f}%, branches "
          f"{f['branch_percent'] if f['branch_total'] else 100.0:.1f}%")
PY
