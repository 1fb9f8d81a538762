#pragma once

#include <string>

// The chart's diagram of a step, for the tool's commands.
namespace zrtool {

// The step's chart as a DOT graph, the rows that the row rules ignore marked
// (see zrchart::diagramDot); with `labelFindings`, labelled with their codes.
// Throws ToolError naming the step when its rows cannot be read.
std::string stepDiagramDot(long stepID, bool labelFindings);

}  // namespace zrtool
