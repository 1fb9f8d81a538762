#include "batchml/BatchmlWriter.h"

#include <set>
#include <sstream>
#include <utility>

#include <pugixml.hpp>

#include "batchml/ProcedureChart.h"
#include "parallel/RecipeRows.h"
#include "textrecipe/SharedTextRecipeFunctions.h"

namespace zrbatchml {

namespace {

using zrparallel::RowKind;

constexpr const char* kNamespace = "http://www.mesa.org/xml/B2MML-V0600";

// A row of the step read as a tree: blocks always nested, every branch
// opened by a "Series" (an Or block's first by its "Start Or").
struct TreeRow {
    RowKind kind;
    long id;
    std::string description;
};

// Reads the rows as the recipe tree reads them: hidden rows are absent;
// "Series" outside every block, "End Parallel" with no parallel block open
// and "End Or" when the innermost block is no Or block are ignored; an item
// or block in a parallel block with no branch yet opens its first branch;
// "End Parallel" closes the Or blocks open inside it; blocks still open at
// the end close there.
class TreeReading {
  public:
    TreeReading(long stepID, std::vector<std::string>& notes) : m_stepID(stepID), m_notes(notes) {}

    std::vector<TreeRow> read(const std::vector<RecipeRowText>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            const RecipeRowText& row = rows[i];
            if (!row.hidden) {
                take(row, i + 1);
            }
        }
        while (!m_open.empty()) {
            close();
        }
        return std::move(m_rows);
    }

  private:
    struct Open {
        RowKind kind;
        int branches;
    };

    void take(const RecipeRowText& row, size_t position) {
        const RowKind kind = zrparallel::kindOfType(CString(row.type.c_str()));
        switch (kind) {
            case RowKind::StartParallel:
            case RowKind::StartOr:
                openBranchIfNone();
                m_open.push_back({kind, kind == RowKind::StartOr ? 1 : 0});
                m_rows.push_back({kind, row.id, row.description});
                return;
            case RowKind::Series:
                if (m_open.empty()) {
                    note(position, row, "outside every block; ignored");
                    return;
                }
                ++m_open.back().branches;
                m_rows.push_back({kind, row.id, row.description});
                return;
            case RowKind::EndParallel:
                endParallel(position, row);
                return;
            case RowKind::EndOr:
                if (m_open.empty() || m_open.back().kind != RowKind::StartOr) {
                    note(position, row, "closes no Or block; ignored");
                    return;
                }
                close();
                return;
            case RowKind::Operation:
            case RowKind::UnitProcedure:
                openBranchIfNone();
                m_rows.push_back({kind, row.id, row.description});
                return;
            case RowKind::Hidden:
            case RowKind::Other:
                break;
        }
        note(position, row, "is of no type the chart knows; left out");
    }

    void endParallel(size_t position, const RecipeRowText& row) {
        bool anyParallel = false;
        for (const Open& open : m_open) {
            anyParallel = anyParallel || open.kind == RowKind::StartParallel;
        }
        if (!anyParallel) {
            note(position, row, "closes no parallel block; ignored");
            return;
        }
        while (m_open.back().kind != RowKind::StartParallel) {
            close();
        }
        close();
    }

    void openBranchIfNone() {
        if (!m_open.empty() && m_open.back().kind == RowKind::StartParallel && m_open.back().branches == 0) {
            m_open.back().branches = 1;
            m_rows.push_back({RowKind::Series, -1, std::string()});
        }
    }

    void close() {
        const Open open = m_open.back();
        if (open.kind == RowKind::StartParallel && open.branches == 0) {
            m_notes.push_back("step " + std::to_string(m_stepID) +
                              ": a parallel block with no branch is written with one empty branch");
            m_rows.push_back({RowKind::Series, -1, std::string()});
        }
        m_open.pop_back();
        m_rows.push_back({open.kind == RowKind::StartParallel ? RowKind::EndParallel : RowKind::EndOr,
                          -1, std::string()});
    }

    void note(size_t position, const RecipeRowText& row, const char* what) {
        m_notes.push_back("step " + std::to_string(m_stepID) + ": row " + std::to_string(position) +
                          " (" + row.type + ") " + what);
    }

    long m_stepID;
    std::vector<std::string>& m_notes;
    std::vector<Open> m_open;
    std::vector<TreeRow> m_rows;
};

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
    RowKind kind;
    size_t fork;
    std::vector<Tail> ends;
    bool inBranch = false;
};

// Builds one step's chart from its tree rows.
class ChartBuilder {
  public:
    static constexpr size_t kNoLink = static_cast<size_t>(-1);

    ChartBuilder(long stepID, std::vector<std::string>& notes) : m_stepID(stepID), m_notes(notes) {}

