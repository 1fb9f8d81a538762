// SPDX-License-Identifier: Apache-2.0
#include "chart/RulesPicture.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "chart/DiagramText.h"
#include "chart/RowTypes.h"
#include "chart/SvgParts.h"
#include "parallel/BlockOrigins.h"
#include "recipe/RowKind.h"

namespace zrchart {

namespace {

using Grid = ChartGrid;

// Draws the block list that the row rules make of a step, together with the items that no block
// holds. readRules gathers both from one snapshot into a RulesReading. From there rulesSvg
// computes positions with layoutRules and draws them through RulesSvgWriter, while rulesDot writes
// nested clusters and leaves the placing to Graphviz. The two outputs share their titles and
// tooltips. Layout entries carry indexes into the reading instead of copies of its items, so a
// layout must be used with the reading it was made from.
constexpr long kMargin = 12;

// The first visible row of the kind for each ID, as an item of the picture.
std::unordered_map<long, RulesItem> firstRows(const zrdataio::StepRows& rows,
                                              zrrows::RowKind kind) {
    std::unordered_map<long, RulesItem> items;
    for (int at = 0; at < rows.size(); ++at) {
        // The count test keeps the first row of a repeated ID: with ID 7 at indexes 2 and 5, the
        // item gets row 3, as positions count from 1.
        if (rows.kindAt(at) == kind && items.count(rows.idAt(at)) == 0) {
            items[rows.idAt(at)] =
                RulesItem{rows.idAt(at), at + 1, rows.detailsAt(at).description.str()};
        }
    }
    return items;
}

RulesItem itemOf(const std::unordered_map<long, RulesItem>& rows, long id) {
    const auto found = rows.find(id);
    // Row 0 marks an ID without a visible row of the kind; itemTooltip turns it into words.
    return found == rows.end() ? RulesItem{id, 0, std::string()} : found->second;
}

}  // namespace

RulesReading readRules(const zrdataio::StepSnapshot& read, CRowFinding::Level level) {
    // Every level other than UnitProcedure is handled as Operation, here and in the call to the
    // builder below.
    const bool up = level == CRowFinding::Level::UnitProcedure;
    RulesReading reading;
    reading.itemKind = up ? NodeKind::UnitProcedure : NodeKind::Operation;
    Array<Array<Array<long>>> list;
    Array<CBlockOrigin> origins;
    // The builder gets the same snapshot that the rows are looked up in, so the origins' row
    // numbers and the items' row numbers speak of the same read.
    CBlockOrigins::buildFromRead(read, up ? level : CRowFinding::Level::Operation, list, origins);
    const zrrows::RowKind kind = up ? zrrows::RowKind::UnitProcedure : zrrows::RowKind::Operation;
    const std::unordered_map<long, RulesItem> rows = firstRows(*read, kind);
    // Collects IDs, not rows: a second row whose ID some block holds does not count as left out.
    std::unordered_set<long> held;
    reading.blocks.resize(static_cast<size_t>(list.getSize()));
    for (int b = 0; b < list.getSize(); ++b) {
        RulesBlock& block = reading.blocks[static_cast<size_t>(b)];
        // Origins pair with blocks by position in the list. A block beyond the end of the origins
        // keeps the default values of its ID and rows.
        if (b < origins.getSize()) {
            block.blockID = origins[b].blockID;
            block.startRow = origins[b].startRow;
            block.endRow = origins[b].endRow;
        }
        for (int s = 0; s < list[b].getSize(); ++s) {
            // A series is added before its items are read, so an empty one keeps its place and the
            // numbers of later series still match the list.
            block.series.emplace_back();
            for (int i = 0; i < list[b][s].getSize(); ++i) {
                block.series.back().push_back(itemOf(rows, list[b][s][i]));
                held.insert(list[b][s][i]);
            }
        }
    }
    for (int at = 0; at < read->size(); ++at) {
        // Tested row by row, so two visible rows with the same unheld ID give two entries, each
        // with its own row and description.
        if (read->kindAt(at) == kind && held.count(read->idAt(at)) == 0) {
            reading.leftOut.push_back(
                RulesItem{read->idAt(at), at + 1, read->detailsAt(at).description.str()});
        }
    }
    return reading;
}

namespace {

// The box of an item in its cell, as the chart places its boxes.
LayoutRect boxInCell(long x, long y) {
    // Half of the spare width and height goes before the box, which centres it in its cell.
    return LayoutRect{x + (Grid::kColumnWidth - Grid::kBoxWidth) / 2,
                      y + (Grid::kItemRow - Grid::kBoxHeight) / 2, Grid::kBoxWidth,
                      Grid::kBoxHeight};
}

size_t longestSeries(const RulesBlock& block) {
    // Starts at 1 so that a block with no items still gets one row of height, where writeBlock can
    // put "no series".
    size_t longest = 1;
    for (const std::vector<RulesItem>& series : block.series) {
        longest = std::max(longest, series.size());
    }
    return longest;
}

// Lays one block out with its top at `top`; its height.
long layoutBlock(const RulesBlock& block, int index, long top, RulesLayout& layout) {
    const long columns = std::max<long>(1, static_cast<long>(block.series.size()));
    const long rows = static_cast<long>(longestSeries(block));
    const long columnTop = top + RulesGrid::kHeader;
    // Padding counts twice across but once down, because the header already takes the space at the
    // top. Series of 3 and 1 items give a frame of two columns and three item rows.
    const LayoutRect frame{0, top, columns * Grid::kColumnWidth + 2 * RulesGrid::kPadding,
                           RulesGrid::kHeader + rows * Grid::kItemRow + RulesGrid::kPadding};
    layout.blocks.push_back(RulesFrame{index, frame});
    for (size_t s = 0; s < block.series.size(); ++s) {
        const long x = RulesGrid::kPadding + static_cast<long>(s) * Grid::kColumnWidth;
        // Each column gets the height of the longest series, so short series are drawn as tall as
        // their neighbours.
        layout.columns.push_back(
            RulesColumn{index, static_cast<int>(s),
                        LayoutRect{x, columnTop, Grid::kColumnWidth, rows * Grid::kItemRow}});
        for (size_t i = 0; i < block.series[s].size(); ++i) {
            layout.items.push_back(
                RulesItemBox{index, static_cast<int>(s), static_cast<int>(i),
                             boxInCell(x, columnTop + static_cast<long>(i) * Grid::kItemRow)});
        }
    }
    // Blocks stand one below another, so the picture is as wide as the widest. The height goes
    // back to the caller, which needs it to place the next block.
    layout.width = std::max(layout.width, frame.width);
    return frame.height;
}

// The panel of the items left out, with its top at `top`.
void layoutPanel(const RulesReading& reading, long top, RulesLayout& layout) {
    long widest = 1;
    for (const RulesBlock& block : reading.blocks) {
        widest = std::max<long>(widest, static_cast<long>(block.series.size()));
    }
    const long count = static_cast<long>(reading.leftOut.size());
    // The panel is no wider in columns than the block with the most series, kPanelColumns or the
    // number of items, whichever is least; the lower bound of 1 on the count keeps an empty panel
    // from giving zero columns to divide by.
    const long columns =
        std::min(std::min(widest, RulesGrid::kPanelColumns), std::max<long>(1, count));
    // Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows. The item at i = 5 then lands in
    // column 2 of row 1, and i = 6 starts row 2, all counted from 0.
    const long rows = std::max<long>(1, (count + columns - 1) / columns);
    const long columnTop = top + RulesGrid::kHeader;
    for (long i = 0; i < count; ++i) {
        layout.items.push_back(
            RulesItemBox{-1, -1, static_cast<int>(i),
                         boxInCell(RulesGrid::kPadding + (i % columns) * Grid::kColumnWidth,
                                   columnTop + (i / columns) * Grid::kItemRow)});
    }
    const LayoutRect frame{0, top, columns * Grid::kColumnWidth + 2 * RulesGrid::kPadding,
                           RulesGrid::kHeader + rows * Grid::kItemRow + RulesGrid::kPadding};
    layout.panel = RulesFrame{-1, frame};
    layout.width = std::max(layout.width, frame.width);
    // The total height is set only here, from the panel's lower edge, so the panel has to be laid
    // out after the blocks.
    layout.height = frame.y + frame.height;
}

}  // namespace

RulesLayout layoutRules(const RulesReading& reading) {
    RulesLayout layout;
    // Without blocks, the panel moves down by a header's height to leave room for the sentence
    // that write puts at the top.
    long top = reading.blocks.empty() ? RulesGrid::kHeader : 0;
    for (size_t b = 0; b < reading.blocks.size(); ++b) {
        // The gap follows the last block too, which sets the panel apart from it.
        top += layoutBlock(reading.blocks[b], static_cast<int>(b), top, layout) + RulesGrid::kGap;
    }
    layoutPanel(reading, top, layout);
    return layout;
}

long rulesPartCount(const RulesReading& reading) {
    // Counts blocks and item boxes, but not series columns or the panel. Two blocks holding 3 and
    // 2 items, with 1 item left out, give 2 + 1 + 5 = 8; an ID held in two series counts twice.
    long parts = static_cast<long>(reading.blocks.size() + reading.leftOut.size());
    for (const RulesBlock& block : reading.blocks) {
        for (const std::vector<RulesItem>& series : block.series) {
            parts += static_cast<long>(series.size());
        }
    }
    return parts;
}

namespace {

const char* const kPanelTitle = "Left out of every block";

std::string levelName(NodeKind itemKind) {
    return itemKind == NodeKind::UnitProcedure ? "unit-procedure" : "operation";
}

std::string itemTitle(NodeKind itemKind, const RulesItem& item) {
    return withID(usualTypeOf(itemKind), item.id);
}

// An item's tooltip: its type and ID, its row, its whole description.
std::string itemTooltip(NodeKind itemKind, const RulesItem& item) {
    std::string text = itemTitle(itemKind, item);
    // The description is added uncut, since the box itself shows only a shortened one.
    text += item.row > 0 ? " (row " + std::to_string(item.row) + ")" : " (no visible row)";
    return item.description.empty() ? text : text + " \u2014 " + item.description;
}

std::string blockTitle(const RulesBlock& block) {
    return withID("Parallel", block.blockID);
}

std::string blockTooltip(const RulesBlock& block, size_t index) {
    std::string text = blockTitle(block) + ": block " + std::to_string(index + 1) + " of the list";
    // A start row of 0 means that no origin is known, and the tooltip then leaves out both rows.
    if (block.startRow > 0) {
        text += ", opened at row " + std::to_string(block.startRow) + " and added at row " +
                std::to_string(block.endRow);
    }
    return text + ", " + std::to_string(block.series.size()) + " series";
}

std::string panelTooltip(NodeKind itemKind) {
    return std::string(kPanelTitle) + ": the visible " + usualTypeOf(itemKind) +
           " rows whose ID no block of the list holds";
}

// Writes one picture. It keeps references to the reading and the options, so both must outlive it,
// and write is meant to be called once, as it moves the text out and the part counter is not
// reset.
class RulesSvgWriter {
  public:
    RulesSvgWriter(const RulesReading& reading, const DiagramOptions& options)
        : m_reading(reading),
          m_options(options),
          m_prefix(options.id.empty() ? std::string() : options.id + "_") {}

