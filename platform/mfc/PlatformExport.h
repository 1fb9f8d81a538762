// SPDX-License-Identifier: Apache-2.0
#pragma once

// Marks what the platform stand-in libraries export. Every stand-in is built
// with hidden default visibility, so a declaration without this mark stays
// inside its library.
#define ZRPLATFORM_API __attribute__((visibility("default")))
