// SPDX-License-Identifier: Apache-2.0
#include "dao/DaoRecordset.h"

#include <sqlite3.h>

#include <cctype>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "dao/KeptConnections.h"
#include "dao/MaterialsSchema.h"
#include "dao/TextMatching.h"
#include "dao/ValueLimit.h"
#include "text/CaseFolding.h"

namespace {

using zrdao::detail::equalNoCase;
using zrdao::detail::trimmed;

// A member variable and what it stands for.
struct Binding {
    std::string name;
    CDaoFieldExchange::ValueKind kind;
    void* value;
    int column = -1;
};

// One value of one row, converted to the kind of its member.
struct Cell {
    bool isNull = true;
    long integer = 0;
    double real = 0.0;
    std::string text;
};

// "[Name]" and "Name" both name Name.
std::string withoutBrackets(std::string_view name) {
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') {
        name = name.substr(1, name.size() - 2);
    }
    return std::string(name);
}

[[noreturn]] void throwEngineError(sqlite3* db) {
    AfxThrowDaoException(ZRDAO_ERR_ENGINE, CString(sqlite3_errmsg(db)));
}

// A bound on the work of one run of a stored query, which a crafted
// database could make endless (a recursive query, a join of huge tables):
// while it lives, SQLite interrupts the statements of the connection once
// they have taken kMostQuerySteps virtual-machine steps together.
class QueryWorkLimit {
  public:
    // The documented ceiling: a second or two of work, far beyond what the
    // stored queries of a materials database of a million rows take.
    static constexpr long long kMostQuerySteps = 100000000;

    explicit QueryWorkLimit(sqlite3* db) : m_db(db) {
        sqlite3_progress_handler(m_db, kStepsPerCheck, &QueryWorkLimit::check, this);
    }
    ~QueryWorkLimit() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }
    QueryWorkLimit(const QueryWorkLimit&) = delete;
    QueryWorkLimit& operator=(const QueryWorkLimit&) = delete;

    // Throws the error of a step that failed with `rc`: the stopped query by
    // name when the limit stopped it or a value it made was longer than a
    // materials value may be, the engine's message otherwise.
    [[noreturn]] void throwStepError(int rc, const std::string& queryName) const {
        if (rc == SQLITE_INTERRUPT && m_steps > kMostQuerySteps) {
            AfxThrowDaoException(ZRDAO_ERR_ENGINE,
                                 CString("The stored query '" + queryName + "' was stopped after " +
                                         std::to_string(kMostQuerySteps) + " steps of work."));
        }
        if (rc == SQLITE_TOOBIG) {
            AfxThrowDaoException(ZRDAO_ERR_ENGINE,
                                 CString("The stored query '" + queryName +
                                         "' was stopped: " + zrdao::detail::valueTooLong() + "."));
        }
        throwEngineError(m_db);
    }

  private:
    static constexpr int kStepsPerCheck = 10000;

    static int check(void* self) {
        QueryWorkLimit& limit = *static_cast<QueryWorkLimit*>(self);
        limit.m_steps += kStepsPerCheck;
        return limit.m_steps > kMostQuerySteps ? 1 : 0;
    }

    sqlite3* m_db;
    long long m_steps = 0;
};

// Ends, when it goes, the read transaction that the open of the database may
// have kept for the first query on it (CDaoDatabase::OpenForQuery).
class SharedReadEnd {
  public:
    explicit SharedReadEnd(zrdao::detail::KeptConnection& connection) : m_connection(connection) {}
    ~SharedReadEnd() { m_connection.endSharedRead(); }
    SharedReadEnd(const SharedReadEnd&) = delete;
    SharedReadEnd& operator=(const SharedReadEnd&) = delete;

  private:
    zrdao::detail::KeptConnection& m_connection;
};

// A read transaction for the statements of one lookup, so that they read one
// snapshot of the file and take its lock once: begun when the connection is
// in none, and then ended when it goes. Without it, tag-lookups.sh's
// material.id lines took 2.12x the floor against 1.46x (bench/README.md).
class LookupRead {
  public:
    explicit LookupRead(zrdao::detail::KeptConnection& connection)
        : m_connection(connection), m_began(sqlite3_get_autocommit(connection.handle()) != 0) {
        if (m_began) {
            m_connection.beginSharedRead();
        }
    }
    ~LookupRead() {
        if (m_began) {
            m_connection.endSharedRead();
        }
    }
    LookupRead(const LookupRead&) = delete;
    LookupRead& operator=(const LookupRead&) = delete;

