// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "dataio/ModelStore.h"
#include "foundation/Array.h"
#include "foundation/ZRExport.h"
#include "parallel/RowFinding.h"

/// @file
/// Lint's findings with fixes that were checked before they are offered:
/// each candidate edit is applied to a copy of the rows, the copy is read
/// both ways (the row rules' block lists and the chart's tree), and only
/// edits after which the finding is gone and no new error or warning appears
/// are kept,
/// each with what it does to the process.

/// A step's findings with their verified fixes.
///
/// Besides the findings of `CStepLint`, it reports where the two readings of
/// the rows part and nothing else says so:
/// - `empty-branch` (warning): a branch of an Or or parallel block that
///   holds nothing;
/// - `or-read-as-parallel` (note): an Or block inside a parallel block,
///   whose branches the rules count as parallel series while the chart reads
///   them as alternatives.
class ZRSHARED_API CStepAdvice {
  public:
    /// Reads the step's rows once and appends its findings of the level, in
    /// row order, each with its fixes (`CRowFinding::fixes`, those that keep
    /// the chart first) and with `hint` naming the first of them. A finding
    /// that no edit within reach clears, or that only edits changing the
    /// chart clear, says so in its message. Findings already in the array
    /// stay. False, with nothing appended, when the rows cannot be read or
    /// the level is none of the three.
    static bool adviseStep(long stepID, CRowFinding::Level level, Array<CRowFinding>& findings);

    /// The same findings without fixes, for callers that count or mark
    /// them: no edit is tried, so a message lacks the last sentence that
    /// `adviseStep` adds when no fix keeps the chart. False, with nothing
    /// appended, as for `adviseStep`.
    static bool findInStep(long stepID, CRowFinding::Level level, Array<CRowFinding>& findings);
};

namespace zradvice {

/// The findings of rows held in memory, in row order, with their fixes, as
/// `CStepAdvice::adviseStep` gives them for a stored step.
ZRSHARED_API std::vector<CRowFinding> adviseRows(const std::vector<zrdataio::StoredRow>& rows,
                                                 CRowFinding::Level level);

/// Every code a finding of `CStepAdvice` can have, lint's and the two
/// readings', in the order lint lists them.
ZRSHARED_API const std::vector<std::string>& findingCodes();

/// Appends every row of the step, as the data library stores it, to `rows`;
/// false when the data library cannot read them.
ZRSHARED_API bool readStepRows(long stepID, std::vector<zrdataio::StoredRow>& rows);

/// The findings of rows held in memory, in row order, without fixes.
ZRSHARED_API std::vector<CRowFinding> findInRows(const std::vector<zrdataio::StoredRow>& rows,
                                                 CRowFinding::Level level);

/// The rows after the fix: its removed rows taken out, its added rows put
/// in. The fix must be one made for these rows.
ZRSHARED_API std::vector<zrdataio::StoredRow> applyFix(const std::vector<zrdataio::StoredRow>& rows,
                                                       const CRowFix& fix);

/// What `fixRows` may apply.
struct FixOptions {
    /// Only findings of this code; every code but notes when empty (a note
    /// says that a row counts as absent, as the rules say it should: it is
    /// fixed only when its code is asked for).
    std::string code;
    /// Also fixes that change the chart.
    bool allowChartChanges = false;
    /// The most fixes applied in one run.
    int maxFixes = 10000;
};

/// One fix applied by `fixRows`: the finding it cleared, as it stood in the
/// rows it was applied to, and the fix.
struct AppliedFix {
    CRowFinding finding;
    CRowFix fix;
};

/// What `fixRows` did.
struct FixRun {
    /// The rows after every fix applied.
    std::vector<zrdataio::StoredRow> rows;
    /// The fixes, in the order applied.
    std::vector<AppliedFix> applied;
    /// The findings of `rows`, with their fixes.
    std::vector<CRowFinding> left;
    /// Whether the run stopped at `FixOptions::maxFixes`, or because a fix
    /// would have led back to rows met before, rather than for want of fixes.
    bool stoppedAtBound = false;
};

/// Applies fixes one finding at a time, in row order, reading the rows again
/// after each: the first fix of the first finding that `options` allows
/// (those that keep the chart; with `allowChartChanges` any), until no
/// finding has one, a fix would lead back to rows met before, or
/// `options.maxFixes` fixes are applied. Never loops.
ZRSHARED_API FixRun fixRows(const std::vector<zrdataio::StoredRow>& rows, CRowFinding::Level level,
                            const FixOptions& options);

}  // namespace zradvice
