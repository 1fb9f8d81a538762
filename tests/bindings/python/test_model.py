# SPDX-License-Identifier: Apache-2.0
"""The module's answers about a model, its errors, and its threads."""
import json
import os
import threading

import pytest

import zrshared
from conftest import answer_line, assert_lints_as_the_tool_does, make_model, tool


def test_steps_list_the_steps_with_rows(model):
    steps = model.steps()
    assert [(s.id, s.row_count) for s in steps] == [(7, 19), (8, 2)]
    assert repr(steps[1]) == "<zrshared.Step 8, 2 rows>"
    assert model.step(8).id == 8


def test_rows_are_named_tuples_in_text_order(model):
    rows = model.rows(7)
    assert len(rows) == 19
    assert rows[0] == (1, "Unit Procedure", 100, False, "")
    assert isinstance(rows[0], zrshared.Row)
    assert rows[12] == zrshared.Model.rows(model, 7)[12]
    assert (rows[12].position, rows[12].type, rows[12].id, rows[12].hidden) == (
        13, "Operation", 5, True)
    assert rows[3].id == -1  # a Series row has no ID


@pytest.mark.parametrize(
    "level, expected",
    [
        ("operation", [[[2, 3], [4]], []]),
        ("unit-procedure", [[], [[200], [300]]]),
        ("Unit-Procedure", [[], [[200], [300]]]),
    ],
)
def test_blocks_at_each_level(model, level, expected):
    assert model.blocks(7, level) == expected


def test_a_step_object_stands_for_its_id(model):
    step = model.step(7)
    assert model.blocks(step) == model.blocks(7)
    assert step.rows() == model.rows(7)
    assert step.lint() == model.lint(7)


def test_lint_gives_the_findings_of_the_rows(model):
    findings = model.lint(7)
    assert [(f.row, f.code, f.severity) for f in findings] == [
        (19, "surplus-end-parallel", "error")]
    assert findings[0].message == "this End Parallel closes no block: no Start Parallel is open here"
    assert model.lint(8) == []


def test_chart_is_the_tree_of_the_rows(model):
    tree = model.chart(7)
    assert tree["kind"] == "branch"
    kinds = [(n["kind"], n["id"]) for n in tree["children"]]
    assert kinds == [("unit-procedure", 100), ("operation", 1), ("parallel", 500),
                     ("parallel", 600), ("operation", 7)]
    branches = tree["children"][2]["children"]
    assert [[n["id"] for n in b["children"]] for b in branches] == [[2, 3], [4]]


def test_chart_of_a_step_nested_20000_deep_is_the_whole_tree(tmp_path):
    depth = 20000
    rows = "".join(f"Start Parallel {100000 + k}\nSeries\nOperation {k}\n"
                   for k in range(1, depth + 1)) + "End Parallel\n" * depth
    node = zrshared.Model(make_model(tmp_path, {1: rows})).chart(1)
    assert node["kind"] == "branch"
    for k in range(1, depth + 1):
        (block,) = node["children"][-1:]
        assert (block["kind"], block["id"], block["row"]) == ("parallel", 100000 + k, 3 * k - 2)
        (node,) = block["children"]
        assert (node["kind"], node["row"]) == ("branch", 3 * k - 1)
        assert [(n["kind"], n["id"]) for n in node["children"][:1]] == [("operation", k)]
    assert len(node["children"]) == 1


def test_ask_answers_as_the_tool_does(model):
    assert model.ask_text(7, "getSeries", 3) == "true [2, 3] 1"
    assert model.ask_text(7, "getUpParallelBlockID", 300) == "true 600"
    assert model.ask_text(7, "chart.tree").startswith("[Unit Procedure 100, Operation 1, Parallel 500")
    assert model.ask_text(7, "isOperationInParallelBlock", 7) == "false"
    assert set(zrshared.questions()) >= {"blocks", "getSeries", "chart.tree"}
    assert zrshared.questions()["areTwoOperationsInParallel"] == ["OP1", "OP2"]