  private:
    zrdao::detail::KeptConnection& m_connection;
    bool m_began;
};

// The statements of a lookup through the name index, kept by the
// connection: all null unless the query is one of the layout's own and all
// three could be made.
struct NameFinders {
    sqlite3_stmt* byName = nullptr;        // nameFinderSql
    sqlite3_stmt* byRowid = nullptr;       // rowFinderSql
    sqlite3_stmt* nonTextNames = nullptr;  // kNonTextNameSql
};

NameFinders nameFinders(zrdao::detail::KeptConnection& connection, const std::string& queryName,
                        const std::string& queryText) {
    const std::string byName = zrdao::detail::nameFinderSql(queryName, queryText);
    if (byName.empty()) {
        return {};
    }
    NameFinders finders{
        connection.statement(byName),
        connection.statement(zrdao::detail::rowFinderSql(queryName, queryText)),
        connection.statement(zrdao::detail::kNonTextNameSql),
    };
    const bool all =
        finders.byName != nullptr && finders.byRowid != nullptr && finders.nonTextNames != nullptr;
    return all ? finders : NameFinders{};
}

// Steps `rowFinder` (rowFinderSql) on the rows before `before` whose names
// fold to `folded` beyond what the name index matches, in rowid order, up to
// the first that it yields; true when it stands on that row.
bool stepToFoldingBeyondIndex(zrdao::detail::KeptConnection& connection, sqlite3_stmt* rowFinder,
                              const std::string& folded, sqlite3_int64 before) {
    std::vector<sqlite3_int64> rowids;
    if (!connection.foldedNames().rowidsFoldingTo(connection, folded, rowids)) {
        throwEngineError(connection.handle());
    }
    for (std::size_t i = 0; i < rowids.size() && rowids[i] < before; ++i) {
        sqlite3_reset(rowFinder);
        sqlite3_bind_int64(rowFinder, 1, rowids[i]);
        const int rc = sqlite3_step(rowFinder);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc != SQLITE_DONE) {
            throwEngineError(connection.handle());
        }
    }
    return false;
}

[[noreturn]] void throwQueryNotFound(const std::string& name) {
    AfxThrowDaoException(
        ZRDAO_ERR_QUERY_NOT_FOUND,
        CString("The database engine cannot find the input table or query '" + name +
                "'. Make sure it exists and that its name is spelled "
                "correctly."));
}

// The text of the stored query `name`; throws when the database stores none.
std::string storedQueryText(sqlite3* db, const std::string& name) {
    sqlite3_stmt* statement = nullptr;
    std::string text;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT QueryText FROM StoredQueries WHERE Name = ?1", -1,
                           &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, name.data(), static_cast<int>(name.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* value = sqlite3_column_text(statement, 0);
            found = value != nullptr;
            text = found ? reinterpret_cast<const char*>(value) : "";
        }
    }
    sqlite3_finalize(statement);
    if (!found) {
        throwQueryNotFound(name);
    }
    return text;
}

// The stored query, prepared: one statement that only reads.
sqlite3_stmt* prepareStoredQuery(sqlite3* db, const std::string& name, const std::string& text) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &statement, &tail) !=
        SQLITE_OK) {
        throwEngineError(db);
    }
    const bool single =
        tail == nullptr || trimmed(tail).find_first_not_of(';') == std::string::npos;
    if (statement == nullptr || !single || !sqlite3_stmt_readonly(statement)) {
        sqlite3_finalize(statement);
        AfxThrowDaoException(
            ZRDAO_ERR_INVALID_SQL,
            CString("The stored query '" + name + "' is not a single statement that only reads."));
    }
    return statement;
}

// The stored query `name` of the connection, prepared, and its text in
// `text`: the statement kept from an earlier use when nothing may have
// changed it since the connection was last checked, or when the text read
// now is the one it was prepared from. Throws as storedQueryText and
// prepareStoredQuery do.
sqlite3_stmt* storedStatement(zrdao::detail::KeptConnection& connection, const std::string& name,
                              std::string& text) {
    zrdao::detail::KeptConnection::StoredQuery& kept = connection.storedQuery(name);
    if (kept.statement != nullptr && kept.checkedAt == connection.checkCount()) {
        text = kept.text;
        return kept.statement;
    }
    text = storedQueryText(connection.handle(), name);
    if (kept.statement == nullptr || kept.text != text) {
        sqlite3_finalize(kept.statement);
        kept.statement = nullptr;
        kept.statement = prepareStoredQuery(connection.handle(), name, text);
        kept.text = text;
    }
    kept.checkedAt = connection.checkCount();
    return kept.statement;
}

