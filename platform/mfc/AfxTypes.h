// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

// The platform's basic types, with the widths the library relies on.
typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef unsigned int UINT;
typedef std::uint32_t DWORD;
typedef DWORD COLORREF;
typedef const char* LPCTSTR;

// A colour from its red, green and blue parts, as the platform packs it.
#define RGB(r, g, b)                                                           \
    ((COLORREF)(((std::uint8_t)(r)) | ((COLORREF)((std::uint8_t)(g)) << 8) |  \
                ((COLORREF)((std::uint8_t)(b)) << 16)))
