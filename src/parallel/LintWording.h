// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "parallel/BlockPass.h"
#include "parallel/RecipeRows.h"

// The words in which findings name rows and explain what the rules did. A
// finding never says what to write: edits are offered only as fixes that
// were applied to a copy of the rows and read again (advice/StepAdvice.h).
namespace zrparallel {

// The row type of a kind as the product writes it ("Start Parallel");
// "row" for a kind without a type of its own.
const char* rowTypeName(RowKind kind);

// "operation" or "unit procedure", for the items of a level.
const char* itemName(RowKind itemKind);

// What a hidden structure row of that kind fails to do, such as "opens no
// block".
const char* hiddenEffect(RowKind kind);

// The seven row types, for a message: "Unit Procedure, Operation, ...".
std::string allRowTypeNames();

// The row type that `type` most likely misspells, by the rule of the tool's
// suggestions (zrsuggest::nearestNames): the first of the nearest when one
// is close enough; empty when none is.
std::string nearestRowTypeName(const std::string& type);

// The first row after `index` that is not hidden; -1 when there is none.
int followingVisibleRow(const RecipeRows& rows, int index);

// Why a block is replaced or added again: how blocks nest at the level.
const char* nestingRule(const BlockLevel& level);

// Why an item's series did not end at the row after it (of kind `next`;
// `Hidden` when no visible row follows): which rows end a series.
std::string seriesEndRule(const BlockLevel& level, RowKind next);

// The message with its explanation as a second sentence: "first. Second".
std::string withReason(const std::string& message, const std::string& reason);

}  // namespace zrparallel
