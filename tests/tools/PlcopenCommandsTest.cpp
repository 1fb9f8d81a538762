// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of charts list, import --plcopen and export --plcopen, on
// the sample PLCopen project and the tool's sample steps.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/TempDir.h"
#include "support/WellFormedXml.h"

namespace {

using zrtest::runTool;
using zrtest::ToolRun;

// Runs the tool end to end through runTool and compares exit status, output and error text with
// exact strings. The first test lists charts, the second imports one POU of the sample project
// into a fresh model store, and the third exports the built-in steps to files and imports each
// under its own number. The helpers itemIDs and questionsOn turn printed rows into a list of
// questions. rows, steps and ask answer from the built-in sample unless --model names a store, so
// the third test can put the same question to both and compare the answers.
std::string sample() {
    return std::string(ZR_SOURCE_DIR) + "/data/plcopen/dosing-and-cleaning.xml";
}

TEST(PlcopenCommands, ChartsListShowsThePousOfAProjectAndTheChartsOfABatchmlFile) {
    const ToolRun run = runTool({"charts", "list", sample()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "\"Dosing\" SFC (program): 5 steps, 3 transitions, 6 links\n"
              "\"Cleaning\" SFC (program): 5 steps, 6 transitions, 10 links\n");
    // batchml list is the same command, for BatchML files as they always were.
    const std::string batchml =
        std::string(ZR_SOURCE_DIR) + "/data/batchml/unit-procedures-in-parallel.xml";
    // Each output form is held against batchml list on the same file, not against fixed text, so a
    // change made to both commands alike passes here.
    for (const char* json : {"--raw", "--json"}) {
        SCOPED_TRACE(json);
        const ToolRun charts = runTool({"charts", "list", batchml, json});
        EXPECT_EQ(charts.status, 0) << charts.err;
        EXPECT_EQ(charts.out, runTool({"batchml", "list", batchml, json}).out);
    }
}

TEST(PlcopenCommands, ImportsAPouWithItsNotesAndRefusesWhatItCannotSay) {
    zrtest::TempDir folder;
    const std::string model = folder.file("model.db");
    ASSERT_EQ(runTool({"init", model}).status, 0);
    // With two POUs to choose from, import must stop and name both rather than take the first.
    zrtest::expectUsageError(runTool({"import", model, "5", "--plcopen", sample()}),
                             "the project has 2 POUs with SFC bodies (\"Dosing\", \"Cleaning\"); "
                             "name the one to read with --pou; nothing was written");
    // The refusal, then whether the chart itself is sound: a loop is.
    const ToolRun loop =
        runTool({"import", model, "5", "--plcopen", sample(), "--pou", "Cleaning"});
    // The whole error text is compared here, since the second line, which calls the chart sound,
    // matters as much as the refusal.
    EXPECT_EQ(loop.status, 2);
    EXPECT_EQ(
        loop.err,
        "zrshared: import: " + sample() +
            ": chart \"Cleaning\": link \"14\" leads back to step \"3\": the rows cannot "
            "say a loop (the drop-loops option leaves such links out); nothing was written\n" +
            sample() +
            ": chart \"Cleaning\" itself is sound: its runs complete; only the rows cannot "
            "say it\n");
    zrtest::expectUsageError(runTool({"import", model, "5", "--pou", "Dosing"}),
                             "--pou goes with --plcopen FILE");
    const ToolRun run =
        runTool({"import", model, "5", "--plcopen", sample(), "--pou", "Cleaning", "--drop-loops"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Only the text before the step's own summary is compared. If that marker were missing, find
    // would return npos and substr would yield the whole output.
    EXPECT_EQ(run.out.substr(0, run.out.find("step 5: ")),
              "note: chart \"Cleaning\": left out the loop: link \"14\" leads back to step \"3\"\n"
              "note: chart \"Cleaning\": the rows have no place for the condition of transitions "
              "\"2\", \"9\" and \"10\", which only a selection's branch carries; left out\n"
              "the file's IDs are not unique numbers; rows are numbered:\n"
              "  Operation 1: step \"3\" of chart \"Cleaning\"\n"
              "  Start Or 1001: fork \"4\" of chart \"Cleaning\"\n"
              "  Operation 2: step \"7\" of chart \"Cleaning\"\n"
              "  Operation 3: step \"8\" of chart \"Cleaning\"\n"
              "  Operation 4: step \"12\" of chart \"Cleaning\"\n");
    // The four operations keep the numbers announced by the import. The first branch's condition
    // stands on the Start Or row, the second's on its Series row.
    EXPECT_EQ(runTool({"--model", model, "rows", "5", "--descriptions"}).out,
              "Operation 1: Fill the vessel\n"
              "Start Or 1001: Soiled\n"
              "    Operation 2\n"
              "  Series 1: NOT Soiled\n"
              "    Operation 3\n"
              "End Or\n"
              "Operation 4\n");
}

// The IDs of the step's item rows, as `rows` prints them.
std::vector<std::string> itemIDs(const std::string& rows) {
    // Expects rows printed without descriptions: "Operation 1: Fill the vessel" would give the ID
    // "1:" with its colon.
    std::vector<std::string> ids;
    std::istringstream lines(rows);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string type;
        std::string id;
        words >> type;
        // "Unit Procedure 7" has a two-word type, so the second word replaces the first before the
        // test below.
        if (type == "Unit") {
            words >> type;
        }
        // The ID is read only after the type matches, so "Start Or 1001" adds nothing, nor does an
        // item row without an ID.
        if ((type == "Operation" || type == "Procedure") && words >> id) {
            ids.push_back(id);
        }
    }
    return ids;
}

// Questions on every item of the step, one a line, for ask -.
std::string questionsOn(const std::string& step, const std::vector<std::string>& items) {
    // Two questions concern the whole step and are asked even when it has no items; each item adds
    // four, so three items make 14 lines.
    std::string questions = step + " blocks\n" + step + " blocks-up\n";
    for (const std::string& item : items) {
        for (const char* question : {"getSeries", "getParallelOperationSet",
                                     "chart.parallelOperationSet", "getPrevOpIDInSeries"}) {
            questions += step + " " + question + " " + item + "\n";
        }
    }
    return questions;
}

TEST(PlcopenCommands, ExportedSampleStepsImportBackWithTheSameRowsAndAnswers) {
    zrtest::TempDir folder;
    const std::string model = folder.file("model.db");
    ASSERT_EQ(runTool({"init", model}).status, 0);
    std::istringstream steps(runTool({"steps"}).out);
    std::string line;
    int compared = 0;
    while (std::getline(steps, line)) {
        // In "step 12: ..." the colon is at index 7, so 7 - 5 = 2 characters are taken from index
        // 5, giving "12".
        const std::string step = line.substr(5, line.find(':') - 5);
        SCOPED_TRACE("step " + step);
        const std::string file = folder.file("step" + step + ".xml");
        const ToolRun exported = runTool({"export", step, "--plcopen", "--output", file});
        ASSERT_EQ(exported.status, 0) << exported.err;
        if (exported.err.find("note: ") != std::string::npos) {
            continue;  // a departure of the tree from the rows: other rows come back
        }
        EXPECT_EQ(zrtest::xmlFaults(zrtest::readFile(file)), "");
        EXPECT_EQ(zrtest::xmllintFaults(file), "");
        const ToolRun imported = runTool({"import", model, step, "--plcopen", file});
        ASSERT_EQ(imported.status, 0) << imported.err;
        // Import prints its notes on standard output, while those of export are looked for in its
        // error text above.
        EXPECT_EQ(imported.out.find("note: "), std::string::npos) << imported.out;
        EXPECT_EQ(runTool({"--model", model, "rows", step, "--descriptions"}).out,
                  runTool({"rows", step, "--descriptions"}).out);
        // The questions come from the built-in rows and go to both stores, so an item lost by the
        // import shows as a differing answer.
        const std::string questions = questionsOn(step, itemIDs(runTool({"rows", step}).out));
        EXPECT_EQ(runTool({"--model", model, "ask", "-"}, questions).out,
                  runTool({"ask", "-"}, questions).out);
        ++compared;
    }
    // Without this count the test would pass even if every step were skipped by the continue
    // above.
    EXPECT_EQ(compared, 4);
    // The steps' names too, which the POUs' addData keep.
    EXPECT_EQ(runTool({"--model", model, "steps"}).out, runTool({"steps"}).out);
    zrtest::expectUsageError(runTool({"export", "1", "--batchml", "--plcopen"}),
                             "name one format of the export: --batchml or --plcopen");
}

}  // namespace
