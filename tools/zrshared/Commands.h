// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "RecipeFile.h"
#include "ToolContext.h"
#include "ask/AskQuestions.h"

// Each family of commands adds its subcommands to the tool. A subcommand that
// the command line chooses stores the work to run in `action`; the work
// returns the exit status and may throw ToolError.
namespace zrtool {

using CommandAction = std::function<int()>;

// init, import, steps, rows
void addModelCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// blocks, where
void addStructureCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// diagram
void addDiagramCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// report
void addReportCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// ask, one question or a conversation of them
void addAskCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// check, number, variables
void addValueCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// material, equipment, equipment-state, materials init/import/set-password
void addCatalogueCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// The catalogue lookups that ask answers beside the questions about a step,
// one per line without a STEP word: "material.tag ID", "material.id TAG",
// "equipment.tag ID", "equipment.id TAG". The usage of each, for help texts.
const std::vector<std::string>& catalogueQuestionUsages();
// Whether `question` names one of them.
bool isCatalogueQuestion(const std::string& question);
// The layout of one's answer: "found", and the "tag" or the "id" when found;
// its line is "true TAG" or "true ID", or "false".
const zrask::AnswerShape& catalogueAnswerShape(const std::string& question);
// The answer of one. `key` is the ID, or for the .id lookups the whole tag
// (blanks included). Throws ToolError for a key that is not one or a
// materials table that cannot be read.
zrask::Answer answerCatalogueQuestion(const GlobalOptions& options, const std::string& question,
                                      const std::string& key);

// lint STEP... | --all: the findings of the row rules, with verified fixes
void addLintCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// The document of `lint FILE --json` for a recipe read from `source`, at both
// levels, each finding with its fixes.
nlohmann::json lintTextJson(const RecipeText& recipe, const std::string& source);

// The document of `lint STEP --json` for a stored step. Throws ToolError when
// its rows cannot be read.
nlohmann::json lintStepJson(long stepID, const ModelChoice& model);

// fix STEP... | --all: applies the fixes that keep the chart
void addFixCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// The steps named (or every step, with `all`), each one the model holds;
// checked before anything is printed. Throws ToolError otherwise.
std::vector<long> chosenSteps(const std::vector<std::string>& words, bool all,
                              const ModelChoice& model);

// The names of the questions that ask answers for a step.
std::vector<std::string> stepQuestionNames();

// diff MODEL_A MODEL_B [STEP...] | --against MODEL [STEP...]
void addDiffCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// completion bash|zsh
void addCompletionCommand(CLI::App& app, CommandAction& action);

// batchml list, export --batchml
void addBatchmlCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// dump [STEP...], load MODEL [FILE]: a whole model as one text and back
void addDumpCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// serve: the workbench's local HTTP server
void addServeCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action);

// help [CMD...], the same text as CMD --help
void addHelpCommand(CLI::App& app, CommandAction& action);

// Every command above, in the order the tool's help lists them.
void addEveryCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action);

}  // namespace zrtool
