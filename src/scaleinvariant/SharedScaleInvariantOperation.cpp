// SPDX-License-Identifier: Apache-2.0
#include "scaleinvariant/SharedScaleInvariantOperation.h"

#include <memory>

#include "dataio/DataIOInterfaces.h"

namespace {
// Answers questions about the current sets of scale-invariant operations, with newInterface
// supplying a fresh data library object for each static call. That object dies when the call's
// return statement ends, so two calls never share one. The bool results are the data library's
// own, passed on without a check or a message here.
std::unique_ptr<CInterfaceScaleInvariantOperation> newInterface() {
    return std::make_unique<CInterfaceScaleInvariantOperation>();
}
}  // namespace

CSharedScaleInvariantOperation::CSharedScaleInvariantOperation() = default;

CSharedScaleInvariantOperation::~CSharedScaleInvariantOperation() = default;

CSharedScaleInvariantOperation& CSharedScaleInvariantOperation::operator=(
    const CSharedScaleInvariantOperation&) {
    return *this;
}

// Must come before isEmpty, which has no set ID of its own; the other calls name their set
// themselves.
bool CSharedScaleInvariantOperation::openScaleInvariantOperationSet(long setID) {
    return newInterface()->openScaleInvariantOperationSet(setID);
}

// The array goes through by reference, so whatever the data library writes lands directly in the
// caller's array.
bool CSharedScaleInvariantOperation::getScaleInvariantOperationSet(long setID,
                                                                   Array<long>& operationIDs) {
    return newInterface()->getScaleInvariantOperationSet(setID, operationIDs);
}

bool CSharedScaleInvariantOperation::IsScaleInvariant(long setID, long operationID) {
    return newInterface()->IsScaleInvariant(setID, operationID);
}

bool CSharedScaleInvariantOperation::isEmpty() {
    return newInterface()->isEmpty();
}

bool CSharedScaleInvariantOperation::updateScaleInvariantOperationSet(
    long setID, Array<long> operationIDs, Array<CString> operationNames) {
    // The data library takes both arrays by value as well: it gets copies.
    return newInterface()->updateScaleInvariantOperationSet(setID, operationIDs, operationNames);
}
