// SPDX-License-Identifier: Apache-2.0
#include "chart/ChartSvg.h"

#include "chart/ChartLayout.h"
#include "chart/DiagramText.h"
#include "chart/SvgParts.h"

namespace zrchart {

namespace {

using Grid = ChartGrid;

// Room around the chart, and the width of a character of a condition.
constexpr long kMargin = 12;
constexpr long kConditionCharacterWidth = 6;

class SvgWriter {
  public:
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
        m_out += "<g stroke=\"black\" stroke-width=\"1\" marker-end=\"url(#" + xmlText(m_arrow) +
                 ")\">\n";
        for (const LayoutEdge& edge : layout.edges) {
            m_out += "<line x1=\"" + svgNumber(edge.x1) + "\" y1=\"" + svgNumber(edge.y1) +
                     "\" x2=\"" + svgNumber(edge.x2) + "\" y2=\"" + svgNumber(edge.y2) + "\"/>\n";
        }
        m_out += "</g>\n";
        for (const LayoutBranch& branch : layout.branches) {
            writeCondition(branch);
        }
        for (const LayoutBar& bar : layout.bars) {
            writeBar(bar);
        }
        for (const LayoutBox& box : layout.boxes) {
            writeBox(box);
        }
        m_out += "</svg>\n";
        return std::move(m_out);
    }

  private:
    const ChartNode& node(int at) const { return m_tree.node(at); }

    void writeHead(const ChartLayout& layout) {
        m_out = svgHead(layout.width + 2 * kMargin, layout.height + 2 * kMargin, kMargin,
                        m_options.id, m_options.title,
                        "<defs><marker id=\"" + xmlText(m_arrow) +
                            "\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"6\" "
                            "markerHeight=\"6\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\"/>"
                            "</marker></defs>\n");
    }

    // The opening of a drawn part's group, with the part's ID.
    std::string group(const char* kind) {
        return std::string("<g class=\"") + kind + "\" id=\"" + xmlText(m_prefix) + "node" +
               std::to_string(++m_parts) + "\">";
    }

    // The branch's condition: its "Series" row's description, or for an Or
    // block's first branch, the "Start Or" row's.
    std::string conditionOf(int branch) const {
        const ChartNode& held = node(branch);
        if (!held.description.empty() || held.parent < 0) {
            return held.description;
        }
        const ChartNode& block = node(held.parent);
        const bool first = block.firstChild == branch;
        return block.kind == NodeKind::OrBlock && first ? block.description : std::string();
    }

    void writeCondition(const LayoutBranch& branch) {
        const std::string condition = conditionOf(branch.node);
        if (condition.empty()) {
            return;
        }
        const long x = branch.rect.x + Grid::kColumnWidth / 2 + 6;
        const long room = (branch.rect.x + branch.rect.width - x) / kConditionCharacterWidth;
        const long y = branch.rect.y - Grid::kForkRow + Grid::kForkBarTop + 2 * Grid::kBarLine +
                       Grid::kBarGap + 13;
        m_out += "<g class=\"condition\">" + svgTitle(condition) +
                 svgText(x, y, "start", cutText(condition, static_cast<size_t>(room)),
                         " font-size=\"11\" font-style=\"italic\" fill=\"#333333\"") +
                 "</g>\n";
    }

    void writeBar(const LayoutBar& bar) {
        const ChartNode& block = node(bar.node);
        const RowMark* mark = markOf(m_marks, block);
        const std::string fill = mark != nullptr ? "fill=\"#999999\"" : "fill=\"black\"";
        const std::string tooltip =
            bar.join ? joinTooltip(block) : rowTooltip(m_marks, block, block.type);
        LayoutRect line = bar.rect;
        line.height = Grid::kBarLine;
        m_out += group(bar.join ? "join" : "fork") + svgTitle(tooltip) + svgRect(line, fill);
        if (block.kind == NodeKind::ParallelBlock) {
            line.y += Grid::kBarLine + Grid::kBarGap;
            m_out += svgRect(line, fill);
        }
        if (!bar.join) {
            std::string label =
                withID(block.kind == NodeKind::ParallelBlock ? "Parallel" : "Or", block.id);
            if (mark != nullptr && m_options.labelFindings) {
                label += " [" + mark->codes + "]";
            }
            m_out += svgText(bar.rect.x + bar.rect.width - 4, bar.rect.y - 4, "end", label);
        }
        m_out += "</g>\n";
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
        std::string stroke = "stroke=\"black\"";
        std::string ink;
        if (item.kind == NodeKind::PlainRow) {
            stroke = "stroke=\"#7f7f7f\"";
            ink = " fill=\"#666666\"";
        }
        if (mark != nullptr) {
            stroke = "stroke=\"#8c8c8c\" stroke-dasharray=\"5,2\"";
            ink = " fill=\"#737373\"";
        }
        const LayoutRect& r = box.rect;
        m_out += group("box") + svgTitle(boxTooltip(item)) + shape(item, r, stroke);
        std::vector<std::string> lines = {cutText(boxTitle(item), kBoxTextCharacters)};
        if (!item.description.empty()) {
            lines.push_back(cutText(item.description, kBoxTextCharacters));
        }
        if (mark != nullptr && m_options.labelFindings) {
            lines.push_back(cutText("[" + mark->codes + "]", kBoxTextCharacters));
        }
        const long lineHeight = 15;
        long y = r.y + (r.height - lineHeight * static_cast<long>(lines.size())) / 2 + 11;
        for (const std::string& line : lines) {
            m_out += svgText(r.x + r.width / 2, y, "middle", line, ink);
            y += lineHeight;
        }
        m_out += "</g>\n";
    }

    // A rounded box; a unit procedure's raised, a plain row's a note with a
    // folded corner. The box's own rectangle comes last of its rectangles.
    static std::string shape(const ChartNode& item, const LayoutRect& r,
                             const std::string& stroke) {
        if (item.kind == NodeKind::PlainRow) {
            const long fold = 8;
            const long right = r.x + r.width;
            return svgRect(r, "fill=\"white\" " + stroke) + "<path d=\"M" +
                   svgNumber(right - fold) + "," + svgNumber(r.y) + " V" + svgNumber(r.y + fold) +
                   " H" + svgNumber(right) + "\" fill=\"none\" " + stroke + "/>";
        }
        if (item.kind == NodeKind::UnitProcedure) {
            const long raise = 4;
            const LayoutRect back{r.x + raise, r.y + raise, r.width, r.height};
            return svgRect(back, "fill=\"white\" " + stroke) +
                   svgRect(r, "fill=\"white\" " + stroke);
        }
        return svgRect(r, "rx=\"6\" fill=\"white\" " + stroke);
    }

    const RecipeTree& m_tree;
    RowMarks m_marks;
    const DiagramOptions& m_options;
    // The IDs of the picture's parts start with the picture's own, so that
    // several pictures can share one page.
    std::string m_prefix;
    std::string m_arrow;
    int m_parts = 0;
    std::string m_out;
};

}  // namespace

std::string diagramSvg(const RecipeTree& tree, const Array<CRowFinding>& findings,
                       const DiagramOptions& options) {
    return SvgWriter(tree, findings, options).write();
}

}  // namespace zrchart
