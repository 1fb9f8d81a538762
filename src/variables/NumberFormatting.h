// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "foundation/ZRExport.h"
#include "mfc/CString.h"

// Display text for doubles and doubles from user text, with the library's
// digit policy. Exported under their plain names. Numbers are written and read
// with "." as the decimal point whatever locale the process has set.
ZRSHARED_C_BEGIN

// Replaces `text` with the value in the library's general display form.
ZRSHARED_API void ConvertToString(double value, CString& text);

// Replaces `text` with the value formatted to aim at `width` characters.
ZRSHARED_API void BuildStringNumber(double value, CString& text, int width);

// Replaces `text` with the value at `precision` significant digits; whole
// values print as integers and UNDEFINED_DOUBLE as the empty text. A
// precision above 17, the most digits a double holds, counts as 17.
ZRSHARED_API void convertToGString(double value, CString& text, int precision);

// Parses a decimal number from zero-terminated user text; blanks and tabs may
// stand around it. The empty text gives UNDEFINED_DOUBLE; text that is not a
// number sets `message` to "Please enter a number!" and still returns what the
// parse produced (0 when no number starts the text, 12 for "12abc").
// Hexadecimal numbers and the spellings of infinity and NaN are not numbers.
ZRSHARED_API double convertToDouble(const char* text, CString& message);

// Rounds half away from zero to `decimals` places; negative decimals round to
// tens, hundreds and so on.
ZRSHARED_API void precisionRound(double& value, int decimals);

ZRSHARED_C_END

// The convertToGString rule as a function that returns the text.
ZRSHARED_API CString convertToGString(double value, int precision);
