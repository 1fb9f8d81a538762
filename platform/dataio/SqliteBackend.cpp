// SPDX-License-Identifier: Apache-2.0
#include "dataio/SqliteBackend.h"

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "dataio/KeptRowsBackend.h"
#include "dataio/ModelSource.h"
#include "dataio/ReadStatus.h"
#include "dataio/SqliteConnection.h"
#include "dataio/StepRows.h"
#include "dataio/StoreChecks.h"
#include "foundation/IdRange.h"
#include "foundation/UndefinedValues.h"
#include "text/CaseFolding.h"

namespace zrdataio::detail {

namespace {

using sqlite::Connection;
using sqlite::Statement;

// How many store files keep an open connection at once.
constexpr size_t kMaxOpenModels = 8;
// The column of a row's position in kStepRowsSql.
constexpr int kPositionColumn = 3;

constexpr const char* kDataVersionSql = "PRAGMA data_version";

constexpr const char* kStepRowsSql =
    "SELECT row_id, row_type, hidden, position FROM text_recipe_rows WHERE step_id = ?1 "
    "ORDER BY position";

// A row's details belong to every row of the step with its ID and its type,
// compared as the table's NOCASE collation compares them. They are read
// apart from the rows, which most steps hold many more of: joined to each
// row, they cost a look-up in their table a row, which made the read of a
// step of 100,000 rows most of `ask -`'s time over the freshness floor
// (bench/ask-grid.sh).
constexpr const char* kStepDetailsSql =
    "SELECT row_type, row_id, sequence_number, description, first_number, second_number, "
    "breakpoint, second_text FROM text_recipe_row_details WHERE step_id = ?1";

constexpr const char* kSignaturesSql =
    "SELECT variable_id, name, validation_rule, uom_basis, drop_down_choices, quote(position) "
    "FROM variable_signatures WHERE state_id = ?1 ORDER BY position";

constexpr const char* kInitialValuesSql =
    "SELECT variable_id, string_value, double_value, uom, long_value, quote(position) "
    "FROM variable_initial_values WHERE state_id = ?1 ORDER BY position";

constexpr const char* kEquipmentTagSql = "SELECT tag FROM equipment WHERE equipment_id = ?1";

// A tag ?1 matches without regard to case, folded as text/CaseFolding.h
// folds it (?2): through the NOCASE index, every tag whose folding does no
// more than NOCASE's. An exact match wins, then the lowest ID; the second
// column says whether the match is exact.
constexpr const char* kEquipmentByTagSql =
    "SELECT equipment_id, tag = ?1 COLLATE BINARY FROM equipment WHERE tag = ?2 COLLATE NOCASE "
    "ORDER BY tag = ?1 COLLATE BINARY DESC, equipment_id LIMIT 1";

// The tags with a character beyond ASCII, the only ones whose folding can go
// beyond NOCASE's: their length in bytes exceeds their length in characters.
constexpr const char* kEquipmentTagsBeyondAsciiSql =
    "SELECT equipment_id, tag FROM equipment WHERE length(CAST(tag AS BLOB)) > length(tag)";

constexpr const char* kEqStateNameSql = "SELECT name FROM equipment_states WHERE state_id = ?1";

constexpr const char* kSetExistsSql =
    "SELECT 1 FROM scale_invariant_sets WHERE set_kind = ?1 AND set_id = ?2";

// One row per member in stored order; a single row with a NULL member for a
// stored empty set; no row for a set that is not stored.
constexpr const char* kSetMembersSql =
    "SELECT m.operation_id, quote(m.position) FROM scale_invariant_sets AS s "
    "LEFT JOIN scale_invariant_members AS m ON m.set_kind = s.set_kind AND m.set_id = s.set_id "
    "WHERE s.set_kind = ?1 AND s.set_id = ?2 ORDER BY m.position";

constexpr const char* kIsMemberSql =
    "SELECT 1 FROM scale_invariant_members "
    "WHERE set_kind = ?1 AND set_id = ?2 AND operation_id = ?3 LIMIT 1";

constexpr const char* kHasMembersSql =
    "SELECT 1 FROM scale_invariant_members WHERE set_kind = ?1 AND set_id = ?2 LIMIT 1";

constexpr const char* kAddSetSql =
    "INSERT OR IGNORE INTO scale_invariant_sets (set_kind, set_id) VALUES (?1, ?2)";

constexpr const char* kClearSetSql =
    "DELETE FROM scale_invariant_members WHERE set_kind = ?1 AND set_id = ?2";

constexpr const char* kAddMemberSql =
    "INSERT INTO scale_invariant_members (set_kind, set_id, position, operation_id, "
    "operation_name) VALUES (?1, ?2, ?3, ?4, ?5)";

// The key of a state's row: its state ID and its position as SQL quotes it.
std::string stateKey(long stateID, const Statement& query, int quotedPosition) {
    return "state_id " + std::to_string(stateID) + ", position " + query.text(quotedPosition);
}

// True when a statement ran to its end; otherwise notes why it stopped.
bool finished(const Connection& connection, int code) {
    return code == SQLITE_DONE || noteFailure(connection.readFailure(code));
}

// A single-row query's answer: true for a row, false for none; a failure is
// noted and also answers false.
bool foundRow(const Connection& connection, int code) {
    if (code == SQLITE_ROW) {
        return true;
    }
    finished(connection, code);
    return false;
}

// An open model store with what is kept for it between calls.
struct OpenModel {
    std::shared_ptr<Connection> connection;
    // What the last inspection of its file found.
    struct stat file {};
    bool readOnly = false;
    bool layoutChecked = false;
    std::int64_t dataVersion = -1;
    std::uint64_t lastUse = 0;
    KeptSteps steps;
    // Names what is kept: a new token when the store is opened and each
    // time the kept rows are dropped.
    std::uint64_t token = 0;
    // The equipment tags that the tag index cannot match by folding, as read
    // under the token tagsToken (0: not read). Read once and kept, as a read
    // at each lookup made `ask -` on 10,000 pieces of equipment 80 times
    // slower (1 ms a lookup against 12 us).
    zrtext::TextsFoldingBeyondAscii tagsBeyondAscii;
    std::uint64_t tagsToken = 0;
};

thread_local LookState* innermost = nullptr;

// Marks the look of the thread, if any, as having gone to the store.
void noteStoreQueried() {
    if (innermost != nullptr) {
        innermost->queried = true;
    }
}

class ModelStoreBackend final : public KeptRowsBackend {
  public:
    bool getAllVariableDataForState(long stateID,
                                    Array<CDataExchangeVariableSignature>& signatures) override {
        std::lock_guard<std::mutex> lock(storeMutex());
        OpenModel* model = acquire();
        if (model == nullptr) {
            return false;
        }
        Statement query = model->connection->cached(kSignaturesSql);
        query.bind(1, stateID);
        std::vector<CDataExchangeVariableSignature> found;
        int code = query.step();
        for (; code == SQLITE_ROW; code = query.step()) {
            const std::string fault = idFault(query, 0, "variable_id");
            if (!fault.empty()) {
                return noteFailure(
                    damagedRowOf("variable_signatures", stateKey(stateID, query, 5), fault));
            }
            found.emplace_back(static_cast<long>(query.integer(0)), CString(query.text(1)),
                               static_cast<long>(query.integer(2)), CString(query.text(3)),
                               CString(query.text(4)));
        }
        if (!finished(*model->connection, code)) {
            return false;
        }
        for (const CDataExchangeVariableSignature& signature : found) {
            signatures.add(signature);
        }
        return true;
    }

