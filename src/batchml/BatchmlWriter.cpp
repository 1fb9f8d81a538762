// SPDX-License-Identifier: Apache-2.0
#include "batchml/BatchmlWriter.h"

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

struct WrittenStep {
    std::string id;
    std::string element;
    std::string description;
};

struct WrittenTransition {
    std::string id;
    std::string condition;
};

struct End {
    NodeKind kind;
    std::string id;
};

struct WrittenLink {
    std::string id;
    std::vector<End> from;
    std::vector<End> to;
    std::string type;
    std::string description;
};

struct WrittenElement {
    std::string id;
    std::string type;
    std::string description;
};

// Where the chart stands while it is written: the node or link the next
// element follows, and whether that is a step (so that a transition must
// come first).
struct Tail {
    End end;
    size_t link = 0;  // the index of the link when `end` is one
    bool afterStep = false;
};

// A block being written: its fork link and each branch's last node.
struct WritingBlock {
    bool parallel;
    size_t fork;
    std::vector<Tail> ends;
    bool inBranch = false;
};

// Builds one step's chart from its tree rows.
class ChartBuilder {
  public:
    static constexpr size_t kNoLink = static_cast<size_t>(-1);

    ChartBuilder(long stepID, std::vector<std::string>& notes) : m_stepID(stepID), m_notes(notes) {}

    void build(const zrchart::RecipeTree& tree) {
        addElement("Begin", "Begin", "");
        addElement("End", "End", "");
        m_steps.push_back({"Begin", "Begin", ""});
        m_usedStepIDs.insert("Begin");
        m_tail = {{NodeKind::Step, "Begin"}, 0, true};
        tree.walk([&](int index) { enter(tree, index); }, [&](int index) { leave(tree, index); });
        placeStep("End", "End", "");
    }

    void write(pugi::xml_node& recipe) const {
        append(recipe, "ID", std::to_string(m_stepID));
        append(recipe, "Description", "Step " + std::to_string(m_stepID));
        pugi::xml_node logic = recipe.append_child("ProcedureLogic");
        for (const WrittenLink& link : m_links) {
            writeLink(logic, link);
        }
        for (const WrittenStep& step : m_steps) {
            pugi::xml_node node = logic.append_child("Step");
            append(node, "ID", step.id);
            append(node, "RecipeElementID", step.element);
            appendIfAny(node, "Description", step.description);
        }
        for (const WrittenTransition& transition : m_transitions) {
            pugi::xml_node node = logic.append_child("Transition");
            append(node, "ID", transition.id);
            appendIfAny(node, "Condition", transition.condition);
        }
        for (const WrittenElement& element : m_elements) {
            pugi::xml_node node = recipe.append_child("RecipeElement");
            append(node, "ID", element.id);
            appendIfAny(node, "Description", element.description);
            append(node, "RecipeElementType", element.type);
        }
    }

  private:
    static void append(pugi::xml_node& parent, const char* name, const std::string& text) {
        parent.append_child(name).text().set(text.c_str());
    }
    static void appendIfAny(pugi::xml_node& parent, const char* name, const std::string& text) {
        if (!text.empty()) {
            append(parent, name, text);
        }
    }

    static const char* kindText(NodeKind kind) {
        return kind == NodeKind::Step         ? "Step"
               : kind == NodeKind::Transition ? "Transition"
                                              : "Link";
    }

    static void writeLink(pugi::xml_node& logic, const WrittenLink& link) {
        pugi::xml_node node = logic.append_child("Link");
        append(node, "ID", link.id);
        for (const End& end : link.from) {
            pugi::xml_node from = node.append_child("FromID");
            append(from, "FromIDValue", end.id);
            append(from, "FromType", kindText(end.kind));
        }
        for (const End& end : link.to) {
            pugi::xml_node to = node.append_child("ToID");
            append(to, "ToIDValue", end.id);
            append(to, "ToType", kindText(end.kind));
        }
        append(node, "LinkType", link.type);
        append(node, "Depiction", "Line");
        appendIfAny(node, "Description", link.description);
    }

