// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dataio/ModelStore.h"
#include "mfc/MessageBox.h"

namespace zrfuzz {

// Makes an empty model store held in memory the model in use, once, for the
// targets that write the rows they read to a store; a message box (how the
// library shows a fault to a user) stops the target as a failure.
inline void useEmptyModelInMemory() {
    static const bool ready = [] {
        AfxSetMessageBoxHandler([](const char* text, unsigned int) -> int {
            std::fprintf(stderr, "message box: %s\n", text);
            std::abort();
        });
        std::string error;
        if (!zrdataio::useInMemoryModel("", &error)) {
            std::fprintf(stderr, "cannot make the in-memory model: %s\n", error.c_str());
            std::abort();
        }
        return true;
    }();
    static_cast<void>(ready);
}

}  // namespace zrfuzz
