// SPDX-License-Identifier: Apache-2.0
// The chart's own layout: every part drawn once on the grid, nothing drawn
// over anything else, edges along the grid from part to part, bars across
// exactly their branches; for worked examples, random trees and charts
// 100,000 rows deep or wide, laid out and drawn on a small stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "FuzzRows.h"
#include "HostileRows.h"
#include "ZRSharedClasses.h"
#include "advice/StepAdvice.h"
#include "support/ModelFixture.h"
#include "support/WellFormedXml.h"
#include "support/WorkedExamples.h"

namespace {

using zrchart::ChartGrid;
using zrchart::ChartLayout;
using zrchart::LayoutRect;
using zrchart::NodeKind;
using zrchart::RecipeTree;
using zrdataio::StoredRow;

bool overlap(const LayoutRect& a, const LayoutRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

bool inside(const LayoutRect& part, const LayoutRect& whole) {
    return part.x >= whole.x && part.y >= whole.y && part.x + part.width <= whole.x + whole.width &&
           part.y + part.height <= whole.y + whole.height;
}

// Horizontal stretches at a height (a part's top or bottom), to find which
// part an edge's end touches.
class Anchors {
  public:
    void add(long y, long left, long right) { m_at[y].emplace_back(left, right); }
    void sort() {
        for (auto& entry : m_at) {
            std::sort(entry.second.begin(), entry.second.end());
        }
    }
    bool holds(long y, long x) const {
        const auto found = m_at.find(y);
        if (found == m_at.end()) {
            return false;
        }
        const auto& spans = found->second;
        const auto after =
            std::upper_bound(spans.begin(), spans.end(), std::make_pair(x, LONG_MAX));
        return after != spans.begin() && std::prev(after)->second >= x;
    }

  private:
    std::map<long, std::vector<std::pair<long, long>>> m_at;
};

// Charts of more parts than this are checked for overlaps box against box
// only (exactly, as all boxes are alike on the grid), not part against part.
constexpr size_t kPairwiseParts = 4000;

// What the layout draws of each node, by node index.
struct Drawn {
    explicit Drawn(const RecipeTree& tree, const ChartLayout& layout)
        : boxes(size(tree)),
          forks(size(tree)),
          joins(size(tree)),
          branches(size(tree)),
          branchRect(size(tree)),
          forkRect(size(tree)),
          joinRect(size(tree)) {
        for (const auto& box : layout.boxes) {
            ++boxes[index(box.node)];
            addPart(box.rect);
        }
        for (const auto& bar : layout.bars) {
            ++(bar.join ? joins : forks)[index(bar.node)];
            (bar.join ? joinRect : forkRect)[index(bar.node)] = bar.rect;
            addPart(bar.rect);
        }
        for (const auto& branch : layout.branches) {
            ++branches[index(branch.node)];
            branchRect[index(branch.node)] = branch.rect;
        }
        tops.sort();
        bottoms.sort();
    }

    static size_t size(const RecipeTree& tree) { return static_cast<size_t>(tree.size()); }
    static size_t index(int node) { return static_cast<size_t>(node); }

    void addPart(const LayoutRect& rect) {
        parts.push_back(rect);
        tops.add(rect.y, rect.x, rect.x + rect.width);
        bottoms.add(rect.y + rect.height, rect.x, rect.x + rect.width);
    }

    std::vector<int> boxes, forks, joins, branches;
    std::vector<LayoutRect> branchRect, forkRect, joinRect;
    std::vector<LayoutRect> parts;
    Anchors tops;
    Anchors bottoms;
};

// Whether each node is drawn exactly once, as what it is.
std::string drawnOnceProblem(const RecipeTree& tree, const Drawn& drawn) {
    for (int at = 0; at < tree.size(); ++at) {
        const size_t i = Drawn::index(at);
        const NodeKind kind = tree.node(at).kind;
        const bool leaf = zrchart::isItem(kind) || kind == NodeKind::PlainRow;
        const bool block = zrchart::isBlock(kind);
        if (drawn.boxes[i] != (leaf ? 1 : 0) || drawn.forks[i] != (block ? 1 : 0) ||
            drawn.joins[i] != (block ? 1 : 0) ||
            drawn.branches[i] != (kind == NodeKind::Branch ? 1 : 0)) {
            return "node " + std::to_string(at) + " not drawn exactly once";
        }
    }
    return "";
}

// Whether the block's bars span exactly its branches, which stand side by
// side between them.
std::string barProblem(const RecipeTree& tree, const Drawn& drawn, int block) {
    const zrchart::ChartNode& node = tree.node(block);
    const LayoutRect& fork = drawn.forkRect[Drawn::index(block)];
    const LayoutRect& join = drawn.joinRect[Drawn::index(block)];
    if (node.firstChild < 0) {
        const bool oneColumn = fork.width == ChartGrid::kColumnWidth - 2 * ChartGrid::kBarInset;
        return oneColumn ? "" : "block " + std::to_string(block) + " not one column wide";
    }
    const LayoutRect& first = drawn.branchRect[Drawn::index(node.firstChild)];
    const LayoutRect& last = drawn.branchRect[Drawn::index(node.lastChild)];
    if (fork.x != first.x + ChartGrid::kBarInset ||
        fork.x + fork.width != last.x + last.width - ChartGrid::kBarInset || join.x != fork.x ||
        join.width != fork.width) {
        return "the bars of block " + std::to_string(block) + " do not span its branches";
    }
    for (int held = node.firstChild; held >= 0; held = tree.node(held).nextSibling) {
        const LayoutRect& rect = drawn.branchRect[Drawn::index(held)];
        const int next = tree.node(held).nextSibling;
        if (rect.y < fork.y + fork.height || rect.y + rect.height > join.y ||
            (next >= 0 && drawn.branchRect[Drawn::index(next)].x != rect.x + rect.width)) {
            return "branch " + std::to_string(held) + " not between its bars, side by side";
        }
    }
    return "";
}

// The edges a tree has: one between parts that follow one another, one
// from the fork and one to the join of each branch of a block (one from
// fork to join for an empty branch), one for a block without branches.
size_t edgesOf(const RecipeTree& tree) {
    size_t edges = 0;
    for (int at = 0; at < tree.size(); ++at) {
        const zrchart::ChartNode& node = tree.node(at);
        if (node.kind == NodeKind::Branch) {
            edges += node.childCount > 0 ? static_cast<size_t>(node.childCount - 1) : 0;
            edges += node.parent < 0 ? 0 : (node.firstChild < 0 ? 1 : 2);
        } else if (zrchart::isBlock(node.kind) && node.firstChild < 0) {
            ++edges;
        }
    }
    return edges;
}

// Whether every edge runs straight from the bottom of one part to the top
// of another.
std::string edgeProblem(const ChartLayout& layout, const Drawn& drawn) {
    for (const auto& edge : layout.edges) {
        const bool straight =
            (edge.x1 == edge.x2 && edge.y1 < edge.y2) || (edge.y1 == edge.y2 && edge.x1 != edge.x2);
        if (!straight || !drawn.bottoms.holds(edge.y1, edge.x1) ||
            !drawn.tops.holds(edge.y2, edge.x2)) {
            return "edge at x " + std::to_string(edge.x1) + " from y " + std::to_string(edge.y1) +
                   " to " + std::to_string(edge.y2) + " not straight from part to part";
        }
    }
    return "";
}

// Whether any two parts overlap: every pair of a small chart, the boxes
// (given by their corners) of any.
std::string overlapProblem(const Drawn& drawn, std::vector<std::pair<long, long>>& corners) {
    const size_t pairwise = drawn.parts.size() <= kPairwiseParts ? drawn.parts.size() : 0;
    for (size_t i = 0; i < pairwise; ++i) {
        for (size_t j = i + 1; j < pairwise; ++j) {
            if (overlap(drawn.parts[i], drawn.parts[j])) {
                return "two parts overlap at x " + std::to_string(drawn.parts[i].x) + ", y " +
                       std::to_string(drawn.parts[i].y);
            }
        }
    }
    std::sort(corners.begin(), corners.end());
    for (size_t i = 1; i < corners.size(); ++i) {
        if (corners[i].first == corners[i - 1].first &&
            corners[i].second - corners[i - 1].second < ChartGrid::kBoxHeight) {
            return "two boxes overlap";
        }
    }
    return "";
}

// Whether any part lies outside the chart, a box off the grid or outside
// its branch, or two parts overlap.
std::string placementProblem(const RecipeTree& tree, const ChartLayout& layout,
                             const Drawn& drawn) {
    const LayoutRect whole{0, 0, layout.width, layout.height};
    for (const LayoutRect& part : drawn.parts) {
        if (!inside(part, whole)) {
            return "a part outside the chart";
        }
    }
    std::vector<std::pair<long, long>> corners;
    for (const auto& box : layout.boxes) {
        const long column = box.rect.x - (ChartGrid::kColumnWidth - ChartGrid::kBoxWidth) / 2;
        if (column % ChartGrid::kColumnWidth != 0 || box.rect.width != ChartGrid::kBoxWidth ||
            box.rect.height != ChartGrid::kBoxHeight ||
            !inside(box.rect, drawn.branchRect[Drawn::index(tree.node(box.node).parent)])) {
            return "box of node " + std::to_string(box.node) + " off the grid or its branch";
        }
        corners.emplace_back(box.rect.x, box.rect.y);
    }
    return overlapProblem(drawn, corners);
}

// What is wrong with the layout of the tree; empty when nothing is.
std::string layoutProblem(const RecipeTree& tree, const ChartLayout& layout) {
    const Drawn drawn(tree, layout);
    std::string problem = drawnOnceProblem(tree, drawn);
    for (int at = 0; problem.empty() && at < tree.size(); ++at) {
        if (zrchart::isBlock(tree.node(at).kind)) {
            problem = barProblem(tree, drawn, at);
        }
    }
    if (problem.empty() && layout.edges.size() != edgesOf(tree)) {
        problem =
            std::to_string(layout.edges.size()) + " edges, not " + std::to_string(edgesOf(tree));
    }
    if (problem.empty()) {
        problem = edgeProblem(layout, drawn);
    }
    return problem.empty() ? placementProblem(tree, layout, drawn) : problem;
}

// The layout as text, to compare two layouts whole.
std::string layoutText(const ChartLayout& layout) {
    std::string text = std::to_string(layout.width) + "x" + std::to_string(layout.height);
    auto add = [&text](int node, const LayoutRect& r) {
        text += " " + std::to_string(node) + ":" + std::to_string(r.x) + "," + std::to_string(r.y) +
                "," + std::to_string(r.width) + "," + std::to_string(r.height);
    };
    for (const auto& box : layout.boxes) {
        add(box.node, box.rect);
    }
    for (const auto& bar : layout.bars) {
        add(bar.node, bar.rect);
    }
    for (const auto& branch : layout.branches) {
        add(branch.node, branch.rect);
    }
    for (const auto& edge : layout.edges) {
        add(-1, {edge.x1, edge.y1, edge.x2, edge.y2});
    }
    return text;
}

TEST(ChartLayoutTest, PlacesBranchesSideBySideOnTheGrid) {
    const RecipeTree tree = RecipeTree::fromRows(zrtest::rowsFromNotation(
        "Operation 1, Start Parallel 7, Series, Operation 2, Series, Operation 3, Operation 4, "
        "End Parallel, Operation 5"));
    const ChartLayout layout = zrchart::layoutChart(tree);
    ASSERT_EQ(layoutProblem(tree, layout), "");
    // Two columns; one item row, the fork row, two item rows, the join row,
    // one item row.
    EXPECT_EQ(layout.width, 2 * ChartGrid::kColumnWidth);
    EXPECT_EQ(layout.height, 4 * ChartGrid::kItemRow + ChartGrid::kForkRow + ChartGrid::kJoinRow);
    std::map<long, std::pair<long, long>> corners;  // operation ID: x, y
    for (const auto& box : layout.boxes) {
        corners[tree.node(box.node).id] = {box.rect.x, box.rect.y};
    }
    const long left = (ChartGrid::kColumnWidth - ChartGrid::kBoxWidth) / 2;
    const long top = (ChartGrid::kItemRow - ChartGrid::kBoxHeight) / 2;
    const long branchTop = ChartGrid::kItemRow + ChartGrid::kForkRow + top;
    const std::map<long, std::pair<long, long>> expected = {
        {1, {left, top}},
        {2, {left, branchTop}},
        {3, {left + ChartGrid::kColumnWidth, branchTop}},
        {4, {left + ChartGrid::kColumnWidth, branchTop + ChartGrid::kItemRow}},
        {5, {left, 3 * ChartGrid::kItemRow + ChartGrid::kForkRow + ChartGrid::kJoinRow + top}},
    };
    EXPECT_EQ(corners, expected);
    // The step is drawn with no bar; the block's two bars across both
    // columns.
    ASSERT_EQ(layout.bars.size(), 2u);
    EXPECT_EQ(layout.bars[0].rect.width, 2 * ChartGrid::kColumnWidth - 2 * ChartGrid::kBarInset);
    EXPECT_FALSE(layout.bars[0].join);
    EXPECT_TRUE(layout.bars[1].join);
}

TEST(ChartLayoutTest, EmptyStepsBranchesAndBlocksTakeOneColumn) {
    EXPECT_EQ(
        layoutText(zrchart::layoutChart(RecipeTree())),
        layoutText(ChartLayout{ChartGrid::kColumnWidth, 0, {}, {}, {{0, {0, 0, 180, 0}}}, {}}));
    RecipeTree tree;
    tree.addBlock(RecipeTree::kStep, NodeKind::ParallelBlock, 1);
    const int orBlock = tree.addBlock(RecipeTree::kStep, NodeKind::OrBlock, 2);
    tree.addBranch(orBlock);
    tree.addBranch(orBlock);
    tree.addPlainRow(RecipeTree::kStep, "Comment", 3);
    const ChartLayout layout = zrchart::layoutChart(tree);
    EXPECT_EQ(layoutProblem(tree, layout), "");
    EXPECT_EQ(layout.width, 2 * ChartGrid::kColumnWidth);
}

TEST(ChartLayoutTest, WorkedExamplesAndRandomTreesLayOutSoundlyAndAlwaysAlike) {
    std::vector<RecipeTree> trees;
    for (const auto& example : zrtest::kWorkedExamples) {
        trees.push_back(RecipeTree::fromRows(zrtest::rowsFromNotation(example.rows)));
    }
    std::mt19937 random(20270104);
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes(2 * std::uniform_int_distribution<size_t>(0, 120)(random));
        for (uint8_t& byte : bytes) {
            byte = static_cast<uint8_t>(random());
        }
        trees.push_back(
            RecipeTree::fromRows(zrfuzz::rowsFromBytes(bytes.data(), bytes.size(), 120, 12)));
    }
    for (size_t i = 0; i < trees.size(); ++i) {
        SCOPED_TRACE(zrchart::treeNotation(trees[i]));
        const ChartLayout layout = zrchart::layoutChart(trees[i]);
        EXPECT_EQ(layoutProblem(trees[i], layout), "");
        const RecipeTree again = RecipeTree::fromRows(trees[i].toRows());
        if (zrchart::treeNotation(again) == zrchart::treeNotation(trees[i])) {
            EXPECT_EQ(layoutText(zrchart::layoutChart(again)), layoutText(layout));
        }
    }
}

// Parallel blocks nested `depth` deep, each in the second branch of the one
// around it.
std::vector<StoredRow> nestedRows(int depth) {
    std::vector<StoredRow> rows;
    for (int level = 0; level < depth; ++level) {
        rows.push_back({"Start Parallel", 1000 + level, false});
        rows.push_back({"Series", -1, false});
        rows.push_back({"Operation", level + 1, false});
        rows.push_back({"Series", -1, false});
    }
    rows.push_back({"Operation", 99, false});
    rows.insert(rows.end(), static_cast<size_t>(depth), {"End Parallel", -1, false});
    return rows;
}

// One parallel block of `branches` branches of one operation each.
std::vector<StoredRow> wideRows(int branches) {
    std::vector<StoredRow> rows = {{"Start Parallel", 1, false}};
    for (int branch = 0; branch < branches; ++branch) {
        rows.push_back({"Series", -1, false});
        rows.push_back({"Operation", branch + 1, false});
    }
    rows.push_back({"End Parallel", -1, false});
    return rows;
}

struct BigChart {
    RecipeTree tree;
    ChartLayout layout;
    size_t svgLength = 0;
};

void* layOutAndDraw(void* argument) {
    auto* chart = static_cast<BigChart*>(argument);
    chart->layout = zrchart::layoutChart(chart->tree);
    chart->svgLength = zrchart::diagramSvg(chart->tree, {}, {}).size();
    return nullptr;
}

TEST(ChartLayoutTest, LaysOutAndDrawsDeepAndWideChartsOnASmallStack) {
    const struct {
        const char* what;
        std::vector<StoredRow> rows;
        size_t bars;
    } charts[] = {
        {"100,000 deep", nestedRows(100000), 200000},
        {"100,000 wide", wideRows(100000), 2},
        {"100,000 in a row", std::vector<StoredRow>(100000, {"Operation", 5, false}), 0},
    };
    for (const auto& chart : charts) {
        SCOPED_TRACE(chart.what);
        BigChart big{RecipeTree::fromRows(chart.rows), {}, 0};
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, size_t{256} * 1024);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, layOutAndDraw, &big), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        EXPECT_EQ(layoutProblem(big.tree, big.layout), "");
        EXPECT_EQ(big.layout.bars.size(), chart.bars);
        EXPECT_GT(big.svgLength, size_t{100000} * 100);
    }
}

