// SPDX-License-Identifier: Apache-2.0
// lint: what the row rules do with each row of a step that a reader would
// count, as the library's lint call reports it, in the form compilers use;
// of stored steps and of recipe files not yet in a store.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "FindingFormat.h"
#include "JsonOutput.h"
#include "RecipeFile.h"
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

// "1 step", "2 files".
std::string counted(std::size_t count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

std::string summaryText(const FindingCounts& counts, std::size_t steps, std::size_t files) {
    if (files == 0) {
        return counts.text() + " in " + counted(steps, "step");
    }
    return counts.text() + " in " + (steps == 0 ? "" : counted(steps, "step") + " and ") +
           counted(files, "file");
}

bool isWholeNumber(const std::string& word) {
    const size_t first = !word.empty() && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    if (first == word.size()) {
        return false;
    }
    for (size_t i = first; i < word.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(word[i]))) {
            return false;
        }
    }
    return true;
}

// Whether a word names a recipe file rather than a STEP: "-" (standard
// input), or a word that is not a whole number and names something that
// exists or is written as a file name is (with a '/' or a '.'). Any other
// word is a STEP, and refused as one when it is not an ID.
bool namesRecipeFile(const std::string& word) {
    if (word == "-") {
        return true;
    }
    struct stat status {};
    return !isWholeNumber(word) &&
           (word.find_first_of("/.") != std::string::npos || ::stat(word.c_str(), &status) == 0);
}

// A recipe file read for lint, with how messages name it.
struct LintedFile {
    std::string source;
    RecipeText recipe;
};

// Reads every recipe file named, before anything is printed.
std::vector<LintedFile> readLintedFiles(const std::vector<std::string>& files) {
    std::vector<LintedFile> read;
    for (const std::string& file : files) {
        LintedFile linted;
        linted.recipe = readRecipeFile(file, "lint", "", linted.source);
        read.push_back(std::move(linted));
    }
    return read;
}

// The file's line number of the row at `row` (from 1); a position past the
// last row is that of the last row.
long lineOfRow(const RecipeText& recipe, int row) {
    if (recipe.lines.empty()) {
        return 0;
    }
    const size_t last = recipe.lines.size() - 1;
    return recipe.lines[row < 1 ? 0 : std::min(static_cast<size_t>(row - 1), last)];
}

// One finding of a recipe file in JSON, where it stands in the file beside it.
nlohmann::json fileFindingJson(const RecipeText& recipe, const std::string& source,
                               const CRowFinding& finding) {
    nlohmann::json one = findingJson(finding);
    one["file"] = source;
    one["line"] = lineOfRow(recipe, finding.row);
    one["endLine"] = lineOfRow(recipe, finding.endRow);
    return one;
}

// Prints the findings of one recipe file, or adds them to `found` for JSON.
void lintOneFile(const LintedFile& file, CRowFinding::Level level, const GlobalOptions& options,
                 const LintArguments& arguments, FindingCounts& counts, nlohmann::json& found) {
    for (const CRowFinding& finding : zradvice::adviseRows(file.recipe.rows, level)) {
        counts.add(finding);
        if (options.json) {
            found.push_back(fileFindingJson(file.recipe, file.source, finding));
            continue;
        }
        std::cout << findingLine(file.source, lineOfRow(file.recipe, finding.row), finding) << "\n"
                  << fixLines(finding, arguments.diffs);
    }
}

// What lint reports on: the stored steps and the recipe files its words
// name, each read before anything is printed.
struct LintTargets {
    ModelChoice model;
    std::vector<long> steps;
    std::vector<LintedFile> files;
};

LintTargets chosenTargets(const GlobalOptions& options, const LintArguments& arguments) {
    std::vector<std::string> stepWords;
    std::vector<std::string> fileWords;
    for (const std::string& word : arguments.steps) {
        (namesRecipeFile(word) ? fileWords : stepWords).push_back(word);
    }
    LintTargets targets;
    if (arguments.all || !stepWords.empty() || fileWords.empty()) {
        targets.model = useModelFromOptions(options);
        targets.steps = chosenSteps(stepWords, arguments.all, targets.model);
    }
    targets.files = readLintedFiles(fileWords);
    return targets;
}

nlohmann::json stepFindingJson(long stepID, const CRowFinding& finding) {
    nlohmann::json one = findingJson(finding);
    one["step"] = stepID;
    return one;
}

