// SPDX-License-Identifier: Apache-2.0
#include "dataio/PgBackend.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dataio/KeptRowsBackend.h"
#include "dataio/ModelSource.h"
#include "dataio/PgConnection.h"
#include "dataio/PgStore.h"
#include "dataio/ReadStatus.h"
#include "foundation/UndefinedValues.h"
#include "text/CaseFolding.h"

namespace zrdataio::detail {

namespace {

using pg::Connection;
using pg::Result;

// Answers the data library's reads, and the update of scale-invariant sets, from a PostgreSQL
// store. The public methods take storeMutex(), get the kept connection of the model in use from
// m_stores, and run one of the fixed queries below with bound values. Before a read the store's
// version is compared with the one last seen, unless a look or an open snapshot already settles
// it; a new version clears the kept steps and gives the store a new token. Step rows are kept
// between calls, so they are read in a snapshot together with the version they belong to.
constexpr size_t kMaxOpenStores = 8;

// Columns are read by position in readRowsOf, so a change of their order here needs the same
// change there.
constexpr const char* kStepRowsSql =
    "SELECT row_id, row_type, hidden FROM text_recipe_rows WHERE step_id = $1 ORDER BY position";
// There is no ORDER BY, so details arrive in no fixed order; each row carries its sequence_number
// along. ResultRow hands the columns on by number, which ties this order to what addDetailsRow
// expects.
constexpr const char* kStepDetailsSql =
    "SELECT row_type, row_id, sequence_number, description, first_number, second_number, "
    "breakpoint, second_text FROM text_recipe_row_details WHERE step_id = $1";
constexpr const char* kSignaturesSql =
    "SELECT variable_id, name, validation_rule, uom_basis, drop_down_choices "
    "FROM variable_signatures WHERE state_id = $1 ORDER BY position";
constexpr const char* kInitialValuesSql =
    "SELECT variable_id, string_value, double_value, uom, long_value "
    "FROM variable_initial_values WHERE state_id = $1 ORDER BY position";
constexpr const char* kEquipmentTagSql = "SELECT tag FROM equipment WHERE equipment_id = $1";
// As the file's query over its NOCASE index: ASCII letters folded on both sides.
constexpr const char* kEquipmentByTagSql =
    "SELECT equipment_id, tag = $1 FROM equipment WHERE "
    "translate(tag, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') = "
    "translate($2, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') "
    "ORDER BY tag = $1 DESC, equipment_id LIMIT 1";
// In a UTF-8 database a character beyond ASCII takes more than one byte, so such tags have more
// bytes than characters: "Ä1" is 3 bytes in 2 characters and is listed, "T1" is 2 in 2 and is not.
// These are the tags whose case translate() above cannot fold fully.
constexpr const char* kEquipmentTagsBeyondAsciiSql =
    "SELECT equipment_id, tag FROM equipment WHERE octet_length(tag) > char_length(tag)";
constexpr const char* kEqStateNameSql = "SELECT name FROM equipment_states WHERE state_id = $1";
constexpr const char* kSetExistsSql =
    "SELECT 1 FROM scale_invariant_sets WHERE set_kind = $1 AND set_id = $2";
// The LEFT JOIN tells an empty set from a missing one: a set without members gives one row with a
// NULL operation_id, a set that does not exist gives no row.
constexpr const char* kSetMembersSql =
    "SELECT m.operation_id FROM scale_invariant_sets AS s "
    "LEFT JOIN scale_invariant_members AS m ON m.set_kind = s.set_kind AND m.set_id = s.set_id "
    "WHERE s.set_kind = $1 AND s.set_id = $2 ORDER BY m.position";
constexpr const char* kIsMemberSql =
    "SELECT 1 FROM scale_invariant_members "
    "WHERE set_kind = $1 AND set_id = $2 AND operation_id = $3 LIMIT 1";
constexpr const char* kHasMembersSql =
    "SELECT 1 FROM scale_invariant_members WHERE set_kind = $1 AND set_id = $2 LIMIT 1";
// An existing set keeps its row, so the same statement serves a new set and one being rewritten.
constexpr const char* kAddSetSql =
    "INSERT INTO scale_invariant_sets (set_kind, set_id) VALUES ($1, $2) ON CONFLICT DO NOTHING";
constexpr const char* kClearSetSql =
    "DELETE FROM scale_invariant_members WHERE set_kind = $1 AND set_id = $2";
constexpr const char* kAddMemberSql =
    "INSERT INTO scale_invariant_members (set_kind, set_id, position, operation_id, "
    "operation_name) VALUES ($1, $2, $3, $4, $5)";

std::string number(long value) {
    return std::to_string(value);
}

// A lost connection is noted as an I/O error, and a failure on a live one as an unavailable store.
// Call it before a rollback, while lastError() still belongs to the statement that failed.
bool noteFailureOf(const Connection& connection) {
    return noteFailure(
        {connection.lost() ? ReadStatus::Kind::kIOError : ReadStatus::Kind::kUnavailable,
         connection.lastError()});
}

// One row of a result, read by column as a statement is (addDetailsRow).
class ResultRow {
  public:
    // Keeps a reference to the result, not a copy, so the result must outlive the row.
    ResultRow(const Result& result, int row) : m_result(result), m_row(row) {}
    bool isNull(int column) const { return m_result.isNull(m_row, column); }
    std::int64_t integer(int column) const { return m_result.integer(m_row, column); }
    std::int64_t integerOr(int column, std::int64_t fallback) const {
        return m_result.integerOr(m_row, column, fallback);
    }
    const char* textPointer(int column) const { return m_result.textPointer(m_row, column); }

