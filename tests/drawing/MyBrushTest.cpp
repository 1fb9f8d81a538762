// SPDX-License-Identifier: Apache-2.0
#include "drawing/MyBrush.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(MyBrush, StartsWithoutAHandleAndDeletesItsBrushWithItself) {
    // Live brushes are compared with this starting count, so brushes that exist elsewhere do not
    // matter.
    const int before = AfxGetLiveBrushCount();
    auto brush = std::make_unique<CMyBrush>(static_cast<int>(RGB(10, 20, 30)));
    EXPECT_EQ(brush->m_color, static_cast<int>(RGB(10, 20, 30)));
    EXPECT_EQ(brush->GetSafeHandle(), nullptr);
    EXPECT_EQ(AfxGetLiveBrushCount(), before);

    ASSERT_EQ(brush->CreateSolidBrush(static_cast<COLORREF>(brush->m_color)), TRUE);
    EXPECT_EQ(AfxGetBrushColor(*brush), RGB(10, 20, 30));
    EXPECT_EQ(AfxGetLiveBrushCount(), before + 1);

    // Deleting through the base class pointer still has to release the brush, which depends on a
    // virtual destructor in CGdiObject.
    std::unique_ptr<CGdiObject> asObject(brush.release());
    asObject.reset();
    EXPECT_EQ(AfxGetLiveBrushCount(), before);
}

}  // namespace
