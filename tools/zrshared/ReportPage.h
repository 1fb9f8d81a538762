// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ToolContext.h"
#include "ZRSharedClasses.h"

// The report page of steps: one self-contained HTML page, with no script and
// nothing fetched from elsewhere, that shows each step's rows with lint's
// marks, the findings with their verified fixes (what each does to the
// chart, its diff of the rows, and the part of the chart it changes drawn
// before and after it), the chart and the rules' block lists as inline SVG
// pictures side by side, the rules' block lists beside the chart's blocks,
// and for each operation the rules' series beside the chart's branch. A
// step of more rows than kWholeChartRows is drawn collapsed (its blocks
// nested deeper than a depth that keeps the picture readable as one box
// each) with a note, and its whole chart, on the library's own layout, goes
// in a file beside the page, linked from the note.
namespace zrtool {

class ReportPage {
  public:
    // Draws a step's chart as an SVG document; false, with the reason in
    // `error`, when it cannot.
    using SvgRenderer = std::function<bool(
        const zrchart::RecipeTree& tree, const Array<CRowFinding>& findings,
        const zrchart::DiagramOptions& options, std::string& svg, std::string& error)>;

    // Draws a step's block list at one level as an SVG document.
    using RulesRenderer = std::function<std::string(const zrchart::RulesReading& reading,
                                                    const zrchart::DiagramOptions& options)>;

    // A page with this title and no step yet, whose charts the library's
    // own layout draws (zrchart::diagramSvg).
    explicit ReportPage(const std::string& title);

    // Steps of more rows than this are drawn collapsed on the page.
    static constexpr int kWholeChartRows = 2000;

    // The same, its charts and the parts of them that fixes change drawn by
    // `render`: Graphviz (graphvizRenderer), or the fuzz target's stand-in;
    // the rules' block lists by `rules`, else by zrchart::rulesSvg.
    ReportPage(const std::string& title, SvgRenderer render, RulesRenderer rules = nullptr);

    // Draws with Graphviz's library, refusing charts beyond the bounds of
    // its layout (zrask::renderChart).
    static SvgRenderer graphvizRenderer();

    // The whole charts of the steps drawn collapsed go in files beside the
    // page written as `pagePath` ("PAGE-step-ID.svg" for "PAGE.html"); for
    // "-" or none (the default), no file, and the note says how `diagram`
    // draws the whole chart.
    void putWholeChartsBeside(const std::string& pagePath);

    // Adds the section of a step of the model in use; throws ToolError when
    // its rows cannot be read or its chart cannot be drawn.
    void addStep(long stepID, const ModelChoice& model);

    // The files to write beside the page, path and content, in step order.
    const std::vector<std::pair<std::string, std::string>>& filesBeside() const {
        return m_filesBeside;
    }

    // The whole page.
    std::string html() const;

  private:
    std::string m_title;
    SvgRenderer m_render;
    RulesRenderer m_rules;
    std::string m_sections;
    std::string m_pagePath;
    std::vector<std::pair<std::string, std::string>> m_filesBeside;
};

}  // namespace zrtool
