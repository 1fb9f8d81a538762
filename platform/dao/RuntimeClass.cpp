// SPDX-License-Identifier: Apache-2.0
#include "dao/RuntimeClass.h"

// Walks the base-class chain comparing descriptor addresses, not names; a null base yields FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* current = this; current != nullptr; current = current->m_pBaseClass) {
        if (current == base) {
            return TRUE;
        }
    }
    return FALSE;
}
