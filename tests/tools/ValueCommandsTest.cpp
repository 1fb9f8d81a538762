// SPDX-License-Identifier: Apache-2.0
// End-to-end tests of check, number and variables.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ToolRunner.h"
#include "ToolTestSupport.h"
#include "support/ModelFixture.h"
#include "support/TempDir.h"

namespace {

using zrtest::runTool;
using zrtest::ToolRun;

// Runs the built tool's check, number and variables commands as separate processes and compares
// their exit status and output with literal text. The check and number tests walk tables: each row
// holds the arguments after the command name and what must be printed. The variables tests share a
// fixture that fills a model store by SQL and a materials database through the tool itself, then
// adds both paths to the command line. Requests the tool cannot carry out go through
// expectUsageError, which wants status 2 and an empty standard output.
TEST(CheckCommand, PrintsOkOrTheRulesMessageWithExitStatusZeroOrOne) {
    // A row is the rule number, the value and sometimes a unit. Some rows mark edges: 0 kg fails
    // rule 2 but passes rule 3, and rule 10 refuses -1.01325 itself because its bound is
    // exclusive. Rule 4 refuses the unit "c" for its case, while rule 10 takes "BAR(G)". The last
    // row shows that a rule starting with a dash is not read as an option.
    const struct {
        std::vector<std::string> args;
        const char* printed;
    } cases[] = {
        {{"1", "anything at all"}, "ok"},
        {{"2", "", ""}, "ok"},
        {{"10", ""}, "ok"},
        {{"2", "0", "kg"}, "Please enter a number greater than 0!"},
        {{"2", "3"}, "Please enter a unit of measure!"},
        {{"3", "0", "kg"}, "ok"},
        {{"4", "25", "C"}, "ok"},
        {{"4", "-272.16", "C"}, "The valid temperature range is from -272.15 to 1726.85 C"},
        {{"4", "300", "c"}, "Invalid temperature unit of measure!"},
        {{"5", "0.5"}, "ok"},
        {{"5", "1"}, "Please enter a number greater than 0 and less than 1!"},
        {{"6", "abc"}, "Please enter a number!"},
        {{"6", "-7"}, "ok"},
        {{"7", "12abc"}, "Please enter a number!"},
        {{"8", "no such material"}, "ok"},
        {{"10", "abc", "bar(g)"}, "Please enter a number!"},
        {{"10", "-1.01325", "BAR(G)"}, "Please specify pressure greater than -1.01325 bar(g) !"},
        {{"10", "", "bar(g)"}, "not accepted (no message)"},
        {{"-3", "x"}, "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {"check"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.out, std::string(c.printed) + "\n");
        // The status follows from the text, so the table has no column for it. The conversion to
        // std::string makes == compare characters, not pointers.
        EXPECT_EQ(run.status, std::string(c.printed) == "ok" ? 0 : 1) << run.err;
        EXPECT_EQ(run.err, "");
    }
    // A refused value is an answer, on standard output with status 1; a rule that is no number or
    // a missing value is an error, on standard error with status 2.
    zrtest::expectUsageError(runTool({"check", "two", "5"}), "RULE \"two\"");
    zrtest::expectUsageError(runTool({"check", "2"}), "VALUE");
}

TEST(NumberCommand, ShowsTheValueUnderEachDisplayRule) {
    // Width defaults to 0 and precision to 8, as the printed labels show. Width 4 pads 2.5 to
    // 2.50, while 12 needs width 2: at width 0 it comes out empty. Precision 1 rounds 1.2e-6 to
    // 1e-06, and the largest 32-bit int as precision still prints 0.1 with only 17 significant
    // digits.
    const struct {
        std::vector<std::string> args;
        const char* printed;
    } cases[] = {
        {{"2.5", "--width", "4"},
         "ConvertToString: 2.5\nBuildStringNumber (width 4): 2.50\n"
         "convertToGString (precision 8): 2.5\n"},
        {{"-0.25"},
         "ConvertToString: -0.25\nBuildStringNumber (width 0): -2.5e-1\n"
         "convertToGString (precision 8): -0.25\n"},
        {{" 0.0000012 ", "--precision", "1"},
         "ConvertToString: 1.2e-6\nBuildStringNumber (width 0): 1.2e-6\n"
         "convertToGString (precision 1): 1e-06\n"},
        {{"12", "--width", "2"},
         "ConvertToString: 12\nBuildStringNumber (width 2): 12\n"
         "convertToGString (precision 8): 12\n"},
        {{"12"},
         "ConvertToString: 12\nBuildStringNumber (width 0): (empty)\n"
         "convertToGString (precision 8): 12\n"},
        {{"0.1", "--precision", "2147483647"},
         "ConvertToString: 0.1\nBuildStringNumber (width 0): 0.1\n"
         "convertToGString (precision 2147483647): 0.10000000000000001\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = {"number"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.printed);
    }
    zrtest::expectUsageError(runTool({"number", "abc"}), "VALUE \"abc\": Please enter a number!");
    zrtest::expectUsageError(runTool({"number", "1", "--width", "wide"}), "--width \"wide\"");
}

// State 5 holds a variable of each kind; material 2 and equipment 3 are
// shown by their tags.
class VariablesCommand : public testing::Test {
  protected:
    VariablesCommand() : m_materials(m_folder.file("materials.db")) {
        // The kind of variable decides which column carries its value: double_value with uom for
        // Charge, string_value for Comment, long_value for the IDs of a material and a piece of
        // equipment. Fraction has NULL in double_value, so it has no value to show.
        m_model.exec(
            "INSERT INTO variable_signatures (state_id, position, variable_id, name, "
            "validation_rule, uom_basis, drop_down_choices) VALUES "
            "(5, 1, 11, 'Charge', 2, 'Mass', ''), (5, 2, 12, 'Comment', 1, '', ''), "
            "(5, 3, 13, 'Solvent', 8, '', ''), (5, 4, 14, 'Fraction', 5, '', ''), "
            "(5, 5, 15, 'Reactor', 9, '', ''), (5, 6, 16, 'Speed', 6, '', 'slow;fast');"
            "INSERT INTO variable_initial_values (state_id, position, variable_id, string_value, "
            "double_value, uom, long_value) VALUES "
            "(5, 1, 11, '', 100, 'kg', -1), (5, 2, 12, 'hello', NULL, '', -1), "
            "(5, 3, 13, '', NULL, '', 2), (5, 4, 14, '', NULL, '', -1), "
            "(5, 5, 15, '', NULL, '', 3), (5, 6, 16, '', 0.125, '', -1);"
            "INSERT INTO equipment (equipment_id, tag) VALUES (3, 'R-101');");
        const std::string csv = m_folder.file("materials.csv");
        zrtest::writeFile(csv, "MaterialID,MaterialName\n1,Water\n2,Ethanol\n");
        EXPECT_EQ(runTool({"materials", "init", m_materials}).status, 0);
        EXPECT_EQ(runTool({"materials", "import", m_materials, csv}).status, 0);
    }

    ToolRun variables(std::vector<std::string> args) {
        args.insert(args.begin(), "variables");
        args.insert(args.end(), {"--model", m_model.path(), "--materials", m_materials});
        return runTool(args);
    }

    zrtest::ModelFixture m_model;
    zrtest::TempDir m_folder;
    // Stays below m_folder: members are initialised in the order of declaration, and the
    // constructor asks m_folder for this path.
    std::string m_materials;
};

TEST_F(VariablesCommand, ShowsEachDefinitionAndInitialValueAsDisplayed) {
    const ToolRun run = variables({"5"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "variable 11 \"Charge\": rule 2 (number with unit), unit basis \"Mass\": 100 kg\n"
              "variable 12 \"Comment\": rule 1 (text): hello\n"
              "variable 13 \"Solvent\": rule 8 (material): Ethanol\n"
              "variable 14 \"Fraction\": rule 5 (number): (no value)\n"
              "variable 15 \"Reactor\": rule 9 (equipment): R-101\n"
              "variable 16 \"Speed\": rule 6 (number), choices \"slow;fast\": 0.125\n");
    EXPECT_EQ(run.err, "");

    zrtest::expectUsageError(variables({"6"}), "holds no state 6");
    zrtest::expectUsageError(variables({"five"}), "STATE \"five\"");
}

TEST_F(VariablesCommand, VariablesThatShareAnIDEachShowUnderTheirOwnName) {
    // Both definitions have ID 13 but there is one initial value, so the output shows which of
    // them receives it.
    m_model.exec(
        "INSERT INTO variable_signatures (state_id, position, variable_id, name, "
        "validation_rule, uom_basis, drop_down_choices) VALUES "
        "(7, 1, 13, 'Solvent', 8, '', ''), (7, 2, 13, 'Solvent (second)', 8, '', '');"
        "INSERT INTO variable_initial_values (state_id, position, variable_id, string_value, "
        "double_value, uom, long_value) VALUES (7, 1, 13, '', NULL, '', 2);");
    const ToolRun run = variables({"7"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The value goes to the first variable of the ID, as every lookup by ID does.
    EXPECT_EQ(run.out,
              "variable 13 \"Solvent\": rule 8 (material): Ethanol\n"
              "variable 13 \"Solvent (second)\": rule 8 (material): (no value)\n");
}

TEST_F(VariablesCommand, JsonHoldsTheSameFields) {
    const ToolRun run = variables({"5", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["schema"], 1);
    EXPECT_EQ(document["state"], 5);
    const nlohmann::json& shown = document["variables"];
    // Stops here on a wrong size, since operator[] on a const JSON array does not check its index
    // and the lines below go up to 3.
    ASSERT_EQ(shown.size(), 6u);
    // Compared as parsed JSON, so key order and spacing do not count, but a missing or extra key
    // fails. The text form's "100 kg" is split here into a value, itself a string, and a unit.
    EXPECT_EQ(shown[0], nlohmann::json::parse(R"({"id": 11, "name": "Charge", "rule": 2,
        "type": 1, "typeName": "number with unit", "uomBasis": "Mass", "dropDownList": "",
        "hasValue": true, "value": "100", "unit": "kg"})"));
    // Index 3 is Fraction, at position 4 in the store; its missing value becomes an empty string
    // with hasValue false, not a null.
    EXPECT_EQ(shown[3]["hasValue"], false);
    EXPECT_EQ(shown[3]["value"], "");
    EXPECT_EQ(shown[2]["value"], "Ethanol");
}

}  // namespace
