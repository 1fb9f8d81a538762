// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "foundation/Array.h"
#include "foundation/ZRExport.h"
#include "mfc/CString.h"

// One-call access to the stored previous sets of scale-invariant operations;
// the same as CSharedScaleInvariantOperation in everything but the names and
// the sets it reaches.
class ZRSHARED_API CSharedPrevScaleInvariantOperation {
  public:
    CSharedPrevScaleInvariantOperation();
    ~CSharedPrevScaleInvariantOperation();
    // Does nothing and returns the target.
    CSharedPrevScaleInvariantOperation& operator=(const CSharedPrevScaleInvariantOperation& other);

    // Makes the set the one that isEmpty looks at.
    static bool openPrevScaleInvariantOperationSet(long setID);
    // Hands the caller's array to the data library, which fills it with the
    // set's operation IDs.
    static bool getPrevScaleInvariantOperationSet(long setID, Array<long>& operationIDs);
    // Whether the operation belongs to the set.
    static bool IsPrevScaleInvariant(long setID, long operationID);
    // Whether the previous set last opened holds no operation.
    static bool isEmpty();
    // Stores the set anew from copies of both arrays; the caller's arrays
    // stay as they are.
    static bool updatePrevScaleInvariantOperationSet(long setID, Array<long> operationIDs,
                                                     Array<CString> operationNames);
};
