// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include <CLI/CLI.hpp>

// Stored text (names, descriptions, tags, row types) as the text outputs
// show it: with its control bytes escaped as the error lines escape them
// ("\x1b[31m"), so that a stored ESC never reaches the terminal as one;
// with --raw, as stored. JSON output escapes them by its own rules.
namespace zrtool {

// Whether --raw was given; set once, after the command line is read.
void setRawText(bool raw);

// `text` as a text output shows it: control bytes escaped, or as it is
// with --raw.
std::string shown(const std::string& text);

// Marks `command` as one that prints stored text, and so honours --raw.
void offerRaw(CLI::App& command);

// Whether `command` honours --raw.
bool offersRaw(const CLI::App& command);

}  // namespace zrtool
