// SPDX-License-Identifier: Apache-2.0
// docs/json.md against the tool: every example in it is run and prints what
// the page shows, every layout is one JSON object with its schema, and every
// command that offers --json has a section there that its help names.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ToolRunner.h"
#include "support/TempDir.h"

namespace {

using zrtest::runTool;

// One example of the page: the tool's words, the line given on standard
// input ("echo LINE | zrshared ..."), and the lines shown as its output.
struct Example {
    std::string section;
    std::vector<std::string> words;
    std::string input;
    std::string output;
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) {
        parts.push_back(part);
    }
    return parts;
}

// The examples of the page, in its order: each "    $ " line, and the
// indented lines after it.
std::vector<Example> examplesOf(const std::string& page) {
    std::vector<Example> examples;
    std::string section;
    for (const std::string& line : split(page, '\n')) {
        if (line.rfind("## ", 0) == 0) {
            section = line.substr(3);
        } else if (line.rfind("    $ ", 0) == 0) {
            std::string command = line.substr(6);
            Example example{section, {}, "", ""};
            if (command.rfind("echo ", 0) == 0) {
                const size_t pipe = command.find(" | ");
                example.input = command.substr(5, pipe - 5) + "\n";
                command = command.substr(pipe + 3);
            }
            example.words = split(command, ' ');
            examples.push_back(example);
        } else if (line.rfind("    ", 0) == 0 && !examples.empty()) {
            examples.back().output += line.substr(4) + "\n";
        }
    }
    return examples;
}

std::string readPage() {
    std::ifstream file(std::string(ZR_SOURCE_DIR) + "/docs/json.md");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The commands listed under "Subcommands:" in a help text.
std::vector<std::string> subcommandsOf(const std::string& help) {
    std::vector<std::string> names;
    bool listed = false;
    for (const std::string& line : split(help, '\n')) {
        if (line == "Subcommands:") {
            listed = true;
        } else if (listed && line.rfind("  ", 0) == 0 && line[2] != ' ') {
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
        } else if (listed && line.empty()) {
            listed = false;
        }
    }
    return names;
}

TEST(JsonDocs, EveryExampleRunsAndPrintsWhatThePageShows) {
    const zrtest::TempDir folder;
    const std::vector<Example> examples = examplesOf(readPage());
    ASSERT_GT(examples.size(), 20U);
    for (const Example& example : examples) {
        SCOPED_TRACE(example.section + ": " + testing::PrintToString(example.words));
        ASSERT_EQ(example.words.at(0), "zrshared");
        const std::vector<std::string> args(example.words.begin() + 1, example.words.end());
        const zrtest::ToolRun run = runTool(args, example.input, {}, folder.path());
        EXPECT_EQ(run.out, example.output) << run.err;
        for (const std::string& line : split(example.output, '\n')) {
            const nlohmann::json document = nlohmann::json::parse(line);
            ASSERT_TRUE(document.is_object()) << line;
            EXPECT_EQ(document.at("schema"), example.section == "ask" ? 2 : 1) << line;
        }
    }
}

TEST(JsonDocs, EveryCommandWithJsonHasASectionThatItsHelpNames) {
    std::set<std::string> named;  // the sections of json.md that the helps name
    std::vector<std::vector<std::string>> commands;
    for (const std::string& name : subcommandsOf(runTool({"--help"}).out)) {
        commands.push_back({name});
        for (const std::string& nested : subcommandsOf(runTool({"help", name}).out)) {
            commands.push_back({name, nested});
        }
    }
    ASSERT_GT(commands.size(), 20U);
    const std::string marker = "JSON: see docs/json.md#";
    for (std::vector<std::string> command : commands) {
        command.insert(command.begin(), "help");
        const std::string help = runTool(command).out;
        const size_t at = help.find(marker);
        if (at != std::string::npos) {
            const size_t start = at + marker.size();
            named.insert(help.substr(start, help.find('\n', start) - start));
        }
    }
    std::set<std::string> documented;
    for (const Example& example : examplesOf(readPage())) {
        if (!example.output.empty()) {
            documented.insert(example.section);
        }
    }
    EXPECT_EQ(named, documented);
    EXPECT_EQ(named.count("ask"), 1U);
    EXPECT_EQ(named.count("batchml-list"), 1U);
    EXPECT_EQ(named.count("import"), 0U) << "a command without --json names no layout";
}

}  // namespace