void readCell(sqlite3_stmt* statement, const Binding& binding, Cell& cell) {
    const int column = binding.column;
    cell.isNull = sqlite3_column_type(statement, column) == SQLITE_NULL;
    if (cell.isNull) {
        return;
    }
    switch (binding.kind) {
        case CDaoFieldExchange::textValue: {
            const unsigned char* text = sqlite3_column_text(statement, column);
            cell.text.assign(reinterpret_cast<const char*>(text),
                             static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
            break;
        }
        case CDaoFieldExchange::doubleValue:
            cell.real = sqlite3_column_double(statement, column);
            break;
        case CDaoFieldExchange::longValue:
            cell.integer = static_cast<long>(sqlite3_column_int64(statement, column));
            break;
    }
}

void storeCell(const Cell& cell, const Binding& binding) {
    switch (binding.kind) {
        case CDaoFieldExchange::textValue:
            *static_cast<CString*>(binding.value) = cell.isNull ? CString() : CString(cell.text);
            break;
        case CDaoFieldExchange::doubleValue:
            *static_cast<double*>(binding.value) = cell.isNull ? 0.0 : cell.real;
            break;
        case CDaoFieldExchange::longValue:
            *static_cast<long*>(binding.value) = cell.isNull ? 0 : cell.integer;
            break;
    }
}

void bindParameter(sqlite3_stmt* statement, int index, const Binding& binding) {
    switch (binding.kind) {
        case CDaoFieldExchange::textValue: {
            const CString& text = *static_cast<const CString*>(binding.value);
            sqlite3_bind_text(statement, index, text.GetString(), text.GetLength(),
                              SQLITE_TRANSIENT);
            break;
        }
        case CDaoFieldExchange::doubleValue:
            sqlite3_bind_double(statement, index, *static_cast<const double*>(binding.value));
            break;
        case CDaoFieldExchange::longValue:
            sqlite3_bind_int64(statement, index, *static_cast<const long*>(binding.value));
            break;
    }
}

// Gives each bound column the first column of the statement with its name,
// without regard to ASCII case; throws when a bound column has none. The
// names are read once, and only those of the binding's length compared.
void matchColumns(sqlite3_stmt* statement, std::vector<Binding>& columns) {
    const int columnCount = sqlite3_column_count(statement);
    std::vector<std::string_view> names(static_cast<std::size_t>(columnCount));
    for (int column = 0; column < columnCount; ++column) {
        const char* name = sqlite3_column_name(statement, column);
        names[static_cast<std::size_t>(column)] = name != nullptr ? name : std::string_view();
    }
    for (Binding& binding : columns) {
        for (std::size_t column = 0; column < names.size() && binding.column < 0; ++column) {
            if (names[column].size() == binding.name.size() &&
                equalNoCase(binding.name, names[column].data())) {
                binding.column = static_cast<int>(column);
            }
        }
        if (binding.column < 0) {
            AfxThrowDaoException(ZRDAO_ERR_ITEM_NOT_FOUND, "Item not found in this collection.");
        }
    }
}

}  // namespace

// The row a positioned open or requery looks for.
struct CDaoRecordset::Match {
    const CString* field;
    CString text;
};

