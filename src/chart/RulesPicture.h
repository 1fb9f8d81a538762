// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "chart/ChartDiagram.h"
#include "chart/ChartLayout.h"
#include "chart/ChartNode.h"
#include "dataio/StepRows.h"
#include "foundation/ZRExport.h"
#include "parallel/RowFinding.h"

/// @file
/// A step's block list at one level, as the row rules build it, laid out and
/// drawn beside the chart: each block a box named by its block ID, its series
/// as columns side by side, each column its items in order; the items that
/// no block holds in a panel of their own.

namespace zrchart {

/// An item of a block list: its ID, and the row (1-based, hidden rows
/// counted) and description of the first visible row of its kind with that
/// ID; row 0 and no description when no visible row has it.
struct RulesItem {
    long id = -1;
    int row = 0;
    std::string description;
};

/// A block of the list: the ID of the "Start Parallel" row that opened it,
/// the rows that opened and added it (0 when unknown), and its series in
/// the list's order.
struct RulesBlock {
    long blockID = -1;
    int startRow = 0;
    int endRow = 0;
    std::vector<std::vector<RulesItem>> series;
};

/// The rules' reading of a step at one level.
struct RulesReading {
    /// `NodeKind::Operation` or `NodeKind::UnitProcedure`: what the items are.
    NodeKind itemKind = NodeKind::Operation;
    /// The block list, in its order (a nested block before the block around
    /// it; a block added twice stands twice).
    std::vector<RulesBlock> blocks;
    /// The visible rows of the item kind whose ID no block of the list
    /// holds, in row order.
    std::vector<RulesItem> leftOut;
};

/// The rules' reading of one read of a step at `level` (`Operation` or
/// `UnitProcedure`; `Both` reads as `Operation`): the list that
/// `CSharedParallelBlockStructure::buildFromRead` builds from that read (by
/// CBlockOrigins::buildFromRead, which names its blocks), each item with its
/// row and description from the same read. Asks the data library nothing;
/// time and memory linear in the rows and the list.
ZRSHARED_API RulesReading readRules(const zrdataio::StepSnapshot& read, CRowFinding::Level level);

/// The sizes of the rules' picture, in pixels; columns, item rows and boxes
/// are those of ChartGrid.
struct RulesGrid {
    /// The strip at the top of a block or of the panel, holding its title.
    static constexpr long kHeader = 28;
    /// Room between a block's edge and its columns, below them too.
    static constexpr long kPadding = 8;
    /// Room between one block (or the panel) and the next below it.
    static constexpr long kGap = 16;
    /// At most this many columns of items in the panel of items left out.
    static constexpr long kPanelColumns = 4;
};

/// A block's box, or the panel's (`block` -1).
struct RulesFrame {
    int block = -1;
    LayoutRect rect;
};

/// A series' column inside its block's box.
struct RulesColumn {
    int block = -1;
    int series = -1;
    LayoutRect rect;
};

/// An item's box: in series `series` of block `block` at `position`, or,
/// with `block` -1, item `position` of the items left out.
struct RulesItemBox {
    int block = -1;
    int series = -1;
    int position = -1;
    LayoutRect rect;
};

/// The rules' picture laid out, from (0, 0): the blocks one below another in
/// the list's order, left-aligned, then the panel of the items left out.
struct RulesLayout {
    long width = 0;
    long height = 0;
    /// One frame a block, in the list's order.
    std::vector<RulesFrame> blocks;
    /// One column a series, by block, then series.
    std::vector<RulesColumn> columns;
    /// One box an item of a series, by block, series and position, then one
    /// an item left out.
    std::vector<RulesItemBox> items;
    /// The panel of the items left out (drawn even when it lists none).
    RulesFrame panel;
};

/// Lays the reading out: each block kHeader high for its title, then its
/// columns side by side (ChartGrid::kColumnWidth each, one for a block
/// without series) as high as its longest series (one item row at least),
/// kPadding around them; blocks kGap apart. The panel's items stand in rows
/// of as many columns as the widest block has, from 1 to kPanelColumns and
/// no more than it lists.
/// One pass over the list, in time and memory linear in its items.
ZRSHARED_API RulesLayout layoutRules(const RulesReading& reading);

/// Draws the reading on layoutRules' layout as SVG, with the chart's marks
/// and text: each block a box titled with its block ID ("Parallel 100", its
/// rows in the tooltip), each series a grey column, each item a box with its
/// type, ID and description as the chart's boxes show them (a unit
/// procedure raised), each part's tooltip an SVG title, each part's group
/// ID `options.id` followed by `_node1`, `_node2`, ...; the panel titled
/// "Left out of every block". Text is shown and escaped as diagramSvg shows
/// it. Never fails.
ZRSHARED_API std::string rulesSvg(const RulesReading& reading, const DiagramOptions& options);

/// The same picture as a Graphviz DOT graph: a cluster for each block and,
/// inside it, one for each series, its items one below another; a cluster
/// for the items left out. Text is escaped as in diagramDot.
ZRSHARED_API std::string rulesDot(const RulesReading& reading, const DiagramOptions& options);

/// Number of items and blocks the reading draws, for bounds on Graphviz's
/// layout.
ZRSHARED_API long rulesPartCount(const RulesReading& reading);

}  // namespace zrchart
