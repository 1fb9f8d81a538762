// SPDX-License-Identifier: Apache-2.0
#include "variables/TemperaturePressureChecks.h"

#include "foundation/UndefinedValues.h"
#include "variables/NumberFormatting.h"

namespace {

// The valid range of a temperature unit, limits included; in every unit it
// is 1 K to 2000 K. Units match with regard to case.
struct TemperatureRange {
    const char* unit;
    double lowest;
    double highest;
};

constexpr TemperatureRange kTemperatureRanges[] = {
    {"C", -272.15, 1726.85},
    {"F", -457.87, 3140.33},
    {"K", 1.0, 2000.0},
    {"R", 1.8, 3600.0},
};

// A gauge pressure unit with its full-vacuum limit (minus one standard
// atmosphere in that unit) and the message for a pressure at or below it.
// Units match without regard to case; the first matching row counts.
struct GaugeUnit {
    const char* unit;
    double limit;
    const char* message;
};

constexpr GaugeUnit kGaugeUnits[] = {
    {"bar(g)", -1.01325, "Please specify pressure greater than -1.01325 bar(g) !"},
    {"mbar(g)", -1013.25, "Please specify pressure greater than -1013.25 mbar(g) !"},
    {"psig", -14.696, "Please specify pressure greater than -14.696 psig !"},
    {"kg/sqcm(g)", -1.03322, "Please specify pressure greater than -1.03322 kg/sqcm(g) !"},
    {"in-water(g)", -406.782, "Please specify pressure greater than -406.782 in-water(g) !"},
    {"kPa(g)", -101.325, "Please specify pressure greater than -101.325 kPa(g) !"},
};

const TemperatureRange* findTemperatureRange(const CString& unit) {
    for (const TemperatureRange& range : kTemperatureRanges) {
        if (unit.Compare(range.unit) == 0) {
            return &range;
        }
    }
    return nullptr;
}

const GaugeUnit* findGaugeUnit(const CString& unit) {
    for (const GaugeUnit& gauge : kGaugeUnits) {
        if (unit.CompareNoCase(gauge.unit) == 0) {
            return &gauge;
        }
    }
    return nullptr;
}

// The number of significant digits with which limits are shown.
constexpr int kLimitPrecision = 8;

}  // namespace

bool IsValidTemperature(double temperature, CString unit, CString& message) {
    message.Empty();
    if (unit.IsEmpty()) {
        message = "Please specify the unit of measure!";
        return false;
    }
    const TemperatureRange* range = findTemperatureRange(unit);
    if (range == nullptr) {
        message = "Invalid temperature unit of measure!";
        return false;
    }
    if (range->lowest <= temperature && temperature <= range->highest) {
        return true;
    }
    message = "The valid temperature range is from " +
              convertToGString(range->lowest, kLimitPrecision) + " to " +
              convertToGString(range->highest, kLimitPrecision) + " " + unit;
    return false;
}

bool IsInValidNegPressure(CString& message, double pressure, CString unit) {
    const GaugeUnit* gauge = findGaugeUnit(unit);
    if (gauge == nullptr || !(pressure <= gauge->limit)) {
        return false;
    }
    message = gauge->message;
    return true;
}

bool IsInValidPressure(double pressure, CString unit, CString& message) {
    message.Empty();
    if (pressure == UNDEFINED_DOUBLE) {
        return true;
    }
    if (pressure <= 0) {
        if (findGaugeUnit(unit) == nullptr) {
            message = "Please specify pressure (greater than 0) !";
            return true;
        }
        if (IsInValidNegPressure(message, pressure, unit)) {
            return true;
        }
    }
    if (unit.IsEmpty()) {
        message = "Please specify pressure unit !";
        return true;
    }
    return false;
}
