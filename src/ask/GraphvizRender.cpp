// SPDX-License-Identifier: Apache-2.0
#include "ask/GraphvizRender.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <algorithm>
#include <memory>

namespace zrask {

namespace {

// Graphviz's messages of the render under way; Graphviz reports through a
// process-wide callback, and its callers render one graph at a time.
std::string& graphvizMessages() {
    static std::string messages;
    return messages;
}

int keepMessage(char* message) {
    std::string& messages = graphvizMessages();
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    if (!text.empty()) {
        messages += (messages.empty() ? "" : "; ") + text;
    }
    return 0;
}

// Graphviz's context for the whole process: Graphviz keeps caches (of text
// sizes, for one) across contexts, which a freed context would leave
// dangling for the next render, so the one context lives until the process
// ends.
GVC_t* graphvizContext() {
    static GVC_t* const context = gvContext();
    return context;
}

struct GraphCloser {
    void operator()(Agraph_t* graph) const { agclose(graph); }
};

std::string reasonOr(const std::string& fallback) {
    return graphvizMessages().empty() ? fallback : graphvizMessages();
}

// What the chart draws: its boxes and bars, and how deep its blocks nest.
struct ChartExtent {
    int nodes = 0;
    int depth = 0;
};

ChartExtent extentOf(const zrchart::RecipeTree& tree) {
    ChartExtent extent;
    int depth = 0;
    tree.walk(
        [&](int at) {
            const zrchart::NodeKind kind = tree.node(at).kind;
            if (zrchart::isBlock(kind)) {
                extent.nodes += 2;
                extent.depth = std::max(extent.depth, ++depth);
            } else if (kind != zrchart::NodeKind::Branch) {
                ++extent.nodes;
            }
        },
        [&](int at) { depth -= zrchart::isBlock(tree.node(at).kind) ? 1 : 0; });
    return extent;
}

}  // namespace

std::string chartBeyondDrawingBounds(const zrchart::RecipeTree& tree) {
    const ChartExtent extent = extentOf(tree);
    if (extent.depth > kMaxDrawnDepth) {
        return "its chart nests blocks " + std::to_string(extent.depth) +
               " deep; pictures are drawn up to " + std::to_string(kMaxDrawnDepth) + " deep";
    }
    if (extent.nodes > kMaxDrawnNodes) {
        return "its chart has " + std::to_string(extent.nodes) +
               " boxes and bars; pictures are drawn with up to " + std::to_string(kMaxDrawnNodes);
    }
    return "";
}

bool renderChart(const zrchart::RecipeTree& tree, const Array<CRowFinding>& findings,
                 const zrchart::DiagramOptions& options, const std::string& format,
                 std::string& output, std::string& error) {
    const std::string beyond = chartBeyondDrawingBounds(tree);
    if (!beyond.empty()) {
        error = beyond;
        return false;
    }
    return renderGraph(zrchart::diagramDot(tree, findings, options), format, output, error);
}

bool renderGraph(const std::string& dot, const std::string& format, std::string& output,
                 std::string& error) {
    graphvizMessages().clear();
    agseterr(AGERR);
    agseterrf(keepMessage);
    GVC_t* const context = graphvizContext();
    const std::unique_ptr<Agraph_t, GraphCloser> graph(agmemread(dot.c_str()));
    if (context == nullptr || !graph) {
        error = reasonOr("Graphviz cannot read the graph");
        return false;
    }
    if (gvLayout(context, graph.get(), "dot") != 0) {
        error = reasonOr("Graphviz cannot lay the graph out");
        return false;
    }
    char* data = nullptr;
    unsigned int length = 0;
    const int rendered = gvRenderData(context, graph.get(), format.c_str(), &data, &length);
    if (rendered == 0 && data != nullptr) {
        output.assign(data, length);
    } else {
        error = reasonOr("Graphviz cannot render the format " + format);
    }
    gvFreeRenderData(data);
    gvFreeLayout(context, graph.get());
    return rendered == 0 && data != nullptr;
}

}  // namespace zrask
