// SPDX-License-Identifier: Apache-2.0
// verify: whether a chart is sound, or the run that shows it goes wrong; of
// the charts of a file and of a stored step's chart.
#include "VerifyCommand.h"

#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ChartFile.h"
#include "Commands.h"
#include "JsonOutput.h"
#include "RecipeFile.h"
#include "StoredText.h"
#include "ZRSharedClasses.h"
#include "dataio/ReadStatus.h"

namespace zrtool {

namespace {

// The exit status of "not decided within the state limit".
constexpr int kExitNotDecided = 3;

// Filled by the parser as plain text; runVerify decides whether target is a file or a step. An
// empty chartID means every chart of the file, an empty maxStates the library's default limit.
struct VerifyArguments {
    std::string target;  // FILE or STEP
    std::string chartID;
    std::string maxStates;
};

// "a, b, c"
std::string joined(const std::vector<std::string>& words, const char* between = ", ") {
    std::string text;
    for (const std::string& word : words) {
        // The separator goes before each word except the first: {"a", "b"} gives "a, b" and an
        // empty list gives "". The test looks at the text so far, so empty words at the start get
        // no separator.
        text += (text.empty() ? "" : between) + word;
    }
    return text;
}

// Adds a plain "s" for any count but one: 1 gives "1 state", 0 gives "0 states". It fits only
// words with a regular plural.
std::string counted(size_t count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// One chart or step verified, and how its messages name it.
struct Verified {
    std::string where;  // "FILE:CHART" or "STEP"
    std::string file;   // empty for a step
    std::string chart;
    // Stays -1 for a chart of a file; verifiedJson tells the two kinds apart by this field, so
    // verifyStep must set it.
    long step = -1;
    zrverify::VerifyResult result;
};

// The closing line for a sound or undecided chart. An unsound one gets an empty string, since its
// findings have already said what is wrong, and printVerified then prints no verdict line.
std::string verdictText(const zrverify::VerifyResult& result) {
    if (result.verdict == zrverify::Verdict::Sound) {
        return result.decidedByStructure
                   ? "note: sound, decided by its structure [sound]"
                   : "note: sound, " + counted(result.statesExplored, "state") +
                         " explored [sound]";
    }
    if (result.verdict == zrverify::Verdict::NotDecided) {
        return "warning: not decided within " + std::to_string(result.maxStates) +
               " states (--max-states raises the limit) [not-decided]";
    }
    return std::string();
}

void printFinding(const std::string& where, const zrverify::VerifyFinding& finding) {
    std::cout << where << ": error: " << shown(finding.message) << " [" << finding.code << "]\n";
    // Run and state are shown only when the finding has transitions or places to show. Either name
    // list may still be empty, for instance a fault in the starting state with no transition
    // fired, and then reads "(none)".
    if (!finding.runTransitions.empty() || !finding.statePlaces.empty()) {
        std::cout << "    run: " << (finding.run.empty() ? "(none)" : shown(joined(finding.run)))
                  << "\n";
        std::cout << "    state: "
                  << (finding.state.empty() ? "(none)" : shown(joined(finding.state))) << "\n";
    }
    for (const std::string& wait : finding.waits) {
        std::cout << "    waits: " << shown(wait) << "\n";
    }
}

void printVerified(const Verified& verified) {
    for (const zrverify::VerifyFinding& finding : verified.result.findings) {
        printFinding(verified.where, finding);
    }
    const zrverify::VerifyResult& result = verified.result;
    // Only for an unsound chart judged by an exploration that began and was cut short: the
    // findings stand, but their list may be incomplete. A verdict from the structure or a finished
    // exploration needs no such note.
    if (result.verdict == zrverify::Verdict::NotSound && !result.decidedByStructure &&
        result.statesExplored != 0 && !result.explorationComplete) {
        std::cout << verified.where << ": note: the exploration stopped after "
                  << counted(result.statesExplored, "state")
                  << "; faults beyond them are not looked for [partial]\n";
    }
    const std::string verdict = verdictText(result);
    if (!verdict.empty()) {
        std::cout << verified.where << ": " << verdict << "\n";
    }
}

// Always has all its keys, with empty arrays where a finding has no run, state or waits, so
// readers of the JSON need not test for them. Texts go in as they are, without shown.
nlohmann::json findingJson(const zrverify::VerifyFinding& finding) {
    return {{"code", finding.code},         {"severity", "error"}, {"message", finding.message},
            {"elements", finding.elements}, {"run", finding.run},  {"state", finding.state},
            {"waits", finding.waits}};
}

nlohmann::json verifiedJson(const Verified& verified) {
    const zrverify::VerifyResult& result = verified.result;
    nlohmann::json one = {{"verdict", zrverify::verdictName(result.verdict)},
                          {"decidedBy", result.decidedByStructure ? "structure" : "exploration"},
                          {"states", result.statesExplored},
                          {"maxStates", result.maxStates},
                          {"findings", nlohmann::json::array()}};
    // A stored step is identified by "step", a chart of a file by "file" and "chart"; the two sets
    // of keys never appear together.
    if (verified.step >= 0) {
        one["step"] = verified.step;
    } else {
        one["file"] = verified.file;
        one["chart"] = verified.chart;
    }
    for (const zrverify::VerifyFinding& finding : result.findings) {
        one["findings"].push_back(findingJson(finding));
    }
    return one;
}

// Turns the option's text into a limit from 1 to 4294967294, or the default when the option is
// empty.
size_t maxStatesOf(const VerifyArguments& arguments) {
    if (arguments.maxStates.empty()) {
        return zrverify::kDefaultMaxStates;
    }
    size_t used = 0;
    unsigned long long value = 0;
    try {
        value = std::stoull(arguments.maxStates, &used);
    } catch (const std::exception&) {
        // Text without a leading number, or one too large for the type, throws. Zero characters
        // used can never equal the size of the non-empty text, so the test below refuses it.
        used = 0;
    }
    // The used count catches trailing text: "5x" uses 1 of 2 characters. The sign needs its own
    // test because stoull accepts a minus and wraps: "-18446744073709551615" would come out as 1
    // and pass the range test.
    if (used != arguments.maxStates.size() || value == 0 || arguments.maxStates[0] == '-' ||
        value > std::numeric_limits<uint32_t>::max() - 1) {
        throw ToolError("--max-states takes a whole number from 1 to 4294967294, not \"" +
                        arguments.maxStates + "\"");
    }
    return static_cast<size_t>(value);
}

// The options for the chart at `index` of the file: a PLCopen project's
// elements are named beside their localIds, and its runs start at the step
// it marks initial, which a program that loops forever needs.
zrverify::VerifyOptions optionsFor(const ChartFile& file, size_t index,
                                   const zrverify::VerifyOptions& given) {
    // Works on a copy, so the names and initial step found for one chart do not carry over to the
    // next chart of the same file.
    zrverify::VerifyOptions options = given;
    if (!file.plcopen) {
        return options;
    }
    const std::shared_ptr<const zrplcopen::PlcopenFile> project = file.plcopen;
    // The function holds its own share of the project, so it stays usable for as long as the
    // options do, whatever becomes of the ChartFile. It also fixes the index, because names are
    // looked up per chart.
    options.elementName = [project, index](zrbatchml::NodeKind kind, const std::string& id) {
        return std::string(project->nameOf(index, kind, id));
    };
    const auto elements = project->asBatchml().stepElements(index);
    const zrbatchml::ProcedureChart& chart = project->charts()[index];
    // Stops at the first "Begin" step, and does not start when the given options already name an
    // initial step. Elements and chart steps are matched by index; an index without an element is
    // skipped.
    for (size_t step = 0; step < elements.size() && options.initialStep.empty(); ++step) {
        if (elements[step] != nullptr && elements[step]->type == "Begin") {
            options.initialStep = std::string(chart.steps[step].id);
        }
    }
    return options;
}

// Picks the charts by ID, or all of them, and verifies them in file order. One chart that cannot
// be verified ends the command by throwing, and as printing starts only after this returns, the
// results before it are not shown either.
std::vector<Verified> verifyFile(const VerifyArguments& arguments,
                                 const zrverify::VerifyOptions& options) {
    const ChartFile file = readChartFile(arguments.target);
    std::vector<size_t> chosen;
    for (size_t i = 0; i < file.charts().size(); ++i) {
        if (arguments.chartID.empty() || file.charts()[i].id == arguments.chartID) {
            // Keeps indexes and not charts, because optionsFor needs the index to find the chart's
            // names and steps in the project.
            chosen.push_back(i);
        }
    }
    if (chosen.empty()) {
        throw ToolError(file.source +
                        (arguments.chartID.empty()
                             ? " holds no procedure chart"
                             : " holds no chart with the ID \"" + shown(arguments.chartID) + "\""));
    }
    std::vector<Verified> verified;
    for (size_t index : chosen) {
        const zrbatchml::ProcedureChart& chart = file.charts()[index];
        Verified one;
        // Verified holds strings of its own, as the ChartFile ends with this function.
        one.file = file.source;
        one.chart = std::string(chart.id);
        one.where = file.source + ":" + one.chart;
        const zrbatchml::Status status =
            zrverify::verifyChart(chart, optionsFor(file, index, options), one.result);
        if (!status.ok()) {
            throw ToolError(one.where + ": " + status.message());
        }
        verified.push_back(std::move(one));
    }
    return verified;
}

// Chooses the model store first, since the step lookup and the tree read both go through it. The
// ID is parsed and the step's presence checked before reading, so a mistyped or absent step is
// named as such.
Verified verifyStep(const GlobalOptions& globals, const VerifyArguments& arguments) {
    if (!arguments.chartID.empty()) {
        throw ToolError("--chart names a chart of a FILE, not of a STEP");
    }
    const ModelChoice model = useModelFromOptions(globals);
    const long stepID = parseLong(arguments.target, "STEP");
    requireStep(model, stepID);
    const zrdataio::ReadFailureWatch watch;
    zrchart::RecipeTree tree;
    const bool read = zrchart::RecipeTree::read(stepID, tree);
    // Asked before read is tested: a store that failed is reported with its reason, and only a
    // failure without one falls to the general message below.
    requireSoundReads(watch, model);
    if (!read) {
        throw ToolError("cannot read the rows of step " + arguments.target);
    }
    Verified one;
    one.step = stepID;
    one.where = std::to_string(stepID);
    one.result = zrverify::verifyRecipeTree(tree);
    return one;
}

// One status for all charts, the worst verdict winning: any unsound chart gives 1 at once, even
// after an undecided one; otherwise any undecided chart gives 3; otherwise 0. With sound,
// undecided, sound the result is 3.
int exitStatusOf(const std::vector<Verified>& verified) {
    int status = kExitSuccess;
    for (const Verified& one : verified) {
        if (one.result.verdict == zrverify::Verdict::NotSound) {
            return kExitNegative;
        }
        if (one.result.verdict == zrverify::Verdict::NotDecided) {
            status = kExitNotDecided;
        }
    }
    return status;
}

int runVerify(const GlobalOptions& globals, const VerifyArguments& arguments) {
    zrverify::VerifyOptions options;
    // Parsed before the target is touched, so a wrong --max-states is reported without reading a
    // file or store.
    options.maxStates = maxStatesOf(arguments);
    // Both kinds of target end as a list, a step as a list of one, so output and exit status need
    // no separate cases. All verifying is finished here, before the first line is printed.
    const std::vector<Verified> verified =
        namesFileRatherThanStep(arguments.target)
            ? verifyFile(arguments, options)
            : std::vector<Verified>{verifyStep(globals, arguments)};
    if (globals.json) {
        nlohmann::json document = jsonDocument();
        document["charts"] = nlohmann::json::array();
        for (const Verified& one : verified) {
            document["charts"].push_back(verifiedJson(one));
        }
        printJson(std::cout, document);
    } else {
        for (const Verified& one : verified) {
            printVerified(one);
        }
    }
    return exitStatusOf(verified);
}

}  // namespace

// Finds the chart that a refusal text is about by its opening words, verifies it with default
// options and gives one sentence on the chart itself. An empty string means there is nothing to
// add: no chart matches, or the chart could not be verified.
std::string refusedChartVerdict(const zrbatchml::BatchmlFile& file, const std::string& refusal) {
    for (const zrbatchml::ProcedureChart& chart : file.charts()) {
        const std::string prefix = "chart \"" + std::string(chart.id) + "\": ";
        // The prefix includes the closing quote and colon, so a refusal about chart "AB" is not
        // taken for one about chart "A".
        if (refusal.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        zrverify::VerifyResult result;
        if (!zrverify::verifyChart(chart, zrverify::VerifyOptions(), result).ok()) {
            return std::string();
        }
        const std::string name = "chart \"" + std::string(chart.id) + "\" itself ";
        if (result.verdict == zrverify::Verdict::Sound) {
            return name + "is sound: its runs complete; only the rows cannot say it";
        }
        if (result.verdict == zrverify::Verdict::NotDecided) {
            return name + "is not decided within " + std::to_string(result.maxStates) + " states";
        }
        // Relies on an unsound result having at least one finding; front() on an empty list would
        // be undefined. Only the first is quoted, to keep the answer to one sentence.
        const zrverify::VerifyFinding& first = result.findings.front();
        return name + "is not sound: " + first.message + " [" + first.code + "]" +
               (first.run.empty() ? "" : "; run: " + joined(first.run));
    }
    return std::string();
}

void addVerifyCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    // Shared between the parser, which fills it, and the stored action, which reads it after this
    // function has returned.
    auto arguments = std::make_shared<VerifyArguments>();
    CLI::App* verify = app.add_subcommand(
        "verify",
        "Whether a chart is sound: it starts at one step, can always complete, completes with "
        "nothing else running, reaches every step and transition and never runs a step twice "
        "at once; else the shortest run that shows what goes wrong. One line a fault, "
        "\"FILE:CHART: error: message [code]\" (\"STEP: ...\" for a stored step), the run and "
        "the state it reaches under it; exit status 0 sound, 1 not sound, 2 errors, 3 not "
        "decided within the state limit");
    verify
        ->add_option("TARGET", arguments->target,
                     "A BatchML file (\"-\": standard input), each of whose charts is verified, "
                     "or a stored STEP; a word that is not a whole number and names a file, or "
                     "holds a '/' or '.', is a file")
        ->required();
    verify->add_option("--chart", arguments->chartID,
                       "Verify only the chart of the recipe or recipe element with this ID");
    verify->add_option("--max-states", arguments->maxStates,
                       "Explore at most this many states (default 1000000, about 140 MiB for 20 "
                       "concurrent branches)");
    offerJson(*verify);
    offerRaw(*verify);
    // The callback only stores the work. Options are held by reference and read when the action
    // runs, so global options given after the command still count.
    verify->callback([&action, &options, arguments] {
        action = [&options, arguments] { return runVerify(options, *arguments); };
    });
}

}  // namespace zrtool
