// SPDX-License-Identifier: Apache-2.0
#include "support/FailingDisk.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

namespace zrtest {

namespace {

// The state of the one failing disk of the process.
struct DiskState {
    sqlite3_vfs* system = nullptr;  // the file layer every call goes on to
    long writes = 0;
    long reads = 0;
    long failFrom = 0;  // 0: no write fails
    FailingDisk::Fault fault = FailingDisk::Fault::kFull;
    // Survives heal(), so a test can let the disk recover and still ask whether the fault struck.
    bool failed = false;
};
// SQLite calls the functions below as plain C callbacks, and they find their state here rather
// than in a FailingDisk object.
DiskState g_disk;

// Whether the call that is the count-th of its kind fails under a fault
// of that kind.
bool fails(long count, bool faultOfThisKind) {
    // With failFrom 3, calls 1 and 2 pass. Under kFull or kUnreadable call 3 and all later ones of
    // that kind fail; under kOnce call 3 fails and call 4 passes again.
    if (!faultOfThisKind || g_disk.failFrom == 0 || count < g_disk.failFrom) {
        return false;
    }
    if (g_disk.fault == FailingDisk::Fault::kOnce && count != g_disk.failFrom) {
        return false;
    }
    g_disk.failed = true;
    return true;
}

// Counts a write and tells whether it fails.
bool writeFails() {
    // The counter moves before the fault is looked at, so writes are counted under every fault,
    // and failed ones count too.
    return fails(++g_disk.writes, g_disk.fault != FailingDisk::Fault::kUnreadable);
}

// Counts a read and tells whether it fails.
bool readFails() {
    return fails(++g_disk.reads, g_disk.fault == FailingDisk::Fault::kUnreadable);
}

// An open file: the system's own file lies right after it.
struct FailingFile {
    // Has to stay the first member: SQLite hands over a sqlite3_file pointer that is cast to this
    // type.
    sqlite3_file base;
};

// Adding 1 steps over one whole FailingFile, into the extra space that the constructor requests
// through szOsFile.
sqlite3_file* systemFile(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<FailingFile*>(file) + 1);
}

// Neither counted nor made to fail, so the system's file is closed even while the disk is failing.
int fileClose(sqlite3_file* file) {
    return systemFile(file)->pMethods->xClose(systemFile(file));
}
int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    // A failing read returns before the system is asked, leaving the buffer untouched.
    if (readFails()) {
        return SQLITE_IOERR_READ;
    }
    return systemFile(file)->pMethods->xRead(systemFile(file), buffer, amount, offset);
}
int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    if (writeFails()) {
        // Under kUnreadable writes do not fail, so the second code belongs to kOnce.
        return g_disk.fault == FailingDisk::Fault::kFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    }
    return systemFile(file)->pMethods->xWrite(systemFile(file), buffer, amount, offset);
}
// Shares the write counter, and reports an input/output error even under kFull.
int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
    if (writeFails()) {
        return SQLITE_IOERR_TRUNCATE;
    }
    return systemFile(file)->pMethods->xTruncate(systemFile(file), size);
}
int fileSync(sqlite3_file* file, int flags) {
    if (writeFails()) {
        return SQLITE_IOERR_FSYNC;
    }
    return systemFile(file)->pMethods->xSync(systemFile(file), flags);
}
int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    return systemFile(file)->pMethods->xFileSize(systemFile(file), size);
}
int fileLock(sqlite3_file* file, int level) {
    return systemFile(file)->pMethods->xLock(systemFile(file), level);
}
int fileUnlock(sqlite3_file* file, int level) {
    return systemFile(file)->pMethods->xUnlock(systemFile(file), level);
}
int fileCheckReservedLock(sqlite3_file* file, int* held) {
    return systemFile(file)->pMethods->xCheckReservedLock(systemFile(file), held);
}
int fileControl(sqlite3_file* file, int op, void* argument) {
    return systemFile(file)->pMethods->xFileControl(systemFile(file), op, argument);
}
int fileSectorSize(sqlite3_file* file) {
    return systemFile(file)->pMethods->xSectorSize(systemFile(file));
}
int fileDeviceCharacteristics(sqlite3_file* file) {
    return systemFile(file)->pMethods->xDeviceCharacteristics(systemFile(file));
}
// The shared-memory calls, which SQLite uses for write-ahead logging, pass through without moving
// either counter.
int fileShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
    return systemFile(file)->pMethods->xShmMap(systemFile(file), region, size, extend, memory);
}
int fileShmLock(sqlite3_file* file, int offset, int count, int flags) {
    return systemFile(file)->pMethods->xShmLock(systemFile(file), offset, count, flags);
}
void fileShmBarrier(sqlite3_file* file) {
    systemFile(file)->pMethods->xShmBarrier(systemFile(file));
}
int fileShmUnmap(sqlite3_file* file, int deleteFlag) {
    return systemFile(file)->pMethods->xShmUnmap(systemFile(file), deleteFlag);
}

