// SPDX-License-Identifier: Apache-2.0
// The formatters and the parser against the C library's printf and strtod:
// the same rules written with those conversions must give the same text and
// the same value for every input. Random values and texts come from a fixed
// seed; ZR_NUMBER_AGREEMENT_COUNT sets how many of each (20,000 by default;
// a change of the conversions is checked with ten million).
#include "variables/NumberFormatting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/UndefinedValues.h"

namespace printfReference {

// Tells whether a value survives a round trip through int. The range check comes first because
// converting a double outside int's range is undefined. It is written as a negated "inside" test,
// so NaN, which fails both comparisons, is turned away too. Negative zero counts as whole and so
// prints as "0".
bool isWhole(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return false;
    }
    return static_cast<double>(static_cast<int>(value)) == value;
}

// snprintf returns the length the full text would need, or a negative number on failure. The clamp
// keeps the string within the 63 characters the buffer can hold.
std::string printed(const char* format, double value) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    return std::string(buffer, static_cast<size_t>(std::clamp(length, 0, 63)));
}

// Stops at the first character that is not a zero, so the decimal point stays: "2.000000" with a
// minimum of 1 becomes "2.". The point also ends the loop when the minimum is zero or negative.
void trimTrailingZeros(std::string& text, int minLength) {
    while (static_cast<int>(text.size()) > minLength && text.back() == '0') {
        text.pop_back();
    }
}

struct ExponentForm {
    std::string mantissa;
    std::string exponent;
};

// Splits the "%e" text and drops the leading zeros of the exponent: 0.0000012 prints as
// "1.200000e-06" and gives "1.200000" and "e-6".
ExponentForm exponentForm(double value) {
    const std::string formatted = printed("%e", value);
    const size_t at = formatted.find_last_of("eE");
    // Infinity and NaN print without an exponent. Their whole text becomes the mantissa and passes
    // through the trimming unchanged.
    if (at == std::string::npos) {
        return {formatted, std::string()};
    }
    ExponentForm form{formatted.substr(0, at), formatted.substr(at, 1)};
    size_t digits = at + 1;
    if (digits < formatted.size() && (formatted[digits] == '+' || formatted[digits] == '-')) {
        form.exponent += formatted[digits];
        ++digits;
    }
    // Looking one digit ahead keeps the last digit even when it is zero, so "e+00" becomes "e+0"
    // and not a bare "e+".
    while (digits + 1 < formatted.size() && formatted[digits] == '0') {
        ++digits;
    }
    form.exponent.append(formatted, digits, std::string::npos);
    return form;
}

// A mantissa trimmed down to its point gets one zero back, so 1e10 reads "1.0e+10". The
// fixed-notation paths don't come through here and may end in a point.
std::string joined(ExponentForm form) {
    if (!form.mantissa.empty() && form.mantissa.back() == '.') {
        form.mantissa += '0';
    }
    return form.mantissa + form.exponent;
}

std::string gText(double value, int precision) {
    if (isWhole(value)) {
        return std::to_string(static_cast<int>(value));
    }
    if (value == UNDEFINED_DOUBLE) {
        return std::string();
    }
    // The library shows at most the 17 significant digits that a double holds.
    std::vector<char> buffer(2048);
    // Only the upper end of the precision is limited. A negative one reaches printf as it is,
    // which treats it as if none were given and uses six digits.
    const int length =
        std::snprintf(buffer.data(), buffer.size(), "%.*g", std::min(precision, 17), value);
    return std::string(buffer.data(), static_cast<size_t>(std::clamp(length, 0, 2047)));
}

std::string displayText(double value) {
    if (isWhole(value)) {
        return std::to_string(static_cast<int>(value));
    }
    if (value == UNDEFINED_DOUBLE) {
        return printed("%0.2f", value);
    }
    const double magnitude = std::fabs(value);
    // Both bounds are exclusive, so 1e-5 itself takes the exponent form. Infinity and NaN fail the
    // test as well and go on to exponentForm.
    if (magnitude > 1e-5 && magnitude < 1e5) {
        std::string fixed = printed("%f", value);
        trimTrailingZeros(fixed, 1);
        return fixed;
    }
    ExponentForm form = exponentForm(value);
    trimTrailingZeros(form.mantissa, 1);
    return joined(form);
}

