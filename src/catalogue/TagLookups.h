// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "foundation/ZRExport.h"
#include "mfc/CString.h"

// Lookups between material, equipment and equipment state IDs and the tags
// and names users see. An ID of -1 stands for none, an empty tag for no tag.
// Exported under their plain names.
ZRSHARED_C_BEGIN

// The material's name in `tag`; true with an empty tag for -1 or a material
// that matches nothing; false when the materials table cannot be opened.
ZRSHARED_API bool GetMaterialTag(long materialID, CString& tag);

// The ID of the first material whose name equals the tag without regard to
// case; -1 when none does or the tag is empty.
ZRSHARED_API long GetMaterialIDFromTag(CString tag);

// The equipment's tag in `tag`; true with an empty tag for -1.
ZRSHARED_API bool GetEquipmentTag(long equipmentID, CString& tag);

// The ID of the equipment with that tag; -1 when none or the tag is empty.
ZRSHARED_API long GetEquipmentIDFromTag(CString tag);

// The equipment state's name in `name`; true with an empty name for -1.
ZRSHARED_API bool GetEquipmentStateName(long stateID, CString& name);

ZRSHARED_C_END