// The items a tree holds, and the blocks nested deepest in it.
struct TreeCounts {
    long items = 0;
    int depth = 0;
};

TreeCounts countsOf(const RecipeTree& tree) {
    TreeCounts counts;
    for (int at = 0; at < tree.size(); ++at) {
        counts.items += zrchart::isItem(tree.node(at).kind) ? 1 : 0;
        if (zrchart::isBlock(tree.node(at).kind)) {
            counts.depth = std::max(counts.depth, tree.blockDepth(at) + 1);
        }
    }
    return counts;
}

// The items that the collapsed boxes of a part say they hold.
long collapsedItems(const zrchart::ChartPart& part) {
    long items = 0;
    for (const int box : part.collapsed) {
        const zrchart::ChartNode& node = part.tree.node(box);
        EXPECT_EQ(node.kind, NodeKind::PlainRow);
        EXPECT_TRUE(node.type == "Parallel" || node.type == "Or") << node.type;
        items += std::stol(node.description);
    }
    return items;
}

// Whole trees drawn to each depth: the part lays out soundly, no block is
// nested deeper than asked, and the items drawn and those the collapsed
// boxes count are the tree's items.
TEST(ChartPartTest, EveryDepthKeepsEveryItemDrawnOrCounted) {
    std::mt19937 random(20270106);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes(2 * std::uniform_int_distribution<size_t>(0, 120)(random));
        for (uint8_t& byte : bytes) {
            byte = static_cast<uint8_t>(random());
        }
        const RecipeTree tree =
            RecipeTree::fromRows(zrfuzz::rowsFromBytes(bytes.data(), bytes.size(), 120, 12));
        SCOPED_TRACE(zrchart::treeNotation(tree));
        const TreeCounts whole = countsOf(tree);
        for (int depth = 0; depth <= whole.depth + 1; ++depth) {
            const zrchart::ChartPart part = zrchart::chartPart(tree, {depth, 0, 0});
            const TreeCounts drawn = countsOf(part.tree);
            ASSERT_EQ(layoutProblem(part.tree, zrchart::layoutChart(part.tree)), "");
            EXPECT_LE(drawn.depth, depth);
            EXPECT_EQ(drawn.items + collapsedItems(part), whole.items);
            EXPECT_EQ(part.collapsed.empty(), depth >= whole.depth);
        }
        const int readable = zrchart::readableDepth(tree, 20);
        const zrchart::ChartPart part = zrchart::chartPart(tree, {readable, 0, 0});
        if (readable > 0) {
            EXPECT_LE(part.tree.size() - 1, 2 * 20 + 1) << "boxes, blocks and their branches";
        }
    }
}

