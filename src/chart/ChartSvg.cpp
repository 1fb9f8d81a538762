// SPDX-License-Identifier: Apache-2.0
#include "chart/ChartSvg.h"

#include "chart/ChartLayout.h"
#include "chart/DiagramText.h"

namespace zrchart {

namespace {

using Grid = ChartGrid;

// Room around the chart, and the widths of text that a box or a column
// holds, in characters of the font below.
constexpr long kMargin = 12;
constexpr size_t kBoxCharacters = 22;
constexpr long kConditionCharacterWidth = 6;

// The code point of the UTF-8 sequence of `length` bytes at `at`.
char32_t codePoint(const std::string& text, size_t at, size_t length) {
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t point = static_cast<unsigned char>(text[at]) & kLeadBits[length];
    for (size_t i = 1; i < length; ++i) {
        point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    return point;
}

// Whether XML 1.0 takes the sequence as a character: written in its
// shortest form, not a surrogate, not U+FFFE or U+FFFF, at most U+10FFFF.
bool xmlCharacter(const std::string& text, size_t at, size_t length) {
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const char32_t point = codePoint(text, at, length);
    return point >= kLeast[length] && (point < 0xD800 || point > 0xDFFF) && point != 0xFFFE &&
           point != 0xFFFF && point <= 0x10FFFF;
}

// Text shown as labels show it, escaped for XML character data and
// attribute values; a character that XML does not take shows as "?".
std::string xmlText(const std::string& text) {
    const std::string shown = shownText(text);
    std::string out;
    out.reserve(shown.size());
    for (size_t at = 0; at < shown.size();) {
        const size_t length = utf8Length(shown, at);
        const char ch = shown[at];
        if (length > 1) {
            xmlCharacter(shown, at, length) ? out.append(shown, at, length) : out.append("?");
        } else if (ch == '&') {
            out += "&amp;";
        } else if (ch == '<') {
            out += "&lt;";
        } else if (ch == '>') {
            out += "&gt;";
        } else if (ch == '"') {
            out += "&quot;";
        } else if (ch == '\'') {
            out += "&apos;";
        } else {
            out += ch;
        }
        at += length;
    }
    return out;
}

// The text shown, cut after `characters` characters with an ellipsis.
std::string cut(const std::string& text, size_t characters) {
    std::string shown = shownText(text);
    size_t at = 0;
    for (size_t count = 0; at < shown.size(); ++count) {
        if (count == characters) {
            return shown.substr(0, at) + "\u2026";
        }
        at += utf8Length(shown, at);
    }
    return shown;
}

std::string number(long value) {
    return std::to_string(value);
}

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
            m_out += "<line x1=\"" + number(edge.x1) + "\" y1=\"" + number(edge.y1) + "\" x2=\"" +
                     number(edge.x2) + "\" y2=\"" + number(edge.y2) + "\"/>\n";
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
        const long width = layout.width + 2 * kMargin;
        const long height = layout.height + 2 * kMargin;
        const std::string id = m_options.id.empty() ? "" : " id=\"" + xmlText(m_options.id) + "\"";
        m_out =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\"" +
            id + " width=\"" + number(width) + "\" height=\"" + number(height) + "\" viewBox=\"" +
            number(-kMargin) + " " + number(-kMargin) + " " + number(width) + " " + number(height) +
            "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"12\">\n"
            "<title>" +
            xmlText(m_options.title) + "</title>\n<defs><marker id=\"" + xmlText(m_arrow) +
            "\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"6\" "
            "markerHeight=\"6\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\"/></marker>"
            "</defs>\n";
    }

    static std::string rect(const LayoutRect& rect, const std::string& attributes) {
        return "<rect x=\"" + number(rect.x) + "\" y=\"" + number(rect.y) + "\" width=\"" +
               number(rect.width) + "\" height=\"" + number(rect.height) + "\" " + attributes +
               "/>";
    }

    static std::string text(long x, long y, const std::string& anchor, const std::string& shown,
                            const std::string& attributes = "") {
        return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor +
               "\"" + attributes + ">" + xmlText(shown) + "</text>";
    }

    // The opening of a drawn part's group, with the part's ID and, when it
    // stands for a row, the row's position (data-row), by which a page that
    // shows the picture beside the rows finds the part of a row.
    std::string group(const char* kind, int row) {
        const std::string rowMark = row > 0 ? " data-row=\"" + std::to_string(row) + "\"" : "";
        return std::string("<g class=\"") + kind + "\" id=\"" + xmlText(m_prefix) + "node" +
               std::to_string(++m_parts) + "\"" + rowMark + ">";
    }

    static std::string title(const std::string& tooltip) {
        return "<title>" + xmlText(tooltip) + "</title>";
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
        m_out += "<g class=\"condition\">" + title(condition) +
                 text(x, y, "start", cut(condition, static_cast<size_t>(room)),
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
        m_out += group(bar.join ? "join" : "fork", bar.join ? block.endRow : block.row) +
                 title(tooltip) + rect(line, fill);
        if (block.kind == NodeKind::ParallelBlock) {
            line.y += Grid::kBarLine + Grid::kBarGap;
            m_out += rect(line, fill);
        }
        if (!bar.join) {
            std::string label =
                withID(block.kind == NodeKind::ParallelBlock ? "Parallel" : "Or", block.id);
            if (mark != nullptr && m_options.labelFindings) {
                label += " [" + mark->codes + "]";
            }
            m_out += text(bar.rect.x + bar.rect.width - 4, bar.rect.y - 4, "end", label);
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
        m_out += group("box", item.row) + title(boxTooltip(item)) + shape(item, r, stroke);
        std::vector<std::string> lines = {cut(boxTitle(item), kBoxCharacters)};
        if (!item.description.empty()) {
            lines.push_back(cut(item.description, kBoxCharacters));
        }
        if (mark != nullptr && m_options.labelFindings) {
            lines.push_back(cut("[" + mark->codes + "]", kBoxCharacters));
        }
        const long lineHeight = 15;
        long y = r.y + (r.height - lineHeight * static_cast<long>(lines.size())) / 2 + 11;
        for (const std::string& line : lines) {
            m_out += text(r.x + r.width / 2, y, "middle", line, ink);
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
            return rect(r, "fill=\"white\" " + stroke) + "<path d=\"M" + number(right - fold) +
                   "," + number(r.y) + " V" + number(r.y + fold) + " H" + number(right) +
                   "\" fill=\"none\" " + stroke + "/>";
        }
        if (item.kind == NodeKind::UnitProcedure) {
            const long raise = 4;
            const LayoutRect back{r.x + raise, r.y + raise, r.width, r.height};
            return rect(back, "fill=\"white\" " + stroke) + rect(r, "fill=\"white\" " + stroke);
        }
        return rect(r, "rx=\"6\" fill=\"white\" " + stroke);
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
