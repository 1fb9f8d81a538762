// SPDX-License-Identifier: Apache-2.0
// How often each command of the tool asks the data library about a step's
// text recipe: once, however many readings of the step it shows. The
// commands run in this process, over a data library that counts its calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InProcessTool.h"
#include "parallel/ForwardingBackends.h"
#include "support/ModelFixture.h"

namespace {

// Counts every question about a step's text recipe, forwarding each.
class TextRecipeCalls : public zrtest::CountingBackend {
  public:
    // Adds the count kept by the base class to the count kept by the overrides here, so a question
    // counted in either place shows up in the total.
    int calls() const { return reads() + m_calls; }

    // Goes straight to inner() instead of through CountingBackend as the overrides below do, so
    // one snapshot of the whole step adds one to m_calls and runs no counting code of the base
    // class.
    zrdataio::StepSnapshot readStepRows(long stepID) override {
        ++m_calls;
        return inner().readStepRows(stepID);
    }
    // Answered with a constant and left out of the count, so a command may ask it without changing
    // calls().
    bool keepsStepRows() const override { return true; }
    bool getDescription(long stepID, long itemID, const CString& selector, CString& description,
                        CString& secondText, long& firstNumber, long& secondNumber) override {
        // Counted before forwarding, so a question that fails or returns false still counts as
        // asked.
        ++m_calls;
        return CountingBackend::getDescription(stepID, itemID, selector, description, secondText,
                                               firstNumber, secondNumber);
    }
    bool getRecipeSequenceNumber(long stepID, long itemID, const CString& selector,
                                 long& number) override {
        ++m_calls;
        return CountingBackend::getRecipeSequenceNumber(stepID, itemID, selector, number);
    }
    bool isOperationAvailableOnTextRecipe(long stepID, long operationID, bool& available) override {
        ++m_calls;
        return CountingBackend::isOperationAvailableOnTextRecipe(stepID, operationID, available);
    }
    bool isUnitProcedureAvailableOnTextRecipe(long stepID, long unitProcedureID,
                                              bool& available) override {
        ++m_calls;
        return CountingBackend::isUnitProcedureAvailableOnTextRecipe(stepID, unitProcedureID,
                                                                     available);
    }
    bool getIsBreakpoint(long stepID, long itemID, const CString& selector,
                         bool& isBreakpoint) override {
        ++m_calls;
        return CountingBackend::getIsBreakpoint(stepID, itemID, selector, isBreakpoint);
    }

  private:
    int m_calls = 0;
};

using zrtest::runInProcess;

// Each command runs under its own counter and must leave it at exactly 1. Zero would fail as well,
// so a command that never reaches the counted library cannot pass.
TEST(StepReads, EachCommandAsksTheDataLibraryOnceForAStep) {
    zrtest::ModelFixture model;
    // Block 6 is nested in block 5 and a unit procedure stands in the last series, so the commands
    // have several rows and both levels to ask about.
    model.setRows(1,
                  "Start Parallel 5, Series, Operation 101, Start Parallel 6, Series, "
                  "Operation 102, Series, Operation 103, End Parallel, Series, Unit Procedure 7, "
                  "Operation 104, End Parallel");
    const std::string report = model.folder().file("report.html");
    const std::vector<std::vector<std::string>> commands = {
        {"rows", "1"},
        {"rows", "1", "--descriptions"},
        {"blocks", "1"},
        {"blocks", "1", "--up"},
        {"diagram", "1"},
        {"lint", "1"},
        {"fix", "1", "--dry-run"},
        {"report", "1", "--output", report},
    };
    // Taken by value because the model option is inserted at the front of the command below.
    for (std::vector<std::string> command : commands) {
        SCOPED_TRACE(command.front() + (command.size() > 2 ? " " + command[2] : ""));
        command.insert(command.begin(), {"--model", model.path()});
        TextRecipeCalls counting;
        // Statuses below 2 pass, since only the count matters here.
        EXPECT_LT(runInProcess(command), 2);
        EXPECT_EQ(counting.calls(), 1);
    }
    // diff reads the step once on each side.
    TextRecipeCalls counting;
    // Both sides name the same store and step, so nothing differs and the status is 0, yet the
    // expected count is 2.
    EXPECT_EQ(runInProcess({"--model", model.path(), "diff", "--against", model.path(), "1"}), 0);
    EXPECT_EQ(counting.calls(), 2);
}

}  // namespace