    void build(const std::vector<TreeRow>& rows) {
        addElement("Begin", "Begin", "");
        addElement("End", "End", "");
        m_steps.push_back({"Begin", "Begin", ""});
        m_usedStepIDs.insert("Begin");
        m_tail = {{NodeKind::Step, "Begin"}, 0, true};
        for (const TreeRow& row : rows) {
            take(row);
        }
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
        return kind == NodeKind::Step ? "Step" : kind == NodeKind::Transition ? "Transition" : "Link";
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

    void take(const TreeRow& row) {
        switch (row.kind) {
            case RowKind::Operation:
                placeItem("Operation", row);
                return;
            case RowKind::UnitProcedure:
                placeItem("UnitProcedure", row);
                return;
            case RowKind::StartParallel:
            case RowKind::StartOr:
                openBlock(row);
                return;
            case RowKind::Series:
                nextBranch(row);
                return;
            case RowKind::EndParallel:
            case RowKind::EndOr:
                closeBlock();
                return;
            default:
                return;
        }
    }

    void addElement(const std::string& id, const std::string& type, const std::string& description) {
        if (m_usedElements.insert(id).second) {
            m_elements.push_back({id, type, description});
        }
    }

    void placeItem(const char* type, const TreeRow& row) {
        const std::string element =
            std::string(type == std::string("Operation") ? "Operation " : "Unit Procedure ") +
            std::to_string(row.id);
        addElement(element, type, row.description);
        placeStep(uniqueStepID(std::to_string(row.id)), element, row.description);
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

    void placeStep(const std::string& id, const std::string& element, const std::string& description) {
        if (m_tail.afterStep) {
            followWithTransition();
        }
        m_steps.push_back({id, element, description});
        connect({NodeKind::Step, id});
        m_tail = {{NodeKind::Step, id}, 0, true};
    }

    std::string blockLinkID(long id) {
        const std::string wanted = std::to_string(id);
        if (id >= 0 && m_usedLinkIDs.insert(wanted).second) {
            return wanted;
        }
        const std::string given = nextLinkID();
        if (id >= 0) {
            m_notes.push_back("step " + std::to_string(m_stepID) + ": a second block " + wanted +
                              " is written as the link \"" + given + "\"");
        }
        return given;
    }

    void openBlock(const TreeRow& row) {
        const bool parallel = row.kind == RowKind::StartParallel;
        if (parallel && m_tail.afterStep) {
            followWithTransition();
        }
        const size_t fork = addLink(parallel ? "ParallelDivergent" : "SerialDivergent", blockLinkID(row.id));
        if (parallel) {
            m_links[fork].description = row.description;
        }
        connect({NodeKind::Link, m_links[fork].id}, fork);
        m_blocks.push_back({row.kind, fork, {}, false});
        if (!parallel) {
            startBranch(row.description);
        }
    }

    void startBranch(const std::string& description) {
        WritingBlock& block = m_blocks.back();
        m_tail = {{NodeKind::Link, m_links[block.fork].id}, block.fork, false};
        block.inBranch = true;
        if (block.kind == RowKind::StartOr) {
            // Each branch of a selection opens with a transition of its own,
            // which carries the branch's condition.
            followWithTransition(description);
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
        if (block.kind == RowKind::StartOr && m_tail.afterStep) {
            followWithTransition();
        }
        block.ends.push_back(m_tail);
        block.inBranch = false;
    }

    void nextBranch(const TreeRow& row) {
        endBranch();
        startBranch(row.description);
    }

    void closeBlock() {
        endBranch();
        const WritingBlock block = m_blocks.back();
        m_blocks.pop_back();
        const bool parallel = block.kind == RowKind::StartParallel;
        const size_t join = addLink(parallel ? "ParallelConvergent" : "SerialConvergent");
        const End joinEnd{NodeKind::Link, m_links[join].id};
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

}  // namespace

Status writeBatchml(const std::vector<StepRows>& steps, std::string& xml,
                    std::vector<std::string>& notes) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child("BatchInformation");
    root.append_attribute("xmlns") = kNamespace;
    for (const StepRows& step : steps) {
        const std::vector<TreeRow> tree = TreeReading(step.stepID, notes).read(step.rows);
        ChartBuilder builder(step.stepID, notes);
        builder.build(tree);
        pugi::xml_node recipe = root.append_child("MasterRecipe");
        builder.write(recipe);
    }
    StringWriter writer;
    document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    xml = std::move(writer.text);
    return Status();
}

Status exportSteps(const std::vector<long>& stepIDs, std::string& xml,
                   std::vector<std::string>& notes) {
    std::vector<StepRows> steps;
    for (long stepID : stepIDs) {
        Array<CDataExchangeTextRecipe> rows;
        CSharedTextRecipeFunctions::readTextRecipeData(stepID, -1, "all", rows);
        if (rows.getSize() == 0) {
            return Status::failure("step " + std::to_string(stepID) + " has no rows in the model");
        }
        StepRows step;
        step.stepID = stepID;
        for (int i = 0; i < rows.getSize(); ++i) {
            const CDataExchangeTextRecipe& row = rows[i];
            step.rows.push_back({row.getType().str(), row.getID(), row.isHidden(),
                                 row.getDescription().str()});
        }
        steps.push_back(std::move(step));
    }
    return writeBatchml(steps, xml, notes);
}

}  // namespace zrbatchml
