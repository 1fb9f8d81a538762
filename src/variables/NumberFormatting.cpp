// SPDX-License-Identifier: Apache-2.0
#include "variables/NumberFormatting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "foundation/UndefinedValues.h"

namespace {

// A value is whole when it lies within the range of a 32-bit signed integer
// and has no fractional part. NaN and infinities fail the range test.
bool isWhole(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return false;
    }
    return static_cast<double>(static_cast<int>(value)) == value;
}

// Digits of the value as printf would write them in the C locale with the
// conversion that `format` names ("%f", "%e" or "%g") at `precision`.
// std::to_chars reads no locale, so "." is the decimal point whatever locale
// the host process has set. The buffer holds every such text: "%f" is used
// only for magnitudes below 1e5 and for UNDEFINED_DOUBLE (39 characters), "%e"
// texts have at most 14, and a "%g" text at any precision has at most the 767
// significant digits of a double's exact value with its sign, point and
// exponent.
class PrintedNumber {
  public:
    PrintedNumber(double value, std::chars_format format, int precision) {
        const std::to_chars_result result =
            std::to_chars(m_buffer, m_buffer + sizeof m_buffer, value, format, precision);
        m_length = result.ec == std::errc() ? static_cast<size_t>(result.ptr - m_buffer) : 0;
    }
    PrintedNumber(const PrintedNumber&) = delete;
    PrintedNumber& operator=(const PrintedNumber&) = delete;

    std::string_view text() const { return {m_buffer, m_length}; }

  private:
    char m_buffer[800];
    size_t m_length = 0;
};

std::string printed(std::chars_format format, int precision, double value) {
    return std::string(PrintedNumber(value, format, precision).text());
}

// "%d" of a whole value's 32-bit integer.
std::string wholeText(double value) {
    return std::to_string(static_cast<int>(value));
}

// Removes trailing "0" characters while the text is longer than `minLength`.
void trimTrailingZeros(std::string& text, int minLength) {
    while (static_cast<int>(text.size()) > minLength && text.back() == '0') {
        text.pop_back();
    }
}

// Mantissa and exponent part of a "%e" text. The exponent part keeps its
// "e" and sign and drops the leading zeros of its digits; a zero exponent
// keeps a single "0" (it arises for negative values between 1 and 10 in
// BuildStringNumber: -2.5 gives -2.5e+0). A text without "e" (NaN,
// infinity) is all mantissa.
struct ExponentForm {
    std::string mantissa;
    std::string exponent;
};

ExponentForm splitExponentForm(const std::string& formatted) {
    const size_t at = formatted.find_last_of("eE");
    if (at == std::string::npos) {
        return {formatted, std::string()};
    }
    ExponentForm form{formatted.substr(0, at), formatted.substr(at, 1)};
    size_t digits = at + 1;
    if (digits < formatted.size() && (formatted[digits] == '+' || formatted[digits] == '-')) {
        form.exponent += formatted[digits];
        ++digits;
    }
    // The last digit always stays, so a zero exponent shows as "0".
    while (digits + 1 < formatted.size() && formatted[digits] == '0') {
        ++digits;
    }
    form.exponent.append(formatted, digits, std::string::npos);
    return form;
}

// "%e" of the value, split into mantissa and exponent part.
ExponentForm exponentForm(double value) {
    return splitExponentForm(printed(std::chars_format::scientific, 6, value));
}

// Mantissa and exponent part together; a mantissa that ends with the decimal
// point gets one "0" back first.
CString joined(ExponentForm form) {
    if (!form.mantissa.empty() && form.mantissa.back() == '.') {
        form.mantissa += '0';
    }
    return CString(form.mantissa + form.exponent);
}

bool isDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