    std::string write() {
        const RulesLayout layout = layoutRules(m_reading);
        // The margin is added on both sides: a layout of 200 by 100 gives a picture of 224 by 124.
        m_out = svgHead(layout.width + 2 * kMargin, layout.height + 2 * kMargin, kMargin,
                        m_options.id, m_options.title, "");
        if (m_reading.blocks.empty()) {
            m_out += svgText(0, 16, "start",
                             "No block at the " + levelName(m_reading.itemKind) + " level") +
                     "\n";
        }
        // SVG paints later elements over earlier ones, so the order matters: filled block frames
        // first, then the columns inside them, and the item boxes last. A frame written after its
        // items would cover them.
        for (const RulesFrame& frame : layout.blocks) {
            writeBlock(frame);
        }
        for (const RulesColumn& column : layout.columns) {
            writeColumn(column);
        }
        writePanel(layout.panel);
        for (const RulesItemBox& box : layout.items) {
            writeItem(box);
        }
        m_out += "</svg>\n";
        // A member is not moved on return by itself; the explicit move saves copying the whole
        // text.
        return std::move(m_out);
    }

  private:
    std::string group(const char* kind) {
        // The counter goes up before use, so numbering starts at node1 and runs on through all
        // groups in the order written. With the ID "a" the first group is "a_node1", which keeps
        // it apart from the groups of a picture with another ID. The caller closes the group.
        return std::string("<g class=\"") + kind + "\" id=\"" + xmlText(m_prefix) + "node" +
               std::to_string(++m_parts) + "\">";
    }

