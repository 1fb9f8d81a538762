// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

// Line differences between two texts, in hunks as a unified diff shows them.
namespace zrtool {

// One line of a hunk: kept (' '), removed from the first text ('-') or added
// in the second ('+'), with its index in the text it comes from (the second
// text's for a kept line).
struct DiffLine {
    char op = ' ';
    int index = 0;
};

// A run of changes with up to `context` kept lines around it. `fromStart`
// and `toStart` are indexes from 0 of the hunk's first line in each text.
struct DiffHunk {
    int fromStart = 0;
    int fromCount = 0;
    int toStart = 0;
    int toCount = 0;
    std::vector<DiffLine> lines;
};

// The hunks that turn `from` into `to`; none when they are equal. The lines
// common to both ends are found first; between them a longest common
// subsequence is found when the rest is small enough (at most `maxCells`
// pairs of lines), else the rest is shown as removed and added whole: still
// a correct diff, just not the shortest.
std::vector<DiffHunk> unifiedDiff(const std::vector<std::string>& from,
                                  const std::vector<std::string>& to, int context = 3,
                                  long long maxCells = 4000000);

// "@@ -3,5 +3,6 @@" for a hunk, with positions from 1 as diff writes them.
std::string hunkHeader(const DiffHunk& hunk);

}  // namespace zrtool
