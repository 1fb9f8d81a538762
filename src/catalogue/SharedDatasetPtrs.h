// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "catalogue/MaterialCommonSet.h"
#include "dataio/DataIOInterfaces.h"
#include "foundation/ZRExport.h"

// The three long-lived objects the tag lookups work through: the materials
// recordset and one equipment and one equipment-state interface object of
// the data library. Each is made on the first call of its getter and lives
// until deleteAllSharedDatasetPtrs, which destroying any object of this class
// also runs. The objects belong to this class: callers use the pointers and
// never delete them, and never use them after a release.
class ZRSHARED_API CSharedDatasetPtrs {
  public:
    CSharedDatasetPtrs();
    // Releases the shared objects of the whole process.
    ~CSharedDatasetPtrs();
    // Does nothing and returns the target.
    CSharedDatasetPtrs& operator=(const CSharedDatasetPtrs& other);

    // The shared materials recordset: the recordset's own shared instance.
    static CMaterialCommonSet* getMaterialCommonSetPtr();
    // The shared equipment object.
    static CInterfaceEquipmentData* getEquipmentDataInterfPtr();
    // The shared equipment-state object.
    static CInterfaceEqStatesData* getEqStatesDataInterfPtr();

    // Releases the recordset (closing it and its connection), then the
    // equipment object, then the equipment-state object; clears the pointers.
    static void deleteAllSharedDatasetPtrs();

  private:
    static CMaterialCommonSet* m_pMaterialCommonSet;
    static CInterfaceEquipmentData* m_pEquipmentDataInterf;
    static CInterfaceEqStatesData* m_pEqStatesDataInterf;
};
