// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BlockListText.h"
#include "parallel/SharedParallelBlockStructure.h"
#include "support/MessageBoxCapture.h"
#include "support/ModelFixture.h"

namespace zrtest {

// A model store of its own for each test, with every message box captured:
// none may be shown unless the test takes them with `takeBoxes`.
class ParallelFixture : public testing::Test {
  protected:
    void TearDown() override { EXPECT_EQ(m_boxes.texts(), std::vector<std::string>()); }

    // The texts of the boxes shown so far, which the test thereby expects.
    std::vector<std::string> takeBoxes() {
        std::vector<std::string> texts = m_boxes.texts();
        m_boxes.clear();
        return texts;
    }

    ModelFixture m_model;
    MessageBoxCapture m_boxes;
};

}  // namespace zrtest
