// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of the tool's frame and of init, import, steps and rows.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/KilledWriter.h"
#include "support/ModelFixture.h"
#include "support/StoreLock.h"
#include "support/TempDir.h"

namespace {

using zrtest::runTool;
using zrtest::ToolRun;

using zrtest::expectUsageError;
using zrtest::readFile;
using zrtest::writeFile;

TEST(ToolFrame, WrongUsageExitsWithTwoAndOneErrorLine) {
    // Many fragments start with the path of commands that refused, so that a nested command is
    // named in full, as materials import is. 4294967296 is 2 to the power 32 and gets the same
    // answer as a word: a STEP too large is refused, not wrapped round to 0.
    const struct {
        std::vector<std::string> args;
        const char* fragment;
    } cases[] = {
        {{}, "zrshared: A subcommand is required (see zrshared --help)"},
        {{"no-such-command"}, "zrshared: unknown command \"no-such-command\""},
        {{"rows"}, "zrshared: rows: STEP is required (see zrshared rows --help)"},
        {{"rows", "x"}, "zrshared: rows: STEP \"x\" is not a whole number"},
        {{"rows", "1.5"}, "STEP \"1.5\""},
        {{"rows", "4294967296"}, "STEP \"4294967296\""},
        {{"rows", "1", "2"}, "zrshared: rows: The following argument was not expected: 2"},
        {{"import", "model.db", "1", "no-such-recipe.txt"}, "cannot open no-such-recipe.txt"},
        {{"steps", "--model"}, "zrshared: steps: --model"},
        {{"materials"}, "zrshared: materials: A subcommand is required (see zrshared materials"},
        {{"materials", "import", "m.db"},
         "zrshared: materials import: CSV is required (see zrshared materials import --help)"},
        {{"number", "1", "--precision"}, "zrshared: number: --precision"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        expectUsageError(runTool(c.args), c.fragment);
    }
}

TEST(ToolFrame, UserTextIsEchoedOnOneLineEscapedAndCut) {
    const std::string longWord(300, 'w');
    // Text from the user is shown up to 80 bytes, then dots, then its full length. For the unknown
    // option the two dashes count, so 78 letters of the word follow them.
    const std::string cut = "\"" + std::string(80, 'w') + "...\" (300 bytes)";
    // The number case has a newline inside the value and the tag case a quote, a backslash and an
    // ESC; escaping them is what keeps the message on one line and its quotes unambiguous.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{longWord}, 2, "zrshared: unknown command " + cut},
        {{"rows", longWord}, 2, "zrshared: rows: STEP " + cut + " is not a whole number"},
        {{"steps", "--" + longWord},
         2,
         "zrshared: steps: unknown option \"--" + std::string(78, 'w')},
        {{"number", "1\n2"}, 2, "zrshared: number: VALUE \"1\\x0a2\": Please enter a number!"},
        {{"material", "--tag", "a\"b\\c\x1b"},
         1,
         "zrshared: material: no material named \"a\\\"b\\\\c\\x1b\" in the built-in sample"},
        {{"ask", "1", longWord}, 2, "zrshared: ask: unknown question " + cut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args).substr(0, 100));
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(zrtest::lineCount(run.err), 1) << run.err;
        // rfind with position 0 can match at the very start alone, so this is a prefix test; the
        // message may go on after it, within the bound on its size below.
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_LT(run.err.size(), 400u) << run.err;
    }
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer by a macro and Clang by __has_feature. The second test sits
// in an #if of its own because a preprocessor without __has_feature could not parse it in the
// #elif line. Exactly one definition must remain on each path.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The tool runs under a shell, because ulimit has to be set before the tool starts and is
// inherited by it. exec starts the tool with $0 as its path and $1 as the model. ulimit -v counts
// in KiB. At 12 bytes a row, 400000000 bytes make some 33 million rows, more than the limit lets
// the tool hold.
TEST(ToolFrame, RunningOutOfMemoryEndsInOneLineAndWritesNothing) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    }
    zrtest::ModelFixture model;
    model.setRows(1, "Operation 1");
    // A recipe of 400 MB under an address space of 200 MB, in rows: no line
    // is longer than the longest one read.
    const ToolRun run = runTool({"-c",
                                 "ulimit -v 200000 && yes 'Operation 1' | head -c 400000000 | "
                                 "exec \"$0\" import \"$1\" 1",
                                 ZRSHARED_TOOL_PATH, model.path()},
                                "", {}, "", "/bin/sh");
    expectUsageError(run, "zrshared: import: out of memory");
    // The earlier row must still be there, so the failure left the step alone.
    EXPECT_EQ(runTool({"rows", "1", "--model", model.path()}).out, "Operation 1\n");
}

