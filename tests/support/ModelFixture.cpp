// SPDX-License-Identifier: Apache-2.0
#include "support/ModelFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

#include "ask/RowNotation.h"
#include "dataio/DataIOInterfaces.h"
#include "foundation/IdRange.h"

namespace zrtest {

namespace {

// One row of the notation, as the tool's import reads a line.
zrdataio::StoredRow rowFromToken(const std::string& token) {
    const zrask::RowNotation read = zrask::readRowNotation(token);
    // ADD_FAILURE does not stop the test: the refused ID is reported and the row is still
    // returned, so later rows are read too.
    if (!read.refusedID.empty()) {
        ADD_FAILURE() << "the ID \"" << read.refusedID << "\" of \"" << token << "\" is not "
                      << zrids::idRangeText();
    }
    return read.row;
}

}  // namespace

// For "Series, End Parallel" the comma is at 6: the first token is "Series", start becomes 7, and
// the second token keeps its leading space when it goes to rowFromToken.
std::vector<zrdataio::StoredRow> rowsFromNotation(const std::string& notation) {
    std::vector<zrdataio::StoredRow> rows;
    size_t start = 0;
    // The bound includes size(), so an empty text or one ending in a comma runs one more round:
    // find gives npos, the token is empty and skipped, and the loop breaks.
    while (start <= notation.size()) {
        const size_t comma = notation.find(',', start);
        const std::string token =
            notation.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!zrask::trimmed(token).empty()) {
            rows.push_back(rowFromToken(token));
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return rows;
}

std::string notationOf(const Array<CDataExchangeTextRecipe>& rows) {
    std::string notation;
    for (int i = 0; i < rows.getSize(); ++i) {
        const CDataExchangeTextRecipe& row = rows[i];
        notation += i > 0 ? ", " : "";
        notation += zrask::formatRow(row.getType().str(), row.getID(), row.isHidden());
    }
    return notation;
}

std::string readStep(long stepID) {
    CInterfaceTextRecipe recipe;
    Array<CDataExchangeTextRecipe> rows;
    if (!recipe.getAllRecipeData(stepID, -1, "all", rows)) {
        return "<read failed>";
    }
    return notationOf(rows);
}

// The path is built from m_folder, so m_folder must stay declared before m_path in the class.
ModelFixture::ModelFixture() : m_path(m_folder.file("model.zrmodel")) {
    std::string error;
    if (!zrdataio::createEmptyModel(m_path, &error)) {
        ADD_FAILURE() << "cannot create the model store: " << error;
    }
    zrdataio::setModelPath(m_path);
}

// The body runs before the members are destroyed, so the library gets this call before the folder
// holding the store is deleted.
ModelFixture::~ModelFixture() {
    zrdataio::setModelPath("");
}

void ModelFixture::setRows(long stepID, const std::vector<zrdataio::StoredRow>& rows) {
    std::string error;
    if (!zrdataio::replaceStepRows(m_path, stepID, rows, &error)) {
        ADD_FAILURE() << "cannot write the rows of step " << stepID << ": " << error;
    }
}

void ModelFixture::exec(const std::string& sql) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing store is an error here, not a new empty file.
    if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open the model store: " << sqlite3_errmsg(db);
        // A failed open can still hand back a handle, which carries the error text and has to be
        // closed.
        sqlite3_close(db);
        return;
    }
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        ADD_FAILURE() << "SQL failed: " << (message != nullptr ? message : "") << "\n" << sql;
    }
    // The message stays null when the SQL succeeds, and sqlite3_free does nothing with null.
    sqlite3_free(message);
    sqlite3_close(db);
}

}  // namespace zrtest
