// SPDX-License-Identifier: Apache-2.0
#include "dataio/ModelDump.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>

#include "dataio/ModelCopy.h"
#include "dataio/ModelSchema.h"
#include "dataio/ModelSource.h"
#include "dataio/PgConnection.h"
#include "dataio/PgStore.h"
#include "dataio/SqliteConnection.h"
#include "files/FileSafety.h"

namespace zrdataio {

namespace {

using sqlite::Connection;

// Written by dumpTables and required by readDump, which takes a dump without it as cut short. It
// cannot be mistaken for a record, since a bare end is not a value.
constexpr const char* kEndLine = "end";
// Tells a table's line from a record: no form of a value starts with a t.
constexpr const char* kTablePrefix = "table ";

void setError(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

// Finalizes the statement when its owner leaves scope, on early returns too. The owner must go
// before the connection is closed.
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using OwnedStatement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// A statement of SQL made here from the names of modelTables(), never from
// caller text; null when it cannot be prepared.
OwnedStatement prepare(Connection& connection, const std::string& sql) {
    // Stays null when the prepare fails, which the callers test for before they ask lastError()
    // for the reason.
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection.handle(), sql.c_str(), static_cast<int>(sql.size()), &statement,
                       nullptr);
    return OwnedStatement(statement);
}

// "a, b, c" of the first `count` columns (all when count is past the end).
std::string columnList(const ModelTable& table, std::size_t count = SIZE_MAX) {
    std::string list;
    for (std::size_t i = 0; i < table.columns.size() && i < count; ++i) {
        list += (i == 0 ? "" : ", ") + std::string(table.columns[i]);
    }
    return list;
}

// For a table t of columns a and b this gives "table t (a, b)". dumpTable writes it and
// readTableLine compares with it, so both sides agree on the columns and their order.
std::string tableLine(const ModelTable& table) {
    return kTablePrefix + std::string(table.name) + " (" + columnList(table) + ")";
}

// ---- Writing --------------------------------------------------------------

bool needsEscape(unsigned char byte) {
    // Bytes below 0x20 include the newline, which would end the record's line if it stood raw in a
    // text. Bytes from 0x80 up are not escaped, so UTF-8 stays readable. readText uses the same
    // test to refuse raw control bytes.
    return byte < 0x20 || byte == 0x7f || byte == '"' || byte == '\\';
}

void appendHexByte(std::string& out, unsigned char byte) {
    static const char kDigits[] = "0123456789abcdef";
    // The high half comes first: 0x1f splits into 1 and 15 and gives 1f.
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0f];
}

void appendQuotedText(std::string& out, const char* bytes, std::size_t size) {
    out += '"';
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Tested first, because needsEscape is true for these two as well and would give them the
        // longer \x form.
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (needsEscape(byte)) {
            out += "\\x";
            appendHexByte(out, byte);
        } else {
            out += static_cast<char>(byte);
        }
    }
    out += '"';
}

// The shortest text that reads back as the same double, always with a
// point, an exponent or "inf" so that it never reads as an integer.
void appendReal(std::string& out, double value) {
    char buffer[64];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string text(buffer, written.ptr);
    out += text;
    // to_chars writes 1.0 as 1, which becomes 1.0 again here, while 0.5, 1e+30 and inf already
    // hold one of the three marks. Without the ending readWord would load the real as an integer.
    if (text.find_first_of(".en") == std::string::npos) {
        out += ".0";
    }
}

