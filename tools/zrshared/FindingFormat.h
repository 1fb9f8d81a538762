// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Array.h"
#include "parallel/RowFinding.h"

// Findings about rows as the tool prints them: the line form that editors
// and scripts parse as they parse a compiler's, and JSON.
namespace zrtool {

// "WHERE:ROW: severity: message [code]", with no prefix before WHERE (a step
// ID, or a file name for rows not yet in a model), and " (operation level)"
// or " (unit-procedure level)" after it for a finding of one level only.
std::string findingLine(const std::string& where, const CRowFinding& finding);

// The same line with `position` in place of the finding's row: the line
// number of the row in the file WHERE that it was read from.
std::string findingLine(const std::string& where, long position, const CRowFinding& finding);

// The lines after `findingLine`: one a fix, "    fix: SUMMARY (KIND):
// CONSEQUENCE", and with `withDiffs` the fix's diff under it, indented; each
// line ends with "\n". Empty for a finding without fixes.
std::string fixLines(const CRowFinding& finding, bool withDiffs);

// One finding with the keys row, endRow, type, id, code, severity, level,
// message, hint and fixes; the caller adds where it stands (such as "step").
nlohmann::json findingJson(const CRowFinding& finding);

// One fix with the keys summary, kind, consequence, diff, changes,
// chartChanges, chartChangeCount, listsGain and listsLose.
nlohmann::json fixJson(const CRowFix& fix);

// Counts of findings by severity.
struct FindingCounts {
    int errors = 0;
    int warnings = 0;
    int notes = 0;
    void add(const CRowFinding& finding);
    void add(const Array<CRowFinding>& findings);
    // "2 errors, 1 warning, 0 notes"
    std::string text() const;
};

// The line an import prints of what lint finds in the rows it writes:
// "lint: 2 errors, 0 warnings, 1 note", and when there are findings the
// command that lists them, `listing`, as " (LISTING lists them)".
std::string importLintSummary(const FindingCounts& counts, const std::string& listing);

// The command that lists the findings of a stored step:
// "zrshared --model MODEL lint STEP".
std::string storedStepListing(const std::string& model, long stepID);

}  // namespace zrtool
