// SPDX-License-Identifier: Apache-2.0
#include "chart/ChartSvg.h"

#include <vector>

#include "chart/ChartLayout.h"
#include "chart/DiagramText.h"
#include "chart/SvgParts.h"

namespace zrchart {

namespace {

using Grid = ChartGrid;

// Room around the chart, and the width of a character of text that a
// column holds, in the font of svgHead.
constexpr long kMargin = 12;
constexpr long kConditionCharacterWidth = 6;

// Writes one SVG picture into a single growing string. The constructor gathers the error marks by
// row; write() then lays the tree out and appends the head, edges, conditions, bars and boxes in
// that order, which is also the painting order, so boxes cover what lies under them. The tree and
// the options are held by reference and must outlive the writer. The part counter is not reset and
// the text is moved out at the end, so each writer serves for one picture.
class SvgWriter {
  public:
    // An `options.id` of "c1" gives the prefix "c1_" and the arrow ID "c1_arrow"; an empty one
    // gives no prefix and plain "arrow".
    SvgWriter(const RecipeTree& tree, const Array<CRowFinding>& findings,
              const DiagramOptions& options)
        : m_tree(tree),
          m_marks(errorMarks(findings)),
          m_options(options),
          m_prefix(options.id.empty() ? std::string() : options.id + "_"),
          m_arrow(m_prefix + "arrow") {}

    std::string write() {
        const ChartLayout layout = layoutChart(m_tree);
        writeHead(layout);
        // The stroke and the arrowhead are set once on the group, and the lines inherit them. The
        // name inside `url(#...)` must match the marker ID that writeHead defines.
        put("<g stroke=\"black\" stroke-width=\"1\" marker-end=\"url(#");
        putXml(m_arrow);
        put(")\">\n");
        for (const LayoutEdge& edge : layout.edges) {
            put("<line x1=\"");
            putNumber(edge.x1);
            put("\" y1=\"");
            putNumber(edge.y1);
            put("\" x2=\"");
            putNumber(edge.x2);
            put("\" y2=\"");
            putNumber(edge.y2);
            put("\"/>\n");
        }
        put("</g>\n");
        for (const LayoutBranch& branch : layout.branches) {
            writeCondition(branch);
        }
        for (const LayoutBar& bar : layout.bars) {
            writeBar(bar);
        }
        for (const LayoutBox& box : layout.boxes) {
            writeBox(box);
        }
        put("</svg>\n");
        // Returning a member would copy it, so the move is spelled out.
        return std::move(m_out);
    }

  private:
    const ChartNode& node(int at) const { return m_tree.node(at); }

    void put(const char* text) { m_out.append(text); }
    void put(const std::string& text) { m_out.append(text); }
    void putNumber(long value) { appendNumber(m_out, value); }
    // For text that comes from the tree or the options and may hold characters special to XML;
    // put() appends its argument as it is and suits finished markup only.
    void putXml(const std::string& text) { appendXml(m_out, text); }

    void writeHead(const ChartLayout& layout) {
        // The size grows by the margin on both sides, so a layout 200 wide gives a picture 224
        // wide. Drawing code uses the layout's coordinates unshifted and leaves the margin to the
        // head. The marker's reference point (10,5) is the arrow's tip, so the tip, not the base,
        // lands on the end of a line.
        appendSvgHead(m_out, layout.width + 2 * kMargin, layout.height + 2 * kMargin, kMargin,
                      m_options.id, m_options.title,
                      "<defs><marker id=\"" + xmlText(m_arrow) +
                          "\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"6\" "
                          "markerHeight=\"6\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\"/>"
                          "</marker></defs>\n");
    }

    void putRect(const LayoutRect& rect, const std::string& attributes) {
        appendRect(m_out, rect, attributes);
    }

    void putText(long x, long y, const char* anchor, const std::string& shown,
                 const std::string& attributes = "") {
        appendText(m_out, x, y, anchor, shown, attributes);
    }

    // The opening of a drawn part's group, with the part's ID and, when it
    // stands for a row, the row's position (data-row), by which a page that
    // shows the picture beside the rows finds the part of a row.
    void putGroup(const char* kind, int row) {
        // Leaves the group open: the caller writes the content and then the closing tag.
        put("<g class=\"");
        put(kind);
        put("\" id=\"");
        putXml(m_prefix);
        put("node");
        // Numbers count parts in drawing order from 1, bars before boxes; they are not node
        // indexes.
        putNumber(++m_parts);
        put("\"");
        // A part without a row, such as a join whose block has no end row, gets no `data-row`.
        if (row > 0) {
            put(" data-row=\"");
            putNumber(row);
            put("\"");
        }
        put(">");
    }

