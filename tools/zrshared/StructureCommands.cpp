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
#include "ZRSharedClasses.h"

namespace zrtool {

namespace {

struct StepArguments {
    std::string step;
    std::string id;
    bool up = false;
};

int runBlocks(const GlobalOptions& options, const StepArguments& arguments) {
    const long stepID = parseLong(arguments.step, "STEP");
    const ModelChoice model = useModelFromOptions(options);
    const zrdataio::ReadFailureWatch watch;
    CSharedParallelBlockStructure structure(stepID);
    if (arguments.up) {
        structure.buildUpParallelBlockList(stepID);
    }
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

// Where an operation stands, as the library answers it.
nlohmann::json operationPlace(CSharedParallelBlockStructure& structure, long stepID, long id) {
    nlohmann::json place;
    place["inParallelBlock"] = structure.isOperationInParallelBlock(id);
    if (!place["inParallelBlock"]) {
        return place;
    }
    Array<Array<long>> block;
    structure.getParallelBlock(id, block);
    place["block"] = blockJson(block);
    long blockID = -1;
    place["blockID"] = structure.getParallelBlockID(stepID, id, blockID) ? nlohmann::json(blockID)
                                                                         : nlohmann::json();
    Array<long> series;
    int position = 0;
    if (structure.getSeries(id, series, position)) {
        place["series"] = seriesJson(series);
        place["position"] = position;
    }
    const long previous = structure.getPrevOpIDInSeries(id);
    place["previousOperation"] = previous != 0 ? nlohmann::json(previous) : nlohmann::json();
    Array<long> parallelSet;
    place["parallelSet"] = structure.getParallelOperationSet(parallelSet, stepID, id)
                               ? seriesJson(parallelSet)
                               : nlohmann::json();
    place["opensFirstSeries"] = structure.isFirstOperationInFirstSeries(id);
    place["opensLaterSeries"] = structure.isFirstOpInNonFirstSeries(id);
    return place;
}

// Where a unit procedure stands, as the library answers it.
nlohmann::json unitProcedurePlace(CSharedParallelBlockStructure& structure, long stepID, long id) {
    nlohmann::json place;
    place["inParallelBlock"] = structure.isUpInParallelBlock(id);
    if (!place["inParallelBlock"]) {
        return place;
    }
    Array<Array<long>> block;
    structure.getUpParallelBlock(id, block);
    place["block"] = blockJson(block);
    long blockID = -1;
    place["blockID"] = structure.getUpParallelBlockID(stepID, id, blockID) ? nlohmann::json(blockID)
                                                                           : nlohmann::json();
    // The first series of the block that holds it, and its first place there.
    for (int s = 0; s < block.getSize() && !place.contains("series"); ++s) {
        for (int i = 0; i < block[s].getSize(); ++i) {
            if (block[s][i] == id) {
                place["series"] = seriesJson(block[s]);
                place["position"] = i;
                break;
            }
        }
    }
    Array<long> parallelSet;
    place["parallelSet"] = structure.getParallelUpSet(parallelSet, stepID, id)
                               ? seriesJson(parallelSet)
                               : nlohmann::json();
    place["opensFirstSeries"] = structure.isFirstUpInFirstSeries(id);
    place["opensLaterSeries"] = structure.isFirstUpInNonFirstSeries(id);
    return place;
}

std::string listText(const nlohmann::json& ids) {
    std::string text = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
        text += (i > 0 ? ", " : "") + std::to_string(ids[i].get<long>());
    }
    return text + "]";
}

std::string blockText(const nlohmann::json& block) {
    std::string text = "{";
    for (size_t i = 0; i < block.size(); ++i) {
        text += (i > 0 ? ", " : "") + listText(block[i]);
    }
    return text + "}";
}

// " \"Charge water\"" for the description under `key`; empty for none.
std::string quotedDescription(const nlohmann::json& place, const char* key) {
    return place.contains(key) ? " \"" + place[key].get<std::string>() + "\"" : "";
}

void printPlace(const std::string& what, long id, const nlohmann::json& place,
                const char* previousLabel) {
    std::cout << what << " " << id << quotedDescription(place, "description") << ":";
    if (!place["inParallelBlock"]) {
        std::cout << " in no parallel block\n";
        return;
    }
    std::cout << "\n  parallel block: ";
    if (place["blockID"].is_null()) {
        std::cout << "(no block ID found)";
    } else {
        std::cout << place["blockID"].get<long>() << quotedDescription(place, "blockDescription");
    }
    std::cout << " " << blockText(place["block"]) << "\n";
    if (place.contains("series")) {
        std::cout << "  series: " << listText(place["series"]) << ", position "
                  << place["position"].get<int>() << "\n";
    }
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
    const char* opens = place["opensFirstSeries"]   ? "yes, the first series of its block"
                        : place["opensLaterSeries"] ? "yes, a later series of its block"
                                                    : "no";
    std::cout << "  opens its series: " << opens << "\n";
}

// The description of the step's first row of that type and ID; empty when
// there is no such row or it has no description.
std::string rowDescription(long stepID, long id, const char* type) {
    Array<CDataExchangeTextRecipe> rows;
    CSharedTextRecipeFunctions::readTextRecipeData(stepID, id, type, rows);
    return rows.getSize() > 0 ? rows[0].getDescription().str() : std::string();
}

// Adds the descriptions of the item's row and of its block's "Start
// Parallel" row, where they have one, to where the item stands.
void describePlace(long stepID, long id, const char* type, nlohmann::json& place) {
    const std::string description = rowDescription(stepID, id, type);
    if (!description.empty()) {
        place["description"] = description;
    }
    if (place.contains("blockID") && !place["blockID"].is_null()) {
        const std::string block =
            rowDescription(stepID, place["blockID"].get<long>(), "Start Parallel");
        if (!block.empty()) {
            place["blockDescription"] = block;
        }
    }
}

int runWhere(const GlobalOptions& options, const StepArguments& arguments) {
    const long stepID = parseLong(arguments.step, "STEP");
    const long id = parseLong(arguments.id, "ID");
    const ModelChoice model = useModelFromOptions(options);
    const zrdataio::ReadFailureWatch watch;
    CSharedParallelBlockStructure structure(stepID);
    structure.buildUpParallelBlockList(stepID);
    nlohmann::json operation = operationPlace(structure, stepID, id);
    nlohmann::json unitProcedure = unitProcedurePlace(structure, stepID, id);
    describePlace(stepID, id, "Operation", operation);
    describePlace(stepID, id, "Unit Procedure", unitProcedure);
    requireSoundReads(watch, model);
    if (options.json) {
        nlohmann::json answer = jsonDocument();
        answer["step"] = stepID;
        answer["id"] = id;
        answer["operation"] = operation;
        answer["unitProcedure"] = unitProcedure;
        printJson(std::cout, answer);
        return kExitSuccess;
    }
    std::cout << "step " << stepID << "\n";
    printPlace("operation", id, operation, "previous operation in its series");
    printPlace("unit procedure", id, unitProcedure, nullptr);
    return kExitSuccess;
}

// The visible rows of a step as nested parallel blocks, for drawing only.
struct DiagramNode {
    std::string label;  // an item's row, e.g. "Operation 1"; empty for a block
    bool unitProcedure = false;
    long blockID = -1;                             // a block's "Start Parallel" ID
    std::vector<std::vector<DiagramNode>> series;  // a block's branches
    std::vector<bool> orBranch;                    // whether a branch opened with "Start Or"
    bool isBlock() const { return label.empty(); }
};

std::vector<DiagramNode> diagramOf(const Array<CDataExchangeTextRecipe>& rows) {
    std::vector<DiagramNode> top;
    std::vector<DiagramNode*> open;  // open blocks, innermost last
    auto current = [&]() -> std::vector<DiagramNode>& {
        if (open.empty()) {
            return top;
        }
        DiagramNode& block = *open.back();
        if (block.series.empty()) {
            block.series.emplace_back();
            block.orBranch.push_back(false);
        }
        return block.series.back();
    };
    for (int i = 0; i < rows.getSize(); ++i) {
        const CDataExchangeTextRecipe& row = rows[i];
        if (row.isHidden()) {
            continue;
        }
        const std::string type = row.getType().str();
        if (isRowType(type, "Start Parallel")) {
            std::vector<DiagramNode>& sequence = current();
            DiagramNode block;
            block.blockID = row.getID();
            sequence.push_back(block);
            open.push_back(&sequence.back());
        } else if (isRowType(type, "End Parallel")) {
            if (!open.empty()) {
                open.pop_back();
            }
        } else if (isRowType(type, "Series") || isRowType(type, "Start Or")) {
            if (!open.empty()) {
                open.back()->series.emplace_back();
                open.back()->orBranch.push_back(isRowType(type, "Start Or"));
            }
        } else if (isRowType(type, "Operation") || isRowType(type, "Unit Procedure")) {
            DiagramNode item;
            item.label = formatRow(type, row.getID(), false);
            item.unitProcedure = isRowType(type, "Unit Procedure");
            current().push_back(item);
        }
    }
    return top;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// Writes the graph of nested blocks; series of a block stand side by side
// between the block's fork and join points.
class DotWriter {
  public:
    explicit DotWriter(std::ostream& out) : m_out(out) {}

    // The first and last node of a sequence; both empty for an empty one.
    std::pair<std::string, std::string> sequence(const std::vector<DiagramNode>& nodes,
                                                 const std::string& indent) {
        std::string first;
        std::string last;
        for (const DiagramNode& node : nodes) {
            const auto ends = node.isBlock() ? block(node, indent) : item(node, indent);
            if (!last.empty()) {
                m_out << indent << last << " -> " << ends.first << ";\n";
            } else {
                first = ends.first;
            }
            last = ends.second;
        }
        return {first, last};
    }

  private:
    std::pair<std::string, std::string> item(const DiagramNode& node, const std::string& indent) {
        const std::string name = "n" + std::to_string(m_next++);
        m_out << indent << name << " [label=" << quoted(node.label)
              << (node.unitProcedure ? ", shape=box3d" : "") << "];\n";
        return {name, name};
    }

    std::pair<std::string, std::string> block(const DiagramNode& node, const std::string& indent) {
        const std::string name = "b" + std::to_string(m_next++);
        const std::string inner = indent + "    ";
        m_out << indent << "subgraph cluster_" << name << " {\n"
              << inner << "label="
              << quoted("Parallel" +
                        (node.blockID != -1 ? " " + std::to_string(node.blockID) : std::string()))
              << ";\n"
              << inner << "style=dashed;\n"
              << inner << name << "_fork [shape=point, width=0.08];\n"
              << inner << name << "_join [shape=point, width=0.08];\n";
        for (size_t s = 0; s < node.series.size(); ++s) {
            const std::string series = name + "_s" + std::to_string(s);
            m_out << inner << "subgraph cluster_" << series << " {\n"
                  << inner << "    label=" << quoted(node.orBranch[s] ? "Or" : "Series") << ";\n"
                  << inner << "    style=dotted;\n";
            const auto ends = sequence(node.series[s], inner + "    ");
            if (ends.first.empty()) {
                m_out << inner << "    " << series << "_empty [shape=point, style=invis];\n";
                m_out << inner << "}\n";
                m_out << inner << name << "_fork -> " << series << "_empty -> " << name
                      << "_join;\n";
                continue;
            }
            m_out << inner << "}\n";
            m_out << inner << name << "_fork -> " << ends.first << ";\n"
                  << inner << ends.second << " -> " << name << "_join;\n";
        }
        if (node.series.empty()) {
            m_out << inner << name << "_fork -> " << name << "_join;\n";
        }
        m_out << indent << "}\n";
        return {name + "_fork", name + "_join"};
    }

    std::ostream& m_out;
    int m_next = 0;
};

int runDiagram(const GlobalOptions& options, const StepArguments& arguments) {
    const long stepID = parseLong(arguments.step, "STEP");
    useModelFromOptions(options);
    Array<CDataExchangeTextRecipe> rows;
    CSharedTextRecipeFunctions::readTextRecipeData(stepID, -1, "all", rows);
    std::ostringstream graph;
    graph << "digraph " << quoted("step " + std::to_string(stepID)) << " {\n"
          << "    node [shape=box, style=rounded, fontname=\"Helvetica\"];\n"
          << "    graph [fontname=\"Helvetica\"];\n";
    DotWriter writer(graph);
    writer.sequence(diagramOf(rows), "    ");
    graph << "}\n";
    std::cout << graph.str();
    return kExitSuccess;
}

}  // namespace

void addStructureCommands(CLI::App& app, const GlobalOptions& options, CommandAction& action) {
    auto blocks = std::make_shared<StepArguments>();
    CLI::App* blocksCommand = app.add_subcommand(
        "blocks", "The operation-level parallel blocks of a step on one line, as {[1, 2], [3]}");
    blocksCommand->add_option("STEP", blocks->step, "Step ID")->required();
    blocksCommand->add_flag("--up", blocks->up, "The unit-procedure-level blocks instead");
    offerJson(*blocksCommand);
    blocksCommand->callback([&action, &options, blocks] {
        action = [&options, blocks] { return runBlocks(options, *blocks); };
    });

    auto where = std::make_shared<StepArguments>();
    CLI::App* whereCommand = app.add_subcommand(
        "where", "Where an operation and a unit procedure of that ID stand in the parallel blocks");
    whereCommand->add_option("STEP", where->step, "Step ID")->required();
    whereCommand->add_option("ID", where->id, "Operation or unit procedure ID")->required();
    offerJson(*whereCommand);
    whereCommand->callback([&action, &options, where] {
        action = [&options, where] { return runWhere(options, *where); };
    });

    auto diagram = std::make_shared<StepArguments>();
    CLI::App* diagramCommand =
        app.add_subcommand("diagram", "The step as a Graphviz DOT graph (render with: dot -Tsvg)");
    diagramCommand->add_option("STEP", diagram->step, "Step ID")->required();
    diagramCommand->callback([&action, &options, diagram] {
        action = [&options, diagram] { return runDiagram(options, *diagram); };
    });
}

}  // namespace zrtool
