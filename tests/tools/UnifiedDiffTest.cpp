// SPDX-License-Identifier: Apache-2.0
// Line differences in hunks, as a unified diff shows them.
#include "UnifiedDiff.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> linesOf(const std::string& letters) {
    std::vector<std::string> lines;
    for (char c : letters) {
        lines.emplace_back(1, c);
    }
    return lines;
}

// "@@ -1,3 +1,3 @@ a -b +x c" for each hunk, a line as its op and text.
std::string diffText(const std::string& from, const std::string& to, long long maxCells) {
    const std::vector<std::string> a = linesOf(from);
    const std::vector<std::string> b = linesOf(to);
    std::string text;
    for (const zrtool::DiffHunk& hunk : zrtool::unifiedDiff(a, b, 1, maxCells)) {
        text += (text.empty() ? "" : " | ") + zrtool::hunkHeader(hunk);
        for (const zrtool::DiffLine& line : hunk.lines) {
            const std::vector<std::string>& side = line.op == '-' ? a : b;
            text += std::string(" ") + (line.op == ' ' ? "" : std::string(1, line.op)) +
                    side[static_cast<size_t>(line.index)];
        }
    }
    return text;
}

TEST(UnifiedDiff, GivesHunksWithTheirContextAndPositions) {
    const struct {
        const char* from;
        const char* to;
        const char* hunks;
    } cases[] = {
        {"abc", "abc", ""},
        {"", "", ""},
        {"", "ab", "@@ -0,0 +1,2 @@ +a +b"},
        {"ab", "", "@@ -1,2 +0,0 @@ -a -b"},
        {"abcde", "abXcde", "@@ -2,2 +2,3 @@ b +X c"},
        {"abcde", "bcde", "@@ -1,2 +1,1 @@ -a b"},
        {"abcde", "abcdY", "@@ -4,2 +4,2 @@ d -e +Y"},
        // Changes near each other share a hunk; far apart, each has its own.
        {"abcdefgh", "aBcDefgh", "@@ -1,5 +1,5 @@ a -b +B c -d +D e"},
        {"abcdefghij", "aBcdefghiJ", "@@ -1,3 +1,3 @@ a -b +B c | @@ -9,2 +9,2 @@ i -j +J"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(diffText(c.from, c.to, 1000), c.hunks);
    }
}

TEST(UnifiedDiff, ABigMiddleIsShownRemovedAndAddedWhole) {
    // Common ends are still found; only the middle between them is replaced.
    EXPECT_EQ(diffText("abXcYde", "abZcWde", 1), "@@ -2,5 +2,5 @@ b -X -c -Y +Z +c +W d");
    EXPECT_EQ(diffText("abXcYde", "abZcWde", 1000), "@@ -2,5 +2,5 @@ b -X +Z c -Y +W d");
}

}  // namespace
