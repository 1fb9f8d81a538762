// SPDX-License-Identifier: Apache-2.0
// BatchML in and out: batchml list, export --batchml, and the import of a
// BatchML file.
#include "BatchmlCommands.h"
#include "StoredText.h"

#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "FindingFormat.h"
#include "JsonOutput.h"
#include "LineReader.h"
#include "OutputFile.h"
#include "ZRSharedClasses.h"
#include "dataio/ModelStore.h"

namespace zrtool {

namespace {

// How messages name the BatchML input `path`: "-" is standard input.
std::string sourceName(const std::string& path) {
    return namesStandardStream(path) ? "standard input" : path;
}

// The BatchML file at `path`, or for "-" the document on standard input,
// held to the size a file may have.
zrbatchml::BatchmlFile readBatchml(const std::string& path) {
    zrbatchml::BatchmlFile file;
    // Both ways fill `file` and report through the same status, so one check below serves them.
    // Standard input is read whole first, up to kDefaultMaxBytes, and then parsed under the name
    // that messages use for it.
    const zrbatchml::Status status =
        namesStandardStream(path) ? zrbatchml::BatchmlFile::parse(
                                        readWholeInput(STDIN_FILENO, sourceName(path),
                                                       zrbatchml::BatchmlFile::kDefaultMaxBytes),
                                        sourceName(path), file)
                                  : zrbatchml::BatchmlFile::readFile(path, file);
    if (!status.ok()) {
        throw ToolError(status.message());
    }
    return file;
}

}  // namespace

// Steps, transitions and links go out as counts, not as lists. ID and owner are put in as the file
// has them, without the shown() that the plain listing uses.
nlohmann::json chartListJson(const zrbatchml::BatchmlFile& file) {
    nlohmann::json document = jsonDocument();
    // Set before the loop, so that a file without charts still gives "charts": [] and not a
    // document without the key.
    document["charts"] = nlohmann::json::array();
    for (const zrbatchml::ProcedureChart& chart : file.charts()) {
        document["charts"].push_back({{"id", chart.id},
                                      {"owner", chart.owner},
                                      {"level", chart.level},
                                      {"steps", chart.steps.size()},
                                      {"transitions", chart.transitions.size()},
                                      {"links", chart.links.size()}});
    }
    return document;
}

namespace {

// The file is read to its end before the first line is printed, so an input that fails to parse
// gives an error and no partial listing.
int runList(const GlobalOptions& options, const std::string& path) {
    const zrbatchml::BatchmlFile file = readBatchml(path);
    if (options.json) {
        printJson(std::cout, chartListJson(file));
        return kExitSuccess;
    }
    for (const zrbatchml::ProcedureChart& chart : file.charts()) {
        // A chart C1 of level unit and owner Plant, with one step, two transitions and no link,
        // prints as: "C1" unit (Plant): 1 step, 2 transitions, 0 links.
        std::cout << "\"" << shown(std::string(chart.id)) << "\" " << chart.level << " ("
                  << shown(std::string(chart.owner)) << "): " << chart.steps.size()
                  << (chart.steps.size() == 1 ? " step, " : " steps, ") << chart.transitions.size()
                  << (chart.transitions.size() == 1 ? " transition, " : " transitions, ")
                  << chart.links.size() << (chart.links.size() == 1 ? " link" : " links") << "\n";
    }
    return kExitSuccess;
}

// STEP IDs stay text until exportedSteps parses them, so a bad one is reported as a ToolError of
// the run and not by the command line parser.
struct ExportArguments {
    std::vector<std::string> steps;
    bool all = false;
    bool batchml = false;
    std::string output;
};

// The steps to export: those given, or with --all every step of the model.
std::vector<long> exportedSteps(const ExportArguments& arguments, const ModelChoice& model) {
    // The two sides are equal in just the two wrong cases: --all with IDs (true and true), and
    // neither of them (false and false). The message is then chosen by which of the two it was.
    if (arguments.all == !arguments.steps.empty()) {
        throw ToolError(arguments.all ? "give STEP IDs or --all, not both"
                                      : "give one or more STEP IDs, or --all");
    }
    std::vector<long> stepIDs;
    for (const std::string& step : arguments.steps) {
        stepIDs.push_back(parseLong(step, "STEP"));
    }
    // With --all the list is still empty here, since the check above refused IDs beside it; the
    // model's steps are therefore the whole result.
    if (arguments.all) {
        const std::vector<long> held = stepsOfModel(model);
        stepIDs.insert(stepIDs.end(), held.begin(), held.end());
    }
    return stepIDs;
}

// Runs from the cheap checks to the costly work: the format flag and the output name are settled
// before a model is chosen, and the document is complete in memory before any of it is written. A
// failed export thus leaves an existing output file as it was.
int runExport(const GlobalOptions& options, const ExportArguments& arguments) {
    if (!arguments.batchml) {
        throw ToolError("name the format of the export: --batchml");
    }
    // Called for its check alone; the format it returns is not needed, as there is just one.
    formatOfOutput(arguments.output, {"xml"}, "export --batchml");
    const ModelChoice model = useModelFromOptions(options);
    const std::vector<long> stepIDs = exportedSteps(arguments, model);
    std::string xml;
    std::vector<std::string> exportNotes;
    const zrbatchml::Status status = zrbatchml::exportSteps(stepIDs, xml, exportNotes);
    if (!status.ok()) {
        throw ToolError(status.message());
    }
    // No output name and "-" mean the same. The "wrote" note is kept for a named file.
    if (arguments.output.empty() || namesStandardStream(arguments.output)) {
        std::cout << xml;
    } else {
        writeOutputFile(arguments.output, xml);
        notes() << "wrote " << stepIDs.size() << (stepIDs.size() == 1 ? " step" : " steps")
                << " to " << arguments.output << "\n";
    }
    // These go to standard error, because standard output may be carrying the XML.
    for (const std::string& note : exportNotes) {
        std::cerr << "note: " << note << "\n";
    }
    return kExitSuccess;
}

// The rows and descriptions the store takes.
void toStoredRows(const zrbatchml::ImportedRecipe& recipe, std::vector<zrdataio::StoredRow>& rows,
                  std::vector<zrdataio::StoredRowDescription>& descriptions) {
    // Appends to both vectors, so the caller passes them empty. Each row gives a StoredRow, but
    // only a row with text gives a description: three rows of which one is described become three
    // rows and one description, tied together by type and ID.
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
    // findInStep takes no model, so the library has to be pointed at the one just written; the
    // import itself passed the path to the store directly.
    zrdataio::setModelPath(arguments.model);
    Array<CRowFinding> findings;
    // Failing here comes after the write: the step already holds the new rows, and the error is
    // about reading them back.
    if (!CStepAdvice::findInStep(arguments.stepID, CRowFinding::Level::Both, findings)) {
        throw ToolError("cannot read the rows of step " + std::to_string(arguments.stepID) +
                        " back from " + arguments.model + " to lint them");
    }
    FindingCounts counts;
    counts.add(findings);
    notes() << importLintSummary(counts, storedStepListing(arguments.model, arguments.stepID))
            << "\n";
}

}  // namespace

// Works in three stages: the chart becomes a recipe in memory, the recipe is checked, and a single
// store call replaces the step. Both messages that say nothing was written rely on that call
// staying last.
zrbatchml::ImportedRecipe importBatchmlFile(const zrbatchml::BatchmlFile& file,
                                            const std::string& source,
                                            const BatchmlImportArguments& arguments) {
    zrbatchml::ImportOptions options;
    options.chartID = arguments.chartID;
    options.dropLoops = arguments.dropLoops;
    zrbatchml::ImportedRecipe recipe;
    const zrbatchml::Status status = zrbatchml::importRecipe(file, options, recipe);
    if (!status.ok()) {
        throw ToolError(source + ": " + status.message() + "; nothing was written");
    }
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
    // A recipe with a name hands it to the store together with the rows; one without a name takes
    // the call that has no name argument. Either way rows and descriptions go in one call, and
    // `error` is filled for the message below.
    const bool written =
        recipe.named ? zrdataio::replaceNamedStep(arguments.model, arguments.stepID,
                                                  recipe.stepName, rows, descriptions, &error)
                     : zrdataio::replaceStepRowsAndDescriptions(arguments.model, arguments.stepID,
                                                                rows, descriptions, &error);
    if (!written) {
        throw ToolError("cannot write step " + std::to_string(arguments.stepID) +
                        " of the model store " + arguments.model + ": " + error);
    }
    return recipe;
}

// Reads, writes, reports, then lints. The whole report comes after importBatchmlFile has returned,
// so whatever is printed describes rows that are already in the store.
int runBatchmlImport(const BatchmlImportArguments& arguments) {
    const std::string source = sourceName(arguments.file);
    const zrbatchml::BatchmlFile file = readBatchml(arguments.file);
    const zrbatchml::ImportedRecipe recipe = importBatchmlFile(file, source, arguments);
    for (const std::string& note : recipe.notes) {
        std::cout << "note: " << shown(note) << "\n";
    }
    // When the rows got new numbers, this list is how a user finds which row came from which
    // element of the file.
    if (recipe.renumbered) {
        std::cout << "the file's IDs are not unique numbers; rows are numbered:\n";
        for (const zrbatchml::RenumberedElement& entry : recipe.idMap) {
            std::cout << "  " << entry.rowType << " " << entry.rowID << ": " << shown(entry.element)
                      << " of chart \"" << shown(entry.chartID) << "\"\n";
        }
    }
    notes() << "step " << arguments.stepID << ": " << recipe.rows.size()
            << (recipe.rows.size() == 1 ? " row" : " rows") << " written to " << arguments.model
            << " from chart \"" << recipe.chartID << "\" of " << source << "\n";
    printLintSummary(arguments);
    return kExitSuccess;
}

// Parsing only stores an action; the caller runs it later. `options` and `action` are captured by
// reference and must outlive the parse and the run.
void addBatchmlCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    CLI::App* batchml = app.add_subcommand("batchml", "Look into BatchML (B2MML) recipe files");
    batchml->require_subcommand(1);
    // Shared with the lambdas, because the option writes into this string during parsing and the
    // action reads it after this function has returned.
    auto file = std::make_shared<std::string>();
    CLI::App* list = batchml->add_subcommand(
        "list", "List the procedure charts of a BatchML file: ID, level, owner and size");
    list->add_option("FILE", *file, "BatchML file; - for standard input")->required();
    offerJson(*list);
    offerRaw(*list);
    list->callback([&action, &options, file] {
        action = [&options, file] { return runList(options, *file); };
    });

    auto exported = std::make_shared<ExportArguments>();
    CLI::App* exportCommand = app.add_subcommand(
        "export", "Write steps as a BatchML (B2MML) document, a master recipe per step");
    // Neither STEP nor --all is marked required here; exportedSteps enforces that exactly one of
    // them is given.
    exportCommand->add_option("STEP", exported->steps, "Step IDs");
    exportCommand->add_flag("--all", exported->all, "Every step of the model");
    exportCommand->add_flag("--batchml", exported->batchml, "Write BatchML (the one format)");
    exportCommand->add_option("-o,--output", exported->output,
                              "File to write (ending .xml, or none); - or none: standard output");
    exportCommand->callback([&action, &options, exported] {
        action = [&options, exported] { return runExport(options, *exported); };
    });
}

}  // namespace zrtool
