#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The Python module as its users install it, its tests run against each copy
# installed, with nothing of the build tree on the path:
#
#   - cmake --install into a temporary prefix: the interpreter the build was
#     configured for imports it with PYTHONPATH=<prefix>/<its site folder>;
#     installed for /usr/local (into a staging folder, with DESTDIR), that
#     folder is one the interpreter searches with nothing set;
#   - pip install from the source folder into a virtual environment, offline;
#   - python3 -m build: a source distribution and a wheel built from it,
#     which installs into another virtual environment.
#
#   tests/consumer/python.sh <configured and built build folder>
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source_dir="$(cd "$here/../.." && pwd)"
build="$(cd "${1:?usage: python.sh <build folder>}" && pwd)"
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
python="$(cached Python3_EXECUTABLE)"
site="$(cached ZR_PYTHON_MODULE_INSTALL_DIR)"
configured_prefix="$(cached CMAKE_INSTALL_PREFIX)"
if [ -z "$site" ]; then
    echo "the build in $build made no Python module (pybind11-dev, python3-dev?)" >&2
    exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export CMAKE_BUILD_PARALLEL_LEVEL="${ZR_JOBS:-$(nproc)}"
# Nothing of the caller's Python settings, model store or materials database.
clean_env=(env -u PYTHONPATH -u PYTHONHOME -u PYTHONSTARTUP -u VIRTUAL_ENV -u LD_LIBRARY_PATH
    -u ZRDATAIO_MODEL -u ZR_MATERIALS_DB -u ZR_MATERIALS_DB_PASSWORD PYTHONDONTWRITEBYTECODE=1)

# Runs the module's tests with an interpreter, after checking that it imports
# the copy in the folder expected; the rest of the arguments go to env.
#   module_tests INTERPRETER FOLDER TOOL [NAME=VALUE...]
module_tests() {
    local interpreter="$1" folder="$2" tool="$3"
    shift 3
    (cd "$work" && "${clean_env[@]}" "$@" "$interpreter" - "$folder" "$source_dir" <<'PY'
import os, re, sys
import zrshared
folder, source = sys.argv[1:]
where = os.path.dirname(os.path.realpath(zrshared.__file__))
if where != os.path.realpath(folder):
    sys.exit(f"zrshared was imported from {where}, not from {folder}")
cmake = open(os.path.join(source, "CMakeLists.txt"), encoding="utf-8").read()
version = re.search(r"project\(\s*ZRSharedClasses\s+VERSION\s+([0-9.]+)", cmake).group(1)
if zrshared.__version__ != version:
    sys.exit(f"zrshared.__version__ is {zrshared.__version__!r}, not {version!r}")
print(f"zrshared {zrshared.__version__} from {where}")
PY
    )
    (cd "$work" && "${clean_env[@]}" "$@" ZRSHARED_TOOL="$tool" ZR_SOURCE_DIR="$source_dir" \
        "$interpreter" -m pytest -q -p no:cacheprovider "$source_dir/tests/bindings/python")
}

# Runs a command with its output in a log file, shown when it fails.
quietly() {
    local log="$1"
    shift
    "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "failed: $*" >&2; return 1; }
}

prefix="$work/prefix"
echo "-- installed with cmake --install: PYTHONPATH=<prefix>/$site"
cmake --install "$build" --prefix "$prefix" >/dev/null
module_tests "$python" "$prefix/$site" "$prefix/bin/zrshared" PYTHONPATH="$prefix/$site"

if [ "$configured_prefix" = /usr/local ]; then
    echo "-- installed for /usr/local: found with nothing set"
    staged="$work/staged"
    DESTDIR="$staged" cmake --install "$build" --prefix /usr/local --component Python >/dev/null
    "${clean_env[@]}" "$python" - "/usr/local/$site" <<'PY'
import sys
if sys.argv[1] not in sys.path:
    sys.exit(f"{sys.argv[1]} is not on the search path of {sys.executable}: {sys.path}")
PY
    # The component alone is whole: the module loads the libraries beside it.
    module_tests "$python" "$staged/usr/local/$site" "$prefix/bin/zrshared" \
        PYTHONPATH="$staged/usr/local/$site"
else
    echo "-- (configured for the prefix $configured_prefix: no check of /usr/local)"
fi

echo "-- pip install into a virtual environment, offline"
"$python" -m venv --system-site-packages "$work/venv"
quietly "$work/pip.log" "${clean_env[@]}" "$work/venv/bin/pip" install --no-build-isolation \
    --no-index --no-cache-dir "$source_dir"
venv_site="$("$work/venv/bin/python" -c 'import sysconfig; print(sysconfig.get_path("platlib"))')"
module_tests "$work/venv/bin/python" "$venv_site" "$prefix/bin/zrshared"

echo "-- python3 -m build, offline: a source distribution and a wheel from it"
quietly "$work/build.log" "${clean_env[@]}" "$python" -m build --no-isolation \
    --outdir "$work/dist" "$source_dir"
wheels=("$work"/dist/zrshared-*.whl)
sdists=("$work"/dist/zrshared-*.tar.gz)
if [ ! -f "${wheels[0]}" ] || [ ! -f "${sdists[0]}" ]; then
    echo "python3 -m build made no wheel or no source distribution:" >&2
    ls -l "$work/dist" >&2
    exit 1
fi
"$python" -m venv --system-site-packages "$work/wheel-venv"
quietly "$work/wheel.log" "${clean_env[@]}" "$work/wheel-venv/bin/pip" install --no-index \
    --no-cache-dir "${wheels[0]}"
(cd "$work" && "${clean_env[@]}" "$work/wheel-venv/bin/python" -c \
    'import zrshared; assert zrshared.Model.sample().steps(); print("zrshared", zrshared.__version__, "from the wheel")')
echo "-- Python module passed"
