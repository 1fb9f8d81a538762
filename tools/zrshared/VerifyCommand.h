// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "batchml/ProcedureChart.h"

// What the verify command says of a chart, for the import's refusals.
namespace zrtool {

// The line the import adds to `refusal`, the message of a refused chart of
// `file`: whether the chart it names is itself sound, with the run that
// shows it when it is not; empty when the refusal names no chart of the file.
std::string refusedChartVerdict(const zrbatchml::BatchmlFile& file, const std::string& refusal);

}  // namespace zrtool
