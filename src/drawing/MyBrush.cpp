/*
 * Records the colour only; no GDI brush is made here.
 */
#include "drawing/MyBrush.h"

CMyBrush::CMyBrush(int color) : m_color(color) {}
