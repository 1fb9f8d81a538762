// SPDX-License-Identifier: Apache-2.0
// Material tag lookups through the materials recordset against a plain
// SQLite query of the same row, kept prepared on a connection opened once, on
// materials databases of 1,000 to 100,000 materials (the argument), looking up
// the last one. The lookups' cost over the plain query is the ratio of their
// times.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>

#include "ZRSharedClasses.h"
#include "catalogue/MaterialsPassword.h"
#include "dao/MaterialsStore.h"
#include "dbconnection/DBConnectionMngr.h"
#include "support/TempDir.h"

namespace {

// IDs run up from here without gaps, in step with the number in the name: material i has the ID
// kFirstID + i.
constexpr long kFirstID = 100000;

// The ID of the material inserted last: with 1,000 materials, 100000 + 1000 - 1 = 100999.
long lastID(const benchmark::State& state) {
    return kFirstID + static_cast<long>(state.range(0)) - 1;
}

std::string asciiName(long i) {
    return "Material " + std::to_string(i);
}

// Names beyond ASCII, one in ten in capitals, which the name index cannot
// match by folding.
std::string nameBeyondAscii(long i) {
    return (i % 10 == 9 ? "MAT\xC3\x89RIAU " : "Mat\xC3\xA9riau ") + std::to_string(i);
}

std::string lastName(const benchmark::State& state, std::string (*nameOf)(long) = asciiName) {
    return nameOf(static_cast<long>(state.range(0)) - 1);
}

// A materials database of the argument's number of materials in a temporary folder, named
// to the connection manager for the lookups.
class Catalogue {
  public:
    explicit Catalogue(const benchmark::State& state, std::string (*nameOf)(long) = asciiName)
        : m_path(m_folder.file("materials.db")) {
        const int count = static_cast<int>(state.range(0));
        zrdao::createEmptyMaterialsDatabase(m_path, nullptr);
        sqlite3* db = nullptr;
        sqlite3_open(m_path.c_str(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Materials (MaterialID, MaterialName, Alias, CASCode, "
                           "DataSource, Description, Cost, CostUOM) VALUES (?1, ?2, ?3, "
                           "'0000-00-0', 'Fenmarch Pure Components', 'A benchmark material', "
                           "1.25, 'USD/kg')",
                           -1, &insert, nullptr);
        for (int i = 0; i < count; ++i) {
            const std::string name = nameOf(i);
            sqlite3_bind_int64(insert, 1, kFirstID + i);
            sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, ("M" + std::to_string(i)).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        zrdbconnection::setMaterialsDBPath(m_path.c_str());
    }
    ~Catalogue() {
        CSharedDatasetPtrs::deleteAllSharedDatasetPtrs();
        zrdbconnection::setMaterialsDBPath("");
    }

    const std::string& path() const { return m_path; }

  private:
    // Must stay declared before m_path, whose initializer calls file() on it; members are
    // initialized in order of declaration.
    zrtest::TempDir m_folder;
    std::string m_path;
};

// The plain query, on a connection opened once, prepared once.
class PlainQuery {
  public:
    PlainQuery(const std::string& path, const char* sql) {
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(m_db, sql, -1, &m_statement, nullptr);
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    ~PlainQuery() {
        sqlite3_finalize(m_statement);
        sqlite3_close(m_db);
    }
    // A copy would finalize the same statement and close the same connection a second time.
    PlainQuery(const PlainQuery&) = delete;
    PlainQuery& operator=(const PlainQuery&) = delete;

    // Binds, steps once and hands at most one row to `read`. Without a row `read` is not called,
    // and the caller's variable keeps the value it had. Text pointers from the row end with the
    // reset, so `read` has to copy what it wants to keep.
    template <typename Bind, typename Read>
    void run(Bind bind, Read read) {
        bind(m_statement);
        if (sqlite3_step(m_statement) == SQLITE_ROW) {
            read(m_statement);
        }
        sqlite3_reset(m_statement);
    }

  private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

void BM_GetMaterialIDFromTag_Last(benchmark::State& state) {
    Catalogue catalogue(state);
    const long wantedID = lastID(state);
    const std::string wantedName = lastName(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetMaterialIDFromTag(wantedName.c_str()));
    }
    if (GetMaterialIDFromTag(wantedName.c_str()) != wantedID) {
        state.SkipWithError("wrong ID");
    }
}
BENCHMARK(BM_GetMaterialIDFromTag_Last)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// The same on a catalogue whose names are all beyond ASCII, a tenth of them
// capitals, looking up the last (a capital) by its small letters.
void BM_GetMaterialIDFromTag_BeyondAscii_Last(benchmark::State& state) {
    Catalogue catalogue(state, nameBeyondAscii);
    const long wantedID = lastID(state);
    const std::string tag = "mat\xC3\xA9riau " + std::to_string(state.range(0) - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetMaterialIDFromTag(tag.c_str()));
    }
    if (GetMaterialIDFromTag(tag.c_str()) != wantedID) {
        state.SkipWithError("wrong ID");
    }
}
BENCHMARK(BM_GetMaterialIDFromTag_BeyondAscii_Last)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_PlainQuery_IDFromName_Last(benchmark::State& state) {
    Catalogue catalogue(state);
    const long wantedID = lastID(state);
    const std::string wantedName = lastName(state);
    PlainQuery plain(catalogue.path(),
                     "SELECT MaterialID FROM Materials WHERE MaterialName = ?1 COLLATE NOCASE "
                     "ORDER BY rowid LIMIT 1");
    long id = -1;
    for (auto _ : state) {
        plain.run(
            [&wantedName](sqlite3_stmt* s) {
                sqlite3_bind_text(s, 1, wantedName.c_str(), -1, SQLITE_STATIC);
            },
            [&id](sqlite3_stmt* s) { id = static_cast<long>(sqlite3_column_int64(s, 0)); });
        benchmark::DoNotOptimize(id);
    }
    if (id != wantedID) {
        state.SkipWithError("wrong ID");
    }
}
BENCHMARK(BM_PlainQuery_IDFromName_Last)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_GetMaterialTag_Last(benchmark::State& state) {
    Catalogue catalogue(state);
    const long wantedID = lastID(state);
    const std::string wantedName = lastName(state);
    CString tag;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetMaterialTag(wantedID, tag));
    }
    if (tag != CString(wantedName.c_str())) {
        state.SkipWithError("wrong tag");
    }
}
BENCHMARK(BM_GetMaterialTag_Last)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// The same lookup on a database with a password verifier: each reconnect
// checks the password, the slow hash once and the process's memo after it.
void BM_GetMaterialTag_Passworded_Last(benchmark::State& state) {
    Catalogue catalogue(state);
    const long wantedID = lastID(state);
    const std::string wantedName = lastName(state);
    zrdao::setMaterialsPassword(catalogue.path(), "Bench-Password-1", nullptr);
    setenv("ZR_MATERIALS_DB_PASSWORD", "Bench-Password-1", 1);
    zrcatalogue::reloadMaterialsPassword();
    CString tag;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetMaterialTag(wantedID, tag));
    }
    unsetenv("ZR_MATERIALS_DB_PASSWORD");
    zrcatalogue::reloadMaterialsPassword();
    if (tag != CString(wantedName.c_str())) {
        state.SkipWithError("wrong tag");
    }
}
BENCHMARK(BM_GetMaterialTag_Passworded_Last)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_PlainQuery_NameFromID_Last(benchmark::State& state) {
    Catalogue catalogue(state);
    const long wantedID = lastID(state);
    const std::string wantedName = lastName(state);
    PlainQuery plain(catalogue.path(), "SELECT MaterialName FROM Materials WHERE MaterialID = ?1");
    std::string name;
    for (auto _ : state) {
        plain.run([wantedID](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, wantedID); },
                  [&name](sqlite3_stmt* s) {
                      name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                  });
        benchmark::DoNotOptimize(name);
    }
    if (name != wantedName) {
        state.SkipWithError("wrong name");
    }
}
BENCHMARK(BM_PlainQuery_NameFromID_Last)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
