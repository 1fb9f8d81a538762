// SPDX-License-Identifier: Apache-2.0
// Rows with hostile text (quotes, backslashes, markup, control and non-UTF-8
// bytes in types and descriptions, IDs at the ends of their range, any
// nesting) through the diagram writer, with lint's findings of the rows and
// a hostile title and graph ID. The DOT text must be well-formed line by
// line (see DotChecks.h): every string closed and escaped, braces and angle
// brackets balanced, nothing outside a string but the writer's own names.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DotChecks.h"
#include "HostileRows.h"
#include "advice/StepAdvice.h"
#include "chart/ChartDiagram.h"
#include "chart/RecipeTree.h"

namespace {

constexpr size_t kMaxRows = 64;

[[noreturn]] void fail(const std::string& what, const std::string& dot) {
    std::fprintf(stderr, "%s\n%s\n", what.c_str(), dot.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zrfuzz::ByteReader input(data, size);
    zrchart::DiagramOptions options;
    options.labelFindings = (input.byte() & 1) != 0;
    options.title = zrfuzz::hostileText(input);
    options.id = zrfuzz::hostileText(input);
    const std::vector<zrfuzz::HostileRow> rows = zrfuzz::hostileRows(input, kMaxRows);
    Array<CRowFinding> findings;
    for (const CRowFinding& finding :
         zradvice::adviseRows(zrfuzz::storedRows(rows), CRowFinding::Level::Both)) {
        findings.add(finding);
    }
    const zrchart::RecipeTree tree = zrchart::RecipeTree::fromRows(zrfuzz::records(rows));
    const std::string dot = zrchart::diagramDot(tree, findings, options);
    std::string bad;
    if (!zrfuzz::wellFormedDot(dot, bad)) {
        fail("a line of the diagram is not well-formed DOT: " + bad, dot);
    }
    return 0;
}
