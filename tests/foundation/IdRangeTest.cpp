// SPDX-License-Identifier: Apache-2.0
// The one range of IDs that the store, the tool and the Python module hold
// IDs to.
#include "foundation/IdRange.h"

#include <gtest/gtest.h>

namespace {

TEST(IdRange, HoldsExactlyTheSigned32BitNumbers) {
    const struct {
        long long value;
        bool fits;
    } cases[] = {
        {0, true},
        {-1, true},
        {2147483647LL, true},
        {-2147483648LL, true},
        {2147483648LL, false},
        {-2147483649LL, false},
        {1LL << 40, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zrids::fitsID(c.value), c.fits) << c.value;
    }
    EXPECT_EQ(zrids::idRangeText(), "a whole number between -2147483648 and 2147483647");
}

}  // namespace
