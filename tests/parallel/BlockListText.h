// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <initializer_list>
#include <string>

#include "ask/AnswerNotation.h"
#include "foundation/Array.h"

namespace zrtest {

// Block lists written as in the worked examples, as the answers write them:
// a series "[1, 2]", a block "{[1, 2], [3]}", a list of blocks "{[1], [2]},
// {[4]}", and "empty" for a list without blocks.
inline std::string seriesText(const Array<long>& series) {
    return zrask::formatSeries(series);
}

inline std::string blockText(const Array<Array<long>>& block) {
    return zrask::formatBlock(block);
}

inline std::string blockListText(const Array<Array<Array<long>>>& list) {
    return zrask::formatBlockList(list);
}

// A series, block or list built from IDs, for handing to the queries.
inline Array<long> seriesOf(std::initializer_list<long> ids) {
    Array<long> series;
    for (long id : ids) {
        series.add(id);
    }
    return series;
}

inline Array<Array<long>> blockOf(std::initializer_list<Array<long>> series) {
    Array<Array<long>> block;
    for (const Array<long>& one : series) {
        block.add(one);
    }
    return block;
}

}  // namespace zrtest
