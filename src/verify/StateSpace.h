// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>

#include "verify/ChartVerify.h"

// The breadth-first exploration of a chart net's states. Internal to verify.
namespace zrverify {

// Explores the states of `net` from one token in `initial`, up to
// `maxStates`, and gives the verdict with a finding for each fault seen.
VerifyResult exploreNet(const ChartNet& net, size_t initial, size_t maxStates);

}  // namespace zrverify
