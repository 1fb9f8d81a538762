// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "ZRSharedClasses.h"

// The chart's answers to `ask` questions, as values. Each
// reads the step's rows into a tree afresh; a read that fails throws
// AskError naming the step.
namespace zrask {

// The step's recipe tree; throws AskError when the rows cannot be read.
zrchart::RecipeTree readChart(long step);

// Whether the two items of the kind run in parallel, or, with
// `alternatives`, are alternatives of one Or block.
bool chartPairAnswer(long step, zrchart::NodeKind kind, long first, long second, bool alternatives);

// The IDs that run in parallel with the item in `ids`; false when the ID
// names no item of the kind.
bool chartSetAnswer(long step, zrchart::NodeKind kind, long id, std::vector<long>& ids);

// The step's chart as a DOT graph, the rows that the row rules ignore marked
// (see zrchart::diagramDot); with `labelFindings`, labelled with their codes.
// `part` chooses the part drawn and its depth (see zrchart::chartPart);
// rows beyond the step's last throw AskError saying how many it has.
std::string stepDiagramDot(long stepID, bool labelFindings,
                           const zrchart::ChartPartChoice& part = {});

// The same chart rendered by Graphviz's library in `format` ("svg", "png"),
// or refused, as zrask::renderChart does: false with the reason in `error`.
// Throws AskError when the rows cannot be read.
bool stepPicture(long stepID, bool labelFindings, const std::string& format, std::string& picture,
                 std::string& error, const zrchart::ChartPartChoice& part = {});

// The same chart drawn as SVG on the library's own layout (see
// zrchart::diagramSvg), whatever its size. Throws AskError when the rows
// cannot be read.
std::string stepSvg(long stepID, bool labelFindings, const zrchart::ChartPartChoice& part = {});

// The step's block list at `level` (`Operation` or `UnitProcedure`) as the
// row rules build it from one read of the step (zrchart::readRules), drawn:
// as DOT text, as SVG on the library's own layout (zrchart::rulesSvg), or
// by Graphviz's library in `format` ("svg", "png"), refused as renderChart
// refuses a chart of more than kMaxDrawnNodes boxes: false with the reason
// in `error`. Each throws AskError when the rows cannot be read.
std::string stepRulesDot(long stepID, CRowFinding::Level level);
std::string stepRulesSvg(long stepID, CRowFinding::Level level);
bool stepRulesPicture(long stepID, CRowFinding::Level level, const std::string& format,
                      std::string& picture, std::string& error);

// The tree in its one-line notation.
std::string chartTreeAnswer(long step);

}  // namespace zrask
