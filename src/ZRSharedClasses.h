// SPDX-License-Identifier: Apache-2.0
#pragma once

// The whole exported interface of the shared-classes library.

// Shared foundation
#include "dataio/DataExchangeRecords.h"
#include "dataio/DataIOInterfaces.h"
#include "foundation/Array.h"
#include "foundation/Suggestions.h"
#include "foundation/UndefinedValues.h"
#include "foundation/ZRExport.h"
#include "foundation/ZRGlobalParams.h"
#include "foundation/ZRSharedClassesApp.h"

// Text recipe functions
#include "textrecipe/SharedTextRecipeFunctions.h"

// Parallel block structure
#include "parallel/BlockOrigins.h"
#include "parallel/RowFinding.h"
#include "parallel/SharedParallelBlockStructure.h"
#include "parallel/StepLint.h"

// The step as a chart: one tree of its rows
#include "chart/ChartDiagram.h"
#include "chart/ChartLayout.h"
#include "chart/ChartPart.h"
#include "chart/ChartSvg.h"
#include "chart/ChartQueries.h"
#include "chart/ChartSvg.h"
#include "chart/RecipeTree.h"
#include "chart/RowDepths.h"
#include "chart/RowTypes.h"
#include "chart/RulesPicture.h"
#include "chart/TreeNotation.h"
#include "chart/TreeParts.h"

// Lint's findings with fixes applied and checked before they are offered
#include "advice/StepAdvice.h"

// Scale-invariant operation sets
#include "scaleinvariant/SharedPrevScaleInvariantOperation.h"
#include "scaleinvariant/SharedScaleInvariantOperation.h"

// Materials and equipment catalogue
#include "catalogue/MaterialCommonSet.h"
#include "catalogue/SharedDatasetPtrs.h"
#include "catalogue/TagLookups.h"

// Variables and value validation
#include "variables/NumberFormatting.h"
#include "variables/TemperaturePressureChecks.h"
#include "variables/VariableData.h"
#include "variables/VariableMgr.h"

// Shared drawing resources
#include "drawing/MyBrush.h"
#include "drawing/SharedBrushes.h"

// Recipes in and out as BatchML (B2MML) documents
#include "batchml/BatchmlStatus.h"
#include "batchml/BatchmlWriter.h"
#include "batchml/ChartStructure.h"
#include "batchml/ProcedureChart.h"
#include "batchml/RecipeImport.h"

// SFC charts in and out as PLCopen TC6 XML projects
#include "plcopen/PlcopenFile.h"
// Whether a chart is sound: its Petri net, decided by structure or explored
#include "verify/ChartNet.h"
#include "verify/ChartVerify.h"
