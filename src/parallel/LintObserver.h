// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "parallel/BlockPass.h"
#include "parallel/BlockTracker.h"
#include "parallel/RowFinding.h"

namespace zrparallel {

// Makes the findings of one level of one step from the rule applications of
// that level's build, which it watches. Besides what the tracker follows, it
// counts the visible "Start Parallel" and "End Parallel" rows plainly, as a
// reader would, to tell which rows stand inside a block.
class LintObserver : public BlockTracker {
  public:
    // Watches a build of `level` over rows whose stored types `typedRows`
    // holds (the first read of the build).
    LintObserver(const RecipeRows& typedRows, CRowFinding::Level level,
                 const BlockLevel& blockLevel);

    void passBegan(const RecipeRows& rows, int rowCount) override;
    void ruleApplied(const RuleApplied& applied) override;
    void passEnded() override;

    // The findings, once the build is over, in no particular order; the
    // observer keeps none of them.
    std::vector<CRowFinding> takeFindings();

  private:
    // A block as a reader counts it: its visible "Start Parallel" row, its
    // series-opening rows at its own depth and its item rows of either
    // level at any depth.
    struct PlainBlock {
        int startRow;
        int seriesRows = 0;
        int itemRows = 0;
        // Item rows of this level only, at any depth.
        int levelItemRows = 0;
    };

    void countPlainly(const RuleApplied& applied, RowKind kind);
    void noteRowOfNoPart(const RuleApplied& applied, RowKind kind);
    void noteCountedEnd(int index);
    void noteItemOutsideSeries(const RuleApplied& applied);
    void addDuplicateFindings(std::vector<CRowFinding>& out) const;
    void noteHidden(int index);

    // Whether the plain block opened at that row holds an item of this
    // level: a block without any can be dropped or doubled at this level
    // without changing an answer.
    bool holdsLevelItems(int startRow) const;
    void addBlockFindings(std::vector<CRowFinding>& out) const;
    void addLostItemFindings(std::vector<CRowFinding>& out) const;
    // Whether the item lies in the span of its block's own finding.
    bool spannedByBlockFinding(const ItemRecord& item) const;
    // Writes the finding of a lost item into a finding just made.
    void writeLostItemFinding(CRowFinding& error, const ItemRecord& item) const;
    // "operation 12", or "operation without ID" for the item at the index.
    std::string itemLabel(int index) const;
    // Appends the same label to `text`.
    void appendItemLabel(std::string& text, int index) const;
    // The reason of `seriesEndRule`, worded once per kind: worded again for
    // each lost item, lint of 100,000 rows with a finding every 8 rows
    // measured 2.87x the builds against 2.63x (BM_LintAgainstBuild, whose
    // goal is at most 2x; messages otherwise written by plain concatenation).
    const CString& seriesEndRuleFor(RowKind next) const;
    CRowFinding finding(int index, int endIndex, const char* code,
                        CRowFinding::Severity severity) const;
    // Gives a finding just made what `finding` gives a new one.
    void setUpFinding(CRowFinding& result, int index, int endIndex, const char* code,
                      CRowFinding::Severity severity) const;
    RowKind kindAt(int index) const;

    const RecipeRows& m_typedRows;
    CRowFinding::Level m_level;
    BlockLevel m_blockLevel;
    // Every plain block met, in row order, and the indexes of those open,
    // innermost last.
    std::vector<PlainBlock> m_plainBlocks;
    std::vector<int> m_plain;
    // The plain block that the current row closed, if it is an "End
    // Parallel" row that a reader counts.
    bool m_closedPlain = false;
    PlainBlock m_lastClosed{-1};
    // The visible items of this level, in row order.
    std::vector<int> m_itemRows;
    std::vector<CRowFinding> m_findings;
    mutable CString m_seriesEndRules[static_cast<size_t>(RowKind::Other) + 1];
    // Where messages made many times over are written before they are
    // copied into their finding, so that its room is made only once. Lint
    // of 100,000 rows with a finding every 8 rows (BM_LintAgainstBuild, goal
    // at most 2x the builds) measured 2.11x with it, 2.35x with a string of
    // each message's own.
    mutable std::string m_messageBuffer;
};

}  // namespace zrparallel