// The storage class of each value picks its form, so the integer 5, the real 5.0, the text "5" and
// the blob x'35' are four different words in the dump.
void appendValue(std::string& out, sqlite3_stmt* row, int column) {
    switch (sqlite3_column_type(row, column)) {
        case SQLITE_INTEGER:
            out += std::to_string(sqlite3_column_int64(row, column));
            break;
        case SQLITE_FLOAT:
            appendReal(out, sqlite3_column_double(row, column));
            break;
        case SQLITE_TEXT:
            appendQuotedText(out, reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                             static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
            break;
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(row, column));
            // The prefix keeps a blob apart from a text of the same bytes. An empty blob runs
            // through no loop and gives x'', which is not NULL.
            out += "x'";
            for (int i = 0; i < sqlite3_column_bytes(row, column); ++i) {
                appendHexByte(out, bytes[i]);
            }
            out += "'";
            break;
        }
        default:
            out += "NULL";
    }
}

// Whether the store holds the table, in `holds`; false, with the reason in
// `error`, when that cannot be read (a table left out of a dump for a failed
// read would be lost on the way through it).
bool findTable(Connection& connection, const ModelTable& table, bool& holds, std::string* error) {
    OwnedStatement query =
        prepare(connection, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!query) {
        setError(error, connection.lastError());
        return false;
    }
    // SQLITE_STATIC makes SQLite use the name without a copy; it belongs to modelTables() and
    // outlives the query.
    sqlite3_bind_text(query.get(), 1, table.name, -1, SQLITE_STATIC);
    const int code = sqlite3_step(query.get());
    if (code != SQLITE_ROW && code != SQLITE_DONE) {
        setError(error, connection.readFailure(code).message());
        return false;
    }
    holds = code == SQLITE_ROW;
    return true;
}

// Why the stored table's columns are not those the dump writes, or empty: a
// column the dump does not know would be lost on the way through it.
std::string columnsFault(Connection& connection, const ModelTable& table) {
    OwnedStatement query = prepare(connection, "SELECT name FROM pragma_table_info(?1)");
    if (!query) {
        return connection.lastError();
    }
    sqlite3_bind_text(query.get(), 1, table.name, -1, SQLITE_STATIC);
    // Compared as sets, so a stored table whose columns stand in another order passes: the SELECT
    // of the dump names each column.
    std::set<std::string> stored;
    int code = sqlite3_step(query.get());
    for (; code == SQLITE_ROW; code = sqlite3_step(query.get())) {
        stored.insert(reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0)));
    }
    // A read that broke off leaves stored too short, and the comparison below would then blame the
    // table's columns for it.
    if (code != SQLITE_DONE) {
        return connection.readFailure(code).message();
    }
    const std::set<std::string> known(table.columns.begin(), table.columns.end());
    if (stored == known) {
        return {};
    }
    return std::string("table ") + table.name + " has the columns of another version of the " +
           "store; a dump writes (" + columnList(table) + ")";
}

// Appends the rows of one table, of `steps` only when given and the table is
// keyed by step.
bool dumpTable(Connection& connection, const ModelTable& table, const std::vector<long>& steps,
               std::string& out, std::string* error) {
    // A WHERE needs both a table keyed by step and a choice of steps; in any other case one pass
    // reads the whole table.
    const bool someSteps = table.byStep && !steps.empty();
    const std::string sql = "SELECT " + columnList(table) + " FROM " + table.name +
                            (someSteps ? " WHERE step_id = ?1" : "") + " ORDER BY " +
                            columnList(table, table.keyColumns);
    OwnedStatement query = prepare(connection, sql);
    if (!query) {
        setError(error, connection.lastError());
        return false;
    }
    // Written before the first row is known, so a table without rows still has its line in the
    // dump.
    out += "\n" + tableLine(table) + "\n";
    const int columns = static_cast<int>(table.columns.size());
    // One element makes one pass. Its 0 selects no step: the statement then has no ?1, and the
    // bind below has no effect.
    const std::vector<long> all{0};
    for (const long step : someSteps ? steps : all) {
        // A statement that has been stepped must be reset before it takes a new binding, here the
        // next step's number.
        sqlite3_reset(query.get());
        sqlite3_bind_int64(query.get(), 1, step);
        int code = sqlite3_step(query.get());
        for (; code == SQLITE_ROW; code = sqlite3_step(query.get())) {
            for (int column = 0; column < columns; ++column) {
                out += column == 0 ? "" : " ";
                appendValue(out, query.get(), column);
            }
            out += "\n";
        }
        if (code != SQLITE_DONE) {
            setError(error, connection.readFailure(code).message());
            return false;
        }
    }
    return true;
}