// Row ranges of the worked examples: the part holds a node for every row of
// the range that the tree has a node for, and nothing from beyond the
// smallest subtree or run of siblings around them.
TEST(ChartPartTest, RowsDrawTheSmallestSubtreeOrRunOfSiblingsThatHoldsThem) {
    const RecipeTree tree = RecipeTree::fromRows(zrtest::rowsFromNotation(
        "Operation 1, Start Parallel 7, Series, Operation 2, Start Or 8, Operation 3, Series, "
        "Operation 4, End Or, Series, Operation 5, Operation 6 (hidden), End Parallel, "
        "Operation 9"));
    // Rows: 1 Operation 1, 2 Start Parallel 7, 3 Series, 4 Operation 2,
    // 5 Start Or 8, 6 Operation 3, 7 Series, 8 Operation 4, 9 End Or,
    // 10 Series, 11 Operation 5, 12 Operation 6 (hidden), 13 End Parallel,
    // 14 Operation 9.
    const struct {
        int first, last;
        const char* notation;
    } cases[] = {
        {1, 14, ""},
        {1, 1, "[Operation 1]"},
        {4, 4, "[Operation 2]"},
        {4, 6, "[Operation 2, Or 8 {[Operation 3], [Operation 4]}]"},
        {6, 8, "[Or 8 {[Operation 3], [Operation 4]}]"},
        {7, 8, "[Operation 4]"},
        {3, 9, "[Operation 2, Or 8 {[Operation 3], [Operation 4]}]"},
        {3, 3, "[Operation 2, Or 8 {[Operation 3], [Operation 4]}]"},
        {4, 11, "[Parallel 7 {[Operation 2, Or 8 {[Operation 3], [Operation 4]}], [Operation 5]}]"},
        {11, 12, "[Operation 5]"},
        {12, 12, "[]"},
        {13, 14,
         "[Parallel 7 {[Operation 2, Or 8 {[Operation 3], [Operation 4]}], [Operation 5]}, "
         "Operation 9]"},
    };
    for (const auto& range : cases) {
        SCOPED_TRACE(std::to_string(range.first) + "-" + std::to_string(range.last));
        const zrchart::ChartPart part = zrchart::chartPart(tree, {-1, range.first, range.last});
        const std::string expected =
            *range.notation == '\0' ? zrchart::treeNotation(tree) : range.notation;
        EXPECT_EQ(zrchart::treeNotation(part.tree), expected);
        EXPECT_EQ(layoutProblem(part.tree, zrchart::layoutChart(part.tree)), "");
    }
    EXPECT_EQ(zrchart::treeNotation(zrchart::chartPart(tree, {0, 4, 11}).tree), "[\"Parallel\" 7]");
}

