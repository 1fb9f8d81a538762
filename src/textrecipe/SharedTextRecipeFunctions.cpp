#include "textrecipe/SharedTextRecipeFunctions.h"

#include "dataio/DataIOInterfaces.h"

namespace {

const char* const kOperation = "Operation";
const char* const kUnitProcedure = "Unit Procedure";
const char* const kStartParallel = "Start Parallel";
const char* const kSeries = "Series";

bool isType(const CDataExchangeTextRecipe& row, const char* type) {
    return row.getType().CompareNoCase(type) == 0;
}

bool isVisibleOfType(const CDataExchangeTextRecipe& row, const char* type) {
    return !row.isHidden() && isType(row, type);
}

bool isVisibleItem(const CDataExchangeTextRecipe& row, bool unitProceduresToo) {
    return !row.isHidden() &&
           (isType(row, kOperation) || (unitProceduresToo && isType(row, kUnitProcedure)));
}

// Every row of the step, read afresh; empty when the read fails.
Array<CDataExchangeTextRecipe> allRows(long stepID) {
    Array<CDataExchangeTextRecipe> rows;
    CSharedTextRecipeFunctions::readTextRecipeData(stepID, -1, "all", rows);
    return rows;
}

// Index of the first visible row of the type at or after `from`; -1 when the
// walk reaches the end.
int findForward(const Array<CDataExchangeTextRecipe>& rows, int from, const char* type) {
    for (int i = from; i < rows.getSize(); ++i) {
        if (isVisibleOfType(rows[i], type)) {
            return i;
        }
    }
    return -1;
}

// Index of the first visible row of the type with that ID; -1 when none.
int findWithID(const Array<CDataExchangeTextRecipe>& rows, const char* type, long id) {
    for (int i = 0; i < rows.getSize(); ++i) {
        if (isVisibleOfType(rows[i], type) && rows[i].getID() == id) {
            return i;
        }
    }
    return -1;
}

// The first item of the target type after the first "Series" row of the
// block; the walks run on to the end of the rows.
bool firstInParallelBlock(long stepID, long parallelBlockID, const char* targetType, long& result) {
    const Array<CDataExchangeTextRecipe> rows = allRows(stepID);
    const int start = findWithID(rows, kStartParallel, parallelBlockID);
    if (start < 0) {
        return false;
    }
    const int series = findForward(rows, start + 1, kSeries);
    if (series < 0) {
        return false;
    }
    const int item = findForward(rows, series + 1, targetType);
    if (item < 0) {
        return false;
    }
    result = rows[item].getID();
    return true;
}

// The nearest "Start Parallel" row above the first item row with that ID.
bool parallelBlockOfItem(long stepID, long itemID, bool unitProceduresToo, long& result) {
    const Array<CDataExchangeTextRecipe> rows = allRows(stepID);
    int item = -1;
    for (int i = 0; i < rows.getSize() && item < 0; ++i) {
        if (isVisibleItem(rows[i], unitProceduresToo) && rows[i].getID() == itemID) {
            item = i;
        }
    }
    for (int i = item - 1; item >= 0 && i >= 0; --i) {
        if (isVisibleOfType(rows[i], kStartParallel)) {
            result = rows[i].getID();
            return true;
        }
    }
    return false;
}

}  // namespace

CSharedTextRecipeFunctions::CSharedTextRecipeFunctions() = default;

CSharedTextRecipeFunctions::~CSharedTextRecipeFunctions() = default;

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
    long number = -1;
    recipe.getRecipeSequenceNumber(stepID, itemID, selector, number);
    return number;
}

bool CSharedTextRecipeFunctions::isOperationAvailableOnTextRecipe(long stepID, long operationID) {
    CInterfaceTextRecipe recipe;
    bool available = false;
    recipe.isOperationAvailableOnTextRecipe(stepID, operationID, available);
    return available;
}

bool CSharedTextRecipeFunctions::isUnitProcedureAvailableOnTextRecipe(long stepID,
                                                                      long unitProcedureID) {
    CInterfaceTextRecipe recipe;
    bool available = false;
    recipe.isUnitProcedureAvailableOnTextRecipe(stepID, unitProcedureID, available);
    return available;
}

bool CSharedTextRecipeFunctions::isBreakpoint(long stepID, long itemID, CString selector) {
    CInterfaceTextRecipe recipe;
    bool breakpoint = false;
    recipe.getIsBreakpoint(stepID, itemID, selector, breakpoint);
    return breakpoint;
}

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
    CString scratchText;
    return getDescription(stepID, itemID, selector, description, scratchText, firstNumber,
                          secondNumber);
}

bool CSharedTextRecipeFunctions::readDescription(long stepID, long itemID, CString selector,
                                                 CString& description, CString& secondText) {
    long scratchFirst = -1;
    long scratchSecond = -1;
    return getDescription(stepID, itemID, selector, description, secondText, scratchFirst,
                          scratchSecond);
}

bool CSharedTextRecipeFunctions::getFirstOperationInParallelBlock(long stepID, long parallelBlockID,
                                                                  long& result) {
    return firstInParallelBlock(stepID, parallelBlockID, kOperation, result);
}

bool CSharedTextRecipeFunctions::getFirstUpInParallelBlock(long stepID, long parallelBlockID,
                                                           long& result) {
    return firstInParallelBlock(stepID, parallelBlockID, kUnitProcedure, result);
}

bool CSharedTextRecipeFunctions::getFirstOperationInUnitProcedure(long stepID, long unitProcedureID,
                                                                  long& result) {
    const Array<CDataExchangeTextRecipe> rows = allRows(stepID);
    const int unitProcedure = findWithID(rows, kUnitProcedure, unitProcedureID);
    if (unitProcedure < 0) {
        return false;
    }
    const int operation = findForward(rows, unitProcedure + 1, kOperation);
    if (operation < 0) {
        return false;
    }
    result = rows[operation].getID();
    return true;
}

bool CSharedTextRecipeFunctions::getParallelBlockID(long stepID, long itemID, long& result) {
    return parallelBlockOfItem(stepID, itemID, true, result);
}

bool CSharedTextRecipeFunctions::getParallelBlockIDFromOperation(long stepID, long operationID,
                                                                 long& result) {
    return parallelBlockOfItem(stepID, operationID, false, result);
}
