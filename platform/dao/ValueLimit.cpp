// SPDX-License-Identifier: Apache-2.0
#include "dao/ValueLimit.h"

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <utility>

namespace zrdao::detail {

namespace {

// A private connection with SQLite's own printf() under the same bound, on
// which the connections' printf() and format() are worked out. SQLite's
// answers NULL both for a value past the bound and for some empty ones
// (printf('')). With a letter before the format, which leaves every
// conversion as it was, no answer is empty, so NULL says that the value was
// too long; the letter's byte is added to the bound and taken off the
// answer. An empty answer is asked again without the letter, for SQLite's
// own NULL or empty text.
class BuiltInPrintf {
  public:
    BuiltInPrintf() {
        if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY,
                            nullptr) == SQLITE_OK) {
            sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, kMostValueBytes + 1);
        }
    }

    // Answers printf(argv...) in `context` as SQLite would, except past the
    // bound, where it fails with SQLITE_TOOBIG.
    void answer(sqlite3_context* context, int argc, sqlite3_value** argv) {
        if (argc == 0 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
        const std::lock_guard<std::mutex> lock(m_mutex);
        sqlite3_stmt* lettered = run(argc, argv, true);
        if (lettered == nullptr) {
            failLike(context);
        } else if (sqlite3_column_type(lettered, 0) == SQLITE_NULL) {
            sqlite3_result_error_toobig(context);
        } else if (sqlite3_column_bytes(lettered, 0) > 1) {
            sqlite3_result_text(context,
                                reinterpret_cast<const char*>(sqlite3_column_text(lettered, 0)) + 1,
                                sqlite3_column_bytes(lettered, 0) - 1, SQLITE_TRANSIENT);
        } else {
            answerEmpty(context, argc, argv);
        }
        sqlite3_reset(lettered);
    }

  private:
    // The statement of printf(argv...), lettered or not, standing on its
    // answer; null, reset, when it failed.
    sqlite3_stmt* run(int argc, sqlite3_value** argv, bool lettered) {
        sqlite3_stmt* statement = statementFor(argc, lettered);
        if (statement == nullptr) {
            return nullptr;
        }
        for (int i = 0; i < argc; ++i) {
            sqlite3_bind_value(statement, i + 1, argv[i]);
        }
        if (sqlite3_step(statement) != SQLITE_ROW) {
            sqlite3_reset(statement);
            return nullptr;
        }
        return statement;
    }

    void answerEmpty(sqlite3_context* context, int argc, sqlite3_value** argv) {
        sqlite3_stmt* plain = run(argc, argv, false);
        if (plain == nullptr) {
            failLike(context);
            return;
        }
        sqlite3_result_value(context, sqlite3_column_value(plain, 0));
        sqlite3_reset(plain);
    }

    // Fails the answer as the private connection's last statement failed:
    // SQLite's printf() also fails there when its value passes the bound.
    void failLike(sqlite3_context* context) {
        if (sqlite3_errcode(m_db) == SQLITE_TOOBIG) {
            sqlite3_result_error_toobig(context);
        } else {
            sqlite3_result_error(context, sqlite3_errmsg(m_db), -1);
        }
    }

    // "SELECT printf(?1, ..., ?argc)", the format lettered as
    // "'x' || ?1", prepared once for each count.
    sqlite3_stmt* statementFor(int argc, bool lettered) {
        sqlite3_stmt*& statement = m_statements[{argc, lettered}];
        if (statement == nullptr) {
            std::string sql = lettered ? "SELECT printf('x' || ?1" : "SELECT printf(?1";
            for (int i = 2; i <= argc; ++i) {
                sql += ", ?" + std::to_string(i);
            }
            sql += ")";
            sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr);
        }
        return statement;
    }

    sqlite3* m_db = nullptr;
    std::mutex m_mutex;
    std::map<std::pair<int, bool>, sqlite3_stmt*> m_statements;
};

// Never destroyed: connections may be closed during static destruction.
BuiltInPrintf& builtInPrintf() {
    static BuiltInPrintf* instance = new BuiltInPrintf();
    return *instance;
}

void boundedPrintf(sqlite3_context* context, int argc, sqlite3_value** argv) {
    builtInPrintf().answer(context, argc, argv);
}

}  // namespace

void limitValueLength(sqlite3* db) {
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMostValueBytes);
    for (const char* name : {"printf", "format"}) {
        sqlite3_create_function_v2(db, name, -1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   &boundedPrintf, nullptr, nullptr, nullptr);
    }
}

std::string valueTooLong() {
    return "a value would be longer than " + std::to_string(kMostValueBytes) +
           " bytes, the most a materials database holds";
}

}  // namespace zrdao::detail