std::string widthText(double value, int width) {
    if (isWhole(value)) {
        std::string text = std::to_string(static_cast<int>(value));
        // A whole value is not padded or shortened: 12 gives "12" for width 2 and an empty text
        // for any other width.
        return static_cast<int>(text.size()) == width ? text : std::string();
    }
    if (value == UNDEFINED_DOUBLE) {
        return std::string();
    }
    // Compares the signed value, unlike displayText, so every negative value that is not whole
    // takes the exponent form: -0.5 at width 0 gives "-5.0e-1".
    if (value > 1e-5 && value < 1e5) {
        std::string fixed = printed("%f", value);
        trimTrailingZeros(fixed, width);
        return fixed;
    }
    ExponentForm form = exponentForm(value);
    // The exponent's length is taken off the width first, so the joined text can meet it. For
    // 1500000.25 at width 8, "e+6" leaves five characters for the mantissa, which gives
    // "1.500e+6".
    trimTrailingZeros(form.mantissa, width - static_cast<int>(form.exponent.size()));
    return joined(form);
}

bool isDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Measures the longest decimal number at the start of the text, counting white space and sign
// before it. The result is 0 when the mantissa has no digit, as in "-", "." or "inf".
size_t decimalNumberLength(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        ++p;
    }
    int mantissaDigits = 0;
    for (; isDigit(*p); ++p) {
        ++mantissaDigits;
    }
    if (*p == '.') {
        for (++p; isDigit(*p); ++p) {
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) {
        return 0;
    }
    if (*p == 'e' || *p == 'E') {
        // The exponent is scanned with a separate pointer, and p moves only once a digit is found.
        // In "1e+" the number therefore ends after the "1", and "e+" is left over as trailing
        // text.
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-') {
            ++exponent;
        }
        if (isDigit(*exponent)) {
            while (isDigit(*exponent)) {
                ++exponent;
            }
            p = exponent;
        }
    }
    return static_cast<size_t>(p - text);
}

const char* skipBlanksAndTabs(const char* text) {
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    return text;
}

// The value counts even when the text is refused: "12abc" gives 12 with accepted false.
struct Parsed {
    double value;
    bool accepted;
};

Parsed parse(const char* text) {
    if (*text == '\0') {
        return {UNDEFINED_DOUBLE, true};
    }
    const char* start = skipBlanksAndTabs(text);
    const size_t length = decimalNumberLength(start);
    // strtod sees only the measured piece, so it can't read on into a hexadecimal number: "0x1A"
    // is cut to "0". Like printf, it follows the numeric locale, so these references need one with
    // a decimal point.
    const double value = length == 0 ? 0.0 : std::strtod(std::string(start, length).c_str(), nullptr);
    // A zero result is accepted only if the text after the blanks starts with the digit 0. "-0"
    // and ".0" are refused, and so is "1e-400", which underflows to zero. "1e400" becomes
    // infinity, which is not zero, and passes.
    const bool startsAsNumber = value != 0.0 || *start == '0';
    return {value, startsAsNumber && *skipBlanksAndTabs(start + length) == '\0'};
}

}  // namespace printfReference

namespace {

std::string described(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "value %a (%.17g)", value, value);
    return buffer;
}

// Comparing bytes tells -0.0 from 0.0 and lets a NaN equal an identical NaN; == would do neither.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

long agreementCount() {
    const char* count = std::getenv("ZR_NUMBER_AGREEMENT_COUNT");
    // atol gives 0 for text that is not a number, and the lower limit of 1 keeps the tests from
    // running no inputs at all.
    return count != nullptr ? std::max(1L, std::atol(count)) : 20000L;
}

