// SPDX-License-Identifier: Apache-2.0
#include "mfc/Gdi.h"

#include <gtest/gtest.h>

namespace {

// Counts live brushes against the number at the start of each test, and
// makes sure no test leaves creation failing.
class Gdi : public ::testing::Test {
  protected:
    void SetUp() override { m_baseline = AfxGetLiveBrushCount(); }
    void TearDown() override {
        AfxSetBrushCreationFails(false);
        // TearDown() runs after the locals of the test body are destroyed. Brushes held by CBrush
        // objects are gone by then, and what is counted here is handles nobody deleted.
        EXPECT_EQ(live(), 0) << "a test leaked a brush";
    }
    int live() const { return AfxGetLiveBrushCount() - m_baseline; }

  private:
    int m_baseline = 0;
};

TEST_F(Gdi, CreatesAndDeletesSolidBrushes) {
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    ASSERT_NE(red, nullptr);
    ASSERT_NE(blue, nullptr);
    EXPECT_NE(red, blue);
    EXPECT_EQ(live(), 2);
    // Red is in the lowest byte and blue in the third, so RGB(255, 0, 0) is 0x0000FF and RGB(0x12,
    // 0x34, 0x56) is 0x563412.
    EXPECT_EQ(AfxGetBrushColor(red), 0x0000FFu);
    EXPECT_EQ(AfxGetBrushColor(blue), 0xFF0000u);
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412u);

    EXPECT_EQ(DeleteObject(red), TRUE);
    EXPECT_EQ(live(), 1);
    // Zero is also the colour of a black brush, so this answer alone does not tell a deleted brush
    // from a black one.
    EXPECT_EQ(AfxGetBrushColor(red), 0u);
    EXPECT_EQ(DeleteObject(blue), TRUE);
    EXPECT_EQ(live(), 0);
}

TEST_F(Gdi, DeletingANullOrUnknownHandleFails) {
    EXPECT_EQ(DeleteObject(nullptr), FALSE);
    int notABrush = 0;
    // The address of an int is a non-null handle that no creation returned, so a null check alone
    // is not enough to pass this.
    EXPECT_EQ(DeleteObject(reinterpret_cast<HGDIOBJ>(&notABrush)), FALSE);
    EXPECT_EQ(AfxGetBrushColor(nullptr), 0u);
    const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(DeleteObject(brush), TRUE);
    EXPECT_EQ(DeleteObject(brush), FALSE) << "a handle is deleted once";
}

TEST_F(Gdi, CreationCanBeMadeToFail) {
    AfxSetBrushCreationFails(true);
    EXPECT_EQ(CreateSolidBrush(RGB(9, 9, 9)), nullptr);
    CBrush brush;
    EXPECT_EQ(brush.CreateSolidBrush(RGB(9, 9, 9)), FALSE);
    EXPECT_EQ(brush.GetSafeHandle(), nullptr);
    // A constructor has no result to return, so its failure shows only in the null handle.
    const CBrush direct(RGB(9, 9, 9));
    EXPECT_EQ(direct.GetSafeHandle(), nullptr);
    EXPECT_EQ(live(), 0);

    AfxSetBrushCreationFails(false);
    // The failed attempt left the object empty, so it can be used again. The brush made here is
    // freed by the destructor, before TearDown() counts.
    EXPECT_EQ(brush.CreateSolidBrush(RGB(9, 9, 9)), TRUE);
    EXPECT_EQ(live(), 1);
}

TEST_F(Gdi, ABrushObjectOwnsItsHandle) {
    {
        CBrush brush(RGB(10, 20, 30));
        ASSERT_NE(brush.GetSafeHandle(), nullptr);
        EXPECT_EQ(static_cast<HBRUSH>(brush), brush.m_hObject);
        EXPECT_EQ(AfxGetBrushColor(brush), RGB(10, 20, 30));
        // A second creation is refused and the first brush keeps its handle and colour;
        // overwriting the handle would leak it.
        EXPECT_EQ(brush.CreateSolidBrush(RGB(1, 1, 1)), FALSE) << "it owns one already";
        EXPECT_EQ(AfxGetBrushColor(brush), RGB(10, 20, 30));
        EXPECT_EQ(live(), 1);
    }
    EXPECT_EQ(live(), 0);

    CBrush brush(RGB(1, 1, 1));
    EXPECT_EQ(brush.DeleteObject(), TRUE);
    EXPECT_EQ(brush.GetSafeHandle(), nullptr);
    // After the first deletion the object holds nothing, so the second call answers FALSE and the
    // destructor has nothing left to free.
    EXPECT_EQ(brush.DeleteObject(), FALSE);
    EXPECT_EQ(live(), 0);
}

TEST_F(Gdi, AttachTakesAndDetachGivesUpOwnership) {
    const HBRUSH first = CreateSolidBrush(RGB(1, 0, 0));
    const HBRUSH second = CreateSolidBrush(RGB(2, 0, 0));
    {
        CGdiObject object;
        EXPECT_EQ(object.Attach(nullptr), FALSE);
        EXPECT_EQ(object.Attach(first), TRUE);
        EXPECT_EQ(object.GetSafeHandle(), first);
        // The refused handle still belongs to the test, which gives it to another object below.
        EXPECT_EQ(object.Attach(second), FALSE) << "it owns one already";
        EXPECT_EQ(object.GetSafeHandle(), first);
    }
    EXPECT_EQ(live(), 1) << "the attached handle goes with the object";
    EXPECT_EQ(AfxGetBrushColor(second), RGB(2, 0, 0));

    HGDIOBJ detached = nullptr;
    {
        CBrush brush;
        EXPECT_EQ(brush.Attach(second), TRUE);
        detached = brush.Detach();
        EXPECT_EQ(brush.GetSafeHandle(), nullptr);
        // Detach() empties the object, so a second call gives null and the destructor leaves the
        // brush alive.
        EXPECT_EQ(brush.Detach(), nullptr);
    }
    EXPECT_EQ(detached, second);
    EXPECT_EQ(live(), 1) << "a detached handle belongs to the caller";
    EXPECT_EQ(DeleteObject(detached), TRUE);
}

}  // namespace
