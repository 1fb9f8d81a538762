#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need.
# Runs apt-get only when something is missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache clang clang-tidy libclang-rt-14-dev
    libsqlite3-dev sqlite3 libsodium-dev libutf8proc-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libcli11-dev nlohmann-json3-dev graphviz libgraphviz-dev doxygen
    help2man man-db bash-completion zsh
    chromium
    libpugixml-dev
    pybind11-dev python3-pybind11 python3-dev python3-pytest
    gcovr
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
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
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi
