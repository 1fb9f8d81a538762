// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "dataio/ModelStore.h"

// A row as people write it, in a recipe for `zrshared import` and in the
// tests' worked examples: its type, an optional ID and an optional
// "(hidden)", as in "Start Parallel 100", "Series", "Operation 2 (hidden)".
namespace zrask {

// What a row's text says, read without judging its type.
struct RowNotation {
    // The type as written, without the spaces around it; the ID, -1 when
    // none is written; the hidden mark, matched without regard to case.
    zrdataio::StoredRow row;
    // The last word, when it looks like an ID (a digit, after a sign or not)
    // but is not a whole number that fits an ID; empty otherwise. The row
    // is then not read further.
    std::string refusedID;
};

RowNotation readRowNotation(const std::string& text);

// The text of a row: its type, then its ID unless it is -1, then "(hidden)"
// for a hidden row; what readRowNotation reads back.
std::string formatRow(const std::string& type, long id, bool hidden);

// The text without the white space around it.
std::string trimmed(const std::string& text);

}  // namespace zrask
