// SPDX-License-Identifier: Apache-2.0
#include "parallel/LintWording.h"

#include <vector>

#include "chart/RowTypes.h"
#include "foundation/Suggestions.h"

namespace zrparallel {

// Supplies the phrases that finding messages are put together from: row and item names by kind,
// and sentences on what hidden rows, nesting and series ends do. No function here keeps state, so
// they can be called in any order.
const char* rowTypeName(RowKind kind) {
    const CString& name = zrrows::typeNameOf(kind);
    return name.IsEmpty() ? "row" : name.GetString();
}

const char* itemName(RowKind itemKind) {
    return itemKind == RowKind::UnitProcedure ? "unit procedure" : "operation";
}

// The default also takes every kind without a case of its own, so a kind added later reads "ends
// no series" until it gets one.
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
        default:
            return "ends no series";
    }
}

std::string allRowTypeNames() {
    std::string text;
    for (const std::string& name : zrchart::rowTypeNames()) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

std::string nearestRowTypeName(const std::string& type) {
    const std::vector<std::string> nearest = zrsuggest::nearestNames(type, zrchart::rowTypeNames());
    // front() needs at least one element, so the empty answer is handled first.
    return nearest.empty() ? std::string() : nearest.front();
}

int followingVisibleRow(const RecipeRows& rows, int index) {
    // An index of -1 searches from the first row, and the last row's index gives -1.
    for (int next = index + 1; next < rows.size(); ++next) {
        if (rows.kindAt(next) != RowKind::Hidden) {
            return next;
        }
    }
    return -1;
}

const char* nestingRule(const BlockLevel& level) {
    return level.nestsAfterItem
               ? "A nested block counts only right after an operation of its branch"
               : "Blocks do not nest at unit-procedure level: a Start Parallel inside a block "
                 "replaces the block around it";
}

std::string seriesEndRule(const BlockLevel& level, RowKind next) {
    const std::string item = itemName(level.itemKind);
    const std::string enders = level.nestsAfterItem
                                   ? "Series, End Or, End Parallel or Start Parallel"
                                   : "Series, End Or or End Parallel";
    switch (next) {
        // followingVisibleRow passes over hidden rows, so no row it finds has this kind, which
        // leaves it free to mean that none follows.
        case RowKind::Hidden:
            return "A series is added only when a visible row after its last " + item + " ends it";
        case RowKind::StartOr:
            return "A Start Or never ends the series of the " + item + " before it";
        default:
            break;
    }
    return "A series ends only when the next visible row after its " + item + " is " + enders;
}

std::string withReason(const std::string& message, const std::string& reason) {
    // The message must come without its closing period, because the join adds one.
    return reason.empty() ? message : message + ". " + reason;
}

}  // namespace zrparallel
