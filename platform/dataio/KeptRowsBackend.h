// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the data library's two model-store backends share, not exported: the
// answers given from a step's kept rows, the keeping of recent steps' rows,
// and the reading of a step's details. Each backend (SqliteBackend.cpp,
// PgBackend.cpp) keeps only how it reaches its store, reads a step and
// learns whether the store changed.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "dataio/Backend.h"
#include "dataio/ReadStatus.h"
#include "dataio/StepRows.h"
#include "dataio/StoreChecks.h"
#include "text/CaseFolding.h"

namespace zrdataio::detail {

// Hands the failure to the caller's watches; false, for returning at once.
inline bool noteFailure(const ReadStatus& failure) {
    ReadFailureWatch::note(failure);
    return false;
}

// The stored name of a kind of scale-invariant set.
inline std::string setKind(bool previous) {
    return previous ? "previous" : "current";
}

// Equipment IDs travel as 32-bit unsigned numbers.
constexpr std::int64_t kMaxEquipmentID = 0xFFFFFFFF;

// The equipment a tag names: an exact match wins, then the lowest ID.
struct TagMatch {
    bool found = false;
    std::int64_t id = -1;
    bool exact = false;

    TagMatch orBetter(const TagMatch& other) const {
        const bool better =
            !found || (other.exact && !exact) || (other.exact == exact && other.id < id);
        return better ? other : *this;
    }

    // This match or a better one among `tags` that fold to `folded`, the
    // folding of `tag`; one the same as `tag` is exact.
    TagMatch orBetterAmong(const zrtext::TextsFoldingBeyondAscii& tags, const std::string& folded,
                           const std::string& tag) const {
        TagMatch best = *this;
        for (const zrtext::TextsFoldingBeyondAscii::Entry& other : tags.foldingTo(folded)) {
            best = best.orBetter({true, other.key, other.text == tag});
        }
        return best;
    }

    // Whether the ID travels as an equipment ID.
    bool fitsEquipmentID() const { return id >= 0 && id <= kMaxEquipmentID; }
};

// Drops the least recently used of the open stores, by their `lastUse`,
// until no more than `most` stay open.
template <typename OpenStores>
void dropLeastRecentlyUsed(OpenStores& open, std::size_t most) {
    while (open.size() > most) {
        auto oldest = open.begin();
        for (auto it = open.begin(); it != open.end(); ++it) {
            if (it->second->lastUse < oldest->second->lastUse) {
                oldest = it;
            }
        }
        open.erase(oldest);
    }
}

// A step's details rows by row type, as the tables' NOCASE collation
// compares it (foldedRowType), and row ID.
using DetailsByRow = std::map<std::pair<std::string, std::int64_t>, RowDetails>;

// Adds the details row that `columns` stands on, read from the columns of
// text_recipe_row_details in the order row_type, row_id, sequence_number,
// description, first_number, second_number, breakpoint, second_text.
// `columns` answers isNull, integer, integerOr and textPointer by column.
template <typename Columns>
void addDetailsRow(const Columns& columns, DetailsByRow& found) {
    RowDetails details;
    details.hasSequenceNumber = !columns.isNull(2);
    details.sequenceNumber = static_cast<long>(columns.integerOr(2, -1));
    details.description = CString(columns.textPointer(3));
    details.firstNumber = static_cast<long>(columns.integerOr(4, -1));
    details.secondNumber = static_cast<long>(columns.integerOr(5, -1));
    details.isBreakpoint = columns.integerOr(6, 0) != 0;
    details.breakpoint = static_cast<short>(columns.integerOr(6, kUnsetBreakpoint));
    details.secondText = CString(columns.textPointer(7));
    found.emplace(std::make_pair(foldedRowType(columns.textPointer(0)), columns.integer(1)),
                  std::move(details));
}

// Adds a row of the step, with its details when it has any.
void addRowWithDetails(StepRows& rows, std::int64_t id, const char* type, bool hidden,
                       const DetailsByRow& details);

// The rows of the steps read last from one store, up to 64 steps.
class KeptSteps {
  public:
    // The kept read of the step; null when none is kept.
    StepSnapshot find(long stepID) const;
    // Keeps a read, first dropping every kept one when there is no room:
    // making room is no change of the store, so its token stays.
    void keep(long stepID, const StepSnapshot& rows);
    // Drops every kept read.
    void clear() { m_steps.clear(); }

    // The kept read of the step, or else the one `readFromStore` makes,
    // kept when it succeeds; null when the step cannot be read.
    template <typename ReadFromStore>
    StepSnapshot findOrRead(long stepID, const ReadFromStore& readFromStore) {
        StepSnapshot rows = find(stepID);
        if (rows) {
            return rows;
        }
        rows = readFromStore();
        if (rows) {
            keep(stepID, rows);
        }
        return rows;
    }

  private:
    std::unordered_map<long, StepSnapshot> m_steps;
};

// A backend that answers the text recipe's questions from one read of the
// step's rows. A backend derived from it tells how a step is read (readStep)
// and answers the rest; every call runs under storeMutex().
class KeptRowsBackend : public Backend {
  public:
    bool getAllRecipeData(long stepID, long itemID, const CString& selector,
                          Array<CDataExchangeTextRecipe>& rows) final;
    StepSnapshot readStepRows(long stepID) final;
    bool keepsStepRows() const final { return true; }
    bool getDescription(long stepID, long itemID, const CString& selector, CString& description,
                        CString& secondText, long& firstNumber, long& secondNumber) final;
    bool getRecipeSequenceNumber(long stepID, long itemID, const CString& selector,
                                 long& number) final;
    bool isOperationAvailableOnTextRecipe(long stepID, long operationID, bool& available) final;
    bool isUnitProcedureAvailableOnTextRecipe(long stepID, long unitProcedureID,
                                              bool& available) final;
    bool getIsBreakpoint(long stepID, long itemID, const CString& selector,
                         bool& isBreakpoint) final;

  protected:
    // The step's rows in text order, from the kept rows or the store; null
    // when they cannot be read. Called with storeMutex() held.
    virtual StepSnapshot readStep(long stepID) = 0;

    // The lock every call of the backend holds while it runs.
    std::mutex& storeMutex() { return m_mutex; }

    // The ID of the set last opened, of the kind `previous` chooses, by model key.
    std::unordered_map<std::string, long>& openedSets(bool previous) {
        return previous ? m_openedPrevious : m_openedCurrent;
    }

  private:
    // The details of the first row that the item ID and selector pick, or
    // null when there is none or the rows cannot be read. Valid while the
    // lock is held.
    const RowDetails* firstPicked(long stepID, long itemID, const CString& selector);
    bool hasVisibleRow(long stepID, zrrows::RowKind kind, long id, bool& found);

    std::mutex m_mutex;
    StepSnapshot m_lastRead;
    std::unordered_map<std::string, long> m_openedCurrent;
    std::unordered_map<std::string, long> m_openedPrevious;
};

}  // namespace zrdataio::detail
