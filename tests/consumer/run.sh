#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs a built tree into a fresh temporary prefix and builds the consumer
# in this folder against the installed tree alone, once through
# find_package(ZRSharedClasses CONFIG) and once through pkg-config, then runs
# both builds with nothing but the installed files to load from. Then builds
# the same consumer with the project inside its own build (subproject/),
# through add_subdirectory and through FetchContent from the source folder.
#
#   tests/consumer/run.sh <configured and built build folder>
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
build="$(cd "${1:?usage: run.sh <build folder>}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
scratch="$work/scratch"
mkdir -p "$scratch"
cxx="${CXX:-c++}"
# The consumer names its own model store and materials database.
clean_env=(env -u LD_LIBRARY_PATH -u ZRDATAIO_MODEL -u ZR_MATERIALS_DB -u ZR_MATERIALS_DB_PASSWORD)

echo "-- installing into a temporary prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

library="$(find "$prefix" -name 'libZRSharedClasses.so.*.*' -type f | head -n 1)"
soname="$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')"
if [ "$soname" != "libZRSharedClasses.so.1" ]; then
    echo "unexpected SONAME '$soname' of $library" >&2
    exit 1
fi
libdir="$(dirname "$library")"
for link in libZRSharedClasses.so libZRSharedClasses.so.1; do
    [ -L "$libdir/$link" ] || { echo "missing $libdir/$link" >&2; exit 1; }
done

echo "-- consumer through find_package"
cmake -S "$here" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/cmake-build" >/dev/null
"${clean_env[@]}" "$work/cmake-build/consumer" "$scratch"

echo "-- consumer through pkg-config"
rm -rf "$scratch" && mkdir -p "$scratch"
pcdir="$(dirname "$(find "$prefix" -name zrsharedclasses.pc | head -n 1)")"
export PKG_CONFIG_PATH="$pcdir"
read -r -a cflags <<<"$(pkg-config --cflags zrsharedclasses)"
read -r -a libs <<<"$(pkg-config --libs zrsharedclasses)"
pc_libdir="$(pkg-config --variable=libdir zrsharedclasses)"
"$cxx" -std=c++17 -Wall -Wextra -Wshadow -Wconversion -Werror "${cflags[@]}" "$here/main.cpp" -o "$work/consumer-pc" \
    "${libs[@]}" -Wl,-rpath,"$pc_libdir"
"${clean_env[@]}" "$work/consumer-pc" "$scratch"

if [ -x "$prefix/bin/zrshared" ]; then
    echo "-- installed tool, its manual page and its bash completion"
    "${clean_env[@]}" "$prefix/bin/zrshared" --help >/dev/null
    warnings="$(MANPAGER=cat MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/zrshared.1" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || { echo "manual page warnings: $warnings" >&2; exit 1; }
    # bash-completion loads the script from the prefix's data folder on first use.
    loader=/usr/share/bash-completion/bash_completion
    if [ -r "$loader" ]; then
        XDG_DATA_DIRS="$prefix/share" BASH_COMPLETION_USER_DIR="$work/none" bash -c \
            "source $loader; __load_completion zrshared; complete -p zrshared" | grep -q _zrshared ||
            { echo "bash-completion did not load the installed completion" >&2; exit 1; }
    fi
fi
if [ -x "$prefix/bin/zrshared" ]; then
    echo "-- the installed example program"
    example="$(find "$prefix/share/doc" -type d -name step-blocks | head -n 1)"
    [ -n "$example" ] || { echo "no example program installed under share/doc" >&2; exit 1; }
    cmake -S "$example" -B "$work/example-build" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$work/example-build" >/dev/null
    rm -rf "$scratch" && mkdir -p "$scratch"
    "${clean_env[@]}" "$prefix/bin/zrshared" --quiet init "$scratch/example.db"
    printf '%s\n' "Operation 1" "Start Parallel 100" "Series" "Operation 2" "Series" \
        "Operation 3" "End Parallel" "Start Parallel 200" "Series" "Operation 4" "Series" \
        "Operation 5" "End Parallel" |
        "${clean_env[@]}" "$prefix/bin/zrshared" --quiet import "$scratch/example.db" 1
    shown="$("${clean_env[@]}" "$work/example-build/step-blocks" "$scratch/example.db" 1)"
    expected="block 100 (rows 2 to 7): [2] [3]
block 200 (rows 8 to 13): [4] [5]"
    if [ "$shown" != "$expected" ]; then
        printf 'the example program showed:\n%s\ninstead of:\n%s\n' "$shown" "$expected" >&2
        exit 1
    fi
fi
for include_as in add_subdirectory FetchContent; do
    echo "-- consumer with the project included through $include_as"
    rm -rf "$scratch" && mkdir -p "$scratch"
    cmake -S "$here/subproject" -B "$work/$include_as-build" -DZR_SOURCE_DIR="$source_dir" \
        -DZR_INCLUDE_AS="$include_as" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    # Everything the included project builds by default (the libraries, the
    # tool, its manual page) through add_subdirectory; the consumer alone,
    # and what it links, through FetchContent. Both without debugging
    # information, so that ccache gives the second build the first one's
    # objects.
    targets=()
    [ "$include_as" = FetchContent ] && targets=(--target consumer)
    cmake --build "$work/$include_as-build" -j "${ZR_JOBS:-$(nproc)}" "${targets[@]}" >/dev/null
    "${clean_env[@]}" "$work/$include_as-build/consumer" "$scratch"
done
echo "-- consumer passed"
