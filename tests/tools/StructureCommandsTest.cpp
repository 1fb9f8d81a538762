// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of blocks, where and diagram.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/ModelFixture.h"
#include "support/TempDir.h"
#include "support/WorkedExamples.h"

namespace {

using zrtest::expectUsageError;
using zrtest::runTool;
using zrtest::ToolRun;

// Runs the tool as a separate process on small recipes and compares its output with hand-written
// answers. A test writes rows into a ModelFixture, passes that store's path with --model, and
// checks the status and the text or the parsed JSON. The blocks tests share a table of cases that
// pairs a recipe with its expected line, while the where tests share two recipes, one for
// operations and one for unit procedures. The diagram test also feeds the output to Graphviz, so
// the graph must be valid as well as hold the right labels.
struct BlocksCase {
    // The step's rows in the notation that setRows takes, separated by commas.
    const char* rows;
    // The expected output line without its newline, which expectBlocks adds.
    const char* blocks;
};

// Runs `blocks` on each recipe, written as the only step of a fresh store.
void expectBlocks(const std::vector<BlocksCase>& cases, const std::vector<std::string>& extra) {
    for (const BlocksCase& one : cases) {
        SCOPED_TRACE(one.rows);
        zrtest::ModelFixture model;
        model.setRows(4, one.rows);
        std::vector<std::string> args = {"blocks", "4", "--model", model.path()};
        // Extra options go last, after the step and the store; an empty list leaves blocks at its
        // default operation level.
        args.insert(args.end(), extra.begin(), extra.end());
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, 0) << run.err;
        // Compares the whole output, so a stray extra line fails too.
        EXPECT_EQ(run.out, std::string(one.blocks) + "\n");
    }
}

TEST(BlocksCommand, OperationLevelListsOfTheWorkedExamples) {
    // The added case mixes lower, upper and title case in its row types, and still has to give one
    // list for each series.
    std::vector<BlocksCase> cases = {
        {"start parallel, series, operation 1, SERIES, Operation 2, end parallel", "{[1], [2]}"},
    };
    for (const zrtest::WorkedExample& example : zrtest::kWorkedExamples) {
        cases.push_back({example.rows, example.operationBlocks});
    }
    expectBlocks(cases, {});
}

// Uses the same recipes as the operation-level test, but takes the other expected column and
// passes --up, so a recipe is checked at both levels.
TEST(BlocksCommand, UnitProcedureLevelListsOfTheWorkedExamples) {
    std::vector<BlocksCase> cases;
    for (const zrtest::WorkedExample& example : zrtest::kWorkedExamples) {
        cases.push_back({example.rows, example.unitProcedureBlocks});
    }
    expectBlocks(cases, {"--up"});
}

