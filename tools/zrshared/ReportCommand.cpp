// SPDX-License-Identifier: Apache-2.0
// report: the steps of a model on one self-contained HTML page.
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "OutputFile.h"
#include "ReportPage.h"
#include "ZRSharedClasses.h"
#include "dataio/ModelStore.h"
#include "dataio/ReadStatus.h"

namespace zrtool {

namespace {

// Registers the report subcommand and runs it. Parsing fills a shared ReportArguments and stores
// an action that the caller runs later. The run checks the arguments, chooses the model and adds
// each step to one ReportPage; the reads are then checked together, and only after that is
// anything written. Files beside the page are written before the page itself.
struct ReportArguments {
    std::vector<std::string> steps;
    bool all = false;
    std::string output;
    std::string layout = "grid";
};

std::vector<long> stepsOf(const ReportArguments& arguments, const ModelChoice& model) {
    std::vector<long> steps;
    if (arguments.all) {
        return stepsOfModel(model);
    }
    for (const std::string& text : arguments.steps) {
        steps.push_back(parseLong(text, "STEP"));
    }
    return steps;
}

int runReport(const GlobalOptions& options, const ReportArguments& arguments) {
    // Exactly one of the two must be given. The sides are equal for --all with step IDs (true and
    // true) and for neither (false and false), and both cases are refused.
    if (arguments.all == !arguments.steps.empty()) {
        throw ToolError("name the steps, or give --all for every step of the model");
    }
    formatOfOutput(arguments.output, {"html", "htm"}, "report");
    const ModelChoice model = useModelFromOptions(options);
    const std::vector<long> steps = stepsOf(arguments, model);
    const std::string title = "Steps of " + model.label;
    ReportPage page = arguments.layout == "graphviz"
                          ? ReportPage(title, ReportPage::graphvizRenderer())
                          : ReportPage(title);
    // Has to come before the first addStep, which decides while adding a big step whether its
    // whole chart is kept for a file.
    page.putWholeChartsBeside(arguments.output);
    // Set up before the loop and asked after it, so that one check covers the reads of all the
    // steps added.
    const zrdataio::ReadFailureWatch watch;
    for (long step : steps) {
        // IDs from --all were listed by the model itself, so only typed ones need checking.
        if (!arguments.all) {
            requireStep(model, step);
        }
        page.addStep(step, model);
    }
    requireSoundReads(watch, model);
    // These go first so that the page is not written with links to files that are still to come.
    for (const auto& [path, svg] : page.filesBeside()) {
        writeOutputFile(path, svg);
        notes() << "wrote the whole chart of a step too big for the page to " << path << "\n";
    }
    writeOutput(arguments.output, page.html());
    if (namesStandardStream(arguments.output)) {
        return kExitSuccess;  // the page is all that standard output holds
    }
    notes() << "wrote the report of " << steps.size() << (steps.size() == 1 ? " step" : " steps")
            << " to " << arguments.output << "\n";
    return kExitSuccess;
}

}  // namespace

void addReportCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    // Shared because the option bindings and the callback use the arguments after this function
    // has returned; the lambdas below hold copies of the pointer.
    auto arguments = std::make_shared<ReportArguments>();
    CLI::App* command = app.add_subcommand(
        "report",
        "One self-contained HTML page of steps: rows with lint's marks, findings with their "
        "verified fixes (each with the part of the chart it changes, before and after), the "
        "chart and the rules' blocks drawn side by side, and the rules' blocks and series "
        "beside the chart's");
    command->add_option("STEP", arguments->steps, "Step IDs");
    command->add_flag("--all", arguments->all, "Every step of the model");
    command
        ->add_option("-o,--output", arguments->output,
                     "The HTML file to write (ending .html or .htm, or none); - for standard "
                     "output")
        ->required();
    command
        ->add_option("--layout", arguments->layout,
                     "grid: the charts laid out by the library (default); graphviz: by "
                     "Graphviz's library, up to 50 deep and 500 boxes and bars (the rules' "
                     "pictures are laid out by the library either way)")
        ->check(CLI::IsMember({"grid", "graphviz"}));
    command->footer(
        "A step of more than " + std::to_string(ReportPage::kWholeChartRows) +
        " rows is drawn collapsed: each block nested deeper than a depth that keeps the picture "
        "readable is one box that counts what it holds, and a note says so. Its whole chart, on "
        "the library's layout, is written beside the page as PAGE-step-ID.svg (for "
        "--output PAGE.html) and linked from the note; with --output -, nothing is written "
        "beside it and the note names the diagram command that draws it.");
    // Parsing only records what to run. The options and the action are captured by reference, so
    // both must outlive the parse, and the options the run as well.
    command->callback([&action, &options, arguments] {
        action = [&options, arguments] { return runReport(options, *arguments); };
    });
}

}  // namespace zrtool
