// SPDX-License-Identifier: Apache-2.0
// fix: applies lint's fixes that keep the chart, one finding at a time, and
// writes the rows back only if the step did not change since it was read.
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Commands.h"
#include "FindingFormat.h"
#include "JsonOutput.h"
#include "QuotedText.h"
#include "RecipeNotation.h"
#include "StoredText.h"
#include "UnifiedDiff.h"
#include "ZRSharedClasses.h"
#include "dataio/ModelStore.h"
#include "dataio/ReadStatus.h"
#include "foundation/Suggestions.h"

namespace zrtool {

namespace {

// Turns the parsed command line into fixed steps. addFixCommand fills one FixArguments and leaves
// an action that calls runFix; runFix checks the arguments, picks the steps and has fixSteps read
// and fix them in memory, and only then writes, counts and reports step by step. A FixedStep keeps
// the rows as read beside the FixRun, because they are both the left side of the printed diff and
// the state the store must still hold when writeStep replaces them. Text goes out as each step is
// handled, while JSON is collected and printed once at the end.
struct FixArguments {
    std::vector<std::string> steps;
    bool all = false;
    std::string level = "both";
    // Empty when --code was not given; runFix then skips the check against the known codes.
    std::string code;
    bool dryRun = false;
    // Besides letting such fixes through in fixSteps, this makes printApplied list the chart
    // changes of each fix.
    bool allowChartChanges = false;
};

// The rows of the step as stored; throws, naming why, when they cannot be
// read.
std::vector<zrdataio::StoredRow> storedRows(long stepID, const ModelChoice& model) {
    // Must exist before the read, since it is what requireSoundReads consults afterwards. That
    // call comes before the test of `read`, so that a reason known to the store is reported ahead
    // of the general message below.
    const zrdataio::ReadFailureWatch watch;
    std::vector<zrdataio::StoredRow> rows;
    const bool read = zradvice::readStepRows(stepID, rows);
    requireSoundReads(watch, model);
    if (!read) {
        throw ToolError("cannot read the rows of step " + std::to_string(stepID));
    }
    return rows;
}

// The rows in the `rows --numbers` form, indented by their depth in the chart.
std::vector<std::string> rowLines(const std::vector<zrdataio::StoredRow>& rows) {
    // One depth for each row, at two spaces a level, so a row at depth 3 starts after 6 spaces. As
    // the indent is part of the compared text, a row that only moves to another depth shows up in
    // the diff although its type, ID and hidden flag are the same.
    const std::vector<int> depths =
        zrchart::rowDepths(zrchart::RecipeTree::fromRows(rows), static_cast<int>(rows.size()));
    std::vector<std::string> lines;
    for (size_t i = 0; i < rows.size(); ++i) {
        lines.push_back(std::string(static_cast<size_t>(2 * depths[i]), ' ') +
                        formatRow(rows[i].type, rows[i].id, rows[i].hidden));
    }
    return lines;
}

void printRowsDiff(long stepID, const std::vector<zrdataio::StoredRow>& before,
                   const std::vector<zrdataio::StoredRow>& after) {
    const std::vector<std::string> from = rowLines(before);
    const std::vector<std::string> to = rowLines(after);
    const std::vector<DiffHunk> hunks = unifiedDiff(from, to);
    // Rows that read the same print nothing, not even the two header lines.
    if (hunks.empty()) {
        return;
    }
    // The digits of the longer listing's row count: with 9 rows before and 12 after the width is
    // 2, and row 7 prints as " 7". No row number can have more digits than this, which keeps the
    // unsigned subtraction below from wrapping.
    const std::size_t width = std::to_string(std::max(from.size(), to.size())).size();
    std::cout << "--- step " << stepID << " as stored\n+++ step " << stepID << " fixed\n";
    for (const DiffHunk& hunk : hunks) {
        std::cout << hunkHeader(hunk) << "\n";
        for (const DiffLine& line : hunk.lines) {
            // Only a '-' line is looked up in the rows before. Added and unchanged lines take
            // their text from the rows after, so `index`, which counts from 0, must refer to that
            // side for them.
            const std::vector<std::string>& side = line.op == '-' ? from : to;
            std::string number = std::to_string(line.index + 1);
            number.insert(0, width - number.size(), ' ');
            std::cout << line.op << number << " " << shown(side[static_cast<size_t>(line.index)])
                      << "\n";
        }
    }
}

void printApplied(long stepID, const zradvice::FixRun& run, bool listChanges) {
    for (const zradvice::AppliedFix& applied : run.applied) {
        std::cout << "fixed " << stepID << ":" << applied.finding.row << " ["
                  << applied.finding.code.str() << "]: " << shown(applied.fix.summary.str()) << " ("
                  << CRowFix::kindName(applied.fix.kind)
                  << "): " << shown(applied.fix.consequence.str()) << "\n";
        // Every change, where the fix may change the chart.
        for (int i = 0; listChanges && i < applied.fix.chartChanges.getSize(); ++i) {
            std::cout << "    changes: " << shown(applied.fix.chartChanges[i].str()) << "\n";
        }
        // The fix may name fewer changes than it counts: with a count of 12 and 10 named, the last
        // line says "2 more".
        const int unnamed = applied.fix.chartChangeCount - applied.fix.chartChanges.getSize();
        if (listChanges && unnamed > 0) {
            std::cout << "    changes: " << unnamed << " more\n";
        }
    }
}

nlohmann::json rowsJson(const std::vector<zrdataio::StoredRow>& rows) {
    nlohmann::json list = nlohmann::json::array();
    for (const zrdataio::StoredRow& row : rows) {
        list.push_back({{"type", row.type}, {"id", row.id}, {"hidden", row.hidden}});
    }
    return list;
}

nlohmann::json stepJson(long stepID, const zradvice::FixRun& run) {
    nlohmann::json applied = nlohmann::json::array();
    for (const zradvice::AppliedFix& one : run.applied) {
        nlohmann::json entry = findingJson(one.finding);
        // An applied finding carries just the fix that was used, under "fix", in place of its list
        // of candidates. The findings in `left` keep their "fixes".
        entry.erase("fixes");
        entry["fix"] = fixJson(one.fix);
        applied.push_back(entry);
    }
    nlohmann::json left = nlohmann::json::array();
    for (const CRowFinding& finding : run.left) {
        left.push_back(findingJson(finding));
    }
    return {{"step", stepID},
            {"applied", applied},
            {"stoppedAtBound", run.stoppedAtBound},
            {"rows", rowsJson(run.rows)},
            {"findings", left}};
}

void writeStep(const ModelChoice& model, long stepID, const std::vector<zrdataio::StoredRow>& read,
               const zradvice::FixRun& run) {
    std::string error;
    // `read` is the condition for the write: the store has to hold these rows still. A refusal
    // throws and ends the run, and steps written earlier in the loop of runFix stay written.
    if (!zrdataio::replaceStepRowsIfUnchanged(model.path, stepID, read, run.rows, &error)) {
        throw ToolError("cannot write step " + std::to_string(stepID) + " of the model store " +
                        model.label + ": " + error);
    }
}

// A step's rows as read and what fixing them gave.
struct FixedStep {
    long stepID;
    std::vector<zrdataio::StoredRow> read;
    zradvice::FixRun run;
};

// Every step read and fixed in memory before any is written, so that a step
// that cannot be read leaves the store as it was.
std::vector<FixedStep> fixSteps(const std::vector<long>& steps, const ModelChoice& model,
                                CRowFinding::Level level, const FixArguments& arguments) {
    zradvice::FixOptions fixOptions;
    fixOptions.code = arguments.code;
    fixOptions.allowChartChanges = arguments.allowChartChanges;
    std::vector<FixedStep> fixed;
    for (const long stepID : steps) {
        std::vector<zrdataio::StoredRow> read = storedRows(stepID, model);
        zradvice::FixRun run = zradvice::fixRows(read, level, fixOptions);
        // `read` is moved only here, after fixRows has used it.
        fixed.push_back(FixedStep{stepID, std::move(read), std::move(run)});
    }
    return fixed;
}

void printStep(const FixedStep& step, const FixArguments& arguments) {
    printRowsDiff(step.stepID, step.read, step.run.rows);
    // Changes to the chart are listed only when the user allowed them.
    printApplied(step.stepID, step.run, arguments.allowChartChanges);
    for (const CRowFinding& finding : step.run.left) {
        std::cout << findingLine(std::to_string(step.stepID), finding) << "\n"
                  << fixLines(finding, false);
    }
}

void printSummary(const GlobalOptions& options, const FixArguments& arguments,
                  CRowFinding::Level level, const FindingCounts& left, size_t steps,
                  const nlohmann::json& documents) {
    // In JSON mode the whole output is this one document, so the closing text line is left out.
    if (options.json) {
        nlohmann::json document = jsonDocument();
        document["level"] = CRowFinding::levelName(level);
        document["dryRun"] = arguments.dryRun;
        document["steps"] = documents;
        document["summary"] = {
            {"errors", left.errors}, {"warnings", left.warnings}, {"notes", left.notes}};
        printJson(std::cout, document);
        return;
    }
    std::cout << left.text() << " left in " << steps << (steps == 1 ? " step" : " steps")
              << (arguments.dryRun ? " (dry run: nothing written)" : "") << "\n";
}

int runFix(const GlobalOptions& options, const FixArguments& arguments) {
    CRowFinding::Level level = CRowFinding::Level::Both;
    CRowFinding::levelFromName(arguments.level.c_str(), level);
    const ModelChoice model = useModelFromOptions(options);
    // A dry run may go without a store file, but writeStep finds the store by its path, so a real
    // run is refused here, before any step is read.
    if (!arguments.dryRun && model.path.empty()) {
        throw ToolError(
            "fix writes to a model store file: name one with --model or ZRDATAIO_MODEL, "
            "or see what it would do with --dry-run");
    }
    const std::vector<std::string>& codes = zradvice::findingCodes();
    // An unknown code is an error rather than a run that matches nothing and looks like success.
    if (!arguments.code.empty() &&
        std::find(codes.begin(), codes.end(), arguments.code) == codes.end()) {
        throw ToolError("--code: no finding has the code " + quotedText(arguments.code) +
                        zrsuggest::didYouMean(arguments.code, codes) + " (see docs/lint.md)");
    }
    const std::vector<long> steps = chosenSteps(arguments.steps, arguments.all, model);
    FindingCounts left;
    nlohmann::json documents = nlohmann::json::array();
    // Each step is written in a transaction of its own, only if unchanged.
    for (const FixedStep& step : fixSteps(steps, model, level, arguments)) {
        // A step with no applied fix is not written, even outside a dry run.
        const bool writes = !arguments.dryRun && !step.run.applied.empty();
        if (writes) {
            // Written before it is printed, so that a step the store refuses is not reported as
            // fixed.
            writeStep(model, step.stepID, step.read, step.run);
        }
        // Counts what remains after fixing, also in a dry run, where the rows were fixed in memory
        // only. The exit status of a dry run therefore matches what the real run would give on the
        // same rows.
        for (const CRowFinding& finding : step.run.left) {
            left.add(finding);
        }
        if (options.json) {
            documents.push_back(stepJson(step.stepID, step.run));
            // Skips the text report and the note about the write; the document goes out in
            // printSummary.
            continue;
        }
        printStep(step, arguments);
        if (writes) {
            notes() << "step " << step.stepID << ": " << step.run.applied.size()
                    << (step.run.applied.size() == 1 ? " fix" : " fixes") << " written to "
                    << model.label << "\n";
        }
    }
    printSummary(options, arguments, level, left, steps.size(), documents);
    // Warnings and notes do not count here, unlike in lint: 0 errors and 3 warnings left still
    // give kExitSuccess.
    return left.errors > 0 ? kExitNegative : kExitSuccess;
}

}  // namespace

void addFixCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    // Shared because the options below store into it during parsing, after this function has
    // returned; the callback's copy of the pointer keeps it alive until then.
    auto arguments = std::make_shared<FixArguments>();
    CLI::App* fix = app.add_subcommand(
        "fix",
        "Applies lint's fixes that keep the chart, one finding at a time in row order, reading the "
        "rows again after each; prints the rows' unified diff, the fixes applied and the findings "
        "left, and writes the step back only if it did not change since it was read; exit status "
        "1 while an error finding is left");
    fix->add_option("STEP", arguments->steps, "Step IDs");
    fix->add_flag("--all", arguments->all, "Every step of the model");
    // default_str only sets the default that the help shows. The value in force comes from the
    // initializer in FixArguments, so the two must be kept the same.
    fix->add_option("--level", arguments->level,
                    "The block lists to fix: operation, unit-procedure or both")
        ->check(CLI::IsMember({"operation", "unit-procedure", "both"}, CLI::ignore_case))
        ->default_str("both");
    fix->add_option("--code", arguments->code,
                    "Only findings of this code (notes are fixed only when their code is given)");
    fix->add_flag("--dry-run", arguments->dryRun, "Print what would be done; write nothing");
    fix->add_flag("--allow-chart-changes", arguments->allowChartChanges,
                  "Also apply fixes that change the chart, listing every change");
    offerJson(*fix);
    offerRaw(*fix);
    fix->callback([&action, &options, arguments] {
        // Parsing only stores the action and does not run it. `options` is held by reference and
        // must outlive the action.
        action = [&options, arguments] { return runFix(options, *arguments); };
    });
}

}  // namespace zrtool
