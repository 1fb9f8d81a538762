// SPDX-License-Identifier: Apache-2.0
#include "dbconnection/DBConnectionMngr.h"

#include <cstdlib>

namespace {

// Keeps one process-wide set of values supplied by the host and answers queries from it; the
// setters and the manager's methods meet only in the object that settings() returns. A path left
// empty is looked up in the environment at each call and never stored. No lock guards the fields.
struct Settings {
    bool managerAvailable = true;
    int calledFromHost = 0;
    CString materialsDBPath;
    CString databaseDirectory;
};

Settings& settings() {
    static Settings instance;
    return instance;
}

CString fromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so an empty ZR_DATABASE_DIR still gives the
    // default folder.
    return value != nullptr && *value != '\0' ? CString(value) : CString(fallback);
}

}  // namespace

CDBConnectionMngr* CDBConnectionMngr::Instance() {
    static CDBConnectionMngr manager;
    // Withdrawal only hides the static manager; a pointer obtained earlier still reads the same
    // settings.
    return settings().managerAvailable ? &manager : nullptr;
}

int CDBConnectionMngr::GetCalledFromZarnet() {
    return settings().calledFromHost;
}

CString CDBConnectionMngr::GetMaterialsDBPath() {
    const CString& path = settings().materialsDBPath;
    return !path.IsEmpty() ? path : fromEnvironment("ZR_MATERIALS_DB", "");
}

namespace zrdbconnection {

void setManagerAvailable(bool available) {
    settings().managerAvailable = available;
}

void setCalledFromZarnet(int calledFromHost) {
    settings().calledFromHost = calledFromHost;
}

void setMaterialsDBPath(const CString& path) {
    settings().materialsDBPath = path;
}

CString databaseDirectory() {
    const CString& folder = settings().databaseDirectory;
    return !folder.IsEmpty() ? folder : fromEnvironment("ZR_DATABASE_DIR", "/var/lib/zr/database");
}

void setDatabaseDirectory(const CString& folder) {
    settings().databaseDirectory = folder;
}

void resetToDefaults() {
    settings() = Settings();
}

}  // namespace zrdbconnection
