// SPDX-License-Identifier: Apache-2.0
#include "foundation/ZRGlobalParams.h"

#include <gtest/gtest.h>

namespace {

// Each test starts and ends without an instance.
class ZRGlobalParams : public ::testing::Test {
  protected:
    // Instance() creates the object when there is none, so Destroy() can be called through it even
    // on a clean start. Clearing on both sides keeps IDs set by one test out of the next.
    void SetUp() override { CZRGlobalParams::Instance()->Destroy(); }
    void TearDown() override { CZRGlobalParams::Instance()->Destroy(); }
};

// A second object of the class, which only a derived class may make.
struct OtherParams : CZRGlobalParams {};

TEST_F(ZRGlobalParams, FirstInstanceHasBothIDsZeroAndLaterCallsShareIt) {
    CZRGlobalParams* params = CZRGlobalParams::Instance();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->GetParentStepID(), 0);
    EXPECT_EQ(params->GetEditedOpID(), 0);
    EXPECT_EQ(CZRGlobalParams::Instance(), params);
}

TEST_F(ZRGlobalParams, KeepsBothIDsUntilDestroyed) {
    CZRGlobalParams::Instance()->SetParentStepID(17);
    CZRGlobalParams::Instance()->SetEditedOpID(-1);
    EXPECT_EQ(CZRGlobalParams::Instance()->GetParentStepID(), 17);
    EXPECT_EQ(CZRGlobalParams::Instance()->GetEditedOpID(), -1);

    CZRGlobalParams::Instance()->Destroy();
    // The instance is fetched again because a pointer taken before Destroy() must not be used
    // after it. Zeros in place of 17 and -1 show that a new object was made.
    CZRGlobalParams* fresh = CZRGlobalParams::Instance();
    EXPECT_EQ(fresh->GetParentStepID(), 0);
    EXPECT_EQ(fresh->GetEditedOpID(), 0);
}

TEST_F(ZRGlobalParams, DestroyRemovesTheSingleInstanceWhateverObjectItIsCalledOn) {
    CZRGlobalParams::Instance()->SetParentStepID(5);
    // This object lives on the stack and is not the shared instance, yet calling Destroy() on it
    // resets the shared parent step ID from 5 to 0.
    OtherParams other;
    other.Destroy();
    EXPECT_EQ(CZRGlobalParams::Instance()->GetParentStepID(), 0);
}

TEST_F(ZRGlobalParams, AssignmentCopiesBothIDs) {
    OtherParams other;
    other.SetParentStepID(42);
    other.SetEditedOpID(7);
    CZRGlobalParams& target = *CZRGlobalParams::Instance();
    EXPECT_EQ(&(target = other), &target);
    EXPECT_EQ(target.GetParentStepID(), 42);
    EXPECT_EQ(target.GetEditedOpID(), 7);
}

}  // namespace
