// lint: what the row rules do with each row of a step that a reader would
// count, as the library's lint call reports it, in the form compilers use.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "FindingFormat.h"
#include "JsonOutput.h"
#include "StoredText.h"
#include "ZRSharedClasses.h"
#include "dataio/ModelStore.h"
#include "dataio/ReadStatus.h"

namespace zrtool {

namespace {

struct LintArguments {
    std::vector<std::string> steps;
    bool all = false;
    std::string level = "both";
    bool diffs = false;  // --fixes: each fix's diff under it
};

}  // namespace

std::vector<long> chosenSteps(const std::vector<std::string>& words, bool all,
                              const ModelChoice& model) {
    if (all && !words.empty()) {
        throw ToolError("give STEP IDs or --all, not both");
    }
    if (!all && words.empty()) {
        throw ToolError("give one or more STEP IDs, or --all");
    }
    if (all) {
        return stepsOfModel(model);
    }
    std::vector<long> steps;
    for (const std::string& text : words) {
        const long stepID = parseLong(text, "STEP");
        if (!holdsStep(model, stepID)) {
            throw ToolError("the model store " + model.label + " holds no step " + text);
        }
        steps.push_back(stepID);
    }
    return steps;
}

namespace {

// The findings of one step; throws, naming why when the store says, when its
// rows cannot be read.
Array<CRowFinding> lintOneStep(long stepID, CRowFinding::Level level, const ModelChoice& model) {
    const zrdataio::ReadFailureWatch watch;
    Array<CRowFinding> findings;
    const bool linted = CStepAdvice::adviseStep(stepID, level, findings);
    requireSoundReads(watch, model);
    if (!linted) {
        throw ToolError("cannot read the rows of step " + std::to_string(stepID));
    }
    return findings;
}

std::string summaryText(const FindingCounts& counts, std::size_t steps) {
    return counts.text() + " in " + std::to_string(steps) + (steps == 1 ? " step" : " steps");
}

int runLint(const GlobalOptions& options, const LintArguments& arguments) {
    CRowFinding::Level level = CRowFinding::Level::Both;
    CRowFinding::levelFromName(arguments.level.c_str(), level);
    const ModelChoice model = useModelFromOptions(options);
    const std::vector<long> steps = chosenSteps(arguments.steps, arguments.all, model);
    FindingCounts counts;
    nlohmann::json found = nlohmann::json::array();
    for (const long stepID : steps) {
        const Array<CRowFinding> findings = lintOneStep(stepID, level, model);
        counts.add(findings);
        for (int i = 0; i < findings.getSize(); ++i) {
            if (options.json) {
                nlohmann::json one = findingJson(findings[i]);
                one["step"] = stepID;
                found.push_back(one);
                continue;
            }
            std::cout << findingLine(std::to_string(stepID), findings[i]) << "\n"
                      << fixLines(findings[i], arguments.diffs);
        }
    }
    if (options.json) {
        nlohmann::json document = jsonDocument();
        document["level"] = CRowFinding::levelName(level);
        document["steps"] = steps;
        document["findings"] = found;
        document["summary"] = {
            {"errors", counts.errors}, {"warnings", counts.warnings}, {"notes", counts.notes}};
        printJson(std::cout, document);
    } else {
        std::cout << summaryText(counts, steps.size()) << "\n";
    }
    return counts.errors + counts.warnings > 0 ? kExitNegative : kExitSuccess;
}

}  // namespace

void addLintCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    auto arguments = std::make_shared<LintArguments>();
    CLI::App* lint = app.add_subcommand(
        "lint",
        "What the row rules do with each row of a step that a reader would count, and where the "
        "chart reads the rows otherwise: one line a finding, \"STEP:ROW: severity: message "
        "[code]\", then one line a fix that was applied to a copy of the rows and read again "
        "(\"fix: EDIT (keeps-chart|changes-chart): CONSEQUENCE\"), a summary last; exit status 1 "
        "on an error or a warning");
    lint->add_option("STEP", arguments->steps, "Step IDs");
    lint->add_flag("--all", arguments->all, "Every step of the model");
    lint->add_option("--level", arguments->level,
                     "The block lists to explain: operation, unit-procedure or both")
        ->check(CLI::IsMember({"operation", "unit-procedure", "both"}, CLI::ignore_case))
        ->default_str("both");
    lint->add_flag("--fixes", arguments->diffs, "Each fix's edit as a unified diff of the rows");
    offerJson(*lint);
    offerRaw(*lint);
    lint->callback([&action, &options, arguments] {
        action = [&options, arguments] { return runLint(options, *arguments); };
    });
}

}  // namespace zrtool
