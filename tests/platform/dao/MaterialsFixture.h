// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>

#include "dao/MaterialsStore.h"
#include "support/TempDir.h"

namespace zrtest {

// A materials database in a temporary folder of its own, made with the
// layout the DAO layer ships; rows are added with plain SQL.
class MaterialsFixture {
  public:
    MaterialsFixture() : m_path(m_folder.file("materials.db")) {
        std::string error;
        if (!zrdao::createEmptyMaterialsDatabase(m_path, &error)) {
            ADD_FAILURE() << "cannot create the materials database: " << error;
        }
    }

    const std::string& path() const { return m_path; }
    const TempDir& folder() const { return m_folder; }

    // Runs SQL on the database; fails the test on an error.
    void exec(const std::string& sql) const { execOn(m_path, sql); }

    // Adds a material with a name, an ID and a data source; NULL where a
    // text is null.
    void addMaterial(const char* name, const char* id,
                     const char* dataSource = "Fenmarch Pure Components") const {
        exec(std::string("INSERT INTO Materials (MaterialName, MaterialID, DataSource) VALUES (") +
             quoted(name) + ", " + (id != nullptr ? id : "NULL") + ", " + quoted(dataSource) + ")");
    }

    static std::string quoted(const char* text) {
        if (text == nullptr) {
            return "NULL";
        }
        std::string out = "'";
        for (const char* p = text; *p != '\0'; ++p) {
            out += *p;
            if (*p == '\'') {
                out += '\'';
            }
        }
        return out + "'";
    }

    static void execOn(const std::string& path, const std::string& sql) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path;
            sqlite3_close(db);
            return;
        }
        char* message = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            ADD_FAILURE() << "SQL failed: " << (message != nullptr ? message : "") << "\n" << sql;
        }
        sqlite3_free(message);
        sqlite3_close(db);
    }

    // Whether another connection takes the file's exclusive lock at once,
    // without waiting: no connection holds a read of it.
    static bool lockableAtOnce(const std::string& path) {
        sqlite3* db = nullptr;
        const bool opened = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
        const bool locked =
            opened && sqlite3_exec(db, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return locked;
    }

    // The file's bytes, to show that something left it unchanged.
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Writes a text file into the folder and gives its path.
    std::string writeFile(const std::string& name, const std::string& text) const {
        const std::string path = m_folder.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

  private:
    TempDir m_folder;
    std::string m_path;
};

}  // namespace zrtest