// Version 2: memory-mapped reads stay off, so that every read is a call.
const sqlite3_io_methods kFileMethods = {
    2,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    nullptr,
    nullptr,
};

int diskOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    // SQLite calls xClose after a failed open too if pMethods is set, so it starts out null.
    file->pMethods = nullptr;
    sqlite3_file* own = systemFile(file);
    const int code = g_disk.system->xOpen(g_disk.system, name, own, flags, outFlags);
    // Tests the system's pMethods rather than the code: if a failed open left them set, the close
    // must still reach the system's file.
    if (own->pMethods != nullptr) {
        file->pMethods = &kFileMethods;
    }
    return code;
}
// Deleting counts as a write. In SQLite's default journal mode the journal's removal completes a
// commit, so a fault can strike at that very step.
int diskDelete(sqlite3_vfs*, const char* name, int syncDirectory) {
    if (writeFails()) {
        return SQLITE_IOERR_DELETE;
    }
    return g_disk.system->xDelete(g_disk.system, name, syncDirectory);
}
int diskAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
    return g_disk.system->xAccess(g_disk.system, name, flags, result);
}
int diskFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_disk.system->xFullPathname(g_disk.system, name, size, out);
}
int diskRandomness(sqlite3_vfs*, int size, char* out) {
    return g_disk.system->xRandomness(g_disk.system, size, out);
}
int diskSleep(sqlite3_vfs*, int microseconds) {
    return g_disk.system->xSleep(g_disk.system, microseconds);
}
int diskCurrentTime(sqlite3_vfs*, double* now) {
    return g_disk.system->xCurrentTime(g_disk.system, now);
}
int diskLastError(sqlite3_vfs*, int size, char* out) {
    return g_disk.system->xGetLastError(g_disk.system, size, out);
}
int diskCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    return g_disk.system->xCurrentTimeInt64(g_disk.system, now);
}

// SQLite keeps a pointer to this structure while it is registered, hence static storage.
sqlite3_vfs g_failingVfs;

}  // namespace

FailingDisk::FailingDisk() {
    sqlite3_initialize();
    g_disk = DiskState{};
    // Has to come before the registration below; afterwards the default would be this layer
    // itself, and calls would go round in circles.
    g_disk.system = sqlite3_vfs_find(nullptr);
    std::memset(&g_failingVfs, 0, sizeof g_failingVfs);
    // Version 2 is the first with xCurrentTimeInt64.
    g_failingVfs.iVersion = 2;
    // SQLite allocates this many bytes per open file, room for both halves: if FailingFile took 8
    // and the system's file 120, it would be 128.
    g_failingVfs.szOsFile = static_cast<int>(sizeof(FailingFile)) + g_disk.system->szOsFile;
    g_failingVfs.mxPathname = g_disk.system->mxPathname;
    g_failingVfs.zName = "zrtest-failing-disk";
    g_failingVfs.xOpen = diskOpen;
    g_failingVfs.xDelete = diskDelete;
    g_failingVfs.xAccess = diskAccess;
    g_failingVfs.xFullPathname = diskFullPathname;
    g_failingVfs.xRandomness = diskRandomness;
    g_failingVfs.xSleep = diskSleep;
    g_failingVfs.xCurrentTime = diskCurrentTime;
    g_failingVfs.xGetLastError = diskLastError;
    g_failingVfs.xCurrentTimeInt64 = diskCurrentTimeInt64;
    // The 1 makes this the default layer, so connections that name no other pick it up.
    EXPECT_EQ(sqlite3_vfs_register(&g_failingVfs, 1), SQLITE_OK);
}

// Connections opened through this layer must be closed first: the reset clears the system pointer
// that callbacks such as diskDelete go through.
FailingDisk::~FailingDisk() {
    sqlite3_vfs_unregister(&g_failingVfs);
    sqlite3_vfs_register(g_disk.system, 1);
    g_disk = DiskState{};
}

// Both counters restart, so n is relative to this call; an n of 0 lets everything pass.
void FailingDisk::failFrom(long n, Fault fault) {
    g_disk.writes = 0;
    g_disk.reads = 0;
    g_disk.failFrom = n;
    g_disk.fault = fault;
    g_disk.failed = false;
}

// Clearing failFrom stops read faults as well as write faults.
void FailingDisk::heal() {
    g_disk.writes = 0;
    g_disk.reads = 0;
    g_disk.failFrom = 0;
}

bool FailingDisk::failed() const {
    return g_disk.failed;
}

long FailingDisk::writes() const {
    return g_disk.writes;
}

long FailingDisk::reads() const {
    return g_disk.reads;
}

}  // namespace zrtest
