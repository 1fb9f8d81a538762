// SPDX-License-Identifier: Apache-2.0
#include "scaleinvariant/SharedPrevScaleInvariantOperation.h"

#include <memory>

#include "dataio/DataIOInterfaces.h"

namespace {
// Answers questions about the previous sets of scale-invariant operations by passing each to an
// interface object of the data library made for that one call. The temporary pointer from
// newInterface destroys the object at the end of the return statement, after the bool answer has
// been taken. No state lives in this class, so an opened set can reach a later isEmpty only
// through what the data library keeps outside its interface objects.
std::unique_ptr<CInterfacePrevScaleInvariantOperation> newInterface() {
    return std::make_unique<CInterfacePrevScaleInvariantOperation>();
}
}  // namespace

CSharedPrevScaleInvariantOperation::CSharedPrevScaleInvariantOperation() = default;

CSharedPrevScaleInvariantOperation::~CSharedPrevScaleInvariantOperation() = default;

// The class has no data members, so there is nothing to copy.
CSharedPrevScaleInvariantOperation& CSharedPrevScaleInvariantOperation::operator=(
    const CSharedPrevScaleInvariantOperation&) {
    return *this;
}

bool CSharedPrevScaleInvariantOperation::openPrevScaleInvariantOperationSet(long setID) {
    return newInterface()->openPrevScaleInvariantOperationSet(setID);
}

bool CSharedPrevScaleInvariantOperation::getPrevScaleInvariantOperationSet(
    long setID, Array<long>& operationIDs) {
    return newInterface()->getPrevScaleInvariantOperationSet(setID, operationIDs);
}

bool CSharedPrevScaleInvariantOperation::IsPrevScaleInvariant(long setID, long operationID) {
    return newInterface()->IsPrevScaleInvariant(setID, operationID);
}

// Takes no set ID: the answer depends on an earlier openPrevScaleInvariantOperationSet call.
bool CSharedPrevScaleInvariantOperation::isEmpty() {
    return newInterface()->isEmpty();
}

bool CSharedPrevScaleInvariantOperation::updatePrevScaleInvariantOperationSet(
    long setID, Array<long> operationIDs, Array<CString> operationNames) {
    // The data library takes both arrays by value as well: it gets copies.
    return newInterface()->updatePrevScaleInvariantOperationSet(setID, operationIDs,
                                                                operationNames);
}
