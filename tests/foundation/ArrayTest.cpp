// SPDX-License-Identifier: Apache-2.0
#include "foundation/Array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "mfc/CString.h"
#include "support/MessageBoxCapture.h"

namespace {

// An element that counts its copies and the instances alive, so that tests
// see which operations copy and that every slot holds a constructed element.
struct Counted {
    // Both counters are shared by all instances, so a test that measures one operation resets
    // copies just before it.
    static inline int copies = 0;
    static inline int alive = 0;

    int value = 0;

    Counted() { ++alive; }
    explicit Counted(int v) : value(v) { ++alive; }
    Counted(const Counted& other) : value(other.value) {
        ++alive;
        ++copies;
    }
    // A move adds a living instance but no copy. The moved-from element still counts as alive
    // until its own destructor runs.
    Counted(Counted&& other) noexcept : value(other.value) { ++alive; }
    // Assignment writes to an element that already exists, so alive stays as it is in both
    // assignment operators.
    Counted& operator=(const Counted& other) {
        value = other.value;
        ++copies;
        return *this;
    }
    Counted& operator=(Counted&& other) noexcept {
        value = other.value;
        return *this;
    }
    ~Counted() { --alive; }
};

class CountedArray : public ::testing::Test {
  protected:
    void SetUp() override {
        Counted::copies = 0;
        Counted::alive = 0;
    }
    // This runs after the locals of the test body are gone, so a count above 0 means a slot was
    // never destroyed and one below 0 that a slot was destroyed twice.
    void TearDown() override { EXPECT_EQ(Counted::alive, 0) << "every slot is destroyed"; }
};

Array<long> arrayOf(std::initializer_list<long> values) {
    Array<long> result;
    for (long value : values) {
        result.add(value);
    }
    return result;
}

std::vector<long> contents(const Array<long>& array) {
    std::vector<long> result;
    for (int i = 0; i < array.getSize(); ++i) {
        result.push_back(array[i]);
    }
    return result;
}

// A block list of `blocks` blocks of two series each: series s of block b
// holds the IDs 100*b + 10*s and 100*b + 10*s + 1.
Array<Array<Array<long>>> blockList(int blocks) {
    Array<Array<Array<long>>> list;
    for (int b = 0; b < blocks; ++b) {
        Array<Array<long>> block;
        for (int s = 0; s < 2; ++s) {
            block.add(arrayOf({100L * b + 10 * s, 100L * b + 10 * s + 1}));
        }
        list.add(block);
    }
    return list;
}

// The members as the other libraries of the product see them, in order.
struct ArrayLayout {
    long* m_pData;
    int m_capacity;
    int m_growBy;
    int m_count;
};

TEST(Array, KeepsItsMembersInTheSharedOrder) {
    // Standard layout makes the byte copy into ArrayLayout meaningful, and equal sizes rule out an
    // extra member or a virtual table pointer.
    static_assert(std::is_standard_layout_v<Array<long>>);
    static_assert(sizeof(Array<long>) == sizeof(ArrayLayout));
    ArrayLayout layout{};
    Array<long> empty;
    // The private members are read through their bytes. The copy goes out of the array only, so
    // the array remains the sole owner of its storage.
    std::memcpy(static_cast<void*>(&layout), static_cast<const void*>(&empty), sizeof layout);
    EXPECT_EQ(layout.m_pData, nullptr);
    EXPECT_EQ(layout.m_capacity, 0);
    EXPECT_EQ(layout.m_growBy, 10);
    EXPECT_EQ(layout.m_count, 0);

    Array<long> three = arrayOf({7, 9, 11});
    std::memcpy(static_cast<void*>(&layout), static_cast<const void*>(&three), sizeof layout);
    EXPECT_EQ(layout.m_pData, &three[0]);
    // Three elements occupy a block of ten slots, so capacity and count are told apart here.
    EXPECT_EQ(layout.m_capacity, 10);
    EXPECT_EQ(layout.m_growBy, 10);
    EXPECT_EQ(layout.m_count, 3);
}

TEST(Array, GrowsByTenSlotsAtATime) {
    Array<long> array;
    EXPECT_EQ(array.getSize(), 0);
    EXPECT_EQ(array.getCapacity(), 0);
    // The steps build on each other: adds is the total size to reach, not a number of further
    // adds. The pairs sit on both sides of each limit, such as 10 elements in 10 slots and 11 in
    // 20.
    const struct {
        int adds;
        int capacity;
    } steps[] = {{1, 10}, {10, 10}, {11, 20}, {20, 20}, {21, 30}, {35, 40}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.adds);
        while (array.getSize() < step.adds) {
            array.add(array.getSize() * 3L);
        }
        EXPECT_EQ(array.getCapacity(), step.capacity);
    }
    for (int i = 0; i < array.getSize(); ++i) {
        EXPECT_EQ(array[i], i * 3L);
    }
}

