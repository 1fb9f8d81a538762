#include "UnifiedDiff.h"

#include <algorithm>

namespace zrtool {

namespace {

// Every line of both texts in order: kept, removed or added.
std::vector<DiffLine> editScript(const std::vector<std::string>& from,
                                 const std::vector<std::string>& to, long long maxCells) {
    const int fromSize = static_cast<int>(from.size());
    const int toSize = static_cast<int>(to.size());
    int head = 0;
    while (head < fromSize && head < toSize && from[static_cast<size_t>(head)] ==
                                                   to[static_cast<size_t>(head)]) {
        ++head;
    }
    int tail = 0;
    while (tail < fromSize - head && tail < toSize - head &&
           from[static_cast<size_t>(fromSize - 1 - tail)] ==
               to[static_cast<size_t>(toSize - 1 - tail)]) {
        ++tail;
    }
    const int rows = fromSize - head - tail;
    const int columns = toSize - head - tail;
    std::vector<DiffLine> script;
    for (int i = 0; i < head; ++i) {
        script.push_back({' ', i});
    }
    if (static_cast<long long>(rows) * columns <= maxCells) {
        // common[i][j]: the longest common subsequence of the middle parts
        // from line i of `from` and line j of `to` on.
        const size_t width = static_cast<size_t>(columns) + 1;
        std::vector<int> common((static_cast<size_t>(rows) + 1) * width, 0);
        auto at = [&](int i, int j) -> int& {
            return common[static_cast<size_t>(i) * width + static_cast<size_t>(j)];
        };
        for (int i = rows - 1; i >= 0; --i) {
            for (int j = columns - 1; j >= 0; --j) {
                at(i, j) = from[static_cast<size_t>(head + i)] == to[static_cast<size_t>(head + j)]
                               ? at(i + 1, j + 1) + 1
                               : std::max(at(i + 1, j), at(i, j + 1));
            }
        }
        int i = 0;
        int j = 0;
        while (i < rows || j < columns) {
            if (i < rows && j < columns &&
                from[static_cast<size_t>(head + i)] == to[static_cast<size_t>(head + j)]) {
                script.push_back({' ', head + j});
                ++i;
                ++j;
            } else if (i < rows && (j == columns || at(i + 1, j) >= at(i, j + 1))) {
                script.push_back({'-', head + i++});  // removed lines come first
            } else {
                script.push_back({'+', head + j++});
            }
        }
    } else {
        for (int i = 0; i < rows; ++i) {
            script.push_back({'-', head + i});
        }
        for (int j = 0; j < columns; ++j) {
            script.push_back({'+', head + j});
        }
    }
    for (int i = 0; i < tail; ++i) {
        script.push_back({' ', toSize - tail + i});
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
    return "@@ -" + range(hunk.fromStart, hunk.fromCount) + " +" + range(hunk.toStart, hunk.toCount) +
           " @@";
}

}  // namespace zrtool
