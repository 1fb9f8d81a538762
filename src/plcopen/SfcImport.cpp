// SPDX-License-Identifier: Apache-2.0
// The import of an SFC body as rows, through the BatchML import's chart
// reading and recipe tree.
#include <string>
#include <vector>

#include "batchml/ChartWords.h"
#include "batchml/RecipeNumbering.h"
#include "plcopen/PlcopenFile.h"

namespace zrplcopen {

namespace {

// Turns one POU's SFC body into recipe rows by choosing its chart and handing the project, seen as
// BatchML, to the BatchML importer. importSfc clears the output, has chartOfPou resolve the POU
// name to a chart index, then passes on that chart's ID and the loop option. The importer also
// gets a callback that asks the PLCopen file for row numbers. When no chart can be chosen, the
// failure returns before the importer runs, so the output stays empty.
std::string listOf(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        list += (list.empty() ? "" : ", ") + name;
    }
    return list;
}

// With a name, the first POU of that name decides; with an empty one, exactly one POU must have an
// SFC body. The scan may write chart even when the call fails, so its value counts only with an ok
// status.
Status chartOfPou(const PlcopenFile& file, const std::string& pou, size_t& chart) {
    std::vector<std::string> sfc;
    for (const PouInfo& each : file.pous()) {
        if (!pou.empty() && each.name == pou) {
            // A negative index marks a POU without an SFC body and must be refused before the cast
            // to size_t, which would make a huge index of it.
            if (each.chart < 0) {
                return Status::failure("POU " + zrbatchml::quoted(pou) + " has no SFC body" +
                                       (each.language.empty()
                                            ? std::string()
                                            : " (its body is " + std::string(each.language) + ")"));
            }
            chart = static_cast<size_t>(each.chart);
            return Status();
        }
        if (each.chart >= 0) {
            sfc.push_back(zrbatchml::quoted(each.name));
            chart = static_cast<size_t>(each.chart);
        }
    }
    if (!pou.empty()) {
        return Status::failure("the project has no POU " + zrbatchml::quoted(pou));
    }
    if (sfc.empty()) {
        return Status::failure("the project has no POU with an SFC body");
    }
    // The scan left the last SFC POU's index in chart, which is the wanted one only when there is
    // a single candidate.
    if (sfc.size() > 1) {
        return Status::failure("the project has " + std::to_string(sfc.size()) +
                               " POUs with SFC bodies (" + listOf(sfc) +
                               "); name the one to read with --pou");
    }
    return Status();
}

}  // namespace

Status importSfc(const PlcopenFile& file, const SfcImportOptions& options,
                 zrbatchml::ImportedRecipe& out) {
    out = zrbatchml::ImportedRecipe();
    size_t chart = 0;
    Status status = chartOfPou(file, options.pou, chart);
    if (!status.ok()) {
        return status;
    }
    zrbatchml::ImportOptions batchmlOptions;
    batchmlOptions.chartID = std::string(file.charts()[chart].id);
    batchmlOptions.dropLoops = options.dropLoops;
    // Items are numbered by their steps' names, blocks by their divergences'
    // localIds.
    const zrbatchml::RowNumberOf rowNumber = [&file](size_t at,
                                                     const zrbatchml::StructureRow& row) {
        return file.rowNumberOf(at,
                                row.kind == zrbatchml::StructureKind::Item
                                    ? zrbatchml::NodeKind::Step
                                    : zrbatchml::NodeKind::Link,
                                row.sourceID);
    };
    return zrbatchml::importNumberedRecipe(file.asBatchml(), batchmlOptions, rowNumber, out);
}

}  // namespace zrplcopen
