// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <ostream>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

// The tool's JSON output in one place: every document is an object that
// carries the version of its layout under "schema", is written as one line,
// and never stops the tool on text that is not UTF-8. A command offers
// --json by saying so; the tool refuses --json for every other command.
namespace zrtool {

// The layout version of the tool's JSON documents; raised when a field
// changes meaning or goes away (new fields keep it).
constexpr int kJsonSchema = 1;

// The layout version of `ask`'s documents, which give each answer as typed
// values beside its line.
constexpr int kAskJsonSchema = 2;

// A new JSON document: an object holding only "schema", the version of its
// layout.
nlohmann::json jsonDocument(int schema = kJsonSchema);

// Writes `document` on one line followed by a newline and flushes. Bytes that
// are not UTF-8 (a name kept in a legacy code page) come out as U+FFFD, so
// the output is always valid JSON.
void printJson(std::ostream& out, const nlohmann::json& document);

// Marks `command` as one that honours --json, and names the section of
// docs/json.md that shows its layout at the end of its help ("JSON: see
// docs/json.md#batchml-list"); a footer the command sets after this
// replaces that line.
void offerJson(CLI::App& command);

// The section of docs/json.md on the command's layout: its name, after its
// parents' but the tool's ("batchml-list").
std::string jsonSection(const CLI::App& command);

// Whether `command` honours --json.
bool offersJson(const CLI::App& command);

}  // namespace zrtool
