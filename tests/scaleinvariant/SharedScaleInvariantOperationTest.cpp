// SPDX-License-Identifier: Apache-2.0
// Both wrapper classes, current and previous sets, through one typed suite:
// they differ only in names and in the sets they reach.
#include <gtest/gtest.h>

#include "scaleinvariant/SharedPrevScaleInvariantOperation.h"
#include "scaleinvariant/SharedScaleInvariantOperation.h"
#include "support/MessageBoxCapture.h"
#include "support/ModelFixture.h"
#include "support/ScriptedBackend.h"

namespace {

using zrtest::ScriptedBackend;

// Runs one set of checks against two wrapper classes by hiding each behind a struct with the same
// static functions. The typed suite receives the struct as TypeParam, calls through it, and
// compares the calls a ScriptedBackend recorded with text built by call(), in which kPrevious
// stands for the flag. One typed test uses ModelFixture instead of the scripted backend and reads
// back what it stored. A last, untyped test covers objects of the wrapper classes, which the rest
// never create.
struct CurrentSets {
    using Wrapper = CSharedScaleInvariantOperation;
    // Text rather than a bool, because it is pasted into the expected call string and has to match
    // the flag as the backend writes it out.
    static constexpr const char* kPrevious = "false";
    static bool open(long id) { return Wrapper::openScaleInvariantOperationSet(id); }
    static bool get(long id, Array<long>& ids) {
        return Wrapper::getScaleInvariantOperationSet(id, ids);
    }
    static bool contains(long id, long operation) {
        return Wrapper::IsScaleInvariant(id, operation);
    }
    static bool empty() { return Wrapper::isEmpty(); }
    static bool update(long id, const Array<long>& ids, const Array<CString>& names) {
        return Wrapper::updateScaleInvariantOperationSet(id, ids, names);
    }
};

// Has to keep the same function names and signatures as CurrentSets, since each typed test is
// compiled against both structs.
struct PreviousSets {
    using Wrapper = CSharedPrevScaleInvariantOperation;
    static constexpr const char* kPrevious = "true";
    static bool open(long id) { return Wrapper::openPrevScaleInvariantOperationSet(id); }
    static bool get(long id, Array<long>& ids) {
        return Wrapper::getPrevScaleInvariantOperationSet(id, ids);
    }
    static bool contains(long id, long operation) {
        return Wrapper::IsPrevScaleInvariant(id, operation);
    }
    static bool empty() { return Wrapper::isEmpty(); }
    static bool update(long id, const Array<long>& ids, const Array<CString>& names) {
        return Wrapper::updatePrevScaleInvariantOperationSet(id, ids, names);
    }
};

template <class Sets>
class ScaleInvariantWrapperTest : public testing::Test {
  protected:
    // For CurrentSets, call("openScaleInvariantSet", "4") gives "openScaleInvariantSet(false, 4)".
    // With empty arguments the comma is dropped too, giving "isScaleInvariantSetEmpty(false)".
    std::string call(const std::string& name, const std::string& arguments) {
        return name + "(" + Sets::kPrevious + (arguments.empty() ? "" : ", ") + arguments + ")";
    }
};

using SetKinds = testing::Types<CurrentSets, PreviousSets>;
TYPED_TEST_SUITE(ScaleInvariantWrapperTest, SetKinds);

TYPED_TEST(ScaleInvariantWrapperTest, EachCallForwardsOnceAndPassesTheAnswerOn) {
    ScriptedBackend backend;
    Array<long> ids;
    // Both answers are tried, so a wrapper that returned a constant would fail in one of the
    // passes.
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        backend.onOpenSet = [&](bool, long) { return answer; };
        // Adds an element even when the answer is false, so that the size check after the loop
        // covers both passes.
        backend.onGetSet = [&](bool, long, Array<long>& given) {
            given.add(99);
            return answer;
        };
        backend.onIsScaleInvariant = [&](bool, long, long) { return answer; };
        backend.onIsSetEmpty = [&](bool) { return answer; };
        backend.onUpdateSet = [&](bool, long, const Array<long>&, const Array<CString>&) {
            return answer;
        };
        // Each call has its own id, so a mixed-up argument shows in the recorded text.
        EXPECT_EQ(TypeParam::open(4), answer);
        EXPECT_EQ(TypeParam::get(5, ids), answer);
        EXPECT_EQ(TypeParam::contains(6, 60), answer);
        EXPECT_EQ(TypeParam::empty(), answer);
        EXPECT_EQ(TypeParam::update(7, Array<long>(), Array<CString>()), answer);
    }
    // One 99 per pass: the array is not cleared between calls, and a false answer does not discard
    // what was added.
    EXPECT_EQ(ids.getSize(), 2);
    // These are the calls of the second pass, where the answer was false.
    const std::vector<std::string> lastFive(backend.calls().end() - 5, backend.calls().end());
    EXPECT_EQ(lastFive, (std::vector<std::string>{
                            this->call("openScaleInvariantSet", "4"),
                            this->call("getScaleInvariantSet", "5"),
                            this->call("isScaleInvariant", "6, 60"),
                            this->call("isScaleInvariantSetEmpty", ""),
                            this->call("updateScaleInvariantSet", "7, [], []"),
                        }));
    // Five calls in each of two passes; a wrapper that forwarded twice would raise the count.
    EXPECT_EQ(backend.calls().size(), 10u);
}

