# SPDX-License-Identifier: Apache-2.0
"""Fixtures of the module's tests: model stores and materials databases made
with the tool in a temporary folder of each test."""
import json
import os
import subprocess

import pytest

import zrshared

TOOL = os.environ["ZRSHARED_TOOL"]

# A step with a parallel block of operations, one of unit procedures (their
# operations hidden), and an End Parallel that closes nothing, which lint
# reports.
RECIPE = """\
Unit Procedure 100
Operation 1
Start Parallel 500
Series
Operation 2
Operation 3
Series
Operation 4
End Parallel
Start Parallel 600
Series
Unit Procedure 200
Operation 5 (hidden)
Series
Unit Procedure 300
Operation 6 (hidden)
End Parallel
Operation 7
End Parallel 700
"""


def tool(*args, stdin=None, statuses=(0, 1)):
    """Runs the tool; returns its standard output, failing the test on a
    status other than those of `statuses` (by default 0, or 1 for a negative
    answer)."""
    done = subprocess.run([TOOL, *args], input=stdin, capture_output=True, text=True)
    assert done.returncode in statuses, done.stderr
    return done.stdout


def answer_line(model, step, question, *args):
    """The line of `zrshared ask -` for the question: Model.ask_text's
    answer, or "error: " and the UsageError it raised."""
    try:
        return model.ask_text(step, question, *args)
    except zrshared.UsageError as error:
        return f"error: {error}"


def make_model(folder, recipes):
    """A model store in `folder` with the steps of `recipes` (step ID to
    rows, one a line)."""
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(str(folder), "model.db")
    tool("init", path)
    for step, rows in recipes.items():
        tool("import", path, str(step), stdin=rows)
    return path


def printed_fix(fix):
    """A Fix as `zrshared lint --json` prints it."""
    return {"summary": fix.summary, "kind": fix.kind, "consequence": fix.consequence,
            "diff": fix.diff, "changes": [change._asdict() for change in fix.changes],
            "chartChanges": list(fix.chart_changes), "chartChangeCount": fix.chart_change_count,
            "listsGain": list(fix.lists_gain), "listsLose": list(fix.lists_lose)}


def assert_lints_as_the_tool_does(model, step, *tool_options):
    """The module's findings of the step are those `zrshared lint --json`
    prints, hints included, and so are their fixes once the tool prints
    them."""
    document = json.loads(tool("lint", *tool_options, "--json", str(step)))
    printed = document["findings"]
    findings = model.lint(step)
    assert [(f.row, f.end_row, f.code, f.severity, f.level, f.message, f.hint)
            for f in findings] == [
        (f["row"], f["endRow"], f["code"], f["severity"], f["level"], f["message"], f["hint"])
        for f in printed]
    for finding, shown in zip(findings, printed):
        if "fixes" in shown:
            assert [printed_fix(fix) for fix in finding.fixes] == shown["fixes"]


@pytest.fixture
def model_path(tmp_path):
    return make_model(tmp_path, {7: RECIPE, 8: "Operation 1\nOperation 2\n"})


@pytest.fixture
def model(model_path):
    return zrshared.Model(model_path)


# The password of the materials database of `locked_path`.
PASSWORD = "s3cret-for-this-test"


@pytest.fixture
def materials_path(tmp_path):
    path = str(tmp_path / "materials.db")
    csv = tmp_path / "materials.csv"
    csv.write_text("MaterialID,MaterialName\n1,Water\n2,Ethyl acetate\n")
    tool("materials", "init", path)
    tool("materials", "import", path, str(csv))
    return path


@pytest.fixture
def locked_path(materials_path):
    tool("materials", "set-password", materials_path, stdin=PASSWORD + "\n")
    return materials_path
