#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "dataio/DataExchangeRecords.h"
#include "dataio/ModelStore.h"
#include "foundation/Array.h"
#include "mfc/CString.h"

namespace zrparallel {

// The part a text recipe row plays in the parallel blocks. A hidden row
// plays none, whatever its type; a visible row whose type is none of the
// seven names is `Other`.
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

// Whether rows of the kind shape the blocks rather than fill them: "Start
// Parallel", "End Parallel", "Series", "Start Or" and "End Or".
inline bool isStructureKind(RowKind kind) {
    return kind == RowKind::StartParallel || kind == RowKind::EndParallel ||
           kind == RowKind::Series || kind == RowKind::StartOr || kind == RowKind::EndOr;
}

// The kind named by a row type, compared with the seven names without
// regard to case; `Other` for any other text.
RowKind kindOfType(const CString& type);

// The kind of a row: `Hidden` for a hidden row, else the kind of its type.
RowKind kindOfRow(const CDataExchangeTextRecipe& row);

// One read of a step's rows, kept as what the builders look at: each row's
// kind and ID, in text order.
class RecipeRows {
  public:
    // Reads every row of the step once through the text recipe functions. A
    // failed read gives no rows.
    static std::shared_ptr<const RecipeRows> read(long stepID);

    // Reads every row of the step once more; when the read gives the same
    // kinds and IDs as `earlier`, the answer is `earlier` itself, so that
    // repeated reads of an unchanged recipe share one copy. When the data
    // library can tell that the step's rows are still those of `earlier`, it
    // is answered without reading them.
    static std::shared_ptr<const RecipeRows> readAgain(
        long stepID, const std::shared_ptr<const RecipeRows>& earlier);

    // Whether the data library can tell that a read of the step now would
    // give these rows, without reading them: false when it cannot tell, when
    // the rows were not read with its token, or when the step has changed.
    bool stillCurrent(long stepID) const;

    // Whether the data library gave a token for this read, so that
    // `stillCurrent` can answer true.
    bool hasToken() const { return m_token != 0; }

    // Reads every row of the step once, as `read` does, and keeps each
    // row's type as stored as well, for readers that name the rows they
    // report on. `readOK` is the data library's answer: false when the rows
    // could not be read, which gives no rows.
    static std::shared_ptr<const RecipeRows> readWithTypes(long stepID, bool& readOK);

    // The rows given, kept as `readWithTypes` keeps a read: for readers of
    // rows held in memory (a copy being edited), which no data library has
    // a token for.
    static std::shared_ptr<const RecipeRows> fromStoredRows(
        const std::vector<zrdataio::StoredRow>& rows);

    RecipeRows() = default;

    // Number of rows read.
    int size() const { return static_cast<int>(m_kinds.size()); }

    // The kind of the row at the index. A position outside the rows is
    // reported by the array's out-of-range message, as any access outside an
    // array is, and plays no part (`Other`).
    RowKind kindAt(int index) const {
        if (index >= 0 && index < size()) {
            return m_kinds[static_cast<size_t>(index)];
        }
        return kindOutside(index);
    }

    // The ID of the row at the index, which lies inside the rows.
    long idAt(int index) const {
        return m_wideIDs.empty() ? m_ids[static_cast<size_t>(index)] : idAmongWide(index);
    }

    // Number of rows of that kind from the index on.
    int countFrom(RowKind kind, int index) const;
    // Number of rows of each kind, by kind; a read that keeps types counts
    // them as it goes.
    using KindCounts = std::array<int, static_cast<size_t>(RowKind::Other) + 1>;
    KindCounts countKinds() const;

    // The type of the row at the index as stored, hidden rows included;
    // empty outside the rows and when the read kept no types.
    const CString& typeAt(int index) const;

  private:
    static RowKind kindOfStoredRow(const CString& type, bool hidden);
    // One read of the step's rows, with their types when `keepTypes`.
    static std::shared_ptr<RecipeRows> readRows(long stepID, bool keepTypes, bool* readOK);

    static RowKind kindOutside(int index);
    // Adds a row of that ID and kind.
    void addRow(long id, RowKind kind);
    // The ID of the row at the index, which lies inside the rows, when some
    // IDs do not fit in 32 bits.
    long idAmongWide(int index) const;
    // Whether both reads gave the same kinds and IDs.
    bool sameRowsAs(const RecipeRows& other) const;
    // Adds a row of a read that keeps types, keeping its stored type when
    // its kind does not give it.
    void addRowKeepingType(long id, const CString& type, bool hidden);

    // Each row's kind and ID, by position. The data library's IDs fit in 32
    // bits; an ID that does not is kept by position in `m_wideIDs`, in row
    // order, and its place in `m_ids` holds 0.
    std::vector<RowKind> m_kinds;
    std::vector<std::int32_t> m_ids;
    std::vector<std::pair<int, long>> m_wideIDs;
    // The data library's token for the rows read; 0 when it gave none.
    std::uint64_t m_token = 0;
    // Kept by `readWithTypes` only: the stored type of each row whose kind
    // does not give it (a hidden row, a type of none of the names, a name in
    // letters of another case), by position, in row order.
    std::vector<std::pair<int, CString>> m_types;
    bool m_typesKept = false;
    // Kept by `readWithTypes` only: the number of rows of each kind.
    KindCounts m_kindCounts{};
};

}  // namespace zrparallel
