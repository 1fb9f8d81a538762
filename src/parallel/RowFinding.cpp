// SPDX-License-Identifier: Apache-2.0
#include "parallel/RowFinding.h"

// Maps severities, levels and fix kinds to fixed words, and reads a level back by comparing text
// with the words `levelName` gives.
const char* CRowFinding::severityName(Severity severity) {
    switch (severity) {
        case Severity::Error:
            return "error";
        case Severity::Warning:
            return "warning";
        default:
            return "note";
    }
}

const char* CRowFinding::levelName(Level level) {
    switch (level) {
        case Level::Operation:
            return "operation";
        case Level::UnitProcedure:
            return "unit-procedure";
        default:
            return "both";
    }
}

bool CRowFinding::levelFromName(const char* name, Level& level) {
    // A level missing from this list cannot be read back; a null name fails the first test for
    // each candidate and ends in false.
    for (const Level candidate : {Level::Operation, Level::UnitProcedure, Level::Both}) {
        if (name != nullptr && CString(name).CompareNoCase(levelName(candidate)) == 0) {
            level = candidate;
            return true;
        }
    }
    return false;
}

const char* CRowFix::kindName(Kind kind) {
    // Any kind other than `KeepsChart` reads as changing the chart.
    return kind == Kind::KeepsChart ? "keeps-chart" : "changes-chart";
}