    void putTitle(const std::string& tooltip) { appendTitle(m_out, tooltip); }

    // The branch's condition: its "Series" row's description, or for an Or
    // block's first branch, the "Start Or" row's.
    const std::string& conditionOf(int branch) const {
        // The function returns a reference, so the empty answer has to outlive the call.
        static const std::string kNone;
        const ChartNode& held = node(branch);
        // The branch's own description wins over the block's. A node without a parent has no block
        // to ask, so its description is returned even when empty.
        if (!held.description.empty() || held.parent < 0) {
            return held.description;
        }
        const ChartNode& block = node(held.parent);
        const bool first = block.firstChild == branch;
        return block.kind == NodeKind::OrBlock && first ? block.description : kNone;
    }

    void writeCondition(const LayoutBranch& branch) {
        const std::string& condition = conditionOf(branch.node);
        if (condition.empty()) {
            return;
        }
        // Starts 6 to the right of the middle of the branch's first column, clear of the edge.
        const long x = branch.rect.x + Grid::kColumnWidth / 2 + 6;
        // Whole characters only: 125 units of room give 20 characters, as 120 do. The room must
        // not be negative, because the cast to `size_t` below would turn it into a huge limit; a
        // branch at least half a column plus 6 wide ensures that.
        const long room = (branch.rect.x + branch.rect.width - x) / kConditionCharacterWidth;
        // Goes up from the branch's top to the start of the fork row, then down past the space of
        // a double bar to the text's baseline. An Or block's single bar uses the same offset, so
        // conditions sit at one height below either kind of fork.
        const long y = branch.rect.y - Grid::kForkRow + Grid::kForkBarTop + 2 * Grid::kBarLine +
                       Grid::kBarGap + 13;
        put("<g class=\"condition\">");
        putTitle(condition);
        putText(x, y, "start", cutText(condition, static_cast<size_t>(room)),
                " font-size=\"11\" font-style=\"italic\" fill=\"#333333\"");
        put("</g>\n");
    }

    void writeBar(const LayoutBar& bar) {
        const ChartNode& block = node(bar.node);
        // Looked up by the block's starting row for fork and join alike, so both turn grey
        // together.
        const RowMark* mark = markOf(m_marks, block);
        const std::string& fill = mark != nullptr ? m_greyFill : m_blackFill;
        // A copy, because the label below still needs the bar's full rectangle.
        LayoutRect line = bar.rect;
        line.height = Grid::kBarLine;
        putGroup(bar.join ? "join" : "fork", bar.join ? block.endRow : block.row);
        putTitle(bar.join ? joinTooltip(block) : rowTooltip(m_marks, block, block.type));
        putRect(line, fill);
        if (block.kind == NodeKind::ParallelBlock) {
            line.y += Grid::kBarLine + Grid::kBarGap;
            putRect(line, fill);
        }
        // Only the fork carries the label; the join is identified by its tooltip.
        if (!bar.join) {
            std::string label =
                withID(block.kind == NodeKind::ParallelBlock ? "Parallel" : "Or", block.id);
            if (mark != nullptr && m_options.labelFindings) {
                label += " [" + mark->codes + "]";
            }
            putText(bar.rect.x + bar.rect.width - 4, bar.rect.y - 4, "end", label);
        }
        put("</g>\n");
    }

    // The tooltip of a box: as diagramDot's, and the whole description,
    // which the box may show cut.
    std::string boxTooltip(const ChartNode& item) const {
        const std::string tooltip = rowTooltip(m_marks, item, item.type);
        return item.description.empty() ? tooltip : tooltip + " \u2014 " + item.description;
    }

