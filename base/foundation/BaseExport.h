// SPDX-License-Identifier: Apache-2.0
#pragma once

// Marks what the base library exports: the part of the foundation that both
// the data input/output stand-in and the shared-classes library build on. The
// base library is built with hidden default visibility, so a declaration
// without this mark stays inside it.
#define ZRBASE_API __attribute__((visibility("default")))