// Builds the dump in out and assigns text only at the end, so a failure in a later table leaves
// the caller's text as it was. When steps are given, the tables not keyed by step are left out.
bool dumpTables(Connection& connection, const std::vector<long>& steps, std::string& text,
                std::string* error) {
    std::string out = std::string(kModelDumpHeader) + "\n";
    for (const ModelTable& table : modelTables()) {
        if (!steps.empty() && !table.byStep) {
            continue;
        }
        bool holds = false;
        if (!findTable(connection, table, holds, error)) {
            return false;
        }
        if (!holds) {
            continue;
        }
        const std::string fault = columnsFault(connection, table);
        if (!fault.empty()) {
            setError(error, fault);
            return false;
        }
        if (!dumpTable(connection, table, steps, out, error)) {
            return false;
        }
    }
    text = out + "\n" + kEndLine + "\n";
    return true;
}

// ---- Reading --------------------------------------------------------------

struct Value {
    // Says which of the fields below counts. The others may hold leftovers: reading 1.5 first puts
    // 1 into integer, then 1.5 into real.
    int kind = SQLITE_NULL;  // SQLite's storage class
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;  // text or blob
};

struct Record {
    // Kept so that a record the store refuses long after parsing can still be reported by its
    // line.
    long line = 0;
    std::vector<Value> values;
};

// The records of every table of the dump, by the table's place in
// modelTables(); a table the dump leaves out has none.
using DumpRecords = std::vector<std::vector<Record>>;

// One line of the dump being read, with the place of the next byte.
class LineCursor {
  public:
    // Holds references to the line and the fault, so both must outlive the cursor.
    LineCursor(const std::string& text, long line, DumpLoadFault& fault)
        : m_text(text), m_line(line), m_fault(fault) {}

    bool atEnd() const { return m_at >= m_text.size(); }
    // The zero given at the end matches none of the characters the readers look for. A zero byte
    // inside the line looks the same, so the loops ask atEnd() instead.
    char peek() const { return atEnd() ? '\0' : m_text[m_at]; }
    std::size_t at() const { return m_at; }
    const std::string& text() const { return m_text; }
    void skip(std::size_t count) { m_at += count; }

    // Records a fault at the byte `at` (from 0) of the line; always false.
    bool fail(const std::string& reason, std::size_t at) const {
        m_fault = {m_line, static_cast<long>(at) + 1, reason};
        return false;
    }
    bool fail(const std::string& reason) const { return fail(reason, m_at); }

  private:
    const std::string& m_text;
    long m_line;
    std::size_t m_at = 0;
    DumpLoadFault& m_fault;
};

