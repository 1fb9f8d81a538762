// SPDX-License-Identifier: Apache-2.0
#include "UsageErrors.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "QuotedText.h"
#include "foundation/Suggestions.h"

namespace zrtool {

namespace {

// The chosen commands, outermost first, the tool itself in front.
std::vector<const CLI::App*> chosenChain(const CLI::App& app) {
    // The chain always has at least the tool itself, so callers may use back() and front()
    // unchecked.
    std::vector<const CLI::App*> chain{&app};
    // Called without a filter, get_subcommands gives only the subcommands met on the command line,
    // so the walk goes down one chosen command per turn and ends at the innermost.
    while (!chain.back()->get_subcommands().empty()) {
        chain.push_back(chain.back()->get_subcommands().front());
    }
    return chain;
}

// Every option name that the chosen commands take: global options may
// follow the command.
std::vector<std::string> optionNames(const std::vector<const CLI::App*>& chain) {
    std::vector<std::string> names;
    for (const CLI::App* command : chain) {
        for (const CLI::Option* option : command->get_options()) {
            for (const std::string& name : option->get_lnames()) {
                names.push_back("--" + name);
            }
            for (const std::string& name : option->get_snames()) {
                names.push_back("-" + name);
            }
        }
    }
    return names;
}

std::vector<std::string> subcommandNames(const CLI::App& command) {
    std::vector<std::string> names;
    // The accept-all filter matters: with it CLI11 lists every defined subcommand, without it only
    // those already parsed, which would leave nothing to suggest.
    for (const CLI::App* sub : command.get_subcommands([](const CLI::App*) { return true; })) {
        names.push_back(sub->get_name());
    }
    return names;
}

std::string unknownOption(const std::string& given, const std::vector<const CLI::App*>& chain) {
    // Drops an attached value, so "--modle=x.db" is looked up and named as "--modle"; without '='
    // find gives npos and substr keeps the whole text.
    const std::string option = given.substr(0, given.find('='));
    const std::vector<std::string> known = optionNames(chain);
    if (std::find(known.begin(), known.end(), option) != known.end()) {
        // A known option left over was given after "--", which ends them.
        return quotedText(option) + " after \"--\" is an argument, not an option; give " +
               "options before \"--\"";
    }
    // Every one-letter option is one edit from every other: a guess among
    // them ("-o"? did you mean "-h") would only mislead.
    const bool oneLetter = option.size() == 2;
    return "unknown option " + quotedText(option) +
           (oneLetter ? std::string() : zrsuggest::didYouMean(option, known));
}

std::string unknownCommand(const std::string& given, const std::vector<const CLI::App*>& chain) {
    return "unknown command " + quotedText(given) +
           zrsuggest::didYouMean(given, subcommandNames(*chain.back()));
}

}  // namespace

std::string storeFileProblem(const std::string& path) {
    return path == "-" ? std::string(
                             "- is standard input or output, never a database file; "
                             "./- names a file called -")
                       : std::string();
}

const CLI::Validator& storeFilePath() {
    // Built once and returned by reference, so it lives as long as the program. CLI11 takes a
    // non-empty result as the error text, which is what storeFileProblem returns.
    static const CLI::Validator validator(storeFileProblem, "");
    return validator;
}

std::string usageErrorText(const CLI::App& app, const CLI::ParseError& error) {
    const std::vector<const CLI::App*> chain = chosenChain(app);
    // With true, the leftovers of the chosen subcommands are gathered too, not just those of the
    // tool.
    const std::vector<std::string> extras = app.remaining(true);
    for (const std::string& extra : extras) {
        // "-5" counts as a negative number, not as an option, and so does not stop the search. The
        // cast is needed because isdigit is undefined for negative char values.
        const bool number = extra.size() > 1 && std::isdigit(static_cast<unsigned char>(extra[1]));
        if (extra.size() > 1 && extra[0] == '-' && !number) {
            return unknownOption(extra, chain);
        }
    }
    // Only a command that requires a subcommand and has some to offer can blame a leftover word on
    // an unknown command; elsewhere the word is just a surplus argument and the parser's own text
    // is kept.
    const bool wantsCommand = chain.back()->get_subcommands().empty() &&
                              !subcommandNames(*chain.back()).empty() &&
                              chain.back()->get_require_subcommand_min() > 0;
    if (wantsCommand && !extras.empty()) {
        return unknownCommand(extras.front(), chain);
    }
    return error.what();
}

}  // namespace zrtool
