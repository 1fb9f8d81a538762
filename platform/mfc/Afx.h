// SPDX-License-Identifier: Apache-2.0
#pragma once

// Everything of the platform stand-in that the library uses.
#include "mfc/AfxTypes.h"
#include "mfc/CString.h"
#include "mfc/Gdi.h"
#include "mfc/MessageBox.h"
#include "mfc/WinApp.h"