def test_ask_gives_the_answer_as_typed_values(model):
    assert model.ask(7, "getSeries", 3) == {"found": True, "series": [2, 3], "position": 1}
    assert model.ask(7, "getSeries", 999) == {"found": False}
    assert model.ask(7, "getUpParallelBlockID", 300) == {"found": True, "blockID": 600}
    assert model.ask(7, "isOperationInParallelBlock", 7) == {"value": False}
    assert model.ask(7, "chart.tree")["tree"] == model.ask_text(7, "chart.tree")


def generated_questions():
    """Every question with arguments from the step's IDs, and IDs it lacks."""
    ids = [1, 2, 3, 4, 5, 7, 100, 200, 300, 500, 600, 700, 999, -1]
    for name, arguments in sorted(zrshared.questions().items()):
        if not arguments:
            yield name, ()
        for i, first in enumerate(ids):
            second = ids[(i * 5 + 3) % len(ids)]
            yield name, (first, second)[: len(arguments)]


def typed_answer(model, step, question, *args):
    """What `zrshared ask --json` gives for the question: Model.ask's dict
    as "answer", or the UsageError it raised as "error"."""
    try:
        return {"answer": model.ask(step, question, *args)}
    except zrshared.UsageError as error:
        return {"error": str(error)}


def test_ask_equals_the_tool_over_a_batch(model, model_path):
    questions = list(generated_questions())
    lines = "".join(
        " ".join(["7", name, *map(str, args)]) + "\n" for name, args in questions)
    lines += "".join(" ".join(["8", name, *map(str, args)]) + "\n" for name, args in questions)
    lines += "".join(" ".join(["9", name, *map(str, args)]) + "\n" for name, args in questions)
    # The model holds no step 9: each of its questions is an error alike.
    expected = tool("ask", "--model", model_path, "-", stdin=lines, statuses=(2,)).splitlines()
    answers = [answer_line(model, step, name, *args)
               for step in (7, 8, 9) for name, args in questions]
    assert len(answers) == len(expected) > 300
    assert answers == expected
    # The typed answers are those of `ask --json`, the same dicts, and step
    # 9's error is the one that Model.ask raises.
    documents = tool("ask", "--json", "--model", model_path, "-", stdin=lines,
                     statuses=(2,)).splitlines()
    typed = [typed_answer(model, step, name, *args)
             for step in (7, 8, 9) for name, args in questions]
    assert typed == [{key: value for key, value in json.loads(document).items()
                      if key in ("answer", "error")} for document in documents]


def test_the_sample_answers_as_the_tool_does():
    sample = zrshared.Model.sample()
    assert [s.id for s in sample.steps()] == [1, 2, 3, 4]
    for step in sample.steps():
        assert sample.ask_text(step, "blocks") == tool("ask", str(step.id), "blocks").strip()
        assert sample.ask_text(step, "blocks-up") == tool("ask", str(step.id), "blocks-up").strip()
    assert sample.rows(1)[1].description == "Charge water"


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda m: m.ask(7, "getSeries"), zrshared.UsageError, "the question is STEP getSeries OP"),
        (lambda m: m.ask(7, "getSeries", 1, 2), zrshared.UsageError,
         "the question is STEP getSeries OP"),
        (lambda m: m.ask(7, "getSerie", 1), zrshared.UsageError, "unknown question 'getSerie'"),
        (lambda m: m.ask(7, "getSeries", 2**31), zrshared.UsageError,
         "argument 2147483648 is not a whole number between -2147483648 and 2147483647"),
        (lambda m: m.rows(2**80), zrshared.UsageError,
         "STEP 1208925819614629174706176 is not a whole number between"),
        (lambda m: m.rows(9), zrshared.UsageError, "holds no step 9"),
        (lambda m: m.lint(9), zrshared.UsageError, "holds no step 9"),
        (lambda m: m.step(9), zrshared.UsageError, "holds no step 9"),
        (lambda m: m.blocks(7, "both"), zrshared.UsageError,
         "level 'both' is neither operation nor unit-procedure"),
        (lambda m: m.rows("7"), TypeError, ""),
        (lambda m: m.rows(7.0), TypeError, ""),
    ],
)
def test_bad_calls_raise_the_modules_errors(model, call, error, text):
    with pytest.raises(error) as raised:
        call(model)
    assert text in str(raised.value)
    if error is not TypeError:
        assert isinstance(raised.value, zrshared.Error)


