// SPDX-License-Identifier: Apache-2.0
#include "mfc/MessageBox.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {

// One box, one line: line breaks inside the text become blanks.
int writeToStandardError(const char* text, UINT /*type*/) {
    std::string line = text != nullptr ? text : "";
    for (char& ch : line) {
        if (ch == '\n' || ch == '\r') {
            ch = ' ';
        }
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return IDOK;
}

AfxMessageBoxHandler& currentHandler() {
    static AfxMessageBoxHandler handler;
    return handler;
}

}  // namespace

int AfxMessageBox(const char* text, UINT type, UINT /*helpID*/) {
    // A copy, so that a handler may install another one while it runs.
    const AfxMessageBoxHandler handler = currentHandler();
    if (handler) {
        return handler(text != nullptr ? text : "", type);
    }
    return writeToStandardError(text, type);
}

AfxMessageBoxHandler AfxSetMessageBoxHandler(AfxMessageBoxHandler handler) {
    AfxMessageBoxHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}
