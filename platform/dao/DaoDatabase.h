// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <vector>

#include "dao/DaoException.h"
#include "dao/DaoExport.h"
#include "mfc/AfxTypes.h"
#include "mfc/CString.h"

struct sqlite3;
class CDaoRecordset;
namespace zrdao::detail {
class KeptConnection;
}
class CDaoWorkspace;

// A connection to a database: an SQLite file, or an in-memory database made
// by zrdao::useInMemoryMaterials. Opening never creates a file; opening for
// writing adds the name index of the materials layout to a database made
// before it had one, and writes nothing else. A closed connection is kept
// for the next Open of the same file, which checks again only what another
// connection may have changed since. A database that carries a password verifier opens only with
// its password, given in the connect string.
class ZRDAO_API CDaoDatabase {
  public:
    // Connections all belong to the one default workspace; the argument is
    // accepted for the platform's sake and ignored.
    explicit CDaoDatabase(CDaoWorkspace* pWorkspace = nullptr);
    // Closes the connection when it is open.
    virtual ~CDaoDatabase();
    CDaoDatabase(const CDaoDatabase&) = delete;
    CDaoDatabase& operator=(const CDaoDatabase&) = delete;

    // Opens the database at `name`. `exclusive` keeps other connections out
    // while this one is open; `readOnly` opens for reading only. The connect
    // string carries the password as ";PWD=password;" (the form
    // ";DATABASE=path;PWD=password;" is accepted too); only the password is
    // read from it, and it is kept nowhere. An open connection is closed
    // first. Throws CDaoException (as a pointer) when the file is missing or
    // no database, or the password is not valid; the connection then stays
    // closed.
    virtual void Open(LPCTSTR name, BOOL exclusive = FALSE, BOOL readOnly = FALSE,
                      LPCTSTR connect = "");

    // Open, for a caller that opens a recordset on the connection right
    // after, in the same call of its own: when Open finds a kept connection
    // unchanged since it was last checked, the read transaction of that check
    // is kept for the first query of a recordset on the connection, so that
    // the check and the query read one snapshot of the file at the cost of
    // one read. The first Open of a recordset on the connection ends it once
    // its rows are read or the Open fails, and so does Close; until then
    // other connections cannot commit. Throws as Open does.
    void OpenForQuery(LPCTSTR name, BOOL exclusive = FALSE, BOOL readOnly = FALSE,
                      LPCTSTR connect = "");

    // Closes the connection and every recordset open on it; nothing when it
    // is closed.
    virtual void Close();

    BOOL IsOpen() const { return m_connection != nullptr ? TRUE : FALSE; }

    // The name the connection was last opened on.
    CString GetName() const { return m_strName; }

    // Connections opened successfully in this process so far, by every
    // database object: how tests see whether a caller reconnected.
    static long connectionsOpened();

  private:
    friend class CDaoRecordset;

    void openConnection(LPCTSTR name, BOOL exclusive, BOOL readOnly, LPCTSTR connect,
                        bool shareRead);
    sqlite3* handle() const;
    zrdao::detail::KeptConnection& connection() const { return *m_connection; }
    void attach(CDaoRecordset* recordset);
    void detach(CDaoRecordset* recordset);

    std::unique_ptr<zrdao::detail::KeptConnection> m_connection;
    bool m_exclusive = false;
    CString m_strName;
    std::vector<CDaoRecordset*> m_openRecordsets;
};
