#include "advice/StepAdvice.h"

#include "parallel/StepLint.h"

bool CStepAdvice::adviseStep(long stepID, CRowFinding::Level level, Array<CRowFinding>& findings) {
    return CStepLint::lintStep(stepID, level, findings);
}

namespace zradvice {

std::vector<CRowFinding> adviseRows(const std::vector<zrdataio::StoredRow>&, CRowFinding::Level) {
    return {};
}

std::vector<zrdataio::StoredRow> applyFix(const std::vector<zrdataio::StoredRow>& rows,
                                          const CRowFix&) {
    return rows;
}

FixRun fixRows(const std::vector<zrdataio::StoredRow>& rows, CRowFinding::Level, const FixOptions&) {
    FixRun run;
    run.rows = rows;
    return run;
}

}  // namespace zradvice
