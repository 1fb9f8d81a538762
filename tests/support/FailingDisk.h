// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace zrtest {

// A disk that fills up or fails under SQLite: while the object lives, every
// database file this process opens by path goes through a file layer of its
// own that passes each call on to the system's, except that from the n-th
// write on (a write, a truncation or a sync of any file) writes fail, as on
// a full disk, or only that one write fails, as on a passing input/output
// error; or, counting reads instead, from the n-th read on every read fails,
// as on a failing disk. One at a time per process.
class FailingDisk {
  public:
    enum class Fault { kFull, kOnce, kUnreadable };

    FailingDisk();
    ~FailingDisk();
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    // Writes (reads, for kUnreadable) fail from the n-th one counted from
    // now (1 is the next one).
    void failFrom(long n, Fault fault);
    // Writes pass again; the count starts afresh.
    void heal();

    // Whether a write or read failed since the last failFrom.
    bool failed() const;
    // The writes since the last failFrom or heal.
    long writes() const;
    // The reads since the last failFrom or heal.
    long reads() const;
};

}  // namespace zrtest
