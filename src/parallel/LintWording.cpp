#include "parallel/LintWording.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace zrparallel {

namespace {

const char* const kRowTypeNames[] = {"Unit Procedure", "Operation", "Start Parallel", "Series",
                                     "End Parallel",   "Start Or",  "End Or"};

char folded(char ch) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
}

// The number of single-letter edits between the texts, ignoring case, or
// `limit` + 1 as soon as it is known to exceed `limit`.
size_t editDistance(const std::string& a, const std::string& b, size_t limit) {
    const size_t longer = std::max(a.size(), b.size());
    if (longer - std::min(a.size(), b.size()) > limit) {
        return limit + 1;
    }
    std::vector<size_t> previous(b.size() + 1);
    std::vector<size_t> current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        size_t best = current[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = previous[j - 1] + (folded(a[i - 1]) == folded(b[j - 1]) ? 0 : 1);
            current[j] = std::min({change, previous[j] + 1, current[j - 1] + 1});
            best = std::min(best, current[j]);
        }
        if (best > limit) {
            return limit + 1;
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

}  // namespace

const char* rowTypeName(RowKind kind) {
    const CString& name = zrrows::typeNameOf(kind);
    return name.IsEmpty() ? "row" : name.GetString();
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
        default:
            return "ends no series";
    }
}

std::string allRowTypeNames() {
    std::string text;
    for (const char* name : kRowTypeNames) {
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
        const size_t limit = candidate.size() / 3;
        const size_t distance = editDistance(type, candidate, limit);
        if (distance <= limit && (nearest == nullptr || distance < best)) {
            nearest = name;
            best = distance;
        }
    }
    return nearest;
}

int followingVisibleRow(const RecipeRows& rows, int index) {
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
    return reason.empty() ? message : message + ". " + reason;
}

}  // namespace zrparallel
