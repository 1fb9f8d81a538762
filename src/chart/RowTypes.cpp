/*
 * Hands out the spellings of the seven row types and matches a given type against them, taking
 * both from the row rules in zrparallel, so that callers and the tree reader agree.
 */
#include "chart/RowTypes.h"

#include "parallel/LintWording.h"
#include "parallel/RecipeRows.h"

namespace zrchart {

const std::vector<std::string>& rowTypeNames() {
    using zrparallel::RowKind;
    // Built on the first call and kept, so the returned reference stays valid between calls.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const RowKind kind : {RowKind::UnitProcedure, RowKind::Operation,
                                   RowKind::StartParallel, RowKind::Series, RowKind::EndParallel,
                                   RowKind::StartOr, RowKind::EndOr}) {
            list.emplace_back(zrparallel::rowTypeName(kind));
        }
        return list;
    }();
    return names;
}

std::string rowTypeNamed(const std::string& type) {
    const zrparallel::RowKind kind = zrparallel::kindOfType(CString(type));
    return kind == zrparallel::RowKind::Other ? std::string() : zrparallel::rowTypeName(kind);
}

}  // namespace zrchart
