#pragma once

#include <functional>

#include "mfc/CString.h"

namespace zrdataio {

// Receives one row of a step from a read that makes no records: its ID, its
// type as stored (valid for the call only), whether it is hidden.
using StepRowVisitor = std::function<void(long id, const CString& type, bool hidden)>;

}  // namespace zrdataio
