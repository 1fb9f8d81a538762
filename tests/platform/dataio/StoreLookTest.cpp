// SPDX-License-Identifier: Apache-2.0
// One look at the model store shared by several reads: what the reads under
// it see of changes made after it, what its token tells, and a look that
// fails.
#include "dataio/StoreLook.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "dataio/DataIOInterfaces.h"
#include "dataio/ModelStore.h"
#include "dataio/ReadStatus.h"
#include "support/ModelFixture.h"

namespace {

using zrtest::ModelFixture;
using zrtest::readStep;

TEST(StoreLook, ReadsUnderItTakeTheRowsKeptAtTheLookAndTellWhenTheyQueried) {
    ModelFixture model;
    model.setRows(1, "Operation 1");
    model.setRows(2, "Operation 2");
    EXPECT_EQ(readStep(1), "Operation 1");

    zrdataio::StoreLook look;
    std::uint64_t first = 0;
    ASSERT_TRUE(look.look(first));
    // Step 1 is already kept and step 2 is not, so this commit makes the two tellable apart: a
    // kept row still reads without "(hidden)", while a row queried from now on carries it.
    model.exec("UPDATE text_recipe_rows SET hidden = 1");
    // Step 1 was kept before the look; step 2 has to be queried.
    EXPECT_EQ(readStep(1), "Operation 1");
    EXPECT_FALSE(look.queried());
    EXPECT_EQ(readStep(2), "Operation 2 (hidden)");
    EXPECT_TRUE(look.queried());

    std::uint64_t second = 0;
    // Looking again with the same object starts over: the token differs because of the commit,
    // queried() goes back to false, and the row kept for step 1 no longer counts as current.
    ASSERT_TRUE(look.look(second));
    EXPECT_NE(second, first);
    EXPECT_FALSE(look.queried());
    EXPECT_EQ(readStep(1), "Operation 1 (hidden)");
    EXPECT_TRUE(look.queried());
}

// A read that checks for itself and finds the store changed drops what the
// look found: the reads under that look check again too.
TEST(StoreLook, ANestedLookServesItsOwnReadsAndReadsAfterALookCheck) {
    ModelFixture model;
    model.setRows(1, "Operation 1");
    EXPECT_EQ(readStep(1), "Operation 1");
    {
        zrdataio::StoreLook look;
        std::uint64_t token = 0;
        ASSERT_TRUE(look.look(token));
        model.exec("UPDATE text_recipe_rows SET hidden = 1");
        {
            // No look() is called on the inner object, so the read under it checks the store
            // itself and finds the commit that the outer look predates.
            zrdataio::StoreLook inner;
            EXPECT_EQ(readStep(1), "Operation 1 (hidden)");
            EXPECT_TRUE(inner.queried());
        }
        // The query was noted on the inner look only. The outer one turns true at its own next
        // read, which has to check again instead of returning the "Operation 1" kept at its look.
        EXPECT_FALSE(look.queried());
        EXPECT_EQ(readStep(1), "Operation 1 (hidden)");
        EXPECT_TRUE(look.queried());
    }
    // Both looks have gone out of scope here, so the next read has to notice this commit without
    // one.
    model.exec("UPDATE text_recipe_rows SET hidden = 0");
    EXPECT_EQ(readStep(1), "Operation 1");
}

TEST(StoreLook, TheTokenChangesWhenTheStoreMayHaveChanged) {
    struct Case {
        const char* change;
        std::function<void(ModelFixture&)> make;
        bool changed;
    };
    const Case cases[] = {
        {"nothing", [](ModelFixture&) {}, false},
        {"a read", [](ModelFixture&) { readStep(1); }, false},
        {"reads of more steps than are kept",
         [](ModelFixture&) {
             // Only step 1 has rows; the other 99 reads are there to push out what is kept, which
             // must not pass for a change of the store.
             for (long step = 1; step <= 100; ++step) {
                 readStep(step);
             }
         },
         false},
        {"a commit by another connection",
         [](ModelFixture& model) { model.exec("UPDATE text_recipe_rows SET hidden = 1"); }, true},
        {"a write through the data library",
         [](ModelFixture&) {
             // A failed ASSERT_TRUE returns from this lambda only, so the loop below still takes
             // its second look and compares the tokens.
             ASSERT_TRUE(zrdataio::replaceStepRows("", 1, zrtest::rowsFromNotation("Operation 5")));
         },
         true},
        {"the store replaced by rename",
         [](ModelFixture& model) {
             const std::string other = model.folder().file("other.zrmodel");
             ASSERT_TRUE(zrdataio::createEmptyModel(other));
             std::filesystem::rename(other, model.path());
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // A new model for each case keeps one case's change from reaching the next.
        ModelFixture model;
        model.setRows(1, "Operation 1");
        zrdataio::StoreLook look;
        std::uint64_t before = 0;
        ASSERT_TRUE(look.look(before));
        c.make(model);
        std::uint64_t after = 0;
        ASSERT_TRUE(look.look(after));
        EXPECT_EQ(after != before, c.changed);
    }
}

TEST(StoreLook, AFailedLookIsNotedAndLeavesTheReadsToCheckForThemselves) {
    ModelFixture model;
    const std::string path = model.path();
    std::filesystem::remove(path);
    zrdataio::StoreLook look;
    // A nonzero start value shows that a failed look leaves the token alone rather than clearing
    // it.
    std::uint64_t token = 7;
    {
        const zrdataio::ReadFailureWatch watch;
        EXPECT_FALSE(look.look(token));
        EXPECT_EQ(watch.status().message(), "no such file");
    }
    EXPECT_EQ(token, 7u);
    // The file is back at the same path, but the look is not repeated: the read must find the new
    // store by its own check, and queried() must report it even though look() failed.
    ASSERT_TRUE(zrdataio::createEmptyModel(path));
    model.setRows(1, "Operation 1");
    EXPECT_EQ(readStep(1), "Operation 1");
    EXPECT_TRUE(look.queried());
}

}  // namespace
