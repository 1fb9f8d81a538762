// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dataio/DataExchangeRecords.h"
#include "dataio/DataIOExport.h"
#include "dataio/ModelStore.h"
#include "foundation/Array.h"
#include "mfc/CString.h"
#include "recipe/RowKind.h"

namespace zrdataio {

// The low 16 bits of UNDEFINED_LONG: a row's breakpoint when none is stored.
constexpr short kUnsetBreakpoint = 13825;

// The details of a row that text_recipe_row_details may give it.
struct RowDetails {
    bool hasSequenceNumber = false;
    long sequenceNumber = -1;
    CString description;
    long firstNumber = -1;
    long secondNumber = -1;
    // As stored, or kUnsetBreakpoint; isBreakpoint tells whether it is set
    // and not zero.
    short breakpoint = kUnsetBreakpoint;
    bool isBreakpoint = false;
    CString secondText;
};

// One read of a step's rows, in text order: each row's ID, its type as
// stored, whether it is hidden, its details, and its kind, classified once
// as the row was loaded. A read is never changed once handed out: readers
// share it by pointer (StepSnapshot), and the data library hands back the
// same pointer for as long as it can tell that the step's rows are
// unchanged, so that two readers holding the same pointer read the same rows.
class ZRDATAIO_API StepRows {
  public:
    using KindCounts = std::array<int, zrrows::kRowKindCount>;

    // The rows given, as read rows: for readers of rows held in memory (a
    // copy being edited, rows parsed from a file), which no store keeps.
    static std::shared_ptr<const StepRows> fromStoredRows(const std::vector<StoredRow>& rows);
    // The rows of the data library's records, with their details.
    static std::shared_ptr<const StepRows> fromRecords(
        const Array<CDataExchangeTextRecipe>& records);

    int size() const { return static_cast<int>(m_kinds.size()); }
    bool empty() const { return m_kinds.empty(); }

    // The row's kind: `Hidden` for a hidden row, else the kind of its type.
    zrrows::RowKind kindAt(int index) const { return m_kinds[static_cast<size_t>(index)]; }
    // The kind of the row's type, hidden or not.
    zrrows::RowKind typeKindAt(int index) const {
        return m_typeKinds[m_typeIndexes[static_cast<size_t>(index)]];
    }
    long idAt(int index) const { return m_ids[static_cast<size_t>(index)]; }
    bool hiddenAt(int index) const {
        return m_kinds[static_cast<size_t>(index)] == zrrows::RowKind::Hidden;
    }
    // The type as stored.
    const CString& typeAt(int index) const {
        return m_types[m_typeIndexes[static_cast<size_t>(index)]];
    }
    const RowDetails& detailsAt(int index) const;
    // The row as the data library's records give it.
    CDataExchangeTextRecipe recordAt(int index, long stepID, const CString& selector) const;
    StoredRow storedRowAt(int index) const;
    std::vector<StoredRow> storedRows() const;

    // Number of rows of each kind, by kind.
    const KindCounts& kindCounts() const { return m_kindCounts; }

    // Whether both reads hold the same kinds and IDs in the same order.
    bool sameKindsAndIDs(const StepRows& other) const {
        return m_kinds == other.m_kinds && m_ids == other.m_ids;
    }

    // Adds a row while the read is made, before it is handed out; `type` is
    // the stored text, `details` null for the defaults.
    void add(long id, const char* type, bool hidden, const RowDetails* details = nullptr);
    void add(long id, const CString& type, bool hidden, const RowDetails* details = nullptr);

  private:
    std::uint32_t typeIndexOf(const CString& type);

    std::vector<zrrows::RowKind> m_kinds;
    std::vector<long> m_ids;
    std::vector<std::uint32_t> m_typeIndexes;
    // The distinct types, each with its kind.
    std::vector<CString> m_types;
    std::vector<zrrows::RowKind> m_typeKinds;
    std::unordered_map<std::string, std::uint32_t> m_typeIndexOfText;
    // By row index, the rows that have details; the others have the defaults.
    std::unordered_map<int, RowDetails> m_details;
    KindCounts m_kindCounts{};
};

// One read of a step, shared by pointer; null when the rows could not be read.
using StepSnapshot = std::shared_ptr<const StepRows>;

}  // namespace zrdataio
