// SPDX-License-Identifier: Apache-2.0
#include "variables/TemperaturePressureChecks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "foundation/UndefinedValues.h"

namespace {

// Runs tables of value, unit and expected outcome through the temperature and pressure checks and
// compares both the returned flag and the message text. The flag has opposite senses:
// IsValidTemperature returns true for an acceptable value, while IsInValidPressure and
// IsInValidNegPressure return true for a refused one. Each row starts with a message that already
// holds text, which exposes whether the check wrote to it. IsValidTemperature and
// IsInValidPressure replace that text even when they accept the value, but IsInValidNegPressure
// writes only when it refuses.
struct CheckCase {
    double value;
    const char* unit;
    bool result;
    const char* message;
};

// Seventeen significant digits identify a double exactly, so a failing row close to a limit can be
// told from its neighbours. snprintf cuts text that does not fit the buffer and still terminates
// it.
std::string described(const CheckCase& c) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "value %.17g unit \"%s\"", c.value, c.unit);
    return buffer;
}

// The four texts give one span in four units: 1 K is 1 - 273.15 = -272.15 C, which is -272.15 *
// 1.8 + 32 = -457.87 F, and 1 * 1.8 = 1.8 R. A changed limit has to be carried into the other
// three.
constexpr const char* kCelsiusRange = "The valid temperature range is from -272.15 to 1726.85 C";
constexpr const char* kFahrenheitRange = "The valid temperature range is from -457.87 to 3140.33 F";
constexpr const char* kKelvinRange = "The valid temperature range is from 1 to 2000 K";
constexpr const char* kRankineRange = "The valid temperature range is from 1.8 to 3600 R";

TEST(IsValidTemperature, ChecksTheRangeOfEachUnitLimitsIncluded) {
    // Both limits belong to the range, so 1 K passes and 0.999 K fails. The last two rows cover
    // special values: UNDEFINED_DOUBLE lies far above the upper limit, and NaN compares false with
    // both limits, so a check that only looked for "too low" or "too high" would let it through.
    const CheckCase cases[] = {
        {1, "K", true, ""},
        {2000, "K", true, ""},
        {0.999, "K", false, kKelvinRange},
        {2000.001, "K", false, kKelvinRange},
        {-272.15, "C", true, ""},
        {1726.85, "C", true, ""},
        {-272.16, "C", false, kCelsiusRange},
        {1726.86, "C", false, kCelsiusRange},
        {-457.87, "F", true, ""},
        {3140.33, "F", true, ""},
        {-457.88, "F", false, kFahrenheitRange},
        {3140.34, "F", false, kFahrenheitRange},
        {1.8, "R", true, ""},
        {3600, "R", true, ""},
        {1.79, "R", false, kRankineRange},
        {3600.1, "R", false, kRankineRange},
        {UNDEFINED_DOUBLE, "C", false, kCelsiusRange},
        {std::numeric_limits<double>::quiet_NaN(), "K", false, kKelvinRange},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(described(c));
        CString message("old");
        EXPECT_EQ(IsValidTemperature(c.value, c.unit, message), c.result);
        EXPECT_EQ(message, c.message);
    }
}