    bool getAllVariableInitialValuesForState(long stateID,
                                             Array<CDataExchangeVariableValues>& values) override {
        std::lock_guard<std::mutex> lock(storeMutex());
        OpenModel* model = acquire();
        if (model == nullptr) {
            return false;
        }
        Statement query = model->connection->cached(kInitialValuesSql);
        query.bind(1, stateID);
        std::vector<CDataExchangeVariableValues> found;
        int code = query.step();
        for (; code == SQLITE_ROW; code = query.step()) {
            std::string fault = idFault(query, 0, "variable_id");
            fault = fault.empty() ? idFault(query, 4, "long_value") : fault;
            if (!fault.empty()) {
                return noteFailure(
                    damagedRowOf("variable_initial_values", stateKey(stateID, query, 5), fault));
            }
            const double number = query.isNull(2) ? UNDEFINED_DOUBLE : query.real(2);
            found.emplace_back(static_cast<long>(query.integer(0)), CString(query.text(1)), number,
                               CString(query.text(3)), static_cast<long>(query.integer(4)));
        }
        if (!finished(*model->connection, code)) {
            return false;
        }
        for (const CDataExchangeVariableValues& value : found) {
            values.add(value);
        }
        return true;
    }

    bool openScaleInvariantSet(bool previous, long setID) override {
        std::lock_guard<std::mutex> lock(storeMutex());
        OpenModel* model = acquire();
        if (model == nullptr) {
            return false;
        }
        Statement query = model->connection->cached(kSetExistsSql);
        query.bind(1, setKind(previous)).bind(2, setID);
        if (!foundRow(*model->connection, query.step())) {
            return false;
        }
        openedSets(previous)[m_currentKey] = setID;
        return true;
    }