TEST(ToolFrame, HelpOnEveryCommandAndVersion) {
    const std::vector<std::vector<std::string>> commands = {
        {"init"},
        {"import"},
        {"steps"},
        {"rows"},
        {"blocks"},
        {"where"},
        {"diagram"},
        {"ask"},
        {"check"},
        {"number"},
        {"variables"},
        {"material"},
        {"equipment"},
        {"equipment-state"},
        {"materials"},
        {"materials", "init"},
        {"materials", "import"},
        {"materials", "set-password"},
    };
    // Taken by value, since --help is added to it. The usage line is checked against the first
    // word alone, which also holds for the nested materials commands.
    for (std::vector<std::string> command : commands) {
        SCOPED_TRACE(testing::PrintToString(command));
        command.push_back("--help");
        const ToolRun run = runTool(command);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find("Usage: zrshared " + command[0]), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("--help"), std::string::npos);
    }
    const ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--model"), std::string::npos);

    const ToolRun version = runTool({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zrshared 1.", 0), 0u) << version.out;
}

TEST(InitCommand, CreatesAnEmptyStoreAndRefusesToOverwriteAFile) {
    zrtest::TempDir folder;
    const std::string model = folder.file("new.db");
    const ToolRun created = runTool({"init", model});
    EXPECT_EQ(created.status, 0) << created.err;
    ASSERT_TRUE(std::filesystem::exists(model));
    // An empty store lists no step and is still read without an error, which shows that init made
    // a store and not just a file.
    const ToolRun steps = runTool({"steps", "--model", model});
    EXPECT_EQ(steps.status, 0) << steps.err;
    EXPECT_EQ(steps.out, "");

    // Refusing is not enough: the bytes before and after are compared, so an existing store must
    // come through unchanged. The text file below checks the same for a file that is no store.
    const std::string before = readFile(model);
    expectUsageError(runTool({"init", model}), model);
    EXPECT_EQ(readFile(model), before);

    const std::string other = folder.file("notes.txt");
    writeFile(other, "not a model");
    expectUsageError(runTool({"init", other}), other);
    EXPECT_EQ(readFile(other), "not a model");

    // A path whose folders do not exist is an error of usage too.
    expectUsageError(runTool({"init", folder.file("missing/sub/new.db")}), "missing/sub/new.db");
}

// Mixes what the reader has to accept: a comment, a blank line, type names in lower and upper
// case, a hidden row, nested blocks and a negative ID. Sixteen lines hold 14 rows.
const char* const kRecipe =
    "# a commented recipe\n"
    "Unit Procedure 7\n"
    "\n"
    "Start Parallel 100\n"
    "  Series\n"
    "    Operation 1\n"
    "    operation 2 (hidden)\n"
    "  SERIES\n"
    "    Operation 3\n"
    "    Start Parallel 200\n"
    "        Start Or\n"
    "            Operation 4\n"
    "        End Or\n"
    "    End Parallel\n"
    "End Parallel\n"
    "Operation -5\n";

// The same recipe without its comment and blank line. Type names keep the case they were written
// in. A Series stands one level of two blanks inside its block and its operations two; a Start Or
// stands two levels inside, and its operation two more: 4, 8 and 12 blanks for block 200, its
// Start Or and Operation 4.
const char* const kRecipeRows =
    "Unit Procedure 7\n"
    "Start Parallel 100\n"
    "  Series\n"
    "    Operation 1\n"
    "    operation 2 (hidden)\n"
    "  SERIES\n"
    "    Operation 3\n"
    "    Start Parallel 200\n"
    "        Start Or\n"
    "            Operation 4\n"
    "        End Or\n"
    "    End Parallel\n"
    "End Parallel\n"
    "Operation -5\n";

TEST(ImportCommand, WritesTheRowsThatRowsShowsIndentedByNesting) {
    zrtest::ModelFixture model;
    zrtest::TempDir folder;
    const std::string recipe = folder.file("recipe.txt");
    writeFile(recipe, kRecipe);

    const ToolRun fromFile = runTool({"import", model.path(), "7", recipe});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    const ToolRun rows = runTool({"rows", "7", "--model", model.path()});
    EXPECT_EQ(rows.status, 0) << rows.err;
    EXPECT_EQ(rows.out, kRecipeRows);

    // The shown rows import back to the same rows, from standard input.
    const ToolRun fromInput = runTool({"import", model.path(), "8"}, rows.out);
    EXPECT_EQ(fromInput.status, 0) << fromInput.err;
    // Here --model stands in front of the command, where the call above has it behind; both places
    // must work.
    EXPECT_EQ(runTool({"--model", model.path(), "rows", "8"}).out, kRecipeRows);

    const ToolRun steps = runTool({"steps", "--model", model.path()});
    EXPECT_EQ(steps.status, 0) << steps.err;
    EXPECT_EQ(steps.out, "step 7: 14 rows\nstep 8: 14 rows\n");
}

TEST(StepsCommand, NamesEachStepThatTheModelNames) {
    zrtest::ModelFixture model;
    model.setRows(1, "Operation 1, Operation 2");
    model.setRows(2, "Operation 3");
    // Step 1 alone gets an entry in the steps table. Step 2 is still listed, since it has rows;
    // the text leaves out its name, and the JSON leaves out the key instead of giving an empty
    // one.
    model.exec("INSERT INTO steps (step_id, name) VALUES (1, 'Reaction')");
    const ToolRun steps = runTool({"steps", "--model", model.path()});
    EXPECT_EQ(steps.status, 0) << steps.err;
    EXPECT_EQ(steps.out, "step 1: 2 rows, named \"Reaction\"\nstep 2: 1 row\n");
    EXPECT_EQ(runTool({"steps", "--json", "--model", model.path()}).out,
              R"({"schema":1,"steps":[{"name":"Reaction","rows":2,"step":1},{"rows":1,"step":2}]})"
              "\n");
}

TEST(RowsCommand, DescriptionsFollowTheRowsThatHaveOne) {
    zrtest::ModelFixture model;
    model.setRows(1, "Start Parallel 100, Series, Operation 1, Operation 2 (hidden), End Parallel");
    // The details name their rows by type and ID. OPERATION in capitals still meets the row
    // Operation 2, so the match ignores case. The empty description of Operation 1 shows as no
    // colon in the text but as an empty string in the JSON.
    model.exec(
        "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description) "
        "VALUES (1, 'Start Parallel', 100, 'Charge'), (1, 'OPERATION', 2, 'Sample'), "
        "(1, 'Operation', 1, '')");
    const ToolRun rows = runTool({"rows", "1", "--descriptions", "--model", model.path()});
    EXPECT_EQ(rows.status, 0) << rows.err;
    EXPECT_EQ(rows.out,
              "Start Parallel 100: Charge\n"
              "  Series\n"
              "    Operation 1\n"
              "    Operation 2 (hidden): Sample\n"
              "End Parallel\n");
    EXPECT_EQ(runTool({"rows", "1", "--model", model.path()}).out.find(':'), std::string::npos)
        << "plain rows stay as they import back";
    const nlohmann::json document = nlohmann::json::parse(
        runTool({"rows", "1", "--descriptions", "--json", "--model", model.path()}).out);
    EXPECT_EQ(document["rows"][0]["description"], "Charge");
    EXPECT_EQ(document["rows"][2]["description"], "");
}

TEST(StoredText, ControlBytesShowEscapedUnlessRawIsGiven) {
    zrtest::ModelFixture model;
    model.setRows(1, "Operation 1, Series");
    // ESC [31m, a tab, a newline and DEL in a description; ESC in a name.
    model.exec(
        "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description) "
        "VALUES (1, 'Operation', 1, char(27) || '[31mred' || char(9) || 'a' || char(10) || 'b' "
        "|| char(127)); INSERT INTO steps VALUES (1, 'Re' || char(27) || '[1m')");
    // The same bytes as the SQL above builds with char(27), char(9), char(10) and char(127). The
    // --raw output and the JSON after parsing must both give them back exactly.
    const std::string stored = "\x1b[31mred\ta\nb\x7f";
    // rows and steps are run both escaped and with --raw. The newline makes the difference plain:
    // escaped it stays inside its row as \x0a, raw it breaks the row in two lines. The where
    // command shows that the escaping is not special to those two.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"rows", "1", "--descriptions"},
         "# step Re\\x1b[1m\nOperation 1: \\x1b[31mred\\x09a\\x0ab\\x7f\nSeries\n"},
        {{"rows", "1", "--descriptions", "--raw"},
         "# step Re\x1b[1m\nOperation 1: " + stored + "\nSeries\n"},
        {{"steps"}, "step 1: 2 rows, named \"Re\\x1b[1m\"\n"},
        {{"steps", "--raw"}, "step 1: 2 rows, named \"Re\x1b[1m\"\n"},
        {{"where", "1", "1"},
         "step 1\noperation 1 \"\\x1b[31mred\\x09a\\x0ab\\x7f\": in no parallel block\n"
         "unit procedure 1: no unit procedure row of this ID in the step\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--model", model.path()});
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    // JSON escapes them by its own rules, and gives the text as stored.
    const ToolRun json =
        runTool({"rows", "1", "--descriptions", "--json", "--model", model.path()});
    EXPECT_NE(json.out.find("\\u001b[31mred\\ta\\nb"), std::string::npos) << json.out;
    EXPECT_EQ(nlohmann::json::parse(json.out)["rows"][0]["description"], stored);
    // blocks has no --raw; the option must be refused there and not silently ignored.
    expectUsageError(runTool({"blocks", "1", "--raw", "--model", model.path()}),
                     "zrshared: blocks: --raw is not offered by this command");
}

