// SPDX-License-Identifier: Apache-2.0
#include "files/ApplicationIds.h"

#include <gtest/gtest.h>

namespace {

using zrfiles::StoreKind;

// Checks how a file kind maps to the number SQLite keeps as application_id, and the text that
// names a file of the wrong kind. An id is four ASCII letters with the first in the highest byte:
// 0x5A, 0x52, 0x4D and 0x53 make 0x5A524D53. foreignApplication() gives an empty text when the id
// suits the expected kind.
TEST(ApplicationIds, AreTheTagsOfTheirKindsReadBigEndian) {
    EXPECT_EQ(zrfiles::applicationIdOf(StoreKind::kModelStore), 0x5A524D53u);         // "ZRMS"
    EXPECT_EQ(zrfiles::applicationIdOf(StoreKind::kMaterialsDatabase), 0x5A524D44u);  // "ZRMD"
}

// PRAGMA application_id gives the number signed: a high bit set reads
// negative, and is named as the header holds it.
TEST(ApplicationIds, NameWhatAFileIsWhenItIsNotTheKindExpected) {
    // Zero, which SQLite reports for a database whose id was never set, is accepted for both
    // kinds. The id -1 is printed as its low 32 bits, 0xFFFFFFFF.
    const struct {
        std::int64_t applicationId;
        StoreKind expected;
        const char* fault;
    } cases[] = {
        {0, StoreKind::kModelStore, ""},
        {0, StoreKind::kMaterialsDatabase, ""},
        {0x5A524D53, StoreKind::kModelStore, ""},
        {0x5A524D44, StoreKind::kMaterialsDatabase, ""},
        {0x5A524D44, StoreKind::kModelStore, "is a materials database, not a model store"},
        {0x5A524D53, StoreKind::kMaterialsDatabase, "is a model store, not a materials database"},
        {42, StoreKind::kModelStore,
         "is an SQLite database of another application (application_id 0x0000002A), not a model "
         "store"},
        {-1, StoreKind::kMaterialsDatabase,
         "is an SQLite database of another application (application_id 0xFFFFFFFF), not a "
         "materials database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.applicationId);
        EXPECT_EQ(zrfiles::foreignApplication(c.applicationId, c.expected), c.fault);
    }
}

}  // namespace
