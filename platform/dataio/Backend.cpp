#include "dataio/Backend.h"

#include "dataio/SqliteBackend.h"

namespace zrdataio {

namespace {

Backend*& installedBackend() {
    static Backend* backend = nullptr;
    return backend;
}

}  // namespace

Backend::~Backend() = default;

Backend& currentBackend() {
    Backend* installed = installedBackend();
    return installed != nullptr ? *installed : detail::modelStoreBackend();
}

Backend* installBackend(Backend* backend) {
    Backend* previous = installedBackend();
    installedBackend() = backend;
    return previous;
}

}  // namespace zrdataio
