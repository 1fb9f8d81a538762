// SPDX-License-Identifier: Apache-2.0
// zrshared: a command-line tool over the exported interface of the
// shared-classes library. Each command is a thin layer over library calls.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "JsonOutput.h"
#include "StandardOutput.h"
#include "StoredText.h"
#include "ToolContext.h"
#include "UsageErrors.h"

namespace {

constexpr const char* kToolName = "zrshared";

// An empty path given on purpose names no file; it never falls back to the
// default that a missing option means.
const CLI::Validator& nonEmptyPath() {
    static const CLI::Validator validator(
        [](const std::string& value) {
            return value.empty() ? std::string("an empty path names no file") : std::string();
        },
        "");
    return validator;
}

void addGlobalOptions(CLI::App& app, zrtool::GlobalOptions& options) {
    app.add_option("--model", options.modelPath,
                   "Model store to read; default: $ZRDATAIO_MODEL, else the built-in sample "
                   "model, held in memory")
        ->check(nonEmptyPath())
        ->check(zrtool::storeFilePath());
    app.add_option("--materials", options.materialsPath,
                   "Materials database; default: $ZR_MATERIALS_DB, else the built-in sample "
                   "materials")
        ->check(nonEmptyPath())
        ->check(zrtool::storeFilePath());
    app.add_flag("--json", options.json, "JSON output, for the commands that offer it");
    app.add_flag("--raw", options.raw,
                 "Stored text as stored, control bytes and all, for the commands that print it;\n"
                 "by default a control byte shows as its escape (\\x1b)");
    app.add_flag("-q,--quiet", options.quiet,
                 "No progress and no notes of what was written, for the commands that show them");
    app.set_version_flag("-V,--version", std::string(kToolName) + " " + ZRSHARED_VERSION);
}

// The command that the command line chose, the innermost one for a nested
// command, and its full name ("materials import"); the tool itself and an
// empty name when none was chosen.
const CLI::App* chosenCommand(CLI::App& app, std::string& name) {
    CLI::App* chosen = &app;
    name.clear();
    while (!chosen->get_subcommands().empty()) {
        chosen = chosen->get_subcommands().front();
        name += (name.empty() ? "" : " ") + chosen->get_name();
    }
    return chosen;
}

// A write to standard output that failed: its one line comes from
// finishStandardOutput, so the error it caused says nothing more.
bool outputFailed() {
    return zrtool::standardOutputError() != 0;
}

// The whole of the tool's run is in a try block: a failure while the
// commands are set up, or while an error is reported, still ends in one line
// and status 2. `command` receives the chosen command's name.
int runTool(int argc, char** argv, std::string& command) try {
    CLI::App app(
        "Questions to the shared-classes library about a model's text recipes, "
        "variables, materials and equipment",
        kToolName);
    // Global options may also follow the command.
    app.fallthrough();
    app.require_subcommand(1);

    zrtool::GlobalOptions options;
    zrtool::CommandAction action;
    addGlobalOptions(app, options);
    zrtool::addEveryCommand(app, options, action);

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& done) {
        return app.exit(done);  // --help or --version
    } catch (const CLI::ParseError& error) {
        chosenCommand(app, command);
        const std::string what = zrtool::usageErrorText(app, error);
        const std::string named = command.empty() ? "" : command + ": ";
        const std::string help = std::string(kToolName) + (command.empty() ? "" : " " + command);
        std::cerr << kToolName << ": " << named << what << " (see " << help << " --help)\n";
        return zrtool::kExitUsage;
    }
    zrtool::setQuiet(options.quiet);
    zrtool::setRawText(options.raw);

    const CLI::App* chosen = chosenCommand(app, command);
    if (options.json && !zrtool::offersJson(*chosen)) {
        std::cerr << kToolName << ": " << command << ": --json is not offered by this command\n";
        return zrtool::kExitUsage;
    }
    if (options.raw && !zrtool::offersRaw(*chosen)) {
        std::cerr << kToolName << ": " << command << ": --raw is not offered by this command\n";
        return zrtool::kExitUsage;
    }
    try {
        return action();
    } catch (const std::ios_base::failure&) {
        if (outputFailed()) {
            return zrtool::kExitUsage;
        }
        throw;
    } catch (const zrtool::ToolError& error) {
        std::cerr << kToolName << ": " << command << ": " << error.what() << "\n";
        return error.status();
    } catch (const std::bad_alloc&) {
        std::cerr << kToolName << ": " << command << ": out of memory\n";
        return zrtool::kExitUsage;
    } catch (const std::exception& error) {
        // A fault of the tool or the library, never an answer.
        std::cerr << kToolName << ": " << command << ": internal error: " << error.what() << "\n";
        return zrtool::kExitUsage;
    }
} catch (const std::exception& error) {
    if (!outputFailed()) {
        std::cerr << kToolName << ": " << error.what() << "\n";
    }
    return zrtool::kExitUsage;
} catch (...) {
    std::cerr << kToolName << ": unexpected failure\n";
    return zrtool::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    zrtool::guardStandardOutput();
    std::string command;
    const int status = runTool(argc, argv, command);
    return zrtool::finishStandardOutput(command, status);
}