    bool getScaleInvariantSet(bool previous, long setID, Array<long>& operationIDs) override {
        std::lock_guard<std::mutex> lock(storeMutex());
        OpenModel* model = acquire();
        if (model == nullptr) {
            return false;
        }
        Statement query = model->connection->cached(kSetMembersSql);
        query.bind(1, setKind(previous)).bind(2, setID);
        std::vector<long> members;
        bool stored = false;
        int code = query.step();
        for (; code == SQLITE_ROW; code = query.step()) {
            stored = true;
            if (query.isNull(0)) {
                continue;  // the row of a stored set without members
            }
            const std::string fault = idFault(query, 0, "operation_id");
            if (!fault.empty()) {
                return noteFailure(damagedRowOf("scale_invariant_members",
                                                "set_kind '" + setKind(previous) + "', set_id " +
                                                    std::to_string(setID) + ", position " +
                                                    query.text(1),
                                                fault));
            }
            members.push_back(static_cast<long>(query.integer(0)));
        }
        if (!finished(*model->connection, code) || !stored) {
            return false;
        }
        for (long member : members) {
            operationIDs.add(member);
        }
        return true;
    }

    bool isScaleInvariant(bool previous, long setID, long operationID) override {
        std::lock_guard<std::mutex> lock(storeMutex());
        OpenModel* model = acquire();
        if (model == nullptr) {
            return false;
        }
        Statement query = model->connection->cached(kIsMemberSql);
        query.bind(1, setKind(previous)).bind(2, setID).bind(3, operationID);
        return foundRow(*model->connection, query.step());
    }

    bool isScaleInvariantSetEmpty(bool previous) override {
        std::lock_guard<std::mutex> lock(storeMutex());
        OpenModel* model = acquire();
        if (model == nullptr) {
            return false;
        }
        const auto opened = openedSets(previous).find(m_currentKey);
        if (opened == openedSets(previous).end()) {
            return true;
        }
        Statement query = model->connection->cached(kHasMembersSql);
        query.bind(1, setKind(previous)).bind(2, opened->second);
        const int code = query.step();
        return code != SQLITE_ROW && finished(*model->connection, code);
    }

    bool updateScaleInvariantSet(bool previous, long setID, const Array<long>& operationIDs,
                                 const Array<CString>& names) override {
        if (names.getSize() != 0 && names.getSize() != operationIDs.getSize()) {
            return false;
        }
        std::lock_guard<std::mutex> lock(storeMutex());
        OpenModel* model = acquire();
        if (model == nullptr || model->readOnly) {
            return false;
        }
        Connection& connection = *model->connection;
        if (!connection.exec("BEGIN IMMEDIATE")) {
            return false;
        }
        const std::string kind = setKind(previous);
        bool ok = connection.cached(kAddSetSql).bind(1, kind).bind(2, setID).run() &&
                  connection.cached(kClearSetSql).bind(1, kind).bind(2, setID).run();
        for (int i = 0; ok && i < operationIDs.getSize(); ++i) {
            const std::string name = i < names.getSize() ? names[i].str() : std::string();
            ok = connection.cached(kAddMemberSql)
                     .bind(1, kind)
                     .bind(2, setID)
                     .bind(3, i + 1)
                     .bind(4, operationIDs[i])
                     .bind(5, name)
                     .run();
        }
        ok = ok && connection.exec("COMMIT");
        if (!ok && sqlite3_get_autocommit(connection.handle()) == 0) {
            connection.exec("ROLLBACK");
        }
        // data_version does not move for this connection's own commits.
        forgetRows(*model);
        return ok;
    }

    bool getEquipmentName(unsigned long equipmentID, CString& name) override {
        return readName(kEquipmentTagSql, equipmentID, name);
    }

