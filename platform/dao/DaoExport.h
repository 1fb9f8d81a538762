// SPDX-License-Identifier: Apache-2.0
#pragma once

// Marks what the DAO stand-in library exports. It is built with hidden
// default visibility, so a declaration without this mark stays inside it.
#define ZRDAO_API __attribute__((visibility("default")))
