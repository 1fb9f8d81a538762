// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "ZRSharedClasses.h"

// diagram's --depth and --rows: which part of the step a picture shows, and
// how deep.
namespace zrtool {

struct DiagramPartArguments {
    std::string depth;
    std::string rows;
};

// Adds --depth and --rows to the command.
void addDiagramPartOptions(CLI::App& command, DiagramPartArguments& arguments);

// The part the arguments choose; throws ToolError for a --depth that is not
// a whole number from 0, and --rows that are not FIRST-LAST positions from 1
// with FIRST at most LAST.
zrchart::ChartPartChoice chartPartChoice(const DiagramPartArguments& arguments);

}  // namespace zrtool
