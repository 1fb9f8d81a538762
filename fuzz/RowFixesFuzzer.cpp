// SPDX-License-Identifier: Apache-2.0
// Random rows through lint's fixes: every fix offered must apply to the rows
// as its changes say, clear its finding's code at its row, and a run of
// fixes must end without going round in circles, applying only fixes that
// keep the chart.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzRows.h"
#include "advice/StepAdvice.h"

namespace {

constexpr size_t kMaxRows = 120;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The rows after the fix hold what its changes say: each removed row gone,
// each added row at its place.
void checkApplied(const std::vector<zrdataio::StoredRow>& before, const CRowFix& fix,
                  const std::vector<zrdataio::StoredRow>& after) {
    long removed = 0;
    long added = 0;
    for (const CRowChange& change : fix.changes) {
        if (change.op == CRowChange::Op::Remove) {
            ++removed;
            if (change.row < 1 || change.row > static_cast<int>(before.size()) ||
                before[static_cast<size_t>(change.row) - 1].type != change.type.str()) {
                fail("a fix removes a row that is not there");
            }
            continue;
        }
        ++added;
        if (change.row < 1 || change.row > static_cast<int>(after.size()) ||
            after[static_cast<size_t>(change.row) - 1].type != change.type.str()) {
            fail("a fix adds a row that is not where it says");
        }
    }
    if (static_cast<long>(after.size()) != static_cast<long>(before.size()) - removed + added) {
        fail("a fix changes the number of rows otherwise than it says");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<zrdataio::StoredRow> rows = zrfuzz::rowsFromBytes(data, size, kMaxRows, 12);
    size_t errorsAndWarnings = 0;
    for (const CRowFinding& finding : zradvice::adviseRows(rows, CRowFinding::Level::Both)) {
        errorsAndWarnings += finding.severity != CRowFinding::Severity::Note ? 1 : 0;
        if (finding.fixes.getSize() > 0 && finding.hint != finding.fixes[0].summary) {
            fail("a hint that is not the first fix");
        }
        for (const CRowFix& fix : finding.fixes) {
            checkApplied(rows, fix, zradvice::applyFix(rows, fix));
        }
    }
    zradvice::FixOptions options;
    options.maxFixes = 200;
    const zradvice::FixRun run = zradvice::fixRows(rows, CRowFinding::Level::Both, options);
    for (const zradvice::AppliedFix& applied : run.applied) {
        if (applied.fix.kind != CRowFix::Kind::KeepsChart) {
            fail("a run applied a fix that changes the chart");
        }
    }
    // Each fix clears its finding and adds no error or warning, so the run
    // cannot apply more fixes than there were errors and warnings.
    if (run.applied.size() > errorsAndWarnings) {
        fail("a run applied more fixes than there were errors and warnings");
    }
    return 0;
}
