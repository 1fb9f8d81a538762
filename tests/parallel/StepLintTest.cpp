#include <string>
#include <vector>

#include "ParallelFixture.h"
#include "parallel/StepLint.h"

namespace {

class StepLintTest : public zrtest::ParallelFixture {};

// The findings of the step, one a line: "ROW severity code level", with
// "ROW-END" for a finding that spans rows.
std::string findingsText(long stepID, CRowFinding::Level level) {
    Array<CRowFinding> findings;
    if (!CStepLint::lintStep(stepID, level, findings)) {
        return "unreadable";
    }
    std::string text;
    for (int i = 0; i < findings.getSize(); ++i) {
        const CRowFinding& finding = findings[i];
        text += (text.empty() ? "" : "; ") + std::to_string(finding.row) +
                (finding.endRow != finding.row ? "-" + std::to_string(finding.endRow) : "") +
                " " + CRowFinding::severityName(finding.severity) + " " + finding.code.str() +
                " " + CRowFinding::levelName(finding.level);
    }
    return text;
}

struct LintCase {
    const char* rows;
    const char* findings;
};

// The worked examples of both levels: their rows give exactly the findings
// that their block lists imply.
const LintCase kWorkedExamples[] = {
    {"Unit Procedure, Start Parallel, Series, Operation 1, Operation 2, Series, Operation 3, "
     "End Parallel, Operation 4",
     ""},
    // {[1], [2]}, {[4]}: the second block has one branch.
    {"Start Parallel, Series, Operation 1, Series, Operation 2, End Parallel, Operation 3, "
     "Start Parallel, Series, Operation 4, End Parallel",
     "8-11 warning single-branch-block operation"},
    // {[2], [3]}, {[1], [5]}: operation 4 follows the nested block.
    {"Start Parallel, Series, Operation 1, Start Parallel, Series, Operation 2, Series, "
     "Operation 3, End Parallel, Operation 4, Series, Operation 5, End Parallel",
     "10 error item-outside-series operation"},
    {"Start Parallel, Series, Start Parallel, Series, Operation 1, Series, Operation 2, "
     "End Parallel, Series, Operation 3, End Parallel",
     "1-11 error unclosed-block operation; 11 error block-added-twice operation"},
    // {[2], [4]}: operation 1 stands before a Start Or, operation 3 after
    // an End Or.
    {"Start Parallel, Series, Operation 1, Start Or, Operation 2, End Or, Operation 3, Series, "
     "Operation 4, End Parallel",
     "3 error item-lost-with-series operation; 7 error item-outside-series operation"},
    {"Start Parallel, Series, Operation 1, Operation 2 (hidden), Series, Operation 3, "
     "End Parallel (hidden), Operation 4, End Parallel",
     "7 note hidden-structure-row both"},
    {"End Parallel, Start Parallel, Series, Operation 1, End Parallel, End Parallel",
     "1 error surplus-end-parallel both; 2-5 warning single-branch-block operation; "
     "6 error surplus-end-parallel both"},
    // {[2]}, {[1], [3]}
    {"Start Parallel, Series, Operation 1, Start Parallel, Series, Start Parallel, Series, "
     "Operation 2, End Parallel, Series, Operation 3, End Parallel, Series, Operation 4, "
     "End Parallel",
     "4-15 error unclosed-block operation; 6-9 warning single-branch-block operation; "
     "14 error item-outside-series operation; 15 error surplus-end-parallel operation"},
    {"Start Parallel, Series, Operation 1, Start Parallel, Series, Operation 2",
     "1-6 error unclosed-block operation; 4-6 error unclosed-block both; "
     "6 error item-lost-with-series operation"},
    // Unit-procedure level.
    {"Start Parallel, Series, Unit Procedure 1, Operation 11 (hidden), Series, "
     "Unit Procedure 2, Operation 21 (hidden), End Parallel",
     ""},
    {"Start Parallel, Series, Unit Procedure 1, Operation 11, Series, Unit Procedure 2, "
     "Operation 21, End Parallel",
     "3 error item-lost-with-series unit-procedure; "
     "6 error item-lost-with-series unit-procedure"},
    {"Start Parallel, Series, Unit Procedure 1, Start Parallel, Series, Unit Procedure 2, "
     "Series, Unit Procedure 3, End Parallel, Unit Procedure 4, Series, Unit Procedure 5, "
     "End Parallel",
     "1-13 error unclosed-block unit-procedure; 3 error item-lost-with-series unit-procedure; "
     "10 error item-outside-series unit-procedure; 13 error block-added-twice unit-procedure"},
    {"Start Parallel, Series, Unit Procedure 1",
     "1-3 error unclosed-block both; 3 error item-lost-with-series unit-procedure"},
};

TEST_F(StepLintTest, WorkedExamplesGiveTheFindingsTheirListsImply) {
    long stepID = 1;
    for (const LintCase& one : kWorkedExamples) {
        SCOPED_TRACE(one.rows);
        m_model.setRows(stepID, one.rows);
        EXPECT_EQ(findingsText(stepID, CRowFinding::Level::Both), one.findings);
        ++stepID;
    }
}

}  // namespace