// Takes upper case too, though appendHexByte writes lower case only; -1 marks a character that is
// no hex digit.
int hexDigit(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

// Two hex digits at the cursor, as one byte.
bool readHexByte(LineCursor& cursor, std::string& out) {
    const std::string& text = cursor.text();
    const std::size_t at = cursor.at();
    // Each digit is looked up only if the line reaches it, so a line that ends after one digit
    // fails below instead of being read past its end.
    const int high = at < text.size() ? hexDigit(text[at]) : -1;
    const int low = at + 1 < text.size() ? hexDigit(text[at + 1]) : -1;
    if (high < 0 || low < 0) {
        return cursor.fail("two hex digits must follow \\x");
    }
    // The digits 4 and 1 give 4 * 16 + 1 = 65, the byte A. The cursor moves only now, so a fault
    // above points at the place of the first digit.
    out += static_cast<char>(high * 16 + low);
    cursor.skip(2);
    return true;
}

bool readEscape(LineCursor& cursor, std::string& out) {
    // The backslash is already behind the cursor. At the end of the line peek() gives zero, which
    // fits no case and ends in the fault.
    const char escaped = cursor.peek();
    if (escaped == '"' || escaped == '\\') {
        out += escaped;
        cursor.skip(1);
        return true;
    }
    if (escaped == 'x') {
        cursor.skip(1);
        return readHexByte(cursor, out);
    }
    return cursor.fail("a backslash in a text is followed by \\, \" or x and two hex digits");
}

bool readText(LineCursor& cursor, Value& value) {
    // Kept for the fault at the end: an unclosed text is reported where it opens, since the end of
    // the line says nothing about its cause.
    const std::size_t opening = cursor.at();
    cursor.skip(1);
    value.kind = SQLITE_TEXT;
    while (!cursor.atEnd()) {
        const auto byte = static_cast<unsigned char>(cursor.peek());
        if (byte == '"') {
            cursor.skip(1);
            return true;
        }
        if (byte == '\\') {
            cursor.skip(1);
            if (!readEscape(cursor, value.bytes)) {
                return false;
            }
        } else if (needsEscape(byte)) {
            return cursor.fail("a control byte in a text is written as \\x and two hex digits");
        } else {
            value.bytes += static_cast<char>(byte);
            cursor.skip(1);
        }
    }
    return cursor.fail("the text that starts here is not closed by a quote", opening);
}

bool readBlob(LineCursor& cursor, Value& value) {
    const std::size_t opening = cursor.at();
    // Steps over the x and the quote, both of which readValue has checked.
    cursor.skip(2);
    value.kind = SQLITE_BLOB;
    while (!cursor.atEnd() && cursor.peek() != '\'') {
        if (!readHexByte(cursor, value.bytes)) {
            // Replaces the message of readHexByte, which speaks of \x; the place stays the same.
            // In x'abc' the pair ab is read and the fault points at c.
            return cursor.fail("a blob holds pairs of hex digits");
        }
    }
    if (cursor.atEnd()) {
        return cursor.fail("the blob that starts here is not closed by a quote", opening);
    }
    cursor.skip(1);
    return true;
}

// NULL, an integer of 64 bits or a real (with a point, an exponent or as
// "inf"), up to the next space.
bool readWord(LineCursor& cursor, Value& value) {
    const std::string& text = cursor.text();
    const std::size_t start = cursor.at();
    // Without a further space find gives npos, which min turns into the end of the line.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string word = text.substr(start, end - start);
    const char* first = text.data() + start;
    const char* last = text.data() + end;
    cursor.skip(end - start);
    if (word == "NULL") {
        value.kind = SQLITE_NULL;
        return true;
    }
    const std::from_chars_result integer = std::from_chars(first, last, value.integer);
    // The number must fill the word: 12 passes, while 1.5 stops at its point and goes on to the
    // test for a real. 9223372036854775808 is one past the range and fails by its ec.
    if (!word.empty() && integer.ptr == last && integer.ec == std::errc()) {
        value.kind = SQLITE_INTEGER;
        return true;
    }
    const std::from_chars_result real = std::from_chars(first, last, value.real);
    // A real must show a mark of one, so an integer too large for 64 bits is refused rather than
    // rounded to a double. The infinities hold none of the marks and are named one by one.
    const bool realWord =
        word.find_first_of(".eE") != std::string::npos || word == "inf" || word == "-inf";
    // from_chars also reads forms of nan, and nan(e) would pass the test for marks, hence isnan. A
    // number beyond the range of a double, such as 1e999, fails by its ec.
    if (realWord && real.ptr == last && real.ec == std::errc() && !std::isnan(value.real)) {
        value.kind = SQLITE_FLOAT;
        return true;
    }
    return cursor.fail(
        "not a value: a value is NULL, an integer of 64 bits, a real, a \"text\" "
        "or a blob x'...'",
        start);
}

bool readValue(LineCursor& cursor, Value& value) {
    if (cursor.peek() == '"') {
        return readText(cursor, value);
    }
    // The x alone is not enough; without the quote after it the word goes to readWord, which
    // reports it.
    if (cursor.peek() == 'x' && cursor.at() + 1 < cursor.text().size() &&
        cursor.text()[cursor.at() + 1] == '\'') {
        return readBlob(cursor, value);
    }
    return readWord(cursor, value);
}

// One record line: the table's values, one space between each two.
bool readRecord(LineCursor& cursor, const ModelTable& table, Record& record) {
    while (true) {
        // Tested before each value, so a line that is too long fails at the first extra value and
        // the record never outgrows the table's columns.
        if (record.values.size() == table.columns.size()) {
            return cursor.fail("table " + std::string(table.name) + " has " +
                               std::to_string(table.columns.size()) + " columns; this is one more");
        }
        record.values.emplace_back();
        if (!readValue(cursor, record.values.back())) {
            return false;
        }
        if (cursor.atEnd()) {
            break;
        }
        // Only a text or a blob can end at another byte, as in "a""b"; readWord runs up to the
        // next space.
        if (cursor.peek() != ' ') {
            return cursor.fail("one space comes between two values");
        }
        // A space at the end of the line leads to one more round, which fails as a column too many
        // or as an empty word.
        cursor.skip(1);
    }
    if (record.values.size() < table.columns.size()) {
        return cursor.fail("table " + std::string(table.name) + " has " +
                           std::to_string(table.columns.size()) + " columns; the line gives " +
                           std::to_string(record.values.size()));
    }
    return true;
}

// A "table NAME (COLUMNS)" line: the place of the table in modelTables().
bool readTableLine(LineCursor& cursor, const std::vector<bool>& seen, std::size_t& index) {
    const std::string& text = cursor.text();
    // The prefix has 6 bytes, so the name starts at byte 6 and runs to the next space.
    const std::size_t nameAt = std::string(kTablePrefix).size();
    const std::size_t nameEnd = std::min(text.find(' ', nameAt), text.size());
    const std::string name = text.substr(nameAt, nameEnd - nameAt);
    const std::vector<ModelTable>& tables = modelTables();
    // The loop's own test does the search; index ends as tables.size() when no name fits.
    for (index = 0; index < tables.size() && name != tables[index].name; ++index) {
    }
    if (index == tables.size()) {
        return cursor.fail("a model store has no table of this name", nameAt);
    }
    // The whole line must match, the order of the columns included, because readRecord and
    // insertRecords give values to columns by position alone.
    if (text != tableLine(tables[index])) {
        return cursor.fail("the table's line is \"" + tableLine(tables[index]) + "\"", nameEnd);
    }
    if (seen[index]) {
        return cursor.fail("the table comes a second time", nameAt);
    }
    return true;
}

// The records of a dump, or false with the first fault.
bool readDump(const std::string& text, DumpRecords& records, DumpLoadFault& fault) {
    records.assign(modelTables().size(), {});
    std::vector<bool> seen(records.size(), false);
    std::size_t table = records.size();  // none yet
    bool ended = false;
    long lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        // The last line may lack its newline: start then becomes one more than text.size(), which
        // ends the loop.
        const std::size_t newline = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, newline - start);
        start = newline + 1;
        LineCursor cursor(line, ++lineNumber, fault);
        if (lineNumber == 1) {
            if (line != kModelDumpHeader) {
                return cursor.fail(std::string("a dump starts with the line \"") +
                                   kModelDumpHeader + "\"");
            }
        } else if (ended) {
            // This test comes before the one for empty lines, so an empty line after the end is
            // refused as well. The newline that closes the end line itself starts no further line.
            return cursor.fail("nothing follows the end line");
        } else if (line.empty()) {
            // Empty lines set the tables apart; they hold nothing.
        } else if (line == kEndLine) {
            ended = true;
        } else if (line.compare(0, std::string(kTablePrefix).size(), kTablePrefix) == 0) {
            if (!readTableLine(cursor, seen, table)) {
                return false;
            }
            seen[table] = true;
        } else if (table == records.size()) {
            return cursor.fail("a record comes after its table's line");
        } else {
            records[table].push_back({lineNumber, {}});
            if (!readRecord(cursor, modelTables()[table], records[table].back())) {
                return false;
            }
        }
    }
    // An empty text never enters the loop, so its missing header is reported here.
    if (lineNumber == 0) {
        fault = {1, 1, std::string("a dump starts with the line \"") + kModelDumpHeader + "\""};
        return false;
    }
    if (!ended) {
        // Placed on the line after the last one read, where the end line was due.
        fault = {lineNumber + 1, 1, "the dump ends without its end line: it may be cut short"};
        return false;
    }
    return true;
}

