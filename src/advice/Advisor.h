// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "advice/ProcessView.h"
#include "advice/RowEdit.h"
#include "advice/StepReading.h"
#include "parallel/RecipeRows.h"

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
    // The same, taken out of the advisor, which gives them only once.
    std::vector<CRowFinding> takeFindings();

    // Gives the finding, one of `findings`, its fixes (those that keep the
    // chart first), its hint, and a last sentence when none keeps the chart.
    void addFixes(CRowFinding& finding);

    // Most fixes offered for one finding.
    static constexpr size_t kMostFixes = 3;
    // Most rows read again to check the edits of one finding: every pair of
    // items among them is compared, so a larger part costs too much.
    static constexpr int kMostRowsChecked = 1000;

  private:
    // A part of the rows between two points where every reader stands as at
    // the start, read both ways.
    struct Window {
        StepReading reading;
        ProcessView view;
        explicit Window(StepReading read) : reading(std::move(read)), view(reading) {}
    };

    // The rows [begin, end) that the edits of one finding can change, with
    // every reader standing afresh at both ends.
    struct Part {
        int begin = 0;
        int end = 0;
    };
    // A candidate edit that passed, and what it does.
    struct Verified {
        RowEdit edit;
        ProcessChange change;
    };

    const Window& windowOf(int begin, int end);
    // Whether the edit clears the finding without a new error or warning,
    // with what it changes in `change` (its rows from the start of `part`).
    // `leftPart` is set when the rows read again reach outside `part`.
    bool verify(const CRowFinding& finding, const RowEdit& edit, const Part& part,
                ProcessChange& change, bool& leftPart);
    // The part that the candidate edits of the finding touch: from the
    // finding's row to past its span and the next visible row after it
    // (edits reach no further: see candidateEdits), widened by closedPart.
    Part partFor(const CRowFinding& finding) const;
    // The least part around the rows [low, high) that starts and ends where
    // every reader stands afresh and holds every row of each item ID it holds.
    Part closedPart(int low, int high) const;
    // Notes, for each item row whose kind and ID another row has too, the
    // first and last row of that kind and ID.
    void noteIDsUsedTwice();
    // What the verdicts of the finding's edits depend on: the finding, the
    // part's rows with their IDs as places in `ids`, how every reader stands
    // at each of its rows, and whether the rows after it take up a series
    // left open.
    std::string shapeKey(const CRowFinding& finding, const Part& part,
                         std::vector<long>& ids) const;
    // The verdicts on the finding's candidate edits: those kept for a part
    // and finding of the same shape, else those found now, kept when they
    // depend on the part's rows alone.
    std::vector<Verified> verdictsFor(const CRowFinding& finding, const Part& part);
    // The edits that pass, ranked, at most kMostFixes.
    std::vector<Verified> verifiedEdits(const CRowFinding& finding,
                                        const std::vector<RowEdit>& edits, const Part& part,
                                        bool& leftPart);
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
    // The verdicts on each shape of part and finding met so far, their IDs
    // as places in the part: recipes repeat their blocks, and a block like
    // one already checked is not read again (bench_parallel_build's
    // BM_LintWithFixesAgainstLint: with a finding in every block, 55x plain
    // lint without them).
    std::unordered_map<std::string, std::vector<Verified>> m_verdicts;
    // By row index, the kind that its type names as the product writes it
    // (a RowKind other than `Hidden` or `Other`), or 0.
    std::vector<char> m_namedKinds;
    // By row index, the row's kind, hidden rows `Hidden`.
    std::vector<zrparallel::RowKind> m_kinds;
    // By row index, whether isBoundary holds there, once asked.
    static constexpr char kUnknown = 0;
    static constexpr char kYes = 1;
    static constexpr char kNo = 2;
    mutable std::vector<char> m_boundaries;
    // By row index, the first and last rows of an item ID used more than once.
    std::unordered_map<size_t, std::pair<int, int>> m_idSpans;
};

}  // namespace zradvice
