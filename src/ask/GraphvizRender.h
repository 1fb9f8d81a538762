#pragma once

#include <string>

// Lays out and renders a DOT graph in this process with Graphviz's library,
// so that no `dot` program is needed.
namespace zrask {

// Renders `dot` in the Graphviz output format `format` ("svg", "png") into
// `output`. False, with Graphviz's reason in `error` and `output` untouched,
// when the graph cannot be read, laid out or rendered in that format.
bool renderGraph(const std::string& dot, const std::string& format, std::string& output,
                 std::string& error);

}  // namespace zrask