  private:
    const Result& m_result;
    int m_row;
};

// A store on a server with what is kept for it between calls.
struct OpenServer {
    std::unique_ptr<Connection> connection;
    // Starts below every version refreshVersion accepts, so the first successful check always
    // counts as a change and gives the store a fresh token.
    std::int64_t version = -1;
    // Stands for one opening of the store at one version. Tokens only count up, so an equal token
    // means that what was kept or looked at still holds.
    std::uint64_t token = 0;
    std::uint64_t lastUse = 0;
    // While set, the connection is inside a caller's read-only transaction: the version is not
    // checked again, and a second snapshot or an update is refused.
    bool inSnapshot = false;
    KeptSteps steps;
    zrtext::TextsFoldingBeyondAscii tagsBeyondAscii;
    // The token under which tagsBeyondAscii was read. Its initial 0 equals no token given out, so
    // the first look-up by tag reads the list.
    std::uint64_t tagsToken = 0;
};

class ServerStoreBackend final : public KeptRowsBackend {
  public:
    bool getAllVariableDataForState(long stateID,
                                    Array<CDataExchangeVariableSignature>& signatures) override {
        std::lock_guard<std::mutex> lock(storeMutex());
        const Result found = query(kSignaturesSql, {number(stateID)});
        if (!found.ok()) {
            return false;
        }
        // A state without rows answers true and adds nothing; false is left for a failed query.
        // What the caller already has in the array stays.
        for (int r = 0; r < found.rows(); ++r) {
            signatures.add(CDataExchangeVariableSignature(
                static_cast<long>(found.integer(r, 0)), CString(found.textPointer(r, 1)),
                static_cast<long>(found.integer(r, 2)), CString(found.textPointer(r, 3)),
                CString(found.textPointer(r, 4))));
        }
        return true;
    }

