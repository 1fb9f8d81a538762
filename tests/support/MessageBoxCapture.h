// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "mfc/MessageBox.h"

namespace zrtest {

// Captures every message box shown while it lives, in order, and puts the
// previous handler back when it goes.
class MessageBoxCapture {
  public:
    struct Box {
        std::string text;
        UINT type;
    };

    MessageBoxCapture();
    ~MessageBoxCapture();
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    const std::vector<Box>& boxes() const { return m_boxes; }
    // The texts of the boxes, in order.
    std::vector<std::string> texts() const;
    void clear() { m_boxes.clear(); }

  private:
    std::vector<Box> m_boxes;
    AfxMessageBoxHandler m_previous;
};

}  // namespace zrtest
