// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "chart/ChartNode.h"
#include "foundation/ZRExport.h"

/// @file
/// The row types that the library reads, for callers that read or write rows
/// themselves.

namespace zrchart {

/// The seven row types as the product writes them, in the order "Unit
/// Procedure", "Operation", "Start Parallel", "Series", "End Parallel",
/// "Start Or", "End Or".
ZRSHARED_API const std::vector<std::string>& rowTypeNames();

/// The one of the seven row types that `type` names, compared as the block
/// builders and the recipe tree compare it (without regard to case); empty
/// when it names none.
ZRSHARED_API std::string rowTypeNamed(const std::string& type);

/// The row type that makes a node of the kind, as the product writes it:
/// "Start Parallel" for a parallel block, "Start Or" for an Or block,
/// "Operation", "Unit Procedure"; empty for the others.
ZRSHARED_API const std::string& usualTypeOf(NodeKind kind);

}  // namespace zrchart
