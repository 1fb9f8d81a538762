#pragma once

#include <string>

#include "foundation/Array.h"

// How answers write the library's series and blocks: a series as "[1, 2]", a
// block as "{[1], [2]}", a block list as its blocks joined by ", ".
namespace zrask {

std::string formatSeries(const Array<long>& series);
std::string formatBlock(const Array<Array<long>>& block);
// "empty" for a list with no blocks.
std::string formatBlockList(const Array<Array<Array<long>>>& list);

}  // namespace zrask
