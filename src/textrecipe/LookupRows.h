// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

// The rows of a step as the structural lookups of the text recipe functions
// look at them. Internal to the library.
namespace zrtextrecipe {

// Which of the row types that the lookups name a row has, as the one
// classifier of row types tells; `Other` for any other type.
enum class LookupType : unsigned char { Operation, UnitProcedure, StartParallel, Series, Other };

struct LookupRow {
    long id;
    LookupType type;
    bool hidden;
};

using LookupRowList = std::vector<LookupRow>;

// A step's rows in text order, each classified once as it is read, with
// what the lookups ask of them found in constant or logarithmic time: where
// a visible row of a type (and an ID) first stands, and where the nearest
// visible "Start Parallel" row above a row stands. Hidden rows and rows of
// other types are passed by every answer. Positions are indexes into rows().
class LookupRows {
  public:
    explicit LookupRows(LookupRowList rows);

    const LookupRowList& rows() const { return m_rows; }

    // The first visible row of the type with that ID; -1 when none. Rows of
    // the type Series or Other are never found.
    int firstWithID(LookupType type, long id) const;

    // The first visible row of the type at or after `from` (0 to the number
    // of rows); -1 when there is none before the end. Rows of the type Other
    // are never found.
    int nextOfType(int from, LookupType type) const;

    // The last visible "Start Parallel" row before `position`; -1 when none.
    int startParallelBefore(int position) const;

  private:
    // A visible row found by its type and ID.
    struct Keyed {
        LookupType type;
        long id;
        int position;
    };
    static constexpr size_t kFoundTypes = 4;  // every type but Other

    LookupRowList m_rows;
    // By type and ID, then position; only the first row of a type and ID.
    std::vector<Keyed> m_firstByID;
    // Per type, for each position and one past the end: nextOfType.
    std::array<std::vector<int>, kFoundTypes> m_next;
    // For each position: startParallelBefore.
    std::vector<int> m_startBefore;

    static bool keyedBefore(const Keyed& a, const Keyed& b);
    int count() const { return static_cast<int>(m_rows.size()); }
    const LookupRow& at(int position) const { return m_rows[static_cast<size_t>(position)]; }
    void indexFirstByID();
    void indexNextOfType();
    void indexStartParallelBefore();
};

// The rows of the step, from one read of the data library at every call. The
// lookup rows made from a read are kept while the data library hands back
// that same read, so a lookup on an unchanged step does not index its rows
// again. A failed read gives no rows. Safe to call from several threads.
std::shared_ptr<const LookupRows> lookupRowsOf(long stepID);

}  // namespace zrtextrecipe
