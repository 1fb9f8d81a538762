// SPDX-License-Identifier: Apache-2.0
#include "ReportPage.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>
#include <vector>

#include "ChartAnswers.h"
#include "GraphvizRender.h"
#include "OutputFile.h"
#include "RecipeNotation.h"
#include "ToolContext.h"
#include "ZRSharedClasses.h"

namespace zrtool {

namespace {

using zrchart::ChartNode;
using zrchart::NodeKind;
using zrchart::RecipeTree;

// Builds a report's HTML as one growing string. For each step added, one snapshot is read into a
// StepView, from which the tables and the inline SVG pictures are made. Charts and fix pictures go
// through the page's chart renderer, the rules' block lists through its rules renderer. A step
// with too many rows is drawn collapsed, and its whole chart is kept for the caller to write if a
// page path was set beforehand. Finished sections are stored as markup, which html() wraps in the
// head and style sheet.
std::string escapedHtml(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// Only the text is escaped. The attributes go in as they are and must start with a space, as in "
// class=\"chart\"", so callers pass markup built here and not text from the model.
std::string cell(const std::string& text, const std::string& attributes = "") {
    return "<td" + attributes + ">" + escapedHtml(text) + "</td>";
}

// Everything the section of one step shows, from one read of it.
struct StepView {
    long stepID;
    Array<CDataExchangeTextRecipe> rows;
    // The same rows in the store's form, which the advice and the fixes work on; element 0 is row
    // 1.
    std::vector<zrdataio::StoredRow> storedRows;
    RecipeTree tree;
    Array<CRowFinding> findings;
    // Answers the lookups behind the tables of blocks and operations, while the two readings below
    // hold the rules' results in the form that the rules renderer draws.
    CSharedParallelBlockStructure rules;
    zrchart::RulesReading operationRules;
    zrchart::RulesReading unitProcedureRules;

    StepView(long step, const zrdataio::StepSnapshot& read)
        : stepID(step),
          rows(recordsOf(*read, step)),
          storedRows(read->storedRows()),
          tree(RecipeTree::fromRead(*read, true)),
          operationRules(zrchart::readRules(read, CRowFinding::Level::Operation)),
          unitProcedureRules(zrchart::readRules(read, CRowFinding::Level::UnitProcedure)) {
        rules.buildFromRead(read);
        // Asks for both levels at once, so that one list serves the row marks, the findings table
        // and the chart. It is copied into an Array because the renderers take that type.
        for (const CRowFinding& finding :
             zradvice::adviseRows(storedRows, CRowFinding::Level::Both)) {
            findings.add(finding);
        }
    }
};

// The SVG element alone, without the XML prologue and document type.
std::string inlineSvg(const std::string& svg) {
    // A prologue or document type may not stand in the middle of an HTML body. Text without an
    // "<svg" is returned unchanged.
    const size_t start = svg.find("<svg");
    return start == std::string::npos ? svg : svg.substr(start);
}

// The fix made for rows `part` of the step, for those rows alone: every
// row it changes lies inside them.
CRowFix fixOfPart(const CRowFix& fix, zrchart::RowSpan part) {
    CRowFix shifted = fix;
    for (int i = 0; i < shifted.changes.getSize(); ++i) {
        // Rows count from 1 in the step and in the part alike. For a part of rows 5 to 8, a change
        // to row 6 becomes 6 - (5 - 1) = 2, the part's second row; a part that starts at row 1
        // shifts nothing.
        shifted.changes[i].row -= part.first - 1;
    }
    return shifted;
}

// The smallest part of the step that the fix changes, drawn before and
// after the fix is applied to a copy of that part's rows.
class FixPictures {
  public:
    // Keeps references to the view and the renderer, so both must outlive this object. The
    // division of the tree into parts is made once here and used for each fix of the step.
    FixPictures(const StepView& view, const ReportPage::SvgRenderer& render)
        : m_view(view),
          m_render(render),
          m_parts(view.tree, static_cast<int>(view.storedRows.size())) {}

    std::string beforeAndAfter(const CRowFix& fix) {
        const int rowCount = static_cast<int>(m_view.storedRows.size());
        const zrchart::RowSpan changed = zrchart::rowsOfFix(fix, rowCount);
        // Rows count from 1, so a span that starts at 0 names no row; such a fix gets no pictures
        // and uses up no number.
        if (changed.first == 0) {
            return "";
        }
        const zrchart::RowSpan part = m_parts.spanning(changed);
        const auto begin = m_view.storedRows.begin();
        // Turns an inclusive span counted from 1 into a half-open range counted from 0: rows 5 to
        // 8 run from begin + 4 up to begin + 8, which is four rows.
        const std::vector<zrdataio::StoredRow> before(begin + (part.first - 1), begin + part.last);
        const std::vector<zrdataio::StoredRow> after =
            zradvice::applyFix(before, fixOfPart(fix, part));
        // All the pictures are inlined in one HTML document and share its IDs, so each needs its
        // own. The step, the running number and the "_before" or "_after" added below keep them
        // apart, as in "step_7_fix1_before".
        const std::string id =
            "step_" + std::to_string(m_view.stepID) + "_fix" + std::to_string(++m_fixes);
        const std::string rows =
            "rows " + std::to_string(part.first) + " to " + std::to_string(part.last);
        return "<div class=\"before-after\"><div><h4>Before (" + rows + ")</h4>\n" +
               picture(before, part.first, id + "_before", "before the fix, " + rows) +
               "</div><div><h4>After</h4>\n" +
               picture(after, part.first, id + "_after", "after the fix") + "</div></div>";
    }

  private:
    // Draws a part without findings, since only the change of shape matters here. The tree is told
    // the part's first row, so that its rows are numbered by their place in the step and not from
    // 1. A renderer's failure ends the whole report with a ToolError.
    std::string picture(const std::vector<zrdataio::StoredRow>& rows, int firstRow,
                        const std::string& id, const std::string& title) const {
        zrchart::DiagramOptions options;
        options.title = "step " + std::to_string(m_view.stepID) + ", " + title;
        options.id = id;
        std::string svg;
        std::string error;
        if (!m_render(RecipeTree::fromRowsAt(rows, firstRow), Array<CRowFinding>(), options, svg,
                      error)) {
            throw ToolError("cannot draw step " + std::to_string(m_view.stepID) + ", " + title +
                            ": " + error);
        }
        return inlineSvg(svg);
    }

    const StepView& m_view;
    const ReportPage::SvgRenderer& m_render;
    zrchart::TreeParts m_parts;
    // How many fixes have been pictured. It is raised before use, so numbers start at 1, and it
    // runs on across all the findings of the step.
    int m_fixes = 0;
};

// Gathers the findings by row first, then writes the rows in order with their marks. A finding
// over several rows marks only the row it starts at: one for rows 3 to 5 shows at row 3.
std::string rowsTable(const StepView& view) {
    std::map<int, std::string> marks;
    for (int i = 0; i < view.findings.getSize(); ++i) {
        const CRowFinding& finding = view.findings[i];
        // The first finding of a row creates an empty entry here, which is why the separator
        // depends on the text so far. Later ones are appended in the order of the findings.
        std::string& mark = marks[finding.row];
        mark += (mark.empty() ? "" : ", ") +
                std::string(CRowFinding::severityName(finding.severity)) + " " + finding.code.str();
    }
    const std::vector<int> depths = zrchart::rowDepths(view.tree, view.rows.getSize());
    std::string html = "<table class=\"rows\"><tr><th>#</th><th>Row</th><th>Lint</th></tr>\n";
    for (int i = 0; i < view.rows.getSize(); ++i) {
        const CDataExchangeTextRecipe& row = view.rows[i];
        // Findings count rows from 1 and the loop from 0, hence the + 1; the depths are indexed
        // from 0.
        const auto mark = marks.find(i + 1);
        const bool marked = mark != marks.end();
        const std::string indent =
            " style=\"padding-left:" + std::to_string(depths[static_cast<size_t>(i)]) + "em\"";
        html += std::string("<tr") + (marked ? " class=\"marked\"" : "") + ">" +
                cell(std::to_string(i + 1)) +
                cell(formatRow(row.getType().str(), row.getID(), row.isHidden()), indent) +
                cell(marked ? mark->second : "") + "</tr>\n";
    }
    return html + "</table>\n";
}

// The verified fixes of a finding, each its summary and kind, what it does,
// its diff of the rows and the part of the chart it changes before and after
// it; an empty cell without fixes.
std::string fixesCell(const CRowFinding& finding, FixPictures& pictures) {
    std::string html = "<td class=\"fixes\">";
    for (int i = 0; i < finding.fixes.getSize(); ++i) {
        const CRowFix& fix = finding.fixes[i];
        // The name serves both as the visible label and as a CSS class, so a renamed kind also
        // loses its style: the style sheet's ".kind.changes-chart" rule depends on it.
        const std::string kind = CRowFix::kindName(fix.kind);
        html += "<div class=\"fix\"><p><b>";
        html += escapedHtml(fix.summary.str());
        html += "</b> <span class=\"kind ";
        html += kind;
        html += "\">";
        html += kind;
        html += "</span></p><p>";
        html += escapedHtml(fix.consequence.str());
        html += "</p><pre>";
        html += escapedHtml(fix.diff.str());
        html += "</pre>";
        // Already markup, so it must not be escaped, unlike the summary, the consequence and the
        // diff above.
        html += pictures.beforeAndAfter(fix);
        html += "</div>";
    }
    return html + "</td>";
}

// Lists the advice's findings first and then the departures that the tree recorded while it was
// read, both in the same form.
std::string findingsTable(const StepView& view, const ReportPage::SvgRenderer& render) {
    std::string html =
        "<table class=\"findings\"><tr><th>Row</th><th>Severity</th><th>Code</th>"
        "<th>Level</th><th>What the rules did</th><th>Fixes</th></tr>\n";
    // One object for the whole table: its counter keeps the picture IDs of different findings
    // distinct.
    FixPictures pictures(view, render);
    auto addRow = [&html, &pictures](const CRowFinding& finding) {
        // A finding over rows 3 to 5 shows as "3–5", one whose end is its own row as a single
        // number.
        const std::string rows = finding.endRow != finding.row ? std::to_string(finding.row) + "–" +
                                                                     std::to_string(finding.endRow)
                                                               : std::to_string(finding.row);
        html += "<tr>" + cell(rows) + cell(CRowFinding::severityName(finding.severity)) +
                cell(finding.code.str()) + cell(CRowFinding::levelName(finding.level)) +
                cell(finding.message.str()) + fixesCell(finding, pictures) + "</tr>\n";
    };
    for (int i = 0; i < view.findings.getSize(); ++i) {
        addRow(view.findings[i]);
    }
    for (const CRowFinding& departure : view.tree.departures()) {
        addRow(departure);
    }
    return html + "</table>\n";
}

// The label of a node in a branch's list: "1" for an operation, "Parallel
// 100" for a block, without an ID of -1.
std::string memberText(const ChartNode& node) {
    // The space belongs to the ID text, so that a node without an ID gets no trailing space. An
    // operation shows its number alone and drops the space again: " 101" becomes "101".
    const std::string id = node.id == -1 ? "" : " " + std::to_string(node.id);
    switch (node.kind) {
        case NodeKind::Operation:
            return id.empty() ? "Operation" : id.substr(1);
        case NodeKind::UnitProcedure:
            return "Unit Procedure" + id;
        case NodeKind::ParallelBlock:
            return "Parallel" + id;
        case NodeKind::OrBlock:
            return "Or" + id;
        default:
            // Any other kind is shown by its type as written, in quotes, so that it stands out
            // from the known labels.
            return "\"" + node.type + "\"" + id;
    }
}

// Lists a branch's direct children only; a nested block appears by its label, as in "[1, Parallel
// 100]". The text already holds "[" at the start, so a separator is due once its size is above 1.
// An empty branch gives "[]".
std::string branchText(const RecipeTree& tree, int branch) {
    std::string text = "[";
    for (int at = tree.node(branch).firstChild; at >= 0; at = tree.node(at).nextSibling) {
        text += (text.size() > 1 ? ", " : "") + memberText(tree.node(at));
    }
    return text + "]";
}

// Walks the whole tree in order and gives each block a line of its own, nested ones included, as
// in "Parallel 100 {[1], [2]}". What a nested block holds is therefore found on its own line, not
// inside its parent's.
std::string chartBlocksText(const RecipeTree& tree) {
    std::string text;
    for (int at = RecipeTree::kStep; at >= 0; at = tree.nextInOrder(at)) {
        const ChartNode& node = tree.node(at);
        if (!zrchart::isBlock(node.kind)) {
            continue;
        }
        text += (text.empty() ? "" : "\n") + memberText(node) + " {";
        for (int branch = node.firstChild; branch >= 0; branch = tree.node(branch).nextSibling) {
            text += (branch != node.firstChild ? ", " : "") + branchText(tree, branch);
        }
        text += "}";
    }
    return text.empty() ? "none" : text;
}

// The chart's cell needs its class: the style sheet keeps white space there, without which the
// line breaks between blocks would collapse.
std::string blocksTable(const StepView& view) {
    return "<table class=\"blocks\"><tr><th>The rules: operation level</th>"
           "<th>The rules: unit-procedure level</th><th>The chart</th></tr>\n<tr>" +
           cell(formatBlockList(view.rules.m_parallelBlockList)) +
           cell(formatBlockList(view.rules.m_upParallelBlockList)) +
           cell(chartBlocksText(view.tree), " class=\"chart\"") + "</tr></table>\n";
}

// The operations of the branch holding the item, as the chart has them:
// "none" for an item that the step holds directly.
std::string chartBranchOf(const RecipeTree& tree, int item) {
    // Expects an item below the step's own node, whose parent is then a valid index.
    const int branch = tree.node(item).parent;
    if (branch == RecipeTree::kStep) {
        return "none";
    }
    std::vector<long> ids;
    for (int at = tree.node(branch).firstChild; at >= 0; at = tree.node(at).nextSibling) {
        // Blocks among the siblings are passed over, so a branch of operation 1, a block and
        // operation 2 gives the series of 1 and 2. That is the form the rules' series is compared
        // with.
        if (tree.node(at).kind == NodeKind::Operation) {
            ids.push_back(tree.node(at).id);
        }
    }
    return formatSeries(ids);
}

// Sets the rules' series beside the chart's branch for each operation, in chart order, and marks
// the rows where they disagree.
std::string operationsTable(StepView& view) {
    std::string html =
        "<table class=\"operations\"><tr><th>Operation</th><th>Row</th>"
        "<th>The rules' series</th><th>The chart's branch</th></tr>\n";
    for (int at = RecipeTree::kStep; at >= 0; at = view.tree.nextInOrder(at)) {
        const ChartNode& node = view.tree.node(at);
        if (node.kind != NodeKind::Operation) {
            continue;
        }
        Array<long> series;
        int position = 0;
        // When the rules have no series for the operation, the text must be the same "none" that
        // chartBranchOf gives, so that an operation outside any block counts as agreement.
        const std::string rules =
            view.rules.getSeries(node.id, series, position) ? formatSeries(series) : "none";
        const std::string chart = chartBranchOf(view.tree, at);
        // Both sides come from formatSeries or are "none", so comparing the texts compares the IDs
        // and their order: the same IDs in another order count as a difference.
        const bool differ = rules != chart;
        html += std::string("<tr") + (differ ? " class=\"differs\"" : "") + ">" +
                cell(std::to_string(node.id)) + cell(std::to_string(node.row)) + cell(rules) +
                cell(chart + (differ ? "  (differs)" : "")) + "</tr>\n";
    }
    return html + "</table>\n";
}

// A collapsed step's picture holds at most this many boxes and blocks, and
// at most this many blocks one inside another: so at most 500 boxes and
// bars, 50 deep, within the bounds of Graphviz's layout too.
constexpr int kReadableParts = 250;
constexpr int kReadableDepth = 50;

// The depth to which a big step's chart is drawn on the page.
int collapsedDepth(const RecipeTree& tree) {
    // The limit on parts picks the depth, and the limit on nesting caps it: 12 stays 12, 80
    // becomes 50, and a negative answer becomes 50 too.
    const int depth = zrchart::readableDepth(tree, kReadableParts);
    return depth < 0 || depth > kReadableDepth ? kReadableDepth : depth;
}

// The path of the file beside the page that holds a step's whole chart:
// the page's path without its ending, then "-step-ID.svg".
std::string wholeChartPath(const std::string& pagePath, long stepID) {
    const size_t slash = pagePath.rfind('/');
    const size_t dot = pagePath.rfind('.');
    // A dot counts as the start of an ending only after the last slash. "out/page.html" gives
    // "out/page-step-7.svg", while "out.d/page" is kept whole and gives "out.d/page-step-7.svg".
    const bool ending = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (ending ? pagePath.substr(0, dot) : pagePath) + "-step-" + std::to_string(stepID) +
           ".svg";
}

// A file name as a link relative to the page: every byte but letters,
// digits and "-._~" percent-encoded.
std::string linkTo(const std::string& name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string link;
    for (const char ch : name) {
        // A plain char may be negative, which isalnum does not accept and which would spoil the
        // index into the digits below. A space, 0x20, becomes "%20".
        const auto byte = static_cast<unsigned char>(ch);
        if (std::isalnum(byte) != 0 || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            link += ch;
        } else {
            link += '%';
            link += kHex[byte >> 4];
            link += kHex[byte & 0xF];
        }
    }
    return link;
}

// The note above a collapsed chart: why, to what depth, and where the whole
// chart is (`wholeChart` the file beside the page, or empty for none).
std::string collapsedNote(long stepID, int rows, int depth, size_t collapsed,
                          const std::string& wholeChart) {
    const std::string id = std::to_string(stepID);
    std::string html = "<p class=\"note\">Step " + id + " has " + std::to_string(rows) +
                       " rows, more than " + std::to_string(ReportPage::kWholeChartRows) + ": ";
    // A step can have many rows and still be shallow. Nothing is collapsed then, and the note says
    // that the chart is whole rather than speaking of boxes.
    html += collapsed == 0
                ? std::string("no block is nested deeper than ") + std::to_string(depth) +
                      ", so the chart is drawn whole."
                : "the chart draws each block nested deeper than " + std::to_string(depth) +
                      " as one box with a double border that counts what it holds (" +
                      std::to_string(collapsed) + (collapsed == 1 ? " box)." : " boxes).");
    if (wholeChart.empty()) {
        return html + " The whole chart: <code>zrshared diagram " + id + " --format svg -o step-" +
               id + ".svg</code>.</p>\n";
    }
    // The file lies in the page's own directory, so the link is the bare file name; it still works
    // when both are moved together.
    const size_t slash = wholeChart.rfind('/');
    const std::string name = slash == std::string::npos ? wholeChart : wholeChart.substr(slash + 1);
    return html + " The whole chart: <a href=\"" + escapedHtml(linkTo(name)) + "\">" +
           escapedHtml(name) + "</a>.</p>\n";
}

// One level of the rules' block lists drawn (zrchart::rulesSvg).
std::string rulesPicture(const ReportPage::RulesRenderer& render, long stepID,
                         const zrchart::RulesReading& reading, const char* level,
                         const char* idPart) {
    // The level is the wording shown to readers, while idPart goes into the SVG's ID and has to
    // differ between the pictures of one step.
    const std::string step = std::to_string(stepID);
    zrchart::DiagramOptions options;
    options.title = "step " + step + ", the rules' blocks (" + level + " level)";
    options.id = "step_" + step + "_rules_" + idPart;
    return "<div class=\"picture\"><h3>The rules' blocks (" + std::string(level) +
           " level)</h3>\n" + inlineSvg(render(reading, options)) + "</div>\n";
}

// The rules' pictures beside the chart: the operation level, and the
// unit-procedure level where the step has unit procedures.
std::string rulesPictures(const StepView& view, const ReportPage::RulesRenderer& render) {
    const zrchart::RulesReading& up = view.unitProcedureRules;
    std::string html = rulesPicture(render, view.stepID, view.operationRules, "operation", "op");
    // Blocks alone do not call for a second picture, since their series may all be empty. It is
    // drawn when some block has a series or when the reading lists something left out, which would
    // otherwise go unseen.
    const bool holdsItems =
        !up.leftOut.empty() ||
        std::any_of(up.blocks.begin(), up.blocks.end(),
                    [](const zrchart::RulesBlock& block) { return !block.series.empty(); });
    if (holdsItems) {
        html += rulesPicture(render, view.stepID, up, "unit-procedure", "up");
    }
    return html;
}

}  // namespace

// Uses the library's own layout, which reports no failure here: the error text is ignored and the
// answer is true. No rules renderer is named, so the other constructor settles that.
ReportPage::ReportPage(const std::string& title)
    : ReportPage(title, [](const zrchart::RecipeTree& tree, const Array<CRowFinding>& findings,
                           const zrchart::DiagramOptions& options, std::string& svg, std::string&) {
          svg = zrchart::diagramSvg(tree, findings, options);
          return true;
      }) {}

// Fits renderChart to the renderer's signature by fixing its format to "svg". Its result and error
// text are passed through, and addStep and the fix pictures turn a failure into a ToolError.
ReportPage::SvgRenderer ReportPage::graphvizRenderer() {
    return [](const zrchart::RecipeTree& tree, const Array<CRowFinding>& findings,
              const zrchart::DiagramOptions& options, std::string& svg, std::string& error) {
        return renderChart(tree, findings, options, "svg", svg, error);
    };
}

ReportPage::ReportPage(const std::string& title, SvgRenderer render, RulesRenderer rules)
    : m_title(title), m_render(std::move(render)), m_rules(std::move(rules)) {
    // An empty function stands for the library's drawing, so m_rules can be called without a check
    // afterwards.
    if (!m_rules) {
        m_rules = zrchart::rulesSvg;
    }
}

// Affects only steps added later. On standard output there is no directory to put files in, so the
// path stays empty and addStep keeps no whole charts.
void ReportPage::putWholeChartsBeside(const std::string& pagePath) {
    m_pagePath = namesStandardStream(pagePath) ? std::string() : pagePath;
}

// Reads, draws and formats the step at once; only its markup, and perhaps its whole chart, is
// kept. Sections appear in the order of the calls.
void ReportPage::addStep(long stepID, const ModelChoice& model) {
    StepView view(stepID, readStepOnce(stepID, model));
    zrchart::DiagramOptions options;
    options.title = "step " + std::to_string(stepID);
    options.id = "step_" + std::to_string(stepID) + "_chart";
    std::string note;
    // Declared out here because `drawn` may point at its tree, which must live until the chart has
    // been rendered.
    zrchart::ChartPart part;
    const RecipeTree* drawn = &view.tree;
    if (view.rows.getSize() > kWholeChartRows) {
        const int depth = collapsedDepth(view.tree);
        part = zrchart::chartPart(view.tree, {depth, 0, 0});
        drawn = &part.tree;
        const std::string wholeChart =
            m_pagePath.empty() ? std::string() : wholeChartPath(m_pagePath, stepID);
        // Drawn while options.collapsed is still empty, so this picture shows every block. It uses
        // the library's layout whichever renderer the page has, because a chart this big can
        // exceed Graphviz's bounds.
        if (!wholeChart.empty()) {
            m_filesBeside.emplace_back(wholeChart,
                                       zrchart::diagramSvg(view.tree, view.findings, options));
        }
        note = collapsedNote(stepID, view.rows.getSize(), depth, part.collapsed.size(), wholeChart);
        // Moved only after the note has taken the number of collapsed boxes from it.
        options.collapsed = std::move(part.collapsed);
    }
    std::string svg;
    std::string error;
    if (!m_render(*drawn, view.findings, options, svg, error)) {
        throw ToolError("cannot draw step " + std::to_string(stepID) + ": " + error);
    }
    const std::string id = std::to_string(stepID);
    // The whole section is put together before it is appended, so if drawing a fix or a rules
    // picture throws, no half-written section is left on the page. The note and the pictures are
    // markup already and go in unescaped.
    m_sections += "<section id=\"step-" + id + "\">\n<h2>Step " + id + "</h2>\n" +
                  "<div class=\"side\">\n<div><h3>Rows</h3>\n" + rowsTable(view) +
                  "</div>\n<div class=\"picture\"><h3>Chart</h3>\n" + note + inlineSvg(svg) +
                  "</div>\n" + rulesPictures(view, m_rules) + "</div>\n<h3>Findings</h3>\n" +
                  findingsTable(view, m_render) + "<h3>Blocks</h3>\n" + blocksTable(view) +
                  "<h3>Operations</h3>\n" + operationsTable(view) + "</section>\n";
}

// The policy in the head lets the page load nothing and run no script; only inline styles and
// data: images are allowed, so whatever a renderer puts into its SVG must manage with those. The
// title is escaped here, the sections are not, since they are finished markup. Nothing is changed,
// so it can be called again after more steps are added.
std::string ReportPage::html() const {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "style-src 'unsafe-inline'; img-src data:\">\n<title>" +
           escapedHtml(m_title) +
           "</title>\n<style>\n"
           "body { font-family: Helvetica, Arial, sans-serif; margin: 2em; }\n"
           "table { border-collapse: collapse; margin-bottom: 1em; }\n"
           "th, td { border: 1px solid #bbb; padding: 0.2em 0.6em; text-align: left; "
           "vertical-align: top; }\n"
           "td.chart { white-space: pre; }\n"
           ".fix + .fix { border-top: 1px solid #bbb; margin-top: 0.4em; }\n"
           ".fix p { margin: 0.2em 0; }\n"
           ".fix pre { margin: 0.2em 0; background: #f4f4f4; padding: 0.2em 0.4em; }\n"
           ".kind { font-size: smaller; padding: 0 0.3em; border: 1px solid #bbb; }\n"
           ".kind.changes-chart { background: #fde8c8; }\n"
           "tr.marked td, tr.differs td { background: #fde8c8; }\n"
           ".side { display: flex; gap: 2em; align-items: flex-start; }\n"
           ".before-after { display: flex; gap: 1em; align-items: flex-start; }\n"
           ".before-after h4 { margin: 0.2em 0; font-size: smaller; }\n"
           ".before-after svg { max-width: 24em; height: auto; }\n"
           "</style>\n</head>\n<body>\n<h1>" +
           escapedHtml(m_title) + "</h1>\n" + m_sections + "</body>\n</html>\n";
}

}  // namespace zrtool
