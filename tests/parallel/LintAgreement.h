// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dataio/DataExchangeRecords.h"
#include "foundation/Array.h"
#include "parallel/RowFinding.h"

namespace zrtest {

// Checks lint findings against a block list built from the same rows, by
// what lint promises at a level: with no error finding, every visible item
// row of the level inside a block (counting visible "Start Parallel" and
// "End Parallel" rows plainly) is recorded exactly once and the list holds
// one block per closed visible "Start Parallel"; with errors, each item row
// of that kind that the list lacks lies in the span of an error finding. IDs
// may repeat, so rows are matched to the list by how often each ID occurs.
// Empty when the findings keep the promise; else what breaks it.
inline std::string lintDisagreement(const Array<CDataExchangeTextRecipe>& rows,
                                    bool unitProcedures,
                                    const Array<Array<Array<long>>>& list,
                                    const Array<CRowFinding>& findings) {
    const CRowFinding::Level level =
        unitProcedures ? CRowFinding::Level::UnitProcedure : CRowFinding::Level::Operation;
    const char* itemType = unitProcedures ? "Unit Procedure" : "Operation";
    std::vector<std::pair<int, int>> errorSpans;
    for (int i = 0; i < findings.getSize(); ++i) {
        const CRowFinding& finding = findings[i];
        if (finding.severity == CRowFinding::Severity::Error &&
            (finding.level == level || finding.level == CRowFinding::Level::Both)) {
            errorSpans.emplace_back(finding.row, finding.endRow);
        }
    }
    std::map<long, int> expected;
    std::map<long, int> coveredRows;
    int depth = 0;
    int closedBlocks = 0;
    for (int i = 0; i < rows.getSize(); ++i) {
        const CDataExchangeTextRecipe& row = rows[i];
        if (row.isHidden()) {
            continue;
        }
        if (row.getType().CompareNoCase("Start Parallel") == 0) {
            ++depth;
        } else if (row.getType().CompareNoCase("End Parallel") == 0 && depth > 0) {
            --depth;
            ++closedBlocks;
        } else if (row.getType().CompareNoCase(itemType) == 0 && depth > 0) {
            ++expected[row.getID()];
            for (const auto& span : errorSpans) {
                if (i + 1 >= span.first && i + 1 <= span.second) {
                    ++coveredRows[row.getID()];
                    break;
                }
            }
        }
    }
    std::map<long, int> recorded;
    for (int b = 0; b < list.getSize(); ++b) {
        for (int s = 0; s < list[b].getSize(); ++s) {
            for (int k = 0; k < list[b][s].getSize(); ++k) {
                ++recorded[list[b][s][k]];
            }
        }
    }
    for (const auto& item : expected) {
        const int missing = item.second - recorded[item.first];
        if (missing > 0 && coveredRows[item.first] < missing) {
            return "item " + std::to_string(item.first) + " is not recorded " +
                   std::to_string(missing) + " time(s) without an error finding over it";
        }
    }
    if (!errorSpans.empty()) {
        return "";
    }
    if (recorded != expected) {
        return "no error finding, yet the items recorded are not those inside blocks, once each";
    }
    if (list.getSize() != closedBlocks) {
        return "no error finding, yet the list holds " + std::to_string(list.getSize()) +
               " blocks for " + std::to_string(closedBlocks) + " closed ones";
    }
    return "";
}

}  // namespace zrtest
