// SPDX-License-Identifier: Apache-2.0
#include "mfc/CString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pins down how CString behaves at its edges. A null pointer counts as empty text, and a count or
// position outside the text is clamped, ignored or answered with -1 or a zero char, depending on
// the call. Each test builds its own values, so the tests share no state and can run in any order.
TEST(CString, ConstructsFromTextCharsAndNull) {
    EXPECT_EQ(CString(), "");
    EXPECT_EQ(CString(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(CString("abc"), "abc");
    EXPECT_EQ(CString("abcdef", 3), "abc");
    EXPECT_EQ(CString("ab", 10), "ab") << "stops at the terminating zero";
    EXPECT_EQ(CString("abc", 0), "");
    EXPECT_EQ(CString("abc", -2), "");
    EXPECT_EQ(CString(nullptr, 4), "");
    EXPECT_EQ(CString('x'), "x");
    EXPECT_EQ(CString('x', 3), "xxx");
    EXPECT_EQ(CString('x', 0), "");
    EXPECT_EQ(CString(std::string("std")), "std");

    CString text("old");
    text = static_cast<const char*>(nullptr);
    EXPECT_TRUE(text.IsEmpty());
    text = 'c';
    EXPECT_EQ(text.GetLength(), 1);
}

TEST(CString, ReadsAndWritesCharsInsideTheTextOnly) {
    CString text("abc");
    EXPECT_EQ(text.GetAt(0), 'a');
    EXPECT_EQ(text[2], 'c');
    // Index 3 is the length of "abc". Reading there or before the start gives a zero char instead
    // of failing.
    EXPECT_EQ(text.GetAt(3), '\0');
    EXPECT_EQ(text.GetAt(-1), '\0');
    text.SetAt(1, 'X');
    // Only the positions 0 to 2 can be written; this call and the next change nothing, and the
    // text does not grow.
    text.SetAt(3, 'Y');
    text.SetAt(-1, 'Z');
    EXPECT_EQ(text, "aXc");
    EXPECT_STREQ(text.GetString(), "aXc");
    // The std::string on the right makes EXPECT_EQ compare the characters; two char pointers would
    // be compared as addresses.
    EXPECT_EQ(static_cast<const char*>(CString()), std::string());
}

TEST(CString, ComparesWithAndWithoutRegardToCase) {
    // By byte, "a" (0x61) is above "B" (0x42), but without regard to case it is below. A null
    // pointer compares as empty text. The byte 0xE9 counts as 233 and so is above "a"; as a signed
    // char it would be negative and come first.
    const struct {
        const char* left;
        const char* right;
        int compare;
        int compareNoCase;
    } cases[] = {
        {"", "", 0, 0},      {"abc", "abc", 0, 0},   {"bar(g)", "BAR(G)", 1, 0},
        {"a", "B", 1, -1},   {"B", "a", -1, 1},      {"ab", "abc", -1, -1},
        {"abc", "ab", 1, 1}, {"abc", nullptr, 1, 1}, {"", nullptr, 0, 0},
        {"\xE9", "a", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " / " + (c.right != nullptr ? c.right : "(null)"));
        const CString left(c.left);
        EXPECT_EQ(left.Compare(c.right), c.compare);
        EXPECT_EQ(left.CompareNoCase(c.right), c.compareNoCase);
    }
    EXPECT_TRUE(CString("a") == "a");
    EXPECT_TRUE("a" != CString("b"));
    EXPECT_TRUE(CString("a") < CString("b"));
    EXPECT_TRUE(CString("b") >= CString("b"));
}

TEST(CString, FormatsWithPrintfConversions) {
    CString text("old");
    // The * takes its precision from the argument 8, so 1/3 is printed with eight significant
    // digits.
    text.Format("%d|%.*g|%s|%0.2f", -7, 8, 1.0 / 3.0, "x", 2.5);
    EXPECT_EQ(text, "-7|0.33333333|x|2.50");
    text.Format("%s", "");
    EXPECT_TRUE(text.IsEmpty());

    const std::string longText(5000, 'q');
    // The result has 5002 characters and must come through uncut.
    text.Format("<%s>", longText.c_str());
    EXPECT_EQ(text.str(), "<" + longText + ">");

    // The text itself as an argument: it is read before it is replaced.
    text = "self";
    text.Format("%s and %s", text.GetString(), text.GetString());
    EXPECT_EQ(text, "self and self");
}

TEST(CString, CutsPartsClampedToTheText) {
    const CString text("abcdef");
    // A negative start of Mid() becomes 0 and the count stays as given: Mid(-2, 3) is "abc", not
    // just the "a" that positions -2 to 0 would cover.
    const struct {
        CString part;
        const char* expected;
    } cases[] = {
        {text.Left(2), "ab"},       {text.Left(0), ""},       {text.Left(-1), ""},
        {text.Left(99), "abcdef"},  {text.Right(2), "ef"},    {text.Right(-3), ""},
        {text.Right(99), "abcdef"}, {text.Mid(2), "cdef"},    {text.Mid(6), ""},
        {text.Mid(9), ""},          {text.Mid(-4), "abcdef"}, {text.Mid(1, 3), "bcd"},
        {text.Mid(4, 9), "ef"},     {text.Mid(1, -1), ""},    {text.Mid(-2, 3), "abc"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].part, cases[i].expected);
    }
}

TEST(CString, FindsCharsAndTexts) {
    // The text has 8 characters, with 'e' at 3 and at 7. A start at or past the end finds nothing,
    // and neither does a negative start, which Mid() would have taken as 0.
    const CString text("1.5e+05e");
    EXPECT_EQ(text.Find('e'), 3);
    EXPECT_EQ(text.Find('e', 4), 7);
    EXPECT_EQ(text.Find('e', 8), -1);
    EXPECT_EQ(text.Find('e', 9), -1);
    EXPECT_EQ(text.Find('e', -1), -1);
    EXPECT_EQ(text.Find('x'), -1);
    EXPECT_EQ(text.Find("e+"), 3);
    EXPECT_EQ(text.Find("05", 5), 5);
    EXPECT_EQ(text.Find("zz"), -1);
    EXPECT_EQ(text.ReverseFind('e'), 7);
    EXPECT_EQ(text.ReverseFind('x'), -1);
    EXPECT_EQ(CString().ReverseFind('e'), -1);
}

TEST(CString, ChangesCaseTrimsAndConcatenates) {
    CString text(" \tMixed Case\n ");
    // Trimming changes the object it is called on, so each call gets a copy and text keeps its
    // blanks for the next line.
    EXPECT_EQ(CString(text).Trim(), "Mixed Case");
    EXPECT_EQ(CString(text).TrimLeft(), "Mixed Case\n ");
    EXPECT_EQ(CString(text).TrimRight(), " \tMixed Case");
    EXPECT_EQ(CString("   ").Trim(), "");
    EXPECT_EQ(CString("bar(g)").MakeUpper(), "BAR(G)");
    EXPECT_EQ(CString("kPa(G)").MakeLower(), "kpa(g)");

    const CString a("ab");
    EXPECT_EQ(a + CString("cd"), "abcd");
    EXPECT_EQ(a + "cd", "abcd");
    EXPECT_EQ("cd" + a, "cdab");
    EXPECT_EQ(a + '!', "ab!");
    EXPECT_EQ('!' + a, "!ab");
    CString grown(a);
    // Source and destination are the same object, so the source has to survive the growth of the
    // buffer: "ab" becomes "abab".
    grown += grown;
    grown += static_cast<const char*>(nullptr);
    grown += 'x';
    EXPECT_EQ(grown, "ababx");
    EXPECT_EQ(a, "ab");
}

}  // namespace
