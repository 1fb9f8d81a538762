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

// Marks `command` as one that honours --json.
void offerJson(CLI::App& command);

// Whether `command` honours --json.
bool offersJson(const CLI::App& command);

}  // namespace zrtool
