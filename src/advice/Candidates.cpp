// SPDX-License-Identifier: Apache-2.0
#include "advice/Candidates.h"

#include <algorithm>
#include <string>

#include "parallel/LintWording.h"
#include "parallel/RecipeRows.h"

namespace zradvice {

namespace {

using zrparallel::RowKind;

// Turns one finding into the edits to try for it, each a RowEdit made of hunks, and leaves the
// rows themselves as they are. candidateEdits changes the finding's 1-based rows into clamped
// indexes, takes the edits that suit the finding's code from addCodeEdits, adds inserts, deletes
// and shows around the same rows from addNearbyEdits, and then drops repeats. The hunks of an edit
// stand in rising order, and their places count in the unedited rows, so a later hunk is not
// shifted for an earlier one.
RowKind typeKind(const StoredRow& row) {
    return zrparallel::kindOfType(CString(row.type));
}

// An index out of range gives false, so callers can pass the -1 of nextVisible straight in.
bool isVisibleStructure(const std::vector<StoredRow>& rows, int index) {
    return index >= 0 && index < static_cast<int>(rows.size()) &&
           !rows[static_cast<size_t>(index)].hidden &&
           zrparallel::isStructureKind(typeKind(rows[static_cast<size_t>(index)]));
}

// The new row is visible and has the ID -1, which stands for no ID.
StoredRow structureRow(const char* type) {
    return StoredRow{type, -1, false};
}

// Removes nothing, so an index equal to the row count appends the row.
RowEdit insertRow(int at, const char* type) {
    RowEdit edit;
    edit.verb = RowEdit::Verb::Insert;
    edit.hunks.push_back(adding(at, 0, structureRow(type)));
    return edit;
}

// Neighbouring rows share one hunk. {7, 3, 4, 3} is sorted and thinned to 3, 4, 7 and gives two
// hunks: two rows at 3 and one at 7. Without the thinning, the second 3 would start a hunk of its
// own for a row already taken out.
RowEdit deleteRows(std::vector<int> indexes) {
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    RowEdit edit;
    edit.verb = RowEdit::Verb::Delete;
    for (const int index : indexes) {
        if (!edit.hunks.empty() && edit.hunks.back().at + edit.hunks.back().removeCount == index) {
            ++edit.hunks.back().removeCount;
        } else {
            edit.hunks.push_back(removing(index, 1));
        }
    }
    return edit;
}

RowEdit replaceRow(RowEdit::Verb verb, int index, StoredRow row) {
    RowEdit edit;
    edit.verb = verb;
    edit.hunks.push_back(adding(index, 1, std::move(row), index));
    return edit;
}

// Works on a copy of the row, so its ID and hidden flag are kept and the type alone changes.
RowEdit retypeRow(const std::vector<StoredRow>& rows, int index, const std::string& type) {
    StoredRow row = rows[static_cast<size_t>(index)];
    row.type = type;
    return replaceRow(RowEdit::Verb::Retype, index, row);
}

RowEdit showRow(const std::vector<StoredRow>& rows, int index) {
    StoredRow row = rows[static_cast<size_t>(index)];
    row.hidden = false;
    return replaceRow(RowEdit::Verb::Show, index, row);
}

// The row at `from` taken out and put in before the row at `to`.
RowEdit moveRow(const std::vector<StoredRow>& rows, int from, int to) {
    RowEdit edit;
    edit.verb = RowEdit::Verb::Move;
    const Hunk take = removing(from, 1);
    const Hunk put = adding(to, 0, rows[static_cast<size_t>(from)], from);
    // The hunk with the lower place goes first. Moving row 5 before row 2 puts at 2 and then takes
    // at 5; moving row 2 before row 5 takes at 2 and then puts at 5, still counted as if row 2
    // were there.
    if (to < from) {
        edit.hunks = {put, take};
    } else {
        edit.hunks = {take, put};
    }
    return edit;
}

// Start Parallel before the row at `first`, End Parallel after the one at
// `last`.
RowEdit wrapInBlock(int first, int last) {
    RowEdit edit;
    edit.verb = RowEdit::Verb::Wrap;
    edit.hunks.push_back(adding(first, 0, structureRow("Start Parallel")));
    edit.hunks.push_back(adding(last + 1, 0, structureRow("End Parallel")));
    return edit;
}

// The row at the index itself is not looked at; -1 means that no visible row comes before it.
int previousVisible(const std::vector<StoredRow>& rows, int index) {
    for (int at = index - 1; at >= 0; --at) {
        if (!rows[static_cast<size_t>(at)].hidden) {
            return at;
        }
    }
    return -1;
}

int nextVisible(const std::vector<StoredRow>& rows, int index) {
    for (int at = index + 1; at < static_cast<int>(rows.size()); ++at) {
        if (!rows[static_cast<size_t>(at)].hidden) {
            return at;
        }
    }
    return -1;
}

// The block that the row at the index opens or closes, or -1.
int blockOfRow(const zrchart::RecipeTree& tree, int index) {
    for (int at = 0; at < tree.size(); ++at) {
        const zrchart::ChartNode& node = tree.node(at);
        // The tree counts rows from 1 and the stored rows from 0, hence the index + 1 on both
        // ends.
        if (zrchart::isBlock(node.kind) && (node.row == index + 1 || node.endRow == index + 1)) {
            return at;
        }
    }
    return -1;
}

// The visible "Start Parallel" that the "End Parallel" at the index closes,
// counting visible block rows plainly; -1 when none.
int matchingStart(const std::vector<StoredRow>& rows, int endIndex) {
    int depth = 0;
    for (int at = endIndex - 1; at >= 0; --at) {
        if (rows[static_cast<size_t>(at)].hidden) {
            continue;
        }
        const RowKind kind = typeKind(rows[static_cast<size_t>(at)]);
        if (kind == RowKind::EndParallel) {
            ++depth;
        } else if (kind == RowKind::StartParallel && depth-- == 0) {
            return at;
        }
    }
    return -1;
}

// Inserts of each structure row that ends or opens a branch or a block, at
// each place, and deletes or shows of the structure rows at `touch`.
void addNearbyEdits(const std::vector<StoredRow>& rows, const std::vector<int>& places,
                    const std::vector<int>& touch, std::vector<RowEdit>& edits) {
    const int rowCount = static_cast<int>(rows.size());
    for (const int at : places) {
        // A place equal to the row count is allowed, since an insert there appends; a touched row
        // must exist.
        if (at < 0 || at > rowCount) {
            continue;
        }
        for (const char* type : {"Series", "End Or", "End Parallel"}) {
            edits.push_back(insertRow(at, type));
        }
    }
    for (const int at : touch) {
        // This keeps items and rows of other types from being deleted. The kind comes from the
        // type alone, so a hidden structure row passes too and gets both a show and a delete.
        if (at < 0 || at >= rowCount ||
            !zrparallel::isStructureKind(typeKind(rows[static_cast<size_t>(at)]))) {
            continue;
        }
        if (rows[static_cast<size_t>(at)].hidden) {
            edits.push_back(showRow(rows, at));
        }
        edits.push_back(deleteRows({at}));
    }
}

// The block's own rows: its Start Parallel, its End Parallel, and the
// structure rows between them at its own depth when `withSeries`.
std::vector<int> blockRows(const std::vector<StoredRow>& rows, int start, int end,
                           bool withSeries) {
    std::vector<int> own{start, end};
    int depth = 0;
    for (int at = start + 1; at < end && withSeries; ++at) {
        const RowKind kind = rows[static_cast<size_t>(at)].hidden
                                 ? RowKind::Hidden
                                 : typeKind(rows[static_cast<size_t>(at)]);
        // A nested Start Parallel raises the depth to 1, so the rows of that block are passed over
        // until its End Parallel brings it back to 0. Or blocks do not count towards the depth, so
        // their rows are taken along with the block's Series rows. Hidden rows change nothing.
        depth += kind == RowKind::StartParallel ? 1 : kind == RowKind::EndParallel ? -1 : 0;
        if (depth == 0 &&
            (kind == RowKind::Series || kind == RowKind::StartOr || kind == RowKind::EndOr)) {
            own.push_back(at);
        }
    }
    return own;
}

void addCodeEdits(const std::vector<StoredRow>& rows, const zrchart::RecipeTree& tree,
                  const CRowFinding& finding, int row, int end, std::vector<RowEdit>& edits) {
    const std::string code = finding.code.str();
    if (code == "item-outside-series") {
        const int before = previousVisible(rows, row);
        // The item is moved in front of the block it follows, and so needs the block's visible
        // start; without one, just the nearby edits remain.
        if (before >= 0 && typeKind(rows[static_cast<size_t>(before)]) == RowKind::EndParallel) {
            const int start = matchingStart(rows, before);
            if (start >= 0) {
                edits.push_back(moveRow(rows, row, start));
            }
        }
    } else if (code == "unclosed-block") {
        // Closes the block after the last row of all; the nearby inserts offer End Parallel closer
        // to the finding.
        edits.push_back(insertRow(static_cast<int>(rows.size()), "End Parallel"));
    } else if (code == "empty-block" || code == "single-branch-block") {
        if (isVisibleStructure(rows, row) && isVisibleStructure(rows, end)) {
            // For a block on indexes 2 to 6 with a Series at 4, the first edit deletes 2, 4 and 6
            // and the second 2 and 6. With nothing between to delete, both are the same edit and
            // the second is dropped later.
            edits.push_back(deleteRows(blockRows(rows, row, end, true)));
            edits.push_back(deleteRows({row, end}));
        }
    } else if (code == "or-outside-parallel") {
        // The Or block's own rows, from either of them.
        const int block = blockOfRow(tree, row);
        // A block without a closing row has no end to wrap or delete, and its end index would come
        // out below 0. With rows 3 to 5 the indexes are 2 and 4, and the wrap adds its rows before
        // index 2 and before index 5.
        if (block >= 0 && tree.node(block).endRow > 0) {
            const int start = tree.node(block).row - 1;
            edits.push_back(wrapInBlock(start, tree.node(block).endRow - 1));
            edits.push_back(deleteRows({start, tree.node(block).endRow - 1}));
        }
    } else if (code == "empty-branch") {
        // The branch ends where the next one opens: without that row, the
        // branch's rows join the next branch.
        const int opener = typeKind(rows[static_cast<size_t>(row)]) == RowKind::Series
                               ? row
                               : nextVisible(rows, row);
        if (isVisibleStructure(rows, opener)) {
            edits.push_back(deleteRows({opener}));
        }
    } else if (code == "unknown-row-type") {
        const std::string nearest =
            zrparallel::nearestRowTypeName(rows[static_cast<size_t>(row)].type);
        if (!nearest.empty()) {
            edits.push_back(retypeRow(rows, row, nearest));
        }
    }
}

// Compares what the edits do to the rows and leaves out the verb, so two edits with equal hunks
// count as one even when they are named differently.
bool sameEdit(const RowEdit& a, const RowEdit& b) {
    if (a.hunks.size() != b.hunks.size()) {
        return false;
    }
    for (size_t h = 0; h < a.hunks.size(); ++h) {
        const Hunk& x = a.hunks[h];
        const Hunk& y = b.hunks[h];
        if (x.at != y.at || x.removeCount != y.removeCount || x.adds != y.adds) {
            return false;
        }
        if (x.adds && (x.added.type != y.added.type || x.added.id != y.added.id ||
                       x.added.hidden != y.added.hidden)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<RowEdit> candidateEdits(const std::vector<StoredRow>& rows,
                                    const zrchart::RecipeTree& tree, const CRowFinding& finding) {
    const std::string code = finding.code.str();
    std::vector<RowEdit> edits;
    // Room for the largest case: five places with three inserts each, two touched rows with two
    // edits each, and two edits for the code make 15 + 4 + 2 = 21.
    edits.reserve(24);
    if (code == "duplicate-id" || rows.empty()) {
        return edits;  // only a new ID clears it, and no row edit gives one
    }
    const int last = static_cast<int>(rows.size()) - 1;
    // Clamping keeps both indexes usable when the finding gives no end or a row past the last.
    // With 10 rows, row 4 and endRow 0, the row index is 3 and the end is raised to 3 as well.
    const int row = std::min(std::max(finding.row - 1, 0), last);
    const int end = std::min(std::max(finding.endRow - 1, row), last);
    addCodeEdits(rows, tree, finding, row, end, edits);
    std::vector<int> places{row, row + 1, end, end + 1};
    // Differs from row + 1 when hidden rows follow, and so adds a place after them.
    const int following = nextVisible(rows, row);
    if (following >= 0) {
        places.push_back(following);
    }
    // A finding on one row gives row and row + 1 twice over, and the following row is often row +
    // 1 again.
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    addNearbyEdits(rows, places, row == end ? std::vector<int>{row} : std::vector<int>{row, end},
                   edits);
    // The same edit found twice is tried once, where it was found first.
    std::vector<RowEdit> distinct;
    distinct.reserve(edits.size());
    // The edits made for the code come first in the list, so they win over an equal nearby edit.
    for (RowEdit& edit : edits) {
        const bool repeated =
            std::any_of(distinct.begin(), distinct.end(),
                        [&edit](const RowEdit& kept) { return sameEdit(kept, edit); });
        if (!repeated) {
            distinct.push_back(std::move(edit));
        }
    }
    return distinct;
}

}  // namespace zradvice
