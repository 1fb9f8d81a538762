// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

namespace zrtest {

// Runs a command of the tool in this process, as the tool's own parsing
// would, with `input` as its standard input; gives its exit status. Its
// standard output goes nowhere. For tests that watch what the command does
// through the libraries of this process (the calls it makes, the files it
// writes).
int runInProcess(std::vector<std::string> words, const std::string& input = "");

// The same, keeping the command's standard output in `out`.
int runInProcess(std::vector<std::string> words, const std::string& input, std::string& out);

}  // namespace zrtest
