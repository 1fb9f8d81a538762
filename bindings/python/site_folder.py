# SPDX-License-Identifier: Apache-2.0
"""Prints the folder, relative to an installation prefix, where this
interpreter looks for extension modules of that prefix.

    python3 site_folder.py PREFIX

The interpreter's own site folders come first: the first one under PREFIX
whose path there starts with lib (Debian's interpreter gives
lib/python3.X/dist-packages for /usr/local and lib/python3/dist-packages for
/usr; a virtual environment its lib/python3.X/site-packages). For any other
prefix, the platlib folder of the standard prefix layout, which the caller
puts on PYTHONPATH. Debian's default scheme is not asked for another prefix:
it adds local/ to the prefix given, meant for /usr alone.
"""
import os
import site
import sys
import sysconfig


def site_folders():
    folders = list(site.getsitepackages())
    folders.append(sysconfig.get_path("platlib"))
    return folders


def folder_under(prefix):
    for folder in site_folders():
        relative = os.path.relpath(os.path.normpath(folder), prefix)
        if relative.split(os.sep)[0].startswith("lib"):
            return relative
    layout = sysconfig.get_path(
        "platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
    return os.path.relpath(layout, prefix)


if __name__ == "__main__":
    print(folder_under(os.path.normpath(sys.argv[1])).replace(os.sep, "/"))