TEST(ImportCommand, WhatRowsDescriptionsPrintsImportsBackUnchanged) {
    zrtest::ModelFixture model;
    model.setRows(1,
                  "Start Parallel 100, Series, Operation 105, Operation 2 (hidden), Series, "
                  "Operation 3, End Parallel");
    // These texts test where a line is divided: a colon inside a description and inside the step
    // name, and blanks at both ends of a description, which have to survive.
    model.exec(
        "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description) VALUES "
        "(1, 'Start Parallel', 100, 'Charge: water, then stir'), "
        "(1, 'Operation', 105, 'Heat to reflux'), (1, 'Operation', 2, ' spaced: kept '); "
        "INSERT INTO steps VALUES (1, 'Reflux: stage 1')");
    // After the colon that ends the row comes one blank of layout. The description of Operation 2
    // begins with a blank of its own, hence two after its colon, and the trailing one stays as
    // well. The hidden mark goes before the colon.
    const std::string shown =
        "# step Reflux: stage 1\n"
        "Start Parallel 100: Charge: water, then stir\n"
        "  Series\n"
        "    Operation 105: Heat to reflux\n"
        "    Operation 2 (hidden):  spaced: kept \n"
        "  Series\n"
        "    Operation 3\n"
        "End Parallel\n";
    EXPECT_EQ(runTool({"rows", "1", "--descriptions", "--model", model.path()}).out, shown);

    const ToolRun imported = runTool({"import", model.path(), "2"}, shown);
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(runTool({"rows", "2", "--descriptions", "--model", model.path()}).out, shown);
    // Step 2 got its name from the # step line of the imported text, as the command itself gave
    // none.
    EXPECT_EQ(runTool({"steps", "--model", model.path()}).out,
              "step 1: 7 rows, named \"Reflux: stage 1\"\n"
              "step 2: 7 rows, named \"Reflux: stage 1\"\n");
    EXPECT_EQ(runTool({"rows", "2", "--model", model.path()}).out.find(':'), std::string::npos)
        << "plain rows show no description and no name";
}

TEST(ImportCommand, TheRawFormOfRowsIsTheByteExactRoundTrip) {
    zrtest::ModelFixture model;
    model.setRows(1, "Operation 1, Series");
    // ESC, a tab and DEL in a description and in the name: no line break.
    model.exec(
        "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description) "
        "VALUES (1, 'Operation', 1, char(27) || '[31mred' || char(9) || 'a' || char(127)); "
        "INSERT INTO steps VALUES (1, 'Re' || char(27) || '[1m')");
    // Raw output carries the control bytes themselves, so feeding it back as standard input has to
    // give step 2 the same bytes as step 1.
    const ToolRun raw = runTool({"rows", "1", "--descriptions", "--raw", "--model", model.path()});
    ASSERT_EQ(runTool({"import", model.path(), "2"}, raw.out).status, 0);
    EXPECT_EQ(runTool({"rows", "2", "--descriptions", "--raw", "--model", model.path()}).out,
              raw.out);
    // Reads the description of the first row from the JSON form, which gives the text as stored,
    // so the checks do not depend on how the text form escapes.
    const auto description = [&](const char* step) {
        return nlohmann::json::parse(
            runTool({"rows", step, "--descriptions", "--json", "--model", model.path()})
                .out)["rows"][0]["description"];
    };
    EXPECT_EQ(description("2"), "\x1b[31mred\ta\x7f");
    // The escaped form is for reading: its escapes import as the text they are.
    const ToolRun escaped = runTool({"rows", "1", "--descriptions", "--model", model.path()});
    ASSERT_EQ(runTool({"import", model.path(), "3"}, escaped.out).status, 0);
    EXPECT_EQ(description("3"), "\\x1b[31mred\\x09a\\x7f");
}

