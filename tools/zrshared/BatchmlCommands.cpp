// SPDX-License-Identifier: Apache-2.0
// Charts in and out: charts list (batchml list), export --batchml and
// --plcopen, and the import of a BatchML file or a PLCopen project.
#include "BatchmlCommands.h"
#include "ChartFile.h"
#include "StoredText.h"
#include "VerifyCommand.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "FindingFormat.h"
#include "JsonOutput.h"
#include "OutputFile.h"
#include "ZRSharedClasses.h"
#include "dataio/ModelStore.h"

namespace zrtool {

namespace {

nlohmann::json chartJson(const zrbatchml::ProcedureChart& chart) {
    return {{"id", chart.id},
            {"owner", chart.owner},
            {"level", chart.level},
            {"steps", chart.steps.size()},
            {"transitions", chart.transitions.size()},
            {"links", chart.links.size()}};
}

// "5 steps, 4 transitions, 6 links".
std::string chartSize(const zrbatchml::ProcedureChart& chart) {
    return std::to_string(chart.steps.size()) + (chart.steps.size() == 1 ? " step, " : " steps, ") +
           std::to_string(chart.transitions.size()) +
           (chart.transitions.size() == 1 ? " transition, " : " transitions, ") +
           std::to_string(chart.links.size()) + (chart.links.size() == 1 ? " link" : " links");
}

}  // namespace

nlohmann::json chartListJson(const zrbatchml::BatchmlFile& file) {
    nlohmann::json document = jsonDocument();
    document["charts"] = nlohmann::json::array();
    for (const zrbatchml::ProcedureChart& chart : file.charts()) {
        document["charts"].push_back(chartJson(chart));
    }
    return document;
}

namespace {

int listBatchml(const GlobalOptions& options, const zrbatchml::BatchmlFile& file) {
    if (options.json) {
        printJson(std::cout, chartListJson(file));
        return kExitSuccess;
    }
    for (const zrbatchml::ProcedureChart& chart : file.charts()) {
        std::cout << "\"" << shown(std::string(chart.id)) << "\" " << chart.level << " ("
                  << shown(std::string(chart.owner)) << "): " << chartSize(chart) << "\n";
    }
    return kExitSuccess;
}

// The POUs of a project: each SFC body's chart as a BatchML chart is
// listed, its level "SFC" and its owner the POU's type; a POU of another
// language with that language and no chart.
int listPlcopen(const GlobalOptions& options, const zrplcopen::PlcopenFile& file) {
    if (options.json) {
        nlohmann::json document = jsonDocument();
        document["pous"] = nlohmann::json::array();
        for (const zrplcopen::PouInfo& pou : file.pous()) {
            nlohmann::json each = {
                {"name", pou.name}, {"pouType", pou.pouType}, {"language", pou.language}};
            if (pou.chart >= 0) {
                each["chart"] = chartJson(file.charts()[static_cast<size_t>(pou.chart)]);
            }
            document["pous"].push_back(each);
        }
        printJson(std::cout, document);
        return kExitSuccess;
    }
    for (const zrplcopen::PouInfo& pou : file.pous()) {
        std::cout << "\"" << shown(std::string(pou.name)) << "\" "
                  << (pou.language.empty() ? "no body" : shown(std::string(pou.language))) << " ("
                  << shown(std::string(pou.pouType)) << ")";
        if (pou.chart >= 0) {
            std::cout << ": " << chartSize(file.charts()[static_cast<size_t>(pou.chart)]);
        }
        std::cout << "\n";
    }
    return kExitSuccess;
}

int runList(const GlobalOptions& options, const std::string& path) {
    const ChartFile file = readChartFile(path);
    return file.plcopen ? listPlcopen(options, *file.plcopen) : listBatchml(options, file.batchml);
}

struct ExportArguments {
    std::vector<std::string> steps;
    bool all = false;
    bool batchml = false;
    bool plcopen = false;
    std::string output;
};

// The steps to export: those given, or with --all every step of the model.
std::vector<long> exportedSteps(const ExportArguments& arguments, const ModelChoice& model) {
    if (arguments.all == !arguments.steps.empty()) {
        throw ToolError(arguments.all ? "give STEP IDs or --all, not both"
                                      : "give one or more STEP IDs, or --all");
    }
    std::vector<long> stepIDs;
    for (const std::string& step : arguments.steps) {
        stepIDs.push_back(parseLong(step, "STEP"));
    }
    if (arguments.all) {
        const std::vector<long> held = stepsOfModel(model);
        stepIDs.insert(stepIDs.end(), held.begin(), held.end());
    }
    return stepIDs;
}

int runExport(const GlobalOptions& options, const ExportArguments& arguments) {
    if (arguments.batchml == arguments.plcopen) {
        throw ToolError(arguments.batchml
                            ? "name one format of the export: --batchml or --plcopen"
                            : "name the format of the export: --batchml or --plcopen");
    }
    formatOfOutput(arguments.output, {"xml"},
                   arguments.batchml ? "export --batchml" : "export --plcopen");
    const ModelChoice model = useModelFromOptions(options);
    const std::vector<long> stepIDs = exportedSteps(arguments, model);
    std::string xml;
    std::vector<std::string> exportNotes;
    const zrbatchml::Status status = arguments.batchml
                                         ? zrbatchml::exportSteps(stepIDs, xml, exportNotes)
                                         : zrplcopen::exportSteps(stepIDs, xml, exportNotes);
    if (!status.ok()) {
        throw ToolError(status.message());
    }
    if (arguments.output.empty() || namesStandardStream(arguments.output)) {
        std::cout << xml;
    } else {
        writeOutputFile(arguments.output, xml);
        notes() << "wrote " << stepIDs.size() << (stepIDs.size() == 1 ? " step" : " steps")
                << " to " << arguments.output << "\n";
    }
    for (const std::string& note : exportNotes) {
        std::cerr << "note: " << note << "\n";
    }
    return kExitSuccess;
}

// The rows and descriptions the store takes.
void toStoredRows(const zrbatchml::ImportedRecipe& recipe, std::vector<zrdataio::StoredRow>& rows,
                  std::vector<zrdataio::StoredRowDescription>& descriptions) {
    for (const zrbatchml::ImportedRow& row : recipe.rows) {
        rows.push_back({row.type, row.id, row.hidden});
        if (!row.description.empty()) {
            descriptions.push_back({row.type, row.id, row.description});
        }
    }
}

// Lints the step just written and notes the summary, with the command that
// lists the findings when there are any.
void printLintSummary(const BatchmlImportArguments& arguments) {
    zrdataio::setModelPath(arguments.model);
    Array<CRowFinding> findings;
    if (!CStepAdvice::findInStep(arguments.stepID, CRowFinding::Level::Both, findings)) {
        throw ToolError("cannot read the rows of step " + std::to_string(arguments.stepID) +
                        " back from " + zrdataio::shownModelName(arguments.model) +
                        " to lint them");
    }
    FindingCounts counts;
    counts.add(findings);
    notes() << importLintSummary(
                   counts,
                   storedStepListing(zrdataio::shownModelName(arguments.model), arguments.stepID))
            << "\n";
}

// Writes the rows read from `source` to the step; nothing printed.
void writeChartRecipe(const BatchmlImportArguments& arguments, const std::string& source,
                      const zrbatchml::ImportedRecipe& recipe) {
    if (recipe.rows.empty() && !arguments.allowEmpty) {
        // As a text recipe without rows: an empty step is asked for, never
        // made by a chart that holds nothing but its start and end.
        throw ToolError(source + ": chart \"" + recipe.chartID +
                        "\" holds no row; nothing was written (--allow-empty empties the step)");
    }
    std::vector<zrdataio::StoredRow> rows;
    std::vector<zrdataio::StoredRowDescription> descriptions;
    toStoredRows(recipe, rows, descriptions);
    std::string error;
    const bool written =
        recipe.named ? zrdataio::replaceNamedStep(arguments.model, arguments.stepID,
                                                  recipe.stepName, rows, descriptions, &error)
                     : zrdataio::replaceStepRowsAndDescriptions(arguments.model, arguments.stepID,
                                                                rows, descriptions, &error);
    if (!written) {
        throw ToolError("cannot write step " + std::to_string(arguments.stepID) +
                        " of the model store " + zrdataio::shownModelName(arguments.model) + ": " +
                        error);
    }
}

// The notes of the reading of a chart written to the step, and lint's
// summary of the step.
int printImportedRecipe(const BatchmlImportArguments& arguments, const std::string& source,
                        const zrbatchml::ImportedRecipe& recipe) {
    for (const std::string& note : recipe.notes) {
        std::cout << "note: " << shown(note) << "\n";
    }
    if (recipe.renumbered) {
        std::cout << "the file's IDs are not unique numbers; rows are numbered:\n";
        for (const zrbatchml::RenumberedElement& entry : recipe.idMap) {
            std::cout << "  " << entry.rowType << " " << entry.rowID << ": " << shown(entry.element)
                      << " of chart \"" << shown(entry.chartID) << "\"\n";
        }
    }
    notes() << "step " << arguments.stepID << ": " << recipe.rows.size()
            << (recipe.rows.size() == 1 ? " row" : " rows") << " written to "
            << zrdataio::shownModelName(arguments.model) << " from chart \"" << recipe.chartID
            << "\" of " << source << "\n";
    printLintSummary(arguments);
    return kExitSuccess;
}

// The error of an import that the chart's reading refused: why, then, on a
// line of its own, whether the chart itself is sound.
ToolError refusedImport(const std::string& source, const zrbatchml::BatchmlFile& file,
                        const zrbatchml::Status& status) {
    const std::string verdict = refusedChartVerdict(file, status.message());
    return ToolError(source + ": " + status.message() + "; nothing was written" +
                     (verdict.empty() ? "" : "\n" + source + ": " + verdict));
}

}  // namespace

zrbatchml::ImportedRecipe importBatchmlFile(const zrbatchml::BatchmlFile& file,
                                            const std::string& source,
                                            const BatchmlImportArguments& arguments) {
    zrbatchml::ImportOptions options;
    options.chartID = arguments.chartID;
    options.dropLoops = arguments.dropLoops;
    zrbatchml::ImportedRecipe recipe;
    const zrbatchml::Status status = zrbatchml::importRecipe(file, options, recipe);
    if (!status.ok()) {
        throw refusedImport(source, file, status);
    }
    writeChartRecipe(arguments, source, recipe);
    return recipe;
}

int runBatchmlImport(const BatchmlImportArguments& arguments) {
    const std::string source = chartSourceName(arguments.file);
    const zrbatchml::BatchmlFile file = readBatchmlFile(arguments.file);
    return printImportedRecipe(arguments, source, importBatchmlFile(file, source, arguments));
}

int runPlcopenImport(const BatchmlImportArguments& arguments) {
    const std::string source = chartSourceName(arguments.file);
    const zrplcopen::PlcopenFile file = readPlcopenFile(arguments.file);
    zrplcopen::SfcImportOptions options;
    options.pou = arguments.chartID;
    options.dropLoops = arguments.dropLoops;
    zrbatchml::ImportedRecipe recipe;
    const zrbatchml::Status status = zrplcopen::importSfc(file, options, recipe);
    if (!status.ok()) {
        throw refusedImport(source, file.asBatchml(), status);
    }
    writeChartRecipe(arguments, source, recipe);
    return printImportedRecipe(arguments, source, recipe);
}

// A "list" subcommand of `parent` that lists the charts of a file.
void addListCommand(CLI::App& parent, const GlobalOptions& options, CommandAction& action,
                    const std::string& description) {
    auto file = std::make_shared<std::string>();
    CLI::App* list = parent.add_subcommand("list", description);
    list->add_option("FILE", *file, "BatchML file or PLCopen project; - for standard input")
        ->required();
    offerJson(*list);
    offerRaw(*list);
    list->callback([&action, &options, file] {
        action = [&options, file] { return runList(options, *file); };
    });
}

void addBatchmlCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    CLI::App* charts =
        app.add_subcommand("charts", "Look into chart files: BatchML (B2MML) and PLCopen XML");
    charts->require_subcommand(1);
    addListCommand(*charts, options, action,
                   "List the charts of a file: of a BatchML file its procedure charts (ID, level,\n"
                   "owner and size), of a PLCopen project its POUs (name, language, type) with\n"
                   "the size of each SFC body");
    CLI::App* batchml = app.add_subcommand("batchml", "Look into BatchML (B2MML) recipe files");
    batchml->require_subcommand(1);
    addListCommand(*batchml, options, action,
                   "List the procedure charts of a BatchML file: ID, level, owner and size (the\n"
                   "same as charts list)");

    auto exported = std::make_shared<ExportArguments>();
    CLI::App* exportCommand = app.add_subcommand(
        "export",
        "Write steps as a BatchML (B2MML) document, a master recipe per step, or as a\n"
        "PLCopen TC6 XML project, an SFC program per step");
    exportCommand->add_option("STEP", exported->steps, "Step IDs");
    exportCommand->add_flag("--all", exported->all, "Every step of the model");
    exportCommand->add_flag("--batchml", exported->batchml, "Write BatchML");
    exportCommand->add_flag("--plcopen", exported->plcopen,
                            "Write PLCopen TC6 XML 2.01 (docs/plcopen.md)");
    exportCommand->add_option("-o,--output", exported->output,
                              "File to write (ending .xml, or none); - or none: standard output");
    exportCommand->callback([&action, &options, exported] {
        action = [&options, exported] { return runExport(options, *exported); };
    });
}

}  // namespace zrtool
