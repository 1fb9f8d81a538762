// SPDX-License-Identifier: Apache-2.0
#include "parallel/RecipeRows.h"

#include <algorithm>

#include "dataio/DataIOInterfaces.h"

namespace zrparallel {

namespace {

const zrdataio::StepSnapshot& noRows() {
    static const zrdataio::StepSnapshot kNone = std::make_shared<zrdataio::StepRows>();
    return kNone;
}

}  // namespace

RowKind kindOfRow(const CDataExchangeTextRecipe& row) {
    return zrrows::kindOfRow(row.getType(), row.isHidden());
}

RecipeRows::RecipeRows() : m_rows(noRows()) {}

std::shared_ptr<const RecipeRows> RecipeRows::ofRead(zrdataio::StepSnapshot rows, bool kept) {
    // A failed read leaves no rows: a recipe with nothing in it.
    if (!rows) {
        return std::shared_ptr<const RecipeRows>(new RecipeRows(noRows(), false));
    }
    return std::shared_ptr<const RecipeRows>(new RecipeRows(std::move(rows), kept));
}

std::shared_ptr<const RecipeRows> RecipeRows::readWithTypes(long stepID, bool& readOK) {
    CInterfaceTextRecipe recipe;
    zrdataio::StepSnapshot rows;
    readOK = recipe.readStepRows(stepID, rows);
    return ofRead(std::move(rows), recipe.keepsStepRows());
}

std::shared_ptr<const RecipeRows> RecipeRows::read(long stepID) {
    bool readOK = false;
    return readWithTypes(stepID, readOK);
}

std::shared_ptr<const RecipeRows> RecipeRows::fromStoredRows(
    const std::vector<zrdataio::StoredRow>& rows) {
    return ofRead(zrdataio::StepRows::fromStoredRows(rows), false);
}

const CString& RecipeRows::typeAt(int index) const {
    static const CString kNone;
    return index >= 0 && index < size() ? m_rows->typeAt(index) : kNone;
}

std::shared_ptr<const RecipeRows> RecipeRows::readAgain(
    long stepID, const std::shared_ptr<const RecipeRows>& earlier) {
    std::shared_ptr<const RecipeRows> again = read(stepID);
    // The data library hands back the same read while it can tell the step
    // unchanged; otherwise the rows are compared, so that repeated reads of
    // an unchanged recipe still share one copy.
    if (again->m_rows == earlier->m_rows || again->m_rows->sameKindsAndIDs(*earlier->m_rows)) {
        return earlier;
    }
    return again;
}

bool RecipeRows::stillCurrent(long stepID) const {
    if (!m_kept) {
        return false;
    }
    CInterfaceTextRecipe recipe;
    zrdataio::StepSnapshot now;
    return recipe.readStepRows(stepID, now) && now == m_rows;
}

int RecipeRows::countFrom(RowKind kind, int index) const {
    if (index <= 0) {
        return countKinds()[static_cast<size_t>(kind)];
    }
    int count = 0;
    for (int i = index; i < size(); ++i) {
        count += m_rows->kindAt(i) == kind ? 1 : 0;
    }
    return count;
}

RowKind RecipeRows::kindOutside(int index) {
    // The read holds no row there: the access goes to an array without the
    // position, which reports it, and the default row it yields has no type.
    const Array<CDataExchangeTextRecipe> noRecords;
    return kindOfRow(noRecords[index]);
}

}  // namespace zrparallel