    void enter(const zrchart::RecipeTree& tree, int index) {
        const zrchart::ChartNode& node = tree.node(index);
        switch (node.kind) {
            case zrchart::NodeKind::Operation:
                placeItem("Operation", node);
                return;
            case zrchart::NodeKind::UnitProcedure:
                placeItem("UnitProcedure", node);
                return;
            case zrchart::NodeKind::ParallelBlock:
            case zrchart::NodeKind::OrBlock:
                openBlock(node);
                return;
            case zrchart::NodeKind::Branch:
                if (index != zrchart::RecipeTree::kStep) {
                    // An Or block's first branch carries the "Start Or" row's
                    // description; every other branch its "Series" row's.
                    const zrchart::ChartNode& block = tree.node(node.parent);
                    const bool first = block.firstChild == index;
                    startBranch(first && block.kind == zrchart::NodeKind::OrBlock ? block : node);
                }
                return;
            case zrchart::NodeKind::PlainRow:
                m_notes.push_back("step " + std::to_string(m_stepID) + ": row " +
                                  std::to_string(node.row) + " (" + node.type +
                                  ") is of no type the chart knows; left out");
                return;
        }
    }

    void leave(const zrchart::RecipeTree& tree, int index) {
        const zrchart::ChartNode& node = tree.node(index);
        if (zrchart::isBlock(node.kind)) {
            closeBlock();
        } else if (node.kind == zrchart::NodeKind::Branch && index != zrchart::RecipeTree::kStep) {
            endBranch();
        }
    }

    // The row's description as the document can hold it, each change named
    // in a note: a description kept in a legacy code page, or holding
    // control characters, must not make the document one that no XML
    // reader takes.
    std::string writtenDescription(const zrchart::ChartNode& row) {
        std::string changes;
        std::string text = documentText(row.description, changes);
        if (!changes.empty()) {
            m_notes.push_back("step " + std::to_string(m_stepID) + ": row " +
                              std::to_string(row.row) + " (" + row.type +
                              (row.id == -1 ? "" : " " + std::to_string(row.id)) +
                              "): its description holds " + changes);
        }
        return text;
    }

    void addElement(const std::string& id, const std::string& type,
                    const std::string& description) {
        if (m_usedElements.insert(id).second) {
            m_elements.push_back({id, type, description});
        }
    }

    void placeItem(const char* type, const zrchart::ChartNode& row) {
        const std::string element =
            std::string(type == std::string("Operation") ? "Operation " : "Unit Procedure ") +
            std::to_string(row.id);
        const std::string description = writtenDescription(row);
        addElement(element, type, description);
        placeStep(uniqueStepID(std::to_string(row.id)), element, description);
        if (row.id < 0) {
            // The import keeps the items' IDs only when each is a whole
            // number from 0.
            m_notes.push_back("step " + std::to_string(m_stepID) + ": item " +
                              std::to_string(row.id) +
                              " has a negative ID, so an import numbers the items anew");
        }
    }

    std::string uniqueStepID(const std::string& wanted) {
        std::string id = wanted;
        for (int copy = 2; !m_usedStepIDs.insert(id).second; ++copy) {
            id = wanted + "-" + std::to_string(copy);
        }
        if (id != wanted) {
            m_notes.push_back("step " + std::to_string(m_stepID) + ": a second item " + wanted +
                              " is written as the chart step \"" + id + "\"");
        }
        return id;
    }

    std::string nextTransitionID() { return "T" + std::to_string(++m_transitionCount); }
    std::string nextLinkID() {
        std::string id;
        do {
            id = "L" + std::to_string(++m_linkCount);
        } while (m_usedLinkIDs.count(id) != 0);
        m_usedLinkIDs.insert(id);
        return id;
    }

    size_t addLink(const std::string& type, const std::string& id = std::string()) {
        m_links.push_back({id.empty() ? nextLinkID() : id, {}, {}, type, std::string()});
        return m_links.size() - 1;
    }

    // Makes the tail lead to `end`: a link that waits for its ToIDs takes
    // it as one more, a link that is the target takes the tail as a FromID,
    // and two nodes get a control link of their own.
    void connect(const End& end, size_t endLink = kNoLink) {
        if (endLink != kNoLink) {
            m_links[endLink].from.push_back(m_tail.end);
        }
        if (m_tail.end.kind == NodeKind::Link) {
            m_links[m_tail.link].to.push_back(end);
            return;
        }
        if (endLink != kNoLink) {
            return;
        }
        const size_t link = addLink("ControlLink");
        m_links[link].from.push_back(m_tail.end);
        m_links[link].to.push_back(end);
    }

    void followWithTransition(const std::string& condition = std::string()) {
        const std::string id = nextTransitionID();
        m_transitions.push_back({id, condition});
        connect({NodeKind::Transition, id});
        m_tail = {{NodeKind::Transition, id}, 0, false};
    }

