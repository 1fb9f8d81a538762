// SPDX-License-Identifier: Apache-2.0
#include "dataio/KeptRowsBackend.h"

#include "dataio/RowSelection.h"

namespace zrdataio::detail {

namespace {

// How many steps' rows one store keeps.
constexpr std::size_t kMaxCachedSteps = 64;

}  // namespace

// The type is folded only for the lookup, to match the keys that addDetailsRow builds; the row
// itself gets the type as passed in.
void addRowWithDetails(StepRows& rows, std::int64_t id, const char* type, bool hidden,
                       const DetailsByRow& details) {
    const RowDetails* own = nullptr;
    // With no details at all, the folding and the search are skipped and the row is added with a
    // null details pointer, just like a row that has no entry.
    if (!details.empty()) {
        const auto found = details.find(std::make_pair(foldedRowType(type), id));
        own = found == details.end() ? nullptr : &found->second;
    }
    rows.add(static_cast<long>(id), type, hidden, own);
}

StepSnapshot KeptSteps::find(long stepID) const {
    const auto kept = m_steps.find(stepID);
    return kept == m_steps.end() ? nullptr : kept->second;
}

void KeptSteps::keep(long stepID, const StepSnapshot& rows) {
    // With 63 steps kept, the next one is simply added as the 64th; the one after that empties the
    // map and is then kept alone. Callers still holding a dropped read keep it alive through their
    // shared pointer.
    if (m_steps.size() >= kMaxCachedSteps) {
        m_steps.clear();
    }
    // emplace does not replace an existing entry, so a newer read of a kept step would be ignored.
    // findOrRead calls this only after find returned null.
    m_steps.emplace(stepID, rows);
}

bool KeptRowsBackend::getAllRecipeData(long stepID, long itemID, const CString& selector,
                                       Array<CDataExchangeTextRecipe>& rows) {
    // readStep must run with this lock held. The mutex is not recursive, so nothing called from
    // here may lock it again.
    std::lock_guard<std::mutex> lock(m_mutex);
    const StepSnapshot stored = readStep(stepID);
    // Checked before anything is appended, so a failed read leaves the caller's rows as they were.
    if (!stored) {
        return false;
    }
    appendPicked(*stored, stepID, itemID, selector, rows);
    return true;
}

StepSnapshot KeptRowsBackend::readStepRows(long stepID) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return readStep(stepID);
}

bool KeptRowsBackend::getDescription(long stepID, long itemID, const CString& selector,
                                     CString& description, CString& secondText, long& firstNumber,
                                     long& secondNumber) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const RowDetails* details = firstPicked(stepID, itemID, selector);
    if (details == nullptr) {
        return false;
    }
    // The values are copied out while the lock is still held, because `details` points into
    // m_lastRead, which the next lookup replaces.
    description = details->description;
    secondText = details->secondText;
    firstNumber = details->firstNumber;
    secondNumber = details->secondNumber;
    return true;
}

bool KeptRowsBackend::getRecipeSequenceNumber(long stepID, long itemID, const CString& selector,
                                              long& number) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const RowDetails* details = firstPicked(stepID, itemID, selector);
    // A null sequence column is loaded as -1 with hasSequenceNumber false; testing the flag keeps
    // that -1 from reaching the caller as a number.
    if (details == nullptr || !details->hasSequenceNumber) {
        return false;
    }
    number = details->sequenceNumber;
    return true;
}

bool KeptRowsBackend::isOperationAvailableOnTextRecipe(long stepID, long operationID,
                                                       bool& available) {
    // No lock is taken here because hasVisibleRow takes it itself.
    return hasVisibleRow(stepID, zrrows::RowKind::Operation, operationID, available);
}

bool KeptRowsBackend::isUnitProcedureAvailableOnTextRecipe(long stepID, long unitProcedureID,
                                                           bool& available) {
    return hasVisibleRow(stepID, zrrows::RowKind::UnitProcedure, unitProcedureID, available);
}

bool KeptRowsBackend::getIsBreakpoint(long stepID, long itemID, const CString& selector,
                                      bool& isBreakpoint) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const RowDetails* details = firstPicked(stepID, itemID, selector);
    if (details == nullptr) {
        return false;
    }
    isBreakpoint = details->isBreakpoint;
    return true;
}

const RowDetails* KeptRowsBackend::firstPicked(long stepID, long itemID, const CString& selector) {
    // Storing the read in the member keeps the rows alive after this function returns a bare
    // pointer into them, even if the kept steps are cleared. The caller must already hold the
    // lock.
    m_lastRead = readStep(stepID);
    // An unreadable step and a selection that picks nothing both end as a negative index, so
    // callers cannot tell them apart.
    const int index = m_lastRead ? Selection(itemID, selector).first(*m_lastRead) : -1;
    return index < 0 ? nullptr : &m_lastRead->detailsAt(index);
}

bool KeptRowsBackend::hasVisibleRow(long stepID, zrrows::RowKind kind, long id, bool& found) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const StepSnapshot rows = readStep(stepID);
    if (!rows) {
        return false;
    }
    // Written only once the step has been read: a readable step without such a visible row gives
    // true with `found` false.
    found = hasVisibleRowIn(*rows, kind, id);
    return true;
}

}  // namespace zrdataio::detail