    bool getEquipmentID(const CString& tag, unsigned long& equipmentID) override {
        std::lock_guard<std::mutex> lock(storeMutex());
        OpenModel* model = acquire();
        if (model == nullptr) {
            return false;
        }
        const std::string folded = zrtext::foldedCase(tag.str());
        Statement query = model->connection->cached(kEquipmentByTagSql);
        query.bind(1, tag.str());
        query.bind(2, folded);
        const int code = query.step();
        if (code != SQLITE_ROW && !finished(*model->connection, code)) {
            return false;
        }
        TagMatch best;
        if (code == SQLITE_ROW) {
            best = {true, query.integer(0), query.integer(1) != 0};
        }
        if (!readTagsBeyondAscii(*model)) {
            return false;
        }
        best = best.orBetterAmong(model->tagsBeyondAscii, folded, tag.str());
        if (!best.found) {
            return false;
        }
        if (!best.fitsEquipmentID()) {
            return noteFailure({ReadStatus::Kind::kDamaged,
                                "the row of table equipment with equipment_id " +
                                    std::to_string(best.id) + " holds an ID outside 32 bits"});
        }
        equipmentID = static_cast<unsigned long>(best.id);
        return true;
    }

    bool getEqStateName(unsigned long stateID, CString& name) override {
        return readName(kEqStateNameSql, stateID, name);
    }

    bool withModelInUse(const std::function<bool(Connection&)>& work, bool writes) {
        std::lock_guard<std::mutex> lock(storeMutex());
        OpenModel* model = acquire();
        if (model == nullptr || (writes && model->readOnly)) {
            return false;
        }
        const bool ok = work(*model->connection);
        if (writes) {
            forgetRows(*model);
        }
        return ok;
    }

    std::shared_ptr<Connection> beginRead() {
        std::lock_guard<std::mutex> lock(storeMutex());
        OpenModel* model = acquire();
        if (model == nullptr || sqlite3_get_autocommit(model->connection->handle()) == 0 ||
            !model->connection->exec("BEGIN")) {
            return nullptr;
        }
        // Reading the version inside the transaction fixes the state every
        // later read sees, and drops the rows kept from before a commit that
        // landed since acquire() looked.
        if (!refreshDataVersion(*model)) {
            model->connection->exec("ROLLBACK");
            return nullptr;
        }
        return model->connection;
    }

    void endRead(Connection& connection) {
        std::lock_guard<std::mutex> lock(storeMutex());
        if (sqlite3_get_autocommit(connection.handle()) == 0) {
            connection.exec("COMMIT");
        }
    }

    bool look(LookState& look) {
        std::lock_guard<std::mutex> lock(storeMutex());
        look.token = 0;
        look.queried = false;
        look.lockedOut = {};
        const ReadFailureWatch watch;
        OpenModel* model = checkedModel();
        if (model == nullptr) {
            if (watch.status().kind() == ReadStatus::Kind::kLocked) {
                look.lockedOut = watch.status();
            }
            return false;
        }
        look.modelKey = m_currentKey;
        look.token = model->token;
        return true;
    }

  private:
    // The open store of the model in use, for a read that queries it; null
    // when no model can be read.
    OpenModel* acquire() {
        OpenModel* model = lookedAtModel();
        noteStoreQueried();
        return model;
    }

    // The open store of the model in use as the thread's look found it,
    // while that look is of this model and nothing kept for it was dropped
    // since; else checked afresh. Null when no model can be read.
    OpenModel* lookedAtModel() {
        if (innermost != nullptr && !innermost->lockedOut.ok()) {
            noteFailure(innermost->lockedOut);
            return nullptr;
        }
        OpenModel* trusted = innermost != nullptr ? modelOfLook(*innermost) : nullptr;
        if (trusted != nullptr) {
            return trusted;
        }
        noteStoreQueried();
        return checkedModel();
    }

    OpenModel* modelOfLook(const LookState& look) {
        if (look.token == 0) {
            return nullptr;
        }
        const ModelRef ref = currentModel();
        const auto found = m_models.find(ref.key);
        if (ref.key != look.modelKey || found == m_models.end() ||
            found->second->token != look.token) {
            return nullptr;
        }
        m_currentKey = ref.key;
        found->second->lastUse = ++m_useCounter;
        return found->second.get();
    }

