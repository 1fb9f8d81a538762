// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "ask/AnswerNotation.h"
#include "ask/RowNotation.h"
#include "dataio/ModelStore.h"
#include "foundation/Array.h"
#include "foundation/DataExchangeRecords.h"

// The notation people use for text recipes and parallel blocks: one row a
// line ("Start Parallel 100", "Operation 2 (hidden)"), a series as "[1, 2]",
// a block as "{[1], [2]}", a block list as its blocks joined by ", ".
namespace zrtool {

// The seven row types, as the product writes them (the library's list).
const std::vector<std::string>& rowTypeNames();

// Whether `type` equals `name` without regard to case.
bool isRowType(const std::string& type, const char* name);

// One line of a recipe written one row a line.
struct RecipeLine {
    enum Kind { kSkipped, kRow, kBad };
    Kind kind = kSkipped;
    zrdataio::StoredRow row;  // for kRow: type as written, ID (-1 when none), hidden mark
    std::string description;  // for kRow: the text after ": ", empty when none
    std::string stepName;     // for a skipped "# step NAME" line: NAME
    std::string reason;       // for kBad: what is wrong with the line
};

// Reads one line: a row type matched without regard to case, an optional ID,
// an optional "(hidden)" and an optional ": DESCRIPTION" (the rest of the
// line after the first ':' and one space, kept as written but for the "\r"
// of a CRLF line end). Blank lines and lines starting with "#" are skipped;
// "# step NAME" gives its NAME, which names the step when no row comes
// before it.
RecipeLine parseRecipeLine(const std::string& line);

// The comment line that names a step in a recipe: "# step NAME".
std::string stepNameLine(const std::string& name);

// A row in the notation: type, then the ID unless it is -1, then "(hidden)".
using zrask::formatRow;

// A row in the notation followed by ": DESCRIPTION" when it has one, as
// import reads it: "Operation 101: Charge water".
std::string describedRow(const CDataExchangeTextRecipe& row);

// Indents rows by their depth in the step's chart (zrchart::rowDepths): a
// "Series" row one step in from its block, what a branch holds two steps.
class RowIndenter {
  public:
    // Reads the rows into the step's chart once.
    explicit RowIndenter(const Array<CDataExchangeTextRecipe>& rows);

    // The indentation, in steps, of the row at the index; 0 outside the rows.
    int depthAt(int index) const;

  private:
    std::vector<int> m_depths;
};

// What `rows` writes before each row: two spaces a step of depth, up to
// kMaxLevels steps, so that deep nesting pushes no row off the screen. A
// deeper row stays at that indentation, and a comment line "# depth N" at the
// same indentation names its depth first, whenever it differs from the depth
// named last; import skips comment lines, so what `rows` prints imports back.
class RowIndentation {
  public:
    static constexpr int kMaxLevels = 40;

    // The spaces before a row at `depth`: none for a depth below 1.
    static std::string spaces(int depth);

    // The comment line, without its newline, to write before a row at
    // `depth`; empty when none is needed. Call once per row, in order.
    std::string noteBefore(int depth);

  private:
    int m_namedDepth = -1;  // the depth named last, while rows stay that deep
};

// The notation of series, blocks and block lists, as the answers write them.
using zrask::formatBlock;
using zrask::formatBlockList;
using zrask::formatSeries;

}  // namespace zrtool
