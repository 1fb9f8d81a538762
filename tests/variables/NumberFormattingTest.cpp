// SPDX-License-Identifier: Apache-2.0
#include "variables/NumberFormatting.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "foundation/UndefinedValues.h"
#include "support/TempDir.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FormatCase {
    double value;
    const char* text;
};

// Seventeen significant digits tell any two different finite doubles apart, so a trace names
// exactly the value that failed.
std::string described(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "value %.17g", value);
    return buffer;
}

TEST(ConvertToGString, FormatsWholeValuesAsIntegersAndOthersAtThePrecision) {
    // The int bounds decide the form: 2147483647 is written in full, while 2147483648 no longer
    // fits and is rounded to eight significant digits with an exponent.
    const FormatCase cases[] = {
        {3.0, "3"},
        {42.0, "42"},
        {-0.0, "0"},
        {-7.0, "-7"},
        {2147483647.0, "2147483647"},
        {-2147483648.0, "-2147483648"},
        {2147483648.0, "2.1474836e+09"},
        {1e10, "1e+10"},
        {272.15, "272.15"},
        {-272.15, "-272.15"},
        {1.0 / 3.0, "0.33333333"},
        {0.5, "0.5"},
        {123456789.5, "1.2345679e+08"},
        {1e-7, "1e-07"},
        {-1e35, "-1e+35"},
        {UNDEFINED_DOUBLE, ""},
        {kInfinity, "inf"},
        {kNaN, "nan"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(described(c.value));
        // The old content shows whether the formatter replaces the text, which matters most for
        // the undefined value, where the result must be empty.
        CString text("old");
        convertToGString(c.value, text, 8);
        EXPECT_EQ(text, c.text);
        // The overload that returns its text must agree with the one that fills a CString.
        EXPECT_EQ(convertToGString(c.value, 8), c.text);
    }
}

TEST(ConvertToGString, HonoursThePrecision) {
    CString text;
    convertToGString(0.1, text, 17);
    EXPECT_EQ(text, "0.10000000000000001");
    // 2.5 is an exact tie at one digit, and printf's rounding takes it to the even neighbour, 2.
    convertToGString(2.5, text, 1);
    EXPECT_EQ(text, "2");
    convertToGString(1.0 / 3.0, text, 3);
    EXPECT_EQ(text, "0.333");
    convertToGString(UNDEFINED_DOUBLE, text, 17);
    EXPECT_EQ(text, "");
}

TEST(ConvertToGString, APrecisionBeyondWhatADoubleHoldsCountsAsSeventeen) {
    // At 18 digits 0.1 would read 0.100000000000000006, so the expected text shows that the limit
    // is applied. The largest int checks that a huge precision is cut down before it can size any
    // output.
    const struct {
        double value;
        int precision;
        const char* text;
    } cases[] = {
        {0.1, 18, "0.10000000000000001"},
        {0.1, 400, "0.10000000000000001"},
        {0.1, 2147483647, "0.10000000000000001"},
        {1.0 / 3.0, 2147483647, "0.33333333333333331"},
        {-2.2e-308, 1000, "-2.2000000000000002e-308"},
        {1e35 * 3, 2147483647, "2.9999999999999999e+35"},
        {7.5, 2147483647, "7.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.precision) + " " + described(c.value));
        CString text;
        convertToGString(c.value, text, c.precision);
        EXPECT_EQ(text, c.text);
    }
}

TEST(ConvertToString, FollowsTheDigitPolicy) {
    // Fixed notation has at most six decimals with trailing zeros removed, which is why 2.0000001
    // becomes "2." and 1.00001e-5 becomes "0.00001". Outside it the exponent has no leading zeros,
    // and the mantissa keeps at least one decimal. Whole values that fit an int skip all this, so
    // 150000 has no exponent although it is above 1e5.
    const FormatCase cases[] = {
        {2.5, "2.5"},
        {-0.25, "-0.25"},
        {0.000012, "0.000012"},
        {0.0000012, "1.2e-6"},
        {123456.7, "1.234567e+5"},
        {-123456.7, "-1.234567e+5"},
        {150000, "150000"},
        {1e10, "1.0e+10"},
        {-1e10, "-1.0e+10"},
        {1e100, "1.0e+100"},
        {1.5e-10, "1.5e-10"},
        {1e5, "100000"},
        {100000.5, "1.000005e+5"},
        {99999.5, "99999.5"},
        {1e-5, "1.0e-5"},
        {-1e-5, "-1.0e-5"},
        {1.00001e-5, "0.00001"},
        {2.0000001, "2."},
        {-0.0, "0"},
        {42.0, "42"},
        {2147483647.0, "2147483647"},
        {2147483648.0, "2.147484e+9"},
        {-2147483648.0, "-2147483648"},
        {kInfinity, "inf"},
        {-kInfinity, "-inf"},
        {kNaN, "nan"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(described(c.value));
        CString text("old");
        ConvertToString(c.value, text);
        EXPECT_EQ(text, c.text);
    }
}

TEST(ConvertToString, ShowsTheUndefinedValueInFixedNotation) {
    char expected[64];
    // The expected text is built from the constant itself, so the test holds whatever number
    // stands for the undefined value.
    std::snprintf(expected, sizeof expected, "%0.2f", UNDEFINED_DOUBLE);
    CString text;
    ConvertToString(UNDEFINED_DOUBLE, text);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.Right(3), ".00");
}

struct WidthCase {
    double value;
    int width;
    const char* text;
};

TEST(BuildStringNumber, AimsAtTheWidth) {
    // The width only limits how many zeros are trimmed; it neither pads nor cuts other digits. So
    // 2.5 at width 10 stops at the eight characters of "2.500000", and -250.75 at width 0 still
    // keeps all of "-2.5075e+2".
    const WidthCase cases[] = {
        {2.5, 4, "2.50"},
        {2.5, 0, "2.5"},
        {2.5, 10, "2.500000"},
        {1500000.25, 8, "1.500e+6"},
        {1500000.25, 0, "1.5e+6"},
        {-0.5, 0, "-5.0e-1"},
        {-250.75, 0, "-2.5075e+2"},
        {-0.25, 0, "-2.5e-1"},
        {-2.5, 0, "-2.5e+0"},
        {0.000001, 0, "1.0e-6"},
        {1e-5, 0, "1.0e-5"},
        {100000.5, 0, "1.000005e+5"},
        {2.0000001, 0, "2."},
        // Whole values: the "%d" text only when it fills the width exactly.
        {12, 2, "12"},
        {12, 3, ""},
        {12, 0, ""},
        {-12, 3, "-12"},
        {1e5, 6, "100000"},
        {-0.0, 1, "0"},
        {UNDEFINED_DOUBLE, 0, ""},
        {UNDEFINED_DOUBLE, 38, ""},
        {kNaN, 0, "nan"},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(described(c.value) + " width " + std::to_string(c.width));
        CString text("old");
        BuildStringNumber(c.value, text, c.width);
        EXPECT_EQ(text, c.text);
    }
}

// A refused input still has an expected value, that of the number it starts with, or 0 when there
// is none.
struct ParseCase {
    const char* input;
    double value;
    bool accepted;
};

TEST(ConvertToDouble, AcceptsDecimalNumbersBetweenBlanks) {
    const ParseCase cases[] = {
        {" 12.5  ", 12.5, true},
        {"\t5\t", 5, true},
        {"0", 0, true},
        {"0.0", 0, true},
        {"007", 7, true},
        {"-12.5", -12.5, true},
        {"+3", 3, true},
        {"5.", 5, true},
        {".5", 0.5, true},
        {"1e3", 1000, true},
        {"1E+3", 1000, true},
        {"2.5e-1", 0.25, true},
        {"0e5", 0, true},
        {"00", 0, true},
        // strtod's own white space before the number; only blanks and tabs
        // may follow it.
        {"\n5", 5, true},
        {"5\n", 5, false},
        // Zero that does not start with the digit 0.
        {"-0", 0, false},
        {"+0", 0, false},
        {".0", 0, false},
        {"\n0", 0, false},
        // Not numbers, or numbers followed by more.
        {"abc", 0, false},
        {"12abc", 12, false},
        {"   ", 0, false},
        {"\t", 0, false},
        {"-", 0, false},
        {".", 0, false},
        {"1,5", 1, false},
        {"1 2", 1, false},
        {"1e", 1, false},
        {"1e+", 1, false},
        {"1.2.3", 1.2, false},
        // Hexadecimal numbers and the spellings of infinity and NaN are not
        // numbers here, whatever the C library's strtod accepts.
        {"inf", 0, false},
        {"-inf", 0, false},
        {"INFINITY", 0, false},
        {"nan", 0, false},
        {"NaN(1)", 0, false},
        {"0x1A", 0, false},
        {" 0X10 ", 0, false},
        {"0x", 0, false},
        {"0x1p3", 0, false},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string("input \"") + c.input + "\"");
        CString message("old");
        // This comparison treats -0.0 and 0.0 as equal, so the "-0" row doesn't check the sign of
        // zero. The bitwise comparison in the agreement test does.
        EXPECT_EQ(convertToDouble(c.input, message), c.value);
        // Starting from "old" proves that an accepted number clears the message left by an earlier
        // refusal.
        EXPECT_EQ(message, c.accepted ? "" : "Please enter a number!");
    }
}

TEST(ConvertToDouble, EmptyTextIsTheUndefinedValue) {
    CString message("old");
    EXPECT_EQ(convertToDouble("", message), UNDEFINED_DOUBLE);
    EXPECT_EQ(message, "");
    // A null pointer must behave like an empty text: undefined value, no message.
    EXPECT_EQ(convertToDouble(nullptr, message), UNDEFINED_DOUBLE);
    EXPECT_EQ(message, "");
}

// Makes a locale with a decimal comma the process's numeric locale while it
// lives, compiling one into a temporary folder when none is installed.
class CommaLocale {
  public:
    // Tries an installed locale first and compiles one only if that fails. When neither works,
    // m_active stays false and the test skips itself instead of failing.
    CommaLocale() {
        if (std::setlocale(LC_NUMERIC, kName) != nullptr) {
            m_active = true;
            return;
        }
        // The compiled locale is written under the same name that setlocale asks for, because the
        // C library looks for a folder of that name inside LOCPATH.
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + m_folder.file(kName) + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            return;
        }
        // LOCPATH must be set before the second setlocale call, which reads it to find the new
        // locale.
        setenv("LOCPATH", m_folder.path().c_str(), 1);
        m_active = std::setlocale(LC_NUMERIC, kName) != nullptr;
    }
    // Runs before m_folder is destroyed, so the process has left the compiled locale by then. The
    // numeric locale is process-wide, and later tests would otherwise print decimal commas.
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
    }
    // A copy's destructor would switch the process back to "C" while the first object still counts
    // on the comma.
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active() const { return m_active; }

  private:
    static constexpr const char* kName = "de_DE.UTF-8";
    zrtest::TempDir m_folder;
    bool m_active = false;
};

