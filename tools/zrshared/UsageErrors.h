// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace zrtool {

// What is wrong with a command line that the parser refused, for the one
// error line after the tool's and the command's names: an unknown command or
// option is named, with the known names nearest to it; other errors keep the
// parser's own words.
std::string usageErrorText(const CLI::App& app, const CLI::ParseError& error);

// What is wrong with `path` as the name of a model store or materials
// database, empty when nothing is: "-" is standard input or output wherever
// a file is named, and a database is never read from or written to a stream.
std::string storeFileProblem(const std::string& path);

// The check of storeFileProblem, for an option or argument that names one.
const CLI::Validator& storeFilePath();

}  // namespace zrtool
