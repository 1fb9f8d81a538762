// SPDX-License-Identifier: Apache-2.0
#include "InProcessTool.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <sstream>
#include <utility>

#include "Commands.h"
#include "ToolContext.h"

namespace zrtest {

int runInProcess(std::vector<std::string> words, const std::string& input) {
    std::string nowhere;
    return runInProcess(std::move(words), input, nowhere);
}

int runInProcess(std::vector<std::string> words, const std::string& input, std::string& out) {
    CLI::App app;
    // Must come before the commands are added, as CLI11 subcommands copy this setting when they
    // are created. It lets --model and the other shared options follow a command's name.
    app.fallthrough();
    zrtool::GlobalOptions options;
    zrtool::CommandAction action;
    zrtool::addEveryCommand(app, options, action);
    app.add_option("--model", options.modelPath);
    app.add_option("--materials", options.materialsPath);
    app.add_flag("-q,--quiet", options.quiet);
    // CLI11 takes the words of a vector from its back, so they go in reversed.
    std::reverse(words.begin(), words.end());
    app.parse(words);
    zrtool::setQuiet(options.quiet);
    std::ostringstream output;
    std::istringstream given(input);
    // Swapped only after parsing, so a parse error thrown above leaves the streams untouched.
    std::streambuf* const keptOut = std::cout.rdbuf(output.rdbuf());
    std::streambuf* const keptIn = std::cin.rdbuf(given.rdbuf());
    int status = 0;
    try {
        status = action();
    } catch (const zrtool::ToolError& error) {
        // A refusal becomes an exit status, as it would for a caller of the tool.
        status = error.status();
    }
    std::cout.rdbuf(keptOut);
    std::cin.rdbuf(keptIn);
    out = output.str();
    return status;
}

}  // namespace zrtest
