#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "advice/ProcessView.h"
#include "advice/RowEdit.h"
#include "advice/StepReading.h"

// The findings of one set of rows, and the fixes of each: every candidate
// edit is applied to a copy of the part of the rows that it can change, that
// part is read again both ways, and the edit is kept only when the finding
// is gone and no new error or warning appears.
namespace zradvice {

class Advisor {
  public:
    Advisor(std::vector<StoredRow> rows, CRowFinding::Level level);
    Advisor(const Advisor&) = delete;
    Advisor& operator=(const Advisor&) = delete;

    const std::vector<StoredRow>& rows() const { return m_rows; }

    // The findings in row order, without fixes.
    std::vector<CRowFinding> findings() const;

    // Gives the finding, one of `findings`, its fixes (those that keep the
    // chart first), its hint, and a last sentence when none keeps the chart.
    void addFixes(CRowFinding& finding);

    // Most fixes offered for one finding.
    static constexpr size_t kMostFixes = 3;

  private:
    // A part of the rows between two points where every reader stands as at
    // the start, read both ways.
    struct Window {
        StepReading reading;
        ProcessView view;
        explicit Window(StepReading read) : reading(std::move(read)), view(reading) {}
    };

    const Window& windowOf(int begin, int end);
    // The fix that the edit makes of the finding, if it clears it without a
    // new error or warning; false otherwise.
    bool verify(const CRowFinding& finding, const RowEdit& edit, CRowFix& fix);
    // Whether the part of the rows from the index on reads alone as it does
    // after the rows before it.
    bool isBoundary(int index) const;
    bool staleUnusedFrom(int index) const;
    // Whether the edited part, read alone, starts and ends as the rows
    // around it expect.
    bool editedStartHolds(int begin, int end, const EditedRange& edited) const;
    bool editedEndHolds(int end, const StepReading& after) const;
    int cleanAtOrBefore(int index) const;
    int cleanAtOrAfter(int index) const;

    std::vector<StoredRow> m_rows;
    CRowFinding::Level m_level;
    StepReading m_whole;
    std::map<std::pair<int, int>, std::unique_ptr<Window>> m_windows;
};

}  // namespace zradvice
