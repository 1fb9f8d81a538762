/*
 * Turns row findings into the text line, the hint line and the JSON object that the tool prints,
 * and tallies them by severity. The three formatters do not call one another; each takes what it
 * shows from the finding itself, except the place, which the caller hands to the line form. The
 * tally has one overload for a single finding, and the array overload runs it on each element.
 */
#include "FindingFormat.h"

namespace zrtool {

namespace {

// Adds an "s" for any count but 1, so 0 gives "0 errors"; only words with a regular plural fit.
std::string counted(int count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

}  // namespace

std::string findingLine(const std::string& where, const CRowFinding& finding) {
    return where + ":" + std::to_string(finding.row) + ": " +
           CRowFinding::severityName(finding.severity) + ": " + finding.message.str() + " [" +
           finding.code.str() + "]";
}

std::string hintLine(const CRowFinding& finding) {
    return finding.hint.IsEmpty() ? std::string() : "    hint: " + finding.hint.str();
}

nlohmann::json findingJson(const CRowFinding& finding) {
    return nlohmann::json{{"row", finding.row},
                          {"endRow", finding.endRow},
                          {"type", finding.type.str()},
                          {"id", finding.id},
                          {"code", finding.code.str()},
                          {"severity", CRowFinding::severityName(finding.severity)},
                          {"level", CRowFinding::levelName(finding.level)},
                          {"message", finding.message.str()},
                          {"hint", finding.hint.str()}};
}

void FindingCounts::add(const CRowFinding& finding) {
    switch (finding.severity) {
        case CRowFinding::Severity::Error:
            ++errors;
            break;
        case CRowFinding::Severity::Warning:
            ++warnings;
            break;
        // Whatever is neither an error nor a warning lands here, so the three counts add up to the
        // number of findings added.
        default:
            ++notes;
            break;
    }
}

void FindingCounts::add(const Array<CRowFinding>& findings) {
    for (int i = 0; i < findings.getSize(); ++i) {
        add(findings[i]);
    }
}

std::string FindingCounts::text() const {
    return counted(errors, "error") + ", " + counted(warnings, "warning") + ", " +
           counted(notes, "note");
}

}  // namespace zrtool
