// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "ZRSharedClasses.h"

// Lays out and renders a DOT graph in this process with Graphviz's library,
// so that no `dot` program is needed.
namespace zrask {

// The largest charts that Graphviz's layout is drawn for. Beyond them the
// library's layout does not return: nested blocks make its placement take
// about three times as long for each ten levels (4 s at 60 deep) and, deeper,
// overflow the stack or corrupt the heap; about 950 branches side by side
// fail an assertion of its label placement. The tests draw charts at these
// bounds on a 256 KiB stack. DOT text has no bound.
constexpr int kMaxDrawnDepth = 50;   // blocks nested in one another
constexpr int kMaxDrawnNodes = 500;  // boxes and bars: items, plain rows, two bars a block

// Why the tree's chart is beyond the bounds above, as the clause of an error
// ("its chart nests blocks 51 deep; pictures are drawn up to 50 deep"); empty
// when it can be drawn.
std::string chartBeyondDrawingBounds(const zrchart::RecipeTree& tree);

// Renders `dot` in the Graphviz output format `format` ("svg", "png") into
// `output`. False, with Graphviz's reason in `error` and `output` untouched,
// when the graph cannot be read, laid out or rendered in that format.
bool renderGraph(const std::string& dot, const std::string& format, std::string& output,
                 std::string& error);

// Renders the tree's diagram (see zrchart::diagramDot) as renderGraph does;
// false, with the reason of chartBeyondDrawingBounds in `error`, without
// calling Graphviz, when the chart is beyond the bounds.
bool renderChart(const zrchart::RecipeTree& tree, const Array<CRowFinding>& findings,
                 const zrchart::DiagramOptions& options, const std::string& format,
                 std::string& output, std::string& error);

}  // namespace zrask
