// SPDX-License-Identifier: Apache-2.0
// The least that a material lookup of `zrshared ask -` can cost: per line of
// standard input ("material.id TAG" or "material.tag ID"), one run of a
// prepared statement kept on a connection opened once on the materials
// database, found through the database's indexes, then one line written and
// flushed in the tool's form ("true VALUE" or "false"). Run side by side with
// the tool on the same lines (bench/tag-lookups.sh) to see the tool's cost
// over it.
#include <sqlite3.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// The first material of a name, as the tool's lookup finds it: letters
// compared without regard to ASCII case, the first entered winning.
constexpr const char* kIDFromNameSql =
    "SELECT MaterialID FROM Materials WHERE MaterialName = ?1 COLLATE NOCASE "
    "ORDER BY rowid LIMIT 1";
constexpr const char* kNameFromIDSql = "SELECT MaterialName FROM Materials WHERE MaterialID = ?1";

// Runs `statement` once and gives its first column of the first row as text,
// or false when there is none.
std::string answer(sqlite3_stmt* statement) {
    std::string line = "false";
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* value = sqlite3_column_text(statement, 0);
        line = value != nullptr ? std::string("true ") + reinterpret_cast<const char*>(value)
                                : std::string("false");
    }
    sqlite3_reset(statement);
    return line;
}

// The rest of the line after the question word and the blank after it.
std::string keyOf(const std::string& line, const std::string& word) {
    return line.size() > word.size() + 1 ? line.substr(word.size() + 1) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tag_floor MATERIALS < QUESTIONS\n";
        return 2;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* byName = nullptr;
    sqlite3_stmt* byID = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, kIDFromNameSql, -1, &byName, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, kNameFromIDSql, -1, &byID, nullptr) != SQLITE_OK) {
        std::cerr << "tag_floor: cannot query " << argv[1] << ": " << sqlite3_errmsg(db) << "\n";
        sqlite3_finalize(byName);
        sqlite3_close(db);
        return 2;
    }
    const std::string idWord = "material.id";
    const std::string tagWord = "material.tag";
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string shown = "error: not a material lookup";
        if (line.compare(0, idWord.size() + 1, idWord + ' ') == 0) {
            const std::string tag = keyOf(line, idWord);
            sqlite3_bind_text(byName, 1, tag.data(), static_cast<int>(tag.size()), SQLITE_STATIC);
            shown = answer(byName);
        } else if (line.compare(0, tagWord.size() + 1, tagWord + ' ') == 0) {
            sqlite3_bind_int64(byID, 1, std::atoll(keyOf(line, tagWord).c_str()));
            shown = answer(byID);
        }
        std::cout << shown << '\n' << std::flush;
    }
    sqlite3_finalize(byName);
    sqlite3_finalize(byID);
    sqlite3_close(db);
    return 0;
}