struct CDaoRecordset::Rows {
    Rows() = default;
    ~Rows() { releaseStatements(); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    // The statements belong to the connection, which keeps them prepared.
    void releaseStatements() {
        for (sqlite3_stmt* kept : {statement, finder, rowFinder, nonTextNames}) {
            if (kept != nullptr) {
                sqlite3_reset(kept);
                sqlite3_clear_bindings(kept);
            }
        }
        statement = finder = rowFinder = nonTextNames = nullptr;
    }

    // Adds the current row of `row` (a statement yielding the bound columns)
    // after the rows read so far.
    void appendRow(sqlite3_stmt* row) {
        const std::size_t first = cells.size();
        cells.resize(first + columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            readCell(row, columns[i], cells[first + i]);
        }
        ++rowCount;
    }

    // Back to the state of a closed recordset. The bindings' lists keep their
    // room for the next open; the rows' values are freed.
    void reset() {
        releaseStatements();
        queryName.clear();
        queryText.clear();
        finderTried = false;
        pending.reset();
        columns.clear();
        params.clear();
        parameterBindings.clear();
        std::vector<Cell>().swap(cells);
        rowCount = 0;
        current = 0;
        open = false;
    }

    sqlite3_stmt* statement = nullptr;
    std::string queryName;
    std::string queryText;
    // The statements that find a row by name through the index, prepared at
    // the first positioned fetch and kept while the recordset is open; null
    // when the query is not one the layout defines.
    sqlite3_stmt* finder = nullptr;
    sqlite3_stmt* rowFinder = nullptr;
    sqlite3_stmt* nonTextNames = nullptr;
    bool finderTried = false;
    // Set while the rows hold only the row that a find reached through the
    // index: MoveNext reads them all first.
    std::unique_ptr<Match> pending;
    std::vector<Binding> columns;
    std::vector<Binding> params;
    // For each parameter of the statement (index - 1), its binding in params.
    std::vector<std::size_t> parameterBindings;
    std::vector<Cell> cells;
    std::size_t rowCount = 0;
    std::size_t current = 0;
    bool open = false;
};

const CRuntimeClass CDaoRecordset::classCDaoRecordset = {"CDaoRecordset", nullptr};

void CDaoFieldExchange::exchange(const char* name, ValueKind kind, void* value) {
    if (m_prs == nullptr || name == nullptr) {
        return;
    }
    std::vector<Binding>* bindings = m_nFieldType == outputColumn ? &m_prs->m_rows->columns
                                     : m_nFieldType == param      ? &m_prs->m_rows->params
                                                                  : nullptr;
    if (bindings != nullptr) {
        bindings->push_back(Binding{withoutBrackets(name), kind, value});
    }
}

void DFX_Text(CDaoFieldExchange* pFX, LPCTSTR name, CString& value, int /*preAllocSize*/,
              DWORD /*bindOptions*/) {
    pFX->exchange(name, CDaoFieldExchange::textValue, &value);
}

void DFX_Double(CDaoFieldExchange* pFX, LPCTSTR name, double& value, DWORD /*bindOptions*/) {
    pFX->exchange(name, CDaoFieldExchange::doubleValue, &value);
}

void DFX_Long(CDaoFieldExchange* pFX, LPCTSTR name, long& value, DWORD /*bindOptions*/) {
    pFX->exchange(name, CDaoFieldExchange::longValue, &value);
}

CDaoRecordset::CDaoRecordset(CDaoDatabase* database)
    : m_pDatabase(database), m_rows(std::make_unique<Rows>()) {}

CDaoRecordset::~CDaoRecordset() {
    CDaoRecordset::Close();
}

const CRuntimeClass* CDaoRecordset::GetRuntimeClass() const {
    return &classCDaoRecordset;
}

CString CDaoRecordset::GetDefaultDBName() {
    return CString();
}

CString CDaoRecordset::GetDefaultSQL() {
    return CString();
}

void CDaoRecordset::DoFieldExchange(CDaoFieldExchange* /*pFX*/) {}

void CDaoRecordset::Open(int /*openType*/, LPCTSTR sql, int /*options*/) {
    Close();
    if (m_pDatabase == nullptr) {
        auto database = std::make_unique<CDaoDatabase>();
        database->Open(GetDefaultDBName());
        m_pDatabase = database.release();
        m_ownsDatabase = true;
    }
    const CString query = sql != nullptr && *sql != '\0' ? CString(sql) : GetDefaultSQL();
    try {
        openOn(query, nullptr);
    } catch (CDaoException*) {
        Close();
        throw;
    }
}

void CDaoRecordset::OpenAtFirstMatch(int openType, LPCTSTR sql, const CString* field,
                                     const CString& text) {
    const Match match{field, text};
    Close();
    if (m_pDatabase == nullptr) {
        CDaoRecordset::Open(openType, sql);
        walkToMatch(match);
        return;
    }
    const CString query = sql != nullptr && *sql != '\0' ? CString(sql) : GetDefaultSQL();
    try {
        openOn(query, &match);
    } catch (CDaoException*) {
        Close();
        throw;
    }
}

void CDaoRecordset::openOn(const CString& queryText, const Match* match) {
    if (!m_pDatabase->IsOpen()) {
        AfxThrowDaoException(ZRDAO_ERR_NOT_OPEN, "Object invalid or no longer set.");
    }
    const SharedReadEnd endOfSharedRead(m_pDatabase->connection());
    const std::string name = withoutBrackets(trimmed(queryText.str()));
    if (name.empty()) {
        AfxThrowDaoException(ZRDAO_ERR_INVALID_SQL,
                             "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', "
                             "'SELECT', or 'UPDATE'.");
    }
    Rows& rows = *m_rows;
    rows.queryName = name;
    rows.statement = storedStatement(m_pDatabase->connection(), name, rows.queryText);

    CDaoFieldExchange exchange(this);
    DoFieldExchange(&exchange);
    if (rows.columns.size() != m_nFields || rows.params.size() != m_nParams) {
        AfxThrowDaoException(ZRDAO_ERR_ENGINE,
                             "The recordset binds other numbers of fields and parameters than "
                             "it declares.");
    }

    matchColumns(rows.statement, rows.columns);

    const int parameterCount = sqlite3_bind_parameter_count(rows.statement);
    int unbound = 0;
    for (int index = 1; index <= parameterCount; ++index) {
        const char* sqlName = sqlite3_bind_parameter_name(rows.statement, index);
        std::size_t found = rows.params.size();
        for (std::size_t i = 0; sqlName != nullptr && i < rows.params.size(); ++i) {
            if (equalNoCase(rows.params[i].name, sqlName + 1)) {
                found = i;
                break;
            }
        }
        unbound += found == rows.params.size() ? 1 : 0;
        rows.parameterBindings.push_back(found);
    }
    if (unbound > 0) {
        AfxThrowDaoException(ZRDAO_ERR_TOO_FEW_PARAMETERS, CString("Too few parameters. Expected " +
                                                                   std::to_string(unbound) + "."));
    }

    if (match != nullptr) {
        fetchFirstMatch(*match);
    } else {
        fetchRows();
    }
    rows.open = true;
    m_pDatabase->attach(this);
}

void CDaoRecordset::fetchRows() {
    Rows& rows = *m_rows;
    rows.pending.reset();
    rows.cells.clear();
    rows.rowCount = 0;
    rows.current = 0;
    for (std::size_t i = 0; i < rows.parameterBindings.size(); ++i) {
        bindParameter(rows.statement, static_cast<int>(i + 1),
                      rows.params[rows.parameterBindings[i]]);
    }
    const QueryWorkLimit limit(m_pDatabase->handle());
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(rows.statement)) == SQLITE_ROW) {
        rows.appendRow(rows.statement);
    }
    sqlite3_reset(rows.statement);
    if (rc != SQLITE_DONE) {
        rows.cells.clear();
        rows.rowCount = 0;
        limit.throwStepError(rc, rows.queryName);
    }
    loadCurrentRow();
}

