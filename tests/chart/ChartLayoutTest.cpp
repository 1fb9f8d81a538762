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
#include "ZRSharedClasses.h"
#include "support/ModelFixture.h"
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

// What is wrong with the layout of the tree; empty when nothing is.
std::string layoutProblem(const RecipeTree& tree, const ChartLayout& layout) {
    const auto nodes = static_cast<size_t>(tree.size());
    std::vector<int> boxes(nodes), forks(nodes), joins(nodes), branches(nodes);
    std::vector<LayoutRect> branchRect(nodes), forkRect(nodes), joinRect(nodes);
    std::vector<LayoutRect> parts;
    const LayoutRect whole{0, 0, layout.width, layout.height};
    Anchors tops;
    Anchors bottoms;
    auto addPart = [&](const LayoutRect& rect) {
        parts.push_back(rect);
        tops.add(rect.y, rect.x, rect.x + rect.width);
        bottoms.add(rect.y + rect.height, rect.x, rect.x + rect.width);
    };
    for (const auto& box : layout.boxes) {
        ++boxes[static_cast<size_t>(box.node)];
        const bool onGrid = (box.rect.x - (ChartGrid::kColumnWidth - ChartGrid::kBoxWidth) / 2) %
                                    ChartGrid::kColumnWidth ==
                                0 &&
                            box.rect.width == ChartGrid::kBoxWidth &&
                            box.rect.height == ChartGrid::kBoxHeight;
        if (!onGrid || !inside(box.rect, whole)) {
            return "box of node " + std::to_string(box.node) + " off the grid or outside";
        }
        addPart(box.rect);
    }
    for (const auto& bar : layout.bars) {
        (bar.join ? joins : forks)[static_cast<size_t>(bar.node)]++;
        (bar.join ? joinRect : forkRect)[static_cast<size_t>(bar.node)] = bar.rect;
        if (!inside(bar.rect, whole)) {
            return "bar of node " + std::to_string(bar.node) + " outside the chart";
        }
        addPart(bar.rect);
    }
    for (const auto& branch : layout.branches) {
        ++branches[static_cast<size_t>(branch.node)];
        branchRect[static_cast<size_t>(branch.node)] = branch.rect;
    }
    size_t expectedEdges = 0;
    for (int at = 0; at < tree.size(); ++at) {
        const auto index = static_cast<size_t>(at);
        const zrchart::ChartNode& node = tree.node(at);
        const bool leaf = zrchart::isItem(node.kind) || node.kind == NodeKind::PlainRow;
        const bool block = zrchart::isBlock(node.kind);
        const bool branch = node.kind == NodeKind::Branch;
        if (boxes[index] != (leaf ? 1 : 0) || forks[index] != (block ? 1 : 0) ||
            joins[index] != (block ? 1 : 0) || branches[index] != (branch ? 1 : 0)) {
            return "node " + std::to_string(at) + " not drawn exactly once";
        }
        if (branch) {
            const bool inBlock = node.parent >= 0;
            expectedEdges += node.childCount > 0 ? static_cast<size_t>(node.childCount - 1) : 0;
            expectedEdges += inBlock ? (node.firstChild < 0 ? 1 : 2) : 0;
        }
        if (!block) {
            continue;
        }
        if (node.firstChild < 0) {
            ++expectedEdges;
            if (forkRect[index].width != ChartGrid::kColumnWidth - 2 * ChartGrid::kBarInset) {
                return "block " + std::to_string(at) + " without branches not one column wide";
            }
            continue;
        }
        const LayoutRect& first = branchRect[static_cast<size_t>(node.firstChild)];
        const LayoutRect& last = branchRect[static_cast<size_t>(node.lastChild)];
        const LayoutRect& fork = forkRect[index];
        const LayoutRect& join = joinRect[index];
        if (fork.x != first.x + ChartGrid::kBarInset ||
            fork.x + fork.width != last.x + last.width - ChartGrid::kBarInset || join.x != fork.x ||
            join.width != fork.width) {
            return "the bars of block " + std::to_string(at) + " do not span its branches";
        }
        for (int held = node.firstChild; held >= 0; held = tree.node(held).nextSibling) {
            const LayoutRect& rect = branchRect[static_cast<size_t>(held)];
            const int next = tree.node(held).nextSibling;
            if (rect.y < fork.y + fork.height || rect.y + rect.height > join.y ||
                (next >= 0 && branchRect[static_cast<size_t>(next)].x != rect.x + rect.width)) {
                return "branch " + std::to_string(held) + " not between its bars, side by side";
            }
        }
    }
    for (const auto& box : layout.boxes) {
        const int branch = tree.node(box.node).parent;
        if (!inside(box.rect, branchRect[static_cast<size_t>(branch)])) {
            return "box of node " + std::to_string(box.node) + " outside its branch";
        }
    }
    tops.sort();
    bottoms.sort();
    if (layout.edges.size() != expectedEdges) {
        return std::to_string(layout.edges.size()) + " edges, not " + std::to_string(expectedEdges);
    }
    for (const auto& edge : layout.edges) {
        const bool straight =
            (edge.x1 == edge.x2 && edge.y1 < edge.y2) || (edge.y1 == edge.y2 && edge.x1 != edge.x2);
        if (!straight || !bottoms.holds(edge.y1, edge.x1) || !tops.holds(edge.y2, edge.x2)) {
            return "edge at x " + std::to_string(edge.x1) + " from y " + std::to_string(edge.y1) +
                   " to " + std::to_string(edge.y2) + " not straight from part to part";
        }
    }
    if (parts.size() <= kPairwiseParts) {
        for (size_t i = 0; i < parts.size(); ++i) {
            for (size_t j = i + 1; j < parts.size(); ++j) {
                if (overlap(parts[i], parts[j])) {
                    return "two parts overlap at x " + std::to_string(parts[i].x) + ", y " +
                           std::to_string(parts[i].y);
                }
            }
        }
        return "";
    }
    std::vector<std::pair<long, long>> corners;
    for (const auto& box : layout.boxes) {
        corners.emplace_back(box.rect.x, box.rect.y);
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
        pthread_attr_setstacksize(&attributes, 256 * 1024);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, layOutAndDraw, &big), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        EXPECT_EQ(layoutProblem(big.tree, big.layout), "");
        EXPECT_EQ(big.layout.bars.size(), chart.bars);
        EXPECT_GT(big.svgLength, 100000u * 100);
    }
}

}  // namespace
