#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Checks what libZRSharedClasses exports against the committed list
# abi/ZRSharedClasses.symbols (nm type and demangled name of every defined
# dynamic symbol), so that every change to the exported interface is made on
# purpose; checks that the plain functions are exported under their
# undecorated names, and that everything the sources mark for export leaves
# the library.
#
#   scripts/check-exports.sh [build folder]            check (default build/normal)
#   scripts/check-exports.sh --update [build folder]   rewrite the list from the build
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
update=0
if [ "${1:-}" = "--update" ]; then
    update=1
    shift
fi
build="${1:-$root/build/normal}"
library="$build/src/libZRSharedClasses.so"
list="$root/abi/ZRSharedClasses.symbols"

# The functions exported under their own, undecorated names.
plain_functions=(
    GetMaterialTag GetMaterialIDFromTag GetEquipmentTag GetEquipmentIDFromTag
    GetEquipmentStateName
    ConvertToString BuildStringNumber convertToGString convertToDouble precisionRound
    IsValidTemperature IsInValidPressure IsInValidNegPressure
)

if [ ! -e "$library" ]; then
    echo "check-exports: no $library; build first" >&2
    exit 2
fi

exported() {
    nm -D --defined-only -C "$library" | cut -d' ' -f2- | LC_ALL=C sort -u
}

if [ "$update" -eq 1 ]; then
    mkdir -p "$(dirname "$list")"
    {
        echo "# What libZRSharedClasses exports: nm type and demangled name of each defined"
        echo "# dynamic symbol. Written by scripts/check-exports.sh --update; a change here"
        echo "# is a change of the library's interface."
        exported
    } >"$list"
    echo "check-exports: wrote $list"
    exit 0
fi

status=0
actual="$(mktemp)"
trap 'rm -f "$actual"' EXIT
exported >"$actual"
if ! diff -u <(grep -v '^#' "$list") "$actual" --label "$list" --label "$library"; then
    echo "check-exports: the exported symbols differ from $list (- committed, + built)." >&2
    echo "If the change is meant, run scripts/check-exports.sh --update and commit the list." >&2
    status=1
fi

dynamic="$(nm -D --defined-only "$library" | cut -d' ' -f2-)"
everything="$(nm --defined-only "$library" 2>/dev/null | cut -d' ' -f2- || true)"
for name in "${plain_functions[@]}"; do
    if grep -qx "T $name" <<<"$dynamic"; then
        continue
    fi
    if grep -qE "^[tT] _Z${#name}${name}" <<<"$everything" \
        && ! grep -qE "^[tT] ${name}\$" <<<"$everything"; then
        echo "check-exports: $name has a decorated name; declare it between" \
             "ZRSHARED_C_BEGIN and ZRSHARED_C_END" >&2
        status=1
    elif grep -qE "^[tT] ${name}\$" <<<"$everything"; then
        echo "check-exports: $name is defined but not exported; mark it ZRSHARED_API" >&2
        status=1
    elif grep -qx "T $name" "$list"; then
        echo "check-exports: $name is no longer defined" >&2
        status=1
    else
        echo "check-exports: note: $name is not part of the library yet"
    fi
done

# What the sources mark for export, as strong definitions of the library's
# objects, must leave the library: the version script keeps local only what
# nobody marked (weak copies of templates and of other libraries' inline
# classes).
# The objects are those of the library's link line (Makefile generators).
link_line="$build/src/CMakeFiles/ZRSharedClasses.dir/link.txt"
if [ -f "$link_line" ]; then
    objects=()
    for word in $(<"$link_line"); do
        [[ "$word" == *.o ]] && objects+=("$build/src/$word")
    done
    marked="$(readelf -sW "${objects[@]}" \
        | awk '$5 == "GLOBAL" && $6 == "DEFAULT" && $7 != "UND" && ($4 == "FUNC" || $4 == "OBJECT") {print $8}' \
        | LC_ALL=C sort -u)"
    dropped="$(LC_ALL=C comm -23 <(echo "$marked") \
        <(nm -D --defined-only "$library" | awk '{print $3}' | LC_ALL=C sort -u) | c++filt | sort -u)"
    if [ -n "$dropped" ]; then
        echo "check-exports: marked for export but kept local by src/ZRSharedClasses.map:" >&2
        sed 's/^/    /' <<<"$dropped" >&2
        status=1
    fi
else
    echo "check-exports: note: no $link_line; the marked-for-export check is skipped"
fi

if [ "$status" -eq 0 ]; then
    echo "check-exports: exported interface as committed ($(wc -l <"$actual") symbols)"
fi
exit "$status"
