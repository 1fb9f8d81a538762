#pragma once

#include <string>

/// @file
/// How a recipe tree departs from the rows as written.

namespace zrchart {

/// A row that the tree reads other than as written: a structure row that is
/// ignored, a branch that no "Series" row opens, a block that no row of its
/// own closes. Each has a code of its own, all starting with "chart-".
struct ChartDeparture {
    /// Position of the row (1-based, in text order, hidden rows counted).
    int row = 0;
    /// For a block closed without a row of its own, the position of the row
    /// that closed it (an outer "End Parallel"), or of the last row when the
    /// end of the rows closed it; else equal to `row`.
    int endRow = 0;
    /// The row's type as written, and its ID.
    std::string type;
    long id = -1;
    /// One of the codes listed with RecipeTree::fromRows.
    std::string code;
    /// What the tree did with the row, worded for a process engineer.
    std::string message;
    /// What to write instead, so that the rows say what the tree reads.
    std::string hint;
};

}  // namespace zrchart