    bool getAllVariableInitialValuesForState(long stateID,
                                             Array<CDataExchangeVariableValues>& values) override {
        std::lock_guard<std::mutex> lock(storeMutex());
        const Result found = query(kInitialValuesSql, {number(stateID)});
        if (!found.ok()) {
            return false;
        }
        for (int r = 0; r < found.rows(); ++r) {
            // A NULL stays distinct from a stored 0 by becoming UNDEFINED_DOUBLE.
            const double value = found.isNull(r, 2) ? UNDEFINED_DOUBLE
                                                    : std::strtod(found.textPointer(r, 2), nullptr);
            values.add(CDataExchangeVariableValues(
                static_cast<long>(found.integer(r, 0)), CString(found.textPointer(r, 1)), value,
                CString(found.textPointer(r, 3)), static_cast<long>(found.integer(r, 4))));
        }
        return true;
    }

    bool openScaleInvariantSet(bool previous, long setID) override {
        std::lock_guard<std::mutex> lock(storeMutex());
        const Result found = query(kSetExistsSql, {setKind(previous), number(setID)});
        if (!found.ok() || found.rows() == 0) {
            return false;
        }
        // query() has set m_currentKey to the model it read, so the opened set is remembered per
        // model and per kind. When the set is missing, the one opened before stays.
        openedSets(previous)[m_currentKey] = setID;
        return true;
    }

    bool getScaleInvariantSet(bool previous, long setID, Array<long>& operationIDs) override {
        std::lock_guard<std::mutex> lock(storeMutex());
        const Result found = query(kSetMembersSql, {setKind(previous), number(setID)});
        if (!found.ok() || found.rows() == 0) {
            return false;
        }
        for (int r = 0; r < found.rows(); ++r) {
            if (!found.isNull(r, 0)) {
                operationIDs.add(static_cast<long>(found.integer(r, 0)));
            }
        }
        return true;
    }

    // False covers a set that does not exist, an operation outside the set and a failed query
    // alike; only the failure is also noted in the read status.
    bool isScaleInvariant(bool previous, long setID, long operationID) override {
        std::lock_guard<std::mutex> lock(storeMutex());
        const Result found =
            query(kIsMemberSql, {setKind(previous), number(setID), number(operationID)});
        return found.ok() && found.rows() > 0;
    }

    bool isScaleInvariantSetEmpty(bool previous) override {
        std::lock_guard<std::mutex> lock(storeMutex());
        // Must come before the look-up in openedSets, because acquire() sets the m_currentKey used
        // there.
        OpenServer* store = acquire();
        if (store == nullptr) {
            return false;
        }
        const auto opened = openedSets(previous).find(m_currentKey);
        if (opened == openedSets(previous).end()) {
            // With no set opened for this model and kind, the answer is empty without a query. A
            // failed query below answers false, so false alone does not prove that members exist.
            return true;
        }
        const Result found =
            run(*store, kHasMembersSql, {setKind(previous), number(opened->second)});
        return found.ok() && found.rows() == 0;
    }

    bool updateScaleInvariantSet(bool previous, long setID, const Array<long>& operationIDs,
                                 const Array<CString>& names) override {
        // Names are optional, but when given they pair with the operations by index.
        if (names.getSize() != 0 && names.getSize() != operationIDs.getSize()) {
            return false;
        }
        std::lock_guard<std::mutex> lock(storeMutex());
        OpenServer* store = acquire();
        // An open snapshot is a read-only transaction on this same connection, so the update could
        // neither write in it nor begin its own.
        if (store == nullptr || store->inSnapshot) {
            return false;
        }
        Connection& connection = *store->connection;
        const std::string kind = setKind(previous);
        // The table lock conflicts with itself and with other writers' row locks but not with
        // plain reads, so two updates run one after the other and cannot mix their members. The
        // old members go in the same transaction that adds the new ones, so a failure at any step
        // leaves the set as it was.
        bool ok = connection.exec("BEGIN") &&
                  connection.exec("LOCK TABLE scale_invariant_sets IN SHARE ROW EXCLUSIVE MODE") &&
                  connection.run(kAddSetSql, {kind, number(setID)}).ok() &&
                  connection.run(kClearSetSql, {kind, number(setID)}).ok();
        // Positions start at 1 and keep the caller's order: operations {30, 10} are stored as
        // position 1 for 30 and 2 for 10. An empty array leaves a set that exists without members.
        for (int i = 0; ok && i < operationIDs.getSize(); ++i) {
            const std::string name = i < names.getSize() ? names[i].str() : std::string();
            ok = connection
                     .run(kAddMemberSql,
                          {kind, number(setID), number(i + 1), number(operationIDs[i]), name})
                     .ok();
        }
        ok = ok && connection.exec("COMMIT");
        if (!ok) {
            connection.rollback();
        }
        return ok;
    }

