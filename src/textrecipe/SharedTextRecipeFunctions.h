// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "dataio/DataExchangeRecords.h"
#include "foundation/Array.h"
#include "foundation/ZRExport.h"
#include "mfc/CString.h"

// The library's one road to a step's text recipe: each member forwards one
// question to the data library's text recipe interface, through an interface
// object that lives for that call only, and keeps nothing between calls.
// Questions are keyed by step ID, item ID and selector, in that order; item
// ID -1 with the selector "all" means every row of the step.
class ZRSHARED_API CSharedTextRecipeFunctions {
public:
    CSharedTextRecipeFunctions();
    ~CSharedTextRecipeFunctions();
    CSharedTextRecipeFunctions& operator=(const CSharedTextRecipeFunctions& other);

    // Hands the caller's array to the data library, which fills it with the
    // selected rows in text order; the data library's result.
    static bool readTextRecipeData(long stepID, long itemID, CString selector,
                                   Array<CDataExchangeTextRecipe>& rows);
    // The row's sequence number; -1 when the data library gives none.
    static long getRecipeSequenceNumber(long stepID, long itemID, CString selector);
    // Whether the operation is shown on the text recipe; false when the data
    // library gives no answer.
    static bool isOperationAvailableOnTextRecipe(long stepID, long operationID);
    // Whether the unit procedure is shown on the text recipe; false when the
    // data library gives no answer.
    static bool isUnitProcedureAvailableOnTextRecipe(long stepID, long unitProcedureID);
    // Whether the row is a breakpoint; false when the data library gives no
    // answer.
    static bool isBreakpoint(long stepID, long itemID, CString selector);
    // The row's description and its two numbers; the second text is not
    // asked for. Outputs left unwritten keep the caller's values.
    static bool readDescription(long stepID, long itemID, CString selector, CString& description,
                                long& firstNumber, long& secondNumber);
    // The row's description and its second text; the numbers are not asked
    // for. Outputs left unwritten keep the caller's values.
    static bool readDescription(long stepID, long itemID, CString selector, CString& description,
                                CString& secondText);

    // Structural lookups straight from the rows, each reading every row of
    // the step afresh. Hidden rows never match; types compare without regard
    // to case. On true `result` holds the ID found; on false it is untouched.

    // The first operation after the first "Series" row of the block.
    static bool getFirstOperationInParallelBlock(long stepID, long parallelBlockID, long& result);
    // The first unit procedure after the first "Series" row of the block.
    static bool getFirstUpInParallelBlock(long stepID, long parallelBlockID, long& result);
    // The first operation after the unit procedure's row.
    static bool getFirstOperationInUnitProcedure(long stepID, long unitProcedureID, long& result);
    // The nearest "Start Parallel" row above the first operation or unit
    // procedure row with that ID.
    static bool getParallelBlockID(long stepID, long itemID, long& result);
    // The nearest "Start Parallel" row above the first operation row with
    // that ID.
    static bool getParallelBlockIDFromOperation(long stepID, long operationID, long& result);

private:
    static bool getDescription(long stepID, long itemID, CString selector, CString& description,
                               CString& secondText, long& firstNumber, long& secondNumber);
};
