// SPDX-License-Identifier: Apache-2.0
#include "MaterialsReadCheck.h"

#include <cstdlib>

#include "MaterialsReadReason.h"

namespace zrtool {

// Collects the message boxes shown while a check object lives and turns them into one thrown
// error. The constructor installs a handler that stores each text, the destructor puts the earlier
// handler back, and requireSoundRead, called after the read, throws if any text was stored. The
// path used in that error comes from the option first, then from ZR_MATERIALS_DB, and is empty
// when neither is set.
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
    // The option is empty here, so a path that is not empty can only come from the environment.
    const std::string fromEnvironment = materialsPath(options);
    return !fromEnvironment.empty() ? fromEnvironment + " (from ZR_MATERIALS_DB)"
                                    : std::string("the built-in sample materials");
}

// m_texts is declared before m_previous, so it already exists when the handler that fills it is
// installed.
MaterialsReadCheck::MaterialsReadCheck()
    : m_previous(AfxSetMessageBoxHandler([this](const char* text, UINT) {
          m_texts.emplace_back(text != nullptr ? text : "");
          return IDOK;
      })) {}

MaterialsReadCheck::~MaterialsReadCheck() {
    AfxSetMessageBoxHandler(m_previous);
}

void MaterialsReadCheck::requireSoundRead(const GlobalOptions& options) const {
    if (m_texts.empty()) {
        return;
    }
    // The library read its password from the same setting when it loaded;
    // an empty one is none.
    const char* password = std::getenv("ZR_MATERIALS_DB_PASSWORD");
    const bool passwordGiven = password != nullptr && *password != '\0';
    throw ToolError(materialsReadError(materialsLabel(options), materialsPath(options), m_texts,
                                       passwordGiven, "set ZR_MATERIALS_DB_PASSWORD"));
}

}  // namespace zrtool
