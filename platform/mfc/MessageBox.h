// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>

#include "mfc/AfxTypes.h"
#include "mfc/PlatformExport.h"

// Message box styles and answers that the library uses.
#define MB_OK 0x00000000u
#define IDOK 1

// Receives every message box: the text and the style; returns the answer,
// as the user's click would.
using AfxMessageBoxHandler = std::function<int(const char* text, UINT type)>;

// Shows a modal message box and returns the answer. Without a handler of the
// host's, the text goes to standard error as one line and the answer is IDOK.
ZRPLATFORM_API int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpID = 0);

// Installs the handler that receives every later message box and returns the
// one it replaces. An empty handler restores the standard-error default.
ZRPLATFORM_API AfxMessageBoxHandler AfxSetMessageBoxHandler(AfxMessageBoxHandler handler);
