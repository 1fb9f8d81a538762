// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "ZRSharedClasses.h"

// The parallel pairs that one chart has and another lacks, found without
// listing every pair of either: a nesting of blocks 100,000 deep has five
// billion pairs, two branches of 4,000 operations sixteen million.
namespace zrtool {

// Two items of one kind that the chart runs side by side, the lower ID first.
struct ParallelPair {
    zrchart::NodeKind kind = zrchart::NodeKind::Operation;
    long first = 0;
    long second = 0;
};

// "operation 1 | operation 2", "unit procedure 7 | unit procedure 8".
std::string pairText(const ParallelPair& pair);

// The pairs of `from`'s chart that `to`'s lacks. A chart's pairs are those
// of each item named by ID (its first place in row order) with each item of
// its kind that runs in parallel with it and has a higher ID; they are given
// in the order of the first item's place, then of the second's first place
// beside it. The charts are matched from the step down, identical subtrees
// at once; only items of `from` that the matching leaves out can end a pair
// that `to` lacks (with items of the IDs that stand twice, whose first place
// may move), so only their pairs are looked at, each in both charts. Time
// about the rows plus those pairs, memory about the rows plus the answer.
std::vector<ParallelPair> pairsMissingFrom(const zrchart::RecipeTree& from,
                                           const zrchart::RecipeTree& to);

}  // namespace zrtool
