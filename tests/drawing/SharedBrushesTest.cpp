// SPDX-License-Identifier: Apache-2.0
#include "drawing/SharedBrushes.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/UndefinedValues.h"

namespace {

constexpr int kRed = static_cast<int>(RGB(255, 0, 0));
constexpr int kGreen = static_cast<int>(RGB(0, 255, 0));
// The undefined value is used as a colour key like the others.
constexpr int kUndefinedColour = static_cast<int>(UNDEFINED_LONG);

// Each test starts and ends without a cache, and counts the GDI brushes
// alive against the number at its start.
class SharedBrushes : public ::testing::Test {
  protected:
    void SetUp() override {
        // The old cache goes first and the count is taken after it. In the other order, brushes
        // left in the cache would be part of the baseline and created() would turn negative.
        CSharedBrushes::Instance()->Destroy();
        m_baseline = AfxGetLiveBrushCount();
    }
    void TearDown() override {
        // The creation failure switch outlives a test, so it is reset here even when a test stops
        // early at a failed assertion.
        AfxSetBrushCreationFails(false);
        CSharedBrushes::Instance()->Destroy();
        EXPECT_EQ(created(), 0) << "Destroy deletes every brush";
    }
    int created() const { return AfxGetLiveBrushCount() - m_baseline; }

  private:
    int m_baseline = 0;
};

// The pointer is compared only while the cache lives, since a new instance may be placed at the
// address of a destroyed one.
TEST_F(SharedBrushes, InstanceIsCreatedOnceUntilDestroyed) {
    CSharedBrushes* cache = CSharedBrushes::Instance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(CSharedBrushes::Instance(), cache);
    EXPECT_EQ(created(), 0) << "an empty cache holds no brush";
}

TEST_F(SharedBrushes, EachColourGetsOneBrushOfItsOwn) {
    CSharedBrushes* cache = CSharedBrushes::Instance();
    CBrush* red = cache->getBrush(kRed);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(AfxGetBrushColor(*red), RGB(255, 0, 0));
    EXPECT_EQ(static_cast<CMyBrush*>(red)->m_color, kRed);
    // A repeated request must return the same object, and the count of 1 confirms that no second
    // brush was made on the way.
    EXPECT_EQ(cache->getBrush(kRed), red);
    EXPECT_EQ(created(), 1);

    CBrush* green = cache->getBrush(kGreen);
    EXPECT_NE(green, red);
    EXPECT_EQ(cache->getBrush(kRed), red);
    EXPECT_EQ(cache->getBrush(kGreen), green);
    EXPECT_EQ(AfxGetBrushColor(*green), RGB(0, 255, 0));
    EXPECT_EQ(created(), 2);
}

// Callers keep the returned pointers, so growth of the cache must not move or replace the brushes.
// Reading the 35 colours back in reverse order also shows that a lookup does not depend on the
// order of requests.
TEST_F(SharedBrushes, BrushesStayPutWhileTheCacheGrows) {
    CSharedBrushes* cache = CSharedBrushes::Instance();
    std::vector<CBrush*> brushes;
    for (int colour = 0; colour < 35; ++colour) {
        brushes.push_back(cache->getBrush(colour));
    }
    EXPECT_EQ(created(), 35);
    for (int colour = 34; colour >= 0; --colour) {
        SCOPED_TRACE(colour);
        EXPECT_EQ(cache->getBrush(colour), brushes[static_cast<size_t>(colour)]);
        EXPECT_EQ(AfxGetBrushColor(*cache->getBrush(colour)), static_cast<COLORREF>(colour));
    }
    EXPECT_EQ(created(), 35);
}

TEST_F(SharedBrushes, DestroyDeletesEveryBrushAndTheNextCacheStartsEmpty) {
    CSharedBrushes::Instance()->getBrush(kRed);
    CSharedBrushes::Instance()->getBrush(kGreen);
    ASSERT_EQ(created(), 2);
    CSharedBrushes::Instance()->Destroy();
    EXPECT_EQ(created(), 0);

    // The new pointer is not compared with the old one, because memory may be reused; the colour
    // and the live count show that this is a working new brush.
    CBrush* red = CSharedBrushes::Instance()->getBrush(kRed);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(AfxGetBrushColor(*red), RGB(255, 0, 0));
    EXPECT_EQ(created(), 1) << "a colour asked for before gets a new brush";
}

// The pointers are shared between copies, and a copy going out of scope leaves them alone.
// Deletion is left to Destroy, otherwise the same brush would be deleted twice.
TEST_F(SharedBrushes, CopiesShareTheBrushesAndDeleteNone) {
    CSharedBrushes* cache = CSharedBrushes::Instance();
    CBrush* red = cache->getBrush(kRed);
    CBrush* green = cache->getBrush(kGreen);
    {
        CSharedBrushes copy(*cache);
        EXPECT_EQ(copy.getBrush(kRed), red);
        EXPECT_EQ(copy.getBrush(kGreen), green);
        CSharedBrushes assigned;
        assigned = *cache;
        EXPECT_EQ(assigned.getBrush(kGreen), green);
        CSharedBrushes& same = assigned;
        // Assigning an object to itself must keep its entries; red is looked up afterwards to
        // confirm it.
        assigned = same;
        EXPECT_EQ(assigned.getBrush(kRed), red);
    }
    EXPECT_EQ(created(), 2) << "destroying the copies deletes no brush";
    EXPECT_EQ(AfxGetBrushColor(*red), RGB(255, 0, 0));
    EXPECT_EQ(cache->getBrush(kRed), red);
}

// A failed creation still yields an object, so callers get a non-null pointer with a null handle.
// That object stays the answer for its colour even once creation works again, while other colours
// are created normally.
TEST_F(SharedBrushes, ABrushThatCouldNotBeCreatedIsCachedWithoutHandle) {
    CSharedBrushes* cache = CSharedBrushes::Instance();
    AfxSetBrushCreationFails(true);
    CBrush* failed = cache->getBrush(kRed);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->GetSafeHandle(), nullptr);
    EXPECT_EQ(created(), 0);

    AfxSetBrushCreationFails(false);
    EXPECT_EQ(cache->getBrush(kRed), failed);
    EXPECT_EQ(failed->GetSafeHandle(), nullptr) << "no second attempt";
    CBrush* green = cache->getBrush(kGreen);
    EXPECT_NE(green->GetSafeHandle(), nullptr);
    // Only green counts here, as the red entry never obtained a handle.
    EXPECT_EQ(created(), 1);
}

TEST_F(SharedBrushes, RequestsForTheUndefinedColourShareOneBrush) {
    CSharedBrushes* cache = CSharedBrushes::Instance();
    CBrush* undefined = cache->getBrush(kUndefinedColour);
    ASSERT_NE(undefined, nullptr);
    EXPECT_EQ(static_cast<CMyBrush*>(undefined)->m_color, kUndefinedColour);
    CBrush* red = cache->getBrush(kRed);
    EXPECT_EQ(cache->getBrush(kUndefinedColour), undefined);
    EXPECT_NE(red, undefined);
    // The undefined colour has one brush and red the other, so the repeated request added nothing.
    EXPECT_EQ(created(), 2);
}

}  // namespace