TEST(ImportCommand, ADescriptionIsTheRestOfTheLineAfterTheFirstColon) {
    zrtest::ModelFixture model;
    // One blank after the colon is dropped and further ones belong to the text. A blank before the
    // colon and the carriage return of a CRLF line are dropped as well. With a second colon, as in
    // a: b, the first one divides. Nothing after the colon gives an empty description.
    const struct {
        std::string line;
        std::string description;
    } cases[] = {
        {"Operation 1: Heat to reflux", "Heat to reflux"},
        {"Operation 1:x", "x"},
        {"Operation 1:  two spaces", " two spaces"},
        {"Operation 1 (hidden): a: b", "a: b"},
        {"  operation 1 : spaced", "spaced"},
        {"Operation 1: crlf\r", "crlf"},
        {"Operation 1:", ""},
        {"Operation 1: ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A recipe without descriptions leaves the step's details as they are.
        model.exec("DELETE FROM text_recipe_row_details");
        const ToolRun run = runTool({"import", model.path(), "1"}, c.line + "\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json rows = nlohmann::json::parse(
            runTool({"rows", "1", "--descriptions", "--json", "--model", model.path()}).out);
        // The lower-case line starts with two blanks, so its first nine characters are not
        // Operation and the stored type is expected in lower case.
        EXPECT_EQ(rows["rows"][0]["type"],
                  "Operation" == c.line.substr(0, 9) ? "Operation" : "operation");
        EXPECT_EQ(rows["rows"][0]["id"], 1);
        EXPECT_EQ(rows["rows"][0]["description"], c.description);
    }
    // The part before the colon is read as a row is.
    expectUsageError(runTool({"import", model.path(), "1"}, "Operation 1 2: two IDs\n"),
                     "standard input:1: \"Operation 1 2\" has an extra word");
}

TEST(ImportCommand, TheStepNameComesFromTheFirstStepLineOrNameAndOtherwiseStays) {
    zrtest::ModelFixture model;
    // The first # step line above the first row names the step, and other comments may come before
    // it. --name wins over it, and an empty --name removes the name. A # step line below a row or
    // without a name counts for nothing, so Old stays.
    const struct {
        std::string recipe;
        std::vector<std::string> options;
        std::string steps;
    } cases[] = {
        {"# step Charge\nOperation 1\n", {}, "step 3: 1 row, named \"Charge\"\n"},
        {"\n# notes first\n# step Charge\nOperation 1\n", {}, "step 3: 1 row, named \"Charge\"\n"},
        {"# step Charge\nOperation 1\n", {"--name", "Heat"}, "step 3: 1 row, named \"Heat\"\n"},
        {"Operation 1\n", {"--name", ""}, "step 3: 1 row\n"},
        {"Operation 1\n", {}, "step 3: 1 row, named \"Old\"\n"},
        {"Operation 1\n# step After\n", {}, "step 3: 1 row, named \"Old\"\n"},
        {"# step\nOperation 1\n", {}, "step 3: 1 row, named \"Old\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        model.exec("DELETE FROM steps; INSERT INTO steps VALUES (3, 'Old')");
        std::vector<std::string> args = {"import", model.path(), "3"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = runTool(args, c.recipe);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(runTool({"steps", "--model", model.path()}).out, c.steps);
    }
}

TEST(ImportCommand, DescriptionsReplaceTheDetailsOnlyWhenTheRecipeHasSome) {
    zrtest::ModelFixture model;
    model.setRows(1, "Operation 1, Operation 2");
    model.exec(
        "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description, "
        "sequence_number) VALUES (1, 'Operation', 1, 'Charge', 5), (1, 'Operation', 2, 'Heat', 6)");
    const auto described = [&] {
        return runTool({"rows", "1", "--descriptions", "--model", model.path()}).out;
    };
    // Without a description the recipe says nothing of the details: they stay.
    ASSERT_EQ(runTool({"import", model.path(), "1"}, "Operation 2\nOperation 1\n").status, 0);
    // The recipe swaps the two rows, and each description follows its operation by type and ID,
    // not by position.
    EXPECT_EQ(described(), "Operation 2: Heat\nOperation 1: Charge\n");
    // With one, the recipe's descriptions are the step's details.
    ASSERT_EQ(runTool({"import", model.path(), "1"}, "Operation 2: Stir\nOperation 1\n").status, 0);
    // One description in the recipe is enough to replace the step's details: Operation 1 comes
    // without one, so its Charge is gone.
    EXPECT_EQ(described(), "Operation 2: Stir\nOperation 1\n");
}

TEST(ImportCommand, DryRunAndStrictExitAsLintDoes) {
    zrtest::ModelFixture model;
    model.setRows(3, "Operation 9");
    const std::string clean =
        "Start Parallel 1\nSeries\nOperation 1\nSeries\nOperation 2\nEnd "
        "Parallel\n";
    const std::string warned = "Start Parallel 1\nSeries\nOperation 1\nEnd Parallel\n";
    // This recipe has no End Parallel, and lint finds two errors in it. The clean one has two
    // branches and the warned one a single branch, so the three give lint status 0, 1 and 1.
    const std::string wrong = "Start Parallel 1\nSeries\nOperation 1\n";
    const std::string listing = " (zrshared lint - lists them)\n";
    const std::string wouldWrite =
        " of standard input would be written to " + model.path() + " (dry run: nothing written)\n";
    // A dry run writes nothing and exits as lint would. --strict stops the write on errors but
    // lets a warning through with status 0, and without options even a recipe with errors is
    // written with status 0. --quiet takes away the text, not the status. With --strict and
    // --dry-run together the output is that of the dry run.
    const struct {
        std::string recipe;
        std::vector<std::string> options;
        int status;
        std::string out;
        bool written;
    } cases[] = {
        {clean,
         {"--dry-run"},
         0,
         "step 3: 6 rows" + wouldWrite + "lint: 0 errors, 0 warnings, 0 notes\n",
         false},
        {warned,
         {"--dry-run"},
         1,
         "step 3: 4 rows" + wouldWrite + "lint: 0 errors, 1 warning, 0 notes" + listing,
         false},
        {wrong,
         {"--dry-run"},
         1,
         "step 3: 3 rows" + wouldWrite + "lint: 2 errors, 0 warnings, 0 notes" + listing,
         false},
        {wrong, {"--dry-run", "--quiet"}, 1, "", false},
        {wrong, {"--strict"}, 1, "", false},
        {wrong,
         {"--strict", "--dry-run"},
         1,
         "step 3: 3 rows" + wouldWrite + "lint: 2 errors, 0 warnings, 0 notes" + listing,
         false},
        {warned,
         {"--strict"},
         0,
         "step 3: 4 rows written to " + model.path() +
             "\nlint: 0 errors, 1 warning, 0 notes (zrshared --model " + model.path() +
             " lint 3 lists them)\n",
         true},
        {wrong,
         {},
         0,
         "step 3: 3 rows written to " + model.path() +
             "\nlint: 2 errors, 0 warnings, 0 notes (zrshared --model " + model.path() +
             " lint 3 lists them)\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe + testing::PrintToString(c.options));
        // Puts the old row back, as the cases that write replace it.
        model.setRows(3, "Operation 9");
        std::vector<std::string> args = {"import", model.path(), "3"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = runTool(args, c.recipe);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        // A refusal by --strict is the one outcome here that speaks on standard error; a dry run
        // reports on standard output, even with --strict.
        if (c.options == std::vector<std::string>{"--strict"} && !c.written) {
            EXPECT_EQ(run.err,
                      "zrshared: import: lint finds 2 errors, 0 warnings, 0 notes in standard "
                      "input; nothing was written (--strict; zrshared lint - lists them)\n");
        } else {
            EXPECT_EQ(run.err, "");
        }
        if (!c.written) {
            // Asks lint about the same text, so the two commands are held to one rule and not just
            // to a number in the table.
            EXPECT_EQ(run.status, runTool({"lint", "-"}, c.recipe).status);
        }
        // The comparison yields a bool: the old row must be there exactly when the case says
        // nothing was written.
        EXPECT_EQ(runTool({"rows", "3", "--model", model.path()}).out == "Operation 9\n",
                  !c.written);
    }
    // A dry run still refuses a store that the write would refuse.
    expectUsageError(runTool({"import", model.folder().file("none.db"), "3", "--dry-run"}, clean),
                     "cannot read the model store " + model.folder().file("none.db"));
    expectUsageError(runTool({"import", model.path(), "3", "--batchml", "x.xml", "--dry-run"}),
                     "--name, --dry-run and --strict go with a text recipe");
}

// Twenty-five blocks, each inside the first series of the one before: block k
// opens at depth 2(k-1) and the innermost operation is at depth 50.
std::string deeplyNestedRecipe() {
    std::string recipe;
    for (int block = 1; block <= 25; ++block) {
        recipe += "Start Parallel " + std::to_string(block) + "\nSeries\n";
    }
    recipe += "Operation 1\n";
    // As many ends as starts, so the depth returns to 0. The recipe has 25 times 2 rows, the
    // operation and 25 ends, 76 in all.
    for (int block = 1; block <= 25; ++block) {
        recipe += "End Parallel\n";
    }
    return recipe;
}

TEST(RowsCommand, IndentationStopsAtFortyLevelsAndDeeperRowsNameTheirDepth) {
    zrtest::ModelFixture model;
    const ToolRun written = runTool({"import", model.path(), "1"}, deeplyNestedRecipe());
    ASSERT_EQ(written.status, 0) << written.err;
    const ToolRun rows = runTool({"rows", "1", "--model", model.path()});
    ASSERT_EQ(rows.status, 0) << rows.err;

    const std::string cap(80, ' ');
    // Forty levels of two blanks make the cap of 80. The Series of block 20 is at depth 39 and
    // gets 78. Block 21 opens at depth 40, just at the cap, and needs no note; its Series at depth
    // 41 gets the same 80 blanks, with a # depth line in front to tell it apart.
    const std::string intoTheCap = std::string(78, ' ') + "Series\n" + cap + "Start Parallel 21\n" +
                                   cap + "# depth 41\n" + cap + "Series\n" + cap + "# depth 42\n" +
                                   cap + "Start Parallel 22\n";
    EXPECT_NE(rows.out.find(intoTheCap), std::string::npos) << rows.out;
    const std::string outOfTheCap = cap + "# depth 50\n" + cap + "Operation 1\n" + cap +
                                    "# depth 48\n" + cap + "End Parallel\n";
    EXPECT_NE(rows.out.find(outOfTheCap), std::string::npos) << rows.out;
    // On the way out block 22 ends at depth 42 with a note, block 21 at depth 40 without one, and
    // block 20 at depth 38 with 76 blanks.
    const std::string backUnderTheCap = cap + "# depth 42\n" + cap + "End Parallel\n" + cap +
                                        "End Parallel\n" + std::string(76, ' ') + "End Parallel\n";
    EXPECT_NE(rows.out.find(backUnderTheCap), std::string::npos) << rows.out;

    // What rows shows imports back to the same rows, depth notes and all.
    const ToolRun again = runTool({"import", model.path(), "2"}, rows.out);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(runTool({"rows", "2", "--model", model.path()}).out, rows.out);

    // With positions, a note stands in the column's blank width.
    const ToolRun numbered = runTool({"rows", "1", "--numbers", "--model", model.path()});
    // Twenty blocks with two rows each come first, so block 21 starts at position 41. The note
    // takes no position of its own: its three extra blanks are two for the digits and one for the
    // gap, and the next row is 42.
    EXPECT_NE(numbered.out.find("41 " + cap + "Start Parallel 21\n   " + cap + "# depth 41\n42 " +
                                cap + "Series\n"),
              std::string::npos)
        << numbered.out;
}

TEST(ImportCommand, ABadLineIsReportedWithItsNumberAndTheStepKeepsItsRows) {
    zrtest::ModelFixture model;
    model.setRows(3, "Start Parallel 9, Series, Operation 1, End Parallel");
    const std::string oldRows = "Start Parallel 9\n  Series\n    Operation 1\nEnd Parallel\n";
    zrtest::TempDir folder;
    const struct {
        std::string recipe;
        const char* where;
        std::string reason;
    } cases[] = {
        {"Operation 1\nOperaton 2\n", ":2: ", "\"Operaton\" is not a row type"},
        {"\n# only a comment\nStart Parallel\nParallel 4\n",
         ":4: ", "\"Parallel\" is not a row type"},
        {"Operation 1x\n", ":1: ", "the ID \"1x\" is not a whole number"},
        {"Operation 2147483648\n", ":1: ", "the ID \"2147483648\" is not a whole number"},
        {"Operation 1 (hidden) (hidden)\n", ":1: ",
         "\"Operation 1 (hidden) (hidden)\" has an extra word (a row is a type, an optional ID "
         "and an optional \"(hidden)\")"},
        {"Operation 1 2\n", ":1: ", "\"Operation 1 2\" has an extra word"},
        {"  unit procedure 7 x 8\n", ":1: ", "\"unit procedure 7 x 8\" has an extra word"},
        {"Operationx 1\n", ":1: ", "\"Operationx\" is not a row type"},
        {std::string("Operation\0 1\n", 12), ":1: ", "\"Operation\\x00\" is not a row type"},
        {std::string("Series\0End Parallel\n", 20),
         ":1: ", "\"Series\\x00End Parallel\" is not a row type"},
        {"Operation\x01\n", ":1: ", "\"Operation\\x01\" is not a row type"},
        {std::string("Operation 1\0xyz\n", 16),
         ":1: ", "the ID \"1\\x00xyz\" is not a whole number"},
        {std::string("Operation 1\0 (hidden)\n", 22),
         ":1: ", "the ID \"1\\x00\" is not a whole number"},
        {"Operation " + std::string(100, '7') + "\n",
         ":1: ", "the ID \"" + std::string(80, '7') + "...\" (100 bytes) is not a whole number"},
        {std::string(5000, 'x') + "\n",
         ":1: ", "\"" + std::string(80, 'x') + "...\" (5000 bytes) is not a row type"},
        {"(hidden)\n", ":1: ", "\"\" is not a row type"},
        {"Start  Parallel 1\n", ":1: ", "\"Start  Parallel\" is not a row type"},
        {"Series\nEnd Parallel\nOperation\n7\n", ":4: ", "\"7\" is not a row type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        const std::string recipe = folder.file("bad.txt");
        writeFile(recipe, c.recipe);
        // The same text is tried as a file and as standard input; the expected start of the
        // message differs in the name of the source alone.
        expectUsageError(runTool({"import", model.path(), "3", recipe}),
                         recipe + c.where + c.reason);
        const ToolRun fromInput = runTool({"import", model.path(), "3"}, c.recipe);
        expectUsageError(fromInput, std::string("standard input") + c.where + c.reason);
        EXPECT_NE(fromInput.err.find("nothing was written"), std::string::npos);
        // Lines before the bad one may be correct, as in the first case, and still none of them
        // may reach the store.
        EXPECT_EQ(runTool({"rows", "3", "--model", model.path()}).out, oldRows);
    }
}

TEST(ImportCommand, ALineLongerThanOneMebibyteIsRefusedNamingItsLine) {
    zrtest::ModelFixture model;
    model.setRows(3, "Operation 1");
    // 2 to the power 20, 1048576 bytes. The first case goes over it by the ten characters of the
    // word and blank before the digits, the second by one byte and without a newline at its end.
    // The third has exactly the limit: it is read, and fails over its type instead.
    const std::size_t limit = std::size_t{1} << 20;
    const struct {
        std::string recipe;
        std::string error;
    } cases[] = {
        {"Series\nOperation " + std::string(limit, '1') + "\nSeries\n",
         "standard input:2: the line is longer than 1048576 bytes (1 MiB); nothing was written"},
        {"Series\n" + std::string(limit + 1, 'x'),
         "standard input:2: the line is longer than 1048576 bytes (1 MiB); nothing was written"},
        // A line of the limit is read, and its unknown type gets no suggestion.
        {std::string(limit, 'x') + "\n", "standard input:1: \"" + std::string(80, 'x') +
                                             "...\" (1048576 bytes) is not a row "
                                             "type (one of: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        expectUsageError(runTool({"import", model.path(), "3"}, c.recipe), c.error);
        EXPECT_EQ(runTool({"rows", "3", "--model", model.path()}).out, "Operation 1\n");
    }
}

TEST(ImportCommand, ABigRecipeIsWrittenWhole) {
    zrtest::ModelFixture model;
    std::string recipe;
    // Four rows a block and 5000 blocks make the 20000 rows expected below. IDs run from 0, so the
    // last block is 4999, and asking for it shows that the end of the recipe arrived.
    for (int block = 0; block < 5000; ++block) {
        recipe += "Start Parallel " + std::to_string(block) + "\nSeries\nOperation " +
                  std::to_string(block) + "\nEnd Parallel\n";
    }
    const ToolRun run = runTool({"import", model.path(), "2"}, recipe);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");  // no progress shown off a terminal
    EXPECT_EQ(runTool({"steps", "--model", model.path()}).out, "step 2: 20000 rows\n");
    const ToolRun blocks = runTool({"ask", "--model", model.path(), "2", "getSeries", "4999"});
    EXPECT_EQ(blocks.out, "true [4999] 0\n");
}

TEST(ImportCommand, ShowsProgressOnATerminal) {
    if (std::string(ZR_SCRIPT_EXECUTABLE).empty()) {
        GTEST_SKIP() << "no script program to give the tool a terminal";
    }
    zrtest::ModelFixture model;
    zrtest::TempDir folder;
    const std::string recipe = folder.file("recipe.txt");
    std::string rows;
    for (int i = 0; i < 20000; ++i) {
        rows += "Operation " + std::to_string(i) + "\n";
    }
    writeFile(recipe, rows);
    const std::string command =
        std::string(ZRSHARED_TOOL_PATH) + " import '" + model.path() + "' 2 '" + recipe + "'";
    // script runs the command on a pseudo-terminal: -c gives the command, -e passes on its exit
    // status, -q leaves out its own messages, and the transcript goes to /dev/null. The terminal
    // merges the tool's two output streams, so progress and result are both looked for in run.out.
    const ToolRun run = runTool({"-qec", command, "/dev/null"}, "", {}, "", ZR_SCRIPT_EXECUTABLE);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("import: 20000 lines read"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("step 2: 20000 rows written"), std::string::npos) << run.out;
}

TEST(ImportCommand, ARecipeWithoutRowsIsRefusedUnlessEmptyingIsAllowed) {
    zrtest::ModelFixture model;
    model.setRows(3, "Operation 1, Operation 2");
    const std::string oldRows = "Operation 1\nOperation 2\n";
    zrtest::TempDir folder;
    const std::string emptyFile = folder.file("empty.txt");
    writeFile(emptyFile, "");
    // No file argument and a dash both read standard input. In the last case standard input has a
    // row, but the file named is empty, and the file is what counts.
    const struct {
        std::vector<std::string> args;
        const char* input;
        std::string message;
    } cases[] = {
        {{}, "", "standard input holds no row; nothing was written (--allow-empty empties"},
        {{}, "# nothing\n\n   \n", "standard input holds no row"},
        {{"-"}, "\n", "standard input holds no row"},
        {{emptyFile}, "Operation 9\n", emptyFile + " holds no row"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {"import", model.path(), "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        expectUsageError(runTool(args, c.input), c.message);
        EXPECT_EQ(runTool({"rows", "3", "--model", model.path()}).out, oldRows);
    }
    const ToolRun allowed = runTool({"import", model.path(), "3", "--allow-empty"}, "# nothing\n");
    EXPECT_EQ(allowed.status, 0) << allowed.err;
    EXPECT_EQ(allowed.out, "step 3: 0 rows written to " + model.path() +
                               "\nlint: 0 errors, 0 warnings, 0 notes\n");
    // A step is listed through its rows, so an emptied one vanishes from the list.
    EXPECT_EQ(runTool({"steps", "--model", model.path()}).out, "");
}

TEST(ImportCommand, AnInputThatCannotBeReadWritesNothing) {
    zrtest::ModelFixture model;
    model.setRows(3, "Operation 1");
    zrtest::TempDir folder;
    // A folder as the recipe file, and as standard input.
    expectUsageError(runTool({"import", model.path(), "3", folder.path()}),
                     "cannot read " + folder.path() + ": Is a directory; nothing was written");
    // The shell can open a folder for reading, so the redirection succeeds and it is the tool's
    // read that fails.
    const ToolRun fromFolder = runTool({"-c", "exec \"$0\" import \"$1\" 3 < \"$2\"",
                                        ZRSHARED_TOOL_PATH, model.path(), folder.path()},
                                       "", {}, "", "/bin/sh");
    expectUsageError(fromFolder,
                     "zrshared: import: cannot read standard input: Is a directory; nothing was "
                     "written");
    EXPECT_EQ(runTool({"rows", "3", "--model", model.path()}).out, "Operation 1\n");
}

TEST(ImportCommand, CountsAreWordedForOneRow) {
    zrtest::ModelFixture model;
    const ToolRun one = runTool({"import", model.path(), "4"}, "Operation 1\n");
    const std::string clean = "lint: 0 errors, 0 warnings, 0 notes\n";
    EXPECT_EQ(one.out, "step 4: 1 row written to " + model.path() + "\n" + clean);
    const ToolRun two = runTool({"import", model.path(), "5"}, "Operation 1\nOperation 2\n");
    EXPECT_EQ(two.out, "step 5: 2 rows written to " + model.path() + "\n" + clean);
    EXPECT_EQ(runTool({"steps", "--model", model.path()}).out, "step 4: 1 row\nstep 5: 2 rows\n");
}

TEST(ModelChoice, TheModelOptionWinsOverTheEnvironmentVariable) {
    zrtest::ModelFixture first;
    first.setRows(1, "Operation 1");
    // The stores hold different steps with different numbers of rows, so the listing tells which
    // of the two was read.
    zrtest::ModelFixture second;
    second.setRows(2, "Operation 1, Operation 2");

    const ToolRun fromEnvironment = runTool({"steps"}, "", {{"ZRDATAIO_MODEL", first.path()}});
    EXPECT_EQ(fromEnvironment.status, 0) << fromEnvironment.err;
    EXPECT_EQ(fromEnvironment.out, "step 1: 1 row\n");

    const ToolRun fromOption =
        runTool({"steps", "--model", second.path()}, "", {{"ZRDATAIO_MODEL", first.path()}});
    EXPECT_EQ(fromOption.out, "step 2: 2 rows\n");
}

TEST(ModelChoice, AStoreThatCannotBeReadExitsWithTwo) {
    zrtest::TempDir folder;
    const std::string garbage = folder.file("garbage.db");
    // 4096 letters, without the header that an SQLite file begins with, so it opens as a file but
    // is no database.
    writeFile(garbage, std::string(4096, 'x'));
    const std::string missing = folder.file("missing.db");
    for (const std::string& path : {missing, garbage}) {
        SCOPED_TRACE(path);
        expectUsageError(runTool({"steps", "--model", path}),
                         "cannot read the model store " + path);
        expectUsageError(runTool({"rows", "1"}, "", {{"ZRDATAIO_MODEL", path}}), path);
    }
    // SQLite can create a file that it is asked to open; a command that reads must not leave one
    // behind.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(ModelChoice, EveryReadingCommandOnALockedOrDamagedStoreExitsWithTwo) {
    zrtest::ModelFixture model;
    model.setRows(1, "Start Parallel 5, Series, Operation 1, End Parallel");
    model.exec(
        "INSERT INTO equipment VALUES (501, 'R-101'); INSERT INTO equipment_states "
        "VALUES (1, 'Clean')");
    // These commands reach the store in different ways, by step, by ID and by tag, and have to
    // report a failure alike. A new reading command belongs in this list.
    const std::vector<std::vector<std::string>> commands = {
        {"steps"},
        {"rows", "1"},
        {"blocks", "1"},
        {"where", "1", "1"},
        {"ask", "1", "blocks"},
        {"variables", "1"},
        {"equipment", "501"},
        {"equipment", "--tag", "R-101"},
        {"equipment-state", "1"},
    };
    // A short wait keeps nine runs against the lock quick, and the expected message quotes the
    // same number.
    const zrtest::ToolEnvironment shortWait = {{"ZRDATAIO_BUSY_TIMEOUT_MS", "100"}};
    {
        // Lives to the end of this block, so the store is free again when the damage is written
        // below.
        const zrtest::StoreLock lock(model.path());
        for (std::vector<std::string> command : commands) {
            SCOPED_TRACE(command.front());
            command.insert(command.begin(), {"--model", model.path()});
            expectUsageError(runTool(command, "", shortWait),
                             "cannot read the model store " + model.path() +
                                 ": the store is locked by another connection (waited 100 ms)");
        }
    }
    struct Damage {
        const char* sql;
        const char* reason;
    };
    // The damages are applied to one model in turn, so the second sets the version back to 1
    // first; otherwise the version would still be the reason given. Its step_id is text, belongs
    // to no step asked for, and still stops the commands, even those on equipment.
    const Damage damages[] = {
        {"PRAGMA user_version = 2",
         "the store has schema version 2; this version of the data library reads versions up "
         "to 1"},
        {"PRAGMA user_version = 1; "
         "INSERT INTO text_recipe_rows VALUES ('seven', 1, 9, 'Operation', 0)",
         "the row (step_id 'seven', position 1) of table text_recipe_rows is damaged: step_id "
         "is not an integer"},
    };
    for (const Damage& damage : damages) {
        model.exec(damage.sql);
        for (std::vector<std::string> command : commands) {
            SCOPED_TRACE(command.front() + " after " + damage.sql);
            command.insert(command.begin(), {"--model", model.path()});
            expectUsageError(runTool(command),
                             "cannot read the model store " + model.path() + ": " + damage.reason);
        }
    }
}

// A locked store is waited for once, the busy timeout, whatever a command
// reads: the bound is loose (below twice the timeout), as it tells one wait
// from two, not how fast the tool is.
TEST(ModelChoice, ALockedStoreIsWaitedForOnce) {
    constexpr long kTimeoutMs = 500;
    // 500 * 18 / 10 is 900 ms: room for one wait and the start of the tool, but not for two waits
    // of 500.
    constexpr long kBoundMs = kTimeoutMs * 18 / 10;
    const auto millisecondsSince = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    zrtest::ModelFixture model;
    model.setRows(1, "Start Parallel 5, Series, Operation 1, End Parallel");
    const zrtest::ToolEnvironment wait = {{"ZRDATAIO_BUSY_TIMEOUT_MS", std::to_string(kTimeoutMs)}};
    const std::string locked = "cannot read the model store " + model.path() +
                               ": the store is locked by another connection (waited " +
                               std::to_string(kTimeoutMs) + " ms)";
    zrtest::ToolConversation conversation({"--model", model.path(), "ask", "-"}, wait);
    // The conversation has to be answering before the store is locked, so that the failures below
    // come from the lock. It is an ASSERT because the later questions mean nothing without it.
    ASSERT_EQ(conversation.ask("1 blocks"), "{[1]}");

    const zrtest::StoreLock lock(model.path());
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"rows", "1"}, {"steps"}, {"ask", "1", "blocks"}, {"lint", "1"}}) {
        SCOPED_TRACE(command.front());
        std::vector<std::string> args = {"--model", model.path()};
        args.insert(args.end(), command.begin(), command.end());
        const auto start = std::chrono::steady_clock::now();
        const ToolRun run = runTool(args, "", wait);
        EXPECT_LT(millisecondsSince(start), kBoundMs);
        expectUsageError(run, locked);
    }
    // Each question of a conversation, too, once the store is locked.
    for (const char* question : {"1 blocks", "1 getSeries 1"}) {
        SCOPED_TRACE(question);
        const auto start = std::chrono::steady_clock::now();
        // A conversation answers with an error line and goes on, as the second question is put to
        // the same process.
        EXPECT_EQ(conversation.ask(question), "error: " + locked);
        EXPECT_LT(millisecondsSince(start), kBoundMs);
    }
}

// The writers refuse a store that the reads refuse, with the reads' reason,
// so that no write leaves a store that nothing can read.
TEST(ModelChoice, TheWritersRefuseAStoreThatTheReadsRefuse) {
    zrtest::TempDir folder;
    const std::string recipe = folder.file("recipe.txt");
    writeFile(recipe, "Operation 7\n");
    const std::string batchml =
        std::string(ZR_SOURCE_DIR) + "/data/batchml/unit-procedures-in-parallel.xml";
    struct Damage {
        const char* sql;
        const char* reason;
    };
    // The second damage copies the rows aside, makes the table again without its key and puts the
    // rows in twice, so a step and position no longer name one row.
    const Damage damages[] = {
        {"PRAGMA user_version = 999",
         "the store has schema version 999; this version of the data library reads versions up "
         "to 1"},
        {"CREATE TABLE copy AS SELECT * FROM text_recipe_rows; DROP TABLE text_recipe_rows; "
         "CREATE TABLE text_recipe_rows (step_id, position, row_id, row_type, hidden);"
         "INSERT INTO text_recipe_rows SELECT * FROM copy; "
         "INSERT INTO text_recipe_rows SELECT * FROM copy",
         "the store is not a model store this version of the data library reads: table "
         "text_recipe_rows is not keyed by (step_id, position)"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.sql);
        // A new model for each damage, so that they do not add up.
        zrtest::ModelFixture model;
        model.setRows(1, "Start Parallel 5, Series, Operation 1, Operation 2");
        model.exec(damage.sql);
        // Both ways to import, from text and from BatchML, name the step they could not write. fix
        // is held to the message of a read, like blocks and steps. The reason after the colon is
        // the same for all five commands.
        const std::string written =
            "cannot write step 1 of the model store " + model.path() + ": " + damage.reason;
        expectUsageError(runTool({"import", model.path(), "1", recipe}), written);
        expectUsageError(runTool({"import", model.path(), "1", "--batchml", batchml}), written);
        const std::string read =
            "cannot read the model store " + model.path() + ": " + damage.reason;
        expectUsageError(runTool({"--model", model.path(), "fix", "1"}), read);
        expectUsageError(runTool({"--model", model.path(), "blocks", "1"}), read);
        expectUsageError(runTool({"--model", model.path(), "steps"}), read);
    }
}

TEST(ModelChoice, APathThatStartsWithFileNamesAFileNeverAURI) {
    zrtest::TempDir folder;
    const std::string dir = folder.path();
    // The name is given relative to the working folder, since an absolute path would not begin
    // with file:. SQLite can read such a name as a URI, which would make m.db; the two checks
    // after the import tell the cases apart.
    const ToolRun init = runTool({"init", "file:m.db"}, "", {}, dir);
    ASSERT_EQ(init.status, 0) << init.err;
    const ToolRun import =
        runTool({"import", "file:m.db", "4"}, "Operation 1\nOperation 2\n", {}, dir);
    ASSERT_EQ(import.status, 0) << import.err;
    EXPECT_TRUE(std::filesystem::exists(folder.file("file:m.db")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("m.db")));
    EXPECT_EQ(runTool({"--model", "file:m.db", "steps"}, "", {}, dir).out, "step 4: 2 rows\n");
    // As a URI this would open an empty database in memory and succeed. As a plain name it is a
    // file that does not exist, hence 2.
    EXPECT_EQ(runTool({"--model", "file:m.db?mode=memory", "steps"}, "", {}, dir).status, 2);
}

TEST(ModelChoice, AnEmptyPathIsAnErrorNotTheBuiltInSample) {
    // With no path given the tool reads its built-in sample, so an empty one could pass for that
    // and answer about the wrong model. The option is tried before and after the command, and for
    // the materials store too.
    const std::vector<std::vector<std::string>> commands = {
        {"--model", "", "steps"},
        {"rows", "1", "--model", ""},
        {"--materials", "", "material", "1"},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command.back());
        const ToolRun run = runTool(command);
        expectUsageError(run, "an empty path names no file");
    }
}

TEST(ModelChoice, AStoreLeftByAKilledWriterIsRolledBackAndRead) {
    zrtest::ModelFixture model;
    model.setRows(1, "Start Parallel 5, Series, Operation 1, End Parallel");
    // The writer dies inside a transaction. The next reader has to roll it back from the journal,
    // so step 1 shows its four rows again and the journal file is gone afterwards.
    zrtest::killWriterMidTransaction(model.path());
    const ToolRun steps = runTool({"steps", "--model", model.path()});
    EXPECT_EQ(steps.out, "step 1: 4 rows\n");
    EXPECT_EQ(steps.status, 0) << steps.err;
    EXPECT_FALSE(std::filesystem::exists(model.path() + "-journal"));
    EXPECT_EQ(runTool({"--model", model.path(), "blocks", "1"}).out, "{[1]}\n");
}

TEST(BuiltInSample, ReadsWithoutAnyFileAndWritesNothing) {
    zrtest::TempDir workDir;
    zrtest::TempDir home;
    const std::string sample = std::string(ZR_SOURCE_DIR) + "/data/sample-model.sql";
    const std::string sampleBefore = readFile(sample);
    // Home and temporary folder point to an empty folder, and the working folder is another, so a
    // file that the tool leaves in one of them shows in the checks at the end.
    const zrtest::ToolEnvironment environment = {{"HOME", home.path()}, {"TMPDIR", home.path()}};

    const ToolRun steps = runTool({"steps"}, "", environment, workDir.path());
    EXPECT_EQ(steps.status, 0) << steps.err;
    ASSERT_NE(steps.out, "");
    const ToolRun again = runTool({"steps"}, "", environment, workDir.path());
    EXPECT_EQ(again.out, steps.out);
    // Takes the ID from the first line: in "step 7: 14 rows" it begins at 5, the colon is at 6,
    // and 6 - 5 is its length. The sample's own IDs need not be known here.
    const std::string firstStep = steps.out.substr(5, steps.out.find(':') - 5);
    const ToolRun rows = runTool({"rows", firstStep}, "", environment, workDir.path());
    EXPECT_EQ(rows.status, 0) << rows.err;
    EXPECT_NE(rows.out, "");

    // Writing needs a store file named on the command line.
    expectUsageError(
        runTool({"import", "", firstStep}, "Operation 1\n", environment, workDir.path()),
        "MODEL must name a model store file");
    // The refused import must not have changed the sample: its rows read as before.
    EXPECT_EQ(runTool({"rows", firstStep}, "", environment, workDir.path()).out, rows.out);

    EXPECT_TRUE(std::filesystem::is_empty(workDir.path()));
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
    EXPECT_EQ(readFile(sample), sampleBefore);
}

}  // namespace
