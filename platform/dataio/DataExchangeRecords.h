// SPDX-License-Identifier: Apache-2.0
#pragma once

// The records exchanged with the data input/output library live in the base
// library below it; this name stays for the callers that include it here.
#include "foundation/DataExchangeRecords.h"