// Prints the findings of one stored step, or adds them to `found` for JSON.
void lintStoredStep(long stepID, CRowFinding::Level level, const ModelChoice& model,
                    const GlobalOptions& options, const LintArguments& arguments,
                    FindingCounts& counts, nlohmann::json& found) {
    const Array<CRowFinding> findings = lintOneStep(stepID, level, model);
    counts.add(findings);
    for (int i = 0; i < findings.getSize(); ++i) {
        if (options.json) {
            found.push_back(stepFindingJson(stepID, findings[i]));
            continue;
        }
        std::cout << findingLine(std::to_string(stepID), findings[i]) << "\n"
                  << fixLines(findings[i], arguments.diffs);
    }
}

// The document of lint --json: what was linted, the findings, the counts.
nlohmann::json lintDocument(CRowFinding::Level level, const std::vector<long>& steps,
                            const std::vector<std::string>& files, const FindingCounts& counts,
                            const nlohmann::json& found) {
    nlohmann::json document = jsonDocument();
    document["level"] = CRowFinding::levelName(level);
    document["steps"] = steps;
    if (!files.empty()) {
        document["files"] = files;
    }
    document["findings"] = found;
    document["summary"] = {
        {"errors", counts.errors}, {"warnings", counts.warnings}, {"notes", counts.notes}};
    return document;
}

void printLintJson(CRowFinding::Level level, const LintTargets& targets,
                   const FindingCounts& counts, const nlohmann::json& found) {
    std::vector<std::string> files;
    for (const LintedFile& file : targets.files) {
        files.push_back(file.source);
    }
    printJson(std::cout, lintDocument(level, targets.steps, files, counts, found));
}

int runLint(const GlobalOptions& options, const LintArguments& arguments) {
    CRowFinding::Level level = CRowFinding::Level::Both;
    CRowFinding::levelFromName(arguments.level.c_str(), level);
    const LintTargets targets = chosenTargets(options, arguments);
    FindingCounts counts;
    nlohmann::json found = nlohmann::json::array();
    for (const long stepID : targets.steps) {
        lintStoredStep(stepID, level, targets.model, options, arguments, counts, found);
    }
    for (const LintedFile& file : targets.files) {
        lintOneFile(file, level, options, arguments, counts, found);
    }
    if (options.json) {
        printLintJson(level, targets, counts, found);
    } else {
        std::cout << summaryText(counts, targets.steps.size(), targets.files.size()) << "\n";
    }
    return counts.errors + counts.warnings > 0 ? kExitNegative : kExitSuccess;
}

}  // namespace

nlohmann::json lintTextJson(const RecipeText& recipe, const std::string& source) {
    FindingCounts counts;
    nlohmann::json found = nlohmann::json::array();
    for (const CRowFinding& finding : zradvice::adviseRows(recipe.rows, CRowFinding::Level::Both)) {
        counts.add(finding);
        found.push_back(fileFindingJson(recipe, source, finding));
    }
    return lintDocument(CRowFinding::Level::Both, {}, {source}, counts, found);
}

nlohmann::json lintStepJson(long stepID, const ModelChoice& model) {
    const Array<CRowFinding> findings = lintOneStep(stepID, CRowFinding::Level::Both, model);
    FindingCounts counts;
    counts.add(findings);
    nlohmann::json found = nlohmann::json::array();
    for (int i = 0; i < findings.getSize(); ++i) {
        found.push_back(stepFindingJson(stepID, findings[i]));
    }
    return lintDocument(CRowFinding::Level::Both, {stepID}, {}, counts, found);
}

void addLintCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    auto arguments = std::make_shared<LintArguments>();
    CLI::App* lint = app.add_subcommand(
        "lint",
        "What the row rules do with each row of a step that a reader would count, and where the "
        "chart reads the rows otherwise: one line a finding, \"STEP:ROW: severity: message "
        "[code]\" (\"FILE:LINE: ...\" for a recipe file, with the file's line numbers), then "
        "one line a fix that was applied to a copy of the rows and read again "
        "(\"fix: EDIT (keeps-chart|changes-chart): CONSEQUENCE\"), a summary last; exit status 1 "
        "on an error or a warning");
    lint->add_option("STEP", arguments->steps,
                     "Step IDs, and recipe files as import reads them (\"-\": standard input); a "
                     "word that is not a whole number and names a file, or holds a '/' or '.', "
                     "is a file");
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
