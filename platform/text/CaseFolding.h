// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Texts whose folding does more than ASCII's (foldsBeyondAscii), each kept
// with a key (a rowid, an ID) and its folded form, and found by folded text
// in a binary search. What a lookup through a NOCASE index adds to find a
// name that folds alike but which the index cannot match.
class TextsFoldingBeyondAscii {
  public:
    struct Entry {
        std::int64_t key;
        std::string text;
        std::string folded;
    };
    using Entries = std::vector<Entry>;

    // The entries of one folded text, in rising order of key.
    struct Range {
        Entries::const_iterator first;
        Entries::const_iterator last;
        Entries::const_iterator begin() const { return first; }
        Entries::const_iterator end() const { return last; }
    };

    void clear() { m_entries.clear(); }
    // Keeps the text under its key when its folding goes beyond ASCII's.
    void add(std::int64_t key, std::string_view text);
    // Makes what was added searchable; call after the last add.
    void sort();
    Range foldingTo(const std::string& folded) const;

  private:
    Entries m_entries;
};

}  // namespace zrtext
