// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "foundation/Array.h"
#include "foundation/ZRExport.h"
#include "mfc/CString.h"

// One-call access to the stored current sets of scale-invariant operations.
// Each member creates an interface object of the data library for that call
// alone, forwards one question with its arguments unchanged and hands back
// the data library's answer; nothing is kept between calls, so whatever an
// open prepares is held by the data library itself.
class ZRSHARED_API CSharedScaleInvariantOperation {
  public:
    CSharedScaleInvariantOperation();
    ~CSharedScaleInvariantOperation();
    // Does nothing and returns the target.
    CSharedScaleInvariantOperation& operator=(const CSharedScaleInvariantOperation& other);

    // Makes the set the one that isEmpty looks at.
    static bool openScaleInvariantOperationSet(long setID);
    // Hands the caller's array to the data library, which fills it with the
    // set's operation IDs.
    static bool getScaleInvariantOperationSet(long setID, Array<long>& operationIDs);
    // Whether the operation belongs to the set.
    static bool IsScaleInvariant(long setID, long operationID);
    // Whether the set last opened holds no operation.
    static bool isEmpty();
    // Stores the set anew from copies of both arrays; the caller's arrays
    // stay as they are.
    static bool updateScaleInvariantOperationSet(long setID, Array<long> operationIDs,
                                                 Array<CString> operationNames);
};
