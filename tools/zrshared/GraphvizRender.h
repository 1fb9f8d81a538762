// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ask/GraphvizRender.h"

// The tool draws with the library layer's Graphviz rendering.
namespace zrtool {

using zrask::renderChart;
using zrask::renderGraph;

}  // namespace zrtool
