// SPDX-License-Identifier: Apache-2.0
#include "LibraryAccess.h"

#include <atomic>
#include <utility>
#include <vector>

#include "EmbeddedSamples.h"
#include "ModuleErrors.h"
#include "dataio/ModelStore.h"

namespace zrpython {

namespace {

// Tracks which model the data library is set to, so that repeated calls on one model skip the
// switch. Each constructed source draws its own serial, which select() compares with the selected
// one. The two factories take the lock, select, then check that the store can be read.
std::atomic<std::uint64_t> nextSerial{1};

// The serial of the model now in use; 0 for none. Guarded by libraryLock().
std::uint64_t selectedSerial = 0;

// Checked once, without reading its rows: each call reads what it needs.
void requireReadable(const std::string& path, const std::string& label) {
    std::string error;
    if (!zrdataio::checkModelStore(path, &error)) {
        throw StoreError("cannot read the model store " + label + ": " + error);
    }
}

}  // namespace

// Copies keep the serial and count as the same model; opening one path twice draws two serials, so
// alternating between them switches each time.
ModelSource::ModelSource(std::string path, std::string label, bool sample)
    : m_path(std::move(path)),
      m_label(std::move(label)),
      m_sample(sample),
      m_serial(nextSerial++) {}

ModelSource ModelSource::file(const std::string& path) {
    ModelSource source(path, zrdataio::shownModelName(path), false);
    const std::lock_guard<std::mutex> hold(libraryLock());
    source.select();
    requireReadable(path, source.m_label);
    return source;
}

ModelSource ModelSource::sample() {
    ModelSource source(std::string(), "the built-in sample model", true);
    const std::lock_guard<std::mutex> hold(libraryLock());
    source.select();
    requireReadable(std::string(), source.m_label);
    return source;
}

void ModelSource::select() const {
    if (selectedSerial == m_serial) {
        return;
    }
    // Cleared first, so that if loading the sample throws, no model matches (serials start at 1)
    // and the next select() switches again.
    selectedSerial = 0;
    if (m_sample) {
        std::string error;
        if (!zrdataio::useInMemoryModel(std::string(zrtool::sampleModelSql()), &error)) {
            throw StoreError("cannot load the built-in sample model: " + error);
        }
    } else {
        zrdataio::setModelPath(m_path);
    }
    selectedSerial = m_serial;
}

std::mutex& libraryLock() {
    // Not recursive: select() relies on its caller's hold, since locking again on the same thread
    // would be undefined behaviour.
    static std::mutex lock;
    return lock;
}

}  // namespace zrpython
