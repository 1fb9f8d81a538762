// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "chart/ChartNode.h"
#include "foundation/Array.h"
#include "parallel/RowFinding.h"

// What the DOT and the SVG pictures of a chart both say about its rows: the
// text of labels and tooltips, and the rows that error findings name. Not
// exported; shared by the two writers.
namespace zrchart {

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0.
size_t utf8Length(const std::string& text, size_t at);

// Stored text made fit for a label: line ends and other control bytes as
// spaces, bytes that are not UTF-8 as "?".
std::string shownText(const std::string& text);

// Text inside a DOT string: shown as labels show it, quotes and backslashes
// escaped; and the same between quotes.
std::string dotEscaped(const std::string& text);
std::string dotQuoted(const std::string& text);

// "Operation 7", or the name alone for an ID of -1.
std::string withID(const std::string& name, long id);

// The error findings of one row: their codes joined by ", ", and the text of
// the tooltip ("code: message; ...").
struct RowMark {
    std::string codes;
    std::string tooltip;
};

// The marks of the rows that the error findings name, by row position.
using RowMarks = std::map<int, RowMark>;

RowMarks errorMarks(const Array<CRowFinding>& findings);

// The mark of the node's row, or nullptr when its row has none.
const RowMark* markOf(const RowMarks& marks, const ChartNode& node);

// Whether the node stands for a block drawn as one box.
bool isCollapsed(const std::vector<int>& collapsed, int node);

// The first line of a box: an item's usual type or a plain row's type as
// written, with the ID.
std::string boxTitle(const ChartNode& node);

// The tooltip of a box or a fork: `what` with the ID, the row, and the
// mark's findings.
std::string rowTooltip(const RowMarks& marks, const ChartNode& node, const std::string& what);

// The tooltip of a block's join: its closing row, or that it has none.
std::string joinTooltip(const ChartNode& block);

}  // namespace zrchart
