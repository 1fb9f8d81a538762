// SPDX-License-Identifier: Apache-2.0
#include "support/MessageBoxCapture.h"

#include <utility>

namespace zrtest {

// Swaps in a handler that records each box and answers IDOK, so the code under test goes on at
// once; the destructor puts the saved handler back, so nested captures must end in reverse order.
MessageBoxCapture::MessageBoxCapture() {
    m_previous = AfxSetMessageBoxHandler([this](const char* text, UINT type) {
        m_boxes.push_back({text, type});
        return IDOK;
    });
}

MessageBoxCapture::~MessageBoxCapture() {
    AfxSetMessageBoxHandler(std::move(m_previous));
}

std::vector<std::string> MessageBoxCapture::texts() const {
    std::vector<std::string> result;
    for (const Box& box : m_boxes) {
        result.push_back(box.text);
    }
    return result;
}

}  // namespace zrtest
