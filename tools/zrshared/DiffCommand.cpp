// SPDX-License-Identifier: Apache-2.0
// diff: what changed in the structure of a model's steps between two model
// stores: the rows, the block lists at both levels, the chart's parallel
// pairs and lint's findings, each as the library answers it for each model.
#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "FindingFormat.h"
#include "JsonOutput.h"
#include "PairChanges.h"
#include "RecipeNotation.h"
#include "StoredText.h"
#include "UnifiedDiff.h"
#include "UsageErrors.h"
#include "ZRSharedClasses.h"
#include "dataio/ModelStore.h"
#include "dataio/ReadStatus.h"

namespace zrtool {

namespace {

// The words stay unsorted here because their meaning depends on --against; comparisonOf tells
// models from steps.
struct DiffArguments {
    std::vector<std::string> words;  // MODEL_A MODEL_B STEP..., or STEP... with --against
    std::string against;
    // The limit holds for the lost and the gained pairs separately. It must not be negative, since
    // pairTexts and pairsLeftOut cast it to size_t; the option's check sees to that.
    int maxPairs = 1000;
};

// A step as one model answers for it.
struct StepView {
    // Each row as `rows` shows it, its depth of nesting before it in place of
    // the indentation ("2 Operation 1"), which rowText gives back: the
    // indented rows of a deep nesting would take the square of its depth.
    std::vector<std::string> rows;
    // Both block lists keep the order and the repeats of the lists they are made from, one text a
    // block; missingFrom counts the repeats.
    std::vector<std::string> operationBlocks;
    std::vector<std::string> unitProcedureBlocks;
    zrchart::RecipeTree chart;
    // StepChanges points into this vector, so a view must stay alive and unchanged for as long as
    // its changes are used.
    std::vector<CRowFinding> findings;
};

// Since the depth is part of the key, a row that merely moves to another level of nesting counts
// as changed in the diff.
std::string rowKey(int depth, const std::string& row) {
    return std::to_string(depth) + " " + row;
}

// The row of a key of rowKey, indented two spaces a level.
std::string rowText(const std::string& key) {
    // The first space ends the depth, as std::to_string writes none; later spaces belong to the
    // row. "2 Operation 1" gives four spaces and then "Operation 1".
    const std::size_t space = key.find(' ');
    const auto depth = static_cast<std::size_t>(std::stoi(key.substr(0, space)));
    return std::string(2 * depth, ' ') + key.substr(space + 1);
}

std::vector<std::string> blockTexts(const Array<Array<Array<long>>>& list) {
    std::vector<std::string> texts;
    for (const Array<Array<long>>& block : list) {
        texts.push_back(formatBlock(block));
    }
    return texts;
}

// Rows, blocks, chart and findings all derive from the one snapshot, so they describe the same
// state of the step even if the store changes meanwhile.
StepView readStepView(long stepID, const ModelChoice& model) {
    // The watch has to exist before the step is read in order to cover that read;
    // requireSoundReads gets it at the end, before the view is handed out.
    const zrdataio::ReadFailureWatch watch;
    const zrdataio::StepSnapshot read = readStepOnce(stepID, model);
    StepView view;
    const Array<CDataExchangeTextRecipe> rows = recordsOf(*read, stepID);
    // The indenter is given all the rows at once, and the loop then asks it for the depth by
    // position, so `i` must index the same array.
    const RowIndenter indenter(rows);
    for (int i = 0; i < rows.getSize(); ++i) {
        const CDataExchangeTextRecipe& row = rows[i];
        const std::string type = row.getType().str();
        const int depth = indenter.depthAt(i);
        view.rows.push_back(rowKey(depth, formatRow(type, row.getID(), row.isHidden())));
    }
    CSharedParallelBlockStructure structure;
    structure.buildFromRead(read);
    view.operationBlocks = blockTexts(structure.m_parallelBlockList);
    view.unitProcedureBlocks = blockTexts(structure.m_upParallelBlockList);
    view.chart = zrchart::RecipeTree::fromRead(*read, false);
    const std::vector<CRowFinding> findings =
        zradvice::adviseRows(read->storedRows(), CRowFinding::Level::Both);
    view.findings.assign(findings.begin(), findings.end());
    requireSoundReads(watch, model);
    return view;
}

// The steps of one model as it answers for them; `wanted` empty for every
// step that it lists, and those in `also`.
struct Side {
    ModelChoice model;
    // Ordered by step number, which is also the order in which runDiff reports the steps.
    std::map<long, StepView> steps;
};

// Steps named by the user are read on either side as given, with repeats merged by the set, and
// `also` then plays no part. With none named, the store's own list is joined with `also`.
Side readSide(const GlobalOptions& options, const std::vector<long>& wanted,
              const std::set<long>& also) {
    Side side;
    side.model = useModelFromOptions(options);
    std::set<long> steps(wanted.begin(), wanted.end());
    if (wanted.empty()) {
        std::vector<zrdataio::StepSummary> listed;
        std::string error;
        if (!zrdataio::listSteps(side.model.path, listed, &error)) {
            throw ToolError("cannot read the model store " + side.model.label + ": " + error);
        }
        for (const zrdataio::StepSummary& step : listed) {
            steps.insert(step.stepID);
        }
        // runDiff walks the second side alone, so a step that just the first model lists has to be
        // added here or its loss would go unreported.
        steps.insert(also.begin(), also.end());
    }
    for (long step : steps) {
        side.steps[step] = readStepView(step, side.model);
    }
    return side;
}

// The entries of `from` that `to` lacks, counting repeats, in `from`'s order.
std::vector<std::string> missingFrom(const std::vector<std::string>& from,
                                     const std::vector<std::string>& to) {
    // A multiset rather than a set, so that repeats are matched one for one: with A, A, B in
    // `from` and a single A in `to`, the second A and B are missing.
    std::multiset<std::string> left(to.begin(), to.end());
    std::vector<std::string> missing;
    for (const std::string& entry : from) {
        const auto found = left.find(entry);
        if (found != left.end()) {
            // Erasing by iterator uses up one copy; erasing by value would drop all equal entries
            // and hide a difference in their number.
            left.erase(found);
        } else {
            missing.push_back(entry);
        }
    }
    return missing;
}

// A finding, for telling whether the other model has it too: its rows may
// stand elsewhere there.
std::string findingKey(const CRowFinding& finding) {
    // The row positions are left out on purpose of matching, and so are the severity and the
    // fixes: a finding that differs in nothing but these counts as the same one.
    return std::string(finding.code.str()) + "|" + finding.type.str() + "|" +
           std::to_string(finding.id) + "|" + CRowFinding::levelName(finding.level) + "|" +
           finding.message.str();
}

// Matches by findingKey and counts repeats as missingFrom does, but returns pointers into `from`,
// so that the full finding can still be printed with its own row.
std::vector<const CRowFinding*> findingsMissingFrom(const std::vector<CRowFinding>& from,
                                                    const std::vector<CRowFinding>& to) {
    std::multiset<std::string> left;
    for (const CRowFinding& finding : to) {
        left.insert(findingKey(finding));
    }
    std::vector<const CRowFinding*> missing;
    for (const CRowFinding& finding : from) {
        const auto found = left.find(findingKey(finding));
        if (found != left.end()) {
            left.erase(found);
        } else {
            missing.push_back(&finding);
        }
    }
    return missing;
}

// What differs in one step.
struct StepChanges {
    // The lines of a hunk hold indexes and no text, so printing them needs the two views that were
    // compared.
    std::vector<DiffHunk> rows;
    std::vector<std::string> operationBlocksGone, operationBlocksNew;
    std::vector<std::string> unitProcedureBlocksGone, unitProcedureBlocksNew;
    // These are the full lists; --max-pairs shortens what is shown and has no effect on same().
    std::vector<ParallelPair> pairsLost, pairsGained;
    std::vector<const CRowFinding*> findingsGone, findingsNew;