TEST(IsValidTemperature, RejectsMissingAndUnknownUnits) {
    // A blank unit is reported before the value is judged, as the UNDEFINED_DOUBLE row shows.
    // Units must match exactly: lower case, a trailing blank or a leading degree sign is refused.
    // The degree literal is split in two because C is a hex digit and would otherwise be read as
    // part of the \xB0 escape.
    const CheckCase cases[] = {
        {20, "", false, "Please specify the unit of measure!"},
        {UNDEFINED_DOUBLE, "", false, "Please specify the unit of measure!"},
        {20, "c", false, "Invalid temperature unit of measure!"},
        {20, "k", false, "Invalid temperature unit of measure!"},
        {20,
         "\xB0"
         "C",
         false, "Invalid temperature unit of measure!"},
        {20, "C ", false, "Invalid temperature unit of measure!"},
        {20, "bar", false, "Invalid temperature unit of measure!"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(described(c));
        CString message("old");
        EXPECT_EQ(IsValidTemperature(c.value, c.unit, message), c.result);
        EXPECT_EQ(message, c.message);
    }
}

TEST(IsInValidPressure, RejectsFullVacuumInEachGaugeUnit) {
    // The limit itself is refused: -1.01325 bar(g) fails and -1.0132 passes. Units match whatever
    // their case, but the message uses its own spelling, so "kpa(G)" is answered with "kPa(g)".
    const CheckCase cases[] = {
        {-1.01325, "bar(g)", true, "Please specify pressure greater than -1.01325 bar(g) !"},
        {-2, "BAR(G)", true, "Please specify pressure greater than -1.01325 bar(g) !"},
        {-1013.25, "mbar(g)", true, "Please specify pressure greater than -1013.25 mbar(g) !"},
        {-14.696, "psig", true, "Please specify pressure greater than -14.696 psig !"},
        {-1.03322, "kg/sqcm(g)", true,
         "Please specify pressure greater than -1.03322 kg/sqcm(g) !"},
        {-406.782, "in-water(g)", true,
         "Please specify pressure greater than -406.782 in-water(g) !"},
        {-101.325, "kpa(G)", true, "Please specify pressure greater than -101.325 kPa(g) !"},
        // Above full vacuum, zero included, a gauge pressure is acceptable.
        {0, "bar(g)", false, ""},
        {-1.0132, "BAR(G)", false, ""},
        {-1013.2, "mbar(g)", false, ""},
        {-14.69, "PSIG", false, ""},
        {-1.0332, "kg/sqcm(g)", false, ""},
        {-406.78, "in-water(g)", false, ""},
        {-101.32, "kPa(g)", false, ""},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(described(c));
        CString message("old");
        EXPECT_EQ(IsInValidPressure(c.value, c.unit, message), c.result);
        EXPECT_EQ(message, c.message);
    }
}

TEST(IsInValidPressure, AcceptsPositivePressuresWithAnyUnitText) {
    // The rows fix the order of the checks. An undefined value is refused with an empty message,
    // then a value not above 0 is refused, and only then is a missing unit reported, so -5 without
    // a unit gets the pressure text. "bar(g) " with its trailing blank is not taken as a gauge
    // unit, and -0.0 equals 0.
    const CheckCase cases[] = {
        {0, "bar", true, "Please specify pressure (greater than 0) !"},
        {-0.0, "psia", true, "Please specify pressure (greater than 0) !"},
        {-5, "", true, "Please specify pressure (greater than 0) !"},
        {-5, "bar(g) ", true, "Please specify pressure (greater than 0) !"},
        {5, "", true, "Please specify pressure unit !"},
        {5, "bar", false, ""},
        {5, "bar(g)", false, ""},
        {5, "no unit at all", false, ""},
        {1e-300, "kPa", false, ""},
        {UNDEFINED_DOUBLE, "bar", true, ""},
        {UNDEFINED_DOUBLE, "", true, ""},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(described(c));
        CString message("old");
        EXPECT_EQ(IsInValidPressure(c.value, c.unit, message), c.result);
        EXPECT_EQ(message, c.message);
    }
}

TEST(IsInValidNegPressure, LeavesTheMessageAloneWhenThePressureIsAcceptable) {
    // Only gauge units have a limit here, so -1000 passes with "bar" or with no unit at all but
    // fails with "psig". A caller can therefore keep an earlier message across an accepted value.
    const CheckCase cases[] = {
        {-1.0132, "bar(g)", false, "caller's text"},
        {0, "psig", false, "caller's text"},
        {-1000, "bar", false, "caller's text"},
        {-1000, "", false, "caller's text"},
        {-1000, "psig", true, "Please specify pressure greater than -14.696 psig !"},
        {-14.696, "PSIG", true, "Please specify pressure greater than -14.696 psig !"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(described(c));
        CString message("caller's text");
        EXPECT_EQ(IsInValidNegPressure(message, c.value, c.unit), c.result);
        EXPECT_EQ(message, c.message);
    }
}

}  // namespace
