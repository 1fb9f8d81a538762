#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Array.h"
#include "parallel/RowFinding.h"

// Findings about rows as the tool prints them: the line form that editors
// and scripts parse as they parse a compiler's, and JSON.
namespace zrtool {

// "WHERE:ROW: severity: message [code]", with no prefix before WHERE (a step
// ID, or a file name for rows not yet in a model).
std::string findingLine(const std::string& where, const CRowFinding& finding);

// "    hint: ..." for the line after `findingLine`; empty when there is no
// hint.
std::string hintLine(const CRowFinding& finding);

// One finding with the keys row, endRow, type, id, code, severity, level,
// message and hint; the caller adds where it stands (such as "step").
nlohmann::json findingJson(const CRowFinding& finding);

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