TYPED_TEST(ScaleInvariantWrapperTest, UpdateHandsOnCopiesAndLeavesTheCallersArrays) {
    ScriptedBackend backend;
    Array<long> ids;
    ids.add(11);
    ids.add(12);
    Array<CString> names;
    names.add("Charge");
    names.add("Heat");
    // Only the address is kept for comparison; it is not dereferenced, as the array behind it may
    // be gone once update returns.
    const Array<long>* idsSeen = nullptr;
    backend.onUpdateSet = [&](bool, long, const Array<long>& given, const Array<CString>&) {
        idsSeen = &given;
        return true;
    };
    EXPECT_TRUE(TypeParam::update(3, ids, names));
    EXPECT_NE(idsSeen, &ids);
    EXPECT_EQ(backend.calls().back(),
              this->call("updateScaleInvariantSet", "3, [11 12], [Charge Heat]"));
    ASSERT_EQ(ids.getSize(), 2);
    EXPECT_EQ(ids[1], 12);
    ASSERT_EQ(names.getSize(), 2);
    EXPECT_EQ(names[0], "Charge");
}

TYPED_TEST(ScaleInvariantWrapperTest, IsEmptyAfterOpenSeesTheSetOpenedThroughAnotherObject) {
    zrtest::ModelFixture model;
    zrtest::MessageBoxCapture boxes;
    Array<long> one;
    one.add(21);
    ASSERT_TRUE(TypeParam::update(1, one, Array<CString>()));
    ASSERT_TRUE(TypeParam::update(2, Array<long>(), Array<CString>()));

    // empty() takes no id, so its answer depends on which set was opened last: set 1 holds 21, set
    // 2 holds nothing.
    ASSERT_TRUE(TypeParam::open(1));
    EXPECT_FALSE(TypeParam::empty());
    ASSERT_TRUE(TypeParam::open(2));
    EXPECT_TRUE(TypeParam::empty());

    Array<long> got;
    // Set 2 is the open one here, yet lookups by id still reach set 1.
    EXPECT_TRUE(TypeParam::get(1, got));
    ASSERT_EQ(got.getSize(), 1);
    EXPECT_EQ(got[0], 21);
    EXPECT_TRUE(TypeParam::contains(1, 21));
    EXPECT_FALSE(TypeParam::contains(2, 21));
    EXPECT_TRUE(boxes.texts().empty());
}

TEST(ScaleInvariantWrapperInstanceTest, InstancesDoNothing) {
    ScriptedBackend backend;
    CSharedScaleInvariantOperation current;
    CSharedPrevScaleInvariantOperation previous;
    // The temporaries are destroyed at the end of each statement, so the empty call list below
    // covers construction, assignment and their destruction.
    EXPECT_EQ(&(current = CSharedScaleInvariantOperation()), &current);
    EXPECT_EQ(&(previous = CSharedPrevScaleInvariantOperation()), &previous);
    EXPECT_TRUE(backend.calls().empty());
}

}  // namespace