struct DeepPart {
    RecipeTree tree;
    zrchart::ChartPart part;
    int readable = 0;
    size_t svgLength = 0;
};

void* cutAndDraw(void* argument) {
    auto* deep = static_cast<DeepPart*>(argument);
    deep->readable = zrchart::readableDepth(deep->tree, 1000);
    deep->part = zrchart::chartPart(deep->tree, {3, 2001, 400001});
    zrchart::DiagramOptions options;
    options.collapsed = deep->part.collapsed;
    deep->svgLength = zrchart::diagramSvg(deep->part.tree, {}, options).size();
    return nullptr;
}

// A part of a chart 100,000 deep, cut 3 deep, on a 256 KiB stack: from the
// 500th level's block down to the innermost operation.
TEST(ChartPartTest, CutsAChart100000DeepOnASmallStack) {
    DeepPart deep{RecipeTree::fromRows(nestedRows(100000)), {}, 0, 0};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size_t{256} * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, cutAndDraw, &deep), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(deep.readable, 499);
    EXPECT_EQ(countsOf(deep.part.tree).depth, 3);
    ASSERT_EQ(deep.part.collapsed.size(), 1u);
    const zrchart::ChartNode& box = deep.part.tree.node(deep.part.collapsed[0]);
    EXPECT_EQ(box.id, 1503);
    EXPECT_EQ(box.description, "99498 items, 99496 blocks");
    EXPECT_EQ(layoutProblem(deep.part.tree, zrchart::layoutChart(deep.part.tree)), "");
    EXPECT_GT(deep.svgLength, 0u);
}

