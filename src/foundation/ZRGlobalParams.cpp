// SPDX-License-Identifier: Apache-2.0
#include "foundation/ZRGlobalParams.h"

// Holds two IDs in one heap object, which Instance makes on demand and Destroy deletes. Values set
// before Destroy are lost, and pointers taken before it must not be used again.
CZRGlobalParams* CZRGlobalParams::_Instance = nullptr;

CZRGlobalParams::CZRGlobalParams() : m_parentStepID(0), m_editedOpID(0) {}

CZRGlobalParams::~CZRGlobalParams() = default;

CZRGlobalParams* CZRGlobalParams::Instance() {
    if (_Instance == nullptr) {
        _Instance = new CZRGlobalParams();
    }
    return _Instance;
}

void CZRGlobalParams::Destroy() {
    if (_Instance != nullptr) {
        // Called on the single instance, this ends the object itself, so only the static pointer
        // is touched afterwards.
        delete _Instance;
        _Instance = nullptr;
    }
}

void CZRGlobalParams::SetParentStepID(long parentStepID) {
    m_parentStepID = parentStepID;
}

long CZRGlobalParams::GetParentStepID() const {
    return m_parentStepID;
}

void CZRGlobalParams::SetEditedOpID(long editedOpID) {
    m_editedOpID = editedOpID;
}

long CZRGlobalParams::GetEditedOpID() const {
    return m_editedOpID;
}

CZRGlobalParams& CZRGlobalParams::operator=(const CZRGlobalParams& other) {
    m_parentStepID = other.m_parentStepID;
    m_editedOpID = other.m_editedOpID;
    return *this;
}
