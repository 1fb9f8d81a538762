// SPDX-License-Identifier: Apache-2.0
#include "UnifiedDiff.h"

#include <algorithm>

namespace zrtool {

namespace {

using Lines = std::vector<std::string>;

DiffLine lineOf(char op, size_t index) {
    return {op, static_cast<int>(index)};
}

// The part of both texts between their common first and last lines.
struct Middle {
    size_t head;     // lines common to both at the start
    size_t rows;     // lines of `from` in the middle
    size_t columns;  // lines of `to` in the middle
};

Middle middleOf(const Lines& from, const Lines& to) {
    size_t head = 0;
    while (head < from.size() && head < to.size() && from[head] == to[head]) {
        ++head;
    }
    size_t tail = 0;
    while (tail < from.size() - head && tail < to.size() - head &&
           from[from.size() - 1 - tail] == to[to.size() - 1 - tail]) {
        ++tail;
    }
    return {head, from.size() - head - tail, to.size() - head - tail};
}

// The middle as a longest common subsequence: kept lines, and between them
// the removed lines before the added ones.
void appendCommonSubsequence(const Lines& from, const Lines& to, const Middle& middle,
                             std::vector<DiffLine>& script) {
    // common[i][j]: the longest common subsequence of the middles from line
    // i of `from` and line j of `to` on.
    const size_t width = middle.columns + 1;
    std::vector<int> common((middle.rows + 1) * width, 0);
    auto at = [&](size_t i, size_t j) -> int& { return common[i * width + j]; };
    auto same = [&](size_t i, size_t j) { return from[middle.head + i] == to[middle.head + j]; };
    for (size_t i = middle.rows; i-- > 0;) {
        for (size_t j = middle.columns; j-- > 0;) {
            at(i, j) = same(i, j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    size_t i = 0;
    size_t j = 0;
    while (i < middle.rows || j < middle.columns) {
        if (i < middle.rows && j < middle.columns && same(i, j)) {
            script.push_back(lineOf(' ', middle.head + j));
            ++i;
            ++j;
        } else if (i < middle.rows && (j == middle.columns || at(i + 1, j) >= at(i, j + 1))) {
            script.push_back(lineOf('-', middle.head + i++));
        } else {
            script.push_back(lineOf('+', middle.head + j++));
        }
    }
}

// Every line of both texts in order: kept, removed or added.
std::vector<DiffLine> editScript(const Lines& from, const Lines& to, long long maxCells) {
    const Middle middle = middleOf(from, to);
    std::vector<DiffLine> script;
    script.reserve(from.size() + to.size());
    for (size_t i = 0; i < middle.head; ++i) {
        script.push_back(lineOf(' ', i));
    }
    const bool small =
        static_cast<long double>(middle.rows) * static_cast<long double>(middle.columns) <=
        static_cast<long double>(maxCells);
    if (small) {
        appendCommonSubsequence(from, to, middle, script);
    } else {
        for (size_t i = 0; i < middle.rows; ++i) {
            script.push_back(lineOf('-', middle.head + i));
        }
        for (size_t j = 0; j < middle.columns; ++j) {
            script.push_back(lineOf('+', middle.head + j));
        }
    }
    for (size_t j = middle.head + middle.columns; j < to.size(); ++j) {
        script.push_back(lineOf(' ', j));
    }
    return script;
}

// Where each entry of the script stands in both texts.
struct Place {
    int from;
    int to;
};

std::vector<Place> placesOf(const std::vector<DiffLine>& script) {
    std::vector<Place> places;
    places.reserve(script.size());
    Place next{0, 0};
    for (const DiffLine& line : script) {
        places.push_back(next);
        next.from += line.op != '+' ? 1 : 0;
        next.to += line.op != '-' ? 1 : 0;
    }
    return places;
}

}  // namespace

std::vector<DiffHunk> unifiedDiff(const std::vector<std::string>& from,
                                  const std::vector<std::string>& to, int context,
                                  long long maxCells) {
    const std::vector<DiffLine> script = editScript(from, to, maxCells);
    const std::vector<Place> places = placesOf(script);
    const int size = static_cast<int>(script.size());
    std::vector<DiffHunk> hunks;
    int i = 0;
    while (i < size) {
        if (script[static_cast<size_t>(i)].op == ' ') {
            ++i;
            continue;
        }
        // A change: take the context before it, then changes and kept runs
        // short enough to join the next change, then the context after it.
        // The next hunk's context cannot reach back into this one: a hunk
        // ends only before more than twice the context of kept lines.
        const int first = std::max(0, i - context);
        int last = i;
        int kept = 0;
        for (int k = i; k < size && kept <= 2 * context; ++k) {
            if (script[static_cast<size_t>(k)].op == ' ') {
                ++kept;
            } else {
                kept = 0;
                last = k;
            }
        }
        const int end = std::min(size, last + context + 1);
        DiffHunk hunk;
        hunk.fromStart = places[static_cast<size_t>(first)].from;
        hunk.toStart = places[static_cast<size_t>(first)].to;
        for (int k = first; k < end; ++k) {
            const DiffLine& line = script[static_cast<size_t>(k)];
            hunk.lines.push_back(line);
            hunk.fromCount += line.op != '+' ? 1 : 0;
            hunk.toCount += line.op != '-' ? 1 : 0;
        }
        hunks.push_back(hunk);
        i = end;
    }
    return hunks;
}

std::string hunkHeader(const DiffHunk& hunk) {
    // An empty side is written with the line before it, as diff does.
    auto range = [](int start, int count) {
        return std::to_string(count == 0 ? start : start + 1) + "," + std::to_string(count);
    };
    return "@@ -" + range(hunk.fromStart, hunk.fromCount) + " +" +
           range(hunk.toStart, hunk.toCount) + " @@";
}

}  // namespace zrtool
