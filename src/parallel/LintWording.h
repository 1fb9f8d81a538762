#pragma once

#include <string>

#include "parallel/BlockPass.h"
#include "parallel/RecipeRows.h"

// The words in which findings name rows and say what to write instead.
namespace zrparallel {

// The row type of a kind as the product writes it ("Start Parallel");
// "row" for a kind without a type of its own.
const char* rowTypeName(RowKind kind);

// "operation" or "unit procedure", for the items of a level.
const char* itemName(RowKind itemKind);

// What a hidden structure row of that kind fails to do, such as "opens no
// block".
const char* hiddenEffect(RowKind kind);

// The seven row types, for a hint: "Unit Procedure, Operation, ...".
std::string allRowTypeNames();

// The row type that `type` most likely misspells, when one is close enough
// (a few letters apart, ignoring case); nullptr when none is.
const char* nearestRowTypeName(const std::string& type);

// The first row after `index` that is not hidden; -1 when there is none.
int followingVisibleRow(const RecipeRows& rows, int index);

// How to nest a block so that the rules count it, for a block replaced or
// added again because of the "Start Parallel" row at `startIndex`.
std::string nestingHint(const BlockLevel& level, int startIndex);

// How to end an item's series, when the row after it (of kind `next`;
// `Hidden` when no visible row follows) does not.
std::string seriesEndHint(const BlockLevel& level, RowKind next);

}  // namespace zrparallel
