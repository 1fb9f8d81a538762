// SPDX-License-Identifier: Apache-2.0
#include "batchml/ProcedureLogicReader.h"

#include "batchml/ChartWords.h"
#include "batchml/XmlNames.h"

namespace zrbatchml {

namespace {

constexpr std::string_view kStepFields[] = {"ID", "RecipeElementID", "Description"};
constexpr std::string_view kTransitionFields[] = {"ID", "Condition", "Description"};
constexpr std::string_view kLinkFields[] = {"ID", "LinkType", "Description"};
constexpr std::string_view kLinkTypes[] = {"ControlLink", "ParallelDivergent", "ParallelConvergent",
                                           "SerialDivergent", "SerialConvergent"};

// Sets the first of the fields whose name it is and that is not found yet.
void readFirst(const pugi::xml_node& node, std::string_view name,
               const std::string_view (&names)[3], std::string_view* const (&fields)[3],
               bool (&seen)[3]) {
    for (size_t i = 0; i < 3; ++i) {
        if (!seen[i] && name == names[i]) {
            seen[i] = true;
            *fields[i] = trimmed(node.child_value());
            return;
        }
    }
}

}  // namespace

Status ProcedureLogicReader::read(const pugi::xml_node& logic, ProcedureChart& chart,
                                  ChartIdKeys& keys) {
    m_chart = &chart;
    m_keys = &keys;
    m_status = Status();
    m_part = Part::Other;
    m_endOpen = false;
    // The walk does not change the document; pugixml offers it on a
    // handle that it may change.
    pugi::xml_node walked = logic;
    if (walked.traverse(*this) && (!m_endOpen || closeEnd())) {
        finishPart();
    }
    m_chart = nullptr;
    m_keys = nullptr;
    return m_status;
}

// The walk gives the children of the ProcedureLogic at depth 0, their
// fields at depth 1 and the parts of a FromID or ToID at depth 2.
bool ProcedureLogicReader::for_each(pugi::xml_node& node) {
    const int level = depth();
    if (level > 2) {
        return true;
    }
    // A node at the depth of the FromID or ToID being read, or above it,
    // ends that element.
    if (m_endOpen && level <= 1 && !closeEnd()) {
        return false;
    }
    // Only elements have names among what a ProcedureLogic holds: the
    // parse keeps no comments or processing instructions, and texts and
    // CDATA sections have none. An empty name is told apart without asking
    // for the node's type, one call less for each of millions of nodes.
    const std::string_view name = localName(node.name());
    if (level == 0) {
        finishPart();
        startPart(partNamed(name));
        return true;
    }
    if (name.empty() || m_part == Part::Other) {
        return true;
    }
    if (level == 1) {
        readField(node, name);
    } else if (m_endOpen) {
        readEndField(node, name);
    }
    return true;
}

ProcedureLogicReader::Part ProcedureLogicReader::partNamed(std::string_view name) {
    if (name == "Step") {
        return Part::Step;
    }
    if (name == "Transition") {
        return Part::Transition;
    }
    return name == "Link" ? Part::Link : Part::Other;
}

void ProcedureLogicReader::startPart(Part part) {
    m_part = part;
    m_seen[0] = m_seen[1] = m_seen[2] = false;
    switch (part) {
        case Part::Step:
            m_step = ChartStep();
            break;
        case Part::Transition:
            m_transition = ChartTransition();
            break;
        case Part::Link:
            m_link = ChartLink();
            m_link.firstEnd = m_chart->ends.size();
            m_toEnds.clear();
            m_toKeys.clear();
            break;
        case Part::Other:
            break;
    }
}

void ProcedureLogicReader::finishPart() {
    switch (m_part) {
        case Part::Step:
            m_chart->steps.push_back(m_step);
            m_keys->steps.push_back(IdIndex::keyOf(m_step.id));
            m_keys->stepElements.push_back(IdIndex::keyOf(m_step.elementID));
            break;
        case Part::Transition:
            m_chart->transitions.push_back(m_transition);
            m_keys->transitions.push_back(IdIndex::keyOf(m_transition.id));
            break;
        case Part::Link:
            m_link.fromCount = m_chart->ends.size() - m_link.firstEnd;
            m_link.toCount = m_toEnds.size();
            m_chart->ends.insert(m_chart->ends.end(), m_toEnds.begin(), m_toEnds.end());
            m_keys->ends.insert(m_keys->ends.end(), m_toKeys.begin(), m_toKeys.end());
            m_link.type = sharedWord(m_link.type, kLinkTypes);
            m_chart->links.push_back(m_link);
            m_keys->links.push_back(IdIndex::keyOf(m_link.id));
            break;
        case Part::Other:
            break;
    }
    m_part = Part::Other;
}

void ProcedureLogicReader::readField(const pugi::xml_node& node, std::string_view name) {
    switch (m_part) {
        case Part::Step:
            readFirst(node, name, kStepFields, {&m_step.id, &m_step.elementID, &m_step.description},
                      m_seen);
            return;
        case Part::Transition:
            readFirst(node, name, kTransitionFields,
                      {&m_transition.id, &m_transition.condition, &m_transition.description},
                      m_seen);
            return;
        case Part::Link:
            break;
        case Part::Other:
            return;
    }
    const bool from = name == "FromID";
    if (from || name == "ToID") {
        m_endOpen = true;
        m_endFrom = from;
        m_valueFound = false;
        m_endNode = node;
        m_end = LinkEnd();
        m_endType = std::string_view();
        return;
    }
    readFirst(node, name, kLinkFields, {&m_link.id, &m_link.type, &m_link.description}, m_seen);
}

void ProcedureLogicReader::readEndField(const pugi::xml_node& node, std::string_view name) {
    const bool value = m_endFrom ? name == "FromIDValue" : name == "ToIDValue";
    if (!m_valueFound && value) {
        m_valueFound = true;
        m_end.id = trimmed(node.child_value());
    } else if (m_endType.empty() && (m_endFrom ? name == "FromType" : name == "ToType")) {
        m_endType = trimmed(node.child_value());
    }
}

// Ends the FromID or ToID being read: an end with no value element names
// what its own text says, and a type it gives must be a kind of node.
bool ProcedureLogicReader::closeEnd() {
    m_endOpen = false;
    if (!m_valueFound) {
        m_end.id = trimmed(m_endNode.child_value());
    }
    if (!m_endType.empty()) {
        m_end.kindGiven = true;
        if (sameWord(m_endType, "Step")) {
            m_end.kind = NodeKind::Step;
        } else if (sameWord(m_endType, "Transition")) {
            m_end.kind = NodeKind::Transition;
        } else if (sameWord(m_endType, "Link")) {
            m_end.kind = NodeKind::Link;
        } else {
            m_status = Status::failure(m_source + ": chart " + quoted(m_chart->id) + ": link " +
                                       quoted(m_link.id) + " has the " +
                                       (m_endFrom ? "FromType" : "ToType") + " " +
                                       quoted(m_endType) + "; it must be Step, Transition or Link");
            return false;
        }
    }
    const IdKey key = IdIndex::keyOf(m_end.id);
    if (m_endFrom) {
        m_chart->ends.push_back(m_end);
        m_keys->ends.push_back(key);
    } else {
        m_toEnds.push_back(m_end);
        m_toKeys.push_back(key);
    }
    return true;
}

}  // namespace zrbatchml
