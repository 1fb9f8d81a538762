// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "dao/FoldedNames.h"

// Connections that outlive the database object that opened them, so that a
// caller who closes and reopens the same materials database (the tag lookups
// do at every lookup) finds it open with its statements prepared. What a
// connection read at its last check (the password verifier, the stored
// queries) is trusted again only while the file is the same one (device and
// inode) and SQLite's data_version says nobody committed since. Internal to
// the DAO stand-in; used from one thread at a time.
namespace zrdao::detail {

// One SQLite connection with what it keeps between uses.
class KeptConnection {
  public:
    // `mode` is the file's mode when the connection was opened: a
    // connection opened while the file could not be written stays read-only.
    KeptConnection(sqlite3* db, std::string name, bool readOnly, dev_t device, ino_t inode,
                   mode_t mode);
    ~KeptConnection();
    KeptConnection(const KeptConnection&) = delete;
    KeptConnection& operator=(const KeptConnection&) = delete;

    sqlite3* handle() const { return m_db; }
    const std::string& name() const { return m_name; }
    bool readOnly() const { return m_readOnly; }
    bool sameFile(dev_t device, ino_t inode, mode_t mode) const {
        return m_device == device && m_inode == inode && m_mode == mode;
    }

    // Whether nobody has committed since the last call of markChecked;
    // false when that cannot be told (and the caller checks again). Reads
    // data_version, which counts every other connection's commits.
    bool unchangedSinceCheck();
    // Records that what the connection read now is current: the
    // verifier, and from now on the stored query texts it reads.
    void markChecked(std::string verifier);
    const std::string& verifier() const { return m_verifier; }

    // A read transaction begun on purpose, so that the check of the
    // connection (unchangedSinceCheck) and the query run right after it read
    // one snapshot of the file, at the cost of one lock and one read of its
    // header instead of two. beginSharedRead starts it (nothing is read
    // until the next statement); it starts none inside a transaction or
    // when its statements cannot be made. endSharedRead ends the one it
    // began, does nothing when there is none, and never throws. Writers of
    // other connections wait while it lasts, so it never outlasts the call
    // that began it.
    void beginSharedRead();
    void endSharedRead();

    // The prepared statement for `sql`, made on first use and kept; the
    // caller resets it after use. Null when it cannot be prepared.
    sqlite3_stmt* statement(const std::string& sql);

    // A stored query's statement kept under its name, with the text it was
    // prepared from: reusable without reading the text again while the
    // connection is unchanged since it was checked, and otherwise when the
    // text read now is the same.
    struct StoredQuery {
        std::string text;
        sqlite3_stmt* statement = nullptr;
        std::uint64_t checkedAt = 0;
    };
    StoredQuery& storedQuery(const std::string& name) { return m_storedQueries[name]; }
    // Counts the checks, so that a stored query knows whether it was read
    // since the last one.
    std::uint64_t checkCount() const { return m_checks; }

    // The names that the name index cannot match by folding, kept for the
    // tag lookups.
    FoldedNames& foldedNames() { return m_foldedNames; }

  private:
    sqlite3* m_db;
    std::string m_name;
    bool m_readOnly;
    dev_t m_device;
    ino_t m_inode;
    mode_t m_mode;
    std::int64_t m_dataVersion = -1;
    std::uint64_t m_checks = 0;
    bool m_inSharedRead = false;
    sqlite3_stmt* m_commit = nullptr;  // one of m_statements
    std::string m_verifier;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
    std::unordered_map<std::string, StoredQuery> m_storedQueries;
    FoldedNames m_foldedNames;
};

// Takes a kept connection to the file `name` opened with `readOnly` whose
// file is still the one at (device, inode) with the same mode; null when none
// is kept.
std::unique_ptr<KeptConnection> takeKeptConnection(const std::string& name, bool readOnly,
                                                   dev_t device, ino_t inode, mode_t mode);

// Keeps a connection for a later take; the oldest of too many is closed.
void keepConnection(std::unique_ptr<KeptConnection> connection);

}  // namespace zrdao::detail
