// SPDX-License-Identifier: Apache-2.0
// Reading a step's text recipe through the library, against a plain SQLite
// SELECT of the same rows into a std::vector in the same process; and the
// repeated read of a step that nobody changed in between.
//
//   bench_text_recipe_read --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dataio/ModelStore.h"
#include "support/TempDir.h"
#include "textrecipe/SharedTextRecipeFunctions.h"

namespace {

constexpr long kStepID = 1;

// The query the store runs for a step's rows, written out by hand.
constexpr const char* kPlainSelect =
    "SELECT r.row_id, r.row_type, r.hidden, d.sequence_number, d.description, d.first_number, "
    "d.second_number, d.breakpoint, d.second_text "
    "FROM text_recipe_rows AS r LEFT JOIN text_recipe_row_details AS d "
    "ON d.step_id = r.step_id AND d.row_type = r.row_type AND d.row_id = r.row_id "
    "WHERE r.step_id = ?1 ORDER BY r.position";

struct PlainRow {
    long id;
    std::string type;
    bool hidden;
    long sequenceNumber;
    std::string description;
    long firstNumber;
    long secondNumber;
    long breakpoint;
    std::string secondText;
};

// A step of `rowCount` rows in blocks of ten: a unit procedure, operations,
// a parallel block of two series and a hidden operation; every operation
// has a description.
class StepModel {
  public:
    explicit StepModel(int rowCount) : m_path(m_folder.file("bench.zrmodel")) {
        zrdataio::createEmptyModel(m_path);
        static const char* const kPattern[] = {
            "Unit Procedure", "Operation", "Start Parallel", "Series",    "Operation",
            "Series",         "Operation", "End Parallel",   "Operation", "Operation"};
        std::vector<zrdataio::StoredRow> rows;
        for (int i = 0; i < rowCount; ++i) {
            const std::string type = kPattern[i % 10];
            const bool hasID = type != "Series" && type != "End Parallel";
            rows.push_back({type, hasID ? 1000L + i : -1L, i % 10 == 9});
        }
        zrdataio::replaceStepRows(m_path, kStepID, rows);
        sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        exec("BEGIN");
        for (const zrdataio::StoredRow& row : rows) {
            if (row.type == "Operation") {
                exec(
                    "INSERT INTO text_recipe_row_details (step_id, row_type, row_id, description, "
                    "second_text, first_number, second_number, sequence_number) VALUES (1, "
                    "'Operation', " +
                    std::to_string(row.id) + ", 'Charge water', 'R-101', 1, 2, " +
                    std::to_string(row.id) + ")");
            }
        }
        exec("COMMIT");
        sqlite3_prepare_v2(m_db, kPlainSelect, -1, &m_select, nullptr);
        sqlite3_open_v2(m_path.c_str(), &m_writer, SQLITE_OPEN_READWRITE, nullptr);
        zrdataio::setModelPath(m_path);
    }

    ~StepModel() {
        zrdataio::setModelPath("");
        sqlite3_finalize(m_select);
        sqlite3_close(m_db);
        sqlite3_close(m_writer);
    }

    // A commit of a third connection: both the library and the plain SELECT
    // must read the step afresh, their page caches no longer valid.
    void touch() {
        const std::string sql = "PRAGMA user_version = " + std::to_string(++m_touches);
        sqlite3_exec(m_writer, sql.c_str(), nullptr, nullptr, nullptr);
    }

    std::vector<PlainRow> plainSelect() {
        std::vector<PlainRow> rows;
        sqlite3_bind_int64(m_select, 1, kStepID);
        while (sqlite3_step(m_select) == SQLITE_ROW) {
            rows.push_back({static_cast<long>(sqlite3_column_int64(m_select, 0)), text(1),
                            sqlite3_column_int64(m_select, 2) != 0,
                            static_cast<long>(sqlite3_column_int64(m_select, 3)), text(4),
                            static_cast<long>(sqlite3_column_int64(m_select, 5)),
                            static_cast<long>(sqlite3_column_int64(m_select, 6)),
                            static_cast<long>(sqlite3_column_int64(m_select, 7)), text(8)});
        }
        sqlite3_reset(m_select);
        return rows;
    }

  private:
    void exec(const std::string& sql) {
        sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
    }

    std::string text(int column) {
        const unsigned char* value = sqlite3_column_text(m_select, column);
        return value != nullptr ? reinterpret_cast<const char*>(value) : "";
    }

    zrtest::TempDir m_folder;
    std::string m_path;
    sqlite3* m_db = nullptr;
    sqlite3* m_writer = nullptr;
    sqlite3_stmt* m_select = nullptr;
    int m_touches = 0;
};

double secondsOf(const std::chrono::steady_clock::duration& duration) {
    return std::chrono::duration<double>(duration).count();
}

int readThroughLibrary() {
    Array<CDataExchangeTextRecipe> rows;
    CSharedTextRecipeFunctions::readTextRecipeData(kStepID, -1, "all", rows);
    return rows.getSize();
}

// A read after another connection committed, so nothing kept can serve it;
// the time is the library's, the counter the ratio to the plain SELECT of
// the same rows timed in the same iteration.
void BM_ReadAfterChange(benchmark::State& state) {
    StepModel model(static_cast<int>(state.range(0)));
    double library = 0;
    double plain = 0;
    for (auto _ : state) {
        model.touch();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(model.plainSelect());
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readThroughLibrary());
        const auto end = std::chrono::steady_clock::now();
        plain += secondsOf(middle - start);
        library += secondsOf(end - middle);
        state.SetIterationTime(secondsOf(end - middle));
    }
    state.counters["plain_select_us"] = plain / static_cast<double>(state.iterations()) * 1e6;
    state.counters["ratio_to_plain"] = library / plain;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadAfterChange)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The plain SELECT alone, for reference.
void BM_PlainSelect(benchmark::State& state) {
    StepModel model(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.plainSelect());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainSelect)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same step read again with no commit in between.
void BM_RepeatedReadUnchanged(benchmark::State& state) {
    StepModel model(static_cast<int>(state.range(0)));
    readThroughLibrary();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readThroughLibrary());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RepeatedReadUnchanged)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// What a row question costs on an unchanged step: one row picked out of the
// rows kept.
void BM_RowQuestionUnchanged(benchmark::State& state) {
    StepModel model(static_cast<int>(state.range(0)));
    readThroughLibrary();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CSharedTextRecipeFunctions::isOperationAvailableOnTextRecipe(
            kStepID, 1000 + state.range(0) - 2));
    }
}
BENCHMARK(BM_RowQuestionUnchanged)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
