// SPDX-License-Identifier: Apache-2.0
#pragma once

// Marks a double without value, in records, recordset columns and variables.
inline constexpr double UNDEFINED_DOUBLE = 1e35;

// Marks a long without value, in records and recordset columns.
inline constexpr long UNDEFINED_LONG = -999999999L;