    // The open store of the model in use, checked against the file and
    // against other connections' commits; null when no model can be read.
    OpenModel* checkedModel() {
        const ModelRef ref = currentModel();
        m_currentKey = ref.key;
        if (ref.key.empty()) {
            noteFailure({ReadStatus::Kind::kUnavailable, "no model store is in use"});
            return nullptr;
        }
        dropOtherMemoryModels(ref.key);
        OpenModel* model = ref.memory ? memoryModel(ref) : fileModel(ref);
        if (model == nullptr) {
            return nullptr;
        }
        model->lastUse = ++m_useCounter;
        trimOpenModels();
        return refreshDataVersion(*model) && checkLayoutOnce(*model) ? model : nullptr;
    }

    OpenModel* memoryModel(const ModelRef& ref) {
        std::unique_ptr<OpenModel>& slot = m_models[ref.key];
        if (!slot) {
            slot = std::make_unique<OpenModel>();
            slot->connection = ref.memory;
            slot->token = ++m_tokensGiven;
        }
        return slot.get();
    }

    // Opens the file only when it exists, as a regular file; reopens when
    // the path now names another file or its write permission changed. A
    // file with no write permission bit is opened read-only, whoever runs.
    OpenModel* fileModel(const ModelRef& ref) {
        struct stat info {};
        const auto open = m_models.find(ref.key);
        const ReadStatus file = open != m_models.end() && open->second
                                    ? inspectStoreFileAgain(ref.path, info, open->second->file)
                                    : inspectStoreFile(ref.path, info);
        if (!file.ok()) {
            m_models.erase(ref.key);
            noteFailure(file);
            return nullptr;
        }
        std::unique_ptr<OpenModel>& slot = m_models[ref.key];
        const bool readOnly = !hasWriteBit(info);
        if (slot && (slot->file.st_dev != info.st_dev || slot->file.st_ino != info.st_ino ||
                     slot->readOnly != readOnly)) {
            slot.reset();
        }
        if (!slot) {
            std::string error;
            std::shared_ptr<Connection> connection =
                Connection::openFile(ref.path, readOnly, &error);
            if (!connection) {
                m_models.erase(ref.key);
                noteFailure({ReadStatus::Kind::kUnavailable, error});
                return nullptr;
            }
            slot = std::make_unique<OpenModel>();
            slot->connection = std::move(connection);
            slot->readOnly = readOnly;
            slot->token = ++m_tokensGiven;
        }
        slot->file = info;
        return slot.get();
    }

    // An in-memory model that is no longer in use can never come back.
    void dropOtherMemoryModels(const std::string& currentKey) {
        for (auto it = m_models.begin(); it != m_models.end();) {
            const bool otherMemory = it->second->connection && it->first != currentKey &&
                                     it->first.rfind("memory:", 0) == 0;
            it = otherMemory ? m_models.erase(it) : std::next(it);
        }
    }

    void trimOpenModels() { dropLeastRecentlyUsed(m_models, kMaxOpenModels); }

    // Reads the equipment tags beyond the index's folding unless they were
    // read since the store last changed; false when they cannot be read.
    static bool readTagsBeyondAscii(OpenModel& model) {
        if (model.tagsToken == model.token) {
            return true;
        }
        model.tagsBeyondAscii.clear();
        Statement query = model.connection->cached(kEquipmentTagsBeyondAsciiSql);
        int code = query.step();
        for (; code == SQLITE_ROW; code = query.step()) {
            const char* text = query.textPointer(1);
            model.tagsBeyondAscii.add(query.integer(0), text != nullptr ? text : "");
        }
        model.tagsBeyondAscii.sort();
        if (!finished(*model.connection, code)) {
            return false;
        }
        model.tagsToken = model.token;
        return true;
    }

    // Drops every row kept for the store, when it may have changed.
    void forgetRows(OpenModel& model) {
        model.steps.clear();
        model.token = ++m_tokensGiven;
    }

    // Drops the kept rows when another connection has committed since the
    // last look; false when the store cannot be read at all (locked, not a
    // database).
    bool refreshDataVersion(OpenModel& model) {
        Statement query = model.connection->cached(kDataVersionSql);
        const int code = query.step();
        if (code != SQLITE_ROW) {
            return noteFailure(model.connection->readFailure(code));
        }
        const std::int64_t version = query.integer(0);
        if (version != model.dataVersion) {
            forgetRows(model);
            model.dataVersion = version;
        }
        return true;
    }

