#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace zrtool {

// What is wrong with a command line that the parser refused, for the one
// error line after the tool's and the command's names: an unknown command or
// option is named, with the known names nearest to it; other errors keep the
// parser's own words.
std::string usageErrorText(const CLI::App& app, const CLI::ParseError& error);

}  // namespace zrtool
