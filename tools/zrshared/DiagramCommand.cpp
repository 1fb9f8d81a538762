// SPDX-License-Identifier: Apache-2.0
// diagram: the step drawn as a chart, as DOT text or rendered in this process.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>

#include "ChartAnswers.h"
#include "Commands.h"
#include "DiagramPart.h"
#include "GraphvizRender.h"
#include "OutputFile.h"
#include "PngPicture.h"
#include "RulesReading.h"
#include "ZRSharedClasses.h"
#include "dataio/ReadStatus.h"

namespace zrtool {

namespace {

// Draws one step of a model and writes the result to a file or to standard output. Registration
// binds the options to one shared set of arguments, where an empty string means the option was not
// given, and stores the work to run later. The run settles format, layout and part before it opens
// the model, so contradictory options fail early. One of four paths then fills the content: the
// rules' reading, DOT text, the library's grid, or Graphviz. Output is written last, after the
// reads are checked and the drawing has succeeded.
struct DiagramArguments {
    std::string step;
    std::string format;
    std::string output;
    std::string layout;
    bool findings = false;
    DiagramPartArguments part;
    ReadingArguments reading;
};

// The format asked for: --format, else the one the output file's ending
// names, else DOT text. An ending that names none of them is refused.
std::string formatOf(const DiagramArguments& arguments) {
    // An explicit format wins without a look at the file name, so "--format png -o step.svg"
    // writes a PNG into step.svg.
    if (!arguments.format.empty()) {
        return arguments.format;
    }
    const std::string named = formatOfOutput(arguments.output, {"dot", "svg", "png"}, "diagram",
                                             "--format chooses one for any file name");
    return named.empty() ? "dot" : named;
}

// The layout asked for: --layout, else the library's own grid for pictures
// and Graphviz for DOT text (which is Graphviz's input).
std::string layoutOf(const DiagramArguments& arguments, const std::string& format) {
    if (arguments.layout.empty()) {
        return format == "dot" ? "graphviz" : "grid";
    }
    // Only a grid asked for by name gets here with dot, because the default for dot is graphviz.
    if (arguments.layout == "grid" && format == "dot") {
        throw ToolError(
            "--layout grid draws SVG and PNG only; dot is the input of Graphviz's "
            "layout (--layout graphviz)");
    }
    return arguments.layout;
}

}  // namespace

namespace {

int runDiagram(const GlobalOptions& options, const DiagramArguments& arguments) {
    const long stepID = parseLong(arguments.step, "STEP");
    const bool rules = drawsRules(arguments.reading, arguments.findings);
    // Refused rather than ignored, since drawRules is given no part to draw.
    if (rules && (!arguments.part.depth.empty() || !arguments.part.rows.empty())) {
        throw ToolError(
            "--depth and --rows draw a part of the chart; the rules' reading is drawn "
            "whole");
    }
    const std::string format = formatOf(arguments);
    // Needs the settled format, so "-o step.dot --layout grid" is refused just as "--format dot"
    // would be.
    const std::string layout = layoutOf(arguments, format);
    const zrchart::ChartPartChoice part = chartPartChoice(arguments.part);
    const bool toStandardOutput = arguments.output.empty() || namesStandardStream(arguments.output);
    // Only a terminal is refused; a pipe or a redirection still receives the PNG.
    if (format == "png" && toStandardOutput && isatty(STDOUT_FILENO) != 0) {
        throw ToolError("a PNG picture does not go to a terminal; name a file with --output");
    }
    const ModelChoice model = useModelFromOptions(options);
    requireStep(model, stepID);
    // Created before the drawing calls and checked after them, so that it spans the reads they
    // make.
    const zrdataio::ReadFailureWatch watch;
    std::string content;
    std::string error;
    // Stays true on the paths that report failure by throwing, such as DOT text.
    bool drawn = true;
    if (rules) {
        drawn = drawRules(stepID, arguments.reading, format, layout, content, error);
    } else if (format == "dot") {
        content = stepDiagramDot(stepID, arguments.findings, part);
    } else if (layout == "grid") {
        content = stepSvg(stepID, arguments.findings, part);
        // An SVG is finished at this point; for PNG the SVG in `content` is converted in place,
        // and only that step can fail with a reason in `error`.
        drawn = format == "svg" || renderSvgAsPng(content, error);
    } else {
        drawn = stepPicture(stepID, arguments.findings, format, content, error, part);
    }
    // Comes before the test of `drawn`, so a failed read is reported ahead of a drawing error.
    requireSoundReads(watch, model);
    if (!drawn) {
        throw ToolError("cannot draw step " + arguments.step + ": " + error);
    }
    writeOutput(toStandardOutput ? "-" : arguments.output, content);
    return kExitSuccess;
}

}  // namespace

void addDiagramCommand(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    // Shared because the parser fills it, and the action reads it, after this function has
    // returned; the lambdas' copies of the pointer keep it alive. `options` and `action` are
    // captured by reference and must outlive both.
    auto arguments = std::make_shared<DiagramArguments>();
    CLI::App* command = app.add_subcommand(
        "diagram",
        "The step drawn as a chart: DOT text, or an SVG or PNG picture laid out by the library "
        "or by Graphviz's library; with --reading rules, its block lists as the row rules build "
        "them");
    command->add_option("STEP", arguments->step, "Step ID")->required();
    command
        ->add_option("--format", arguments->format,
                     "dot, svg or png, whatever the file's name; default: the ending of "
                     "--output, else dot")
        ->check(CLI::IsMember({"dot", "svg", "png"}));
    command->add_option("-o,--output", arguments->output,
                        "File to write, ending .dot, .svg or .png unless --format is given; "
                        "- or none: standard output");
    command
        ->add_option(
            "--layout", arguments->layout,
            "grid: laid out by the library, SVG of any size, PNG up to 32767 pixels a side "
            "(the default); graphviz: laid out by Graphviz's library, up to 50 deep and "
            "500 boxes and bars")
        ->check(CLI::IsMember({"grid", "graphviz"}));
    command->add_flag("--findings", arguments->findings,
                      "Label the rows that the row rules ignore with their lint codes");
    addDiagramPartOptions(*command, arguments->part);
    addReadingOptions(*command, arguments->reading);
    command->callback([&action, &options, arguments] {
        action = [&options, arguments] { return runDiagram(options, *arguments); };
    });
}

}  // namespace zrtool