// ---- Loading --------------------------------------------------------------

void bindValue(sqlite3_stmt* insert, int index, const Value& value) {
    switch (value.kind) {
        case SQLITE_INTEGER:
            sqlite3_bind_int64(insert, index, value.integer);
            break;
        case SQLITE_FLOAT:
            sqlite3_bind_double(insert, index, value.real);
            break;
        case SQLITE_TEXT:
            sqlite3_bind_text(insert, index, value.bytes.data(),
                              static_cast<int>(value.bytes.size()), SQLITE_STATIC);
            break;
        case SQLITE_BLOB:
            // data() is not null for an empty string either, so an empty blob stays a blob; SQLite
            // would bind a null pointer as NULL.
            sqlite3_bind_blob(insert, index, value.bytes.data(),
                              static_cast<int>(value.bytes.size()), SQLITE_STATIC);
            break;
        default:
            sqlite3_bind_null(insert, index);
    }
}

bool insertRecords(Connection& connection, const ModelTable& table,
                   const std::vector<Record>& records, DumpLoadFault& fault) {
    std::string parameters;
    for (std::size_t i = 1; i <= table.columns.size(); ++i) {
        parameters += (i == 1 ? "?" : ", ?") + std::to_string(i);
    }
    OwnedStatement insert =
        prepare(connection, "INSERT INTO " + std::string(table.name) + " (" + columnList(table) +
                                ") VALUES (" + parameters + ")");
    if (!insert) {
        fault = {0, 0, connection.lastError()};
        return false;
    }
    for (const Record& record : records) {
        // A reset keeps the old bindings, but none survives into the next record: readRecord lets
        // through only records with a value for each column.
        sqlite3_reset(insert.get());
        for (std::size_t i = 0; i < record.values.size(); ++i) {
            bindValue(insert.get(), static_cast<int>(i + 1), record.values[i]);
        }
        // Constraints of the table are tested here and not by the parser, so the fault names the
        // record's line and puts the place at its start.
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            fault = {record.line, 1, "the store refuses the record: " + connection.lastError()};
            return false;
        }
    }
    return true;
}

