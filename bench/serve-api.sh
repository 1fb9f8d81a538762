#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The workbench's API against the commands it shares its code with, timed
# side by side by hyperfine on a step of 1,000 rows (166 parallel blocks of
# two described operations, and four operations): GET /api/steps/1/lint
# against `zrshared lint 1 --json`, GET /api/steps/1/chart against `zrshared
# diagram 1 --format svg`, and POST /api/steps/1/check of the step's text (its
# lint, chart and block lists in one answer) against `lint FILE --json` and
# `diagram --format svg` of a stored step together; each request made by one
# curl process, beside curl's fetch of a small page file, which is what HTTP
# and curl cost alone.
#
#   bench/serve-api.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
tool=$build/tools/zrshared/zrshared
work=$(mktemp -d)
server=
cleanup() {
    if [ -n "$server" ]; then
        kill -TERM "$server"
        wait "$server" || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

awk 'BEGIN {
    for (i = 0; i < 166; ++i) {
        print "Start Parallel " 9000 + i; print "Series"
        print "Operation " 2 * i + 1 ": Charge " i; print "Series"
        print "Operation " 2 * i + 2 ": Heat " i; print "End Parallel" }
    for (i = 1; i <= 4; ++i) print "Operation " 1000 + i }' >"$work/step.txt"
"$tool" --quiet init "$work/model.db"
"$tool" --quiet import "$work/model.db" 1 "$work/step.txt"
python3 -c 'import json, sys; print(json.dumps({"text": open(sys.argv[1]).read()}))' \
    "$work/step.txt" >"$work/check.json"

"$tool" --model "$work/model.db" serve --port 0 >"$work/url" &
server=$!
for _ in $(seq 100); do
    [ -s "$work/url" ] && break
    sleep 0.05
done
url=$(head -1 "$work/url")
base=${url%%/\?token=*}
token=${url##*token=}
# Each curl line as hyperfine takes it, without a shell.
auth="-H 'Authorization: Bearer $token'"
model="--model $work/model.db"

hyperfine -N --style basic --warmup 3 --runs "${ZR_SERVE_RUNS:-30}" \
    "curl -sf -o /dev/null $auth $base/static/app.css" \
    "curl -sf -o /dev/null $auth $base/api/steps/1/lint" \
    "$tool $model lint 1 --json" \
    "curl -sf -o /dev/null $auth $base/api/steps/1/chart" \
    "$tool $model diagram 1 --format svg -o $work/chart.svg" \
    "curl -sf -o /dev/null $auth -H 'Content-Type: application/json' -d @$work/check.json $base/api/steps/1/check" \
    "$tool $model lint $work/step.txt --json" \
    --export-csv "$work/times.csv" >/dev/null
# The rate bound of the server (50 a second, bursts of 100) is not reached:
# each run waits for the one before.
awk -F, 'NR > 1 { mean[NR - 2] = $2 * 1000 }
    END {
        printf "curl of a page file: %.1f ms\n", mean[0]
        printf "lint:  API %.1f ms, command %.1f ms: API/command %.2fx\n", mean[1], mean[2], mean[1] / mean[2]
        printf "chart: API %.1f ms, command %.1f ms: API/command %.2fx\n", mean[3], mean[4], mean[3] / mean[4]
        printf "check: API %.1f ms, lint FILE + diagram %.1f ms: API/commands %.2fx\n", mean[5], mean[6] + mean[4], mean[5] / (mean[6] + mean[4])
    }' "$work/times.csv"