def test_a_missing_or_damaged_store_is_refused(tmp_path):
    missing = tmp_path / "missing.db"
    with pytest.raises(zrshared.StoreError, match="cannot read the model store .*missing.db"):
        zrshared.Model(missing)
    assert not missing.exists()
    damaged = tmp_path / "damaged.db"
    damaged.write_bytes(b"not a model store at all" * 100)
    with pytest.raises(zrshared.StoreError, match="cannot read the model store"):
        zrshared.Model(str(damaged))
    assert damaged.read_bytes() == b"not a model store at all" * 100


def test_a_store_that_goes_away_raises_instead_of_answering(tmp_path):
    path = make_model(tmp_path, {1: "Operation 1\n"})
    opened = zrshared.Model(path)
    os.remove(path)
    with pytest.raises(zrshared.StoreError):
        opened.rows(1)
    assert not os.path.exists(path)


def test_two_models_with_the_same_step_keep_their_own_rows(tmp_path):
    first = zrshared.Model(make_model(tmp_path / "a", {1: "Start Parallel 9\nSeries\nOperation 1\nSeries\nOperation 2\nEnd Parallel\n"}))
    second = zrshared.Model(make_model(tmp_path / "b", {1: "Operation 5\n"}))
    sample = zrshared.Model.sample()
    for _ in range(3):
        assert first.ask_text(1, "blocks") == "{[1], [2]}"
        assert second.ask_text(1, "blocks") == "empty"
        assert sample.ask_text(1, "blocks") == "{[102, 103], [104]}, {[204], [205]}, {[202], [203], [206]}"
        assert [r.id for r in second.rows(1)] == [5]


def test_two_threads_on_two_models_answer_side_by_side(tmp_path):
    parallel = "Start Parallel 9\nSeries\nOperation 1\nSeries\nOperation 2\nEnd Parallel\n"
    models = [
        (zrshared.Model(make_model(tmp_path / "a", {1: parallel})), "{[1], [2]}"),
        (zrshared.Model(make_model(tmp_path / "b", {1: "Operation 5\n"})), "empty"),
    ]
    wrong = []

    def ask_many(model, expected):
        for _ in range(200):
            answer = model.ask_text(1, "blocks")
            if answer != expected:
                wrong.append(answer)
            model.lint(1)

    threads = [threading.Thread(target=ask_many, args=pair) for pair in models * 2]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert wrong == []


def test_where_gives_the_places_the_tool_prints(model, model_path):
    import json
    for step, item in [(7, 3), (7, 300), (7, 999), (8, 1)]:
        document = json.loads(tool("where", "--model", model_path, "--json", str(step), str(item)))
        assert model.where(step, item) == {
            "operation": document["operation"], "unitProcedure": document["unitProcedure"]}
    place = model.where(7, 300)["unitProcedure"]
    assert (place["blockID"], place["series"], place["position"]) == (600, [300], 0)
    assert model.where(7, 3)["operation"]["previousOperation"] == 2


def test_the_sample_lints_and_places_as_the_tool_does():
    import json
    sample = zrshared.Model.sample()
    for step in sample.steps():
        assert_lints_as_the_tool_does(sample, step.id)
    assert len(sample.lint(2)) == 6
    for item in (102, 104, 202, 300):
        document = json.loads(tool("where", "--json", "2", str(item)))
        assert sample.where(2, item) == {
            "operation": document["operation"], "unitProcedure": document["unitProcedure"]}
    assert sample.chart(1)["children"][0]["description"] == "Charge and react"


def test_the_stubs_name_what_the_module_has():
    import ast
    stubs = os.path.join(os.environ["ZR_SOURCE_DIR"], "bindings", "python", "zrshared.pyi")
    tree = ast.parse(open(stubs).read())
    classes = {node.name: {n.name for n in node.body if isinstance(n, ast.FunctionDef)}
               for node in tree.body if isinstance(node, ast.ClassDef)}
    functions = {node.name for node in tree.body if isinstance(node, ast.FunctionDef)}
    public = {name for name in dir(zrshared) if not name.startswith("_")}
    assert public == set(classes) | functions
    for name in ("Model", "Step", "Materials"):
        methods = {m for m in dir(getattr(zrshared, name)) if not m.startswith("__")}
        assert methods == classes[name] - {"__init__", "__index__"}, name