bool fillConnection(Connection* connection, std::string error, const DumpRecords& records,
                    DumpLoadFault& fault);

bool fillStore(const std::string& path, const DumpRecords& records, DumpLoadFault& fault) {
    std::string error;
    const std::unique_ptr<Connection> connection = Connection::openFile(path, false, &error);
    // After a failed open the pointer is null and error holds the reason, which fillConnection
    // turns into the fault.
    return fillConnection(connection.get(), error, records, fault);
}

// A store on a server is made as init makes it, then filled from the dump
// laid out in memory first.
bool fillServer(const std::string& uri, const DumpRecords& records, DumpLoadFault& fault) {
    std::string error;
    const std::unique_ptr<Connection> memory = Connection::openMemory(&error);
    // Filled before the server is touched, so a record that SQLite refuses is reported with its
    // line and nothing is made on the server.
    if (!fillConnection(memory.get(), error, records, fault)) {
        return false;
    }
    // The second call runs only if the first made the tables. The rows now come from memory and no
    // longer from lines of the dump, so a fault here has no place.
    if (!detail::createServerModel(uri, &error) || !detail::copyIntoServer(*memory, uri, &error)) {
        fault = {0, 0, error};
        return false;
    }
    return true;
}

// error comes by value: it brings the reason of a failed open, and an exec that fails writes its
// own reason over it.
bool fillConnection(Connection* connection, std::string error, const DumpRecords& records,
                    DumpLoadFault& fault) {
    // The tables are made inside the same transaction as the records, so the rollback for a
    // refused record takes the tables back too.
    if (!connection || !connection->exec("BEGIN IMMEDIATE", &error) ||
        !connection->exec(modelSchemaSql(), &error)) {
        fault = {0, 0, error};
        return false;
    }
    // Follows the order of modelTables(), whatever order the tables have in the dump, so sets are
    // stored before the members that refer to them.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!insertRecords(*connection, modelTables()[i], records[i], fault)) {
            connection->exec("ROLLBACK");
            return false;
        }
    }
    if (!connection->exec("COMMIT", &error)) {
        fault = {0, 0, error};
        return false;
    }
    return true;
}

}  // namespace

