/*
 * Names the materials database that the options choose and turns a failed read of it into one
 * error with a reason. While a check object lives, its message box handler collects the texts;
 * after the read the command calls requireSoundRead, which does nothing if no text came and
 * otherwise throws. The reason is looked for in the file system first, then in the collected
 * texts.
 */
#include "MaterialsReadCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace zrtool {

namespace {

// The materials database's refusal of the password it was opened with.
constexpr const char* kWrongPasswordText = "Not a valid password.";
// What the library adds after any failure to open the materials table.
constexpr const char* kCannotOpenText = "Can't open the Material table!";

}  // namespace

std::string materialsPath(const GlobalOptions& options) {
    if (!options.materialsPath.empty()) {
        return options.materialsPath;
    }
    const char* fromEnvironment = std::getenv("ZR_MATERIALS_DB");
    return fromEnvironment != nullptr ? fromEnvironment : "";
}

std::string materialsLabel(const GlobalOptions& options) {
    if (!options.materialsPath.empty()) {
        return options.materialsPath;
    }
    // The option is empty at this point, so this can only be the environment's value.
    const std::string fromEnvironment = materialsPath(options);
    return !fromEnvironment.empty() ? fromEnvironment + " (from ZR_MATERIALS_DB)"
                                    : std::string("the built-in sample materials");
}

MaterialsReadCheck::MaterialsReadCheck()
    : m_previous(AfxSetMessageBoxHandler([this](const char* text, UINT) {
          // The handler writes to this very object through `this`, which is why copying is ruled
          // out. A null text is kept as an empty one, so that the box still counts as a failure.
          m_texts.emplace_back(text != nullptr ? text : "");
          return IDOK;
      })) {}

MaterialsReadCheck::~MaterialsReadCheck() {
    // Checks that overlap must end in reverse order of creation, or an outdated handler would be
    // put back.
    AfxSetMessageBoxHandler(m_previous);
}

void MaterialsReadCheck::requireSoundRead(const GlobalOptions& options) const {
    if (m_texts.empty()) {
        return;
    }
    const std::string why = reason(materialsPath(options));
    throw ToolError("cannot read the materials table of " + materialsLabel(options) +
                    (why.empty() ? "" : ": ") + why);
}

std::string MaterialsReadCheck::reason(const std::string& path) const {
    struct stat info {};
    // An empty path means the built-in sample, which has no file to examine.
    if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            return "is a directory";
        }
        if (::access(path.c_str(), R_OK) != 0) {
            return "permission denied";
        }
    }
    if (std::find(m_texts.begin(), m_texts.end(), kWrongPasswordText) != m_texts.end()) {
        return "it needs the password given in ZR_MATERIALS_DB_PASSWORD";
    }
    // Joins what is left: "A", the general text, "B" gives "A; B". If only the general text came,
    // the result is empty and the caller drops the colon.
    std::string joined;
    for (const std::string& text : m_texts) {
        if (text != kCannotOpenText) {
            joined += (joined.empty() ? "" : "; ") + text;
        }
    }
    return joined;
}

}  // namespace zrtool
