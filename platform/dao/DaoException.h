// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "dao/DaoExport.h"
#include "mfc/CString.h"

// The details of one database engine error.
struct ZRDAO_API CDaoErrorInfo {
    long m_lErrorCode = 0;
    CString m_strSource;
    CString m_strDescription;
};

// Error numbers the DAO layer reports, as the engine numbers them.
enum : long {
    ZRDAO_ERR_NO_CURRENT_RECORD = 3021,
    ZRDAO_ERR_FILE_NOT_FOUND = 3024,
    ZRDAO_ERR_INVALID_PASSWORD = 3031,
    ZRDAO_ERR_TOO_FEW_PARAMETERS = 3061,
    ZRDAO_ERR_QUERY_NOT_FOUND = 3078,
    ZRDAO_ERR_INVALID_SQL = 3129,
    ZRDAO_ERR_ITEM_NOT_FOUND = 3265,
    ZRDAO_ERR_NOT_OPEN = 3420,
    ZRDAO_ERR_UNRECOGNIZED_FORMAT = 3343,
    ZRDAO_ERR_NOT_READ_ONLY = 3326,
    ZRDAO_ERR_ENGINE = 3000
};

// A database engine error. The DAO layer throws it as a pointer allocated
// with new, as the platform does; whoever catches it reads the description
// and calls Delete once.
class ZRDAO_API CDaoException {
  public:
    CDaoException(long errorCode, const CString& description);
    CDaoException(const CDaoException&) = delete;
    CDaoException& operator=(const CDaoException&) = delete;

    // Releases the exception object; it must not be used afterwards.
    void Delete();

    // The error; never null.
    CDaoErrorInfo* m_pErrorInfo;

  private:
    ~CDaoException();
    CDaoErrorInfo m_errorInfo;
};

// Throws a new CDaoException with this number and text.
[[noreturn]] ZRDAO_API void AfxThrowDaoException(long errorCode, const CString& description);
