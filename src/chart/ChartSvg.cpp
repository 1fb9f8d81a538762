// SPDX-License-Identifier: Apache-2.0
#include "chart/ChartSvg.h"

#include <charconv>
#include <iterator>
#include <vector>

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

// Appends the text as labels show it (control bytes as spaces, bytes that
// are not UTF-8 as "?"), escaped for XML character data and attribute
// values; a character that XML does not take shows as "?".
void appendXml(std::string& out, const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8Length(text, at);
        const char ch = text[at];
        if (length == 0) {
            out += '?';
            ++at;
            continue;
        }
        if (length > 1) {
            xmlCharacter(text, at, length) ? out.append(text, at, length) : out.append("?");
        } else if (static_cast<unsigned char>(ch) < 0x20) {
            out += ' ';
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

// Appends the number in decimal.
void appendNumber(std::string& out, long value) {
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, written.ptr);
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
        return std::move(m_out);
    }

  private:
    const ChartNode& node(int at) const { return m_tree.node(at); }

    void put(const char* text) { m_out.append(text); }
    void put(const std::string& text) { m_out.append(text); }
    void putNumber(long value) { appendNumber(m_out, value); }
    void putXml(const std::string& text) { appendXml(m_out, text); }

    void writeHead(const ChartLayout& layout) {
        const long width = layout.width + 2 * kMargin;
        const long height = layout.height + 2 * kMargin;
        put("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\"");
        if (!m_options.id.empty()) {
            put(" id=\"");
            putXml(m_options.id);
            put("\"");
        }
        put(" width=\"");
        putNumber(width);
        put("\" height=\"");
        putNumber(height);
        put("\" viewBox=\"");
        putNumber(-kMargin);
        put(" ");
        putNumber(-kMargin);
        put(" ");
        putNumber(width);
        put(" ");
        putNumber(height);
        put("\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"12\">\n<title>");
        putXml(m_options.title);
        put("</title>\n<defs><marker id=\"");
        putXml(m_arrow);
        put("\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"6\" "
            "markerHeight=\"6\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\"/></marker>"
            "</defs>\n");
    }

    void putRect(const LayoutRect& rect, const std::string& attributes) {
        put("<rect x=\"");
        putNumber(rect.x);
        put("\" y=\"");
        putNumber(rect.y);
        put("\" width=\"");
        putNumber(rect.width);
        put("\" height=\"");
        putNumber(rect.height);
        put("\" ");
        put(attributes);
        put("/>");
    }

    void putText(long x, long y, const char* anchor, const std::string& shown,
                 const std::string& attributes = "") {
        put("<text x=\"");
        putNumber(x);
        put("\" y=\"");
        putNumber(y);
        put("\" text-anchor=\"");
        put(anchor);
        put("\"");
        put(attributes);
        put(">");
        putXml(shown);
        put("</text>");
    }

    // The opening of a drawn part's group, with the part's ID.
    void putGroup(const char* kind) {
        put("<g class=\"");
        put(kind);
        put("\" id=\"");
        putXml(m_prefix);
        put("node");
        putNumber(++m_parts);
        put("\">");
    }

    void putTitle(const std::string& tooltip) {
        put("<title>");
        putXml(tooltip);
        put("</title>");
    }

    // The branch's condition: its "Series" row's description, or for an Or
    // block's first branch, the "Start Or" row's.
    const std::string& conditionOf(int branch) const {
        static const std::string kNone;
        const ChartNode& held = node(branch);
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
        const long x = branch.rect.x + Grid::kColumnWidth / 2 + 6;
        const long room = (branch.rect.x + branch.rect.width - x) / kConditionCharacterWidth;
        const long y = branch.rect.y - Grid::kForkRow + Grid::kForkBarTop + 2 * Grid::kBarLine +
                       Grid::kBarGap + 13;
        put("<g class=\"condition\">");
        putTitle(condition);
        putText(x, y, "start", cut(condition, static_cast<size_t>(room)),
                " font-size=\"11\" font-style=\"italic\" fill=\"#333333\"");
        put("</g>\n");
    }

    void writeBar(const LayoutBar& bar) {
        const ChartNode& block = node(bar.node);
        const RowMark* mark = markOf(m_marks, block);
        const std::string& fill = mark != nullptr ? m_greyFill : m_blackFill;
        LayoutRect line = bar.rect;
        line.height = Grid::kBarLine;
        putGroup(bar.join ? "join" : "fork");
        putTitle(bar.join ? joinTooltip(block) : rowTooltip(m_marks, block, block.type));
        putRect(line, fill);
        if (block.kind == NodeKind::ParallelBlock) {
            line.y += Grid::kBarLine + Grid::kBarGap;
            putRect(line, fill);
        }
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
        const bool collapsed = isCollapsed(m_options.collapsed, box.node);
        std::string stroke = "stroke=\"black\"";
        std::string ink;
        if (item.kind == NodeKind::PlainRow && !collapsed) {
            stroke = "stroke=\"#7f7f7f\"";
            ink = " fill=\"#666666\"";
        }
        if (mark != nullptr) {
            stroke = "stroke=\"#8c8c8c\" stroke-dasharray=\"5,2\"";
            ink = " fill=\"#737373\"";
        }
        const LayoutRect& r = box.rect;
        putGroup(collapsed ? "collapsed" : "box");
        putTitle(boxTooltip(item));
        collapsed ? putCollapsedShape(r, stroke) : putShape(item, r, stroke);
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
