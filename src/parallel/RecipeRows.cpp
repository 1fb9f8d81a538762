#include "parallel/RecipeRows.h"

#include <algorithm>
#include <cstring>

#include "textrecipe/SharedTextRecipeFunctions.h"

namespace zrparallel {

namespace {

char foldedLetter(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Whether the first `length` chars of the text equal the name without
// regard to the case of ASCII letters. Stored types mostly have the name's
// own letters, which one plain compare of the whole text settles.
bool sameLetters(const char* text, const char* name, size_t length) {
    if (std::memcmp(text, name, length) == 0) {
        return true;
    }
    for (size_t i = 0; i < length; ++i) {
        if (foldedLetter(text[i]) != foldedLetter(name[i])) {
            return false;
        }
    }
    return true;
}

// The kind named by a text of that length; the length tells the seven names
// apart but for two pairs, so at most two compares are made.
RowKind kindOfText(const char* text, size_t length) {
    switch (length) {
        case 6:
            return sameLetters(text, "Series", 6)   ? RowKind::Series
                   : sameLetters(text, "End Or", 6) ? RowKind::EndOr
                                                    : RowKind::Other;
        case 8:
            return sameLetters(text, "Start Or", 8) ? RowKind::StartOr : RowKind::Other;
        case 9:
            return sameLetters(text, "Operation", 9) ? RowKind::Operation : RowKind::Other;
        case 12:
            return sameLetters(text, "End Parallel", 12) ? RowKind::EndParallel : RowKind::Other;
        case 14:
            return sameLetters(text, "Start Parallel", 14)   ? RowKind::StartParallel
                   : sameLetters(text, "Unit Procedure", 14) ? RowKind::UnitProcedure
                                                             : RowKind::Other;
        default:
            return RowKind::Other;
    }
}

}  // namespace

// Every row of every read is matched here. Types compare as CString's
// CompareNoCase compares them: ASCII letters without regard to case, up to
// the text's first zero.
RowKind kindOfType(const CString& type) {
    const char* text = type.GetString();
    const size_t length = static_cast<size_t>(type.GetLength());
    const RowKind kind = kindOfText(text, length);
    if (kind == RowKind::Other && std::memchr(text, '\0', length) != nullptr) {
        return kindOfText(text, std::strlen(text));
    }
    return kind;
}

RowKind kindOfRow(const CDataExchangeTextRecipe& row) {
    return row.isHidden() ? RowKind::Hidden : kindOfType(row.getType());
}

namespace {

Array<CDataExchangeTextRecipe> readAllRows(long stepID, bool* readOK = nullptr) {
    Array<CDataExchangeTextRecipe> rows;
    // A failed read leaves no rows: a recipe with nothing in it.
    const bool ok = CSharedTextRecipeFunctions::readTextRecipeData(stepID, -1, "all", rows);
    if (readOK != nullptr) {
        *readOK = ok;
    }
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

std::shared_ptr<const RecipeRows> RecipeRows::readWithTypes(long stepID, bool& readOK) {
    const Array<CDataExchangeTextRecipe> rows = readAllRows(stepID, &readOK);
    auto result = std::make_shared<RecipeRows>();
    result->m_rows.reserve(static_cast<size_t>(rows.getSize()));
    result->m_types.reserve(static_cast<size_t>(rows.getSize()));
    for (int i = 0; i < rows.getSize(); ++i) {
        result->m_rows.push_back(entryOf(rows[i]));
        result->m_types.push_back(rows[i].getType());
    }
    return result;
}

const CString& RecipeRows::typeAt(int index) const {
    static const CString kNone;
    if (index < 0 || static_cast<size_t>(index) >= m_types.size()) {
        return kNone;
    }
    return m_types[static_cast<size_t>(index)];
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
