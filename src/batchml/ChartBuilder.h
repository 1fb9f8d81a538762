// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "batchml/ProcedureChart.h"
#include "batchml/XmlText.h"
#include "chart/RecipeTree.h"

// The chart of a step's recipe tree, as the writers of the exchange formats
// (BatchML, PLCopen XML) write it: a step per item between a Begin and an
// End step, transitions between steps, each parallel block a divergent and
// a convergent link, each Or block a selection with a transition opening
// each branch. Internal to the writers.
namespace zrbatchml {

struct WrittenStep {
    std::string id;
    std::string element;
    std::string description;
    int node = -1;  // the tree node of its row; -1 for the Begin and End steps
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
    int node = -1;  // the tree node of the block a fork or join is of; else -1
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
        m_steps.push_back({"Begin", "Begin", "", -1});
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

    const std::vector<WrittenStep>& steps() const { return m_steps; }
    const std::vector<WrittenTransition>& transitions() const { return m_transitions; }
    const std::vector<WrittenLink>& links() const { return m_links; }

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
                placeItem("Operation", node, index);
                return;
            case zrchart::NodeKind::UnitProcedure:
                placeItem("UnitProcedure", node, index);
                return;
            case zrchart::NodeKind::ParallelBlock:
            case zrchart::NodeKind::OrBlock:
                openBlock(node, index);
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
            closeBlock(index);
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

    void placeItem(const char* type, const zrchart::ChartNode& row, int node) {
        const std::string element =
            std::string(type == std::string("Operation") ? "Operation " : "Unit Procedure ") +
            std::to_string(row.id);
        const std::string description = writtenDescription(row);
        addElement(element, type, description);
        placeStep(uniqueStepID(std::to_string(row.id)), element, description, node);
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

    size_t addLink(const std::string& type, const std::string& id = std::string(), int node = -1) {
        m_links.push_back({id.empty() ? nextLinkID() : id, {}, {}, type, std::string(), node});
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
                   const std::string& description, int node = -1) {
        if (m_tail.afterStep) {
            followWithTransition();
        }
        m_steps.push_back({id, element, description, node});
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

    void openBlock(const zrchart::ChartNode& row, int node) {
        const bool parallel = row.kind == zrchart::NodeKind::ParallelBlock;
        if (parallel && m_tail.afterStep) {
            followWithTransition();
        }
        const size_t fork =
            addLink(parallel ? "ParallelDivergent" : "SerialDivergent", blockLinkID(row.id), node);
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

    void closeBlock(int node) {
        const WritingBlock block = m_blocks.back();
        m_blocks.pop_back();
        const bool parallel = block.parallel;
        const size_t join =
            addLink(parallel ? "ParallelConvergent" : "SerialConvergent", std::string(), node);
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

}  // namespace zrbatchml