    void writeBox(const LayoutBox& box) {
        const ChartNode& item = node(box.node);
        const RowMark* mark = markOf(m_marks, item);
        // A binary search, so `options.collapsed` must be in ascending order.
        const bool collapsed = isCollapsed(m_options.collapsed, box.node);
        std::string stroke = "stroke=\"black\"";
        std::string ink;
        // A block drawn as one box is also a plain row by kind; without the second test it would
        // be greyed like a note.
        if (item.kind == NodeKind::PlainRow && !collapsed) {
            stroke = "stroke=\"#7f7f7f\"";
            ink = " fill=\"#666666\"";
        }
        // Comes after the plain row's colours so that an error's dashed look replaces them.
        if (mark != nullptr) {
            stroke = "stroke=\"#8c8c8c\" stroke-dasharray=\"5,2\"";
            ink = " fill=\"#737373\"";
        }
        const LayoutRect& r = box.rect;
        putGroup(collapsed ? "collapsed" : "box", item.row);
        putTitle(boxTooltip(item));
        collapsed ? putCollapsedShape(r, stroke) : putShape(item, r, stroke);
        std::vector<std::string> lines = {cutText(boxTitle(item), kBoxTextCharacters)};
        if (!item.description.empty()) {
            lines.push_back(cutText(item.description, kBoxTextCharacters));
        }
        if (mark != nullptr && m_options.labelFindings) {
            lines.push_back(cutText("[" + mark->codes + "]", kBoxTextCharacters));
        }
        const long lineHeight = 15;
        // Centres the lines as a group; 11 leads from the top of a line to its baseline. In a box
        // 60 high, two lines have baselines at 26 and 41 below its top, and three start at 18.
        long y = r.y + (r.height - lineHeight * static_cast<long>(lines.size())) / 2 + 11;
        for (const std::string& line : lines) {
            putText(r.x + r.width / 2, y, "middle", line, ink);
            y += lineHeight;
        }
        put("</g>\n");
    }

    // A rounded box; a unit procedure's raised, a plain row's a note with a
    // folded corner. The box's own rectangle comes last of its rectangles.
    void putShape(const ChartNode& item, const LayoutRect& r, const std::string& stroke) {
        if (item.kind == NodeKind::PlainRow) {
            const long fold = 8;
            const long right = r.x + r.width;
            putRect(r, "fill=\"white\" " + stroke);
            // Draws the fold inside the top right corner: for a box at 10,20 that is 100 wide, the
            // path is M102,20 V28 H110.
            put("<path d=\"M");
            putNumber(right - fold);
            put(",");
            putNumber(r.y);
            put(" V");
            putNumber(r.y + fold);
            put(" H");
            putNumber(right);
            put("\" fill=\"none\" ");
            put(stroke);
            put("/>");
            return;
        }
        if (item.kind == NodeKind::UnitProcedure) {
            const long raise = 4;
            // Drawn first and shifted right and down by 4, so the white front box hides all but
            // its right and lower edges. It reaches 4 beyond the layout's rectangle.
            const LayoutRect back{r.x + raise, r.y + raise, r.width, r.height};
            putRect(back, "fill=\"white\" " + stroke);
            putRect(r, "fill=\"white\" " + stroke);
            return;
        }
        putRect(r, "rx=\"6\" fill=\"white\" " + stroke);
    }

    // A block drawn as one box: a box inside a box. The outer rectangle
    // comes first.
    void putCollapsedShape(const LayoutRect& r, const std::string& stroke) {
        const long inset = 3;
        // Shrinks by the inset on each side: 100 by 40 becomes 94 by 34. It has no fill, as the
        // outer rectangle already paints the white.
        const LayoutRect inner{r.x + inset, r.y + inset, r.width - 2 * inset, r.height - 2 * inset};
        putRect(r, "fill=\"white\" " + stroke);
        putRect(inner, "fill=\"none\" " + stroke);
    }

    const RecipeTree& m_tree;
    RowMarks m_marks;
    const DiagramOptions& m_options;
    // The IDs of the picture's parts start with the picture's own, so that
    // several pictures can share one page.
    std::string m_prefix;
    // Must stay declared after `m_prefix`: members are initialised in declaration order, and this
    // one is built from it.
    std::string m_arrow;
    const std::string m_blackFill = "fill=\"black\"";
    const std::string m_greyFill = "fill=\"#999999\"";
    int m_parts = 0;
    std::string m_out;
};

}  // namespace

std::string diagramSvg(const RecipeTree& tree, const Array<CRowFinding>& findings,
                       const DiagramOptions& options) {
    return SvgWriter(tree, findings, options).write();
}

}  // namespace zrchart
