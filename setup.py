# SPDX-License-Identifier: Apache-2.0
"""Builds the zrshared Python module with the project's CMake build, for pip
and python3 -m build (see pyproject.toml).

The wheel holds the module, its type stubs and the project's shared
libraries that it loads, in zrshared.libs/ beside it: the module finds them
there through its run path, and they find each other in their own folder.
The system libraries they use (SQLite, libsodium, Graphviz, pugixml) come
from Debian. ZR_CMAKE_ARGS adds options to the configure step;
CMAKE_BUILD_PARALLEL_LEVEL sets the number of build jobs.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))
LIBRARY_FOLDER = "zrshared.libs"


def project_version():
    """The version of the CMake project, which the module reports too."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"project\(\s*ZRSharedClasses\s+VERSION\s+([0-9.]+)", f.read())
    if not found:
        sys.exit("setup.py: no project(ZRSharedClasses VERSION ...) in CMakeLists.txt")
    return found.group(1)


class CMakeExtension(Extension):
    """An extension module that CMake builds; setuptools compiles nothing."""

    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    """Configures and builds the module's target, installs the Python
    component into a staging folder and copies it where setuptools packs
    the wheel."""

    def build_extension(self, ext):
        build = os.path.abspath(os.path.join(self.build_temp, "cmake"))
        staging = os.path.abspath(os.path.join(self.build_temp, "staging"))
        self.configure(build)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        run(["cmake", "--build", build, "--target", "zrshared_python", "-j", jobs])
        shutil.rmtree(staging, ignore_errors=True)
        run(["cmake", "--install", build, "--prefix", staging, "--component", "Python"])
        self.copy_staged(staging, os.path.abspath(self.get_ext_fullpath(ext.name)))

    def configure(self, build):
        run(["cmake", "-S", ROOT, "-B", build,
             "-DCMAKE_BUILD_TYPE=Release",
             f"-DPython3_EXECUTABLE={sys.executable}",
             "-DZR_BUILD_PYTHON=ON", "-DZR_BUILD_TESTS=OFF", "-DZR_BUILD_BENCHMARKS=OFF",
             "-DZR_BUILD_DOCS=OFF",
             # The module at the top of the wheel, the libraries in their folder.
             "-DZR_PYTHON_INSTALL_DIR=.", f"-DCMAKE_INSTALL_LIBDIR={LIBRARY_FOLDER}",
             *shlex.split(os.environ.get("ZR_CMAKE_ARGS", ""))])

    @staticmethod
    def copy_staged(staging, module_path):
        destination = os.path.dirname(module_path)
        modules = [name for name in os.listdir(staging) if name.startswith("zrshared.")
                   and name.endswith(".so")]
        if len(modules) != 1:
            sys.exit("setup.py: CMake built no Python module: are pybind11-dev and "
                     "python3-dev installed?")
        os.makedirs(destination, exist_ok=True)
        shutil.copyfile(os.path.join(staging, modules[0]), module_path)
        shutil.copyfile(os.path.join(staging, "zrshared.pyi"),
                        os.path.join(destination, "zrshared.pyi"))
        # Each library once, under the name it is loaded by (its SONAME link):
        # a wheel keeps no symbolic links.
        libraries = os.path.join(destination, LIBRARY_FOLDER)
        shutil.rmtree(libraries, ignore_errors=True)
        os.makedirs(libraries)
        staged = os.path.join(staging, LIBRARY_FOLDER)
        for name in sorted(os.listdir(staged)):
            if re.fullmatch(r"lib.+\.so\.[0-9]+", name):
                shutil.copyfile(os.path.join(staged, name), os.path.join(libraries, name))


def run(command):
    print("+", shlex.join(command), flush=True)
    subprocess.run(command, check=True)


setup(
    version=project_version(),
    ext_modules=[CMakeExtension("zrshared")],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
