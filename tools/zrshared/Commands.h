#pragma once

#include <functional>

#include <CLI/CLI.hpp>

#include "ToolContext.h"

// Each family of commands adds its subcommands to the tool. A subcommand that
// the command line chooses stores the work to run in `action`; the work
// returns the exit status and may throw ToolError.
namespace zrtool {

using CommandAction = std::function<int()>;

// init, import, steps, rows
void addModelCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// blocks, where, diagram
void addStructureCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// ask, one question or a conversation of them
void addAskCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// check, number, variables
void addValueCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// material, equipment, equipment-state, materials init/import/set-password
void addCatalogueCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// help [CMD...], the same text as CMD --help
void addHelpCommand(CLI::App& app, CommandAction& action);

}  // namespace zrtool
