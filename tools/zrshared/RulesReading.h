// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include <CLI/CLI.hpp>

// diagram's choice of reading: the chart (the default) or the row rules'
// block lists at a level, kept apart from the chart's own options.
namespace zrtool {

struct ReadingArguments {
    std::string reading;  // --reading: chart or rules
    std::string level;    // --level, of the rules' reading
};

// Adds --reading and --level to the command.
void addReadingOptions(CLI::App& command, ReadingArguments& arguments);

// Whether the rules' reading is asked for; throws ToolError for --level
// without it, or --findings (`labelFindings`, the chart's) with it.
bool drawsRules(const ReadingArguments& arguments, bool labelFindings);

// The rules' picture of the step in the format and layout asked for, as the
// chart's is drawn: DOT text, the library's own SVG ("grid"), or Graphviz's
// picture (false, with the reason in `error`, when it cannot be drawn).
bool drawRules(long stepID, const ReadingArguments& arguments, const std::string& format,
               const std::string& layout, std::string& content, std::string& error);

}  // namespace zrtool
