// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "foundation/Array.h"

// How answers write the library's series and blocks: a series, or any list
// of IDs, as "[1, 2]", a block as "{[1], [2]}", a block list as its blocks
// joined by ", ".
namespace zrask {

std::string formatSeries(const Array<long>& series);
std::string formatSeries(const std::vector<long>& ids);
std::string formatBlock(const Array<Array<long>>& block);
std::string formatBlock(const std::vector<std::vector<long>>& block);
// "empty" for a list with no blocks.
std::string formatBlockList(const Array<Array<Array<long>>>& list);
std::string formatBlockList(const std::vector<std::vector<std::vector<long>>>& list);

}  // namespace zrask
