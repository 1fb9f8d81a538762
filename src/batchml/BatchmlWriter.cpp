// SPDX-License-Identifier: Apache-2.0
#include "batchml/BatchmlWriter.h"

#include "batchml/ChartBuilder.h"
#include "batchml/StepExtensionXml.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>

#include <pugixml.hpp>

#include "batchml/ProcedureChart.h"
#include "batchml/XmlNames.h"
#include "batchml/XmlText.h"
#include "chart/RecipeTree.h"
#include "dataio/ModelStore.h"
#include "foundation/IdRange.h"
#include "textrecipe/SharedTextRecipeFunctions.h"

namespace zrbatchml {

namespace {

constexpr const char* kNamespace = "http://www.mesa.org/xml/B2MML-V0600";

struct StringWriter : pugi::xml_writer {
    std::string text;
    // pugixml may hand over the document in several pieces without a closing null, so each is
    // appended by its size.
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// Whether a description reads back from the document as it is written: the
// reader trims XML spaces at both ends, XML reads a carriage return as a
// line feed, and it carries no other control character.
bool readsBackAsWritten(const std::string& text) {
    if (!text.empty() && (isXmlSpace(text.front()) || isXmlSpace(text.back()))) {
        return false;
    }
    return std::none_of(text.begin(), text.end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\n';
    });
}

// Whether the node is a branch of a parallel block, whose "Series" row's
// description has no place in the chart: only an Or block's branches carry
// one, as their condition.
bool isParallelBranch(const zrchart::RecipeTree& tree, const zrchart::ChartNode& node) {
    return node.kind == zrchart::NodeKind::Branch && node.parent >= 0 &&
           tree.node(node.parent).kind == zrchart::NodeKind::ParallelBlock;
}

// The text as the document holds it: what is not UTF-8 replaced, what XML
// does not allow left out (noted where it is written).
std::string writtenText(const std::string& text) {
    std::string changes;
    return documentText(text, changes);
}

// The text as the document holds it, each change named in a note that
// begins with `what`.
std::string notedText(const std::string& text, const std::string& what,
                      std::vector<std::string>& notes) {
    std::string changes;
    std::string written = documentText(text, changes);
    if (!changes.empty()) {
        notes.push_back(what + " holds " + changes);
    }
    return written;
}

// The rows that the tree leaves out for being hidden, with their places.
std::vector<HiddenRecipeRow> hiddenRowsOf(const Array<CDataExchangeTextRecipe>& rows) {
    std::vector<HiddenRecipeRow> hidden;
    for (int i = 0; i < rows.getSize(); ++i) {
        if (rows[i].isHidden()) {
            hidden.push_back(
                {i + 1L, rows[i].getType().str(), rows[i].getID(), rows[i].getDescription().str()});
        }
    }
    return hidden;
}

}  // namespace

// The step's name and hidden rows, which the chart has no place for, in an
// element of a namespace of this library's own that other readers skip.
void writeStepExtension(pugi::xml_node& recipe, const StepTree& step,
                        std::vector<std::string>& notes) {
    if (step.name.empty() && step.hiddenRows.empty()) {
        return;
    }
    const std::string stepText = "step " + std::to_string(step.stepID);
    pugi::xml_node extension =
        recipe.append_child(("zrx:" + std::string(kStepExtensionElement)).c_str());
    extension.append_attribute("xmlns:zrx") = kStepExtensionNamespace;
    if (!step.name.empty()) {
        const std::string name = notedText(step.name, stepText + ": its name", notes);
        extension.append_child("zrx:Name").text().set(name.c_str());
    }
    for (const HiddenRecipeRow& row : step.hiddenRows) {
        const std::string rowText = stepText + ": hidden row " + std::to_string(row.position);
        pugi::xml_node node = extension.append_child("zrx:HiddenRow");
        node.append_attribute("Position") = std::to_string(row.position).c_str();
        node.append_attribute("ID") = std::to_string(row.id).c_str();
        const std::string type = notedText(row.type, rowText + ": its type", notes);
        node.append_child("zrx:Type").text().set(type.c_str());
        if (!row.description.empty()) {
            const std::string description =
                notedText(row.description, rowText + ": its description", notes);
            node.append_child("zrx:Description").text().set(description.c_str());
        }
    }
}

void noteChangedDescriptions(const StepTree& step, std::vector<std::string>& notes) {
    for (int at = 0; at < step.tree.size(); ++at) {
        const zrchart::ChartNode& node = step.tree.node(at);
        if (isParallelBranch(step.tree, node) && !node.description.empty()) {
            notes.push_back("step " + std::to_string(step.stepID) + ": the description of row " +
                            std::to_string(node.row) +
                            " (a branch of a parallel block) has no place in the chart; left out");
        } else if (node.kind != zrchart::NodeKind::PlainRow &&
                   !readsBackAsWritten(writtenText(node.description))) {
            notes.push_back("step " + std::to_string(step.stepID) + ": the description of row " +
                            std::to_string(node.row) +
                            " holds control characters or spaces at its ends, which do not "
                            "read back as written");
        }
    }
}

// Why the IDs of the step, its items or its blocks cannot be written, or
// empty: an ID outside 32 bits would not read back as a row's ID, nor could
// a model store keep it.
std::string idOutOfRange(const StepTree& step) {
    if (!zrids::fitsID(step.stepID)) {
        return "step ID " + std::to_string(step.stepID) + " is not " + zrids::idRangeText();
    }
    for (int at = 0; at < step.tree.size(); ++at) {
        const zrchart::ChartNode& node = step.tree.node(at);
        const bool written = zrchart::isItem(node.kind) || zrchart::isBlock(node.kind);
        if (written && !zrids::fitsID(node.id)) {
            return "step " + std::to_string(step.stepID) + ": the ID " + std::to_string(node.id) +
                   " of row " + std::to_string(node.row) + " is not " + zrids::idRangeText();
        }
    }
    return {};
}

void noteDepartures(const StepTree& step, std::vector<std::string>& notes) {
    for (const CRowFinding& departure : step.tree.departures()) {
        notes.push_back("step " + std::to_string(step.stepID) + ": row " +
                        std::to_string(departure.row) + ": " + departure.message.str() + " [" +
                        departure.code.str() + "]");
    }
}

Status writeBatchml(const std::vector<StepTree>& steps, std::string& xml,
                    std::vector<std::string>& notes) {
    for (const StepTree& step : steps) {
        const std::string refused = idOutOfRange(step);
        if (!refused.empty()) {
            return Status::failure(refused);
        }
    }
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child("BatchInformation");
    root.append_attribute("xmlns") = kNamespace;
    for (const StepTree& step : steps) {
        noteDepartures(step, notes);
        noteChangedDescriptions(step, notes);
        ChartBuilder builder(step.stepID, notes);
        builder.build(step.tree);
        pugi::xml_node recipe = root.append_child("MasterRecipe");
        builder.write(recipe);
        writeStepExtension(recipe, step, notes);
    }
    StringWriter writer;
    document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    xml = std::move(writer.text);
    return Status();
}

Status readStepTrees(const std::vector<long>& stepIDs, std::vector<StepTree>& steps) {
    for (long stepID : stepIDs) {
        StepTree step;
        step.stepID = stepID;
        Array<CDataExchangeTextRecipe> rows;
        if (!CSharedTextRecipeFunctions::readTextRecipeData(stepID, -1, "all", rows)) {
            return Status::failure("cannot read the rows of step " + std::to_string(stepID));
        }
        if (rows.getSize() == 0) {
            return Status::failure("step " + std::to_string(stepID) + " has no rows in the model");
        }
        step.tree = zrchart::RecipeTree::fromRows(rows);
        step.hiddenRows = hiddenRowsOf(rows);
        zrdataio::StepSummary summary;
        bool found = false;
        std::string error;
        if (!zrdataio::findStep("", stepID, summary, found, &error)) {
            return Status::failure("cannot read the name of step " + std::to_string(stepID) + ": " +
                                   error);
        }
        step.name = summary.name;
        steps.push_back(std::move(step));
    }
    return Status();
}

Status exportSteps(const std::vector<long>& stepIDs, std::string& xml,
                   std::vector<std::string>& notes) {
    std::vector<StepTree> steps;
    Status status = readStepTrees(stepIDs, steps);
    return status.ok() ? writeBatchml(steps, xml, notes) : status;
}

}  // namespace zrbatchml