bool isCSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// Length of the longest decimal number at the start of `text`, after the
// white space that strtod skips: an optional sign, digits with at most one
// decimal point (at least one digit), and an optional exponent ("e" or "E",
// optional sign, at least one digit). 0 when no number starts there.
// Hexadecimal numbers and the spellings of infinity and NaN are not numbers.
size_t decimalNumberLength(const char* text) {
    const char* p = text;
    while (isCSpace(*p)) {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        ++p;
    }
    int mantissaDigits = 0;
    while (isDigit(*p)) {
        ++p;
        ++mantissaDigits;
    }
    if (*p == '.') {
        ++p;
        while (isDigit(*p)) {
            ++p;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) {
        return 0;
    }
    if (*p == 'e' || *p == 'E') {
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

// Whether a number that no double can hold lies above the largest double
// rather than below the smallest: its decimal order (the position of its
// first significant digit, moved by its exponent) is positive. `first` to
// `last` is an unsigned decimal number with at least one digit other than 0.
bool beyondLargestDouble(const char* first, const char* last) {
    const char* p = first;
    long order = 0;
    bool significant = false;
    for (; p < last && isDigit(*p); ++p) {
        significant = significant || *p != '0';
        order += significant ? 1 : 0;
    }
    if (p < last && *p == '.') {
        for (++p; p < last && isDigit(*p) && !significant; ++p) {
            significant = *p != '0';
            order -= significant ? 0 : 1;
        }
    }
    while (p < last && *p != 'e' && *p != 'E') {
        ++p;
    }
    if (p == last) {
        return order > 0;
    }
    ++p;
    const bool negativeExponent = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }
    // A double's orders span about 650, so the exponent is only read as far
    // as it can matter.
    constexpr long kFarBeyond = 100000;
    long exponent = 0;
    for (; p < last && exponent < kFarBeyond; ++p) {
        exponent = exponent * 10 + (*p - '0');
    }
    return order + (negativeExponent ? -exponent : exponent) > 0;
}

// Parses the decimal number at the start of `text` as strtod does in the C
// locale, but reading decimal numbers only. `end` is set past the parsed
// part, or to `text` when no number starts there (the value is then 0). A
// number beyond the largest double gives an infinity of its sign, one below
// the smallest a zero of its sign.
double parseDecimal(const char* text, const char** end) {
    const size_t length = decimalNumberLength(text);
    *end = text + length;
    if (length == 0) {
        return 0.0;
    }
    const char* first = text;
    while (isCSpace(*first)) {
        ++first;
    }
    const bool negative = *first == '-';
    if (*first == '+' || *first == '-') {
        ++first;
    }
    double magnitude = 0.0;
    const std::from_chars_result result =
        std::from_chars(first, *end, magnitude, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        magnitude = beyondLargestDouble(first, *end) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -magnitude : magnitude;
}

bool isBlankOrTab(char ch) {
    return ch == ' ' || ch == '\t';
}

const char* skipBlanksAndTabs(const char* text) {
    while (isBlankOrTab(*text)) {
        ++text;
    }
    return text;
}

}  // namespace

void convertToGString(double value, CString& text, int precision) {
    // A double holds at most 17 significant decimal digits; more would only
    // show the digits of its binary approximation.
    constexpr int kMostSignificantDigits = 17;
    if (isWhole(value)) {
        text = wholeText(value);
    } else if (value == UNDEFINED_DOUBLE) {
        text.Empty();
    } else {
        const int shown = std::min(precision, kMostSignificantDigits);
        text = CString(std::string(PrintedNumber(value, std::chars_format::general, shown).text()));
    }
}

CString convertToGString(double value, int precision) {
    CString text;
    convertToGString(value, text, precision);
    return text;
}

void ConvertToString(double value, CString& text) {
    if (isWhole(value)) {
        text = wholeText(value);
        return;
    }
    if (value == UNDEFINED_DOUBLE) {
        text = printed(std::chars_format::fixed, 2, value);
        return;
    }
    const double magnitude = std::fabs(value);
    if (magnitude > 1e-5 && magnitude < 1e5) {
        std::string fixed = printed(std::chars_format::fixed, 6, value);
        trimTrailingZeros(fixed, 1);
        text = fixed;
        return;
    }
    ExponentForm form = exponentForm(value);
    trimTrailingZeros(form.mantissa, 1);
    text = joined(form);
}

void BuildStringNumber(double value, CString& text, int width) {
    if (isWhole(value)) {
        text = wholeText(value);
        if (text.GetLength() != width) {
            text.Empty();
        }
        return;
    }
    if (value == UNDEFINED_DOUBLE) {
        text.Empty();
        return;
    }
    if (value > 1e-5 && value < 1e5) {
        std::string fixed = printed(std::chars_format::fixed, 6, value);
        trimTrailingZeros(fixed, width);
        text = fixed;
        return;
    }
    ExponentForm form = exponentForm(value);
    trimTrailingZeros(form.mantissa, width - static_cast<int>(form.exponent.size()));
    text = joined(form);
}

double convertToDouble(const char* text, CString& message) {
    message.Empty();
    if (text == nullptr || *text == '\0') {
        return UNDEFINED_DOUBLE;
    }
    const char* start = skipBlanksAndTabs(text);
    const char* end = nullptr;
    const double value = parseDecimal(start, &end);
    const bool startsAsNumber = value != 0.0 || *start == '0';
    const bool onlyBlanksFollow = *skipBlanksAndTabs(end) == '\0';
    if (!startsAsNumber || !onlyBlanksFollow) {
        message = "Please enter a number!";
    }
    return value;
}

void precisionRound(double& value, int decimals) {
    // The magnitude is taken as a double: the int's own would overflow for
    // the most negative count of decimals.
    const double power = std::pow(10.0, std::fabs(static_cast<double>(decimals)));
    const double factor = decimals >= 0 ? power : 1.0 / power;
    if (factor == 0.0) {
        // Rounding to a place beyond any double's magnitude leaves nothing.
        value = 0.0;
        return;
    }
    const double scaled = value * factor;
    if (!std::isfinite(scaled)) {
        // The scaled value overflows (or the value is not finite): a value
        // this large at that many decimals has no digits left to round.
        return;
    }
    const double rounded = scaled > 0 ? std::floor(scaled + 0.5) : std::ceil(scaled - 0.5);
    value = rounded / factor;
}
