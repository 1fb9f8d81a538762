// SPDX-License-Identifier: Apache-2.0
// Member-wise copy assignment of the data library's interface classes, which
// this library exports. An interface object holds only the backend it talks
// to, so a copy talks to the same one.
#include "dataio/DataIOInterfaces.h"

CInterfaceTextRecipe& CInterfaceTextRecipe::operator=(const CInterfaceTextRecipe& other) {
    if (this != &other) {
        m_pBackend = other.m_pBackend;
    }
    return *this;
}

CInterfaceVariableData& CInterfaceVariableData::operator=(const CInterfaceVariableData& other) {
    if (this != &other) {
        m_pBackend = other.m_pBackend;
    }
    return *this;
}

CInterfaceScaleInvariantOperation& CInterfaceScaleInvariantOperation::operator=(
    const CInterfaceScaleInvariantOperation& other) {
    if (this != &other) {
        m_pBackend = other.m_pBackend;
    }
    return *this;
}

CInterfacePrevScaleInvariantOperation& CInterfacePrevScaleInvariantOperation::operator=(
    const CInterfacePrevScaleInvariantOperation& other) {
    if (this != &other) {
        m_pBackend = other.m_pBackend;
    }
    return *this;
}

CInterfaceEquipmentData& CInterfaceEquipmentData::operator=(const CInterfaceEquipmentData& other) {
    if (this != &other) {
        m_pBackend = other.m_pBackend;
    }
    return *this;
}

CInterfaceEqStatesData& CInterfaceEqStatesData::operator=(const CInterfaceEqStatesData& other) {
    if (this != &other) {
        m_pBackend = other.m_pBackend;
    }
    return *this;
}
