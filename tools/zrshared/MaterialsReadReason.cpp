// SPDX-License-Identifier: Apache-2.0
#include "MaterialsReadReason.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace zrtool {

namespace {

// The materials database's refusal of the password it was opened with.
constexpr const char* kWrongPasswordText = "Not a valid password.";
// What the library adds after any failure to open the materials table.
constexpr const char* kCannotOpenText = "Can't open the Material table!";

// Words the error for a materials read that failed, looking for the most specific cause first. The
// file system is asked about the path, then the box texts are searched for the password refusal,
// and last the remaining texts are joined; the caller's label goes in front of the result. The
// function here only tells a refused password from a missing one.
std::string passwordRefusal(bool passwordGiven, const std::string& givePassword) {
    return passwordGiven ? "the password given is not the database's password"
                         : "it needs a password: " + givePassword;
}

std::string materialsReadReason(const std::string& path, const std::vector<std::string>& texts,
                                bool passwordGiven, const std::string& givePassword) {
    struct stat info {};
    // An empty path or a failed stat skips both file checks, so a missing file is explained by the
    // box texts.
    if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            return "is a directory";
        }
        if (::access(path.c_str(), R_OK) != 0) {
            return "permission denied";
        }
    }
    if (std::find(texts.begin(), texts.end(), kWrongPasswordText) != texts.end()) {
        return passwordRefusal(passwordGiven, givePassword);
    }
    std::string joined;
    for (const std::string& text : texts) {
        // The general text adds no cause, so it is left out: "A", the general text and "B" give
        // "A; B". The general text alone gives an empty reason, and the error then ends without a
        // colon.
        if (text != kCannotOpenText) {
            joined += (joined.empty() ? "" : "; ") + text;
        }
    }
    return joined;
}

}  // namespace

std::string materialsReadError(const std::string& label, const std::string& path,
                               const std::vector<std::string>& texts, bool passwordGiven,
                               const std::string& givePassword) {
    const std::string why = materialsReadReason(path, texts, passwordGiven, givePassword);
    return "cannot read the materials table of " + label + (why.empty() ? "" : ": ") + why;
}

}  // namespace zrtool
