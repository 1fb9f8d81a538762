# SPDX-License-Identifier: Apache-2.0
"""Model.ask keeps structures and answers between questions as the tool's
`ask -` does, and sees the store change exactly when `ask -` would."""
import os
import sqlite3

import pytest

import zrshared
from conftest import answer_line, make_model, tool

PARALLEL = "Start Parallel 5\nSeries\nOperation 8\nSeries\nOperation 9\nEnd Parallel\n"


@pytest.fixture
def store(tmp_path):
    return make_model(tmp_path / "kept", {1: "Start Parallel 100\nSeries\nOperation 1\n"
                                             "Operation 2\nSeries\nOperation 3\nEnd Parallel\n",
                                          2: "Operation 4\n"})


def test_kept_answers_equal_the_tools_batch(model, model_path):
    questions = [(7, "getSeries", (3,)), (7, "blocks-up", ()), (8, "blocks", ()),
                 (7, "getSeries", (3,)), (7, "getUpParallelBlockID", (300,)),
                 (7, "areTwoOperationsInParallel", (2, 4)), (8, "blocks", ()),
                 (9, "isParallelBlockInStep", ()), (7, "blocks-up", ())]
    lines = "".join(" ".join(map(str, [step, name, *args])) + "\n"
                    for step, name, args in questions)
    # The model holds no step 9: the batch's error line, and UsageError here.
    expected = tool("ask", "--model", model_path, "-", stdin=lines * 2,
                    statuses=(2,)).splitlines()
    answers = [answer_line(model, step, name, *args)
               for _ in range(2) for step, name, args in questions]
    assert answers == expected
    assert expected[7] == f"error: the model store {model_path} holds no step 9"


def test_a_commit_between_two_questions_shows_in_the_second(store):
    model = zrshared.Model(store)
    assert model.ask_text(1, "blocks") == "{[1, 2], [3]}"
    assert model.ask_text(1, "getSeries", 9) == "false"
    tool("import", store, "1", stdin=PARALLEL)
    assert model.ask_text(1, "blocks") == "{[8], [9]}"
    assert model.ask_text(1, "getSeries", 9) == "true [9] 0"
    assert model.ask_text(2, "blocks") == "empty"


def test_a_store_replaced_by_rename_shows(store, tmp_path):
    model = zrshared.Model(store)
    assert model.ask_text(1, "blocks") == "{[1, 2], [3]}"
    assert model.ask_text(2, "getPrevOpIDInSeries", 4) == "0"
    replacement = make_model(tmp_path / "replacement", {1: PARALLEL})
    os.replace(replacement, store)
    assert model.ask_text(1, "blocks") == "{[8], [9]}"
    with pytest.raises(zrshared.UsageError, match="holds no step 2$"):
        model.ask_text(2, "blocks")
    assert model.ask_text(1, "getParallelBlockID", 9) == "true 5"


def test_a_read_that_fails_raises_and_keeps_nothing(store, monkeypatch):
    monkeypatch.setenv("ZRDATAIO_BUSY_TIMEOUT_MS", "100")
    model = zrshared.Model(store)
    assert model.ask_text(1, "blocks") == "{[1, 2], [3]}"
    lock = sqlite3.connect(store, isolation_level=None)
    lock.execute("BEGIN EXCLUSIVE")
    try:
        for question in [(1, "blocks"), (1, "getSeries", 3)]:
            with pytest.raises(zrshared.StoreError, match="locked by another connection"):
                model.ask(*question)
    finally:
        lock.execute("ROLLBACK")
        lock.close()
    assert model.ask_text(1, "getSeries", 3) == "true [3] 0"
    assert model.ask_text(1, "blocks") == "{[1, 2], [3]}"


def test_models_of_one_store_and_of_others_keep_their_own_answers(store, tmp_path):
    first, second = zrshared.Model(store), zrshared.Model(store)
    other = zrshared.Model(make_model(tmp_path / "other", {1: PARALLEL}))
    for _ in range(2):
        assert first.ask_text(1, "blocks") == "{[1, 2], [3]}"
        assert other.ask_text(1, "blocks") == "{[8], [9]}"
        assert second.ask_text(1, "getSeries", 2) == "true [1, 2] 1"
        assert zrshared.Model.sample().ask_text(1, "getSeries", 103) == "true [102, 103] 1"
