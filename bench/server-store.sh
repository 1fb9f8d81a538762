#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The model store on a PostgreSQL server against what it cannot do without,
# side by side on a cluster of its own listening on loopback:
#   - `zrshared ask -` of 10,000 questions on an 8,000-row step against one
#     prepared SELECT of the store version per question on a kept connection
#     (bench/AskServerFloor.cpp), and the same on a store file for scale;
#   - `zrshared import` of 100,000 rows against psql's COPY of the same rows
#     in one transaction, and the import's lint alone (--dry-run);
#   - `zrshared copy` of a model of 1,000,000 rows, file to server and back:
#     time and peak memory.
#
#   bench/server-store.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
tool=$build/tools/zrshared/zrshared
floor=$build/bench/ask_server_floor
inputs=$build/bench/ask_grid_inputs
runs=${ZR_BENCH_RUNS:-5}
bin=$(pg_config --bindir 2>/dev/null || true)
[[ -x $bin/initdb ]] || bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
work=$(mktemp -d)
as_server=()
if [[ $(id -u) -eq 0 ]]; then
    chown postgres "$work"
    as_server=(runuser -u postgres --)
fi
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
stop() {
    "${as_server[@]}" "$bin/pg_ctl" -D "$work/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap stop EXIT
"${as_server[@]}" "$bin/initdb" -D "$work/data" -A trust -U zrbench -E UTF8 --locale=C \
    --no-sync >/dev/null
"${as_server[@]}" "$bin/pg_ctl" -D "$work/data" -l "$work/server.log" -w \
    -o "-k $work -c listen_addresses=127.0.0.1 -p $port -c fsync=off" start >/dev/null
uri() { echo "postgresql://zrbench@127.0.0.1:$port/$1"; }
newdb() { psql -q "$(uri postgres)" -c "CREATE DATABASE $1"; uri "$1"; }

fastest() { awk -F, 'NR > 1 { print $7 }' "$1"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
seconds() { awk -v a="$1" 'BEGIN { printf "%.3f s", a }'; }

# ask -: 10,000 questions on a step of 8,000 rows.
"$inputs" 8000 0 "$work/ask-rows.txt" "$work/questions.txt"
ask=$(newdb ask)
"$tool" -q init "$ask"
"$tool" -q import "$ask" 1 "$work/ask-rows.txt"
"$tool" -q init "$work/ask.db"
"$tool" -q import "$work/ask.db" 1 "$work/ask-rows.txt"
hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$work/ask.csv" \
    "$floor '$ask' < $work/questions.txt > /dev/null" \
    "$tool --model '$ask' ask - < $work/questions.txt > /dev/null" \
    "$tool --model $work/ask.db ask - < $work/questions.txt > /dev/null" >/dev/null
mapfile -t ask_times < <(fastest "$work/ask.csv")
echo "ask - of 10,000 questions on 8,000 rows: floor $(seconds "${ask_times[0]}"), server $(seconds "${ask_times[1]}") ($(ratio "${ask_times[1]}" "${ask_times[0]}")x the floor), file $(seconds "${ask_times[2]}")"

# import of 100,000 rows against COPY of the same rows.
"$inputs" 100000 0 "$work/import-rows.txt" "$work/unused.txt"
awk '{ id = -1; type = $0; if (match($0, / -?[0-9]+$/)) { id = substr($0, RSTART + 1); type = substr($0, 1, RSTART - 1) } printf "1\t%d\t%s\t%s\t0\n", NR, id, type }' \
    "$work/import-rows.txt" >"$work/import-rows.copy"
imp=$(newdb import)
"$tool" -q init "$imp"
cat >"$work/copy.sql" <<SQL
BEGIN;
DELETE FROM text_recipe_rows WHERE step_id = 1;
\copy text_recipe_rows (step_id, position, row_id, row_type, hidden) FROM '$work/import-rows.copy'
COMMIT;
SQL
hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$work/import.csv" \
    "psql -q -v ON_ERROR_STOP=1 '$imp' -f $work/copy.sql" \
    "$tool -q import '$imp' 1 $work/import-rows.txt" \
    "$tool -q import '$imp' 1 $work/import-rows.txt --dry-run || true" >/dev/null
mapfile -t import_times < <(fastest "$work/import.csv")
echo "import of 100,000 rows: COPY $(seconds "${import_times[0]}"), import $(seconds "${import_times[1]}") ($(ratio "${import_times[1]}" "${import_times[0]}")x COPY), of which lint alone (--dry-run) $(seconds "${import_times[2]}")"

# copy of a model of 1,000,000 rows, file to server and back.
"$inputs" 1000000 0 "$work/big-rows.txt" "$work/unused.txt"
"$tool" -q init "$work/big.db"
"$tool" -q import "$work/big.db" 1 "$work/big-rows.txt" >/dev/null || [[ $? -eq 1 ]]
big=$(newdb big)
measure() {
    local label=$1
    shift
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null
    read -r elapsed peak <"$work/time.txt"
    echo "$label: $elapsed s, peak memory $((peak / 1024)) MiB"
}
measure "copy of 1,000,000 rows, file to server" "$tool" -q copy "$work/big.db" "$big"
rm -f "$work/big-back.db"
measure "copy of 1,000,000 rows, server to file" "$tool" -q copy "$big" "$work/big-back.db"
measure "copy of 1,000,000 rows, file to file" "$tool" -q copy "$work/big.db" "$work/big-copy.db"
echo "the copied model: $("$tool" --model "$big" steps)"
