// SPDX-License-Identifier: Apache-2.0
#include "textrecipe/SharedTextRecipeFunctions.h"

#include "dataio/DataIOInterfaces.h"
#include "textrecipe/LookupRows.h"

namespace {

using zrtextrecipe::LookupRows;
using zrtextrecipe::LookupType;

// The first item of the target type after the first "Series" row of the
// block; the walks run on to the end of the rows.
bool firstInParallelBlock(long stepID, long parallelBlockID, LookupType targetType, long& result) {
    // This one set of rows serves all three searches below, because the indices they return are
    // positions in this set alone.
    const std::shared_ptr<const LookupRows> rows = zrtextrecipe::lookupRowsOf(stepID);
    // A negative index means that no row matched. Each search is tested before the next one uses
    // its index, and every early return leaves `result` untouched.
    const int start = rows->firstWithID(LookupType::StartParallel, parallelBlockID);
    if (start < 0) {
        return false;
    }
    // The search begins one past the row just found. With the block's start row at index 4 and a
    // "Series" row at 5, it begins at 5, and the search for the item then begins at 6.
    const int series = rows->nextOfType(start + 1, LookupType::Series);
    if (series < 0) {
        return false;
    }
    const int item = rows->nextOfType(series + 1, targetType);
    if (item < 0) {
        return false;
    }
    // The index is known not to be negative here, so the cast keeps its value. This is the only
    // write to `result`.
    result = rows->rows()[static_cast<size_t>(item)].id;
    return true;
}

// The nearest "Start Parallel" row above the first item row with that ID.
bool parallelBlockOfItem(long stepID, long itemID, bool unitProceduresToo, long& result) {
    const std::shared_ptr<const LookupRows> rows = zrtextrecipe::lookupRowsOf(stepID);
    // An operation and a unit procedure may carry the same ID number, so each type is searched
    // separately and the two indices are compared afterwards.
    int item = rows->firstWithID(LookupType::Operation, itemID);
    // When unit procedures are not wanted, -1 stands for "not found", so the comparison below
    // needs no second look at the flag.
    const int unitProcedure =
        unitProceduresToo ? rows->firstWithID(LookupType::UnitProcedure, itemID) : -1;
    // The row higher up wins. With the operation at 9 and the unit procedure at 6, `item` becomes
    // 6; with no operation (-1) it also becomes 6; with no unit procedure the operation's index
    // stays.
    if (unitProcedure >= 0 && (item < 0 || unitProcedure < item)) {
        item = unitProcedure;
    }
    // The backward search runs only from a real row. A missing item becomes -1 as well, so the
    // single test below covers both a missing item and an item with no start row above it.
    const int start = item < 0 ? -1 : rows->startParallelBefore(item);
    if (start < 0) {
        return false;
    }
    result = rows->rows()[static_cast<size_t>(start)].id;
    return true;
}

}  // namespace

CSharedTextRecipeFunctions::CSharedTextRecipeFunctions() = default;

CSharedTextRecipeFunctions::~CSharedTextRecipeFunctions() = default;

// The class has no data members, so there is nothing to copy from the right-hand side.
CSharedTextRecipeFunctions& CSharedTextRecipeFunctions::operator=(
    const CSharedTextRecipeFunctions&) {
    return *this;
}

bool CSharedTextRecipeFunctions::readTextRecipeData(long stepID, long itemID, CString selector,
                                                    Array<CDataExchangeTextRecipe>& rows) {
    CInterfaceTextRecipe recipe;
    return recipe.getAllRecipeData(stepID, itemID, selector, rows);
}

long CSharedTextRecipeFunctions::getRecipeSequenceNumber(long stepID, long itemID,
                                                         CString selector) {
    CInterfaceTextRecipe recipe;
    // The preset is what the caller receives if the call below writes no number, since nothing
    // else reports a failure here.
    long number = -1;
    recipe.getRecipeSequenceNumber(stepID, itemID, selector, number);
    return number;
}

