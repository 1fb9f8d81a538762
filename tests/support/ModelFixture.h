// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "dataio/DataExchangeRecords.h"
#include "dataio/ModelStore.h"
#include "foundation/Array.h"
#include "support/TempDir.h"

namespace zrtest {

// Rows written in the notation of worked examples: row types in text order,
// separated by ", ", an item's ID after its type, "(hidden)" after a hidden
// row: "Start Parallel 100, Series, Operation 1, Operation 2 (hidden), End
// Parallel". A row without an ID gets -1. Each row is read as the tool's
// import reads a line (zrask::readRowNotation), any type accepted; an ID
// outside 32 bits fails the test.
std::vector<zrdataio::StoredRow> rowsFromNotation(const std::string& notation);

// The rows in that same notation, the reverse of rowsFromNotation: "Series"
// for a row with the ID -1, "Operation 7 (hidden)" for a hidden one.
std::string notationOf(const Array<CDataExchangeTextRecipe>& rows);

// The rows of the step in the model in use, as the text recipe library
// reads them, in that notation; "<read failed>" when the read fails.
std::string readStep(long stepID);

// An empty model store in a temporary folder of its own, named to the data
// library as the model in use while the fixture lives.
class ModelFixture {
  public:
    ModelFixture();
    ~ModelFixture();
    ModelFixture(const ModelFixture&) = delete;
    ModelFixture& operator=(const ModelFixture&) = delete;

    const std::string& path() const { return m_path; }
    const TempDir& folder() const { return m_folder; }

    // Replaces the rows of the step with these, in this order.
    void setRows(long stepID, const std::vector<zrdataio::StoredRow>& rows);
    void setRows(long stepID, const std::string& notation) {
        setRows(stepID, rowsFromNotation(notation));
    }

    // Runs SQL on the store through a connection of its own; fails the test
    // on an error.
    void exec(const std::string& sql);

  private:
    TempDir m_folder;
    std::string m_path;
};

}  // namespace zrtest