// Compares the three formatters with their references on one value; the
// number of texts that differ (each also reported once).
int formattingDifferences(double value, int width, int precision) {
    CString text;
    int differences = 0;
    // Reads the shared text by reference, so each call must directly follow the formatter it
    // checks. ADD_FAILURE does not return, so one difference doesn't hide the others.
    auto compare = [&](const char* what, const std::string& expected) {
        if (text.str() != expected) {
            ++differences;
            ADD_FAILURE() << what << " of " << described(value) << " width " << width
                          << " precision " << precision << ": \"" << text.str() << "\", printf \""
                          << expected << "\"";
        }
    };
    ConvertToString(value, text);
    compare("ConvertToString", printfReference::displayText(value));
    BuildStringNumber(value, text, width);
    compare("BuildStringNumber", printfReference::widthText(value, width));
    convertToGString(value, text, precision);
    compare("convertToGString", printfReference::gText(value, precision));
    return differences;
}

int parsingDifferences(const std::string& input) {
    CString message;
    const double value = convertToDouble(input.c_str(), message);
    const printfReference::Parsed expected = printfReference::parse(input.c_str());
    // An empty message stands for acceptance, so the value's bits and the verdict must both match.
    if (sameBits(value, expected.value) && message.IsEmpty() == expected.accepted) {
        return 0;
    }
    ADD_FAILURE() << "convertToDouble of \"" << input << "\": " << described(value) << " \""
                  << message.str() << "\", strtod " << described(expected.value)
                  << (expected.accepted ? " accepted" : " refused");
    return 1;
}

// Values across every road of the formatters: any bit pattern, the fixed
// range and its bounds, magnitudes of every order, whole values near the
// 32-bit bounds, and binary fractions that fall exactly halfway between two
// six-decimal texts.
double randomValue(std::mt19937_64& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double sign = random() % 2 == 0 ? 1.0 : -1.0;
    switch (random() % 6) {
        case 0: {
            const uint64_t bits = random();
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        case 1:
            return sign * 2e5 * unit(random);
        case 2:
            // The exponents run from -330 to 310, past both ends of what a double holds, so zero
            // and infinity come up besides the subnormals.
            return sign * std::pow(10.0, -330.0 + 640.0 * unit(random));
        case 3:
            // Gives the direct neighbours of the two bounds of fixed notation, one step below or
            // above.
            return sign * std::nextafter(random() % 2 == 0 ? 1e5 : 1e-5,
                                         random() % 2 == 0 ? 0.0 : 1e300);
        case 4:
            // Dividing by a power of two is exact. For example, 1/128 is 0.0078125, exactly
            // halfway between 0.007812 and 0.007813.
            return std::ldexp(static_cast<double>(random() % 4096), -static_cast<int>(random() % 24)) *
                   sign;
        default:
            return static_cast<double>(static_cast<int64_t>(random() % 8) + 2147483644) * sign +
                   (random() % 2 == 0 ? 0.0 : 0.5);
    }
}

// Texts a user could type, or one that is almost a number: printed values,
// decorated with blanks, signs and stray characters, and random strings of
// number characters with exponents of any size.
std::string randomText(std::mt19937_64& random) {
    static const char kAlphabet[] = " \t\n+-.0123456789eExX,ainf";
    const int kind = static_cast<int>(random() % 3);
    std::string text;
    if (kind == 0) {
        char buffer[64];
        const int digits = static_cast<int>(random() % 20);
        const char* format = random() % 2 == 0 ? "%.*g" : "%.*e";
        std::snprintf(buffer, sizeof buffer, format, digits, randomValue(random));
        text = buffer;
    } else if (kind == 1) {
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) {
            // The size less one leaves out the terminating null character.
            text += kAlphabet[random() % (sizeof kAlphabet - 1)];
        }
    } else {
        // Up to twenty digits after the point and exponents up to 99999 either way make overflow
        // and underflow common.
        text = std::to_string(random() % 100000) + "." + std::to_string(random()) + "e" +
               (random() % 2 == 0 ? "-" : "+") + std::to_string(random() % 100000);
    }
    if (random() % 4 == 0) {
        text.insert(0, std::string(random() % 3, random() % 2 == 0 ? ' ' : '\t'));
    }
    if (random() % 4 == 0) {
        // A trailing blank is still allowed after a number, while an "x" always leaves text that
        // the reference refuses.
        text += random() % 2 == 0 ? " " : "x";
    }
    return text;
}

