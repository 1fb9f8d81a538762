// SPDX-License-Identifier: Apache-2.0
#include "dataio/StepRows.h"

namespace zrdataio {

// StoredRow carries only type, ID and hidden flag, so no details are passed and detailsAt gives
// the defaults for every row of such a read.
std::shared_ptr<const StepRows> StepRows::fromStoredRows(const std::vector<StoredRow>& rows) {
    auto read = std::make_shared<StepRows>();
    for (const StoredRow& row : rows) {
        read->add(row.id, CString(row.type), row.hidden);
    }
    return read;
}

// Every record passes its details to add, so each row gets an entry in m_details even when its
// values equal the defaults.
std::shared_ptr<const StepRows> StepRows::fromRecords(
    const Array<CDataExchangeTextRecipe>& records) {
    auto read = std::make_shared<StepRows>();
    for (int i = 0; i < records.getSize(); ++i) {
        const CDataExchangeTextRecipe& record = records[i];
        RowDetails details;
        details.sequenceNumber = record.getSequenceNumber();
        // A sequence number of -1 counts as none, matching the default in RowDetails.
        details.hasSequenceNumber = details.sequenceNumber != -1;
        details.description = record.getDescription();
        details.firstNumber = record.getFirstNumber();
        details.secondNumber = record.getSecondNumber();
        details.breakpoint = record.getBreakpoint();
        // Both the unset marker and a stored zero mean no breakpoint: 13825 and 0 give false, 1
        // gives true. The raw value stays in `breakpoint`, so recordAt can hand it back unchanged.
        details.isBreakpoint = details.breakpoint != kUnsetBreakpoint && details.breakpoint != 0;
        details.secondText = record.getSecondText();
        read->add(record.getID(), record.getType(), record.isHidden(), &details);
    }
    return read;
}

// Rows without an entry share one static default object, so the reference is valid either way; one
// to a stored entry lasts only as long as this read.
const RowDetails& StepRows::detailsAt(int index) const {
    static const RowDetails kDefaults;
    const auto found = m_details.find(index);
    return found == m_details.end() ? kDefaults : found->second;
}

// A read keeps neither its step ID nor a selector, so the caller supplies both and they go into
// the record as given.
CDataExchangeTextRecipe StepRows::recordAt(int index, long stepID, const CString& selector) const {
    const RowDetails& details = detailsAt(index);
    return CDataExchangeTextRecipe(idAt(index), typeAt(index), stepID, hiddenAt(index),
                                   details.sequenceNumber, details.description, details.firstNumber,
                                   details.secondNumber, details.breakpoint, details.secondText,
                                   selector);
}

StoredRow StepRows::storedRowAt(int index) const {
    return StoredRow{typeAt(index).str(), idAt(index), hiddenAt(index)};
}

std::vector<StoredRow> StepRows::storedRows() const {
    std::vector<StoredRow> rows;
    rows.reserve(m_kinds.size());
    for (int i = 0; i < size(); ++i) {
        rows.push_back(storedRowAt(i));
    }
    return rows;
}

void StepRows::add(long id, const char* type, bool hidden, const RowDetails* details) {
    add(id, CString(type), hidden, details);
}

// The per-row vectors grow together, one element each per call, so one index addresses the same
// row in all of them. A hidden row is counted under Hidden alone, while typeKindAt still finds its
// type's own kind through the type index.
void StepRows::add(long id, const CString& type, bool hidden, const RowDetails* details) {
    const std::uint32_t typeIndex = typeIndexOf(type);
    const zrrows::RowKind kind = hidden ? zrrows::RowKind::Hidden : m_typeKinds[typeIndex];
    // size() counts m_kinds, so before the push below it is the new row's index: 2 for the third
    // row. Stored after the push, the details would belong to the next row.
    if (details != nullptr) {
        m_details.emplace(size(), *details);
    }
    m_kinds.push_back(kind);
    m_ids.push_back(id);
    m_typeIndexes.push_back(typeIndex);
    ++m_kindCounts[static_cast<size_t>(kind)];
}

// Each distinct type is classified once, when first met.
std::uint32_t StepRows::typeIndexOf(const CString& type) {
    // The lookup is by exact text, so spellings that differ only in case get separate entries.
    // Rows of types A, B, A get the indexes 0, 1, 0.
    const auto found = m_typeIndexOfText.find(type.str());
    if (found != m_typeIndexOfText.end()) {
        return found->second;
    }
    const auto index = static_cast<std::uint32_t>(m_types.size());
    m_types.push_back(type);
    m_typeKinds.push_back(zrrows::kindOfType(type));
    m_typeIndexOfText.emplace(type.str(), index);
    return index;
}

}  // namespace zrdataio
