#pragma once

#include <initializer_list>
#include <string>

#include "foundation/Array.h"

namespace zrtest {

// Block lists written as in the worked examples: a series "[1, 2]", a block
// "{[1, 2], [3]}", a list of blocks "{[1], [2]}, {[4]}", and "empty" for a
// list without blocks.
inline std::string seriesText(const Array<long>& series) {
    std::string text = "[";
    for (int i = 0; i < series.getSize(); ++i) {
        text += (i > 0 ? ", " : "") + std::to_string(series[i]);
    }
    return text + "]";
}

inline std::string blockText(const Array<Array<long>>& block) {
    std::string text = "{";
    for (int s = 0; s < block.getSize(); ++s) {
        text += (s > 0 ? ", " : "") + seriesText(block[s]);
    }
    return text + "}";
}

inline std::string blockListText(const Array<Array<Array<long>>>& list) {
    if (list.getSize() == 0) {
        return "empty";
    }
    std::string text;
    for (int b = 0; b < list.getSize(); ++b) {
        text += (b > 0 ? ", " : "") + blockText(list[b]);
    }
    return text;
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
