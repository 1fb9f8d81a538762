// SPDX-License-Identifier: Apache-2.0
// completion bash|zsh: a shell completion script written from the tool's own
// tables, its commands, options and arguments and the questions of ask, so
// that it completes what this very build of the tool takes.
#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Commands.h"

namespace zrtool {

namespace {

// What a command's positional argument takes, as the script completes it.
const char* argumentKind(const std::string& name) {
    if (name == "STEP") {
        return "step";
    }
    if (name == "QUESTION") {
        return "question";
    }
    if (name == "COMMAND") {
        return "command";
    }
    if (name.rfind("MODEL", 0) == 0) {
        return "model";  // a file, and the model whose steps a STEP takes
    }
    for (const char* file : {"FILE", "DB", "CSV", "OUTPUT"}) {
        if (name.find(file) != std::string::npos) {
            return "file";
        }
    }
    return "none";
}

// Options whose value is a path.
bool takesPath(const CLI::Option& option) {
    for (const char* name : {"model", "materials", "output", "against"}) {
        if (option.check_lname(name)) {
            return true;
        }
    }
    return false;
}

// One command of the tool as the script sees it.
struct CommandEntry {
    std::string path;  // "rows", "materials import"; empty for the tool itself
    std::vector<std::string> commands;
    std::vector<std::string> options;
    std::vector<std::string> pathOptions;   // options whose value is a path
    std::vector<std::string> valueOptions;  // options that take another value
    std::vector<std::string> arguments;     // kinds, the last with "..." when it repeats
    // Each option name that takes one of a set of words, with those words.
    std::vector<std::pair<std::string, std::vector<std::string>>> choices;
};

// The words an option's value must be one of, as its set check names them in
// its type ("TEXT:{dot,svg,png}"); empty when any value goes.
std::vector<std::string> choicesOf(const CLI::Option& option) {
    const std::string type = option.get_type_name();
    const size_t open = type.rfind(":{");
    if (open == std::string::npos || type.back() != '}') {
        return {};
    }
    std::vector<std::string> words;
    std::istringstream list(type.substr(open + 2, type.size() - open - 3));
    for (std::string word; std::getline(list, word, ',');) {
        words.push_back(word);
    }
    return words;
}

std::vector<const CLI::App*> subcommandsOf(const CLI::App& app) {
    return app.get_subcommands([](const CLI::App*) { return true; });
}

void addOptionNames(const CLI::Option& option, std::vector<std::string>& into) {
    for (const std::string& name : option.get_lnames()) {
        into.push_back("--" + name);
    }
    for (const std::string& name : option.get_snames()) {
        into.push_back("-" + name);
    }
}

void addChoices(const CLI::Option& option, CommandEntry& entry) {
    const std::vector<std::string> words = choicesOf(option);
    if (words.empty()) {
        return;
    }
    std::vector<std::string> names;
    addOptionNames(option, names);
    for (const std::string& name : names) {
        entry.choices.emplace_back(name, words);
    }
}

CommandEntry entryOf(const CLI::App& app, const std::string& path) {
    CommandEntry entry;
    entry.path = path;
    for (const CLI::App* sub : subcommandsOf(app)) {
        entry.commands.push_back(sub->get_name());
    }
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_positional() && !option->nonpositional()) {
            entry.arguments.push_back(std::string(argumentKind(option->get_name())) +
                                      (option->get_expected_max() > 1 ? "..." : ""));
            continue;
        }
        addOptionNames(*option, entry.options);
        if (option->get_expected_max() > 0) {
            addOptionNames(*option, takesPath(*option) ? entry.pathOptions : entry.valueOptions);
            addChoices(*option, entry);
        }
    }
    return entry;
}

// The tool's own options may also follow a command: each command offers
// them after its own, once.
void addGlobalOptions(const CommandEntry& tool, CommandEntry& entry) {
    for (const std::string& option : tool.options) {
        if (std::find(entry.options.begin(), entry.options.end(), option) == entry.options.end()) {
            entry.options.push_back(option);
        }
    }
}

