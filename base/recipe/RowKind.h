// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>

#include "foundation/BaseExport.h"
#include "mfc/CString.h"

// What a text recipe row is, told from its type by the one classifier that
// every reader of rows shares: the data library as it loads a step, the
// block builders, the recipe tree, lint, the lookups, import and export.
namespace zrrows {

// The part a text recipe row plays. A hidden row plays none, whatever its
// type; a visible row whose type is none of the seven names is `Other`.
enum class RowKind : unsigned char {
    Hidden,
    StartParallel,
    EndParallel,
    Series,
    StartOr,
    EndOr,
    Operation,
    UnitProcedure,
    Other,
};

// Number of kinds, for tables by kind.
constexpr std::size_t kRowKindCount = static_cast<std::size_t>(RowKind::Other) + 1;

// Whether rows of the kind shape the blocks rather than fill them: "Start
// Parallel", "End Parallel", "Series", "Start Or" and "End Or".
inline bool isStructureKind(RowKind kind) {
    return kind == RowKind::StartParallel || kind == RowKind::EndParallel ||
           kind == RowKind::Series || kind == RowKind::StartOr || kind == RowKind::EndOr;
}

// Whether rows of the kind are items of the process: operations and unit
// procedures.
inline bool isItemKind(RowKind kind) {
    return kind == RowKind::Operation || kind == RowKind::UnitProcedure;
}

// The kind that a row type names, compared with the seven names as
// CString::CompareNoCase compares (ASCII letters without regard to case, up
// to the text's first zero); `Other` for any other text. `asNamed` tells
// whether the type is exactly the name as the product writes it.
ZRBASE_API RowKind kindOfType(const CString& type, bool& asNamed);
ZRBASE_API RowKind kindOfType(const CString& type);

// The kind of a row: `Hidden` for a hidden row, else the kind of its type.
inline RowKind kindOfRow(const CString& type, bool hidden) {
    return hidden ? RowKind::Hidden : kindOfType(type);
}

// The row type of a kind as the product writes it ("Start Parallel"); empty
// for `Hidden` and `Other`. The seven names are spelled here only.
ZRBASE_API const CString& typeNameOf(RowKind kind);

// The seven kinds that a type names, in the order "Unit Procedure",
// "Operation", "Start Parallel", "Series", "End Parallel", "Start Or",
// "End Or".
constexpr RowKind kNamedKinds[] = {
    RowKind::UnitProcedure, RowKind::Operation, RowKind::StartParallel, RowKind::Series,
    RowKind::EndParallel,   RowKind::StartOr,   RowKind::EndOr};

}  // namespace zrrows
