// SPDX-License-Identifier: Apache-2.0
#pragma once

// Marks what the library exports. The library is built with hidden default
// visibility: a class, member or function without this mark stays inside it.
#define ZRSHARED_API __attribute__((visibility("default")))

// Opens and closes a block of plain functions exported under their own,
// undecorated names.
#ifdef __cplusplus
#define ZRSHARED_C_BEGIN extern "C" {
#define ZRSHARED_C_END }
#else
#define ZRSHARED_C_BEGIN
#define ZRSHARED_C_END
#endif
