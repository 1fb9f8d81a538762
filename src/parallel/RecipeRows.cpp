#include "parallel/RecipeRows.h"

#include <algorithm>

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

char foldedLetter(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Whether the text equals the name without regard to the case of ASCII
// letters, as CString's CompareNoCase has it (up to the text's first zero;
// the names hold none, so the walk never passes it).
bool equalsNoCase(const char* text, const NamedKind& named) {
    for (int i = 0; i < named.length; ++i) {
        if (foldedLetter(text[i]) != foldedLetter(named.name[i])) {
            return false;
        }
    }
    return text[named.length] == '\0';
}

}  // namespace

// Every row of every read is matched here: the first letter rules out most
// names before any is compared in full.
RowKind kindOfType(const CString& type) {
    const char* text = type.GetString();
    const char first = foldedLetter(text[0]);
    for (const NamedKind& named : kRowTypes) {
        if (first == foldedLetter(named.name[0]) && equalsNoCase(text, named)) {
            return named.kind;
        }
    }
    return RowKind::Other;
}

RowKind kindOfRow(const CDataExchangeTextRecipe& row) {
    return row.isHidden() ? RowKind::Hidden : kindOfType(row.getType());
}

namespace {

Array<CDataExchangeTextRecipe> readAllRows(long stepID) {
    Array<CDataExchangeTextRecipe> rows;
    // A failed read leaves no rows: a recipe with nothing in it.
    CSharedTextRecipeFunctions::readTextRecipeData(stepID, -1, "all", rows);
    return rows;
}

}  // namespace

std::shared_ptr<const RecipeRows> RecipeRows::read(long stepID) {
    const Array<CDataExchangeTextRecipe> rows = readAllRows(stepID);
    auto result = std::make_shared<RecipeRows>();
    result->m_rows.reserve(static_cast<size_t>(rows.getSize()));
    for (int i = 0; i < rows.getSize(); ++i) {
        result->m_rows.push_back(entryOf(rows[i]));
    }
    return result;
}

std::shared_ptr<const RecipeRows> RecipeRows::readAgain(
    long stepID, const std::shared_ptr<const RecipeRows>& earlier) {
    const Array<CDataExchangeTextRecipe> rows = readAllRows(stepID);
    const std::vector<Entry>& before = earlier->m_rows;
    const size_t count = static_cast<size_t>(rows.getSize());
    // Compare as the rows are classified; copy only once they differ.
    size_t same = 0;
    while (same < count && same < before.size() &&
           entryOf(rows[static_cast<int>(same)]) == before[same]) {
        ++same;
    }
    if (same == count && count == before.size()) {
        return earlier;
    }
    auto result = std::make_shared<RecipeRows>();
    result->m_rows.reserve(count);
    result->m_rows.assign(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(same));
    for (size_t i = same; i < count; ++i) {
        result->m_rows.push_back(entryOf(rows[static_cast<int>(i)]));
    }
    return result;
}

int RecipeRows::countFrom(RowKind kind, int index) const {
    int count = 0;
    for (size_t i = static_cast<size_t>(std::max(index, 0)); i < m_rows.size(); ++i) {
        count += m_rows[i].kind == kind ? 1 : 0;
    }
    return count;
}

RowKind RecipeRows::kindOutside(int index) {
    // The read holds no row there: the access goes to an array without the
    // position, which reports it, and the default row it yields has no type.
    const Array<CDataExchangeTextRecipe> noRows;
    return kindOfRow(noRows[index]);
}

}  // namespace zrparallel
