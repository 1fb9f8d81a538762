// SPDX-License-Identifier: Apache-2.0
// help [CMD...]: the help of the tool, or of one of its commands, exactly as
// --help shows it.
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Commands.h"
#include "foundation/Suggestions.h"

namespace zrtool {

namespace {

// The subcommands of `app` by name, in the order the tool added them.
std::vector<std::string> commandNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        names.push_back(command->get_name());
    }
    return names;
}

CLI::App* subcommandNamed(CLI::App& app, const std::string& name) {
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
        if (command->get_name() == name) {
            return command;
        }
    }
    return nullptr;
}

// The words of the command path; "materials import" may come as one word.
std::vector<std::string> wordsOf(const std::vector<std::string>& path) {
    std::vector<std::string> words;
    for (const std::string& given : path) {
        std::istringstream split(given);
        for (std::string word; split >> word;) {
            words.push_back(word);
        }
    }
    return words;
}

int runHelp(CLI::App& tool, const std::vector<std::string>& path) {
    CLI::App* target = &tool;
    std::string name = tool.get_name();
    for (const std::string& word : wordsOf(path)) {
        CLI::App* command = subcommandNamed(*target, word);
        if (command == nullptr) {
            const std::string within = target == &tool ? "" : " of " + target->get_name();
            // Built once, on the way out with an error: the temporaries cost nothing.
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation)
            throw ToolError("unknown command \"" + word + "\"" + within +
                            zrsuggest::didYouMean(word, commandNames(*target)));
        }
        target = command;
        name += " " + word;
    }
    // The formatter itself: the tool's own help would show that of "help",
    // the command chosen now.
    std::cout << target->get_formatter()->make_help(target, name, CLI::AppFormatMode::Normal);
    return kExitSuccess;
}

}  // namespace

void addHelpCommand(CLI::App& app, CommandAction& action) {
    auto path = std::make_shared<std::vector<std::string>>();
    CLI::App* help = app.add_subcommand(
        "help", "Show the help of the tool, or of a command (the same text as CMD --help)");
    help->add_option("COMMAND", *path, "A command, such as ask or \"materials import\"");
    help->callback(
        [&action, &app, path] { action = [&app, path] { return runHelp(app, *path); }; });
}

}  // namespace zrtool
