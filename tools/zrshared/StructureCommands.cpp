// SPDX-License-Identifier: Apache-2.0
// Commands that show a step's parallel blocks: the block lists, where an item
// stands, and the step as a Graphviz graph.
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BlockJson.h"
#include "Commands.h"
#include "JsonOutput.h"
#include "RecipeNotation.h"
#include "StoredText.h"
#include "ZRSharedClasses.h"
#include "ask/ItemPlaces.h"

namespace zrtool {

namespace {

// Shared by blocks and where. The IDs stay as text until the command runs, so that parseLong
// judges them and words the error; fields that a command has no option for keep their defaults.
struct StepArguments {
    std::string step;
    std::string id;
    bool up = false;
    bool origins = false;  // blocks --origins
};

// blocks --origins: each block on a line of its own, named by the block ID
// and the rows that opened and added it.
int runBlocksWithOrigins(const GlobalOptions& options, const StepArguments& arguments) {
    const long stepID = parseLong(arguments.step, "STEP");
    const ModelChoice model = useModelFromOptions(options);
    requireStep(model, stepID);
    // Set up before the rows are read and asked after the build, so that it spans every read in
    // between.
    const zrdataio::ReadFailureWatch watch;
    Array<Array<Array<long>>> list;
    Array<CBlockOrigin> origins;
    const bool built = CBlockOrigins::buildWithOrigins(
        stepID, arguments.up ? CRowFinding::Level::UnitProcedure : CRowFinding::Level::Operation,
        list, origins);
    // Asked before `built` is looked at, so that a store that failed is reported with its own
    // message rather than the general one below, and before anything is printed.
    requireSoundReads(watch, model);
    if (!built) {
        throw ToolError("cannot read the rows of step " + arguments.step);
    }
    if (options.json) {
        nlohmann::json document = jsonDocument();
        document["step"] = stepID;
        document["level"] = arguments.up ? "unit procedure" : "operation";
        document["blocks"] = blockListJson(list);
        document["origins"] = nlohmann::json::array();
        for (const CBlockOrigin& origin : origins) {
            document["origins"].push_back({{"blockID", origin.blockID},
                                           {"startRow", origin.startRow},
                                           {"endRow", origin.endRow}});
        }
        printJson(std::cout, document);
        return kExitSuccess;
    }
    // Relies on the two arrays running in step: origins[i] describes list[i].
    for (int i = 0; i < list.getSize(); ++i) {
        std::cout << "block " << origins[i].blockID << " (rows " << origins[i].startRow << " to "
                  << origins[i].endRow << "): " << formatBlock(list[i]) << "\n";
    }
    if (list.getSize() == 0) {
        std::cout << "empty\n";
    }
    return kExitSuccess;
}

int runBlocks(const GlobalOptions& options, const StepArguments& arguments) {
    // Handed over before anything is parsed or read, so the model is chosen and the step looked up
    // once on either path.
    if (arguments.origins) {
        return runBlocksWithOrigins(options, arguments);
    }
    const long stepID = parseLong(arguments.step, "STEP");
    const ModelChoice model = useModelFromOptions(options);
    requireStep(model, stepID);
    const zrdataio::ReadFailureWatch watch;
    CSharedParallelBlockStructure structure;
    // Builds from one snapshot of the step's rows. The --up flag plays no part until afterwards,
    // where it picks which of the structure's two lists is shown.
    structure.buildFromRead(readStepOnce(stepID, model));
    requireSoundReads(watch, model);
    const auto& list =
        arguments.up ? structure.m_upParallelBlockList : structure.m_parallelBlockList;
    if (options.json) {
        nlohmann::json document = jsonDocument();
        document["step"] = stepID;
        document["level"] = arguments.up ? "unit procedure" : "operation";
        document["blocks"] = blockListJson(list);
        printJson(std::cout, document);
    } else {
        std::cout << formatBlockList(list) << "\n";
    }
    return kExitSuccess;
}

// The conversion throws on a JSON null, so a caller whose value may be null, such as parallelSet
// in printPlace, must test for that first.
std::string listText(const nlohmann::json& ids) {
    return formatSeries(ids.get<std::vector<long>>());
}

// A block is an array of series and each series an array of IDs: [[1, 2], [3]] becomes two
// vectors, the first holding 1 and 2.
std::string blockText(const nlohmann::json& block) {
    return formatBlock(block.get<std::vector<std::vector<long>>>());
}

// " \"Charge water\"" for the description under `key`; empty for none.
std::string quotedDescription(const nlohmann::json& place, const char* key) {
    // The key is tested first because [] on a const JSON object must not be given a key that is
    // absent. The text goes through shown(), so it follows --raw.
    return place.contains(key) ? " \"" + shown(place[key].get<std::string>()) + "\"" : "";
}

// Prints one place from the widest question to the narrowest: is there a row, is it in a block,
// and then where in that block. Each early return finishes the line that the first statement
// leaves open after its colon. The flags and the block's keys are read without a test, so `place`
// must hold them whenever that stage is reached.
void printPlace(const std::string& what, long id, const nlohmann::json& place,
                const char* previousLabel) {
    std::cout << what << " " << id << quotedDescription(place, "description") << ":";
    if (!place["hasRow"]) {
        std::cout << " no " << what << " row of this ID in the step\n";
        return;
    }
    if (!place["inParallelBlock"]) {
        std::cout << " in no parallel block\n";
        return;
    }
    std::cout << "\n  parallel block: ";
    // An item can stand in a block for which no ID was found; the block's series are still printed
    // after this note.
    if (place["blockID"].is_null()) {
        std::cout << "(no block ID found)";
    } else {
        std::cout << place["blockID"].get<long>() << quotedDescription(place, "blockDescription");
    }
    std::cout << " " << blockText(place["block"]) << "\n";
    // The position is read only along with the series, so a place that lacks "series" needs no
    // "position" either.
    if (place.contains("series")) {
        std::cout << "  series: " << listText(place["series"]) << ", position "
                  << place["position"].get<int>() << "\n";
    }
    // A null label leaves the line out and also keeps "previousOperation" from being read, which
    // is how runWhere prints the unit procedure.
    if (previousLabel != nullptr) {
        std::cout << "  " << previousLabel << ": "
                  << (place["previousOperation"].is_null()
                          ? std::string("none")
                          : std::to_string(place["previousOperation"].get<long>()))
                  << "\n";
    }
    std::cout << "  in parallel (the first of each series): "
              << (place["parallelSet"].is_null() ? std::string("none")
                                                 : listText(place["parallelSet"]))
              << "\n";
    // The first series is tested first, so it wins if both flags are set.
    const char* opens = place["opensFirstSeries"]   ? "yes, the first series of its block"
                        : place["opensLaterSeries"] ? "yes, a later series of its block"
                                                    : "no";
    std::cout << "  opens its series: " << opens << "\n";
}

// Looks the one ID up both as an operation and as a unit procedure, since the number alone doesn't
// tell which is meant. Finding either is a success; the exit status is negative only when neither
// has a row, and is the same for JSON and text.
int runWhere(const GlobalOptions& options, const StepArguments& arguments) {
    const long stepID = parseLong(arguments.step, "STEP");
    const long id = parseLong(arguments.id, "ID");
    const ModelChoice model = useModelFromOptions(options);
    requireStep(model, stepID);
    const zrdataio::ReadFailureWatch watch;
    const zrask::ItemPlaces places = zrask::placesOf(stepID, id);
    // Both names refer into `places`, which therefore has to stay in scope until the answer is
    // printed.
    const nlohmann::json& operation = places.operation;
    const nlohmann::json& unitProcedure = places.unitProcedure;
    // Must come before the status is worked out: after a failed read, a missing row could pass for
    // a plain "not found" answer.
    requireSoundReads(watch, model);
    // An ID that names no row of the step is a negative answer, shown all
    // the same so that the reader sees what was looked for.
    const int status =
        operation["hasRow"] || unitProcedure["hasRow"] ? kExitSuccess : kExitNegative;
    if (options.json) {
        nlohmann::json answer = jsonDocument();
        answer["step"] = stepID;
        answer["id"] = id;
        answer["operation"] = operation;
        answer["unitProcedure"] = unitProcedure;
        printJson(std::cout, answer);
        return status;
    }
    std::cout << "step " << stepID << "\n";
    printPlace("operation", id, operation, "previous operation in its series");
    printPlace("unit procedure", id, unitProcedure, nullptr);
    return status;
}

}  // namespace

// Parsing only records what to do: each callback stores a closure in `action`, and the caller runs
// it later. The closures share ownership of their StepArguments, which the parser writes into and
// which must outlive this function. `options` and `action` are held by reference, so the caller
// must keep both alive until parsing and the action are done.
void addStructureCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    auto blocks = std::make_shared<StepArguments>();
    CLI::App* blocksCommand = app.add_subcommand(
        "blocks", "The operation-level parallel blocks of a step on one line, as {[1, 2], [3]}");
    blocksCommand->add_option("STEP", blocks->step, "Step ID")->required();
    blocksCommand->add_flag("--origins", blocks->origins,
                            "Each block on a line of its own, named by its block ID and the rows "
                            "of its Start Parallel and End Parallel");
    blocksCommand->add_flag("--up", blocks->up, "The unit-procedure-level blocks instead");
    offerJson(*blocksCommand);
    blocksCommand->callback([&action, &options, blocks] {
        action = [&options, blocks] { return runBlocks(options, *blocks); };
    });

    auto where = std::make_shared<StepArguments>();
    CLI::App* whereCommand = app.add_subcommand(
        "where",
        "Where an operation and a unit procedure of that ID stand in the parallel blocks; exit "
        "status 1 when the step has no row of that ID");
    whereCommand->add_option("STEP", where->step, "Step ID")->required();
    whereCommand->add_option("ID", where->id, "Operation or unit procedure ID")->required();
    offerJson(*whereCommand);
    // Offered here and not for blocks, because where prints stored descriptions while blocks
    // prints only IDs and row numbers.
    offerRaw(*whereCommand);
    whereCommand->callback([&action, &options, where] {
        action = [&options, where] { return runWhere(options, *where); };
    });
}

}  // namespace zrtool
