// SPDX-License-Identifier: Apache-2.0
#include "MaterialsQueries.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "LibraryAccess.h"
#include "MaterialsReadReason.h"
#include "ModuleErrors.h"
#include "ZRSharedClasses.h"
#include "catalogue/MaterialsPassword.h"
#include "dbconnection/DBConnectionMngr.h"

namespace zrpython {

namespace {

const char* const kPasswordVariable = "ZR_MATERIALS_DB_PASSWORD";
// How a Materials object is given a password, as errors say it.
const char* const kGivePassword = "give the password argument or set ZR_MATERIALS_DB_PASSWORD";

// Whether the password the library holds, set by the last Materials object
// made, is one: the library holds one for the process. Set under the lock,
// read by an error made after it was let go.
std::atomic<bool>& libraryHasPassword() {
    static std::atomic<bool> has{false};
    return has;
}

// Overwrites the text in memory before it goes.
void wipe(std::string& text) {
    // Writing through a volatile pointer keeps the compiler from dropping stores to a string that
    // is not read again.
    volatile char* bytes = text.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[i] = '\0';
    }
    text.clear();
}

// Hands the password to the library, which reads it only from the
// environment, and puts the environment back as it was. Call under the lock.
void setLibraryPassword(const std::optional<std::string>& password) {
    if (!password) {
        const char* setting = std::getenv(kPasswordVariable);
        libraryHasPassword() = setting != nullptr && *setting != '\0';
        zrcatalogue::reloadMaterialsPassword();
        return;
    }
    libraryHasPassword() = !password->empty();
    const char* before = std::getenv(kPasswordVariable);
    std::optional<std::string> previous;
    if (before != nullptr) {
        previous = before;
    }
    ::setenv(kPasswordVariable, password->c_str(), 1);
    zrcatalogue::reloadMaterialsPassword();
    if (previous) {
        ::setenv(kPasswordVariable, previous->c_str(), 1);
        wipe(*previous);
    } else {
        ::unsetenv(kPasswordVariable);
    }
}

// Makes the database the one the library reads; call under the lock.
void selectMaterials(const std::string& path) {
    zrdbconnection::setMaterialsDBPath(path.c_str());
}

}  // namespace

MaterialsSource::MaterialsSource(std::string path, const std::optional<std::string>& password)
    : m_path(std::move(path)) {
    struct stat status {};
    if (::stat(m_path.c_str(), &status) != 0) {
        throw StoreError("cannot read the materials database " + m_path + ": " +
                         std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw StoreError("cannot read the materials database " + m_path + ": not a file");
    }
    const std::lock_guard<std::mutex> hold(libraryLock());
    setLibraryPassword(password);
}

bool MaterialsSource::tag(long id, std::optional<std::string>& tag) const {
    const std::lock_guard<std::mutex> hold(libraryLock());
    selectMaterials(m_path);
    CString found;
    if (!GetMaterialTag(id, found)) {
        return false;
    }
    tag.reset();
    if (!found.IsEmpty()) {
        tag = found.str();
    }
    return true;
}

std::optional<long> MaterialsSource::id(const std::string& tag) const {
    const std::lock_guard<std::mutex> hold(libraryLock());
    selectMaterials(m_path);
    const long found = GetMaterialIDFromTag(tag.c_str());
    // Gives nothing for -1; the Python binding looks at the call's messages to detect a failed
    // read.
    if (found == -1) {
        return std::nullopt;
    }
    return found;
}

std::string MaterialsSource::readError(const std::vector<std::string>& shown) const {
    return zrtool::materialsReadError(m_path, m_path, shown, libraryHasPassword(), kGivePassword);
}

}  // namespace zrpython