void CDaoRecordset::fetchFirstMatch(const Match& match) {
    if (!findThroughIndex(match)) {
        fetchRows();
        walkToMatch(match);
    }
}

// Whether the query is one whose order the layout defines, run for every
// material, and the name index can answer for it: then positions on the
// first row of that name, or on none, and answers true.
bool CDaoRecordset::findThroughIndex(const Match& match) {
    Rows& rows = *m_rows;
    const bool everyMaterial = rows.params.size() == 1 &&
                               rows.params[0].kind == CDaoFieldExchange::longValue &&
                               equalNoCase(rows.params[0].name, "pMaterialID") &&
                               *static_cast<const long*>(rows.params[0].value) == -1;
    const Binding* column = nullptr;
    for (const Binding& binding : rows.columns) {
        column = binding.value == match.field ? &binding : column;
    }
    if (!everyMaterial || column == nullptr || !equalNoCase(column->name, "MaterialName")) {
        return false;
    }
    sqlite3* db = m_pDatabase->handle();
    zrdao::detail::KeptConnection& connection = m_pDatabase->connection();
    if (!rows.finderTried) {
        rows.finderTried = true;
        const NameFinders finders = nameFinders(connection, rows.queryName, rows.queryText);
        rows.finder = finders.byName;
        rows.rowFinder = finders.byRowid;
        rows.nonTextNames = finders.nonTextNames;
    }
    if (rows.finder == nullptr) {
        return false;
    }
    const LookupRead oneSnapshot(connection);
    // The lookup compares C strings, which end at a zero character. A name
    // whose folding does no more than ASCII's equals the tag exactly when
    // NOCASE finds it equal to the folded tag.
    const std::string folded = zrtext::foldedCase(match.text.GetString());
    sqlite3_bind_text(rows.finder, 1, folded.data(), static_cast<int>(folded.size()),
                      SQLITE_TRANSIENT);
    rows.cells.clear();
    rows.rowCount = 0;
    rows.current = 0;
    const QueryWorkLimit limit(db);
    const int rc = sqlite3_step(rows.finder);
    sqlite3_int64 foundRowid = std::numeric_limits<sqlite3_int64>::max();
    if (rc == SQLITE_ROW) {
        rows.appendRow(rows.finder);
        foundRowid = sqlite3_column_int64(rows.finder, sqlite3_column_count(rows.finder) - 1);
    }
    sqlite3_reset(rows.finder);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        limit.throwStepError(rc, rows.queryName);
    }
    if (rc == SQLITE_DONE) {
        // No row: no such name, or a name stored as a blob, which compares
        // with a tag only as the C library reads it, row by row.
        const int nonText = sqlite3_step(rows.nonTextNames);
        sqlite3_reset(rows.nonTextNames);
        if (nonText == SQLITE_ROW) {
            return false;
        }
        if (nonText != SQLITE_DONE) {
            throwEngineError(db);
        }
    }
    // A name that folds beyond what the index matches, before the row found,
    // comes first.
    if (stepToFoldingBeyondIndex(connection, rows.rowFinder, folded, foundRowid)) {
        rows.cells.clear();
        rows.rowCount = 0;
        rows.appendRow(rows.rowFinder);
    }
    sqlite3_reset(rows.rowFinder);
    if (rows.rowCount > 0) {
        rows.pending = std::make_unique<Match>(match);
    }
    loadCurrentRow();
    return true;
}