    bool getEquipmentName(unsigned long equipmentID, CString& name) override {
        return readName(kEquipmentTagSql, equipmentID, name);
    }

    // Joins two searches. The server folds ASCII letters only and returns its best row; tags with
    // other characters are then compared in memory, and the better match wins. With "TANK-A" as 3
    // and "Tank-A" as 5, the query gives 5 for "Tank-A", since an exact match sorts first, and 3
    // for "tank-a", since the lowest ID decides when none is exact.
    bool getEquipmentID(const CString& tag, unsigned long& equipmentID) override {
        std::lock_guard<std::mutex> lock(storeMutex());
        OpenServer* store = acquire();
        if (store == nullptr) {
            return false;
        }
        const std::string folded = zrtext::foldedCase(tag.str());
        const Result found = run(*store, kEquipmentByTagSql, {tag.str(), folded});
        if (!found.ok()) {
            return false;
        }
        TagMatch best;
        if (found.rows() > 0) {
            // The second column is the boolean tag = $1, which PostgreSQL writes as "t" or "f" in
            // text.
            best = {true, found.integer(0, 0), found.text(0, 1) == "t"};
        }
        // A failure here fails the whole look-up, even with a match in hand, because a better one
        // could be among the tags that were not read.
        if (!readTagsBeyondAscii(*store)) {
            return false;
        }
        best = best.orBetterAmong(store->tagsBeyondAscii, folded, tag.str());
        // The store's ID is a 64-bit integer here, so its range is checked before the cast narrows
        // it.
        if (!best.found || !best.fitsEquipmentID()) {
            return false;
        }
        equipmentID = static_cast<unsigned long>(best.id);
        return true;
    }

    bool getEqStateName(unsigned long stateID, CString& name) override {
        return readName(kEqStateNameSql, stateID, name);
    }

    bool look(LookState& look) {
        std::lock_guard<std::mutex> lock(storeMutex());
        // Cleared first, so that after a failed look the token stays 0 and later reads check the
        // store themselves.
        look.token = 0;
        look.queried = false;
        look.lockedOut = {};
        OpenServer* store = checkedStore();
        if (store == nullptr) {
            return false;
        }
        look.modelKey = m_currentKey;
        look.token = store->token;
        return true;
    }

    bool beginSnapshot() {
        std::lock_guard<std::mutex> lock(storeMutex());
        OpenServer* store = acquire();
        if (store == nullptr || store->inSnapshot) {
            return false;
        }
        // REPEATABLE READ fixes its view at the first query after BEGIN, which here is the version
        // read. The version, and the steps kept under it, thus belong to the very state the
        // snapshot shows.
        if (!store->connection->exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY") ||
            !refreshVersion(*store)) {
            noteFailureOf(*store->connection);
            store->connection->rollback();
            return false;
        }
        store->inSnapshot = true;
        m_snapshotKey = m_currentKey;
        return true;
    }

    void endSnapshot() {
        std::lock_guard<std::mutex> lock(storeMutex());
        // Uses the key saved by beginSnapshot, since another model may have been named since. A
        // store that was dropped or opened again in between has no snapshot to end and is passed
        // over.
        const auto found = m_stores.find(m_snapshotKey);
        if (found != m_stores.end() && found->second->inSnapshot) {
            found->second->connection->exec("COMMIT");
            found->second->inSnapshot = false;
        }
    }

