// SPDX-License-Identifier: Apache-2.0
#pragma once

// Which rows of a step a question of the text recipe interface takes, shared
// by the backends that answer from a step's read; not exported.

#include "dataio/DataExchangeRecords.h"
#include "dataio/StepRows.h"
#include "foundation/Array.h"
#include "mfc/CString.h"

namespace zrdataio::detail {

// The rows that an item ID and a selector pick out: item ID -1 takes any ID,
// the selector "all" any type; otherwise the row's ID must equal the item ID
// and its type must equal the selector without regard to case.
class Selection {
  public:
    Selection(long itemID, const CString& selector)
        : m_itemID(itemID), m_selector(selector), m_anyType(selector.CompareNoCase("all") == 0) {}

    bool picks(const StepRows& rows, int index) const {
        return (m_itemID == -1 || rows.idAt(index) == m_itemID) &&
               (m_anyType || rows.typeAt(index).CompareNoCase(m_selector) == 0);
    }

    // The index of the first picked row in text order, or -1.
    int first(const StepRows& rows) const {
        for (int i = 0; i < rows.size(); ++i) {
            if (picks(rows, i)) {
                return i;
            }
        }
        return -1;
    }

  private:
    long m_itemID;
    const CString& m_selector;
    bool m_anyType;
};

// Appends the rows the item ID and selector pick, in text order, to `rows`
// (rows already there stay in front), as getAllRecipeData answers.
inline void appendPicked(const StepRows& stored, long stepID, long itemID, const CString& selector,
                         Array<CDataExchangeTextRecipe>& rows) {
    const Selection selection(itemID, selector);
    int picked = 0;
    for (int r = 0; r < stored.size(); ++r) {
        picked += selection.picks(stored, r) ? 1 : 0;
    }
    Array<CDataExchangeTextRecipe> result(rows.getSize() + picked);
    for (int i = 0; i < rows.getSize(); ++i) {
        result.add(rows[i]);
    }
    for (int r = 0; r < stored.size(); ++r) {
        if (selection.picks(stored, r)) {
            result.add(stored.recordAt(r, stepID, selector));
        }
    }
    rows = std::move(result);
}

// Whether the read holds a row of that kind (hidden rows have their own) and ID.
inline bool hasVisibleRowIn(const StepRows& rows, zrrows::RowKind kind, long id) {
    for (int r = 0; r < rows.size(); ++r) {
        if (rows.kindAt(r) == kind && rows.idAt(r) == id) {
            return true;
        }
    }
    return false;
}

}  // namespace zrdataio::detail
