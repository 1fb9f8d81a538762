#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

// How user-visible names (material and equipment tags) are compared without
// regard to case. Valid UTF-8 is folded by Unicode: canonically composed
// (NFC), so that "É" typed as one character or as "E" and a combining acute
// accent is the same, then with Unicode's full case folding under its
// default rules (not the Turkic ones): "ß" and "SS" both fold to "ss", "É"
// to "é", "İ" to "i" with a combining dot above, "ı" stays itself, and
// final "ς" folds to "σ". Full folding, not simple: a German reader takes
// "STRASSE" for the capital form of "Straße". Text that is not valid UTF-8
// (a name kept in a legacy code page) folds as before: ASCII capital
// letters to small ones, every other byte as it is. ASCII text folds as it
// always did, so two ASCII texts compare as before. Internal to the
// stand-ins.
namespace zrtext {

// The text folded for comparison, as above. Folding it again changes
// nothing.
std::string foldedCase(std::string_view text);

// Whether the two texts are equal once folded.
bool equalFoldingCase(std::string_view a, std::string_view b);

// Whether folding the text does more than fold its ASCII letters: a capital
// or decomposed letter beyond ASCII, "ß", a final sigma. False for ASCII
// text and for text that is not valid UTF-8. A text for which this is false
// equals another without regard to case exactly when SQLite's NOCASE
// collation finds it equal to the other's folded text.
bool foldsBeyondAscii(std::string_view text);

// Registers the SQL function zr_folded_case(X) on the connection: foldedCase
// of the text X, NULL for NULL, X itself for any other value. False when
// SQLite refuses.
bool addFoldingFunction(sqlite3* db);

}  // namespace zrtext