    const RulesBlock& block(int index) const {
        return m_reading.blocks[static_cast<size_t>(index)];
    }

    void writeBlock(const RulesFrame& frame) {
        const RulesBlock& shown = block(frame.block);
        m_out +=
            group("block") + svgTitle(blockTooltip(shown, static_cast<size_t>(frame.block))) +
            svgRect(frame.rect, "rx=\"4\" fill=\"white\" stroke=\"black\" stroke-width=\"1.5\"") +
            svgText(frame.rect.x + RulesGrid::kPadding, frame.rect.y + 18, "start",
                    cutText(blockTitle(shown), kBoxTextCharacters), " font-weight=\"bold\"");
        if (shown.series.empty()) {
            m_out += svgText(frame.rect.x + frame.rect.width / 2,
                             frame.rect.y + RulesGrid::kHeader + Grid::kItemRow / 2, "middle",
                             "no series", " fill=\"#666666\"");
        }
        m_out += "</g>\n";
    }

    void writeColumn(const RulesColumn& column) {
        // Columns touch in the layout; taking 3 units off each side leaves a gap of 6 between
        // neighbours.
        const LayoutRect inner{column.rect.x + 3, column.rect.y, column.rect.width - 6,
                               column.rect.height};
        m_out += group("series") +
                 svgTitle("series " + std::to_string(column.series + 1) + " of " +
                          blockTitle(block(column.block))) +
                 svgRect(inner, "fill=\"#f2f2f2\" stroke=\"#cccccc\"") + "</g>\n";
    }