TEST(NumberFormatting, UsesTheDecimalPointWhateverTheLocale) {
    CommaLocale locale;
    if (!locale.active()) {
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    }
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 2.5);
    // Confirms that printf really writes a comma now. Without that, the checks below would pass
    // even for formatters that follow the locale.
    ASSERT_STREQ(printed, "2,5") << "the locale should write a decimal comma";

    CString text;
    ConvertToString(2.5, text);
    EXPECT_EQ(text, "2.5");
    ConvertToString(1e10, text);
    EXPECT_EQ(text, "1.0e+10");
    BuildStringNumber(2.5, text, 4);
    EXPECT_EQ(text, "2.50");
    convertToGString(272.15, text, 8);
    EXPECT_EQ(text, "272.15");

    CString message;
    EXPECT_EQ(convertToDouble("12.5", message), 12.5);
    EXPECT_EQ(message, "");
    // The comma ends the number even in this locale, so 12 is returned and ",5" makes the text
    // refused.
    EXPECT_EQ(convertToDouble("12,5", message), 12);
    EXPECT_EQ(message, "Please enter a number!");

    // Catches a conversion that switches the locale for its own use and doesn't put it back.
    std::snprintf(printed, sizeof printed, "%.1f", 2.5);
    EXPECT_STREQ(printed, "2,5") << "the process's own locale should be left as it was";
}

