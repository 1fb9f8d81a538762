// SPDX-License-Identifier: Apache-2.0
#include "mfc/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Puts the default back after each test, whatever the test installed.
class MessageBox : public ::testing::Test {
  protected:
    // A default-constructed handler is empty, and installing it means having no handler.
    void TearDown() override { AfxSetMessageBoxHandler(AfxMessageBoxHandler()); }
};

TEST_F(MessageBox, WithoutAHandlerWritesOneLineToStandardError) {
    testing::internal::CaptureStderr();
    const int answer = AfxMessageBox("first line\nsecond\r\nthird", MB_OK);
    const int nullAnswer = AfxMessageBox(nullptr);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(nullAnswer, IDOK);
    // Each "\n" and each "\r" becomes one space, so "\r\n" gives two. One line end follows each
    // message, and the null text adds an empty line.
    EXPECT_EQ(written, "first line second  third\n\n");
}

TEST_F(MessageBox, AHandlerReceivesTextAndStyleAndGivesTheAnswer) {
    std::vector<std::pair<std::string, UINT>> seen;
    // The handler refers to the local vector, which is gone once the test body ends. TearDown()
    // removes the handler before another test can show a box.
    AfxSetMessageBoxHandler([&seen](const char* text, UINT type) {
        seen.emplace_back(text, type);
        return 7;
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(AfxMessageBox("shown", MB_OK), 7);
    // The third argument does not reach the handler, which takes only text and style. The null
    // text arrives as an empty one; a null pointer could not be made into the std::string stored
    // here.
    EXPECT_EQ(AfxMessageBox(nullptr, 0x30u, 99), 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(std::string("shown"), MB_OK));
    EXPECT_EQ(seen[1], std::make_pair(std::string(), 0x30u));
}

TEST_F(MessageBox, InstallingAHandlerReturnsTheOneItReplaces) {
    const AfxMessageBoxHandler first = [](const char*, UINT) { return 1; };
    const AfxMessageBoxHandler second = [](const char*, UINT) { return 2; };
    EXPECT_FALSE(AfxSetMessageBoxHandler(first)) << "the default is no handler";
    const AfxMessageBoxHandler replaced = AfxSetMessageBoxHandler(second);
    ASSERT_TRUE(replaced);
    // Called directly, the replaced handler answers 1, which shows that it is the first one and
    // still usable.
    EXPECT_EQ(replaced("", MB_OK), 1);
    EXPECT_EQ(AfxMessageBox("x"), 2);
    const AfxMessageBoxHandler last = AfxSetMessageBoxHandler(AfxMessageBoxHandler());
    ASSERT_TRUE(last);
    EXPECT_EQ(last("", MB_OK), 2);

    testing::internal::CaptureStderr();
    EXPECT_EQ(AfxMessageBox("back to the default"), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "back to the default\n");
}

TEST_F(MessageBox, AHandlerMayReplaceItselfWhileItRuns) {
    // Too large for the handler's inline storage, so it lives on the heap
    // and a handler freed while it runs would be caught by the sanitizers.
    struct Answers {
        int values[8] = {64, 0, 0, 0, 0, 0, 0, 0};
    } answers;
    AfxSetMessageBoxHandler([answers](const char*, UINT) {
        AfxSetMessageBoxHandler([](const char*, UINT) { return 2; });
        return answers.values[0];
    });
    // The first box gets 64 from the handler's own captured data, read after the replacement. The
    // new handler answers from the second box on.
    EXPECT_EQ(AfxMessageBox("first"), 64);
    EXPECT_EQ(AfxMessageBox("second"), 2);
}

}  // namespace
