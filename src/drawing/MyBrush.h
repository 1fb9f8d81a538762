// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "foundation/ZRExport.h"
#include "mfc/Gdi.h"

// A solid brush that remembers the colour it was made for. It starts without
// a GDI handle; the brush cache creates and attaches one. Deleting it deletes
// its GDI brush, through the base class's destructor.
class ZRSHARED_API CMyBrush : public CBrush {
  public:
    // A brush for `color` (a COLORREF value) without a GDI handle yet.
    explicit CMyBrush(int color);

    // The colour the brush was made for, as it was asked for.
    int m_color;
};