TEST(NumberFormattingAgreement, FormattersWriteWhatPrintfWrites) {
    std::mt19937_64 random(20240611);
    const long count = agreementCount();
    long differences = 0;
    // Stops after about twenty differences, so a broken conversion doesn't flood the output.
    for (long i = 0; i < count && differences < 20; ++i) {
        const double value = randomValue(random);
        // Widths run from -2 to 31 and precisions from -3 to 40, with 400 now and then to go far
        // past the limit of 17.
        const int width = static_cast<int>(random() % 34) - 2;
        const int precision = random() % 64 == 0 ? 400 : static_cast<int>(random() % 44) - 3;
        differences += formattingDifferences(value, width, precision);
    }
}

TEST(NumberFormattingAgreement, ParserReadsWhatStrtodReads) {
    // Several edges sit on either side of a rounding limit: 2.4703282292062327e-324 is just under
    // half the smallest subnormal and reads as zero, while the one ending in 8 reads as that
    // subnormal. "0.0001e309" is finite although its exponent alone would overflow.
    const std::string edges[] = {
        "1e400", "-1e400", "1e-400", "-1e-400", "4.9e-324", "2.4703282292062327e-324",
        "2.4703282292062328e-324", "1.7976931348623157e308", "1.7976931348623159e308",
        "0.000e99999999999999", "100000000000000000000e-99999999999999999999", "0.0001e309",
        "10000e-330", "-0", "+0", "0e5", "5.", ".5", "  +.5e-3\t",
    };
    for (const std::string& edge : edges) {
        parsingDifferences(edge);
    }
    std::mt19937_64 random(20240612);
    const long count = agreementCount();
    long differences = 0;
    for (long i = 0; i < count && differences < 20; ++i) {
        differences += parsingDifferences(randomText(random));
    }
}

// Every input kept for the number fuzzer, read as the fuzzer reads it.
TEST(NumberFormattingAgreement, FuzzCorpusGivesWhatTheCLibraryGives) {
    DIR* folder = opendir(ZR_NUMBER_CORPUS);
    ASSERT_NE(folder, nullptr) << ZR_NUMBER_CORPUS;
    int inputs = 0;
    for (dirent* entry = readdir(folder); entry != nullptr; entry = readdir(folder)) {
        // Passes over "." and "..", along with any hidden file.
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream file(std::string(ZR_NUMBER_CORPUS) + "/" + entry->d_name, std::ios::binary);
        const std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry->d_name);
        ++inputs;
        // Going through c_str() ends the text at the first null byte, while the sizes below count
        // the whole file.
        parsingDifferences(input.c_str());
        CString message;
        const double parsed = convertToDouble(input.c_str(), message);
        formattingDifferences(parsed, static_cast<int>(input.size() % 40), static_cast<int>(input.size() % 30));
        // Nine bytes are needed: eight for the value and one more that supplies the width and
        // precision.
        if (input.size() > sizeof(double)) {
            double value;
            std::memcpy(&value, input.data(), sizeof value);
            // The signed type lets the byte give negative widths and precisions too: 0xFF becomes
            // -1 for both.
            const int small = static_cast<int8_t>(input[sizeof value]);
            formattingDifferences(value, small % 40, small % 30);
        }
    }
    closedir(folder);
    // Without this, an empty folder would pass without checking anything.
    EXPECT_GT(inputs, 0);
}

}  // namespace
