// SPDX-License-Identifier: Apache-2.0
#include "dao/DaoException.h"

// Throws DAO errors as heap objects by pointer; the handler that finishes with one calls Delete.
CDaoException::CDaoException(long errorCode, const CString& description)
    : m_pErrorInfo(&m_errorInfo) {
    m_errorInfo.m_lErrorCode = errorCode;
    m_errorInfo.m_strSource = "DAO.Database";
    m_errorInfo.m_strDescription = description;
}

CDaoException::~CDaoException() = default;

// Needs an object made with new; m_pErrorInfo dies with it.
void CDaoException::Delete() {
    delete this;
}

void AfxThrowDaoException(long errorCode, const CString& description) {
    throw new CDaoException(errorCode, description);
}
