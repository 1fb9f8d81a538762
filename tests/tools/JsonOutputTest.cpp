// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of --json across the tool: which commands honour it, the
// documents they write, and text that is not UTF-8.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/ModelFixture.h"
#include "support/TempDir.h"

namespace {

using zrtest::runTool;
using zrtest::ToolRun;

// A step, a piece of equipment, an equipment state and a materials database
// of one material, for every command that reads them.
class JsonOutput : public testing::Test {
  protected:
    // Builds the two stores that run() names. Variable 11 of state 5 has both a signature and an
    // initial value, which is why the variables case expects hasValue to be true and the value
    // "full".
    JsonOutput() : m_materials(m_folder.file("materials.db")) {
        m_model.setRows(1,
                        "Start Parallel 100, Series, Operation 1, Operation 2, Series, "
                        "Operation 3, End Parallel");
        m_model.exec(
            "INSERT INTO equipment (equipment_id, tag) VALUES (3, 'R-101');"
            "INSERT INTO equipment_states (state_id, name) VALUES (4, 'Idle');"
            "INSERT INTO variable_signatures (state_id, position, variable_id, name, "
            "validation_rule, uom_basis, drop_down_choices) VALUES (5, 1, 11, 'Charge', 1, '', '');"
            "INSERT INTO variable_initial_values (state_id, position, variable_id, string_value, "
            "double_value, uom, long_value) VALUES (5, 1, 11, 'full', NULL, '', -1);");
        const std::string csv = m_folder.file("materials.csv");
        zrtest::writeFile(csv, "MaterialID,MaterialName\n2,Ethanol\n");
        // The database must exist before the import can fill it. These are EXPECTs because
        // GoogleTest's ASSERT macros cannot be used in a constructor.
        EXPECT_EQ(runTool({"materials", "init", m_materials}).status, 0);
        EXPECT_EQ(runTool({"materials", "import", m_materials, csv}).status, 0);
    }

    // Adds --json and both stores to every command, also to those that read neither, so the cases
    // list only the words that differ.
    ToolRun run(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.end(), {"--json", "--model", m_model.path(), "--materials", m_materials});
        return runTool(args, input);
    }

    zrtest::ModelFixture m_model;
    // Must stay declared before m_materials: members are initialised in the order of declaration,
    // and the path is made from this folder.
    zrtest::TempDir m_folder;
    std::string m_materials;
};

TEST_F(JsonOutput, EveryAnsweringCommandWritesOneDocumentWithItsSchema) {
    // The documents are compared as text, so the order of the keys counts. It is byte order, with
    // upper case first: BuildStringNumber, ConvertToString, convertToGString, schema. Status 1
    // goes with an answer of false or a refused value, and the document is complete all the same.
    // The position in getSeries counts from 0 within the series: operation 2 in [1,2] gives 1.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* document;
    } cases[] = {
        {{"steps"}, 0, R"({"schema":1,"steps":[{"rows":7,"step":1}]})"},
        {{"rows", "1"},
         0,
         R"({"rows":[{"depth":0,"hidden":false,"id":100,"type":"Start Parallel"},)"
         R"({"depth":1,"hidden":false,"id":-1,"type":"Series"},)"
         R"({"depth":2,"hidden":false,"id":1,"type":"Operation"},)"
         R"({"depth":2,"hidden":false,"id":2,"type":"Operation"},)"
         R"({"depth":1,"hidden":false,"id":-1,"type":"Series"},)"
         R"({"depth":2,"hidden":false,"id":3,"type":"Operation"},)"
         R"({"depth":0,"hidden":false,"id":-1,"type":"End Parallel"}],"schema":1,"step":1})"},
        {{"ask", "1", "getSeries", "2"},
         0,
         R"({"answer":{"found":true,"position":1,"series":[1,2]},)"
         R"("question":["1","getSeries","2"],"schema":2,"text":"true [1, 2] 1"})"},
        {{"ask", "1", "isFirstOpInNonFirstSeries", "2"},
         1,
         R"({"answer":{"value":false},"question":["1","isFirstOpInNonFirstSeries","2"],)"
         R"("schema":2,"text":"false"})"},
        {{"material", "2"}, 0, R"({"id":2,"schema":1,"tag":"Ethanol"})"},
        {{"material", "--tag", "Ethanol"}, 0, R"({"id":2,"schema":1,"tag":"Ethanol"})"},
        {{"equipment", "3"}, 0, R"({"id":3,"schema":1,"tag":"R-101"})"},
        {{"equipment", "--tag", "R-101"}, 0, R"({"id":3,"schema":1,"tag":"R-101"})"},
        {{"equipment-state", "4"}, 0, R"({"id":4,"name":"Idle","schema":1})"},
        {{"number", "2.5", "--width", "4"},
         0,
         R"({"BuildStringNumber":{"text":"2.50","width":4},"ConvertToString":"2.5",)"
         R"("convertToGString":{"precision":8,"text":"2.5"},"schema":1,"value":"2.5"})"},
        {{"check", "4", "25", "C"}, 0, R"({"accepted":true,"message":null,"rule":4,"schema":1})"},
        {{"check", "2", "3"},
         1,
         R"({"accepted":false,"message":"Please enter a unit of measure!","rule":2,"schema":1})"},
        {{"variables", "5"},
         0,
         R"({"schema":1,"state":5,"variables":[{"dropDownList":"","hasValue":true,"id":11,)"
         R"("name":"Charge","rule":1,"type":0,"typeName":"text","unit":"","uomBasis":"",)"
         R"("value":"full"}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ToolRun result = run(c.args);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.out, std::string(c.document) + "\n");
        // Holds for the cases with status 1 too: with --json the reason is in the document, not on
        // standard error.
        EXPECT_EQ(result.err, "");
    }
}

