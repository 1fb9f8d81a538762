# SPDX-License-Identifier: Apache-2.0
"""Materials lookups, the password, and the library's message boxes."""
import os
import sys
import warnings

import pytest

import zrshared
from conftest import PASSWORD


@pytest.fixture
def messages():
    got = []
    previous = zrshared.set_message_handler(got.append)
    yield got
    zrshared.set_message_handler(previous)


def test_tags_and_ids_are_looked_up(materials_path):
    materials = zrshared.Materials(materials_path)
    assert [materials.tag(1), materials.tag(2), materials.tag(3)] == ["Water", "Ethyl acetate", None]
    assert [materials.id("Ethyl acetate"), materials.id("Steam")] == [2, None]


def test_the_password_argument_opens_and_is_kept_nowhere(locked_path, monkeypatch, messages):
    monkeypatch.delenv("ZR_MATERIALS_DB_PASSWORD", raising=False)
    materials = zrshared.Materials(locked_path, password=PASSWORD)
    assert materials.tag(1) == "Water"
    assert "ZR_MATERIALS_DB_PASSWORD" not in os.environ
    assert PASSWORD not in repr(materials)
    assert not any(PASSWORD in str(value) for value in vars(type(materials)).values())
    assert messages == []


def test_the_password_comes_from_the_environment(locked_path, monkeypatch):
    monkeypatch.setenv("ZR_MATERIALS_DB_PASSWORD", PASSWORD)
    assert zrshared.Materials(locked_path).id("Water") == 1
    assert os.environ["ZR_MATERIALS_DB_PASSWORD"] == PASSWORD


@pytest.mark.parametrize("lookup", [lambda m: m.tag(1), lambda m: m.id("Water")])
def test_a_wrong_password_raises_and_its_messages_reach_the_handler(
        locked_path, monkeypatch, messages, lookup):
    monkeypatch.delenv("ZR_MATERIALS_DB_PASSWORD", raising=False)
    materials = zrshared.Materials(locked_path, password="wrong")
    with pytest.raises(zrshared.StoreError, match="cannot read the materials table of"):
        lookup(materials)
    assert messages == ["Not a valid password.", "Can't open the Material table!"]
    assert not any(PASSWORD in text or "wrong" in text for text in messages)


@pytest.mark.filterwarnings("ignore::zrshared.LibraryMessage")
@pytest.mark.parametrize("argument, setting, reason", [
    (None, None, "it needs a password: give the password argument or set "
                 "ZR_MATERIALS_DB_PASSWORD"),
    ("", None, "it needs a password: give the password argument or set "
               "ZR_MATERIALS_DB_PASSWORD"),
    ("wrong", None, "the password given is not the database's password"),
    (None, "wrong", "the password given is not the database's password"),
], ids=["none", "empty argument", "wrong argument", "wrong setting"])
def test_a_missing_password_and_a_wrong_one_are_told_apart(
        locked_path, monkeypatch, argument, setting, reason):
    if setting is None:
        monkeypatch.delenv("ZR_MATERIALS_DB_PASSWORD", raising=False)
    else:
        monkeypatch.setenv("ZR_MATERIALS_DB_PASSWORD", setting)
    materials = zrshared.Materials(locked_path, password=argument)
    with pytest.raises(zrshared.StoreError) as failed:
        materials.tag(1)
    assert str(failed.value) == f"cannot read the materials table of {locked_path}: {reason}"


def test_messages_are_warnings_by_default(locked_path, monkeypatch):
    monkeypatch.delenv("ZR_MATERIALS_DB_PASSWORD", raising=False)
    materials = zrshared.Materials(locked_path, password="wrong")
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        with pytest.raises(zrshared.StoreError):
            materials.tag(1)
    assert [(w.category, str(w.message)) for w in caught] == [
        (zrshared.LibraryMessage, "Not a valid password."),
        (zrshared.LibraryMessage, "Can't open the Material table!")]


def test_a_handler_that_raises_does_not_hide_the_store_error(locked_path, monkeypatch):
    monkeypatch.delenv("ZR_MATERIALS_DB_PASSWORD", raising=False)
    materials = zrshared.Materials(locked_path, password="wrong")

    def refuse(text):
        raise RuntimeError(text)

    reported = []
    monkeypatch.setattr(sys, "unraisablehook", lambda raised: reported.append(raised.exc_value))
    previous = zrshared.set_message_handler(refuse)
    try:
        with pytest.raises(zrshared.StoreError):
            materials.tag(1)
    finally:
        zrshared.set_message_handler(previous)
    assert [str(error) for error in reported] == [
        "Not a valid password.", "Can't open the Material table!"]


def test_a_handler_that_raises_after_the_call_raises_from_it(locked_path, monkeypatch):
    monkeypatch.delenv("ZR_MATERIALS_DB_PASSWORD", raising=False)
    materials = zrshared.Materials(locked_path, password="wrong")
    reported = []
    monkeypatch.setattr(sys, "unraisablehook", lambda raised: reported.append(raised.exc_value))
    previous = zrshared.set_message_handler(lambda text: 1 / 0)
    try:
        with pytest.raises(ZeroDivisionError):
            materials.id("Water")  # the lookup itself answers; its messages reach the handler
    finally:
        zrshared.set_message_handler(previous)
    assert [type(error) for error in reported] == [ZeroDivisionError]


def test_a_missing_database_or_a_folder_is_refused(tmp_path):
    with pytest.raises(zrshared.StoreError, match="No such file or directory"):
        zrshared.Materials(tmp_path / "none.db")
    assert not (tmp_path / "none.db").exists()
    with pytest.raises(zrshared.StoreError, match="not a file"):
        zrshared.Materials(tmp_path)