  private:
    // The kept store of the model in use, for a read that queries it.
    OpenServer* acquire() {
        OpenServer* store = lookedAtStore();
        markQueried();
        return store;
    }

    static void markQueried() {
        if (innermostLook() != nullptr) {
            innermostLook()->queried = true;
        }
    }

    // Within a look at the same model, a matching token lets the kept store be used without asking
    // the server for its version. In other cases it falls back to checkedStore(), which does ask,
    // and so the look is marked as queried.
    OpenServer* lookedAtStore() {
        LookState* look = innermostLook();
        if (look != nullptr && look->token != 0 && look->modelKey == currentModel().key) {
            const auto found = m_stores.find(look->modelKey);
            if (found != m_stores.end() && found->second->token == look->token) {
                m_currentKey = look->modelKey;
                found->second->lastUse = ++m_useCounter;
                return found->second.get();
            }
        }
        markQueried();
        return checkedStore();
    }

    // The kept store of the model in use, its version read now so that
    // anyone's commit since the last call drops what is kept; a connection
    // the server dropped is opened again once.
    OpenServer* checkedStore() {
        const ModelRef ref = currentModel();
        m_currentKey = ref.key;
        std::unique_ptr<OpenServer>& slot = m_stores[ref.key];
        if (slot && slot->connection->lost()) {
            slot.reset();
        }
        if (!slot) {
            std::string error;
            std::unique_ptr<Connection> connection = openServerStore(ref.path, &error);
            if (!connection) {
                // m_stores[ref.key] above has already made an empty entry. It must go, because
                // lookedAtStore and endSnapshot use a found entry's pointer without testing it.
                m_stores.erase(ref.key);
                noteFailure({ReadStatus::Kind::kUnavailable, error});
                return nullptr;
            }
            slot = std::make_unique<OpenServer>();
            slot->connection = std::move(connection);
            slot->token = ++m_tokensGiven;
        }
        OpenServer* store = slot.get();
        // Stamped before trimming, so that the store about to be returned counts as the most
        // recently used.
        store->lastUse = ++m_useCounter;
        trimOpenStores();
        if (!store->inSnapshot && !refreshVersion(*store)) {
            noteFailureOf(*store->connection);
            return nullptr;
        }
        return store;
    }

    // A negative version means the read failed, and what is kept stays untouched. On a change, the
    // new token also outdates the tag list and earlier looks, which compare tokens.
    bool refreshVersion(OpenServer& store) {
        const std::int64_t version = readStoreVersion(*store.connection);
        if (version < 0) {
            return false;
        }
        if (version != store.version) {
            store.steps.clear();
            store.token = ++m_tokensGiven;
            store.version = version;
        }
        return true;
    }

    void trimOpenStores() { dropLeastRecentlyUsed(m_stores, kMaxOpenStores); }

    Result run(OpenServer& store, const char* sql, const std::vector<pg::Value>& values) {
        Result result = store.connection->run(sql, values);
        if (!result.ok()) {
            noteFailureOf(*store.connection);
        }
        return result;
    }

    Result query(const char* sql, const std::vector<pg::Value>& values) {
        OpenServer* store = acquire();
        // Callers test ok() alone, so a default Result has to answer false there when no store
        // could be had.
        return store == nullptr ? Result() : run(*store, sql, values);
    }

    bool readTagsBeyondAscii(OpenServer& store) {
        if (store.tagsToken == store.token) {
            return true;
        }
        store.tagsBeyondAscii.clear();
        const Result found = run(store, kEquipmentTagsBeyondAsciiSql, {});
        if (!found.ok()) {
            return false;
        }
        for (int r = 0; r < found.rows(); ++r) {
            store.tagsBeyondAscii.add(found.integer(r, 0), found.textPointer(r, 1));
        }
        store.tagsBeyondAscii.sort();
        // Recorded only after the whole list is read, so a failed query leaves the tokens
        // different and the next call reads again.
        store.tagsToken = store.token;
        return true;
    }

