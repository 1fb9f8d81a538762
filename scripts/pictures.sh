#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Writes every picture kept in the tree anew with the built tool, after an
# intended change to what the pictures show:
#
#   - tests/tools/pictures/sample-step-N.svg: the SVG of each step of the
#     tool's built-in sample, which SamplePictures in
#     zrshared_chart_commands_test compares byte for byte;
#   - docs/pictures/: the README's pictures of the sample, on the library's
#     own layout.
#
#   bash scripts/pictures.sh BUILD_DIR
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
tool=$(cd "${1:?usage: pictures.sh BUILD_DIR}" && pwd)/tools/zrshared/zrshared
unset ZRDATAIO_MODEL  # the built-in sample

references=$source_dir/tests/tools/pictures
rm -f "$references"/sample-step-*.svg
for step in $("$tool" steps | sed -n 's/^step \([0-9]*\):.*/\1/p'); do
    "$tool" diagram "$step" -o "$references/sample-step-$step.svg"
done

"$tool" diagram 1 -o "$source_dir/docs/pictures/sample-step-1.png"
"$tool" diagram 2 --findings -o "$source_dir/docs/pictures/sample-step-2-findings.svg"
