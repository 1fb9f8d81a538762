// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "dbconnection/DBConnectionExport.h"
#include "mfc/CString.h"

// The product's database-connection manager: where the product's databases
// lie and whether the caller runs inside the host application. A process has
// at most one; the host decides whether there is one and what it answers,
// through the functions of zrdbconnection below.
class ZRDBCONNECTION_API CDBConnectionMngr {
  public:
    // The manager of the process; null while the host has withdrawn it.
    static CDBConnectionMngr* Instance();

    // Non-zero when the caller runs inside the host application.
    int GetCalledFromZarnet();

    // Full path of the materials database: the path the host set or, when it
    // set none, the environment variable ZR_MATERIALS_DB; empty with neither.
    CString GetMaterialsDBPath();

  private:
    CDBConnectionMngr() = default;
};

// The host's side of the manager.
namespace zrdbconnection {

// Makes the manager available (the default) or withdraws it, so that
// CDBConnectionMngr::Instance() gives null.
ZRDBCONNECTION_API void setManagerAvailable(bool available);

// What GetCalledFromZarnet answers; 0 until the host says otherwise.
ZRDBCONNECTION_API void setCalledFromZarnet(int calledFromHost);

// The materials database path the manager gives; empty falls back to the
// environment variable ZR_MATERIALS_DB.
ZRDBCONNECTION_API void setMaterialsDBPath(const CString& path);

// The folder of the product's own databases: the folder the host set or,
// when it set none, the environment variable ZR_DATABASE_DIR, or else
// "/var/lib/zr/database".
ZRDBCONNECTION_API CString databaseDirectory();
ZRDBCONNECTION_API void setDatabaseDirectory(const CString& folder);

// Puts every setting back as at start-up: a manager, not inside the host, no
// paths of the host's own.
ZRDBCONNECTION_API void resetToDefaults();

}  // namespace zrdbconnection
