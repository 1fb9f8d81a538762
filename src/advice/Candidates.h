// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "advice/RowEdit.h"
#include "chart/RecipeTree.h"
#include "parallel/RowFinding.h"

// The edits worth trying for a finding: inserting, deleting, retyping or
// showing one or two structure rows near it, wrapping or unwrapping its
// block, moving the item it names. None of them removes, hides or retypes
// an item or a row of another type: an edit never loses what a row holds.
// Which of them are offered is settled by applying each and reading again.
namespace zradvice {

std::vector<RowEdit> candidateEdits(const std::vector<StoredRow>& rows,
                                    const zrchart::RecipeTree& tree, const CRowFinding& finding);

}  // namespace zradvice
