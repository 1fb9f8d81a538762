#include "parallel/RecipeRows.h"

#include "textrecipe/SharedTextRecipeFunctions.h"

namespace zrparallel {

namespace {

struct NamedKind {
    const char* name;
    int length;
    RowKind kind;
};

constexpr NamedKind kRowTypes[] = {
    {"Operation", 9, RowKind::Operation},
    {"Series", 6, RowKind::Series},
    {"Start Parallel", 14, RowKind::StartParallel},
    {"End Parallel", 12, RowKind::EndParallel},
    {"Unit Procedure", 14, RowKind::UnitProcedure},
    {"Start Or", 8, RowKind::StartOr},
    {"End Or", 6, RowKind::EndOr},
};

}  // namespace

RowKind kindOfType(const CString& type) {
    const int length = type.GetLength();
    for (const NamedKind& named : kRowTypes) {
        if (named.length == length && type.CompareNoCase(named.name) == 0) {
            return named.kind;
        }
    }
    return RowKind::Other;
}

RowKind kindOfRow(const CDataExchangeTextRecipe& row) {
    return row.isHidden() ? RowKind::Hidden : kindOfType(row.getType());
}

std::shared_ptr<const RecipeRows> RecipeRows::read(long stepID) {
    Array<CDataExchangeTextRecipe> rows;
    // A failed read leaves no rows: a recipe with nothing in it.
    CSharedTextRecipeFunctions::readTextRecipeData(stepID, -1, "all", rows);
    return std::make_shared<const RecipeRows>(rows);
}

RecipeRows::RecipeRows(const Array<CDataExchangeTextRecipe>& rows) {
    const int count = rows.getSize();
    m_rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const CDataExchangeTextRecipe& row = rows[i];
        m_rows.push_back({row.getID(), kindOfRow(row)});
    }
}

bool RecipeRows::sameAs(const RecipeRows& other) const {
    if (m_rows.size() != other.m_rows.size()) {
        return false;
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id != other.m_rows[i].id || m_rows[i].kind != other.m_rows[i].kind) {
            return false;
        }
    }
    return true;
}

RowKind RecipeRows::kindOutside(int index) {
    // The read holds no row there: the access goes to an array without the
    // position, which reports it, and the default row it yields has no type.
    const Array<CDataExchangeTextRecipe> noRows;
    return kindOfRow(noRows[index]);
}

}  // namespace zrparallel
