#pragma once

#include <string>

namespace zrtest {

// Runs a writer in a child process that starts a transaction on the SQLite
// file, writes enough to spill changed pages into the file itself, and is
// killed before it commits: the file is left with a hot journal beside it,
// as after a crash. Fails the test when no journal is left.
void killWriterMidTransaction(const std::string& path);

}  // namespace zrtest
