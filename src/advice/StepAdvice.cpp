// SPDX-License-Identifier: Apache-2.0
// Lint's findings with fixes checked before they are offered, and the run
// that applies them one at a time.
#include "advice/StepAdvice.h"

#include <set>
#include <tuple>
#include <utility>

#include "advice/Advisor.h"
#include "dataio/DataIOInterfaces.h"
#include "parallel/RowsLint.h"

namespace zradvice {

namespace {

// Offers a step's findings with their fixes and applies such fixes one after another until none is
// left to take. Advisor supplies findings and fixes; the code here picks among them, applies them
// to copies of the rows and remembers each state reached. fixRows repeats nextFix and applyFix,
// reading the rows afresh each round because an edit shifts the positions that earlier findings
// refer to. The CStepAdvice methods check the level, load the stored rows and hand them to the
// in-memory functions.
bool isLevel(CRowFinding::Level level) {
    return level == CRowFinding::Level::Operation || level == CRowFinding::Level::UnitProcedure ||
           level == CRowFinding::Level::Both;
}

// A code asked for by name overrides the severity test, so notes are fixed only that way.
bool mayFix(const CRowFinding& finding, const FixOptions& options) {
    if (!options.code.empty()) {
        return finding.code == options.code.c_str();
    }
    return finding.severity != CRowFinding::Severity::Note;
}

using RowsSeen = std::set<std::vector<std::tuple<std::string, long, bool>>>;

// Holds type, ID and hidden flag in row order, so two states match only when they agree in these,
// row by row.
RowsSeen::value_type rowsKey(const std::vector<zrdataio::StoredRow>& rows) {
    RowsSeen::value_type key;
    key.reserve(rows.size());
    for (const zrdataio::StoredRow& row : rows) {
        key.emplace_back(row.type, row.id, row.hidden);
    }
    return key;
}

// The first finding in row order that a fix allowed by the options clears
// and that leads to rows not met before; false when there is none.
bool nextFix(const std::vector<zrdataio::StoredRow>& rows, CRowFinding::Level level,
             const FixOptions& options, const RowsSeen& seen, AppliedFix& next) {
    Advisor advisor(rows, level);
    for (CRowFinding& finding : advisor.findings()) {
        if (!mayFix(finding, options)) {
            continue;
        }
        // Fixes are worked out for one finding at a time, so the search ends without trying edits
        // for the findings after the chosen one.
        advisor.addFixes(finding);
        for (const CRowFix& fix : finding.fixes) {
            if (!options.allowChartChanges && fix.kind != CRowFix::Kind::KeepsChart) {
                continue;
            }
            // A fix that leads to a known state is passed over and the search goes on with the
            // next fix or finding. Without this, two fixes that undo each other would alternate
            // until the bound.
            if (seen.count(rowsKey(applyFix(rows, fix))) == 0) {
                next.fix = fix;
                next.finding = finding;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::vector<CRowFinding> adviseRows(const std::vector<zrdataio::StoredRow>& rows,
                                    CRowFinding::Level level) {
    Advisor advisor(rows, level);
    // The advisor stays in use after its findings are taken, as it still has to work out the fixes
    // for each.
    std::vector<CRowFinding> findings = advisor.takeFindings();
    for (CRowFinding& finding : findings) {
        advisor.addFixes(finding);
    }
    return findings;
}

const std::vector<std::string>& findingCodes() {
    static const std::vector<std::string> kCodes = {
        "unclosed-block",        "surplus-end-parallel", "item-outside-series",
        "item-lost-with-series", "block-replaced",       "block-added-twice",
        "empty-block",           "single-branch-block",  "or-outside-parallel",
        "unknown-row-type",      "duplicate-id",         "empty-branch",
        "hidden-structure-row",  "or-read-as-parallel"};
    return kCodes;
}

bool readStepRows(long stepID, std::vector<zrdataio::StoredRow>& rows) {
    CInterfaceTextRecipe recipe;
    zrdataio::StepSnapshot read;
    if (!recipe.readStepRows(stepID, read)) {
        return false;
    }
    // The rows land in a local vector first, so their contents can be moved into the caller's,
    // behind what it already holds.
    std::vector<zrdataio::StoredRow> taken = read->storedRows();
    rows.insert(rows.end(), std::make_move_iterator(taken.begin()),
                std::make_move_iterator(taken.end()));
    return true;
}

std::vector<CRowFinding> findInRows(const std::vector<zrdataio::StoredRow>& rows,
                                    CRowFinding::Level level) {
    return Advisor(rows, level).takeFindings();
}

std::vector<zrdataio::StoredRow> applyFix(const std::vector<zrdataio::StoredRow>& rows,
                                          const CRowFix& fix) {
    // Removals name positions before the edit, so they are marked up front and do not shift one
    // another. One outside the rows is ignored.
    std::vector<bool> removed(rows.size(), false);
    std::vector<const CRowChange*> added;
    for (const CRowChange& change : fix.changes) {
        if (change.op == CRowChange::Op::Remove && change.row >= 1 &&
            change.row <= static_cast<int>(rows.size())) {
            removed[static_cast<size_t>(change.row) - 1] = true;
        } else if (change.op == CRowChange::Op::Add) {
            added.push_back(&change);
        }
    }
    std::vector<zrdataio::StoredRow> result;
    result.reserve(rows.size() + added.size());
    size_t kept = 0;
    size_t nextAdded = 0;
    const auto takeKept = [&] {
        while (kept < rows.size() && removed[kept]) {
            ++kept;
        }
        if (kept < rows.size()) {
            result.push_back(rows[kept++]);
            return true;
        }
        return false;
    };
    // Added rows stand at their positions after the edit, in row order; the
    // rows kept fill the places between them in their order.
    for (;;) {
        // An addition is due once the result is one row short of its position. With rows A, B, C,
        // removing row 2 and adding X at 2 takes A, then X, then skips B and takes C.
        if (nextAdded < added.size() &&
            added[nextAdded]->row == static_cast<int>(result.size()) + 1) {
            const CRowChange& change = *added[nextAdded++];
            result.push_back(zrdataio::StoredRow{change.type.str(), change.id, change.hidden});
            continue;
        }
        if (!takeKept()) {
            break;
        }
    }
    // Additions whose position was not reached before the kept rows ran out go to the end in their
    // order.
    for (; nextAdded < added.size(); ++nextAdded) {
        const CRowChange& change = *added[nextAdded];
        result.push_back(zrdataio::StoredRow{change.type.str(), change.id, change.hidden});
    }
    return result;
}

FixRun fixRows(const std::vector<zrdataio::StoredRow>& rows, CRowFinding::Level level,
               const FixOptions& options) {
    FixRun run;
    run.rows = rows;
    // For an unknown level the rows come back unchanged, with no fixes applied and no findings
    // listed.
    if (!isLevel(level)) {
        return run;
    }
    // The starting rows count as met, so no fix can lead back to them.
    RowsSeen seen{rowsKey(rows)};
    AppliedFix next;
    while (nextFix(run.rows, level, options, seen, next)) {
        // Tested after a fix was found, so the flag is set only when there was more to do. With
        // maxFixes 0 and a fix at hand, it is set and nothing is applied.
        if (static_cast<int>(run.applied.size()) >= options.maxFixes) {
            run.stoppedAtBound = true;
            break;
        }
        run.rows = applyFix(run.rows, next.fix);
        seen.insert(rowsKey(run.rows));
        // The fix is moved away only after it has been applied, and next is then replaced, since a
        // moved-from value has no content to rely on.
        run.applied.push_back(std::move(next));
        next = AppliedFix();
    }
    run.left = adviseRows(run.rows, level);
    return run;
}

}  // namespace zradvice

bool CStepAdvice::adviseStep(long stepID, CRowFinding::Level level, Array<CRowFinding>& findings) {
    std::vector<zrdataio::StoredRow> rows;
    // The level is tested first, so a wrong one costs no read of the step.
    if (!zradvice::isLevel(level) || !zradvice::readStepRows(stepID, rows)) {
        return false;
    }
    zrparallel::appendFindings(findings, zradvice::adviseRows(rows, level));
    return true;
}

bool CStepAdvice::findInStep(long stepID, CRowFinding::Level level, Array<CRowFinding>& findings) {
    std::vector<zrdataio::StoredRow> rows;
    if (!zradvice::isLevel(level) || !zradvice::readStepRows(stepID, rows)) {
        return false;
    }
    // Findings are appended only after the read succeeded, which leaves the caller's array
    // untouched on failure.
    zrparallel::appendFindings(findings, zradvice::findInRows(rows, level));
    return true;
}