    void placeStep(const std::string& id, const std::string& element,
                   const std::string& description) {
        if (m_tail.afterStep) {
            followWithTransition();
        }
        m_steps.push_back({id, element, description});
        connect({NodeKind::Step, id});
        m_tail = {{NodeKind::Step, id}, 0, true};
    }

    std::string blockLinkID(long id) {
        std::string wanted = std::to_string(id);
        if (id >= 0 && m_usedLinkIDs.insert(wanted).second) {
            return wanted;
        }
        std::string given = nextLinkID();
        if (id < -1) {
            m_notes.push_back("step " + std::to_string(m_stepID) + ": block " + wanted +
                              " has a negative ID, written as the link \"" + given +
                              "\"; an import gives it none");
        } else if (id >= 0) {
            m_notes.push_back("step " + std::to_string(m_stepID) + ": a second block " + wanted +
                              " is written as the link \"" + given + "\"");
        }
        return given;
    }

    void openBlock(const zrchart::ChartNode& row) {
        const bool parallel = row.kind == zrchart::NodeKind::ParallelBlock;
        if (parallel && m_tail.afterStep) {
            followWithTransition();
        }
        const size_t fork =
            addLink(parallel ? "ParallelDivergent" : "SerialDivergent", blockLinkID(row.id));
        if (parallel) {
            m_links[fork].description = writtenDescription(row);
        }
        connect({NodeKind::Link, m_links[fork].id}, fork);
        m_blocks.push_back({parallel, fork, {}, false});
    }

    // Opens a branch; `condition` is the row whose description is the
    // branch's condition when the block is a selection.
    void startBranch(const zrchart::ChartNode& condition) {
        WritingBlock& block = m_blocks.back();
        m_tail = {{NodeKind::Link, m_links[block.fork].id}, block.fork, false};
        block.inBranch = true;
        if (!block.parallel) {
            // Each branch of a selection opens with a transition of its own,
            // which carries the branch's condition.
            followWithTransition(writtenDescription(condition));
        }
    }

    void endBranch() {
        WritingBlock& block = m_blocks.back();
        if (!block.inBranch) {
            return;
        }
        if (m_tail.end.kind == NodeKind::Link && m_tail.link == block.fork) {
            // An empty branch of a parallel block: a link that passes through.
            const size_t pass = addLink("ControlLink");
            connect({NodeKind::Link, m_links[pass].id}, pass);
            m_tail = {{NodeKind::Link, m_links[pass].id}, pass, false};
        }
        if (!block.parallel && m_tail.afterStep) {
            followWithTransition();
        }
        block.ends.push_back(m_tail);
        block.inBranch = false;
    }

    void closeBlock() {
        const WritingBlock block = m_blocks.back();
        m_blocks.pop_back();
        const bool parallel = block.parallel;
        const size_t join = addLink(parallel ? "ParallelConvergent" : "SerialConvergent");
        const End joinEnd{NodeKind::Link, m_links[join].id};
        if (block.ends.empty()) {
            // A block with no branch: its fork leads straight to its join.
            m_links[block.fork].to.push_back(joinEnd);
            m_links[join].from.push_back({NodeKind::Link, m_links[block.fork].id});
        }
        for (const Tail& end : block.ends) {
            if (end.end.kind == NodeKind::Link) {
                m_links[end.link].to.push_back(joinEnd);
            }
            m_links[join].from.push_back(end.end);
        }
        m_tail = {joinEnd, join, false};
        if (parallel) {
            // A parallel join ends in a transition, as charts draw it.
            followWithTransition();
        }
    }

    long m_stepID;
    std::vector<std::string>& m_notes;
    std::vector<WrittenStep> m_steps;
    std::vector<WrittenTransition> m_transitions;
    std::vector<WrittenLink> m_links;
    std::vector<WrittenElement> m_elements;
    std::set<std::string> m_usedElements;
    std::set<std::string> m_usedStepIDs;
    std::set<std::string> m_usedLinkIDs;
    std::vector<WritingBlock> m_blocks;
    Tail m_tail;
    long m_transitionCount = 0;
    long m_linkCount = 0;
};

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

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
        for (const CRowFinding& departure : step.tree.departures()) {
            notes.push_back("step " + std::to_string(step.stepID) + ": row " +
                            std::to_string(departure.row) + ": " + departure.message.str() + " [" +
                            departure.code.str() + "]");
        }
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

Status exportSteps(const std::vector<long>& stepIDs, std::string& xml,
                   std::vector<std::string>& notes) {
    std::vector<StepTree> steps;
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
    return writeBatchml(steps, xml, notes);
}

}  // namespace zrbatchml
