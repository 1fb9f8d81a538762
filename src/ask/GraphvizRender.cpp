#include "ask/GraphvizRender.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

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

}  // namespace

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
