// SPDX-License-Identifier: Apache-2.0
#include "catalogue/SharedDatasetPtrs.h"

CMaterialCommonSet* CSharedDatasetPtrs::m_pMaterialCommonSet = nullptr;
CInterfaceEquipmentData* CSharedDatasetPtrs::m_pEquipmentDataInterf = nullptr;
CInterfaceEqStatesData* CSharedDatasetPtrs::m_pEqStatesDataInterf = nullptr;

CSharedDatasetPtrs::CSharedDatasetPtrs() = default;

CSharedDatasetPtrs::~CSharedDatasetPtrs() {
    deleteAllSharedDatasetPtrs();
}

CSharedDatasetPtrs& CSharedDatasetPtrs::operator=(const CSharedDatasetPtrs& /*other*/) {
    return *this;
}

CMaterialCommonSet* CSharedDatasetPtrs::getMaterialCommonSetPtr() {
    // Fetched on every call, not only the first: a caller may have deleted
    // the recordset's shared instance directly, and the pointer kept here
    // must never outlive it.
    m_pMaterialCommonSet = CMaterialCommonSet::getSharedInstance();
    return m_pMaterialCommonSet;
}

CInterfaceEquipmentData* CSharedDatasetPtrs::getEquipmentDataInterfPtr() {
    if (m_pEquipmentDataInterf == nullptr) {
        m_pEquipmentDataInterf = new CInterfaceEquipmentData();
    }
    return m_pEquipmentDataInterf;
}

CInterfaceEqStatesData* CSharedDatasetPtrs::getEqStatesDataInterfPtr() {
    if (m_pEqStatesDataInterf == nullptr) {
        m_pEqStatesDataInterf = new CInterfaceEqStatesData();
    }
    return m_pEqStatesDataInterf;
}

void CSharedDatasetPtrs::deleteAllSharedDatasetPtrs() {
    if (m_pMaterialCommonSet != nullptr) {
        // Released through the instance that exists now: a caller may have
        // deleted the one kept here directly, and it must not be touched.
        if (CMaterialCommonSet::_Instance != nullptr) {
            CMaterialCommonSet::_Instance->deleteSharedInstance();
        }
        m_pMaterialCommonSet = nullptr;
    }
    if (m_pEquipmentDataInterf != nullptr) {
        delete m_pEquipmentDataInterf;
        m_pEquipmentDataInterf = nullptr;
    }
    if (m_pEqStatesDataInterf != nullptr) {
        delete m_pEqStatesDataInterf;
        m_pEqStatesDataInterf = nullptr;
    }
}
