// zrshared: a command-line tool over the exported interface of the
// shared-classes library. Each command is a thin layer over library calls.
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "ToolContext.h"

namespace {

constexpr const char* kToolName = "zrshared";

void addGlobalOptions(CLI::App& app, zrtool::GlobalOptions& options) {
    app.add_option("--model", options.modelPath,
                   "Model store to read; default: $ZRDATAIO_MODEL, else the built-in sample "
                   "model, held in memory");
    app.add_option("--materials", options.materialsPath,
                   "Materials database; default: $ZR_MATERIALS_DB, else the built-in sample "
                   "materials");
    app.add_flag("--json", options.json, "JSON output, for the commands that offer it");
    app.set_version_flag("--version", std::string(kToolName) + " " + ZRSHARED_VERSION);
}

}  // namespace

int main(int argc, char** argv) {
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
    zrtool::addModelCommands(app, options, action);
    zrtool::addStructureCommands(app, options, action);
    zrtool::addAskCommand(app, options, action);
    zrtool::addValueCommands(app, options, action);
    zrtool::addCatalogueCommands(app, options, action);

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& done) {
        return app.exit(done);  // --help or --version
    } catch (const CLI::ParseError& error) {
        const std::vector<std::string> extras = app.remaining();
        const std::string what = app.get_subcommands().empty() && !extras.empty()
                                     ? "unknown command \"" + extras.front() + "\""
                                     : std::string(error.what());
        std::cerr << kToolName << ": " << what << " (see " << kToolName << " --help)\n";
        return zrtool::kExitUsage;
    }

    // The command's full name, "materials import" for a nested one.
    std::string command;
    for (CLI::App* chosen = &app; !chosen->get_subcommands().empty();) {
        chosen = chosen->get_subcommands().front();
        command += (command.empty() ? "" : " ") + chosen->get_name();
    }
    try {
        return action();
    } catch (const zrtool::ToolError& error) {
        std::cerr << kToolName << ": " << command << ": " << error.what() << "\n";
        return error.status();
    }
}
