// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "ToolContext.h"
#include "mfc/MessageBox.h"

namespace zrtool {

// The materials database file the options name (--materials, else
// ZR_MATERIALS_DB); empty for the built-in sample.
std::string materialsPath(const GlobalOptions& options);

// How messages name the materials database the options choose.
std::string materialsLabel(const GlobalOptions& options);

// Watches one read of the materials database. The library tells of a
// failed materials read only by message boxes (the engine's text, then
// "Can't open the Material table!") and an answer that looks like "not
// found"; while this object lives the boxes are kept instead of printed, so
// that the command can say once, in its own error line, why the read failed.
// Not copyable; restores the message box handler it replaced.
class MaterialsReadCheck {
  public:
    MaterialsReadCheck();
    ~MaterialsReadCheck();
    MaterialsReadCheck(const MaterialsReadCheck&) = delete;
    MaterialsReadCheck& operator=(const MaterialsReadCheck&) = delete;

    // Throws ToolError when a message box was shown, naming the database
    // the options choose and why it could not be read: a directory, a file
    // that cannot be read, a wrong password, or the engine's text.
    void requireSoundRead(const GlobalOptions& options) const;

  private:
    std::vector<std::string> m_texts;
    AfxMessageBoxHandler m_previous;
};

}  // namespace zrtool
