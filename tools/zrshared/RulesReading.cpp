// SPDX-License-Identifier: Apache-2.0
#include "RulesReading.h"

#include "PngPicture.h"

#include "ChartAnswers.h"
#include "ToolContext.h"

namespace zrtool {

namespace {

// Maps an empty level to Operation: --level stores nothing when it isn't given, so the default
// promised in the help text is made here. The option's check lets no other word than the two
// levels through from the command line.
CRowFinding::Level levelOf(const ReadingArguments& arguments) {
    return arguments.level == "unit-procedure" ? CRowFinding::Level::UnitProcedure
                                               : CRowFinding::Level::Operation;
}

}  // namespace

void addReadingOptions(CLI::App& command, ReadingArguments& arguments) {
    command
        .add_option("--reading", arguments.reading,
                    "chart: the chart as engineers read the rows (the default); rules: the "
                    "blocks as the row rules build them, as blocks prints them, each block's "
                    "series side by side, and the items left out of every block apart")
        ->check(CLI::IsMember({"chart", "rules"}));
    command
        .add_option("--level", arguments.level,
                    "With --reading rules: operation (the default) or unit-procedure, the level "
                    "of the blocks drawn")
        ->check(CLI::IsMember({"operation", "unit-procedure"}));
}

bool drawsRules(const ReadingArguments& arguments, bool labelFindings) {
    const bool rules = arguments.reading == "rules";
    // A level that isn't empty means that the user typed --level, since the option has no stored
    // default. Giving it one in addReadingOptions would make a plain chart request throw here.
    if (!rules && !arguments.level.empty()) {
        throw ToolError(
            "--level chooses the level of the rules' blocks; give it with --reading rules");
    }
    if (rules && labelFindings) {
        throw ToolError(
            "--findings marks the chart's picture; the rules' picture (--reading rules) lists "
            "what the rules leave out instead");
    }
    return rules;
}

bool drawRules(long stepID, const ReadingArguments& arguments, const std::string& format,
               const std::string& layout, std::string& content, std::string& error) {
    const CRowFinding::Level level = levelOf(arguments);
    // Tested before the layout, so DOT text comes out the same for "grid" as for the others.
    if (format == "dot") {
        content = stepRulesDot(stepID, level);
        return true;
    }
    if (layout == "grid") {
        content = stepRulesSvg(stepID, level);
        // For "svg" the content is already finished and the PNG step is skipped; any other format
        // reaching this line hands that SVG to renderSvgAsPng, whose result becomes the answer.
        return format == "svg" || renderSvgAsPng(content, error);
    }
    return stepRulesPicture(stepID, level, format, content, error);
}

}  // namespace zrtool