    void writePanel(const RulesFrame& frame) {
        m_out += group("left-out") + svgTitle(panelTooltip(m_reading.itemKind)) +
                 svgRect(frame.rect,
                         "rx=\"4\" fill=\"white\" stroke=\"#7f7f7f\" stroke-dasharray=\"5,2\"") +
                 svgText(frame.rect.x + RulesGrid::kPadding, frame.rect.y + 18, "start",
                         kPanelTitle, " font-weight=\"bold\" fill=\"#444444\"");
        if (m_reading.leftOut.empty()) {
            m_out +=
                svgText(frame.rect.x + RulesGrid::kPadding, frame.rect.y + RulesGrid::kHeader + 16,
                        "start", "none", " fill=\"#666666\"");
        }
        m_out += "</g>\n";
    }

    const RulesItem& itemOf(const RulesItemBox& box) const {
        const size_t at = static_cast<size_t>(box.position);
        // A block index of -1, as layoutPanel sets it, picks the list of items left out, where the
        // series index is not used.
        return box.block < 0 ? m_reading.leftOut[at]
                             : block(box.block).series[static_cast<size_t>(box.series)][at];
    }

    void writeItem(const RulesItemBox& box) {
        const RulesItem& item = itemOf(box);
        const LayoutRect& r = box.rect;
        const std::string stroke = "fill=\"white\" stroke=\"black\"";
        std::string shape = svgRect(r, "rx=\"6\" " + stroke);
        if (m_reading.itemKind == NodeKind::UnitProcedure) {
            const long raise = 4;
            // The rear rectangle is written first, so the front one covers all but its right and
            // lower edges. It reaches 4 units beyond the box that the layout gave.
            shape = svgRect(LayoutRect{r.x + raise, r.y + raise, r.width, r.height}, stroke) +
                    svgRect(r, stroke);
        }
        m_out += group(box.block < 0 ? "box left" : "box") +
                 svgTitle(itemTooltip(m_reading.itemKind, item)) + shape;
        std::vector<std::string> lines = {
            cutText(itemTitle(m_reading.itemKind, item), kBoxTextCharacters)};
        if (!item.description.empty()) {
            lines.push_back(cutText(item.description, kBoxTextCharacters));
        }
        const long lineHeight = 15;
        // Centres the lines as a group, then adds 11 because the y of SVG text is its baseline,
        // not its top. In a box 40 high, one line sits at 12 + 11 = 23, and two lines at 16 and
        // 31.
        long y = r.y + (r.height - lineHeight * static_cast<long>(lines.size())) / 2 + 11;
        for (const std::string& line : lines) {
            m_out += svgText(r.x + r.width / 2, y, "middle", line);
            y += lineHeight;
        }
        m_out += "</g>\n";
    }

