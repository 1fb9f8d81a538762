// SPDX-License-Identifier: Apache-2.0
#pragma once

// Marks what the data input/output stand-in exports.
#define ZRDATAIO_API __attribute__((visibility("default")))
