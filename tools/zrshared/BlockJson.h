// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ask/BlockJson.h"

// Series, blocks and block lists as nested JSON arrays of IDs, from the
// library layer for callers.
namespace zrtool {

using zrask::blockJson;
using zrask::blockListJson;
using zrask::seriesJson;

}  // namespace zrtool