void collectEntries(const CLI::App& app, const std::string& path,
                    std::vector<CommandEntry>& entries) {
    entries.push_back(entryOf(app, path));
    if (entries.size() > 1) {
        addGlobalOptions(entries.front(), entries.back());
    }
    for (const CLI::App* sub : subcommandsOf(app)) {
        collectEntries(*sub, (path.empty() ? "" : path + " ") + sub->get_name(), entries);
    }
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// A shell function that echoes one field of an entry, chosen by the command
// path in $1; the same text serves bash and zsh.
void writeTable(std::ostream& out, const std::string& function,
                const std::vector<CommandEntry>& entries,
                std::vector<std::string> CommandEntry::*field) {
    out << function << "() {\n    case \"$1\" in\n";
    for (const CommandEntry& entry : entries) {
        const std::string words = joined(entry.*field);
        if (!words.empty()) {
            out << "        \"" << entry.path << "\") echo \"" << words << "\" ;;\n";
        }
    }
    out << "    esac\n}\n";
}

// A shell function that echoes the words the option in $2 of the command
// path in $1 takes as its value.
void writeChoices(std::ostream& out, const std::vector<CommandEntry>& entries) {
    out << "_zrshared_choices() {\n    case \"$1 $2\" in\n";
    for (const CommandEntry& entry : entries) {
        for (const auto& [option, words] : entry.choices) {
            out << "        \"" << entry.path << " " << option << "\") echo \"" << joined(words)
                << "\" ;;\n";
        }
    }
    out << "    esac\n}\n";
}

void writeTables(std::ostream& out, const CLI::App& app) {
    std::vector<CommandEntry> entries;
    collectEntries(app, "", entries);
    writeTable(out, "_zrshared_commands", entries, &CommandEntry::commands);
    writeTable(out, "_zrshared_options", entries, &CommandEntry::options);
    writeTable(out, "_zrshared_path_options", entries, &CommandEntry::pathOptions);
    writeTable(out, "_zrshared_value_options", entries, &CommandEntry::valueOptions);
    writeTable(out, "_zrshared_arguments", entries, &CommandEntry::arguments);
    writeChoices(out, entries);
    out << "_zrshared_questions() {\n    echo \"" << joined(stepQuestionNames()) << "\"\n}\n";
    std::vector<std::string> lookups;
    for (const std::string& usage : catalogueQuestionUsages()) {
        lookups.push_back(usage.substr(0, usage.find(' ')));
    }
    out << "_zrshared_lookups() {\n    echo \"" << joined(lookups) << "\"\n}\n";
}

// Reading the words typed so far, shared by both shells (zsh counting from 0
// as bash does) once their words are in the array `_zrshared_words` (the tool
// first) with the current word last:
// sets _zrshared_path, _zrshared_model, _zrshared_given (the positional
// arguments before the current word) and _zrshared_pending (the option whose
// value the current word is, if any).
const char* const kReadWords = R"sh(
_zrshared_read_words() {
    [[ -n ${ZSH_VERSION-} ]] && setopt local_options ksh_arrays
    _zrshared_path="" _zrshared_model="" _zrshared_pending=""
    _zrshared_given=()
    local word count=${#_zrshared_words[@]} i
    for ((i = 1; i < count - 1; i++)); do
        word=${_zrshared_words[$i]}
        # bash splits "--model=PATH" into three words at the "=".
        [[ $word == = ]] && continue
        if [[ -n $_zrshared_pending ]]; then
            [[ $_zrshared_pending == --model ]] && _zrshared_model=$word
            _zrshared_pending=""
            continue
        fi
        case $word in
            --model=*) _zrshared_model=${word#--model=}; continue ;;
            -*=*) continue ;;
            -?*)
                if [[ " $(_zrshared_path_options "") $(_zrshared_path_options "$_zrshared_path") $(_zrshared_value_options "$_zrshared_path") " == *" $word "* ]]; then
                    _zrshared_pending=$word
                fi
                continue ;;
        esac
        if [[ ${#_zrshared_given[@]} -eq 0 && " $(_zrshared_commands "$_zrshared_path") " == *" $word "* ]]; then
            _zrshared_path=${_zrshared_path:+$_zrshared_path }$word
        else
            _zrshared_given+=("$word")
        fi
    done
}

# The step IDs of the model the words name, else of the model the tool
# reads by default.
_zrshared_step_ids() {
    [[ -n ${ZSH_VERSION-} ]] && setopt local_options ksh_arrays
    local -a model=()
    [[ -n $_zrshared_model ]] && model=(--model "$_zrshared_model")
    "${_zrshared_words[0]}" "${model[@]}" steps 2>/dev/null |
        sed -n 's/^step \(-\{0,1\}[0-9][0-9]*\):.*/\1/p'
}

# What the current word takes: "words LIST", "files" or "nothing".
_zrshared_expect() {
    [[ -n ${ZSH_VERSION-} ]] && setopt local_options ksh_arrays
    local current=${_zrshared_words[${#_zrshared_words[@]} - 1]}
    if [[ -n $_zrshared_pending ]]; then
        if [[ " $(_zrshared_path_options "") $(_zrshared_path_options "$_zrshared_path") " == *" $_zrshared_pending "* ]]; then
            echo files
        else
            local choices
            choices=$(_zrshared_choices "$_zrshared_path" "$_zrshared_pending")
            if [[ -n $choices ]]; then echo "words $choices"; else echo nothing; fi
        fi
        return
    fi
    if [[ $current == -* ]]; then
        echo "words $(_zrshared_options "$_zrshared_path")"
        return
    fi
    local commands
    commands=$(_zrshared_commands "$_zrshared_path")
    if [[ -n $commands && ${#_zrshared_given[@]} -eq 0 ]]; then
        echo "words $commands"
        return
    fi
    local -a kinds
    kinds=($(_zrshared_arguments "$_zrshared_path"))
    local count=${#_zrshared_given[@]} kind="" i
    for ((i = 0; i < ${#kinds[@]}; i++)); do
        if [[ ${kinds[$i]} == model && $i -lt $count && -z $_zrshared_model ]]; then
            _zrshared_model=${_zrshared_given[$i]}
        fi
    done
    if [[ $count -lt ${#kinds[@]} ]]; then
        kind=${kinds[$count]}
    elif [[ ${#kinds[@]} -gt 0 && ${kinds[${#kinds[@]} - 1]} == *... ]]; then
        kind=${kinds[${#kinds[@]} - 1]}
    fi
    case ${kind%...} in
        step) echo "words $(_zrshared_step_ids)" ;;
        model | file) echo files ;;
        command) echo "words $(_zrshared_commands "${_zrshared_given[*]}")" ;;
        question)
            if [[ $count -eq 0 ]]; then
                echo "words - $(_zrshared_lookups) $(_zrshared_step_ids)"
            elif [[ $count -eq 1 && ${_zrshared_given[0]} =~ ^-?[0-9]+$ ]]; then
                echo "words $(_zrshared_questions)"
            else
                echo nothing
            fi ;;
        *) echo nothing ;;
    esac
}
)sh";

const char* const kBashEntry = R"sh(
_zrshared() {
    local -a _zrshared_words=("${COMP_WORDS[@]:0:COMP_CWORD+1}")
    local _zrshared_path _zrshared_model _zrshared_pending
    local -a _zrshared_given
    _zrshared_read_words
    local cur=${COMP_WORDS[COMP_CWORD]} expect
    [[ $cur == = ]] && cur=""
    expect=$(_zrshared_expect)
    COMPREPLY=()
    case $expect in
        words*) COMPREPLY=($(compgen -W "${expect#words}" -- "$cur")) ;;
        files) COMPREPLY=($(compgen -f -- "$cur")); compopt -o filenames 2>/dev/null ;;
    esac
    return 0
}
complete -F _zrshared zrshared
)sh";

const char* const kZshEntry = R"sh(
_zrshared() {
    local -a _zrshared_words
    _zrshared_words=("${(@)words[1,CURRENT]}")
    local _zrshared_path _zrshared_model _zrshared_pending
    local -a _zrshared_given
    _zrshared_read_words
    local expect
    expect=$(_zrshared_expect)
    case $expect in
        words*) compadd -- ${=expect#words} ;;
        files) _files ;;
    esac
}
)sh";

int runCompletion(const CLI::App& tool, const std::string& shell) {
    if (shell == "bash") {
        std::cout << "# bash completion for zrshared, written by `zrshared completion bash`.\n"
                  << "# Load it with: source <(zrshared completion bash)\n";
        writeTables(std::cout, tool);
        std::cout << kReadWords << kBashEntry;
        return kExitSuccess;
    }
    if (shell == "zsh") {
        std::cout << "#compdef zrshared\n"
                  << "# zsh completion for zrshared, written by `zrshared completion zsh`;\n"
                  << "# install it as _zrshared in a folder of $fpath.\n";
        writeTables(std::cout, tool);
        std::cout << kReadWords << kZshEntry << "\n_zrshared \"$@\"\n";
        return kExitSuccess;
    }
    throw ToolError("no completion for the shell \"" + shell + "\" (bash or zsh)");
}

}  // namespace

void addCompletionCommand(CLI::App& app, CommandAction& action) {
    auto shell = std::make_shared<std::string>();
    CLI::App* completion = app.add_subcommand(
        "completion",
        "A completion script for bash or zsh, from this tool's commands and questions");
    completion->add_option("SHELL", *shell, "bash or zsh")->required();
    completion->callback(
        [&action, &app, shell] { action = [&app, shell] { return runCompletion(app, *shell); }; });
}

}  // namespace zrtool
