// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "dataio/DataIOExport.h"

namespace zrdataio {

// Why a read of the model store failed, or that it did not. The interface
// classes answer only true or false; this value says what a false answer
// that came from the store itself (not from an absent row) was about.
class ZRDATAIO_API ReadStatus {
  public:
    enum class Kind {
        kOk,
        kUnavailable,  // no store, or a file that cannot be opened as one
        kLocked,       // another connection held the store past the busy timeout
        kIOError,      // the operating system failed a read
        kDamaged,      // the file or what it holds is not a sound model store
    };

    // A read that succeeded.
    ReadStatus() = default;
    ReadStatus(Kind kind, std::string message);

    bool ok() const { return m_kind == Kind::kOk; }
    Kind kind() const { return m_kind; }
    // One line for a person, without a trailing full stop; empty when ok.
    const std::string& message() const { return m_message; }

  private:
    Kind m_kind = Kind::kOk;
    std::string m_message;
};

// Watches the reads that the data library makes on the calling thread while
// the watch lives: the first read that fails because of the store (locked,
// damaged, unreadable) is kept, so that a caller of an interface that
// answers only bool can tell a failed read from a negative answer. Watches
// may nest; each sees every failure of its own lifetime. Not copyable.
class ZRDATAIO_API ReadFailureWatch {
  public:
    ReadFailureWatch();
    ~ReadFailureWatch();
    ReadFailureWatch(const ReadFailureWatch&) = delete;
    ReadFailureWatch& operator=(const ReadFailureWatch&) = delete;

    // The first failure seen since construction; ok when every read worked.
    const ReadStatus& status() const { return m_first; }

    // For the data library: hands a failure to every watch of this thread.
    static void note(const ReadStatus& failure);

  private:
    ReadStatus m_first;
    ReadFailureWatch* m_outer;
};

}  // namespace zrdataio