    // Another program's file, a store newer than this library, or one whose
    // tables lost their keys, is refused before anything is read from it or
    // written to it; the check holds for the life of the connection.
    static bool checkLayoutOnce(OpenModel& model) {
        if (!model.layoutChecked) {
            const ReadStatus layout = checkStoreLayout(*model.connection);
            if (!layout.ok()) {
                return noteFailure(layout);
            }
            model.layoutChecked = true;
        }
        return true;
    }

    StepSnapshot readStep(long stepID) override {
        OpenModel* model = lookedAtModel();
        if (model == nullptr) {
            return nullptr;
        }
        return model->steps.findOrRead(stepID,
                                       [&] { return readFromStore(*model->connection, stepID); });
    }

    // The step's rows read from the store; null when they cannot be read.
    static StepSnapshot readFromStore(Connection& connection, long stepID) {
        noteStoreQueried();
        auto rows = std::make_shared<StepRows>();
        Statement query = connection.cached(kStepRowsSql);
        query.bind(1, stepID);
        int code = query.step();
        // The details are read while the rows' statement stands on its first
        // row, so that both reads share its read transaction: one state of
        // the store.
        DetailsByRow details;
        if (code == SQLITE_ROW && !readDetails(connection, stepID, details)) {
            return nullptr;
        }
        for (; code == SQLITE_ROW; code = query.step()) {
            const ReadStatus damage = damageIn(query, stepID);
            if (!damage.ok()) {
                noteFailure(damage);
                return nullptr;
            }
            addRow(query, details, *rows);
        }
        if (!finished(connection, code)) {
            return nullptr;
        }
        return rows;
    }

    // What is wrong with a row of the step as stored, naming the row by its
    // key; ok for a sound row. Rows are never coerced into another answer.
    static ReadStatus damageIn(const Statement& query, long stepID) {
        const char* fault = nullptr;
        if (query.type(kPositionColumn) != SQLITE_INTEGER) {
            fault = "position is not an integer";
        } else if (query.type(0) != SQLITE_INTEGER) {
            fault = "row_id is not an integer";
        } else if (!zrids::fitsID(query.integer(0))) {
            fault = "row_id is outside 32 bits";
        } else if (query.type(1) != SQLITE_TEXT) {
            fault = "row_type is not text";
        } else {
            return {};
        }
        return damagedRow(std::to_string(stepID), query.quoted(kPositionColumn), fault);
    }

    // The step's details rows by folded type and ID.
    static bool readDetails(Connection& connection, long stepID, DetailsByRow& found) {
        Statement query = connection.cached(kStepDetailsSql);
        query.bind(1, stepID);
        int code = query.step();
        for (; code == SQLITE_ROW; code = query.step()) {
            addDetailsRow(query, found);
        }
        return finished(connection, code);
    }

    // Adds the row the query stands on, with its details when it has any.
    static void addRow(const Statement& query, const DetailsByRow& details, StepRows& rows) {
        addRowWithDetails(rows, query.integer(0), query.textPointer(1), query.integer(2) != 0,
                          details);
    }

    bool readName(const char* sql, unsigned long id, CString& name) {
        std::lock_guard<std::mutex> lock(storeMutex());
        OpenModel* model = acquire();
        if (model == nullptr) {
            return false;
        }
        Statement query = model->connection->cached(sql);
        query.bind(1, static_cast<std::int64_t>(id));
        if (!foundRow(*model->connection, query.step())) {
            return false;
        }
        name = CString(query.text(0));
        return true;
    }

    std::unordered_map<std::string, std::unique_ptr<OpenModel>> m_models;
    std::uint64_t m_useCounter = 0;
    std::string m_currentKey;
    // Tokens given to what is kept for a store so far.
    std::uint64_t m_tokensGiven = 0;
};

// Never destroyed, so that interface objects that outlive static
// destruction (process-wide ones among them) still reach a live backend.
ModelStoreBackend& theBackend() {
    static ModelStoreBackend* backend = new ModelStoreBackend();
    return *backend;
}

}  // namespace

Backend& modelStoreBackend() {
    return theBackend();
}

bool withModelInUse(const std::function<bool(Connection&)>& work, bool writes) {
    return theBackend().withModelInUse(work, writes);
}

std::shared_ptr<Connection> beginReadOnModelInUse() {
    return theBackend().beginRead();
}

void endReadOn(Connection& connection) {
    theBackend().endRead(connection);
}

LookState*& innermostLook() {
    return innermost;
}

bool lookAtModelInUse(LookState& look) {
    return theBackend().look(look);
}

}  // namespace zrdataio::detail
