#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the Debian packages of a set, running apt-get only when something
# is missing:
#
#   scripts/install-deps.sh tool          building and running the zrshared tool
#                                         (scripts/demo.sh)
#   scripts/install-deps.sh [test]        everything: the tool's set and what the
#                                         tests, checks, benchmarks, fuzz targets,
#                                         documentation and Python module need
#                                         (scripts/test.sh), then the browser
#                                         tests' npm packages (tests/browser)
#   scripts/install-deps.sh --list SET    print the set's packages, one a line
set -euo pipefail

# The build tools and the libraries that the tool links or loads (libpq for
# model stores on a PostgreSQL server, librsvg, which draws the PNG
# pictures), with help2man, which configuring the tool's manual page asks
# for. Installed without the packages they only recommend (gnupg, dbus,
# fakeroot, ...), which building and running the tool never use.
tool_packages=(
    build-essential cmake pkg-config help2man
    libsqlite3-dev libpq-dev libsodium-dev libpugixml-dev libgraphviz-dev libutf8proc-dev
    libcli11-dev nlohmann-json3-dev librsvg2-dev libcpp-httplib-dev
)
# The rest of scripts/test.sh: ccache, clang for the fuzz targets and
# clang-tidy, the test and benchmark frameworks, the programs the tool's tests
# call (sqlite3, dot, man, bash-completion, zsh, chromium), the PostgreSQL
# server that the model store's tests start a cluster of, Node.js and npm for
# the browser tests, Doxygen, gcovr, and the Python module with its tests and
# its packaging (a virtual environment, setuptools, wheel, python3 -m build).
test_packages=(
    ccache clang clang-tidy libclang-rt-14-dev
    sqlite3 postgresql libgtest-dev libgmock-dev libbenchmark-dev
    graphviz doxygen man-db bash-completion zsh chromium nodejs npm gcovr
    pybind11-dev python3-pybind11 python3-dev python3-pytest
    python3-venv python3-setuptools python3-wheel python3-build
)

usage() {
    echo "usage: install-deps.sh [--list] [tool|test]" >&2
    exit 2
}

list=0
if [ "${1:-}" = "--list" ]; then
    list=1
    shift
fi
[ $# -le 1 ] || usage
apt_options=()
case "${1:-test}" in
    tool)
        packages=("${tool_packages[@]}")
        apt_options=(--no-install-recommends)
        ;;
    test) packages=("${tool_packages[@]}" "${test_packages[@]}") ;;
    *) usage ;;
esac

if [ "$list" -eq 1 ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

# Whether the package is there. Debian packs npm apart from nodejs; a nodejs
# from elsewhere that has npm built in conflicts with that package, so an npm
# on PATH counts as installed.
installed() {
    if [ "$1" = npm ] && command -v npm >/dev/null; then
        return 0
    fi
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for package in "${packages[@]}"; do
    if ! installed "$package"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${apt_options[@]}" "${missing[@]}"
fi

# The browser tests' packages, as tests/browser/package-lock.json pins them.
# Playwright downloads no browser of its own: the tests drive Debian's chromium.
if [ "${1:-test}" = test ]; then
    (cd "$(dirname "$0")/../tests/browser" &&
        PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
