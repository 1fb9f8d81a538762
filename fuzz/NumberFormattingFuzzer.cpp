// SPDX-License-Identifier: Apache-2.0
// Feeds arbitrary text to the number parser and arbitrary doubles, widths and
// precisions to the formatters. Nothing may crash or trip a sanitizer, the
// parser's message is either empty or its one text, and every finite double
// other than UNDEFINED_DOUBLE reads back unchanged from its 17-digit display.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/UndefinedValues.h"
#include "variables/NumberFormatting.h"

namespace {

void fail(const char* what, double value, const CString& text) {
    std::fprintf(stderr, "%s: value %a, text \"%s\"\n", what, value, text.GetString());
    std::abort();
}

void checkMessage(const CString& message, const CString& input) {
    if (!message.IsEmpty() && message != "Please enter a number!") {
        fail("unexpected parser message", 0.0, input);
    }
}

// The display at 17 significant digits must parse back to the same value.
void checkRoundTrip(double value) {
    if (!std::isfinite(value) || value == UNDEFINED_DOUBLE) {
        return;
    }
    CString text;
    convertToGString(value, text, 17);
    CString message;
    const double parsed = convertToDouble(text, message);
    if (!message.IsEmpty() || parsed != value) {
        fail("display does not read back", value, text);
    }
}

void formatAll(double value, int small) {
    CString text;
    ConvertToString(value, text);
    BuildStringNumber(value, text, small % 40);
    convertToGString(value, text, small % 30);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The whole input as user text.
    const std::string input(reinterpret_cast<const char*>(data), size);
    CString message;
    const double parsed = convertToDouble(input.c_str(), message);
    checkMessage(message, input.c_str());
    formatAll(parsed, static_cast<int>(size));
    checkRoundTrip(parsed);

    // The first bytes as a double and a small number for width and precision.
    if (size >= sizeof(double) + 1) {
        double value;
        std::memcpy(&value, data, sizeof value);
        const int small = static_cast<int8_t>(data[sizeof value]);
        formatAll(value, small);
        checkRoundTrip(value);
    }
    return 0;
}
