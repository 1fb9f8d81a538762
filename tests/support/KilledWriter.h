// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

namespace zrtest {

// Runs a writer in a child process that starts a transaction on the SQLite
// file, writes enough to spill changed pages into the file itself, and is
// killed before it commits: the file is left with a hot journal beside it,
// as after a crash. Fails the test when no journal is left.
void killWriterMidTransaction(const std::string& path);

// Runs `argv` (the program first) in a child process that the system kills
// (SIGXFSZ) as soon as it writes a file past `bytes`, as a writer killed in
// the middle of its write; its standard output goes nowhere. Fails the test
// unless the child was killed so.
void killProgramMidWrite(const std::vector<std::string>& argv, long bytes);

}  // namespace zrtest