// A blank line asks nothing and gets no document.
TEST_F(JsonOutput, AskFromStandardInputWritesOneDocumentPerLine) {
    // The second question lacks its operation, which makes the status 2, but the questions after
    // it are still answered. Four lines in, one of them blank, give three documents.
    const ToolRun result = run({"ask", "-"}, "1 getSeries 3\n1 getSeries\n\n1 blocks\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out,
              R"({"answer":{"found":true,"position":0,"series":[3]},)"
              R"("question":["1","getSeries","3"],"schema":2,"text":"true [3] 0"})"
              "\n"
              R"({"error":"the question is STEP getSeries OP","question":["1","getSeries"],)"
              R"("schema":2})"
              "\n"
              R"({"answer":{"blocks":[[[1,2],[3]]]},"question":["1","blocks"],"schema":2,)"
              R"("text":"{[1, 2], [3]}"})"
              "\n");
}

TEST_F(JsonOutput, CommandsWithoutJsonRefuseItAndDoNothing) {
    // Neither file exists yet, so finding one afterwards would show that a refused init had run.
    const std::string newModel = m_folder.file("new.db");
    const std::string newMaterials = m_folder.file("new-materials.db");
    const std::vector<std::vector<std::string>> cases = {
        {"init", newModel},
        {"import", m_model.path(), "1"},
        {"diagram", "1"},
        {"materials", "init", newMaterials},
        {"materials", "import", m_materials, m_folder.file("materials.csv")},
        {"materials", "set-password", m_materials},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        // A nested command is named by two words in the message, so {"materials", "init", ...}
        // gives "materials init" and {"diagram", "1"} gives "diagram".
        const std::string command = args[0] == "materials" ? "materials " + args[1] : args[0];
        // The input is a valid row, so an import that went ahead would replace the seven rows of
        // step 1 by one.
        zrtest::expectUsageError(
            run(args, "Operation 9\n"),
            "zrshared: " + command + ": --json is not offered by this command");
    }
    EXPECT_FALSE(std::filesystem::exists(newModel));
    EXPECT_FALSE(std::filesystem::exists(newMaterials));
    // Still seven rows, so the import did not write.
    EXPECT_EQ(run({"steps"}).out, R"({"schema":1,"steps":[{"rows":7,"step":1}]})"
                                  "\n");
    // run() gives no password, so a material that can still be read shows that set-password
    // changed nothing.
    EXPECT_EQ(run({"material", "2"}).status, 0) << "the password was set";
}

TEST_F(JsonOutput, TextThatIsNotUtf8ComesOutReplaced) {
    // "Température" and "Kessel" with an umlaut, as a legacy code page keeps them.
    m_model.exec(
        "INSERT INTO variable_signatures (state_id, position, variable_id, name, "
        "validation_rule, uom_basis, drop_down_choices) VALUES "
        "(6, 1, 21, CAST(X'54656D70E9726174757265' AS TEXT), 1, '', '');"
        "INSERT INTO equipment (equipment_id, tag) VALUES (7, CAST(X'4BFC686C6572' AS TEXT));");
    const ToolRun variables = run({"variables", "6"});
    EXPECT_EQ(variables.status, 0) << variables.err;
    // EF BF BD is U+FFFD, the replacement character, in UTF-8. One stands for the one bad byte,
    // and the letters around it are kept. That the output parses at all is part of the test, since
    // nlohmann::json rejects text that is not UTF-8.
    EXPECT_EQ(nlohmann::json::parse(variables.out)["variables"][0]["name"],
              "Temp\xEF\xBF\xBDrature");

    const ToolRun equipment = run({"equipment", "7"});
    EXPECT_EQ(equipment.status, 0) << equipment.err;
    // In a literal like this the letter after \xBD must not be a hex digit, or it would be read as
    // part of the escape; "h" is not one.
    EXPECT_EQ(equipment.out, "{\"id\":7,\"schema\":1,\"tag\":\"K\xEF\xBF\xBDhler\"}\n");
}

}  // namespace