bool dumpModel(const std::string& path, const std::vector<long>& steps, std::string& text,
               std::string* error) {
    // Each step once, in ascending order: the text stays one that loads.
    std::vector<long> chosen = steps;
    // unique drops only equal neighbours, so the sort must come first: 3, 1, 3 becomes 1, 3, 3 and
    // then 1, 3. A step kept twice would have its rows written twice.
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    if (pg::isServerUri(path)) {
        // Read in one snapshot into memory, then written as a file's would be.
        const std::unique_ptr<Connection> memory = Connection::openMemory(error);
        // The whole store is copied into memory; the chosen steps are picked out only when the
        // text is written.
        return memory && detail::copyServerInto(path, *memory, error) &&
               dumpTables(*memory, chosen, text, error);
    }
    return detail::readModelStore(path, error, [&](Connection& connection) {
        // One read transaction, so that every table is read as one commit
        // left the store, not half before another process's commit.
        if (!connection.exec("BEGIN", error)) {
            return false;
        }
        const bool dumped = dumpTables(connection, chosen, text, error);
        // Ends the read transaction on both outcomes; the result passed on is that of the dump.
        connection.exec("COMMIT");
        return dumped;
    });
}

// The text is parsed to its end before a store is made, so a fault in it leaves nothing behind.
// The caller's fault is written only on failure.
bool loadModel(const std::string& path, const std::string& text, DumpLoadFault* fault) {
    DumpLoadFault found;
    DumpRecords records;
    if (path.empty()) {
        found.reason = "no model store path given";
    } else if (pg::isServerUri(path)) {
        if (readDump(text, records, found) && fillServer(path, records, found)) {
            return true;
        }
    } else if (readDump(text, records, found)) {
        std::string error;
        // Filling sets a reason when it fails, so one still empty after createWhole means that
        // making the file failed, and error says why.
        found.reason.clear();
        const bool made = zrfiles::createWhole(
            path, 0666,
            [&](const std::string& temporaryPath, std::string* buildError) {
                const bool filled = fillStore(temporaryPath, records, found);
                // createWhole gets the bare reason, while found keeps the line and place for the
                // caller.
                setError(buildError, found.reason);
                return filled;
            },
            &error);
        if (made) {
            return true;
        }
        if (found.reason.empty()) {
            found = {0, 0, error};
        }
    }
    if (fault != nullptr) {
        *fault = found;
    }
    return false;
}

}  // namespace zrdataio
