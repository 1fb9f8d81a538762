// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <nlohmann/json.hpp>

#include "foundation/Array.h"

// Series, blocks and block lists as nested JSON arrays of IDs.
namespace zrask {

// Each function here turns one level of nesting into a JSON array and leaves its elements to the
// function before it, so order and depth are kept: a block of two series becomes [[102, 103],
// [104]].
inline nlohmann::json seriesJson(const Array<long>& series) {
    // Starting from array() makes an empty series come out as [], where a default json value would
    // stay null.
    nlohmann::json ids = nlohmann::json::array();
    for (int i = 0; i < series.getSize(); ++i) {
        ids.push_back(series[i]);
    }
    return ids;
}

inline nlohmann::json blockJson(const Array<Array<long>>& block) {
    nlohmann::json seriesList = nlohmann::json::array();
    for (int i = 0; i < block.getSize(); ++i) {
        seriesList.push_back(seriesJson(block[i]));
    }
    return seriesList;
}

inline nlohmann::json blockListJson(const Array<Array<Array<long>>>& list) {
    nlohmann::json blocks = nlohmann::json::array();
    for (int i = 0; i < list.getSize(); ++i) {
        blocks.push_back(blockJson(list[i]));
    }
    return blocks;
}

}  // namespace zrask