bool CSharedTextRecipeFunctions::isOperationAvailableOnTextRecipe(long stepID, long operationID) {
    CInterfaceTextRecipe recipe;
    // Starting from false makes a missing answer read as "not available"; the call's own result is
    // not looked at.
    bool available = false;
    recipe.isOperationAvailableOnTextRecipe(stepID, operationID, available);
    return available;
}

bool CSharedTextRecipeFunctions::isUnitProcedureAvailableOnTextRecipe(long stepID,
                                                                      long unitProcedureID) {
    CInterfaceTextRecipe recipe;
    // The preset works as in the operation query above: only an answer written by the interface
    // can turn it to true.
    bool available = false;
    recipe.isUnitProcedureAvailableOnTextRecipe(stepID, unitProcedureID, available);
    return available;
}

bool CSharedTextRecipeFunctions::isBreakpoint(long stepID, long itemID, CString selector) {
    CInterfaceTextRecipe recipe;
    // Without an answer the row counts as no breakpoint, so this preset must stay false.
    bool breakpoint = false;
    recipe.getIsBreakpoint(stepID, itemID, selector, breakpoint);
    return breakpoint;
}

// Common path of both readDescription overloads. It always asks for all four outputs, and each
// overload passes locals for those its caller does not want.
bool CSharedTextRecipeFunctions::getDescription(long stepID, long itemID, CString selector,
                                                CString& description, CString& secondText,
                                                long& firstNumber, long& secondNumber) {
    CInterfaceTextRecipe recipe;
    return recipe.getDescription(stepID, itemID, selector, description, secondText, firstNumber,
                                 secondNumber);
}

bool CSharedTextRecipeFunctions::readDescription(long stepID, long itemID, CString selector,
                                                 CString& description, long& firstNumber,
                                                 long& secondNumber) {
    // Takes the second text, which this overload's caller has no parameter for, and is dropped on
    // return.
    CString scratchText;
    return getDescription(stepID, itemID, selector, description, scratchText, firstNumber,
                          secondNumber);
}

bool CSharedTextRecipeFunctions::readDescription(long stepID, long itemID, CString selector,
                                                 CString& description, CString& secondText) {
    // These two only fill the number parameters; their values never reach the caller.
    long scratchFirst = -1;
    long scratchSecond = -1;
    return getDescription(stepID, itemID, selector, description, secondText, scratchFirst,
                          scratchSecond);
}

bool CSharedTextRecipeFunctions::getFirstOperationInParallelBlock(long stepID, long parallelBlockID,
                                                                  long& result) {
    return firstInParallelBlock(stepID, parallelBlockID, LookupType::Operation, result);
}

bool CSharedTextRecipeFunctions::getFirstUpInParallelBlock(long stepID, long parallelBlockID,
                                                           long& result) {
    return firstInParallelBlock(stepID, parallelBlockID, LookupType::UnitProcedure, result);
}

// Works like firstInParallelBlock but without the "Series" step: the operation search starts
// directly below the unit procedure's own row, so for a unit procedure at index 3 it starts at 4.
bool CSharedTextRecipeFunctions::getFirstOperationInUnitProcedure(long stepID, long unitProcedureID,
                                                                  long& result) {
    const std::shared_ptr<const LookupRows> rows = zrtextrecipe::lookupRowsOf(stepID);
    const int unitProcedure = rows->firstWithID(LookupType::UnitProcedure, unitProcedureID);
    if (unitProcedure < 0) {
        return false;
    }
    const int operation = rows->nextOfType(unitProcedure + 1, LookupType::Operation);
    if (operation < 0) {
        return false;
    }
    result = rows->rows()[static_cast<size_t>(operation)].id;
    return true;
}

bool CSharedTextRecipeFunctions::getParallelBlockID(long stepID, long itemID, long& result) {
    // With `true` the ID may belong to either type, and the higher of the two matching rows
    // decides the block.
    return parallelBlockOfItem(stepID, itemID, true, result);
}

bool CSharedTextRecipeFunctions::getParallelBlockIDFromOperation(long stepID, long operationID,
                                                                 long& result) {
    // With `false` a unit procedure that has the same ID number is ignored, even if its row stands
    // above the operation's.
    return parallelBlockOfItem(stepID, operationID, false, result);
}