TEST(Array, ConstructionWithAFirstCapacityGivesAnEmptyArray) {
    // Zero and negative capacities are accepted and allocate nothing. The twelve adds that follow
    // then have to grow the array from 0 or 1 slots, while 25 slots need no growth.
    for (int capacity : {0, -1, 1, 25}) {
        SCOPED_TRACE(capacity);
        Array<CString> array(capacity);
        EXPECT_EQ(array.getSize(), 0);
        EXPECT_EQ(array.getCapacity(), capacity > 0 ? capacity : 0);
        for (int i = 0; i < 12; ++i) {
            array.add(CString('a', i + 1));
        }
        EXPECT_EQ(array[11], CString('a', 12));
    }
}

TEST_F(CountedArray, EverySlotHoldsAnElementAndGrowingMovesWithoutCopying) {
    {
        // The inner scope ends the array's life before the final check of alive. All five slots
        // hold constructed elements although the size is still 0.
        Array<Counted> array(5);
        EXPECT_EQ(Counted::alive, 5);
        for (int i = 0; i < 11; ++i) {
            array.add(Counted(i));
        }
        // The sixth add finds 5 slots full and adds 10, which is enough for all eleven elements.
        // The old slots and the temporaries are gone by now, leaving 15 alive.
        EXPECT_EQ(array.getCapacity(), 15);
        EXPECT_EQ(Counted::alive, 15);
        EXPECT_EQ(Counted::copies, 11) << "one copy per add, none when growing";
        for (int i = 0; i < 11; ++i) {
            EXPECT_EQ(array[i].value, i);
        }
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Array, GrowingKeepsTheStorageOfNestedArrays) {
    Array<Array<long>> block;
    std::vector<const long*> storage;
    for (int s = 0; s < 10; ++s) {
        block.add(arrayOf({s, s + 1L}));
        // The address of each inner array's data is noted while the outer array has room. The
        // eleventh add moves the inner arrays to new slots, and the addresses stay equal only if
        // their storage is handed over instead of copied.
        storage.push_back(&block[s][0]);
    }
    block.add(arrayOf({99}));
    ASSERT_EQ(block.getCapacity(), 20);
    for (int s = 0; s < 10; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(&block[s][0], storage[static_cast<size_t>(s)]);
        EXPECT_EQ(contents(block[s]), (std::vector<long>{s, s + 1L}));
    }
}

TEST(Array, AddTakesAnElementOfTheSameArray) {
    // With 3 elements there is a free slot; with 10 and 20 the array is full, so add must grow
    // while its argument refers to a slot of the old storage. Freeing that storage before the
    // element is taken would leave the reference dangling.
    for (int size : {3, 10, 20}) {
        SCOPED_TRACE(size);
        Array<long> ids;
        Array<CString> texts;
        Array<Array<long>> blocks;
        for (int i = 0; i < size; ++i) {
            ids.add(i * 5L);
            texts.add(CString('x', i + 1));
            blocks.add(arrayOf({i, i * 2L}));
        }
        ids.add(ids[1]);
        texts.add(texts[1]);
        blocks.add(blocks[1]);
        ASSERT_EQ(ids.getSize(), size + 1);
        // Element 1 is appended in each array: 1 * 5 = 5, a text of two x, and the pair {1, 2}.
        EXPECT_EQ(ids[size], 5);
        ASSERT_EQ(texts.getSize(), size + 1);
        EXPECT_EQ(texts[size], "xx");
        EXPECT_EQ(texts[1], "xx");
        ASSERT_EQ(blocks.getSize(), size + 1);
        EXPECT_EQ(contents(blocks[size]), (std::vector<long>{1, 2}));
        EXPECT_NE(&blocks[size][0], &blocks[1][0]) << "the added array owns its own storage";
    }
}

TEST(Array, RemoveAtClosesTheGapAndIgnoresIndicesOutsideTheArray) {
    zrtest::MessageBoxCapture boxes;
    Array<long> series = arrayOf({7, 9, 11});
    // The index 3 equals the size and is the first one outside. The extreme values would show up
    // arithmetic that overflows before the range check.
    for (int index : {-1, 3, INT_MIN, INT_MAX}) {
        series.removeAt(index);
    }
    EXPECT_EQ(contents(series), (std::vector<long>{7, 9, 11}));
    series.removeAt(1);
    EXPECT_EQ(contents(series), (std::vector<long>{7, 11}));
    series.removeAt(1);
    series.removeAt(0);
    EXPECT_EQ(series.getSize(), 0);
    series.removeAt(0);
    // Unlike operator[], removeAt passes over a bad index without a message box, also on an empty
    // array.
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(CountedArray, RemovingMovesWithoutCopyingAndLeavesDefaultSlots) {
    Array<Counted> array;
    for (int i = 0; i < 4; ++i) {
        array.add(Counted(i));
    }
    Counted::copies = 0;
    array.removeAt(1);
    EXPECT_EQ(Counted::copies, 0);
    ASSERT_EQ(array.getSize(), 3);
    EXPECT_EQ(array[0].value, 0);
    EXPECT_EQ(array[1].value, 2);
    EXPECT_EQ(array[2].value, 3);
    // Removal lowers the size to 3 but not the number of constructed slots, which stays at 10 so
    // that a later add can assign to the vacated one.
    EXPECT_EQ(Counted::alive, 10);
}

TEST(Array, RemovingANestedArrayLeavesTheOthersIntact) {
    Array<Array<Array<long>>> list = blockList(3);
    // This address belongs to the last series of block 2. After block 1 is removed the same series
    // is reached as list[1][1], with its storage unchanged.
    const long* lastSeries = &list[2][1][0];
    list.removeAt(1);
    ASSERT_EQ(list.getSize(), 2);
    EXPECT_EQ(contents(list[0][1]), (std::vector<long>{10, 11}));
    EXPECT_EQ(contents(list[1][1]), (std::vector<long>{210, 211}));
    EXPECT_EQ(&list[1][1][0], lastSeries) << "moved, not copied";
    // The new block goes into the slot vacated by the removal. It must not share storage with its
    // neighbour, so both are read: {0, 1} from the added block and {200, 201} from the moved one.
    list.add(blockList(1)[0]);
    EXPECT_EQ(contents(list[2][0]), (std::vector<long>{0, 1}));
    EXPECT_EQ(contents(list[1][0]), (std::vector<long>{200, 201}));
}

TEST(Array, RemoveAllKeepsTheStorageForLaterAdds) {
    Array<long> array;
    for (long i = 0; i < 15; ++i) {
        array.add(i);
    }
    // Fifteen adds leave 20 slots. The address is taken before removeAll, since index 0 is out of
    // bounds while the array is empty.
    const long* storage = &array[0];
    array.removeAll();
    EXPECT_EQ(array.getSize(), 0);
    EXPECT_EQ(array.getCapacity(), 20);
    array.add(5);
    EXPECT_EQ(&array[0], storage);
    EXPECT_EQ(contents(array), (std::vector<long>{5}));

    Array<Array<Array<long>>> list = blockList(4);
    list.removeAll();
    EXPECT_EQ(list.getSize(), 0);
    EXPECT_EQ(list.getCapacity(), 10);
}

TEST(Array, CopiesAreDeepAndIndependent) {
    const Array<Array<Array<long>>> source = blockList(12);
    Array<Array<Array<long>>> copy(source);
    EXPECT_EQ(copy.getSize(), 12);
    EXPECT_EQ(copy.getCapacity(), source.getCapacity());
    // The copy is changed at three depths: an ID, a series and a block. A pointer shared at any of
    // these levels would make the change visible in the source.
    copy[3][1][0] = -1;
    copy[3][1].add(-2);
    copy[3].removeAt(0);
    EXPECT_EQ(contents(source[3][1]), (std::vector<long>{310, 311}));
    EXPECT_EQ(source[3].getSize(), 2);

    Array<Array<Array<long>>> assigned = blockList(2);
    assigned = source;
    EXPECT_EQ(assigned.getSize(), 12);
    // The target had 10 slots for its two blocks and takes over the source's capacity of 20 along
    // with its contents.
    EXPECT_EQ(assigned.getCapacity(), 20);
    assigned[11][0][1] = -3;
    EXPECT_EQ(contents(source[11][0]), (std::vector<long>{1100, 1101}));
    EXPECT_EQ(contents(assigned[10][1]), (std::vector<long>{1010, 1011}));
}

TEST(Array, CopyingAnEmptyArrayIsHarmless) {
    const Array<Array<long>> empty;
    Array<Array<long>> copy(empty);
    EXPECT_EQ(copy.getSize(), 0);
    EXPECT_EQ(copy.getCapacity(), 0);
    Array<Array<long>> assigned;
    assigned.add(arrayOf({1}));
    assigned = empty;
    EXPECT_EQ(assigned.getSize(), 0);
    // Assigning an empty array gives up the storage, so capacity falls from 10 to 0, whereas
    // removeAll keeps it.
    EXPECT_EQ(assigned.getCapacity(), 0);
}

TEST_F(CountedArray, CopyingCopiesTheUsedElementsOnly) {
    Array<Counted> source;
    for (int i = 0; i < 12; ++i) {
        source.add(Counted(i));
    }
    Counted::copies = 0;
    Array<Counted> copy(source);
    // Twelve of the 20 slots are in use. The eight spare slots of the copy are default-constructed
    // and add nothing to the count.
    EXPECT_EQ(Counted::copies, 12);
    Array<Counted> assigned(3);
    assigned = source;
    EXPECT_EQ(Counted::copies, 24);
    // The three slots that assigned started with have been destroyed; otherwise the count would be
    // 63.
    EXPECT_EQ(Counted::alive, 60) << "three arrays of 20 slots";
    EXPECT_EQ(assigned[11].value, 11);
}

TEST_F(CountedArray, AssigningAnArrayToItselfChangesNothing) {
    Array<Counted> array;
    for (int i = 0; i < 3; ++i) {
        array.add(Counted(i));
    }
    const Counted* storage = &array[0];
    Counted::copies = 0;
    Array<Counted>& same = array;
    // An assignment that released its storage before copying would destroy its own source. No
    // copies and an unchanged address show that nothing is done at all.
    array = same;
    EXPECT_EQ(Counted::copies, 0);
    EXPECT_EQ(&array[0], storage);
    EXPECT_EQ(array.getSize(), 3);
    EXPECT_EQ(array[2].value, 2);
}

TEST(Array, ReportsEachAccessOutsideTheArrayOnce) {
    zrtest::MessageBoxCapture boxes;
    Array<long> array = arrayOf({7, 9});
    const Array<long>& constant = array;
    Array<long> empty;
    int accesses = 0;
    // Indices 2 and 9 lie beyond the two elements but within the ten allocated slots, so the check
    // must use the size and not the capacity. Index 10 is the first outside the storage.
    for (int index : {-1, 2, 9, 10, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(index);
        // The write is accepted by a substitute element, and the reads after it still give 0, so
        // the 42 is not carried over.
        array[index] = 42;
        EXPECT_EQ(constant[index], 0) << "a fresh default element each time";
        EXPECT_EQ(empty[index], 0);
        accesses += 3;
    }
    // Six indices with three accesses each give 18 boxes.
    ASSERT_EQ(boxes.boxes().size(), static_cast<size_t>(accesses));
    for (const auto& box : boxes.boxes()) {
        EXPECT_EQ(box.text, "Attempted to access array member out-of-bounds");
        EXPECT_EQ(box.type, MB_OK);
    }
    boxes.clear();
    EXPECT_EQ(contents(array), (std::vector<long>{7, 9}));
    array.add(11);
    EXPECT_EQ(array[2], 11) << "the unused slot was never written";
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(Array, AccessOutsideANestedArrayGivesAnEmptyArray) {
    zrtest::MessageBoxCapture boxes;
    Array<Array<Array<long>>> list = blockList(2);
    // The series is added to a substitute array that no later access sees, so list[2] is empty
    // again on the next line.
    list[2].add(arrayOf({5}));
    EXPECT_EQ(list[2].getSize(), 0);
    EXPECT_EQ(list[0][2].getSize(), 0);
    EXPECT_EQ(list[1][1][-1], 0);
    // The four boxes come from list[2] twice, list[0][2] once and the index -1 once. The valid
    // outer indices report nothing.
    EXPECT_EQ(boxes.boxes().size(), 4u);
    EXPECT_EQ(list.getSize(), 2);
    EXPECT_EQ(list[0].getSize(), 2);
}

TEST(Array, RangeForVisitsBlocksSeriesAndIDsInOrder) {
    zrtest::MessageBoxCapture boxes;
    const Array<Array<Array<long>>> list = blockList(2);
    std::vector<std::string> seen;
    for (const Array<Array<long>>& block : list) {
        std::string text;
        for (const Array<long>& series : block) {
            text += "[";
            for (long id : series) {
                text += std::to_string(id) + ";";
            }
            text += "]";
        }
        seen.push_back(text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"[0;1;][10;11;]", "[100;101;][110;111;]"}));

    Array<long> ids = arrayOf({7, 9, 11});
    for (long& id : ids) {
        id *= 2;
    }
    EXPECT_EQ(contents(ids), (std::vector<long>{14, 18, 22})) << "written in place";
    // The iterators work with standard algorithms: 18 is found at position 1.
    EXPECT_EQ(std::find(ids.begin(), ids.end(), 18) - ids.begin(), 1);
    EXPECT_TRUE(boxes.boxes().empty()) << "iteration never reports an access";
}

TEST(Array, RangeForOverAnEmptyArrayVisitsNothing) {
    Array<long> never;
    Array<long> emptied = arrayOf({1, 2, 3});
    emptied.removeAll();
    Array<long> withCapacity(5);
    for (const Array<long>* array : {&never, &emptied, &withCapacity}) {
        int visits = 0;
        for (long id : *array) {
            // Adding 1 makes a visit to an element of value 0 count too, as the unused slots of
            // withCapacity would be.
            visits += static_cast<int>(id) + 1;
        }
        EXPECT_EQ(visits, 0);
        EXPECT_EQ(array->begin(), array->end());
    }
}

TEST(Array, HoldsPointersWithoutOwningThem) {
    long targets[3] = {1, 2, 3};
    Array<long*> pointers;
    for (long& target : targets) {
        pointers.add(&target);
    }
    // Copying duplicates the pointers and not their targets, so the copy still reaches the longs
    // after the original is emptied. The targets are on the stack, where a delete by the array
    // would be an error.
    Array<long*> copy(pointers);
    EXPECT_EQ(copy[2], &targets[2]);
    pointers.removeAt(0);
    EXPECT_EQ(pointers[0], &targets[1]);
    pointers.removeAll();
    EXPECT_EQ(*copy[0], 1);
}

}  // namespace
