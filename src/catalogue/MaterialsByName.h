// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "catalogue/MaterialCommonSet.h"

// The tag lookup's own way into the materials recordset. Internal to the
// library.
namespace zrcatalogue {

// openMaterialCommonSet(-1, "", "") on `materials`, with the same connection
// rules and the same failures shown, but positioned on the first row, in the
// query's order, whose material name equals `name` without regard to ASCII
// case, as a walk from the first row would reach it; at the end of the rows
// (IsEOF) when there is none. The row is found through the name index where
// the database has the layout's own query; the other rows are read only when
// a caller moves on. FALSE after the failure has been shown.
BOOL openMaterialCommonSetAtName(CMaterialCommonSet& materials, const CString& name);

}  // namespace zrcatalogue
