# SPDX-License-Identifier: Apache-2.0
"""Model(URI): a model store on a PostgreSQL server, answered as the same
model in a store file is, on a cluster of this test module's own."""
import glob
import os
import pwd
import shutil
import subprocess
import tempfile

import pytest

import zrshared
from conftest import RECIPE, answer_line, make_model, tool


def server_bin_dir():
    """The folder of initdb and pg_ctl, or None when they are missing."""
    found = shutil.which("pg_config")
    if found:
        folder = subprocess.run([found, "--bindir"], capture_output=True, text=True).stdout.strip()
        if os.path.exists(os.path.join(folder, "initdb")):
            return folder
    folders = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
    return os.path.dirname(folders[-1]) if folders else None


@pytest.fixture(scope="module")
def server():
    """A URI of the cluster's database postgres; the cluster listens on a
    unix socket in its temporary folder, run as postgres when root runs."""
    bin_dir = server_bin_dir()
    if bin_dir is None:
        pytest.skip("the PostgreSQL server's programs (initdb, pg_ctl) are not installed")
    folder = tempfile.mkdtemp(prefix="zrpg-")
    as_user = []
    if os.geteuid() == 0:
        user = pwd.getpwnam("postgres")
        os.chown(folder, user.pw_uid, user.pw_gid)
        as_user = ["runuser", "-u", "postgres", "--"]
    data = os.path.join(folder, "data")
    subprocess.run(as_user + [os.path.join(bin_dir, "initdb"), "-D", data, "-A", "trust",
                              "-U", "zrtest", "-E", "UTF8", "--locale=C", "--no-sync"],
                   check=True, capture_output=True)
    port = "5433"
    subprocess.run(as_user + [os.path.join(bin_dir, "pg_ctl"), "-D", data, "-l",
                              os.path.join(folder, "server.log"), "-w", "-o",
                              f"-k {folder} -c listen_addresses= -c fsync=off -p {port}",
                              "start"], check=True, capture_output=True)
    yield f"postgresql://zrtest@/postgres?host={folder}&port={port}"
    subprocess.run(as_user + [os.path.join(bin_dir, "pg_ctl"), "-D", data, "-m", "immediate",
                              "-w", "stop"], capture_output=True)
    shutil.rmtree(folder, ignore_errors=True)


def test_a_model_on_a_server_answers_as_the_same_model_in_a_file(server, tmp_path):
    path = make_model(tmp_path, {7: RECIPE, 8: "Operation 1\nOperation 2\n"})
    tool("copy", path, server)
    on_file = zrshared.Model(path)
    on_server = zrshared.Model(server)
    assert [(s.id, s.row_count) for s in on_server.steps()] == [(7, 19), (8, 2)]
    assert on_server.rows(7) == on_file.rows(7)
    assert on_server.blocks(7, "operation") == on_file.blocks(7, "operation")
    for question in [(7, "getSeries", 3), (7, "blocks"), (8, "getNextOpIDInSeries", 1),
                     (99, "blocks")]:
        # The answers name the store they come from.
        assert answer_line(on_server, *question) == answer_line(on_file, *question).replace(
            path, server)
    # Anyone's commit shows in the next answer.
    tool("import", server, "8", stdin="Operation 5\n")
    assert [row.id for row in on_server.rows(8)] == [5]
