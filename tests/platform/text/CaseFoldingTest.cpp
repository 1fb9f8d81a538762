// SPDX-License-Identifier: Apache-2.0
#include "text/CaseFolding.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "mfc/CString.h"

namespace {

using zrtext::equalFoldingCase;
using zrtext::foldedCase;
using zrtext::foldsBeyondAscii;

// Written as escapes, so that what each case holds is plain to see.
const char* const kSharpS = "\xC3\x9F";                               // ß
// Folds to the two letters "ss", just as the small sharp s does.
const char* const kCapitalSharpS = "\xE1\xBA\x9E";                    // ẞ
const char* const kCapitalEAcute = "\xC3\x89";                        // É
const char* const kSmallEAcute = "\xC3\xA9";                          // é
// A code point of its own that puts the accent on the letter before it: "e" followed by it is
// another spelling of the single code point é.
const char* const kCombiningAcute = "\xCC\x81";                       // U+0301
const char* const kDottedCapitalI = "\xC4\xB0";                       // İ
// Folding leaves it as it is, so it matches neither "I" nor "i".
const char* const kDotlessSmallI = "\xC4\xB1";                        // ı
const char* const kCombiningDotAbove = "\xCC\x87";                    // U+0307
const char* const kCapitalSigma = "\xCE\xA3";                         // Σ
const char* const kSmallSigma = "\xCF\x83";                           // σ
// Folds to the ordinary small sigma, so both small forms match the capital.
const char* const kFinalSigma = "\xCF\x82";                           // ς
const char* const kCapitalOmicronDelta = "\xCE\x9F\xCE\x94\xCE\x9F";  // ΟΔΟ
const char* const kSmallOmicronDelta = "\xCE\xBF\xCE\xB4\xCE\xBF";    // οδο

// Joining the parts at run time also keeps the escapes apart from the letters after them: inside
// one literal, "\x9F" followed by "e" would be read as the single escape \x9Fe.
std::string text(std::initializer_list<const char*> parts) {
    std::string joined;
    for (const char* part : parts) {
        joined += part;
    }
    return joined;
}

TEST(CaseFolding, FoldsByUnicodeFullFoldingAndAsciiAsBefore) {
    // Besides folding, the result is composed: "e" and U+0301 come out as é. The last four texts
    // are not valid UTF-8, and in them only ASCII letters are folded while the other bytes stay:
    // C9 54 C9 becomes C9 74 C9.
    const struct {
        const char* name;
        std::string text;
        std::string folded;
    } cases[] = {
        {"ASCII letters", "Water R-101", "water r-101"},
        {"ASCII without letters", "' OR '1'='1; --%_", "' or '1'='1; --%_"},
        {"ASCII control bytes", "\x01Tab\tDEL\x7f", "\x01tab\tdel\x7f"},
        {"empty", "", ""},
        {"sharp s, full folding", text({"Stra", kSharpS, "e"}), "strasse"},
        {"capital sharp s", text({"STRA", kCapitalSharpS, "E"}), "strasse"},
        {"E acute", text({"WASSER", kCapitalEAcute}), text({"wasser", kSmallEAcute})},
        {"e and a combining acute, composed", text({"Wassere", kCombiningAcute}),
         text({"wasser", kSmallEAcute})},
        {"dotted capital I, default rules", kDottedCapitalI, text({"i", kCombiningDotAbove})},
        {"dotless small i stays", kDotlessSmallI, kDotlessSmallI},
        {"capital I folds to i, not to dotless i", "I", "i"},
        {"capital sigma", text({kCapitalOmicronDelta, kCapitalSigma}),
         text({kSmallOmicronDelta, kSmallSigma})},
        {"final sigma", text({kSmallOmicronDelta, kFinalSigma}),
         text({kSmallOmicronDelta, kSmallSigma})},
        {"Latin-1 bytes, not UTF-8", "\xC9T\xC9", "\xC9t\xC9"},
        {"a cut sequence", "AB\xC3", "ab\xC3"},
        {"an overlong slash", "A\xC0\xAF", "a\xC0\xAF"},
        {"an encoded surrogate", "A\xED\xA0\x80", "a\xED\xA0\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(foldedCase(c.text), c.folded);
        EXPECT_EQ(foldedCase(c.folded), c.folded) << "folding again changes nothing";
    }
}

TEST(CaseFolding, EqualityWithoutRegardToCase) {
    // "STRASSE" equals the spelling with a sharp s because that letter folds to two, and "Strase"
    // is one letter short. The last pair holds é as UTF-8 and as the single byte E9: encodings are
    // not converted into each other, so the two differ.
    const struct {
        std::string a;
        std::string b;
        bool equal;
    } cases[] = {
        {text({"WASSER", kCapitalEAcute}), text({"Wasser", kSmallEAcute}), true},
        {text({"Wasser", kSmallEAcute}), text({"Wassere", kCombiningAcute}), true},
        {"STRASSE", text({"Stra", kSharpS, "e"}), true},
        {text({"Stra", kSharpS, "e"}), text({"STRA", kCapitalSharpS, "E"}), true},
        {"Strase", text({"Stra", kSharpS, "e"}), false},
        {kDottedCapitalI, "i", false},
        {kDottedCapitalI, text({"i", kCombiningDotAbove}), true},
        {kDotlessSmallI, "I", false},
        {kDotlessSmallI, "i", false},
        {text({kCapitalOmicronDelta, kCapitalSigma}), text({kSmallOmicronDelta, kFinalSigma}),
         true},
        {"Water", "WATER", true},
        {"Water", "Water ", false},
        {"Water", "Wate", false},
        {"\xC9T\xC9", "\xC9t\xC9", true},
        {"\xC9T\xC9", "\xE9t\xE9", false},
        {text({kSmallEAcute, "t", kSmallEAcute}), "\xE9t\xE9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        EXPECT_EQ(equalFoldingCase(c.a, c.b), c.equal);
        // The pair is asked the other way round as well, since equality must not depend on the
        // order of the arguments.
        EXPECT_EQ(equalFoldingCase(c.b, c.a), c.equal);
    }
}

// Any two ASCII texts compare as CString::CompareNoCase compares them.
TEST(CaseFolding, AsciiTextComparesAsBefore) {
    // Starts at 1 because a zero byte would end the C string that CString is made from. The loops
    // try 127 times 127 pairs.
    for (int first = 1; first < 0x80; ++first) {
        for (int second = 1; second < 0x80; ++second) {
            // The x and X in front differ in case, so no pair can match by plain byte comparison.
            const std::string a = {'x', static_cast<char>(first)};
            const std::string b = {'X', static_cast<char>(second)};
            ASSERT_EQ(equalFoldingCase(a, b), CString(a.c_str()).CompareNoCase(b.c_str()) == 0)
                << first << " " << second;
        }
    }
}

// What the tag lookups rely on to keep to the NOCASE name index: a name that
// does not fold beyond ASCII equals a tag exactly when NOCASE finds it equal
// to the tag's folded text.
TEST(CaseFolding, NamesThatDoNotFoldBeyondAsciiMatchThroughNocase) {
    const std::vector<std::string> texts = {
        "Water",
        "WATER",
        "strasse",
        text({"Stra", kSharpS, "e"}),
        text({"wasser", kSmallEAcute}),
        text({"WASSER", kCapitalEAcute}),
        text({"Wassere", kCombiningAcute}),
        kDotlessSmallI,
        kDottedCapitalI,
        text({"i", kCombiningDotAbove}),
        "i",
        text({kSmallOmicronDelta, kSmallSigma}),
        text({kSmallOmicronDelta, kFinalSigma}),
        "\xC9T\xC9",
        "\xC9t\xC9",
    };
    // A small é is not ASCII but is already folded, so the answer is false. It is false for the
    // Latin-1 bytes too, where only the ASCII letter changes. A decomposed é answers true because
    // folding composes it.
    const struct {
        std::string text;
        bool beyond;
    } beyondCases[] = {
        {"WATER", false},
        {text({"wasser", kSmallEAcute}), false},
        {text({"WASSER", kCapitalEAcute}), true},
        {text({"Wassere", kCombiningAcute}), true},
        {text({"Stra", kSharpS, "e"}), true},
        {text({kSmallOmicronDelta, kFinalSigma}), true},
        {kDotlessSmallI, false},
        {kDottedCapitalI, true},
        {"\xC9T\xC9", false},
    };
    for (const auto& c : beyondCases) {
        EXPECT_EQ(foldsBeyondAscii(c.text), c.beyond) << c.text;
    }
    for (const std::string& name : texts) {
        // A name such as WASSERÉ is outside the rule: NOCASE compares the bytes of É as they are
        // and would miss é. Names of this sort are what TextsFoldingBeyondAscii holds, tested
        // below.
        if (foldsBeyondAscii(name)) {
            continue;
        }
        for (const std::string& tag : texts) {
            // sqlite3_stricmp() folds ASCII letters only, so the tag must be folded first. The tag
            // with a sharp s becomes "strasse" and so finds the name "strasse"; unfolded it would
            // not.
            EXPECT_EQ(equalFoldingCase(name, tag),
                      sqlite3_stricmp(name.c_str(), foldedCase(tag).c_str()) == 0)
                << name << " | " << tag;
        }
    }
}

// Only texts that fold beyond ASCII are kept; a folded text finds its keys
// in rising order.
TEST(CaseFolding, TextsFoldingBeyondAsciiAreFoundByFoldedText) {
    zrtext::TextsFoldingBeyondAscii texts;
    // The keys go in out of order, so the rising order expected below cannot come from the order
    // of adding.
    texts.add(9, text({"WASSER", kCapitalEAcute}));
    texts.add(3, text({"Wassere", kCombiningAcute}));
    texts.add(5, text({"wasser", kSmallEAcute}));
    texts.add(7, "WASSER");
    texts.add(4, text({"Stra", kSharpS, "e"}));
    texts.add(8, "\xC9T\xC9");
    // Sorting comes after the last add() and before the first lookup.
    texts.sort();
    // The lookup text has to be folded already; the callers below pass it in that form.
    const auto keysOf = [&texts](const std::string& folded) {
        std::vector<std::int64_t> keys;
        for (const auto& entry : texts.foldingTo(folded)) {
            keys.push_back(entry.key);
        }
        return keys;
    };
    // Key 5 is missing because its text is already in folded form and so was not kept.
    EXPECT_EQ(keysOf(text({"wasser", kSmallEAcute})), (std::vector<std::int64_t>{3, 9}));
    EXPECT_EQ(keysOf("strasse"), (std::vector<std::int64_t>{4}));
    // Key 7 was added as "WASSER", which folds within ASCII. The NOCASE comparison finds such a
    // text, so it is not kept here.
    EXPECT_EQ(keysOf("wasser"), (std::vector<std::int64_t>{}));
    EXPECT_EQ(keysOf("\xC9t\xC9"), (std::vector<std::int64_t>{}));
    // An entry keeps the text as it was added, not its folded form. The check for key 4 above
    // shows that there is an entry to read.
    EXPECT_EQ(texts.foldingTo("strasse").begin()->text, text({"Stra", kSharpS, "e"}));
}

}  // namespace
