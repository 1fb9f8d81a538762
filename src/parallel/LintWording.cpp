/*
 * Supplies the words for findings: names of rows and items, hints on how to write a block or
 * series so that it counts, and a guess at the row type behind a misspelling. The functions keep
 * no state and depend only on their arguments. The guess measures the edit distance to each known
 * name and accepts the closest one within a limit that grows with the name's length. Row indexes
 * come in zero-based and are written one-based.
 */
#include "parallel/LintWording.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace zrparallel {

namespace {

// The order shows in the hint that lists all names, and it settles ties in nearestRowTypeName,
// where the earlier name wins.
const char* const kRowTypeNames[] = {"Unit Procedure", "Operation",    "Start Parallel", "Series",
                                     "End Parallel",   "Start Or",     "End Or"};

// tolower is undefined for negative values other than EOF, which a plain char can hold for letters
// outside ASCII, hence the cast to unsigned char.
char folded(char ch) { return static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); }

// The number of single-letter edits between the texts, ignoring case, or
// `limit` + 1 as soon as it is known to exceed `limit`.
size_t editDistance(const std::string& a, const std::string& b, size_t limit) {
    const size_t longer = std::max(a.size(), b.size());
    // Each letter of difference in length costs at least one edit, so texts too unlike in length
    // are turned down without filling the table.
    if (longer - std::min(a.size(), b.size()) > limit) {
        return limit + 1;
    }
    // Only two rows of the distance table are kept. Position j of a row holds the distance between
    // the letters of a taken so far and the first j letters of b.
    std::vector<size_t> previous(b.size() + 1);
    std::vector<size_t> current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        // With no letters of a taken yet, the first j letters of b cost j insertions.
        previous[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        size_t best = current[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            // The three ways to reach a cell are changing or keeping a letter, dropping one from
            // a, and adding one from b. Swapped neighbours cost two changes, so "Seires" is 2 away
            // from "Series".
            const size_t change = previous[j - 1] + (folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1);
            current[j] = std::min({change, previous[j] + 1, current[j - 1] + 1});
            best = std::min(best, current[j]);
        }
        // The smallest value of a row never falls in later rows, so once it exceeds the limit the
        // final distance must exceed it too.
        if (best > limit) {
            return limit + 1;
        }
        std::swap(previous, current);
    }
    // The last swap left the finished row in previous. The value can still exceed the limit here,
    // so the caller has to compare it.
    return previous[b.size()];
}

}  // namespace

const char* rowTypeName(RowKind kind) {
    switch (kind) {
        case RowKind::StartParallel:
            return "Start Parallel";
        case RowKind::EndParallel:
            return "End Parallel";
        case RowKind::Series:
            return "Series";
        case RowKind::StartOr:
            return "Start Or";
        case RowKind::EndOr:
            return "End Or";
        case RowKind::Operation:
            return "Operation";
        case RowKind::UnitProcedure:
            return "Unit Procedure";
        default:
            return "row";
    }
}

const char* itemName(RowKind itemKind) {
    return itemKind == RowKind::UnitProcedure ? "unit procedure" : "operation";
}

const char* hiddenEffect(RowKind kind) {
    switch (kind) {
        case RowKind::StartParallel:
            return "opens no block";
        case RowKind::EndParallel:
            return "closes no block";
        case RowKind::Series:
            return "neither opens nor ends a series";
        case RowKind::StartOr:
            return "opens no series";
        // Among the structure kinds only End Or is left for this case; noteHidden filters out the
        // other kinds before it asks.
        default:
            return "ends no series";
    }
}

std::string allRowTypeNames() {
    std::string text;
    for (const char* name : kRowTypeNames) {
        // The separator depends on whether anything was written before, so the first name gets
        // none and no comma trails at the end.
        text += (text.empty() ? "" : ", ") + std::string(name);
    }
    return text;
}

const char* nearestRowTypeName(const std::string& type) {
    // A third of a name's letters may differ, so that "Start Paralel" and
    // "Seires" find their names while "Comment" finds none.
    const char* nearest = nullptr;
    size_t best = 0;
    for (const char* name : kRowTypeNames) {
        const std::string candidate(name);
        // Whole-number division: "Series" allows 2 edits and "Start Parallel", with 14 characters,
        // allows 4. The limit belongs to the candidate, not to the text typed.
        const size_t limit = candidate.size() / 3;
        const size_t distance = editDistance(type, candidate, limit);
        // The strict comparison keeps the earlier of two equally close names. The pointer returned
        // refers to a string literal and stays valid for the whole run.
        if (distance <= limit && (nearest == nullptr || distance < best)) {
            nearest = name;
            best = distance;
        }
    }
    return nearest;
}

// The search starts below the given row. For the last row the loop does not run at all, which
// gives -1 as when only hidden rows follow.
int followingVisibleRow(const RecipeRows& rows, int index) {
    for (int next = index + 1; next < rows.size(); ++next) {
        if (rows.kindAt(next) != RowKind::Hidden) {
            return next;
        }
    }
    return -1;
}

std::string nestingHint(const BlockLevel& level, int startIndex) {
    const std::string row = std::to_string(startIndex + 1);
    // nestsAfterItem tells the levels apart: where blocks cannot nest, the advice is to move the
    // items out; where they can, it is to put an operation before the nested block.
    if (!level.nestsAfterItem) {
        return "blocks do not nest at unit-procedure level: write the unit procedures of the "
               "block at row " +
               row + " as branches of the block around it, or as a block after it";
    }
    return "a nested block counts only right after an operation of its branch: write Series and "
           "an operation before the Start Parallel at row " +
           row;
}

std::string seriesEndHint(const BlockLevel& level, RowKind next) {
    const std::string item = itemName(level.itemKind);
    switch (next) {
        case RowKind::Hidden:
            return "close the branch and the block: write End Parallel after the " + item;
        case RowKind::StartOr:
            return "end the branch before the Start Or: write End Or or Series between them";
        case RowKind::StartParallel:
            return "end the branch before the nested block: write Series or End Or between "
                   "them";
        // Operation rows under a unit procedure get in the way only at the level without nesting.
        // At the other level an operation is an ordinary next item, and the general hint after the
        // switch applies.
        case RowKind::Operation:
            if (!level.nestsAfterItem) {
                return "hide the operations of the unit procedure: a unit procedure counts only "
                       "when the next visible row is Series, End Or or End Parallel";
            }
            break;
        default:
            break;
    }
    return "end the branch right after the " + item + ": the next visible row must be Series, "
           "End Or or End Parallel";
}

}  // namespace zrparallel
