#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# How many Debian packages each set of scripts/install-deps.sh installs on a
# fresh system, and how much apt-get downloads for it, as the README gives
# them. apt-get simulates each install against a copy of this machine's
# package state that holds only what a minimal system has: the installed
# packages of priority required, the essential ones, apt, and what they
# depend on. Nothing is installed; no root needed.
#
#   scripts/count-packages.sh
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/archives/partial"

seeds="$(awk 'BEGIN { RS = "" }
    /\nStatus: install ok installed/ && (/\nPriority: required/ || /\nEssential: yes/) {
        match($0, /^Package: [^\n]+/); print substr($0, 10, RLENGTH - 9) }' /var/lib/dpkg/status)"
# shellcheck disable=SC2086
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances $seeds apt 2>/dev/null | grep -v '^[ <]' | sort -u >"$work/minimal"
awk -v names="$work/minimal" 'BEGIN { while ((getline n < names) > 0) keep[n] = 1; RS = ""; ORS = "\n\n" }
    /\nStatus: install ok installed/ { match($0, /^Package: [^\n]+/)
        if (substr($0, 10, RLENGTH - 9) in keep) print }' /var/lib/dpkg/status >"$work/status"
echo "a minimal system: $(grep -c '^Package:' "$work/status") packages"

apt_state=(-o Dir::State::status="$work/status" -o Dir::Cache::archives="$work/archives"
    -o Debug::NoLocking=1)
for set in tool test; do
    options=()
    [ "$set" = tool ] && options=(--no-install-recommends)
    mapfile -t packages < <(bash "$root/scripts/install-deps.sh" --list "$set")
    simulated="$(apt-get install --simulate "${apt_state[@]}" "${options[@]}" "${packages[@]}" 2>/dev/null)"
    count="$(grep -cE '^Inst \S+ \(' <<<"$simulated" || true)"
    sizes="$(apt-get install --assume-no "${apt_state[@]}" "${options[@]}" "${packages[@]}" 2>/dev/null || true)"
    download="$(sed -n 's/^Need to get \([0-9.,]* [kMG]*B\).*/\1/p' <<<"$sizes")"
    unpacked="$(sed -n 's/^After this operation, \([0-9.,]* [kMG]*B\).*/\1/p' <<<"$sizes")"
    echo "$set: $count packages, $download to download, $unpacked unpacked"
done
