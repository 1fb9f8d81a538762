# SPDX-License-Identifier: Apache-2.0
"""The example script that lints every step prints its table."""
import os
import subprocess
import sys

from conftest import RECIPE, make_model

SCRIPT = os.path.join(os.environ["ZR_SOURCE_DIR"], "examples", "python", "lint_steps.py")


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)


def test_the_table_has_a_line_per_step(tmp_path):
    path = make_model(tmp_path, {7: RECIPE, 8: "Operation 1\n"})
    done = run(path)
    assert done.returncode == 1, done.stderr
    assert done.stdout.splitlines() == [
        "  step   rows  errors  warnings  notes  codes",
        "     7     19       1         0      0  surplus-end-parallel",
        "     8      1       0         0      0  ",
    ]


def test_a_model_without_errors_ends_with_status_0(tmp_path):
    done = run(make_model(tmp_path, {3: "Operation 1\nOperation 2\n"}))
    assert (done.returncode, done.stdout.splitlines()[1:]) == (
        0, ["     3      2       0         0      0  "])


def test_a_missing_model_is_one_line_and_status_2(tmp_path):
    done = run(str(tmp_path / "none.db"))
    assert done.returncode == 2
    assert done.stdout == ""
    assert done.stderr.startswith("lint_steps: cannot read the model store ")
    assert len(done.stderr.splitlines()) == 1
