# SPDX-License-Identifier: Apache-2.0
"""A finding's fixes: their shape, and that the edit they describe is one the
rows can take and that clears the finding."""
import json

import pytest

import zrshared
from conftest import assert_lints_as_the_tool_does, make_model, tool

# A parallel block that no End Parallel closes.
UNCLOSED = "Start Parallel\nSeries\nOperation 1\nSeries\nOperation 2\n"

KINDS = ("keeps-chart", "changes-chart")


def recipe_line(row):
    """A row as the recipe text writes it: "TYPE[ ID][ (hidden)]"."""
    return row.type + (f" {row.id}" if row.id != -1 else "") + (" (hidden)" if row.hidden else "")


def rows_after(rows, fix):
    """The recipe lines of `rows` with the fix's changes made."""
    removed = {change.row for change in fix.changes if change.op == "remove"}
    after = [recipe_line(row) for row in rows if row.position not in removed]
    for change in fix.changes:
        if change.op == "add":
            after.insert(change.row - 1, recipe_line(change))
    return after


def assert_changes_fit_the_rows(changes, rows):
    assert changes and all(isinstance(change, zrshared.RowChange) for change in changes)
    ops = [change.op for change in changes]
    assert set(ops) <= {"remove", "add"}
    assert ops == sorted(ops, key=lambda op: op != "remove")  # removed rows first
    for op in ("remove", "add"):
        positions = [change.row for change in changes if change.op == op]
        assert positions == sorted(positions) and all(p >= 1 for p in positions)
    for change in changes:
        assert isinstance(change.type, str) and isinstance(change.id, int)
        assert isinstance(change.hidden, bool)
        if change.op == "remove":
            row = rows[change.row - 1]
            assert (row.type, row.id, row.hidden) == (change.type, change.id, change.hidden)


def assert_fix_shape(fix, rows):
    assert isinstance(fix, zrshared.Fix)
    assert fix.kind in KINDS
    for text in (fix.summary, fix.consequence, fix.diff):
        assert isinstance(text, str) and text
    assert fix.diff.endswith("\n")
    for texts in (fix.chart_changes, fix.lists_gain, fix.lists_lose):
        assert isinstance(texts, tuple) and all(isinstance(t, str) for t in texts)
    assert isinstance(fix.chart_change_count, int)
    assert fix.chart_change_count >= len(fix.chart_changes)
    assert (fix.kind == "keeps-chart") == (fix.chart_change_count == 0)
    assert isinstance(fix.changes, tuple)
    assert_changes_fit_the_rows(fix.changes, rows)


def assert_findings_carry_fixes(findings, rows):
    for finding in findings:
        assert isinstance(finding.fixes, tuple)
        assert finding.hint == (finding.fixes[0].summary if finding.fixes else "")
        kinds = [fix.kind for fix in finding.fixes]
        assert kinds == sorted(kinds, key=KINDS.index)  # those that keep the chart first
        for fix in finding.fixes:
            assert_fix_shape(fix, rows)


def error_codes(path, step):
    document = json.loads(tool("lint", "--model", path, "--json", str(step)))
    return {f["code"] for f in document["findings"] if f["severity"] == "error"}


def test_the_tuples_keep_the_finding_fields_and_append_the_fixes():
    assert zrshared.Finding._fields == (
        "row", "end_row", "type", "id", "code", "severity", "level", "message", "hint", "fixes")
    assert zrshared.Fix._fields == (
        "summary", "kind", "consequence", "diff", "changes", "chart_changes",
        "chart_change_count", "lists_gain", "lists_lose")
    assert zrshared.RowChange._fields == ("op", "row", "type", "id", "hidden")
    assert "fixes" in zrshared.Finding.__doc__ and "keeps-chart" in zrshared.Fix.__doc__


def test_an_unclosed_block_has_fixes_that_clear_it(tmp_path):
    path = make_model(tmp_path / "before", {1: UNCLOSED})
    model = zrshared.Model(path)
    rows = model.rows(1)
    findings = model.lint(1)
    unclosed = [f for f in findings if f.code == "unclosed-block"]
    assert [(f.row, f.end_row, f.severity) for f in unclosed] == [(1, 5, "error")]
    assert unclosed[0].fixes
    assert_findings_carry_fixes(findings, rows)
    assert_lints_as_the_tool_does(model, 1, "--model", path)
    before = error_codes(path, 1)
    for number, fix in enumerate(unclosed[0].fixes):
        fixed = make_model(tmp_path / f"fix{number}", {1: "\n".join(rows_after(rows, fix)) + "\n"})
        after = error_codes(fixed, 1)
        assert "unclosed-block" not in after and after <= before, fix.summary


@pytest.mark.parametrize("step", [7, 8])
def test_every_finding_of_a_model_carries_its_fixes(model, model_path, step):
    assert_findings_carry_fixes(model.lint(step), model.rows(step))
    assert_lints_as_the_tool_does(model, step, "--model", model_path)


def test_every_finding_of_the_sample_carries_its_fixes():
    sample = zrshared.Model.sample()
    for step in sample.steps():
        assert_findings_carry_fixes(sample.lint(step), sample.rows(step))