    // The step's rows and details in one snapshot, with the store version
    // they belong to: the snapshot of the caller's ReadSnapshot, or one of
    // its own.
    StepSnapshot readStep(long stepID) override {
        // Not acquire(): a step answered from the kept rows must not mark the look as queried.
        // readInSnapshot marks it when the rows are really read.
        OpenServer* store = lookedAtStore();
        if (store == nullptr) {
            return nullptr;
        }
        // The reading function can clear store->steps while findOrRead is still running, when
        // refreshVersion meets a new version.
        return store->steps.findOrRead(stepID, [&] { return readInSnapshot(*store, stepID); });
    }

    // The step's rows read from the store in one snapshot; null when they
    // cannot be read.
    StepSnapshot readInSnapshot(OpenServer& store, long stepID) {
        markQueried();
        Connection& connection = *store.connection;
        // PostgreSQL has no nested transactions, so inside a caller's snapshot the rows are read
        // in that one, and its end is left to endSnapshot.
        const bool own = !store.inSnapshot;
        if (own && (!connection.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY") ||
                    !refreshVersion(store))) {
            noteFailureOf(connection);
            connection.rollback();
            return nullptr;
        }
        StepSnapshot rows = readRowsOf(store, stepID);
        if (own) {
            // Also ends the transaction after a failed read: PostgreSQL turns the COMMIT of an
            // aborted transaction into a rollback, so the connection is ready for the next call.
            connection.exec("COMMIT");
        }
        return rows;
    }

    // Null means a failed query; a step without rows gives an empty StepRows instead, and its
    // details are not asked for.
    StepSnapshot readRowsOf(OpenServer& store, long stepID) {
        const std::string step = number(stepID);
        const Result found = run(store, kStepRowsSql, {step});
        if (!found.ok()) {
            return nullptr;
        }
        DetailsByRow details;
        if (found.rows() > 0) {
            const Result stored = run(store, kStepDetailsSql, {step});
            if (!stored.ok()) {
                return nullptr;
            }
            readDetails(stored, details);
        }
        auto rows = std::make_shared<StepRows>();
        for (int r = 0; r < found.rows(); ++r) {
            addRowWithDetails(*rows, found.integer(r, 0), found.textPointer(r, 1),
                              found.integer(r, 2) != 0, details);
        }
        return rows;
    }

    static void readDetails(const Result& stored, DetailsByRow& found) {
        for (int r = 0; r < stored.rows(); ++r) {
            addDetailsRow(ResultRow(stored, r), found);
        }
    }

    bool readName(const char* sql, unsigned long id, CString& name) {
        std::lock_guard<std::mutex> lock(storeMutex());
        // Converted directly rather than with number(), which takes a signed long: where long has
        // 32 bits, an ID of 3000000000 would turn negative.
        const Result found = query(sql, {std::to_string(id)});
        if (!found.ok() || found.rows() == 0) {
            return false;
        }
        name = CString(found.text(0, 0));
        return true;
    }

    std::unordered_map<std::string, std::unique_ptr<OpenServer>> m_stores;
    std::uint64_t m_useCounter = 0;
    std::string m_currentKey;
    std::string m_snapshotKey;
    // Started high, so that no token of this backend equals one of the file's.
    std::uint64_t m_tokensGiven = std::uint64_t{1} << 62;
};

ServerStoreBackend& theBackend() {
    static ServerStoreBackend* backend = new ServerStoreBackend();  // outlives static users
    return *backend;
}

}  // namespace

Backend& serverStoreBackend() {
    return theBackend();
}

// Asks for the current path on each call, so the answer follows a change of model.
bool modelInUseIsServer() {
    return pg::isServerUri(currentModel().path);
}

bool lookAtServerInUse(LookState& look) {
    return theBackend().look(look);
}

bool beginServerSnapshot() {
    return theBackend().beginSnapshot();
}

void endServerSnapshot() {
    theBackend().endSnapshot();
}

}  // namespace zrdataio::detail
