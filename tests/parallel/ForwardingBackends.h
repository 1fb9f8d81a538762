// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "dataio/Backend.h"

namespace zrtest {

// Forwards every question to the backend it replaces and counts the reads
// of a step's rows.
class CountingBackend : public zrdataio::Backend {
  public:
    // m_inner is bound in the initializer list, before the body installs this object. The order
    // matters: looked up afterwards, the current backend would be this object, and each question
    // would forward to itself without end.
    CountingBackend() : m_inner(zrdataio::currentBackend()) { zrdataio::installBackend(this); }
    // Passes null rather than m_inner, so this class does not itself reinstall the backend it
    // replaced.
    ~CountingBackend() override { zrdataio::installBackend(nullptr); }

    // Counts calls of getAllRecipeData on this object only. Reads through readStepRows are not
    // included; StoreReadsBackend counts those as visits.
    int reads() const { return m_reads; }

  protected:
    zrdataio::Backend& inner() { return m_inner; }

  public:
    bool getAllRecipeData(long stepID, long itemID, const CString& selector,
                          Array<CDataExchangeTextRecipe>& rows) override {
        // Counted before forwarding, so a read that the inner backend fails still counts.
        ++m_reads;
        return m_inner.getAllRecipeData(stepID, itemID, selector, rows);
    }
    bool getDescription(long stepID, long itemID, const CString& selector, CString& description,
                        CString& secondText, long& firstNumber, long& secondNumber) override {
        return m_inner.getDescription(stepID, itemID, selector, description, secondText,
                                      firstNumber, secondNumber);
    }
    bool getRecipeSequenceNumber(long stepID, long itemID, const CString& selector,
                                 long& number) override {
        return m_inner.getRecipeSequenceNumber(stepID, itemID, selector, number);
    }
    bool isOperationAvailableOnTextRecipe(long stepID, long operationID, bool& available) override {
        return m_inner.isOperationAvailableOnTextRecipe(stepID, operationID, available);
    }
    bool isUnitProcedureAvailableOnTextRecipe(long stepID, long unitProcedureID,
                                              bool& available) override {
        return m_inner.isUnitProcedureAvailableOnTextRecipe(stepID, unitProcedureID, available);
    }
    bool getIsBreakpoint(long stepID, long itemID, const CString& selector,
                         bool& isBreakpoint) override {
        return m_inner.getIsBreakpoint(stepID, itemID, selector, isBreakpoint);
    }
    bool getAllVariableDataForState(long stateID,
                                    Array<CDataExchangeVariableSignature>& signatures) override {
        return m_inner.getAllVariableDataForState(stateID, signatures);
    }
    bool getAllVariableInitialValuesForState(long stateID,
                                             Array<CDataExchangeVariableValues>& values) override {
        return m_inner.getAllVariableInitialValuesForState(stateID, values);
    }
    bool openScaleInvariantSet(bool previous, long setID) override {
        return m_inner.openScaleInvariantSet(previous, setID);
    }
    bool getScaleInvariantSet(bool previous, long setID, Array<long>& operationIDs) override {
        return m_inner.getScaleInvariantSet(previous, setID, operationIDs);
    }
    bool isScaleInvariant(bool previous, long setID, long operationID) override {
        return m_inner.isScaleInvariant(previous, setID, operationID);
    }
    bool isScaleInvariantSetEmpty(bool previous) override {
        return m_inner.isScaleInvariantSetEmpty(previous);
    }
    bool updateScaleInvariantSet(bool previous, long setID, const Array<long>& operationIDs,
                                 const Array<CString>& names) override {
        return m_inner.updateScaleInvariantSet(previous, setID, operationIDs, names);
    }
    bool getEquipmentName(unsigned long equipmentID, CString& name) override {
        return m_inner.getEquipmentName(equipmentID, name);
    }
    bool getEquipmentID(const CString& tag, unsigned long& equipmentID) override {
        return m_inner.getEquipmentID(tag, equipmentID);
    }
    bool getEqStateName(unsigned long stateID, CString& name) override {
        return m_inner.getEqStateName(stateID, name);
    }

  private:
    // Held by reference and not owned, so the replaced backend must outlive this object.
    zrdataio::Backend& m_inner;
    int m_reads = 0;
};

// The model store's own reads, counted, with a change committed by another
// connection at the moment a nested pass asks whether the step changed.
class StoreReadsBackend : public CountingBackend {
  public:
    // Without a callback the step is never changed in between, and only the counting remains.
    explicit StoreReadsBackend(std::function<void()> beforeNestedPass = nullptr)
        : m_beforeNestedPass(std::move(beforeNestedPass)) {}

    // The first read of the step is a visit; each later call asks whether
    // the step changed, and is a visit too when it hands over a new read.
    zrdataio::StepSnapshot readStepRows(long stepID) override {
        // The old value is tested, so the first call skips the hook and the second is the first to
        // run it. The hook comes before the read below, so that read can already see a change the
        // callback commits.
        if (m_calls++ > 0) {
            askedWhetherChanged();
        }
        zrdataio::StepSnapshot rows = inner().readStepRows(stepID);
        // Three calls that hand over snapshots A, A and B make two visits: the repeated A equals
        // m_last and is not counted.
        if (rows != m_last) {
            ++m_visits;
            m_last = rows;
        }
        return rows;
    }
    // Answers true whatever the inner backend would say.
    bool keepsStepRows() const override { return true; }
    int visits() const { return m_visits; }

  protected:
    // Runs before each readStepRows call except the first. An override that does not call this
    // version keeps the callback from running.
    virtual void askedWhetherChanged() {
        if (m_beforeNestedPass) {
            m_beforeNestedPass();
            // Dropped after its first run, so a build with several nested passes meets one change
            // and not a new one at each pass.
            m_beforeNestedPass = nullptr;
        }
    }

  private:
    std::function<void()> m_beforeNestedPass;
    zrdataio::StepSnapshot m_last;
    // Runs over the object's whole life and is not kept per step, so the first read of a second
    // step also counts as asking. Use a new object for each build that is measured.
    int m_calls = 0;
    int m_visits = 0;
};

// The store's reads as StoreReadsBackend counts them, and how often a build
// asks whether the step changed.
class AskCountingBackend : public StoreReadsBackend {
  public:
    using StoreReadsBackend::StoreReadsBackend;

    // One less than the number of readStepRows calls once there has been one: three calls give two
    // asks.
    int asks() const { return m_asks; }

  protected:
    void askedWhetherChanged() override {
        ++m_asks;
        // Passing the call on keeps the one-time callback working; the count goes on rising after
        // the callback is spent.
        StoreReadsBackend::askedWhetherChanged();
    }

  private:
    int m_asks = 0;
};

}  // namespace zrtest
