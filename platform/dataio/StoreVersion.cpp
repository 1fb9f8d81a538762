/*
 * Tells the version of a store file by combining the identity of the file at the path with a
 * data_version read over a connection kept between calls.
 */
#include "dataio/StoreVersion.h"

#include <sys/stat.h>

#include <utility>

#include "dataio/SqliteConnection.h"

namespace zrdataio {

namespace {

constexpr const char* kDataVersionSql = "PRAGMA data_version";

}  // namespace

StoreVersionWatch::StoreVersionWatch(std::string path) : m_path(std::move(path)) {}

StoreVersionWatch::~StoreVersionWatch() = default;

bool StoreVersionWatch::read(StoreVersion& version) {
    if (m_path.empty()) {
        // The default version equals itself at each call, so an in-memory model never looks
        // changed.
        version = StoreVersion();
        return true;
    }
    struct stat info {};
    if (::stat(m_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        m_connection.reset();
        return false;
    }
    // After a replacement by rename the old connection would go on reading the old file, so it is
    // dropped and the new file opened.
    if (m_connection && (m_opened.device != info.st_dev || m_opened.inode != info.st_ino)) {
        m_connection.reset();
    }
    if (!m_connection) {
        m_connection = sqlite::Connection::openFile(m_path, true, nullptr);
        if (!m_connection) {
            return false;
        }
        // A locked store makes the version unknown at once: the caller then
        // reads afresh, and waits for the lock there.
        sqlite3_busy_timeout(m_connection->handle(), 0);
        m_opened.device = info.st_dev;
        m_opened.inode = info.st_ino;
    }
    sqlite::Statement query = m_connection->cached(kDataVersionSql);
    // The statement is reset on return, so no read transaction stays open to hide later commits.
    if (query.step() != SQLITE_ROW) {
        return false;
    }
    version.device = info.st_dev;
    version.inode = info.st_ino;
    version.dataVersion = query.integer(0);
    return true;
}

}  // namespace zrdataio