void CDaoRecordset::walkToMatch(const Match& match) {
    Rows& rows = *m_rows;
    for (; !IsEOF(); ++rows.current) {
        loadCurrentRow();
        if (zrtext::equalFoldingCase(match.text.GetString(),
                                     IsFieldNull(match.field) ? "" : match.field->GetString())) {
            return;
        }
    }
}

void CDaoRecordset::RequeryAtFirstMatch(const CString* field, const CString& text) {
    if (!IsOpen()) {
        AfxThrowDaoException(ZRDAO_ERR_NOT_OPEN, "Object invalid or no longer set.");
    }
    fetchFirstMatch(Match{field, text});
}

void CDaoRecordset::loadCurrentRow() {
    const Rows& rows = *m_rows;
    if (rows.current >= rows.rowCount) {
        return;
    }
    const Cell* cell = &rows.cells[rows.current * rows.columns.size()];
    for (const Binding& binding : rows.columns) {
        storeCell(*cell++, binding);
    }
}

void CDaoRecordset::Requery() {
    if (!IsOpen()) {
        AfxThrowDaoException(ZRDAO_ERR_NOT_OPEN, "Object invalid or no longer set.");
    }
    fetchRows();
}

void CDaoRecordset::Close() {
    if (m_rows->open && m_pDatabase != nullptr) {
        m_pDatabase->detach(this);
    }
    m_rows->reset();
    if (m_ownsDatabase) {
        delete m_pDatabase;
        m_pDatabase = nullptr;
        m_ownsDatabase = false;
    }
}

BOOL CDaoRecordset::IsOpen() const {
    return m_rows->open ? TRUE : FALSE;
}

BOOL CDaoRecordset::IsEOF() const {
    return m_rows->current >= m_rows->rowCount ? TRUE : FALSE;
}

void CDaoRecordset::MoveNext() {
    if (IsEOF()) {
        AfxThrowDaoException(ZRDAO_ERR_NO_CURRENT_RECORD, "No current record.");
    }
    if (m_rows->pending) {
        // Only the found row is at hand: read them all, back to where it was.
        const Match match = *m_rows->pending;
        fetchRows();
        walkToMatch(match);
    }
    ++m_rows->current;
    loadCurrentRow();
}

BOOL CDaoRecordset::IsFieldNull(const void* field) const {
    const Rows& rows = *m_rows;
    for (std::size_t i = 0; i < rows.columns.size(); ++i) {
        if (rows.columns[i].value == field) {
            if (rows.current >= rows.rowCount) {
                return TRUE;
            }
            return rows.cells[rows.current * rows.columns.size() + i].isNull ? TRUE : FALSE;
        }
    }
    return FALSE;
}
