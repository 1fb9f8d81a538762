// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <vector>

#include "dataio/DataExchangeRecords.h"
#include "dataio/ModelStore.h"
#include "dataio/StepRows.h"
#include "foundation/Array.h"
#include "mfc/CString.h"
#include "recipe/RowKind.h"

namespace zrparallel {

using zrrows::isStructureKind;
using zrrows::kindOfType;
using zrrows::RowKind;

// The kind of a row: `Hidden` for a hidden row, else the kind of its type.
RowKind kindOfRow(const CDataExchangeTextRecipe& row);

// A step's rows as the builders look at them: a view of one read of the
// data library (zrdataio::StepRows), each row's kind and ID, in text order.
class RecipeRows {
  public:
    // Takes one read of the step's rows from the data library. A failed read
    // gives no rows.
    static std::shared_ptr<const RecipeRows> read(long stepID);

    // Takes the step's rows once more; when the read gives the same kinds
    // and IDs as `earlier`, the answer is `earlier` itself, so that repeated
    // reads of an unchanged recipe share one copy. When the data library
    // hands back the read of `earlier` itself, the rows are not compared.
    static std::shared_ptr<const RecipeRows> readAgain(
        long stepID, const std::shared_ptr<const RecipeRows>& earlier);

    // Whether the data library tells that a read of the step now would give
    // these rows, by handing back this read itself: false when it keeps no
    // reads, or when the step has changed.
    bool stillCurrent(long stepID) const;

    // Whether the read came from a data library that keeps its reads, so
    // that `stillCurrent` can answer true.
    bool hasToken() const { return m_kept; }

    // The same as `read`; `readOK` is the data library's answer: false when
    // the rows could not be read, which gives no rows.
    static std::shared_ptr<const RecipeRows> readWithTypes(long stepID, bool& readOK);

    // The rows of a read already taken, and whether the data library that
    // gave it keeps its reads.
    static std::shared_ptr<const RecipeRows> ofRead(zrdataio::StepSnapshot rows, bool kept);

    // The rows given, held in memory (a copy being edited), which no data
    // library keeps.
    static std::shared_ptr<const RecipeRows> fromStoredRows(
        const std::vector<zrdataio::StoredRow>& rows);

    RecipeRows();

    // Number of rows read.
    int size() const { return m_rows->size(); }

    // The kind of the row at the index. A position outside the rows is
    // reported by the array's out-of-range message, as any access outside an
    // array is, and plays no part (`Other`).
    RowKind kindAt(int index) const {
        if (index >= 0 && index < size()) {
            return m_rows->kindAt(index);
        }
        return kindOutside(index);
    }

    // The ID of the row at the index, which lies inside the rows.
    long idAt(int index) const { return m_rows->idAt(index); }

    // Number of rows of that kind from the index on.
    int countFrom(RowKind kind, int index) const;
    // Number of rows of each kind, by kind.
    using KindCounts = zrdataio::StepRows::KindCounts;
    const KindCounts& countKinds() const { return m_rows->kindCounts(); }

    // The type of the row at the index as stored, hidden rows included;
    // empty outside the rows.
    const CString& typeAt(int index) const;

    // The read these rows are a view of.
    const zrdataio::StepSnapshot& snapshot() const { return m_rows; }

  private:
    RecipeRows(zrdataio::StepSnapshot rows, bool kept) : m_rows(std::move(rows)), m_kept(kept) {}

    static RowKind kindOutside(int index);

    zrdataio::StepSnapshot m_rows;
    bool m_kept = false;
};

}  // namespace zrparallel
