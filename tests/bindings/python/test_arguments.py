# SPDX-License-Identifier: Apache-2.0
"""Paths and passwords as the module takes them: a path of any kind that
open() takes, converted as open() converts it, a NUL byte refused in a path
and in a password, and materials errors that give the tool's reason."""
import os
import pathlib
import subprocess

import pytest

import zrshared
from conftest import PASSWORD, TOOL, make_model


class BytesPath:
    """An os.PathLike whose path is bytes."""

    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return self.path


# Each kind of path that open() takes, made from a str path.
PATH_KINDS = {
    "str": lambda path: path,
    "bytes": os.fsencode,
    "pathlib": pathlib.Path,
    "bytes PathLike": lambda path: BytesPath(os.fsencode(path)),
}

OPENERS = {"Model": zrshared.Model, "Materials": zrshared.Materials}


@pytest.fixture
def files(tmp_path, materials_path):
    """A model store and a materials database, by the class that opens each."""
    return {"Model": make_model(tmp_path / "model", {3: "Operation 1\n"}),
            "Materials": materials_path}


def opens(opener, path):
    """What shows that the object opened the file that `files` made."""
    if opener is zrshared.Model:
        return [step.id for step in opener(path).steps()] == [3]
    return opener(path).tag(1) == "Water"


@pytest.mark.parametrize("kind", PATH_KINDS)
@pytest.mark.parametrize("name", OPENERS)
def test_a_path_of_each_kind_opens_the_file_and_names_it(files, name, kind):
    path = files[name]
    assert opens(OPENERS[name], PATH_KINDS[kind](path))
    assert repr(OPENERS[name](PATH_KINDS[kind](path))) == f"<zrshared.{name} {path}>"


@pytest.mark.parametrize("name", OPENERS)
def test_a_name_that_is_not_utf8_opens_as_bytes_or_as_os_fsdecode_gives_it(files, name):
    named = os.path.join(os.fsencode(os.path.dirname(files[name])), b"caf\xe9.db")
    os.rename(files[name], named)
    assert opens(OPENERS[name], named)
    assert opens(OPENERS[name], os.fsdecode(named))
    shown = named.decode("utf-8", "backslashreplace")
    assert repr(OPENERS[name](named)) == f"<zrshared.{name} {shown}>"


@pytest.mark.parametrize("kind", PATH_KINDS)
@pytest.mark.parametrize("name", OPENERS)
def test_a_nul_byte_in_a_path_is_refused_as_open_refuses_it(files, tmp_path, name, kind):
    # Cut at the NUL, the path would name the file that `files` made.
    path = PATH_KINDS[kind](files[name] + "\x00/../other.db")
    with pytest.raises(ValueError) as refused_by_open:
        open(path, "rb")
    with pytest.raises(ValueError) as refused:
        OPENERS[name](path)
    assert str(refused.value) == str(refused_by_open.value) == "embedded null byte"


@pytest.mark.parametrize("password", [
    PASSWORD + "\x00anything",
    "wrong\x00" + PASSWORD,
    PASSWORD.encode() + b"\x00",
])
def test_a_nul_byte_in_the_password_is_refused_before_it_is_handed_on(
        locked_path, monkeypatch, password):
    monkeypatch.delenv("ZR_MATERIALS_DB_PASSWORD", raising=False)
    opened = zrshared.Materials(locked_path, password=PASSWORD)
    with pytest.raises(ValueError, match="^embedded null byte$"):
        zrshared.Materials(locked_path, password=password)
    assert opened.tag(1) == "Water"  # the library still holds the password it had
    assert "ZR_MATERIALS_DB_PASSWORD" not in os.environ


def test_errors_name_a_path_as_the_file_system_spells_it(tmp_path):
    missing = os.path.join(os.fsencode(tmp_path), b"missing\xff.db")
    shown = missing.decode("utf-8", "backslashreplace")
    for opener in OPENERS.values():
        with pytest.raises(zrshared.StoreError) as refused:
            opener(missing)
        assert shown in str(refused.value) and "b'" not in str(refused.value)


def tool_error(path, password):
    """The error line of `zrshared --materials PATH material 1`, without the
    tool's prefix."""
    environment = dict(os.environ, ZR_MATERIALS_DB_PASSWORD=password)
    done = subprocess.run([TOOL, "--materials", path, "material", "1"], env=environment,
                          capture_output=True, text=True)
    assert done.returncode == 2, done.stdout
    prefix = "zrshared: material: "
    assert done.stderr.startswith(prefix) and done.stderr.endswith("\n")
    return done.stderr[len(prefix):-1]


def not_a_database(path):
    with open(path, "w") as file:
        file.write("not a database\n")


@pytest.mark.filterwarnings("ignore::zrshared.LibraryMessage")
@pytest.mark.parametrize("lookup", [lambda m: m.tag(1), lambda m: m.id("Water")],
                         ids=["tag", "id"])
@pytest.mark.parametrize("spoil, password", [
    pytest.param(not_a_database, PASSWORD, id="not a database"),
    pytest.param(os.remove, PASSWORD, id="removed after it was opened"),
    pytest.param(lambda path: None, "wrong", id="wrong password"),
])
def test_a_failed_lookup_gives_the_reason_the_tool_gives(locked_path, lookup, spoil, password):
    materials = zrshared.Materials(locked_path, password=password)
    spoil(locked_path)
    with pytest.raises(zrshared.StoreError) as failed:
        lookup(materials)
    # The module takes a password from its argument as well.
    expected = tool_error(locked_path, password).replace(
        "in ZR_MATERIALS_DB_PASSWORD", "in the password argument or ZR_MATERIALS_DB_PASSWORD")
    assert str(failed.value) == expected
    assert expected.startswith(f"cannot read the materials table of {locked_path}: ")


def test_the_library_texts_of_a_name_that_is_not_utf8_reach_python(tmp_path):
    named = os.path.join(os.fsencode(tmp_path), b"junk\xff.db")
    not_a_database(named)
    got = []
    previous = zrshared.set_message_handler(got.append)
    try:
        with pytest.raises(zrshared.StoreError, match=r"Unrecognized database format '.*junk\\xff"):
            zrshared.Materials(named).tag(1)
    finally:
        zrshared.set_message_handler(previous)
    assert any("junk\\xff.db" in text for text in got)
