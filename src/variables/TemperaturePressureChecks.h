// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "foundation/ZRExport.h"
#include "mfc/CString.h"

// Checks of user-entered temperatures and pressures against limits that
// depend on the unit. Exported under their plain names.
ZRSHARED_C_BEGIN

// True when the temperature lies within the valid range of its unit;
// otherwise false with the message for the user.
ZRSHARED_API bool IsValidTemperature(double temperature, CString unit, CString& message);

// True when the pressure is not acceptable, with the message for the user.
ZRSHARED_API bool IsInValidPressure(double pressure, CString unit, CString& message);

// True when the pressure lies at or below full vacuum in a gauge unit, with
// that unit's message; on false the message is left as it was.
ZRSHARED_API bool IsInValidNegPressure(CString& message, double pressure, CString unit);

ZRSHARED_C_END
