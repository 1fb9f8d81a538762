// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "ZRSharedClasses.h"

// The chart's diagram of a step, for the tool's commands.
namespace zrtool {

// Each draws the part of the step that `part` chooses (zrchart::chartPart),
// and throws ToolError for rows beyond the step's last.

// The step's chart as a DOT graph, the rows that the row rules ignore marked
// (see zrchart::diagramDot); with `labelFindings`, labelled with their codes.
// Throws ToolError naming the step when its rows cannot be read.
std::string stepDiagramDot(long stepID, bool labelFindings,
                           const zrchart::ChartPartChoice& part = {});

// The same chart drawn by Graphviz's library in `format` ("svg", "png") into
// `picture`; false, with the reason in `error`, when it cannot be drawn
// (beyond the bounds of zrask::renderChart, or refused by Graphviz). Throws
// ToolError naming the step when its rows cannot be read.
bool stepPicture(long stepID, bool labelFindings, const std::string& format, std::string& picture,
                 std::string& error, const zrchart::ChartPartChoice& part = {});

// The same chart as SVG on the library's own layout, whatever its size.
// Throws ToolError naming the step when its rows cannot be read.
std::string stepSvg(long stepID, bool labelFindings, const zrchart::ChartPartChoice& part = {});

// The step's block list at `level` as the row rules build it from one read,
// drawn as DOT text, as SVG on the library's layout, or by Graphviz's
// library in `format` (false, with the reason in `error`, beyond its
// bounds). Each throws ToolError naming the step when its rows cannot be
// read.
std::string stepRulesDot(long stepID, CRowFinding::Level level);
std::string stepRulesSvg(long stepID, CRowFinding::Level level);
bool stepRulesPicture(long stepID, CRowFinding::Level level, const std::string& format,
                      std::string& picture, std::string& error);

}  // namespace zrtool
