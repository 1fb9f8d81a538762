// SPDX-License-Identifier: Apache-2.0
// Two row sequences through what diff compares them with: the rows as diff
// prints them (indented by the chart's depth) through the unified diff, with
// the longest common subsequence and with its fallback for large texts, and
// each recipe's chart through the parallel sets that diff's pairs come from.
// The hunks must turn the first text into the second, in order, each with
// its counts, a change and no more kept lines around it than the context; a
// text compared with itself has none. An item's parallel set must be the
// IDs of exactly the items of its kind that run in parallel with it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HostileRows.h"
#include "RecipeNotation.h"
#include "UnifiedDiff.h"
#include "chart/ChartQueries.h"
#include "chart/RecipeTree.h"

namespace {

using Lines = std::vector<std::string>;
using zrtool::DiffHunk;
using zrtool::DiffLine;

constexpr size_t kMaxRows = 48;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// The rows as diff shows them: two spaces a level of depth, then the row.
Lines rowLines(const std::vector<zrfuzz::HostileRow>& rows) {
    const Array<CDataExchangeTextRecipe> records = zrfuzz::records(rows);
    const zrtool::RowIndenter indenter(records);
    Lines lines;
    for (int i = 0; i < records.getSize(); ++i) {
        const CDataExchangeTextRecipe& row = records[i];
        lines.push_back(std::string(static_cast<size_t>(2 * indenter.depthAt(i)), ' ') +
                        zrtool::formatRow(row.getType().str(), row.getID(), row.isHidden()));
    }
    return lines;
}

// Checks one hunk's lines against both texts and its context; appends what
// it turns into to `result`, and moves `fromAt` past what it replaces.
void applyHunk(const DiffHunk& hunk, const Lines& from, const Lines& to, int context,
               size_t& fromAt, Lines& result) {
    if (static_cast<size_t>(hunk.fromStart) != fromAt ||
        static_cast<size_t>(hunk.toStart) != result.size()) {
        fail("a hunk starts before the one ahead of it ends, or where the texts do not meet");
    }
    int fromCount = 0;
    int toCount = 0;
    int keptRun = 0;
    int longestInnerRun = 0;
    bool changed = false;
    for (const DiffLine& line : hunk.lines) {
        const size_t fromLine = static_cast<size_t>(hunk.fromStart + fromCount);
        const size_t toLine = static_cast<size_t>(hunk.toStart + toCount);
        const size_t index = static_cast<size_t>(line.index);
        if ((line.op == '-' && (index != fromLine || index >= from.size())) ||
            (line.op != '-' && (index != toLine || index >= to.size())) ||
            (line.op == ' ' && (fromLine >= from.size() || from[fromLine] != to[index]))) {
            fail("a hunk line that is not where it says in both texts");
        }
        if (line.op != '+') {
            ++fromCount;
        }
        if (line.op != '-') {
            ++toCount;
            result.push_back(to[index]);
        }
        if (line.op == ' ') {
            ++keptRun;
            continue;
        }
        longestInnerRun = changed ? std::max(longestInnerRun, keptRun) : longestInnerRun;
        if (!changed && keptRun > context) {
            fail("more context before a hunk's first change than asked");
        }
        changed = true;
        keptRun = 0;
    }
    if (!changed || keptRun > context || longestInnerRun > 2 * context ||
        fromCount != hunk.fromCount || toCount != hunk.toCount) {
        fail("a hunk without a change, with too much context or with wrong counts");
    }
    fromAt = static_cast<size_t>(hunk.fromStart + hunk.fromCount);
}

// The hunks turn `from` into `to`; the number of kept lines between them.
void checkDiff(const Lines& from, const Lines& to, int context, long long maxCells) {
    const std::vector<DiffHunk> hunks = zrtool::unifiedDiff(from, to, context, maxCells);
    if (hunks.empty() != (from == to)) {
        fail("texts that differ without a hunk, or equal texts with one");
    }
    Lines result;
    size_t fromAt = 0;
    for (const DiffHunk& hunk : hunks) {
        // The lines before the hunk are kept as they are.
        while (fromAt < static_cast<size_t>(hunk.fromStart) && fromAt < from.size()) {
            result.push_back(from[fromAt++]);
        }
        applyHunk(hunk, from, to, context, fromAt, result);
        zrtool::hunkHeader(hunk);
    }
    result.insert(result.end(), from.begin() + static_cast<long>(std::min(fromAt, from.size())),
                  from.end());
    if (result != to) {
        fail("the hunks do not turn the first text into the second");
    }
}

// parallelSet(item) is the IDs of the other items of its kind in parallel
// with it, each once, in the tree's order.
void checkParallelSets(const zrchart::RecipeTree& tree) {
    for (int item = 0; item < tree.size(); ++item) {
        const zrchart::NodeKind kind = tree.node(item).kind;
        if (!zrchart::isItem(kind)) {
            continue;
        }
        std::vector<long> expected;
        for (int other = 0; other < tree.size(); ++other) {
            const long id = tree.node(other).id;
            if (tree.node(other).kind == kind &&
                zrchart::ChartQueries::inParallel(tree, item, other) &&
                std::find(expected.begin(), expected.end(), id) == expected.end()) {
                expected.push_back(id);
            }
        }
        if (zrchart::ChartQueries::parallelSet(tree, item) != expected) {
            fail("an item's parallel set is not the items in parallel with it");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zrfuzz::ByteReader input(data, size);
    const int context = input.byte() % 5;
    const size_t firstRows = input.byte() % (kMaxRows + 1);
    const std::vector<zrfuzz::HostileRow> first = zrfuzz::hostileRows(input, firstRows);
    const std::vector<zrfuzz::HostileRow> second = zrfuzz::hostileRows(input, kMaxRows);
    const Lines from = rowLines(first);
    const Lines to = rowLines(second);
    checkDiff(from, to, context, 4000000);
    checkDiff(from, to, context, 0);
    checkDiff(to, from, context, 4000000);
    checkDiff(from, from, context, 4000000);
    checkParallelSets(zrchart::RecipeTree::fromRows(zrfuzz::records(first)));
    checkParallelSets(zrchart::RecipeTree::fromRows(zrfuzz::records(second)));
    return 0;
}
