// SPDX-License-Identifier: Apache-2.0
#include "drawing/MyBrush.h"

// Stores the colour only; creating the GDI brush is a separate step.
CMyBrush::CMyBrush(int color) : m_color(color) {}