    bool same() const {
        return rows.empty() && operationBlocksGone.empty() && operationBlocksNew.empty() &&
               unitProcedureBlocksGone.empty() && unitProcedureBlocksNew.empty() &&
               pairsLost.empty() && pairsGained.empty() && findingsGone.empty() &&
               findingsNew.empty();
    }
};

// Each kind is compared in both directions: what `from` has beyond `to` is gone or lost, the
// reverse is new or gained. A block whose text changed therefore appears twice, once on each side.
StepChanges changesOf(const StepView& from, const StepView& to) {
    StepChanges changes;
    changes.rows = unifiedDiff(from.rows, to.rows);
    changes.operationBlocksGone = missingFrom(from.operationBlocks, to.operationBlocks);
    changes.operationBlocksNew = missingFrom(to.operationBlocks, from.operationBlocks);
    changes.unitProcedureBlocksGone = missingFrom(from.unitProcedureBlocks, to.unitProcedureBlocks);
    changes.unitProcedureBlocksNew = missingFrom(to.unitProcedureBlocks, from.unitProcedureBlocks);
    changes.pairsLost = pairsMissingFrom(from.chart, to.chart);
    changes.pairsGained = pairsMissingFrom(to.chart, from.chart);
    changes.findingsGone = findingsMissingFrom(from.findings, to.findings);
    changes.findingsNew = findingsMissingFrom(to.findings, from.findings);
    return changes;
}

// The rows in the `rows --numbers` form: the position (removed rows with the
// first model's, others with the second's), then the row.
void printRowHunks(const StepChanges& changes, const StepView& from, const StepView& to) {
    // The longer list sets the width for both sides, so no number can be wider and the padding
    // below never goes negative. With 120 rows the width is 3 and row 7 is padded with two blanks.
    const std::size_t width = std::to_string(std::max(from.rows.size(), to.rows.size())).size();
    for (const DiffHunk& hunk : changes.rows) {
        std::cout << hunkHeader(hunk) << "\n";
        for (const DiffLine& line : hunk.lines) {
            // The index of a removed line counts in the first model's rows, that of an added or
            // unchanged line in the second's; taking the wrong side would show another row or run
            // past the end.
            const std::vector<std::string>& side = line.op == '-' ? from.rows : to.rows;
            std::string number = std::to_string(line.index + 1);
            number.insert(0, width - number.size(), ' ');
            std::cout << line.op << number << " "
                      << shown(rowText(side[static_cast<size_t>(line.index)])) << "\n";
        }
    }
}

void printEntries(const char* title, const std::vector<std::string>& gone,
                  const std::vector<std::string>& added) {
    // Nothing at all is printed for a kind without changes, not even its title.
    if (gone.empty() && added.empty()) {
        return;
    }
    std::cout << title << ":\n";
    for (const std::string& entry : gone) {
        std::cout << "- " << shown(entry) << "\n";
    }
    for (const std::string& entry : added) {
        std::cout << "+ " << shown(entry) << "\n";
    }
}

// The texts of the first `maxPairs` pairs.
std::vector<std::string> pairTexts(const std::vector<ParallelPair>& pairs, int maxPairs) {
    std::vector<std::string> texts;
    // Within this function the name hides the function shown, so the texts go out as pairText
    // gives them; printEntries applies shown later.
    const std::size_t shown = std::min(pairs.size(), static_cast<std::size_t>(maxPairs));
    texts.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) {
        texts.push_back(pairText(pairs[i]));
    }
    return texts;
}

// With a limit of 1000, 1200 pairs leave out 200 and 300 pairs leave out 0; taking the smaller
// number first keeps the unsigned subtraction from wrapping.
std::size_t pairsLeftOut(const std::vector<ParallelPair>& pairs, int maxPairs) {
    return pairs.size() - std::min(pairs.size(), static_cast<std::size_t>(maxPairs));
}

// The pairs listed, then "... and K more" for those left out.
std::vector<std::string> listedPairs(const std::vector<ParallelPair>& pairs, int maxPairs) {
    // With a limit of 0 and five pairs the list is just "... and 5 more". It is not empty, so
    // printEntries still prints the title and the change stays visible.
    std::vector<std::string> texts = pairTexts(pairs, maxPairs);
    const std::size_t left = pairsLeftOut(pairs, maxPairs);
    if (left > 0) {
        texts.push_back("... and " + std::to_string(left) + " more");
    }
    return texts;
}

void printFindings(long stepID, const StepChanges& changes) {
    if (changes.findingsGone.empty() && changes.findingsNew.empty()) {
        return;
    }
    std::cout << "lint findings:\n";
    // The step number takes the place of a file name: a finding at row 7 of step 12 starts with
    // "12:7: ".
    const std::string where = std::to_string(stepID);
    for (const CRowFinding* finding : changes.findingsGone) {
        std::cout << "- " << findingLine(where, *finding) << "\n";
    }
    for (const CRowFinding* finding : changes.findingsNew) {
        std::cout << "+ " << findingLine(where, *finding) << "\n";
    }
}

void printStep(long stepID, const StepChanges& changes, const StepView& from, const StepView& to,
               const Side& fromSide, const Side& toSide, int maxPairs) {
    std::cout << "step " << stepID << "\n";
    // The two model labels head the row hunks alone, so a step that differs merely in blocks,
    // pairs or findings goes without them.
    if (!changes.rows.empty()) {
        std::cout << "--- " << fromSide.model.label << "\n+++ " << toSide.model.label << "\n";
        printRowHunks(changes, from, to);
    }
    printEntries("operation-level blocks", changes.operationBlocksGone, changes.operationBlocksNew);
    printEntries("unit-procedure-level blocks", changes.unitProcedureBlocksGone,
                 changes.unitProcedureBlocksNew);
    printEntries("parallel pairs of the chart", listedPairs(changes.pairsLost, maxPairs),
                 listedPairs(changes.pairsGained, maxPairs));
    printFindings(stepID, changes);
}

nlohmann::json hunksJson(const StepChanges& changes, const StepView& from, const StepView& to) {
    nlohmann::json hunks = nlohmann::json::array();
    for (const DiffHunk& hunk : changes.rows) {
        nlohmann::json lines = nlohmann::json::array();
        for (const DiffLine& line : hunk.lines) {
            // The same choice of side as in printRowHunks. Indexes and hunk starts count from 0
            // and become positions from 1 in the JSON.
            const std::vector<std::string>& side = line.op == '-' ? from.rows : to.rows;
            lines.push_back({{"op", std::string(1, line.op)},
                             {"row", line.index + 1},
                             {"text", rowText(side[static_cast<size_t>(line.index)])}});
        }
        hunks.push_back({{"fromRow", hunk.fromStart + 1},
                         {"fromCount", hunk.fromCount},
                         {"toRow", hunk.toStart + 1},
                         {"toCount", hunk.toCount},
                         {"lines", lines}});
    }
    return hunks;
}

nlohmann::json findingsJson(long stepID, const std::vector<const CRowFinding*>& findings) {
    nlohmann::json list = nlohmann::json::array();
    for (const CRowFinding* finding : findings) {
        nlohmann::json entry = findingJson(*finding);
        // findingJson knows nothing of steps, so the number is added to each entry here.
        entry["step"] = stepID;
        list.push_back(entry);
    }
    return list;
}

// The pairs listed, and beside them the count of those left out, if any.
nlohmann::json pairsJson(const StepChanges& changes, int maxPairs) {
    nlohmann::json pairs = {{"lost", pairTexts(changes.pairsLost, maxPairs)},
                            {"gained", pairTexts(changes.pairsGained, maxPairs)}};
    // The key is absent when nothing is left out, so a reader of the JSON has to take its absence
    // as 0.
    if (pairsLeftOut(changes.pairsLost, maxPairs) > 0) {
        pairs["lostMore"] = pairsLeftOut(changes.pairsLost, maxPairs);
    }
    if (pairsLeftOut(changes.pairsGained, maxPairs) > 0) {
        pairs["gainedMore"] = pairsLeftOut(changes.pairsGained, maxPairs);
    }
    return pairs;
}

// Unlike the text form this is also written for a step without changes, with "same" true and empty
// lists.
nlohmann::json stepJson(long stepID, const StepChanges& changes, const StepView& from,
                        const StepView& to, int maxPairs) {
    return {{"step", stepID},
            {"same", changes.same()},
            {"rows", hunksJson(changes, from, to)},
            {"operationBlocks",
             {{"gone", changes.operationBlocksGone}, {"new", changes.operationBlocksNew}}},
            {"unitProcedureBlocks",
             {{"gone", changes.unitProcedureBlocksGone}, {"new", changes.unitProcedureBlocksNew}}},
            {"parallelPairs", pairsJson(changes, maxPairs)},
            {"findings",
             {{"gone", findingsJson(stepID, changes.findingsGone)},
              {"new", findingsJson(stepID, changes.findingsNew)}}}};
}

// Order and repeats are kept; readSide sorts and merges them. "STEP" is passed along as the name
// of the argument being parsed.
std::vector<long> stepsOf(const std::vector<std::string>& words) {
    std::vector<long> steps;
    steps.reserve(words.size());
    for (const std::string& word : words) {
        steps.push_back(parseLong(word, "STEP"));
    }
    return steps;
}

// The two models and the steps to compare, from the words and --against.
struct Comparison {
    GlobalOptions from;
    GlobalOptions to;
    std::vector<long> steps;  // empty for every step of either
};

Comparison comparisonOf(const GlobalOptions& options, const DiffArguments& arguments) {
    // Both sides start as copies of the global options and differ in the model path alone, so the
    // other options apply to both alike.
    Comparison comparison{options, options, {}};
    std::vector<std::string> stepWords = arguments.words;
    if (!arguments.against.empty()) {
        // The model of --against is the older side: a "+" marks what the model read has and this
        // one lacks. The second side keeps the path from the global options.
        comparison.from.modelPath = arguments.against;
    } else {
        if (arguments.words.size() < 2) {
            throw ToolError("give MODEL_A MODEL_B [STEP...], or --against MODEL [STEP...]");
        }
        comparison.from.modelPath = arguments.words[0];
        comparison.to.modelPath = arguments.words[1];
        // These two are checked here because the option that collects them takes step numbers too
        // and so has no path check of its own, as --against has.
        for (const std::string& model : {arguments.words[0], arguments.words[1]}) {
            if (!storeFileProblem(model).empty()) {
                throw ToolError(storeFileProblem(model));
            }
        }
        // The size check above guarantees the two words removed here. "a.db b.db 12 13" leaves the
        // steps 12 and 13; nothing left means every step of either model.
        stepWords.erase(stepWords.begin(), stepWords.begin() + 2);
    }
    comparison.steps = stepsOf(stepWords);
    return comparison;
}

int runDiff(const GlobalOptions& options, const DiffArguments& arguments) {
    const Comparison comparison = comparisonOf(options, arguments);
    // The first side has to be read before the second, which needs its step numbers to cover the
    // steps of both.
    const Side from = readSide(comparison.from, comparison.steps, {});
    std::set<long> fromSteps;
    for (const auto& entry : from.steps) {
        fromSteps.insert(entry.first);
    }
    const Side to = readSide(comparison.to, comparison.steps, fromSteps);

    nlohmann::json document = jsonDocument();
    document["from"] = from.model.label;
    document["to"] = to.model.label;
    document["steps"] = nlohmann::json::array();
    int differing = 0;
    // Stands in for a step that the first model does not list, so that all its content shows as
    // added. This happens just when no steps were named, since named ones are read on both sides.
    const StepView none;
    for (const auto& [stepID, toView] : to.steps) {
        const auto found = from.steps.find(stepID);
        const StepView& fromView = found != from.steps.end() ? found->second : none;
        const StepChanges changes = changesOf(fromView, toView);
        differing += changes.same() ? 0 : 1;
        // JSON gets an entry for every step compared, while the text form prints the differing
        // ones and a closing count.
        if (options.json) {
            document["steps"].push_back(
                stepJson(stepID, changes, fromView, toView, arguments.maxPairs));
        } else if (!changes.same()) {
            printStep(stepID, changes, fromView, toView, from, to, arguments.maxPairs);
        }
    }
    document["same"] = differing == 0;
    if (options.json) {
        printJson(std::cout, document);
    } else {
        std::cout << "steps that differ: " << differing << " of " << to.steps.size() << "\n";
    }
    // The exit status tells whether anything differs, in both output forms, so scripts need not
    // parse the output.
    return differing == 0 ? kExitSuccess : kExitNegative;
}

}  // namespace

void addDiffCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    // Shared, because the parser fills the arguments and the action reads them after this function
    // has returned; each lambda holds its own pointer to them.
    auto arguments = std::make_shared<DiffArguments>();
    CLI::App* diff = app.add_subcommand(
        "diff",
        "What changed in the steps from MODEL_A to MODEL_B (or from --against MODEL to the model "
        "read): rows as a unified diff, blocks at both levels, the chart's parallel pairs, lint's "
        "findings; exit status 1 when anything differs");
    diff->add_option(
        "MODEL_A", arguments->words,
        "MODEL_A MODEL_B, two model stores, then the steps to compare (default: every step of "
        "either)");
    diff->add_option("--against", arguments->against,
                     "Compare the model read (--model, $ZRDATAIO_MODEL or the sample) against "
                     "this one; the words are then steps only")
        ->check(storeFilePath());
    // The check keeps negative numbers from the casts to size_t. 0 is allowed and lists no pairs,
    // just how many there are.
    diff->add_option("--max-pairs", arguments->maxPairs,
                     "List at most N of the parallel pairs lost and of those gained, then the "
                     "count of the rest")
        ->type_name("N")
        ->check(CLI::NonNegativeNumber)
        ->default_val(1000);
    offerJson(*diff);
    offerRaw(*diff);
    diff->callback([&action, &options, arguments] {
        // Parsing merely stores the run in `action`. The global options are captured by reference
        // and must outlive it.
        action = [&options, arguments] { return runDiff(options, *arguments); };
    });
}

}  // namespace zrtool
