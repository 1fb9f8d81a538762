// SPDX-License-Identifier: Apache-2.0
#include "advice/RowEdit.h"

#include <algorithm>

namespace zradvice {

// Turns an edit, held as hunks in row order, into the rows it leaves, a short sentence about it,
// and the change list and diff of a fix. Hunks hold indices from 0 into the rows before the edit,
// while text and change lists count from 1. Positions after the edit come from summing what
// earlier hunks add and remove, so these functions rely on hunks that are sorted and do not
// overlap. For the diff, describeEdit has the hunks gathered into groups and each group printed
// with its context.
int RowEdit::firstTouched() const {
    return hunks.empty() ? 0 : hunks.front().at;
}

// The end is exclusive, so a lone insertion at index 4 gives 4 for both ends: it touches a place
// but no existing row.
int RowEdit::endTouched() const {
    return hunks.empty() ? 0 : hunks.back().at + hunks.back().removeCount;
}

EditedRange applyEdit(const std::vector<StoredRow>& rows, int begin, int end, const RowEdit& edit) {
    EditedRange range;
    range.rows.reserve(static_cast<size_t>(end - begin) + 4);
    range.origin.reserve(range.rows.capacity());
    int index = begin;
    // Copies untouched rows up to the next hunk and records where each came from, which keeps rows
    // and origin the same length.
    const auto keepUpTo = [&](int stop) {
        for (; index < stop; ++index) {
            range.rows.push_back(rows[static_cast<size_t>(index)]);
            range.origin.push_back(index - begin);
        }
    };
    for (const Hunk& hunk : edit.hunks) {
        keepUpTo(hunk.at);
        if (hunk.adds) {
            range.rows.push_back(hunk.added);
            // addedFrom counts from the start of all rows, origin from begin: with begin 10, a row
            // moved from index 13 gets origin 3.
            range.origin.push_back(hunk.addedFrom >= 0 ? hunk.addedFrom - begin : -1);
        }
        // Stepping over the removed rows is what drops them; a pure insertion leaves index where
        // it was, so the row there follows the added one.
        index = hunk.at + hunk.removeCount;
    }
    keepUpTo(end);
    return range;
}

// Walks the hunks before the index and sums their net growth. With one hunk at 4 that removes two
// rows and adds one, index 3 stays 3, index 5 becomes 4 and index 6 becomes 5.
int indexAfter(const RowEdit& edit, int index) {
    int shift = 0;
    for (const Hunk& hunk : edit.hunks) {
        if (index < hunk.at) {
            break;
        }
        if (index < hunk.at + hunk.removeCount) {
            return hunk.at + shift;
        }
        shift += hunk.addedCount() - hunk.removeCount;
    }
    return index + shift;
}

std::string rowText(const StoredRow& row) {
    std::string text = row.type.empty() ? std::string("(no type)") : row.type;
    // An ID of -1 means the row has none, so nothing is printed for it.
    if (row.id != -1) {
        text += " " + std::to_string(row.id);
    }
    if (row.hidden) {
        text += " (hidden)";
    }
    return text;
}

namespace {

std::string rowNumber(int index) {
    return std::to_string(index + 1);
}

// The words for a row named in an edit: "the End Parallel at row 9".
std::string named(const std::vector<StoredRow>& rows, int index) {
    const StoredRow& row = rows[static_cast<size_t>(index)];
    return "the " + std::string(row.hidden ? "hidden " : "") + row.type + " at row " +
           rowNumber(index);
}

std::string placeWords(const std::vector<StoredRow>& rows, int at) {
    // An index equal to the row count is the place past the end, where no row can be named: with
    // nine rows, index 9 reads "after row 9".
    return at < static_cast<int>(rows.size()) ? "before row " + rowNumber(at)
                                              : "after row " + rowNumber(at - 1);
}

std::string deleteWords(const std::vector<StoredRow>& rows, const RowEdit& edit) {
    std::vector<int> removed;
    for (const Hunk& hunk : edit.hunks) {
        for (int r = 0; r < hunk.removeCount; ++r) {
            removed.push_back(hunk.at + r);
        }
    }
    std::string text = "delete";
    for (size_t i = 0; i < removed.size(); ++i) {
        text += (i == 0 ? " " : i + 1 == removed.size() ? " and " : ", ") + named(rows, removed[i]);
    }
    return text;
}

std::string moveWords(const std::vector<StoredRow>& rows, const RowEdit& edit) {
    // Hunks stand in row order, so a move upwards has the adding hunk first and a move downwards
    // the removing one. The removal count tells them apart.
    const Hunk& take = edit.hunks[0].removeCount > 0 ? edit.hunks[0] : edit.hunks[1];
    const Hunk& put = edit.hunks[0].removeCount > 0 ? edit.hunks[1] : edit.hunks[0];
    return "move " + rowText(rows[static_cast<size_t>(take.at)]) + " from row " +
           rowNumber(take.at) + " to " + placeWords(rows, put.at);
}

}  // namespace

// Needs at least one hunk, and two for a move. Row numbers are those before the edit.
std::string editSummary(const std::vector<StoredRow>& rows, const RowEdit& edit) {
    const Hunk& first = edit.hunks.front();
    switch (edit.verb) {
        case RowEdit::Verb::Insert:
            return "insert " + first.added.type + " " + placeWords(rows, first.at);
        case RowEdit::Verb::Delete:
            return deleteWords(rows, edit);
        case RowEdit::Verb::Retype:
            return "retype row " + rowNumber(first.at) + " from \"" +
                   rows[static_cast<size_t>(first.at)].type + "\" to " + first.added.type;
        case RowEdit::Verb::Show:
            return "show " + named(rows, first.at);
        case RowEdit::Verb::Move:
            return moveWords(rows, edit);
        default:
            // The closing row goes in before the last hunk's index, hence after the row preceding
            // it. Hunks at 3 and 6 enclose rows 4 to 6 and read "before row 4" and "after row 6".
            return "insert Start Parallel before row " + rowNumber(first.at) +
                   " and End Parallel after row " + rowNumber(edit.hunks.back().at - 1);
    }
}

namespace {

// The index after the edit of the first row that the hunk adds, or of the
// row after its place when it adds none.
int afterStart(const RowEdit& edit, size_t h) {
    int shift = 0;
    for (size_t i = 0; i < h; ++i) {
        shift += edit.hunks[i].addedCount() - edit.hunks[i].removeCount;
    }
    return edit.hunks[h].at + shift;
}

// The index is one before the edit for a removal and one after it for an addition; applyFix reads
// the numbers back the same way.
CRowChange change(CRowChange::Op op, int index, const StoredRow& row) {
    CRowChange one;
    one.op = op;
    one.row = index + 1;
    one.type = row.type;
    one.id = row.id;
    one.hidden = row.hidden;
    return one;
}

// Appends "OP POSITION TYPE[ ID][ (hidden)]\n" to the diff.
void appendDiffLine(std::string& diff, char op, int index, const StoredRow& row) {
    diff += op;
    diff += std::to_string(index + 1);
    diff += ' ';
    diff += rowText(row);
    diff += '\n';
}

// The hunks whose context rows touch or overlap, as one group each.
std::vector<std::pair<size_t, size_t>> hunkGroups(const RowEdit& edit) {
    std::vector<std::pair<size_t, size_t>> groups;
    for (size_t i = 0; i < edit.hunks.size(); ++i) {
        // Each hunk shows one context row on either side, so a gap of two rows is used up by both
        // contexts. A hunk removing index 3 joins one at 6, but not one at 7.
        const bool joins =
            !groups.empty() &&
            edit.hunks[i].at - (edit.hunks[i - 1].at + edit.hunks[i - 1].removeCount) <= 2;
        if (joins) {
            groups.back().second = i + 1;
        } else {
            groups.emplace_back(i, i + 1);
        }
    }
    return groups;
}

// One "@@" group of the diff: a row of context, the hunks with the rows
// between them, a row of context.
std::string diffGroup(const std::vector<StoredRow>& rows, const RowEdit& edit, size_t first,
                      size_t last) {
    const int rowCount = static_cast<int>(rows.size());
    const int from = std::max(edit.hunks[first].at - 1, 0);
    const int to =
        std::min(edit.hunks[last - 1].at + edit.hunks[last - 1].removeCount + 1, rowCount);
    // When the group starts at index 0 there is no context row before it. A row inserted there
    // must be numbered from its own place, 0, whereas indexAfter would give 1, the new place of
    // the row it pushes down.
    const int afterFrom =
        from < edit.hunks[first].at ? indexAfter(edit, from) : afterStart(edit, first);
    std::string body;
    body.reserve(static_cast<size_t>(to - from + 2) * 24);
    int before = from;
    int after = afterFrom;
    int removed = 0;
    int added = 0;
    for (size_t h = first; h < last; ++h) {
        const Hunk& hunk = edit.hunks[h];
        // Both counters move on for a context row, only before for a removed one and only after
        // for an added one. Removed lines thus carry old numbers, context and added lines new
        // ones.
        for (; before < hunk.at; ++before, ++after) {
            appendDiffLine(body, ' ', after, rows[static_cast<size_t>(before)]);
        }
        for (int r = 0; r < hunk.removeCount; ++r, ++before, ++removed) {
            appendDiffLine(body, '-', before, rows[static_cast<size_t>(before)]);
        }
        if (hunk.adds) {
            appendDiffLine(body, '+', after++, hunk.added);
            ++added;
        }
    }
    for (; before < to; ++before, ++after) {
        appendDiffLine(body, ' ', after, rows[static_cast<size_t>(before)]);
    }
    // Rows of the old range that survive; with the added ones they give the length of the new
    // range in the header.
    const int kept = (to - from) - removed;
    return "@@ -" + std::to_string(from + 1) + "," + std::to_string(to - from) + " +" +
           std::to_string(afterFrom + 1) + "," + std::to_string(kept + added) + " @@\n" + body;
}

}  // namespace

void describeEdit(const std::vector<StoredRow>& rows, const RowEdit& edit, CRowFix& fix) {
    int count = 0;
    for (const Hunk& hunk : edit.hunks) {
        count += hunk.removeCount + hunk.addedCount();
    }
    // Room for every change at once: the array grows by a fixed step.
    fix.changes = Array<CRowChange>(count);
    // All removals precede the additions, and each run is in ascending order, since applyFix
    // places additions in the order it meets them.
    for (const Hunk& hunk : edit.hunks) {
        for (int r = 0; r < hunk.removeCount; ++r) {
            fix.changes.add(change(CRowChange::Op::Remove, hunk.at + r,
                                   rows[static_cast<size_t>(hunk.at) + static_cast<size_t>(r)]));
        }
    }
    for (size_t h = 0; h < edit.hunks.size(); ++h) {
        const Hunk& hunk = edit.hunks[h];
        const int at = afterStart(edit, h);
        if (hunk.adds) {
            fix.changes.add(change(CRowChange::Op::Add, at, hunk.added));
        }
    }
    std::string diff;
    for (const auto& group : hunkGroups(edit)) {
        diff += diffGroup(rows, edit, group.first, group.second);
    }
    fix.diff = std::move(diff);
}

}  // namespace zradvice
