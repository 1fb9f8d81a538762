// SPDX-License-Identifier: Apache-2.0
#include "chart/RowTypes.h"

#include "recipe/RowKind.h"

namespace zrchart {

// Gives the spelled names of row types, for node kinds and for free text, taking each spelling
// from zrrows::typeNameOf. The list is built on the first call and shared by later ones.
const std::vector<std::string>& rowTypeNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const zrrows::RowKind kind : zrrows::kNamedKinds) {
            list.push_back(zrrows::typeNameOf(kind).str());
        }
        return list;
    }();
    return names;
}

const std::string& usualTypeOf(NodeKind kind) {
    using zrrows::RowKind;
    // Branches and plain rows fall through to Other, so their callers need a type of their own.
    const RowKind row = kind == NodeKind::ParallelBlock   ? RowKind::StartParallel
                        : kind == NodeKind::OrBlock       ? RowKind::StartOr
                        : kind == NodeKind::Operation     ? RowKind::Operation
                        : kind == NodeKind::UnitProcedure ? RowKind::UnitProcedure
                                                          : RowKind::Other;
    return zrrows::typeNameOf(row).str();
}

std::string rowTypeNamed(const std::string& type) {
    // Going through the kind evens out the case: "operation" gives "Operation".
    return zrrows::typeNameOf(zrrows::kindOfType(CString(type))).str();
}

}  // namespace zrchart
