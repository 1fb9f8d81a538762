#include "parallel/RecipeRows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dataio/DataIOInterfaces.h"
#include "foundation/IdRange.h"

namespace zrparallel {

namespace {

char foldedLetter(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// Whether the first `length` chars of the text equal the name without
// regard to the case of ASCII letters; `asNamed` tells whether they are the
// name's own letters. Stored types mostly are, which one plain compare of
// the whole text settles.
bool sameLetters(const char* text, const char* name, size_t length, bool& asNamed) {
    asNamed = std::memcmp(text, name, length) == 0;
    if (asNamed) {
        return true;
    }
    for (size_t i = 0; i < length; ++i) {
        if (foldedLetter(text[i]) != foldedLetter(name[i])) {
            return false;
        }
    }
    return true;
}

// The kind named by a text of that length, and in `asNamed` whether the
// text is that name in its own letters; the length tells the seven names
// apart but for two pairs, so at most two compares are made.
RowKind kindOfText(const char* text, size_t length, bool& asNamed) {
    asNamed = false;
    switch (length) {
        case 6:
            return sameLetters(text, "Series", 6, asNamed)   ? RowKind::Series
                   : sameLetters(text, "End Or", 6, asNamed) ? RowKind::EndOr
                                                             : RowKind::Other;
        case 8:
            return sameLetters(text, "Start Or", 8, asNamed) ? RowKind::StartOr : RowKind::Other;
        case 9:
            return sameLetters(text, "Operation", 9, asNamed) ? RowKind::Operation : RowKind::Other;
        case 12:
            return sameLetters(text, "End Parallel", 12, asNamed) ? RowKind::EndParallel
                                                                  : RowKind::Other;
        case 14:
            return sameLetters(text, "Start Parallel", 14, asNamed)   ? RowKind::StartParallel
                   : sameLetters(text, "Unit Procedure", 14, asNamed) ? RowKind::UnitProcedure
                                                                      : RowKind::Other;
        default:
            return RowKind::Other;
    }
}

// The kind of a type, and in `asNamed` whether the type is exactly the
// kind's name as the product writes it. Types compare as CString's
// CompareNoCase compares them: ASCII letters without regard to case, up to
// the text's first zero; a type with a zero inside is never written as named.
RowKind kindOfNamedType(const CString& type, bool& asNamed) {
    const char* text = type.GetString();
    const size_t length = static_cast<size_t>(type.GetLength());
    const RowKind kind = kindOfText(text, length, asNamed);
    if (kind == RowKind::Other && std::memchr(text, '\0', length) != nullptr) {
        bool prefixAsNamed = false;
        return kindOfText(text, std::strlen(text), prefixAsNamed);
    }
    return kind;
}

}  // namespace

// Every row of every read is matched here.
RowKind kindOfType(const CString& type) {
    bool asNamed = false;
    return kindOfNamedType(type, asNamed);
}

RowKind kindOfRow(const CDataExchangeTextRecipe& row) {
    return row.isHidden() ? RowKind::Hidden : kindOfType(row.getType());
}

RowKind RecipeRows::kindOfStoredRow(const CString& type, bool hidden) {
    return hidden ? RowKind::Hidden : kindOfType(type);
}

std::shared_ptr<RecipeRows> RecipeRows::readRows(long stepID, bool keepTypes, bool* readOK) {
    auto result = std::make_shared<RecipeRows>();
    // A failed read leaves no rows: a recipe with nothing in it. Each row is
    // classified as it is handed over, its type never copied unless kept.
    CInterfaceTextRecipe recipe;
    const bool ok = recipe.visitStepRows(
        stepID,
        [&result, keepTypes](long id, const CString& type, bool hidden) {
            if (keepTypes) {
                result->addRowKeepingType(id, type, hidden);
            } else {
                result->addRow(id, kindOfStoredRow(type, hidden));
            }
        },
        &result->m_token);
    if (!ok) {
        *result = RecipeRows();
    }
    if (readOK != nullptr) {
        *readOK = ok;
    }
    return result;
}

std::shared_ptr<const RecipeRows> RecipeRows::read(long stepID) {
    return readRows(stepID, false, nullptr);
}

std::shared_ptr<const RecipeRows> RecipeRows::readWithTypes(long stepID, bool& readOK) {
    return readRows(stepID, true, &readOK);
}

std::shared_ptr<const RecipeRows> RecipeRows::fromStoredRows(
    const std::vector<zrdataio::StoredRow>& rows) {
    auto result = std::make_shared<RecipeRows>();
    result->m_typesKept = true;
    result->m_kinds.reserve(rows.size());
    result->m_ids.reserve(rows.size());
    for (const zrdataio::StoredRow& row : rows) {
        result->addRowKeepingType(row.id, CString(row.type), row.hidden);
    }
    return result;
}

namespace {

// The seven names, as the product writes them, by kind.
const CString& nameOfKind(RowKind kind) {
    static const CString kNames[] = {"",          "Start Parallel", "End Parallel",
                                     "Series",    "Start Or",       "End Or",
                                     "Operation", "Unit Procedure", ""};
    return kNames[static_cast<size_t>(kind)];
}

}  // namespace

void RecipeRows::addRowKeepingType(long id, const CString& type, bool hidden) {
    m_typesKept = true;
    // Matching the type against the names tells at once whether the kind
    // gives it: a visible row whose type is a name in its own letters.
    bool asNamed = false;
    const RowKind kind = hidden ? RowKind::Hidden : kindOfNamedType(type, asNamed);
    if (!asNamed) {
        m_types.emplace_back(size(), type);
    }
    ++m_kindCounts[static_cast<size_t>(kind)];
    addRow(id, kind);
}

const CString& RecipeRows::typeAt(int index) const {
    static const CString kNone;
    if (!m_typesKept || index < 0 || index >= size()) {
        return kNone;
    }
    const auto kept = std::lower_bound(
        m_types.begin(), m_types.end(), index,
        [](const std::pair<int, CString>& entry, int row) { return entry.first < row; });
    return kept != m_types.end() && kept->first == index
               ? kept->second
               : nameOfKind(m_kinds[static_cast<size_t>(index)]);
}

std::shared_ptr<const RecipeRows> RecipeRows::readAgain(
    long stepID, const std::shared_ptr<const RecipeRows>& earlier) {
    // The data library tells at once when the step's rows are the ones it
    // handed over for `earlier`.
    if (earlier->stillCurrent(stepID)) {
        return earlier;
    }
    std::shared_ptr<RecipeRows> again = readRows(stepID, false, nullptr);
    // Otherwise the rows are compared as they are classified, so that
    // repeated reads of an unchanged recipe still share one copy.
    if (again->sameRowsAs(*earlier)) {
        return earlier;
    }
    return again;
}

bool RecipeRows::stillCurrent(long stepID) const {
    std::uint64_t token = 0;
    CInterfaceTextRecipe recipe;
    return m_token != 0 && recipe.getStepRowsToken(stepID, token) && token == m_token;
}

RecipeRows::KindCounts RecipeRows::countKinds() const {
    if (m_typesKept) {
        return m_kindCounts;
    }
    KindCounts counts{};
    for (const RowKind kind : m_kinds) {
        ++counts[static_cast<size_t>(kind)];
    }
    return counts;
}

int RecipeRows::countFrom(RowKind kind, int index) const {
    if (m_typesKept && index <= 0) {
        return m_kindCounts[static_cast<size_t>(kind)];
    }
    int count = 0;
    for (size_t i = static_cast<size_t>(std::max(index, 0)); i < m_kinds.size(); ++i) {
        count += m_kinds[i] == kind ? 1 : 0;
    }
    return count;
}

void RecipeRows::addRow(long id, RowKind kind) {
    const bool narrow = zrids::fitsID(id);
    if (!narrow) {
        m_wideIDs.emplace_back(size(), id);
    }
    m_kinds.push_back(kind);
    m_ids.push_back(narrow ? static_cast<std::int32_t>(id) : 0);
}

long RecipeRows::idAmongWide(int index) const {
    const auto wide = std::lower_bound(
        m_wideIDs.begin(), m_wideIDs.end(), index,
        [](const std::pair<int, long>& entry, int row) { return entry.first < row; });
    return wide != m_wideIDs.end() && wide->first == index ? wide->second
                                                           : m_ids[static_cast<size_t>(index)];
}

bool RecipeRows::sameRowsAs(const RecipeRows& other) const {
    return m_kinds == other.m_kinds && m_ids == other.m_ids && m_wideIDs == other.m_wideIDs;
}

RowKind RecipeRows::kindOutside(int index) {
    // The read holds no row there: the access goes to an array without the
    // position, which reports it, and the default row it yields has no type.
    const Array<CDataExchangeTextRecipe> noRows;
    return kindOfRow(noRows[index]);
}

}  // namespace zrparallel