TEST(ConvertToDouble, ReadsBackWhatConvertToGStringWrites) {
    // Seventeen significant digits are enough to restore any finite double exactly, so the
    // comparison has no tolerance. 4.9e-324 is the smallest subnormal, and 1e34 is whole but too
    // large for the integer form.
    const double values[] = {0.1, -272.15, 1.0 / 3.0, 6.02214076e23, -1e-300, 4.9e-324, 1e34};
    for (double value : values) {
        SCOPED_TRACE(described(value));
        CString message;
        EXPECT_EQ(convertToDouble(convertToGString(value, 17), message), value);
        EXPECT_EQ(message, "");
    }
}

struct RoundCase {
    double value;
    int decimals;
    double rounded;
};

TEST(PrecisionRound, RoundsHalfAwayFromZero) {
    // Negative decimals round to the left of the point: 150 at -2 scales to 1.5, rounds to 2 and
    // comes back as 200, while 149 gives 100. 0.125 is exact in binary, so it is a true tie.
    // INT_MIN has no positive counterpart in int, so the count can't simply be negated.
    const RoundCase cases[] = {
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {2.4, 0, 2},
        {-2.4, 0, -2},
        {0.125, 2, 0.13},
        {-0.125, 2, -0.13},
        {1234.5678, 2, 1234.57},
        {1234.5678, -2, 1200},
        {150, -2, 200},
        {-150, -2, -200},
        {149, -2, 100},
        {0, 3, 0},
        // Beyond what a double can scale to, the value is left as it is, or
        // rounds to nothing.
        {2.5, 400, 2.5},
        {1e300, 10, 1e300},
        {2.5, -400, 0},
        {2.5, INT_MAX, 2.5},
        {2.5, INT_MIN, 0},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(described(c.value) + " decimals " + std::to_string(c.decimals));
        // precisionRound changes its argument in place, so it gets a copy and the table stays
        // constant.
        double value = c.value;
        precisionRound(value, c.decimals);
        // Allows a few units in the last place, since results such as 1234.57 have no exact binary
        // form and scaling back can miss the nearest double.
        EXPECT_DOUBLE_EQ(value, c.rounded);
    }
}

}  // namespace
