// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of batchml list, import --batchml and export --batchml,
// on the sample BatchML files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "dataio/ModelStore.h"
#include "support/TempDir.h"
#include "support/WellFormedXml.h"

namespace {

using zrtest::runTool;
using zrtest::ToolRun;

// Gives the path of a sample file below the source folder. ZR_SOURCE_DIR has to be defined as a
// string when the tests are built.
std::string sample(const std::string& name) {
    return std::string(ZR_SOURCE_DIR) + "/data/batchml/" + name;
}

TEST(BatchmlCommands, ListsTheChartsOfAFile) {
    // The file holds a master recipe and two recipe elements, so the list shows both kinds of
    // owner, and each chart is counted on its own.
    const ToolRun run = runTool({"batchml", "list", sample("unit-procedures-in-parallel.xml")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "\"MR-Resin\" Procedure (MasterRecipe): 5 steps, 3 transitions, 6 links\n"
              "\"UP-Charge\" UnitProcedure (RecipeElement): 5 steps, 5 transitions, 8 links\n"
              "\"UP-React\" UnitProcedure (RecipeElement): 7 steps, 6 transitions, 10 links\n");
    const ToolRun json = runTool({"batchml", "list", sample("loop.xml"), "--json"});
    // The text is compared as a whole, so the alphabetical order of the keys and the missing
    // blanks are part of the expected output.
    EXPECT_EQ(json.out,
              "{\"charts\":[{\"id\":\"MR-Warm\",\"level\":\"Procedure\",\"links\":9,\"owner\":"
              "\"MasterRecipe\",\"steps\":5,\"transitions\":5}],\"schema\":1}\n");
}

TEST(BatchmlCommands, ImportsTheRecipeViewAndPrintsTheMap) {
    zrtest::TempDir folder;
    const std::string model = folder.file("model.db");
    ASSERT_EQ(runTool({"init", model}).status, 0);
    const ToolRun run =
        runTool({"import", model, "3", "--batchml", sample("unit-procedures-in-parallel.xml")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("the file's IDs are not unique numbers; rows are numbered:\n"
                           "  Start Parallel 1001: fork \"P2\" of chart \"MR-Resin\"\n"
                           "  Unit Procedure 1: step \"P-Charge\" of chart \"MR-Resin\"\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("step 3: 25 rows written to " + model), std::string::npos) << run.out;
    // Lint runs on what was written: operations after a nested block in the
    // same branch do not count by the row rules, and an Or block inside a
    // parallel block reads as parallel series (the note).
    EXPECT_EQ(
        run.out.substr(run.out.rfind("lint: ")),
        "lint: 8 errors, 0 warnings, 1 note (zrshared --model " + model + " lint 3 lists them)\n");
    const ToolRun lint = runTool({"--model", model, "lint", "3"});
    EXPECT_NE(lint.out.find("8 errors, 0 warnings, 1 note in 1 step"), std::string::npos)
        << lint.out;
    EXPECT_NE(lint.out.find("[or-read-as-parallel]"), std::string::npos) << lint.out;
    const ToolRun rows = runTool({"--model", model, "rows", "3"});
    EXPECT_EQ(
        rows.out.rfind("Start Parallel 1001\n  Series\n    Unit Procedure 1\n    Operation 2\n"
                       "    Start Or 1002\n        Operation 3\n      Series 1\n",
                       0),
        0u)
        << rows.out;
    // Step and element descriptions went into the rows' descriptions.
    const ToolRun diagram = runTool({"--model", model, "diagram", "3"});
    for (const char* label : {"Unit Procedure 1\\nCharge the reactor", "Operation 3\\nAdd water",
                              "Operation 9\\nHold 30 min"}) {
        EXPECT_NE(diagram.out.find(label), std::string::npos) << label;
    }
}

TEST(BatchmlCommands, ARefusedImportWritesNothing) {
    zrtest::TempDir folder;
    const std::string model = folder.file("model.db");
    ASSERT_EQ(runTool({"init", model}).status, 0);
    ASSERT_EQ(runTool({"import", model, "1"}, "Operation 5\n").status, 0);
    const struct {
        std::vector<std::string> extra;
        const char* file;
        std::string error;
        // The line after it, of whether the refused chart is itself sound.
        std::string verdict;
    } cases[] = {
        {{},
         "loop.xml",
         ": chart \"MR-Warm\": link \"L6\" leads back to step \"20\": the rows cannot say a loop "
         "(the "
         "drop-loops option leaves such links out); nothing was written",
         ": chart \"MR-Warm\" itself is sound: its runs complete; only the rows cannot say it\n"},
        {{},
         "fork-without-join.xml",
         ": chart \"MR-Open\": the parallel fork at link \"L2\" has no join: its branch from step "
         "\"2\" "
         "ends at step \"4\"; nothing was written",
         ": chart \"MR-Open\" itself is not sound: the run reaches final step \"3\" while step "
         "\"2\" still runs [improper-completion]; run: Split\n"},
        {{"--chart", "UP-X"},
         "nested-parallel.xml",
         ": the file holds no chart with the ID \"UP-X\"; nothing was written",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args = {"import", model, "1", "--batchml", sample(c.file)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolRun run = runTool(args);
        const size_t firstLineEnd = run.err.find('\n') + 1;
        zrtest::expectUsageError({run.status, run.signal, run.out, run.err.substr(0, firstLineEnd)},
                                 sample(c.file) + c.error);
        EXPECT_EQ(run.err.substr(firstLineEnd),
                  c.verdict.empty() ? "" : sample(c.file) + c.verdict);
        EXPECT_EQ(runTool({"--model", model, "rows", "1"}).out, "Operation 5\n");
    }
    const ToolRun dropped =
        runTool({"import", model, "1", "--batchml", sample("loop.xml"), "--drop-loops"});
    EXPECT_EQ(dropped.status, 0) << dropped.err;
    EXPECT_NE(
        dropped.out.find(
            "note: chart \"MR-Warm\": left out the loop: link \"L6\" leads back to step \"20\"\n"),
        std::string::npos);
    EXPECT_EQ(dropped.out.substr(dropped.out.rfind("lint: ")),
              "lint: 0 errors, 0 warnings, 0 notes\n");
    // --quiet leaves out the notes of what was written, lint's summary too.
    const ToolRun quiet =
        runTool({"import", model, "2", "--batchml", sample("loop.xml"), "--drop-loops", "-q"});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out.find("lint: "), std::string::npos) << quiet.out;
    EXPECT_EQ(quiet.out.find("written"), std::string::npos) << quiet.out;
    EXPECT_EQ(runTool({"--model", model, "rows", "1"}).out,
              "Operation 10\nOperation 20\nOperation 30\n");
}

// A chart that gives no row is refused as a text recipe without rows is,
// unless --allow-empty asks for the step to be emptied.
TEST(BatchmlCommands, AChartWithoutRowsEmptiesTheStepOnlyWhenAllowed) {
    zrtest::TempDir folder;
    const std::string model = folder.file("model.db");
    ASSERT_EQ(runTool({"init", model}).status, 0);
    const std::string recipe = "<BatchInformation><MasterRecipe><ID>MR-0</ID><ProcedureLogic>";
    const std::string end =
        "</ProcedureLogic>"
        "<RecipeElement><ID>B</ID><RecipeElementType>Begin</RecipeElementType>"
        "</RecipeElement><RecipeElement><ID>E</ID>"
        "<RecipeElementType>End</RecipeElementType></RecipeElement>"
        "</MasterRecipe></BatchInformation>";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"no_steps.xml", recipe + end},
        {"begin_and_end.xml", recipe +
                                  "<Step><ID>1</ID><RecipeElementID>B</RecipeElementID></Step>"
                                  "<Step><ID>2</ID><RecipeElementID>E</RecipeElementID></Step>"
                                  "<Transition><ID>T1</ID></Transition>"
                                  "<Link><ID>L1</ID><FromID><FromIDValue>1</FromIDValue></FromID>"
                                  "<ToID><ToIDValue>T1</ToIDValue></ToID></Link>"
                                  "<Link><ID>L2</ID><FromID><FromIDValue>T1</FromIDValue></FromID>"
                                  "<ToID><ToIDValue>2</ToIDValue></ToID></Link>" +
                                  end},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.file(c.name);
        zrtest::writeFile(file, c.text);
        ASSERT_EQ(runTool({"import", model, "1"}, "Operation 5\n").status, 0);
        zrtest::expectUsageError(
            runTool({"import", model, "1", "--batchml", file}),
            "import: " + file +
                ": chart \"MR-0\" holds no row; nothing was written (--allow-empty empties the "
                "step)");
        EXPECT_EQ(runTool({"--model", model, "rows", "1"}).out, "Operation 5\n");
        const ToolRun allowed = runTool({"import", model, "1", "--batchml", file, "--allow-empty"});
        EXPECT_EQ(allowed.status, 0) << allowed.err;
        EXPECT_NE(allowed.out.find("step 1: 0 rows written to " + model), std::string::npos)
            << allowed.out;
        EXPECT_EQ(runTool({"--model", model, "rows", "1"}).out, "");
    }
}

TEST(BatchmlCommands, RefusesAFileOverTheSizeLimitWithoutReadingIt) {
    zrtest::TempDir folder;
    const std::string big = folder.file("big.xml");
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, (off_t{256} << 20) + 1), 0);  // sparse: takes no disk
    ::close(fd);
    zrtest::expectUsageError(
        runTool({"batchml", "list", big}),
        big + " is 268435457 bytes, more than the 268435456 bytes a BatchML file may have");
}

// Descriptions kept in a legacy code page or holding control characters
// still give a document that XML readers take: each byte that is not UTF-8
// as U+FFFD, as --json writes it, each control character left out, and a
// note on standard error for each row changed.
TEST(BatchmlCommands, ExportWritesWellFormedUtf8AndNamesWhatItChanged) {
    zrtest::TempDir folder;
    const std::string model = folder.file("model.db");
    ASSERT_EQ(runTool({"init", model}).status, 0);
    const std::vector<zrdataio::StoredRow> rows = {
        {"Operation", 1, false}, {"Start Parallel", 100, false}, {"Series", -1, false},
        {"Operation", 2, false}, {"End Parallel", -1, false},    {"Start Or", 200, false},
        {"Operation", 3, false}, {"Series", 5, false},           {"Operation", 4, false},
        {"End Or", -1, false}};
    const std::vector<zrdataio::StoredRowDescription> descriptions = {
        {"Operation", 1, "Caf\xE9 \xE2\x82!"},
        {"Start Parallel", 100, "both\x01 reactors"},
        {"Operation", 2, "Plain, tab\tand all"},
        {"Start Or", 200, "pH \x1F< 7"},
        {"Series", 5, "\xFF\x02"}};
    std::string error;
    ASSERT_TRUE(zrdataio::replaceStepRowsAndDescriptions(model, 1, rows, descriptions, &error))
        << error;
    const std::string file = folder.file("step1.xml");
    const ToolRun run = runTool({"--model", model, "export", "1", "--batchml", "-o", file});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote 1 step to " + file + "\n");
    EXPECT_EQ(run.err,
              "note: step 1: row 1 (Operation 1): its description holds the bytes 0xE9, 0xE2, "
              "0x82, which are not UTF-8, written as U+FFFD\n"
              "note: step 1: row 2 (Start Parallel 100): its description holds U+0001, which XML "
              "does not allow, left out\n"
              "note: step 1: row 6 (Start Or 200): its description holds U+001F, which XML does "
              "not allow, left out\n"
              "note: step 1: row 8 (Series 5): its description holds the byte 0xFF, which is not "
              "UTF-8, written as U+FFFD; U+0002, which XML does not allow, left out\n");
    const std::string xml = zrtest::readFile(file);
    EXPECT_EQ(zrtest::xmlFaults(xml), "");
    EXPECT_EQ(zrtest::xmllintFaults(file), "");
    EXPECT_NE(xml.find("<Description>Plain, tab\tand all</Description>"), std::string::npos);
    // The replaced description is the one --json gives for the stored row.
    const nlohmann::json json = nlohmann::json::parse(
        runTool({"--model", model, "rows", "1", "--json", "--descriptions"}).out);
    const std::string replaced = json["rows"][0]["description"];
    EXPECT_EQ(replaced, "Caf\xEF\xBF\xBD \xEF\xBF\xBD!");
    const std::string back = folder.file("back.db");
    ASSERT_EQ(runTool({"init", back}).status, 0);
    ASSERT_EQ(runTool({"import", back, "1", "--batchml", file}).status, 0);
    EXPECT_EQ(runTool({"--model", back, "rows", "1", "--descriptions", "--raw"}).out,
              "Operation 1: " + replaced +
                  "\n"
                  "Start Parallel 100: both reactors\n"
                  "  Series\n"
                  "    Operation 2: Plain, tab\tand all\n"
                  "End Parallel\n"
                  "Start Or 200: pH < 7\n"
                  "    Operation 3\n"
                  "  Series 1: \xEF\xBF\xBD\n"
                  "    Operation 4\n"
                  "End Or\n");
}

TEST(BatchmlCommands, ExportedSampleStepsImportBackToTheSameRows) {
    zrtest::TempDir folder;
    const std::string model = folder.file("model.db");
    ASSERT_EQ(runTool({"init", model}).status, 0);
    for (const char* step : {"1", "2", "3", "4"}) {
        SCOPED_TRACE(step);
        const std::string file = folder.file(std::string("step") + step + ".xml");
        ASSERT_EQ(runTool({"export", step, "--batchml", "--output", file}).status, 0);
        EXPECT_EQ(zrtest::xmlFaults(zrtest::readFile(file)), "");
        EXPECT_EQ(zrtest::xmllintFaults(file), "");
        const ToolRun imported = runTool({"import", model, step, "--batchml", file});
        ASSERT_EQ(imported.status, 0) << imported.err;
        // Hidden rows too: the step extension keeps them beside the chart.
        EXPECT_EQ(runTool({"--model", model, "rows", step}).out, runTool({"rows", step}).out);
        EXPECT_EQ(runTool({"--model", model, "blocks", step}).out, runTool({"blocks", step}).out);
        EXPECT_EQ(runTool({"--model", model, "blocks", step, "--up"}).out,
                  runTool({"blocks", step, "--up"}).out);
    }
    // The steps' names too, which the step extension keeps.
    EXPECT_EQ(runTool({"--model", model, "steps"}).out, runTool({"steps"}).out);
    zrtest::expectUsageError(runTool({"export", "1"}), "name the format of the export: --batchml");
    // Every step of the model: a master recipe each, in step order.
    const ToolRun all = runTool({"export", "--all", "--batchml"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(zrtest::xmlFaults(all.out), "");
    std::string ids;
    for (size_t at = all.out.find("<MasterRecipe>"); at != std::string::npos;
         at = all.out.find("<MasterRecipe>", at + 1)) {
        const size_t id = all.out.find("<ID>", at) + 4;
        ids += all.out.substr(id, all.out.find("</ID>", id) - id) + " ";
    }
    EXPECT_EQ(ids, "1 2 3 4 ");
    zrtest::expectUsageError(runTool({"export", "99", "--batchml"}),
                             "step 99 has no rows in the model");
}

}  // namespace

namespace {

TEST(BatchmlCommands, WrongUsageAndUnreadableFilesAreOneErrorLine) {
    zrtest::TempDir folder;
    const std::string model = folder.file("model.db");
    ASSERT_EQ(runTool({"init", model}).status, 0);
    const std::string loop = sample("loop.xml");
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"import", model, "1", "recipe.txt", "--batchml", loop},
         "give either FILE or --batchml FILE, not both"},
        {{"import", model, "1", "--chart", "MR-Warm"},
         "--chart and --drop-loops go with --batchml FILE"},
        {{"import", model, "1", "--batchml", folder.file("none.xml")},
         "cannot open " + folder.file("none.xml") + ": No such file or directory"},
        {{"batchml", "list", folder.path()}, "cannot read " + folder.path() + ": it is a folder"},
        {{"export", "1", "--batchml", "--output", folder.file("no/such/dir/x.xml")},
         "cannot write " + folder.file("no/such/dir/x.xml")},
        {{"export", "x", "--batchml"}, "STEP \"x\""},
        {{"export", "--batchml"}, "give one or more STEP IDs, or --all"},
        {{"export", "1", "--all", "--batchml"}, "give STEP IDs or --all, not both"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        zrtest::expectUsageError(runTool(c.args), c.error);
    }
}

}  // namespace

namespace {

// "-" names standard input: a document piped from export reads as the file
// does, in batchml list and import --batchml alike.
TEST(BatchmlCommands, ADashReadsTheDocumentFromStandardInput) {
    const std::string file = sample("unit-procedures-in-parallel.xml");
    const std::string document = zrtest::readFile(file);
    const ToolRun listed = runTool({"batchml", "list", "-"}, document);
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, runTool({"batchml", "list", file}).out);
    zrtest::expectUsageError(runTool({"batchml", "list", "-"}, "<Recipe"),
                             "batchml list: standard input: not well-formed XML");

    zrtest::TempDir folder;
    const std::string model = folder.file("model.db");
    ASSERT_EQ(runTool({"init", model}).status, 0);
    const ToolRun imported = runTool({"import", model, "3", "--batchml", "-"}, document);
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find("step 3: 25 rows written to " + model +
                                " from chart \"MR-Resin\" of standard input\n"),
              std::string::npos)
        << imported.out;
    ASSERT_EQ(runTool({"import", model, "4", "--batchml", file}).status, 0);
    EXPECT_EQ(runTool({"--model", model, "rows", "3"}).out,
              runTool({"--model", model, "rows", "4"}).out);
    zrtest::expectUsageError(runTool({"import", model, "3", "--batchml", "-"}, ""),
                             "import: standard input: not well-formed XML");
}

}  // namespace
