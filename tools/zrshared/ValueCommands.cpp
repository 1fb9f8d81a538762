// SPDX-License-Identifier: Apache-2.0
// Commands over the variables subsystem: validating input by rule, numbers
// under each display rule, and the variables of a state.
#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "JsonOutput.h"
#include "MaterialsReadCheck.h"
#include "QuotedText.h"
#include "StoredText.h"
#include "ZRSharedClasses.h"

namespace zrtool {

namespace {

// All fields stay text as typed: runCheck parses the rule itself, so a bad number ends as a
// ToolError naming RULE. An omitted unit stays empty.
struct CheckArguments {
    std::string rule;
    std::string value;
    std::string unit;
};

// The defaults are text for the same reason as the typed values: runNumber parses them with
// parseInt, and capture_default_str shows them in the help.
struct NumberArguments {
    std::string value;
    std::string width = "0";
    std::string precision = "8";
};

// Answers from the rule alone, without choosing a model store or materials database. A refused
// value is an answer, given by exit status 1; only a RULE that is not a whole number throws.
int runCheck(const GlobalOptions& options, const CheckArguments& arguments) {
    const int rule = parseInt(arguments.rule, "RULE");
    // A throwaway variable with ID -1 and no name: it exists only to carry the rule to the
    // library's validation.
    const CVariableData variable(-1, "", rule);
    CString message;
    const bool accepted = variable.isValidDataForThisVariable(arguments.value.c_str(),
                                                              arguments.unit.c_str(), message);
    if (options.json) {
        nlohmann::json document = jsonDocument();
        document["rule"] = rule;
        document["accepted"] = accepted;
        // Null when accepted and a string when refused, so a refusal without a message shows as ""
        // and still differs from an acceptance.
        document["message"] = accepted ? nlohmann::json() : nlohmann::json(message.str());
        printJson(std::cout, document);
        return accepted ? kExitSuccess : kExitNegative;
    }
    if (accepted) {
        std::cout << "ok\n";
        return kExitSuccess;
    }
    // A rule may refuse without a message (a pressure without value).
    std::cout << (message.IsEmpty() ? "not accepted (no message)" : message.str()) << "\n";
    return kExitNegative;
}

// Makes an empty rendering visible, where the line would otherwise end after its colon.
std::string numberText(const CString& text) {
    return text.IsEmpty() ? "(empty)" : text.str();
}

// Parses VALUE once and passes the same double to three independent formatters, so differences in
// the output come from the display rules and not from the input.
int runNumber(const GlobalOptions& options, const NumberArguments& arguments) {
    const int width = parseInt(arguments.width, "--width");
    const int precision = parseInt(arguments.precision, "--precision");
    CString message;
    const double value = convertToDouble(arguments.value.c_str(), message);
    // A failed conversion is told by the message, not by the returned number, so this test must
    // come before any use of value.
    if (!message.IsEmpty()) {
        throw ToolError("VALUE " + quotedText(arguments.value) + ": " + message.str());
    }
    CString asString;
    ConvertToString(value, asString);
    CString built;
    BuildStringNumber(value, built, width);
    CString general;
    convertToGString(value, general, precision);
    if (options.json) {
        nlohmann::json document = jsonDocument();
        // The text as typed, not the parsed double, so a reader can compare input and renderings.
        document["value"] = arguments.value;
        document["ConvertToString"] = asString.str();
        document["BuildStringNumber"] = {{"width", width}, {"text", built.str()}};
        document["convertToGString"] = {{"precision", precision}, {"text", general.str()}};
        printJson(std::cout, document);
        return kExitSuccess;
    }
    std::cout << "ConvertToString: " << numberText(asString) << "\n";
    std::cout << "BuildStringNumber (width " << width << "): " << numberText(built) << "\n";
    std::cout << "convertToGString (precision " << precision << "): " << numberText(general)
              << "\n";
    return kExitSuccess;
}

// Names the type numbers for both outputs; a number outside 0 to 4 gives "unknown" instead of
// failing.
const char* typeName(int type) {
    switch (type) {
        case 0:
            return "text";
        case 1:
            return "number with unit";
        case 2:
            return "number";
        case 3:
            return "material";
        case 4:
            return "equipment";
        default:
            return "unknown";
    }
}

// Runs in a fixed order: choose the stores, start the read checks, read the definitions, fill in
// the values, check the reads again, then print. Nothing is printed before the last check, so a
// read that fails halfway leaves no partial list behind.
int runVariables(const GlobalOptions& options, const std::string& stateText) {
    const long stateID = parseLong(stateText, "STATE");
    const ModelChoice model = useModelFromOptions(options);
    useMaterialsFromOptions(options);
    // Must exist before the first read, since it reports only failures that happen while it
    // watches; the same holds for the materials check below.
    const zrdataio::ReadFailureWatch watch;
    const MaterialsReadCheck materialsCheck;
    CVariableMgr manager;
    const bool read = manager.readSignatureFromDBUsingStateID(stateID);
    // Comes before the test of read, so that a locked or damaged store is reported with its reason
    // and not as a state without variables.
    requireSoundReads(watch, model);
    if (!read) {
        throw ToolError("no variables could be read for state " + stateText, kExitNegative);
    }
    // A state is held by the definitions of its variables.
    if (manager.getNumberOfVariablesManaged() == 0) {
        // Leaves with the default status 2: a state that is not there is a mistake in the input,
        // while the refused read above ends with 1.
        throw ToolError("the model store " + model.label + " holds no state " +
                        std::to_string(stateID));
    }
    // Needs the definitions read above; it adds the initial values that getVariableDisplayData
    // then gives as value and unit.
    manager.initializeVariableValuesUsingStateID(stateID);
    // Each held variable by its place: variables that share an ID are each
    // shown, where a lookup by ID reaches the first of them only.
    nlohmann::json variables = nlohmann::json::array();
    for (int i = 0; i < manager.getNumberOfVariablesManaged(); ++i) {
        const CVariableData& variable = *manager.getVariableDataAt(i);
        CString value;
        CString unit;
        variable.getVariableDisplayData(value, unit);
        variables.push_back({{"id", variable.getVariableID()},
                             {"name", variable.getVariableName().str()},
                             {"rule", variable.getValidationRule()},
                             {"type", variable.getVariableType()},
                             {"typeName", typeName(variable.getVariableType())},
                             {"uomBasis", variable.getUOMBasis().str()},
                             {"dropDownList", variable.getDropDownList().str()},
                             {"hasValue", variable.containsData()},
                             {"value", value.str()},
                             {"unit", unit.str()}});
    }
    // Initial values, equipment tags and material tags are read on the way.
    requireSoundReads(watch, model);
    materialsCheck.requireSoundRead(options);
    if (options.json) {
        nlohmann::json document = jsonDocument();
        document["state"] = stateID;
        document["variables"] = variables;
        printJson(std::cout, document);
        return kExitSuccess;
    }
    // The text output is printed from the same records as the JSON, so both hold the same
    // variables in the same order. Only here do the stored texts pass through shown.
    for (const nlohmann::json& variable : variables) {
        std::cout << "variable " << variable["id"].get<long>() << " \""
                  << shown(variable["name"].get<std::string>()) << "\": rule "
                  << variable["rule"].get<long>() << " (" << variable["typeName"].get<std::string>()
                  << ")";
        if (!variable["uomBasis"].get<std::string>().empty()) {
            std::cout << ", unit basis \"" << shown(variable["uomBasis"].get<std::string>())
                      << "\"";
        }
        if (!variable["dropDownList"].get<std::string>().empty()) {
            std::cout << ", choices \"" << shown(variable["dropDownList"].get<std::string>())
                      << "\"";
        }
        std::cout << ": ";
        // Decided by hasValue and not by an empty text, so a variable that holds an empty value
        // prints nothing after the colon instead of "(no value)".
        if (!variable["hasValue"].get<bool>()) {
            std::cout << "(no value)";
        } else {
            std::cout << shown(variable["value"].get<std::string>());
            if (!variable["unit"].get<std::string>().empty()) {
                std::cout << " " << shown(variable["unit"].get<std::string>());
            }
        }
        std::cout << "\n";
    }
    return kExitSuccess;
}

}  // namespace

// Registers the three commands. Parsing only fills their arguments and stores the chosen work in
// action; whoever owns action runs it afterwards. The lambdas keep references to options and
// action, so both must outlive the parser and the stored action.
void addValueCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    // Shared ownership, because the parser writes into these fields, and the action reads them,
    // after this function has returned; a local struct would be gone by then.
    auto check = std::make_shared<CheckArguments>();
    CLI::App* checkCommand = app.add_subcommand(
        "check",
        "Validate a value as a variable of that validation rule would; prints ok or the "
        "message, exit status 0 or 1");
    checkCommand->add_option("RULE", check->rule, "Validation rule number (0 to 10)")->required();
    checkCommand->add_option("VALUE", check->value, "The value as a user typed it")->required();
    checkCommand->add_option("UNIT", check->unit, "The unit of measure, if any");
    offerJson(*checkCommand);
    checkCommand->callback([&action, &options, check] {
        // Copies the shared pointer into the action, so the arguments live as long as the action
        // does, even without the parser.
        action = [&options, check] { return runCheck(options, *check); };
    });

    auto number = std::make_shared<NumberArguments>();
    CLI::App* numberCommand = app.add_subcommand("number", "A number under each display rule");
    numberCommand->add_option("VALUE", number->value, "The number, as a user types it")->required();
    numberCommand->add_option("--width", number->width, "Width aimed at by BuildStringNumber")
        ->capture_default_str();
    numberCommand
        ->add_option("--precision", number->precision, "Significant digits of convertToGString")
        ->capture_default_str();
    offerJson(*numberCommand);
    numberCommand->callback([&action, &options, number] {
        action = [&options, number] { return runNumber(options, *number); };
    });

    // A single text needs no struct, but it is shared for the same reason as the arguments above.
    auto state = std::make_shared<std::string>();
    CLI::App* variablesCommand = app.add_subcommand(
        "variables", "The variables of a state: definition and initial value as displayed");
    variablesCommand->add_option("STATE", *state, "State ID")->required();
    offerJson(*variablesCommand);
    offerRaw(*variablesCommand);
    variablesCommand->callback([&action, &options, state] {
        action = [&options, state] { return runVariables(options, *state); };
    });
}

}  // namespace zrtool
