// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <nlohmann/json.hpp>

#include "ZRSharedClasses.h"

// Where an ID stands in a step's parallel blocks, as an operation and as a
// unit procedure, in the form `zrshared where --json` prints.
namespace zrask {

// Each place has "hasRow" and "inParallelBlock"; an item in a block also
// "block", "blockID" (null when no block ID is found), "series" and
// "position" where a series holds it, "parallelSet" (null for none),
// "opensFirstSeries" and "opensLaterSeries", and the operation also
// "previousOperation" (null for none). "description" and
// "blockDescription" are there when the rows have them.
struct ItemPlaces {
    nlohmann::json operation;
    nlohmann::json unitProcedure;
};

// Reads the step's rows and blocks afresh; a read of the store that fails is
// seen only by a ReadFailureWatch of the caller.
ItemPlaces placesOf(long stepID, long id);

}  // namespace zrask
