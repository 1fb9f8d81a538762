// SPDX-License-Identifier: Apache-2.0
// The ID table that chart reading looks IDs up in: short IDs are told apart
// by their key alone, long ones by their text, and no two IDs are confused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchml/IdIndex.h"

namespace {

using zrbatchml::IdIndex;

// Every ID of zero to nine characters over a small alphabet that shares
// bytes with '0' and '\xff', so that IDs differ in one byte at any place,
// in length alone, or across the eight bytes a key keeps whole.
std::vector<std::string> allShortIDs() {
    const std::string alphabet = std::string("a0\xff", 3);
    std::vector<std::string> ids{""};
    for (size_t begin = 0; ids.back().size() < 9;) {
        const size_t end = ids.size();
        for (size_t i = begin; i < end; ++i) {
            for (char each : alphabet) {
                ids.push_back(ids[i] + each);
            }
        }
        begin = end;
    }
    return ids;
}

TEST(IdIndex, FindsEachIDAndRefusesItTwice) {
    const std::vector<std::string> ids = allShortIDs();
    const auto idOf = [&ids](size_t i) { return std::string_view(ids[i]); };
    IdIndex index;
    // Too little room at first, so that the table grows as it fills.
    index.reset(10);
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(index.add(ids[i], i, idOf)) << "ID " << i << " taken for another";
    }
    for (size_t i = 0; i < ids.size(); ++i) {
        size_t found = 0;
        ASSERT_TRUE(index.find(ids[i], idOf, found)) << "ID " << i;
        EXPECT_EQ(found, i);
        EXPECT_FALSE(index.add(std::string(ids[i]), ids.size(), idOf))
            << "ID " << i << " added twice";
    }
}

TEST(IdIndex, TellsApartIDsThatDifferOnlyInTheMiddleOrInLength) {
    const std::vector<std::string> ids{"abc",       "aXc",      "abcd",      "abXd",
                                       "abcdefgh",  "abcXefgh", "abcdefghi", "abcdXfghi",
                                       "abcdefgh0", "abcdefgh1"};
    const auto idOf = [&ids](size_t i) { return std::string_view(ids[i]); };
    IdIndex index;
    index.reset(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_TRUE(index.add(ids[i], i, idOf));
    }
    for (const char* absent :
         {"", "ab", "abXc", "abcdefg", "abcdefghij", "abcdefgh2", "Xbcdefghi"}) {
        size_t found = 0;
        EXPECT_FALSE(index.find(absent, idOf, found)) << absent;
    }
}

TEST(IdIndex, AnEmptyIndexFindsNothing) {
    const IdIndex index;
    size_t found = 0;
    EXPECT_FALSE(index.find(
        "S1", [](size_t) { return std::string_view(); }, found));
}

}  // namespace
