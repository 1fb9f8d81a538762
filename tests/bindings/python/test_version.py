# SPDX-License-Identifier: Apache-2.0
"""The module names the project's version, as the build's CMake project
gives it, and the tool agrees."""
import os
import re

import zrshared
from conftest import tool


def project_version():
    with open(os.path.join(os.environ["ZR_SOURCE_DIR"], "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(\s*ZRSharedClasses\s+VERSION\s+([0-9.]+)", f.read()).group(1)


def test_the_version_is_the_projects():
    assert zrshared.__version__ == project_version()


def test_the_tool_names_the_same_version():
    assert tool("--version").split() == ["zrshared", zrshared.__version__]