// Hostile text in types, descriptions, the title and the ID (quotes, markup,
// control bytes, bytes that are not UTF-8, surrogates and U+FFFE written in
// UTF-8), with lint's findings marked: the SVG is well-formed XML whatever
// the rows say, its layout sound.
TEST(ChartLayoutTest, HostileTextDrawsAsWellFormedSvg) {
    std::mt19937 random(20270105);
    const std::string unsafe[] = {"\xed\xa0\x80", "\xef\xbf\xbe", "\xc0\xaf", "\xf4\x90\x80\x80"};
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes(std::uniform_int_distribution<size_t>(0, 400)(random));
        for (uint8_t& byte : bytes) {
            byte = static_cast<uint8_t>(random());
        }
        zrfuzz::ByteReader input(bytes.data(), bytes.size());
        zrchart::DiagramOptions options;
        options.labelFindings = (input.byte() & 1) != 0;
        options.title = zrfuzz::hostileText(input) + unsafe[round % 4];
        options.id = zrfuzz::hostileText(input);
        std::vector<zrfuzz::HostileRow> rows = zrfuzz::hostileRows(input, 48);
        for (size_t at = 0; at < rows.size(); at += 3) {
            rows[at].description += unsafe[(at + static_cast<size_t>(round)) % 4];
        }
        Array<CRowFinding> findings;
        for (const CRowFinding& finding :
             zradvice::adviseRows(zrfuzz::storedRows(rows), CRowFinding::Level::Both)) {
            findings.add(finding);
        }
        const RecipeTree tree = RecipeTree::fromRows(zrfuzz::records(rows));
        const std::string svg = zrchart::diagramSvg(tree, findings, options);
        ASSERT_EQ(zrtest::xmlFaults(svg), "") << svg;
        ASSERT_EQ(layoutProblem(tree, zrchart::layoutChart(tree)), "");
    }
}

}  // namespace
