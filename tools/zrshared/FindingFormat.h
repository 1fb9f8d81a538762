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

}  // namespace zrtool
