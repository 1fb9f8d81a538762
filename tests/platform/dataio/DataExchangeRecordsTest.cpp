// SPDX-License-Identifier: Apache-2.0
#include "dataio/DataExchangeRecords.h"

#include <gtest/gtest.h>

#include "foundation/UndefinedValues.h"

namespace {

// Goes through the getters one at a time with EXPECT rather than ASSERT, so one run reports each
// field that differs. A field added to the record needs its line here, or a copy that drops it
// goes unnoticed.
void expectSameRow(const CDataExchangeTextRecipe& a, const CDataExchangeTextRecipe& b) {
    EXPECT_EQ(a.getID(), b.getID());
    EXPECT_EQ(a.getType(), b.getType());
    EXPECT_EQ(a.getStepID(), b.getStepID());
    EXPECT_EQ(a.isHidden(), b.isHidden());
    EXPECT_EQ(a.getSequenceNumber(), b.getSequenceNumber());
    EXPECT_EQ(a.getDescription(), b.getDescription());
    EXPECT_EQ(a.getFirstNumber(), b.getFirstNumber());
    EXPECT_EQ(a.getSecondNumber(), b.getSecondNumber());
    EXPECT_EQ(a.getBreakpoint(), b.getBreakpoint());
    EXPECT_EQ(a.getSecondText(), b.getSecondText());
    EXPECT_EQ(a.getSelector(), b.getSelector());
}

// The doubles are compared exactly. That holds because a copy carries the same bits and nothing is
// computed on the way.
void expectSameValues(const CDataExchangeVariableValues& a, const CDataExchangeVariableValues& b) {
    EXPECT_EQ(a.getVariableID(), b.getVariableID());
    EXPECT_EQ(a.getStringValue(), b.getStringValue());
    EXPECT_EQ(a.getDoubleValue(), b.getDoubleValue());
    EXPECT_EQ(a.getUOM(), b.getUOM());
    EXPECT_EQ(a.getLongValue(), b.getLongValue());
}

void expectSameSignature(const CDataExchangeVariableSignature& a,
                         const CDataExchangeVariableSignature& b) {
    EXPECT_EQ(a.getVariableID(), b.getVariableID());
    EXPECT_EQ(a.getVariableName(), b.getVariableName());
    EXPECT_EQ(a.getValidationRule(), b.getValidationRule());
    EXPECT_EQ(a.getVariableUOMBasis(), b.getVariableUOMBasis());
    EXPECT_EQ(a.getDropDownChoices(), b.getDropDownChoices());
}

// Numbers default to -1 and texts to empty; the breakpoint and the double value are the
// exceptions.
TEST(DataExchangeRecordsTest, DefaultsFollowTheFieldTable) {
    const CDataExchangeTextRecipe row;
    expectSameRow(row, CDataExchangeTextRecipe(-1, "", -1, false, -1, "", -1, -1, 13825, "", ""));
    // Checked against the literal as well, since the comparison above sets one constructor's
    // result against another's.
    EXPECT_EQ(row.getBreakpoint(), 13825);

    const CDataExchangeVariableValues values;
    EXPECT_EQ(values.getDoubleValue(), UNDEFINED_DOUBLE);
    expectSameValues(values, CDataExchangeVariableValues(-1, "", UNDEFINED_DOUBLE, "", -1));

    expectSameSignature(CDataExchangeVariableSignature(),
                        CDataExchangeVariableSignature(-1, "", -1, "", ""));
}

// The values given here differ from the defaults in each field, so a copy that skipped a field
// would leave a default behind and show up.
TEST(DataExchangeRecordsTest, CopiesEqualTheSourceInEveryField) {
    const CDataExchangeTextRecipe row(7, "Operation", 3, true, 12, "Charge", 2, 4, -2, "R-101",
                                      "all");
    CDataExchangeTextRecipe assignedRow;
    // Comparing addresses shows that the assignment returns the object on its left, not a copy of
    // it.
    EXPECT_EQ(&(assignedRow = row), &assignedRow);
    expectSameRow(CDataExchangeTextRecipe(row), row);
    expectSameRow(assignedRow, row);
    // The object is assigned to itself through a second name. A copy that cleared its own texts
    // before reading the source would lose them here.
    const CDataExchangeTextRecipe& itself = assignedRow;
    assignedRow = itself;
    expectSameRow(assignedRow, row);

    const CDataExchangeVariableValues values(11, "text", 25.5, "degC", 101);
    CDataExchangeVariableValues assignedValues;
    EXPECT_EQ(&(assignedValues = values), &assignedValues);
    expectSameValues(CDataExchangeVariableValues(values), values);
    expectSameValues(assignedValues, values);

    const CDataExchangeVariableSignature signature(11, "Temperature", 3, "Temperature", "a;b");
    CDataExchangeVariableSignature assignedSignature;
    EXPECT_EQ(&(assignedSignature = signature), &assignedSignature);
    expectSameSignature(CDataExchangeVariableSignature(signature), signature);
    expectSameSignature(assignedSignature, signature);
}

}  // namespace
