// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

namespace zrtool {

// The error of a failed read of the materials database at `path`, which
// messages name `label`: "cannot read the materials table of LABEL: REASON".
// The reason comes from the message boxes the library showed during the read
// (the engine's text, then "Can't open the Material table!"): a directory, a
// file that cannot be read, a password refused, or the engine's text; none
// when the boxes say no more. A refused password is told by
// `passwordGiven`, whether the read had one: without, "it needs a password:
// GIVEPASSWORD" (`givePassword` says how to give one); with, "the password
// given is not the database's password". The password itself is never part
// of it. The tool and the Python module word their materials errors with it
// alike.
std::string materialsReadError(const std::string& label, const std::string& path,
                               const std::vector<std::string>& texts, bool passwordGiven,
                               const std::string& givePassword);

}  // namespace zrtool
