// SPDX-License-Identifier: Apache-2.0
#include "catalogue/TagLookups.h"

#include <cstdint>

#include "catalogue/MaterialsByName.h"
#include "catalogue/SharedDatasetPtrs.h"
#include "mfc/MessageBox.h"

namespace {

const char* const kCannotOpenMaterials = "Can't open the Material table!";

// Opens the shared materials recordset on one material, or on all for -1,
// in the database the product names; shows the failure when it cannot.
CMaterialCommonSet* openMaterials(long materialID) {
    CMaterialCommonSet* materials = CSharedDatasetPtrs::getMaterialCommonSetPtr();
    if (!materials->openMaterialCommonSet(materialID, CString(), CString())) {
        AfxMessageBox(kCannotOpenMaterials, MB_OK);
        return nullptr;
    }
    return materials;
}

// An equipment ID as the data library hands it (32-bit unsigned), back in
// the library's signed form: the all-ones pattern is -1.
long fromDataLibraryID(unsigned long id) {
    return static_cast<long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(id)));
}

}  // namespace

bool GetMaterialTag(long materialID, CString& tag) {
    tag.Empty();
    if (materialID == -1) {
        return true;
    }
    CMaterialCommonSet* materials = openMaterials(materialID);
    if (materials == nullptr) {
        return false;
    }
    if (!materials->IsEOF()) {
        tag = materials->getMaterialName();
    }
    materials->closeRecordset();
    return true;
}

long GetMaterialIDFromTag(CString tag) {
    if (tag.IsEmpty()) {
        return -1;
    }
    CMaterialCommonSet* materials = CSharedDatasetPtrs::getMaterialCommonSetPtr();
    if (!zrcatalogue::openMaterialCommonSetAtName(*materials, tag)) {
        AfxMessageBox(kCannotOpenMaterials, MB_OK);
        return -1;
    }
    if (!materials->IsEOF()) {
        // Left open: the next lookup on the same database only requeries.
        return materials->getMaterialID();
    }
    materials->closeRecordset();
    return -1;
}

bool GetEquipmentTag(long equipmentID, CString& tag) {
    tag.Empty();
    if (equipmentID == -1) {
        return true;
    }
    return CSharedDatasetPtrs::getEquipmentDataInterfPtr()->getEquipmentName(
        static_cast<unsigned long>(equipmentID), tag);
}

long GetEquipmentIDFromTag(CString tag) {
    if (tag.IsEmpty()) {
        return -1;
    }
    unsigned long equipmentID = static_cast<unsigned long>(-1L);
    CSharedDatasetPtrs::getEquipmentDataInterfPtr()->getEquipmentID(tag, equipmentID);
    return fromDataLibraryID(equipmentID);
}

bool GetEquipmentStateName(long stateID, CString& name) {
    name.Empty();
    if (stateID == -1) {
        return true;
    }
    return CSharedDatasetPtrs::getEqStatesDataInterfPtr()->getEqStateName(
        static_cast<unsigned long>(stateID), name);
}