    const RulesReading& m_reading;
    const DiagramOptions& m_options;
    std::string m_prefix;
    int m_parts = 0;
    std::string m_out;
};

std::string dotItem(const std::string& indent, const std::string& name, NodeKind itemKind,
                    const RulesItem& item) {
    std::string label = dotEscaped(itemTitle(itemKind, item));
    if (!item.description.empty()) {
        // The line break is a backslash and an n in the DOT text. The parts are therefore escaped
        // one by one and the quotes added by hand; dotQuoted over the whole label would escape
        // this backslash as well.
        label += "\\n" + dotEscaped(item.description);
    }
    return indent + name + " [label=\"" + label + "\"" +
           (itemKind == NodeKind::UnitProcedure ? ", shape=box3d" : "") +
           ", tooltip=" + dotQuoted(itemTooltip(itemKind, item)) + "];\n";
}

// A cluster's opening and its own attributes.
std::string dotCluster(const std::string& indent, const std::string& name,
                       const std::string& attributes) {
    // Graphviz draws a subgraph as a box when its name starts with "cluster". Only the opening is
    // written here, and the caller must add the closing brace.
    return indent + "subgraph cluster_" + name + " {\n" + indent + "    graph [" + attributes +
           "];\n";
}

// The series' items one below another, held in place by edges not drawn.
std::string dotSeries(const std::string& name, NodeKind itemKind,
                      const std::vector<RulesItem>& items, const std::string& label) {
    const std::string indent = "            ";
    std::string out =
        dotCluster("        ", name,
                   "label=" + dotQuoted(label) + ", style=filled, fillcolor=gray95, color=gray80");
    std::string previous;
    for (size_t i = 0; i < items.size(); ++i) {
        // Nodes are named by position, not by ID, since DOT takes equal names for one node and an
        // ID may stand in several series.
        const std::string item = name + "_" + std::to_string(i);
        out += dotItem(indent, item, itemKind, items[i]);
        // The first item has none before it, so no edge is written. After that, each unseen edge
        // puts an item one rank below the last, as in "b0_1_0 -> b0_1_1".
        if (!previous.empty()) {
            out += indent;
            out += previous;
            out += " -> " + item + " [style=invis];\n";
        }
        previous = item;
    }
    return out + "        }\n";
}

}  // namespace

std::string rulesSvg(const RulesReading& reading, const DiagramOptions& options) {
    return RulesSvgWriter(reading, options).write();
}

std::string rulesDot(const RulesReading& reading, const DiagramOptions& options) {
    // Carries its own leading comma, so that an empty ID leaves the attribute list well formed.
    const std::string id = options.id.empty() ? "" : ", id=" + dotQuoted(options.id);
    std::string out = "digraph " + dotQuoted(options.title) + " {\n" +
                      "    graph [fontname=\"Helvetica\", nodesep=0.3, ranksep=0.3" + id +
                      "];\n"
                      "    node [shape=box, style=\"rounded,filled\", fillcolor=white, "
                      "fontname=\"Helvetica\"];\n";
    for (size_t b = 0; b < reading.blocks.size(); ++b) {
        const RulesBlock& block = reading.blocks[b];
        const std::string name = "b" + std::to_string(b);
        out += dotCluster("    ", name,
                          "label=" + dotQuoted(blockTitle(block)) + ", tooltip=" +
                              dotQuoted(blockTooltip(block, b)) + ", style=rounded, color=black");
        if (block.series.empty()) {
            out += "        " + name + "_empty [shape=plaintext, label=\"no series\"];\n";
        }
        for (size_t s = 0; s < block.series.size(); ++s) {
            // The block's name starts the series' name, which keeps cluster names distinct: series
            // 1 of block 0, counted from 0, is b0_1, labelled "series 2".
            out += dotSeries(name + "_" + std::to_string(s), reading.itemKind, block.series[s],
                             "series " + std::to_string(s + 1));
        }
        out += "    }\n";
    }
    out += dotCluster("    ", "left",
                      "label=" + dotQuoted(kPanelTitle) +
                          ", tooltip=" + dotQuoted(panelTooltip(reading.itemKind)) +
                          ", style=\"rounded,dashed\", color=gray50");
    if (reading.leftOut.empty()) {
        out += "        left_none [shape=plaintext, label=\"none\"];\n";
    }
    for (size_t i = 0; i < reading.leftOut.size(); ++i) {
        out +=
            dotItem("        ", "left_" + std::to_string(i), reading.itemKind, reading.leftOut[i]);
    }
    // The first brace closes the cluster of items left out, the second the whole graph.
    return out + "    }\n}\n";
}

}  // namespace zrchart
