// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "foundation/Array.h"
#include "foundation/ZRExport.h"
#include "mfc/CString.h"
#include "parallel/RowFix.h"

// One thing that the row rules did with a row of a step's text recipe that a
// reader would not expect: a row that does not count, counts twice or plays
// no part. Findings are made by `CStepLint` (parallel/StepLint.h); other
// readers of the rows may make findings of their own, with codes of their
// own, in the same form.
//
// A plain value: copies share nothing.
class ZRSHARED_API CRowFinding {
  public:
    // How much the finding matters.
    enum class Severity {
        // A row that a reader would count does not count, or counts twice:
        // the step's answers differ from what its rows seem to say.
        Error,
        // A row that counts as written, but most likely not as meant.
        Warning,
        // A row that counts as absent, as the rules say it should.
        Note,
    };

    // The block lists a finding is about. `Both` asks for both lists, and
    // marks a finding that both lists give alike.
    enum class Level {
        Operation = 1,
        UnitProcedure = 2,
        Both = 3,
    };

    // Position of the row in text order, hidden rows included, from 1.
    int row = 0;
    // Position of the last row of the finding's span; equal to `row` for a
    // finding about one row. A block finding spans from its "Start
    // Parallel" row (or the "End Parallel" row that it names) to the row
    // where its effect ends.
    int endRow = 0;
    // The row's type as the recipe stores it, and its ID (-1 when none).
    CString type;
    long id = -1;
    // A short stable name of what was found, such as "unclosed-block".
    CString code;
    Severity severity = Severity::Note;
    Level level = Level::Both;
    // What the rules did with the row, in a process engineer's words, and
    // after it, as a second sentence, why.
    CString message;
    // The first of `fixes` in a few words ("insert Series before row 5"),
    // the one that keeps the chart where one does; empty without fixes. A
    // finding never names an edit that was not verified.
    CString hint;
    // The verified fixes, those that keep the chart first; empty when the
    // finding was made without them (`CStepLint`) or when no edit within
    // reach clears it, which the message then says.
    Array<CRowFix> fixes;

    // "error", "warning" or "note".
    static const char* severityName(Severity severity);
    // "operation", "unit-procedure" or "both".
    static const char* levelName(Level level);
    // Reads a level written as `levelName` gives it, ignoring case; false,
    // with `level` untouched, for any other text.
    static bool levelFromName(const char* name, Level& level);
};
