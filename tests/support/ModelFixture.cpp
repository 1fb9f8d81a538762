/*
 * Sets up a model store for a test and converts between its rows and a short text notation. The
 * constructor creates the store and makes it the model in use, and the destructor clears that path
 * again. Rows travel from notation through rowsFromNotation and setRows into the store, and
 * readStep brings them back as text through the recipe interface. Failures in the fixture's own
 * steps are reported as test failures and do not throw.
 */
#include "support/ModelFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "dataio/DataIOInterfaces.h"

namespace zrtest {

namespace {

std::string trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) {
        ++first;
    }
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) {
        --last;
    }
    return text.substr(first, last - first);
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Takes the token apart from its end. "Operation 2 (hidden)" first loses its 8-character mark,
// then the 2 after the last space becomes the ID, and "Operation" is left as the type.
zrdataio::StoredRow rowFromToken(std::string token) {
    zrdataio::StoredRow row;
    token = trimmed(token);
    if (endsWith(token, "(hidden)")) {
        row.hidden = true;
        token = trimmed(token.substr(0, token.size() - 8));
    }
    const size_t space = token.find_last_of(' ');
    if (space != std::string::npos) {
        const std::string last = token.substr(space + 1);
        char* end = nullptr;
        const long id = std::strtol(last.c_str(), &end, 10);
        // The last word counts as an ID only if all of it is a number, so "End Parallel" keeps
        // both words as its type and the row keeps its default ID.
        if (!last.empty() && end != nullptr && *end == '\0') {
            row.id = id;
            token = trimmed(token.substr(0, space));
        }
    }
    row.type = token;
    return row;
}

}  // namespace

std::vector<zrdataio::StoredRow> rowsFromNotation(const std::string& notation) {
    std::vector<zrdataio::StoredRow> rows;
    size_t start = 0;
    // The start may equal the size after a trailing comma. The token is then empty and is skipped,
    // so "Series," gives one row.
    while (start <= notation.size()) {
        const size_t comma = notation.find(',', start);
        const std::string token =
            notation.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!trimmed(token).empty()) {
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
        notation += row.getType().str();
        // An ID of -1 stands for no ID and is left out, so that rowsFromNotation reads the same
        // row back.
        if (row.getID() != -1) {
            notation += " " + std::to_string(row.getID());
        }
        if (row.isHidden()) {
            notation += " (hidden)";
        }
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

// The path is built from m_folder, so m_folder has to stay declared before m_path in the class.
ModelFixture::ModelFixture() : m_path(m_folder.file("model.zrmodel")) {
    std::string error;
    if (!zrdataio::createEmptyModel(m_path, &error)) {
        ADD_FAILURE() << "cannot create the model store: " << error;
    }
    zrdataio::setModelPath(m_path);
}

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
    if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open the model store: " << sqlite3_errmsg(db);
        // SQLite usually hands out a connection even when opening fails. It holds the error text,
        // so it is closed after the message is read.
        sqlite3_close(db);
        return;
    }
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        ADD_FAILURE() << "SQL failed: " << (message != nullptr ? message : "") << "\n" << sql;
    }
    // The message stays null when the SQL succeeds, and freeing null does nothing.
    sqlite3_free(message);
    sqlite3_close(db);
}

}  // namespace zrtest