// Covers --json both before and after the command name, and at both levels.
TEST(BlocksCommand, JsonGivesNestedArrays) {
    zrtest::ModelFixture model;
    model.setRows(4,
                  "Start Parallel, Series, Operation 1, Series, Operation 2, End Parallel, "
                  "Start Parallel, Series, End Parallel");
    const ToolRun run = runTool({"--json", "blocks", "4", "--model", model.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Comparing parsed values ignores key order and spacing. The second block has a series without
    // operations, so it appears as an empty array instead of being dropped: [[[1],[2]],[]].
    EXPECT_EQ(nlohmann::json::parse(run.out),
              nlohmann::json::parse(
                  R"({"schema": 1, "step": 4, "level": "operation", "blocks": [[[1],[2]],[]]})"));
    // A step without a parallel block gives an empty list of blocks. This time the raw text is
    // compared, which fixes the key order, the compact spacing and the final newline.
    model.setRows(6, "Operation 1");
    EXPECT_EQ(runTool({"blocks", "6", "--json", "--up", "--model", model.path()}).out,
              R"({"blocks":[],"level":"unit procedure","schema":1,"step":6})"
              "\n");
}

// Block 100 holds the series [1, 2] and [3]. Unit procedure 7 and operation 4 stand outside it,
// before and after.
const char* const kStepOne =
    "Unit Procedure 7, Start Parallel 100, Series, Operation 1, Operation 2, Series, Operation 3, "
    "End Parallel, Operation 4";
// The unit procedure counterpart: block 300 holds the series [11] and [12, 13], and the hidden
// operations between them must not disturb those lists.
const char* const kStepTwo =
    "Start Parallel 300, Series, Unit Procedure 11, Operation 21 (hidden), Series, Unit "
    "Procedure 12, Unit Procedure 13, Operation 22 (hidden), End Parallel";

// Row numbers start at 1 and count hidden rows: operation 9 is row 1, so block 100 starts at row 2
// and ends at row 13. The nested block 200, rows 7 to 12, is listed first, and its operations 3
// and 4 do not appear in the lists of block 100.
TEST(BlocksCommand, OriginsNameEachBlockByItsIDAndRows) {
    zrtest::ModelFixture model;
    model.setRows(1,
                  "Operation 9 (hidden), Start Parallel 100, Series, Operation 1, Series, "
                  "Operation 2, Start Parallel 200, Series, Operation 3, Series, Operation 4, "
                  "End Parallel, End Parallel");
    model.setRows(2, "Operation 5");
    const ToolRun run = runTool({"blocks", "1", "--origins", "--model", model.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "block 200 (rows 7 to 12): {[3], [4]}\n"
              "block 100 (rows 2 to 13): {[1], [2]}\n");
    // With no block to name, the text form prints the word "empty" instead of no output at all.
    EXPECT_EQ(runTool({"blocks", "2", "--origins", "--model", model.path()}).out, "empty\n");

    const ToolRun json = runTool({"blocks", "1", "--origins", "--json", "--model", model.path()});
    // The JSON origins must come in the same order as the text lines, inner block first, because
    // arrays compare element by element.
    EXPECT_EQ(nlohmann::json::parse(json.out)["origins"], nlohmann::json::parse(R"([
        {"blockID": 200, "startRow": 7, "endRow": 12},
        {"blockID": 100, "startRow": 2, "endRow": 13}])"));
}

// The command looks the one ID up twice, as an operation and as a unit procedure, and prints a
// section for each. A section without a matching row says so and does not fail the command,
// provided the other section has a row.
TEST(WhereCommand, TellsAPersonWhereAnOperationAndAUnitProcedureStand) {
    zrtest::ModelFixture model;
    model.setRows(1, kStepOne);
    model.setRows(2, kStepTwo);

    // Operation 2 is second in [1, 2], and positions count from 0, so it gets position 1. The
    // parallel set takes the first of each series, [1, 3], and so leaves out operation 2 itself.
    const ToolRun operation = runTool({"where", "1", "2", "--model", model.path()});
    EXPECT_EQ(operation.status, 0) << operation.err;
    EXPECT_EQ(operation.out,
              "step 1\n"
              "operation 2:\n"
              "  parallel block: 100 {[1, 2], [3]}\n"
              "  series: [1, 2], position 1\n"
              "  previous operation in its series: 1\n"
              "  in parallel (the first of each series): [1, 3]\n"
              "  opens its series: no\n"
              "unit procedure 2: no unit procedure row of this ID in the step\n");

    // Unit procedure 12 is first in the second series, hence position 0 and "a later series". Its
    // section has no line for a previous item, unlike the operation section.
    const ToolRun unitProcedure = runTool({"where", "2", "12", "--model", model.path()});
    EXPECT_EQ(unitProcedure.out,
              "step 2\n"
              "operation 12: no operation row of this ID in the step\n"
              "unit procedure 12:\n"
              "  parallel block: 300 {[11], [12, 13]}\n"
              "  series: [12, 13], position 0\n"
              "  in parallel (the first of each series): [11, 12]\n"
              "  opens its series: yes, a later series of its block\n");
}

TEST(WhereCommand, JsonHoldsTheSameAnswers) {
    zrtest::ModelFixture model;
    model.setRows(1, kStepOne);
    model.setRows(2, kStepTwo);
    const ToolRun first = runTool({"where", "1", "1", "--json", "--model", model.path()});
    EXPECT_EQ(first.status, 0) << first.err;
    // Operation 1 opens its series, so previousOperation is null, but the key stays. The unit
    // procedure without a row keeps just its two flags. The objects must match completely, so an
    // additional key would fail the test.
    EXPECT_EQ(nlohmann::json::parse(first.out), nlohmann::json::parse(R"({
        "schema": 1, "step": 1, "id": 1,
        "operation": {"hasRow": true, "inParallelBlock": true, "block": [[1, 2], [3]],
                      "blockID": 100, "series": [1, 2], "position": 0, "previousOperation": null,
                      "parallelSet": [1, 3], "opensFirstSeries": true, "opensLaterSeries": false},
        "unitProcedure": {"hasRow": false, "inParallelBlock": false}})"));

    // Unit procedure 11 is alone in the first series, so opensFirstSeries is true. The object has
    // no previousOperation key, not even a null one.
    const ToolRun second = runTool({"where", "2", "11", "--json", "--model", model.path()});
    EXPECT_EQ(nlohmann::json::parse(second.out)["unitProcedure"], nlohmann::json::parse(R"({
        "hasRow": true, "inParallelBlock": true, "block": [[11], [12, 13]], "blockID": 300, "series": [11],
        "position": 0, "parallelSet": [11, 12], "opensFirstSeries": true,
        "opensLaterSeries": false})"));
}

// Descriptions are stored by step, row type and row ID, so the two rows with ID 2 must each show
// their own text and never the other's.
TEST(WhereCommand, ShowsTheDescriptionsOfTheItemAndOfItsBlock) {
    zrtest::ModelFixture model;
    model.setRows(1,
                  "Unit Procedure 2, Start Parallel 100, Series, Operation 1, Operation 2, "
                  "Series, Operation 3, End Parallel");
    // Operation 2 and unit procedure 2 share an ID; each row has its own text.
    model.exec(
        "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description) "
        "VALUES (1, 'operation', 2, 'Heat to reflux'), (1, 'Unit Procedure', 2, 'React'), "
        "(1, 'Start Parallel', 100, 'Charge while agitating'), "
        "(1, 'Operation', 3, '')");
    // The detail row spells its type 'operation' in lower case while the recipe has "Operation",
    // so the text appears only if letter case is ignored. Unit procedure 2 precedes the block: it
    // has a row, but stands in no parallel block.
    const ToolRun operation = runTool({"where", "1", "2", "--model", model.path()});
    EXPECT_EQ(operation.status, 0) << operation.err;
    EXPECT_EQ(operation.out,
              "step 1\n"
              "operation 2 \"Heat to reflux\":\n"
              "  parallel block: 100 \"Charge while agitating\" {[1, 2], [3]}\n"
              "  series: [1, 2], position 1\n"
              "  previous operation in its series: 1\n"
              "  in parallel (the first of each series): [1, 3]\n"
              "  opens its series: no\n"
              "unit procedure 2 \"React\": in no parallel block\n");

    // Operation 3 has a detail row with an empty text, which must leave the description key out.
    // The block's text is reported under a separate key and stays.
    const ToolRun empty = runTool({"where", "1", "3", "--json", "--model", model.path()});
    const nlohmann::json answer = nlohmann::json::parse(empty.out);
    EXPECT_FALSE(answer["operation"].contains("description")) << "an empty text is none";
    EXPECT_EQ(answer["operation"]["blockDescription"], "Charge while agitating");
    EXPECT_FALSE(answer["unitProcedure"].contains("description")) << "no such row";
}

// A step the model does not hold is a mistake to name, never an empty
// answer; a step that is there with an item it does not hold is an answer.
TEST(StepCommands, AStepThatIsNotThereIsNamedAndExitsWithTwo) {
    zrtest::ModelFixture model;
    model.setRows(1, kStepOne);
    // The message has to name both the store and the step, so the expected text is built from this
    // fixture's path.
    const std::string absent = "the model store " + model.path() + " holds no step 8";
    const std::vector<std::vector<std::string>> commands = {
        {"rows", "8"},       {"blocks", "8"},         {"blocks", "8", "--up"},
        {"where", "8", "1"}, {"rows", "8", "--json"}, {"where", "8", "1", "--json"},
    };
    for (std::vector<std::string> command : commands) {
        SCOPED_TRACE(testing::PrintToString(command));
        // The loop works on a copy, which is why the options can be appended here without altering
        // the table.
        command.insert(command.end(), {"--model", model.path()});
        expectUsageError(runTool(command), absent);
    }
}

// An ID that the step has no row of is a negative answer: shown, status 1.
TEST(WhereCommand, AnItemThatTheStepDoesNotHoldExitsWithOne) {
    zrtest::ModelFixture model;
    model.setRows(1, kStepOne);
    // Standard error stays empty because the negative answer is a result, printed on standard
    // output. The status alone tells it from a found item.
    const ToolRun where = runTool({"where", "1", "99", "--model", model.path()});
    EXPECT_EQ(where.status, 1) << where.err;
    EXPECT_EQ(where.err, "");
    EXPECT_EQ(where.out,
              "step 1\n"
              "operation 99: no operation row of this ID in the step\n"
              "unit procedure 99: no unit procedure row of this ID in the step\n");
    const ToolRun json = runTool({"where", "1", "99", "--json", "--model", model.path()});
    EXPECT_EQ(json.status, 1) << json.err;
    // A search in the raw text, so it relies on the compact form without a space after the colon.
    // Either of the two sections can satisfy it.
    EXPECT_NE(json.out.find("\"hasRow\":false"), std::string::npos) << json.out;
}

// Neither call names a store, so the complaint about the ID must not depend on opening one.
TEST(WhereCommand, BadArgumentsAreUsageErrors) {
    expectUsageError(runTool({"where", "1"}), "ID");
    expectUsageError(runTool({"where", "1", "two"}), "ID \"two\"");
}

// Needs a working Graphviz at ZR_DOT_EXECUTABLE. The text is checked first, then the picture that
// dot draws from it.
TEST(DiagramCommand, RendersWithGraphvizAndLeavesHiddenRowsOut) {
    zrtest::ModelFixture model;
    // The recipe is untidy on purpose of coverage: a hidden operation, a nested block whose Start
    // Or has no End Or, and an empty series just before the last End Parallel. The diagram must
    // still come out as a graph that dot accepts.
    model.setRows(
        1,
        "Unit Procedure 7, Start Parallel 100, Series, Operation 1, Operation 2 (hidden), "
        "Start Parallel 200, Series, Operation 3, Start Or, Operation 4, End Parallel, "
        "Series, Operation 5, Series, End Parallel, Operation 6");
    zrtest::TempDir folder;
    const ToolRun run = runTool({"diagram", "1", "--model", model.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("digraph \"step 1\" {", 0), 0u) << run.out;
    // No other label contains "Operation 2", since no other operation ID starts with 2, so finding
    // it could only mean that the hidden row was drawn.
    EXPECT_EQ(run.out.find("Operation 2"), std::string::npos) << run.out;

    const std::string dot = folder.file("step.dot");
    const std::string svg = folder.file("step.svg");
    zrtest::writeFile(dot, run.out);
    // The quotes keep a folder path with spaces in one argument, and 2>&1 puts dot's complaints in
    // the test's own output.
    const std::string command =
        std::string(ZR_DOT_EXECUTABLE) + " -Tsvg '" + dot + "' -o '" + svg + "' 2>&1";
    // Fatal on failure, because the checks below read the picture that this command writes.
    ASSERT_EQ(std::system(command.c_str()), 0) << run.out;
    const std::string picture = zrtest::readFile(svg);
    for (const char* label : {"Unit Procedure 7", "Parallel 100", "Parallel 200", "Operation 1",
                              "Operation 3", "Operation 4", "Operation 5", "Operation 6", "Or"}) {
        // The angle brackets make the match cover a whole text element, so "Or" or "Operation 1"
        // cannot be found as part of a longer label.
        EXPECT_NE(picture.find(std::string(">") + label + "<"), std::string::npos) << label;
    }
    EXPECT_EQ(picture.find("Operation 2"), std::string::npos);

    // A step without visible rows is an empty graph, still valid.
    model.setRows(9, "Operation 1 (hidden)");
    const ToolRun empty = runTool({"diagram", "9", "--model", model.path()});
    EXPECT_EQ(empty.status, 0) << empty.err;
    zrtest::writeFile(dot, empty.out);
    // The command string holds only paths, so it can run again once the dot file has been
    // overwritten.
    EXPECT_EQ(std::system(command.c_str()), 0) << empty.out;
}

}  // namespace
