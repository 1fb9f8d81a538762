#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "dataio/DataIOExport.h"

namespace zrdataio {

namespace sqlite {
class Connection;
}

// What tells two looks at a model store file apart: the file the path names
// (device and inode, so a store replaced by rename is another) and SQLite's
// data_version on a connection of its own, which changes at every commit by
// any other connection or process.
struct StoreVersion {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t dataVersion = -1;

    bool operator==(const StoreVersion& other) const {
        return device == other.device && inode == other.inode && dataVersion == other.dataVersion;
    }
    bool operator!=(const StoreVersion& other) const { return !(*this == other); }
};

// Watches one model store file for changes, for callers that keep what they
// built from it: while the version read before a use equals the one read
// when it was built, the store holds what it held then. Keeps one read-only
// connection, reopened when the path comes to name another file. Not
// copyable; used from one thread at a time.
class ZRDATAIO_API StoreVersionWatch {
  public:
    // Watches the file at `path`. An empty path stands for a private
    // in-memory model, which nothing else can change: its version never
    // changes.
    explicit StoreVersionWatch(std::string path);
    ~StoreVersionWatch();
    StoreVersionWatch(const StoreVersionWatch&) = delete;
    StoreVersionWatch& operator=(const StoreVersionWatch&) = delete;

    // The store's version now; false when it cannot be told (no such file,
    // not a database, locked past the busy timeout), and then nothing built
    // from the store may be reused.
    bool read(StoreVersion& version);

  private:
    std::string m_path;
    std::unique_ptr<sqlite::Connection> m_connection;
    StoreVersion m_opened;
};

}  // namespace zrdataio
