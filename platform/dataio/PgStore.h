// SPDX-License-Identifier: Apache-2.0
#pragma once

// The model store on a PostgreSQL server: its schema, the checks a
// connection makes before its first read or write, and the store functions'
// work on it. Shared by the store functions and the server backend; not
// exported. docs/model-store.md describes what differs from the file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataio/ModelStore.h"
#include "dataio/PgConnection.h"
#include "dataio/ReadStatus.h"

namespace zrdataio::detail {

// The channel every commit to a model store on a server notifies, with the
// name of the store's schema as the payload.
inline constexpr const char* kServerChangeChannel = "zrdataio_model_store";

// The store version of the connection's model store, read now; -1 when it
// cannot be read (the reason kept on the connection).
std::int64_t readStoreVersion(pg::Connection& connection);

// Whether the schema the connection works in holds a model store this
// version of the data library reads: the schema version, then the keys.
ReadStatus checkServerLayout(pg::Connection& connection);

// Connects to the store the URI names and checks it; null with the reason
// in `error` (the URI shown without its password).
std::unique_ptr<pg::Connection> openServerStore(const std::string& uri, std::string* error);

// Lays out every table in the URI's schema, which must hold no table yet.
bool createServerModel(const std::string& uri, std::string* error);

// What a write of a step changes besides its rows, and what it checks first.
struct StepWrite {
    const std::vector<StoredRowDescription>* descriptions = nullptr;  // null: details stay
    const std::vector<StoredRow>* expectedRows = nullptr;  // given: the rows it must still have
    const std::uint64_t* expectedVersion = nullptr;        // given: the version it must have
    const std::string* name = nullptr;                     // null: the name stays
};

// Replaces the step in one transaction, as the file's writers do.
bool writeServerStep(const std::string& uri, long stepID, const std::vector<StoredRow>& rows,
                     const StepWrite& write, std::string* error);

bool listServerSteps(const std::string& uri, std::vector<StepSummary>& steps, std::string* error);
bool findServerStep(const std::string& uri, long stepID, StepSummary& step, bool& found,
                    std::string* error);
bool checkServerStore(const std::string& uri, std::string* error);
bool serverStepVersion(const std::string& uri, long stepID, std::uint64_t& version,
                       std::string* error);

// The step version of rows, details and name as one text each writes them:
// a hash of the step's content, shared by both kinds of store.
class StepVersionHash {
  public:
    void add(const std::string& field);
    void addNull();
    std::uint64_t value() const { return m_hash; }

  private:
    std::uint64_t m_hash = 1469598103934665603ULL;
};

}  // namespace zrdataio::detail
