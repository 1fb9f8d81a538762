// SPDX-License-Identifier: Apache-2.0
// The least that an answer to a question of `zrshared ask -` can cost while
// keeping its freshness rule: per line of standard input, one
// PRAGMA data_version on a connection kept open on the model store, then one
// line written and flushed. Run side by side with the tool on the same
// questions (bench/ask-grid.sh) to see the tool's cost over it.
#include <sqlite3.h>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ask_floor MODEL < QUESTIONS\n";
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::cerr << "ask_floor: cannot open " << argv[1] << "\n";
        sqlite3_close(db);
        return 2;
    }
    sqlite3_stmt* version = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &version, nullptr);
    std::string line;
    while (std::getline(std::cin, line)) {
        const bool read = sqlite3_step(version) == SQLITE_ROW;
        const long long seen = read ? sqlite3_column_int64(version, 0) : -1;
        sqlite3_reset(version);
        std::cout << (seen >= 0 ? "true" : "false") << '\n' << std::flush;
    }
    sqlite3_finalize(version);
    sqlite3_close(db);
    return 0;
}
