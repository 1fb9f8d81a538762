// SPDX-License-Identifier: Apache-2.0
// Steps written as the SFC bodies of a PLCopen TC6 XML 2.01 project, laid
// out on the library's chart layout.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "batchml/ChartBuilder.h"
#include "batchml/StepExtensionXml.h"
#include "chart/ChartLayout.h"
#include "foundation/IdRange.h"
#include "plcopen/PlcopenFile.h"

namespace zrplcopen {

using zrbatchml::ChartBuilder;
using zrbatchml::NodeKind;
using zrbatchml::WrittenLink;
using zrbatchml::WrittenStep;
using zrchart::ChartGrid;
using zrchart::LayoutRect;

namespace {

constexpr const char* kNamespace = "http://www.plcopen.org/xml/tc6_0201";
constexpr const char* kXhtml = "http://www.w3.org/1999/xhtml";
// Serves twice in writeElement: as the name of the data element and as the namespace bound to the
// zrx prefix of the row inside it.
constexpr const char* kRowNamespace = "urn:zrshared:plcopen:row:1";
// The transition's width and height are even, so placeTransitions can take half of each without
// rounding.
constexpr long kTransitionWidth = 20;
constexpr long kTransitionHeight = 4;
// Replaces the height that the layout gives a bar, in addLinks.
constexpr long kBarHeight = 4;

// One element of the SFC body: what it is, where it stands, what it is
// named and what leads into it.
struct SfcElement {
    // Both the XML tag that writeElement appends and the kind that other methods test by comparing
    // or searching the text, so a change of spelling here also changes how the element is placed
    // and connected.
    const char* element = "step";
    // 0 means not numbered yet; numberElements replaces it with a positive number before anything
    // is written.
    long localId = 0;
    // Set for steps; while it is empty, writeElement leaves the name attribute out.
    std::string name;
    bool initial = false;
    // In drawing coordinates, already moved down by the row that Begin takes. A transition gets
    // its own last, in placeTransitions, since it depends on the elements around it.
    LayoutRect rect;
    // Indexes stay good while m_elements grows, where pointers would not. The first one counts
    // most: it places a transition, and outside convergences it is the one whose line is drawn
    // with points.
    std::vector<size_t> inputs;  // indexes of the elements that lead into it
    std::string description;
    bool transition = false;
    bool fork = false;  // a block's divergence, which keeps the block's row ID
    // The recipe row's ID for a fork, and -1 for any other element, joins included.
    long rowID = -1;
};

long centreOf(const LayoutRect& rect) {
    return rect.x + rect.width / 2;
}

// The name of a chart step in the body: "Operation_105", "UnitProcedure_900",
// "Begin", "End"; a second item of an ID, written "105-2", as
// "Operation_105_2", a negative one as "Operation_m5".
std::string stepName(const WrittenStep& step) {
    // A negative node marks a chart step that stands for no node of the recipe tree, such as
    // Begin, so its ID is already the name.
    if (step.node < 0) {
        return step.id;
    }
    // A hyphen cannot stand in an IEC 61131-3 identifier, so each becomes an underscore, and one
    // left at the front, from a minus sign, becomes an m. "105-2" gives "105_2", and "-5" goes
    // through "_5" to "m5".
    std::string id = step.id;
    std::replace(id.begin(), id.end(), '-', '_');
    if (!id.empty() && id.front() == '_') {
        id.front() = 'm';
    }
    // With a start position of 0, rfind tests whether the text begins with the words, so an
    // element name that goes on after them still counts as a unit procedure.
    const bool unit = step.element.rfind("Unit Procedure", 0) == 0;
    return std::string(unit ? "UnitProcedure_" : "Operation_") + id;
}

// Maps the four block link types to their SFC tags. The null for any other type is what tells
// addLinks that a link is a plain connection and gets no element of its own.
const char* elementOfLink(const std::string& type) {
    if (type == "ParallelDivergent") {
        return "simultaneousDivergence";
    }
    if (type == "ParallelConvergent") {
        return "simultaneousConvergence";
    }
    if (type == "SerialDivergent") {
        return "selectionDivergence";
    }
    return type == "SerialConvergent" ? "selectionConvergence" : nullptr;
}

// Turns one step's chart, as the chart builder makes it, into the elements
// of an SFC body.
class SfcBody {
  public:
    // Keeps references to the chart and the tree, so both must outlive this object. The layout is
    // worked out once and kept by tree node. Forks and joins need separate maps because the two
    // bars of a block carry the same node and would overwrite each other in one.
    SfcBody(const ChartBuilder& chart, const zrchart::RecipeTree& tree)
        : m_chart(chart), m_tree(tree) {
        const zrchart::ChartLayout layout = zrchart::layoutChart(tree);
        for (const zrchart::LayoutBox& box : layout.boxes) {
            m_boxes[box.node] = box.rect;
        }
        for (const zrchart::LayoutBar& bar : layout.bars) {
            (bar.join ? m_joins : m_forks)[bar.node] = bar.rect;
        }
        m_height = layout.height;
    }

    // The order matters. The three add methods fill m_elements and m_index, and connect can
    // resolve an ID only once its element is there. placeTransitions reads the inputs that connect
    // found, and write needs the numbers, since connections refer to elements by localId. Nothing
    // removes or reorders elements afterwards, so the stored indexes hold.
    void build() {
        addSteps();
        addLinks();
        addTransitions();
        connect();
        numberElements();
        placeTransitions();
    }

    void write(pugi::xml_node& sfc) const {
        for (size_t i = 0; i < m_elements.size(); ++i) {
            writeElement(sfc, i);
        }
    }

  private:
    // Begin on a row of its own above the layout, End below it.
    static LayoutRect rowBox(long top) {
        // Centres a box in the first column, and vertically in a row of kItemRow height that
        // starts at `top`.
        return {(ChartGrid::kColumnWidth - ChartGrid::kBoxWidth) / 2,
                top + (ChartGrid::kItemRow - ChartGrid::kBoxHeight) / 2, ChartGrid::kBoxWidth,
                ChartGrid::kBoxHeight};
    }

    // Makes room for Begin, whose row starts at 0. Every box and bar taken from the layout must
    // pass through here once, or it would overlap that row or lose its line with its neighbours.
    static LayoutRect shifted(LayoutRect rect) {
        rect.y += ChartGrid::kItemRow;
        return rect;
    }

    void addSteps() {
        for (const WrittenStep& step : m_chart.steps()) {
            SfcElement element;
            element.name = stepName(step);
            element.initial = step.node < 0 && step.id == "Begin";
            element.description = step.description;
            // A step with a tree node takes its box from the layout, and at() throws if the layout
            // has none. End goes below Begin's row plus the full height of the layout.
            element.rect = step.node >= 0       ? shifted(m_boxes.at(step.node))
                           : step.id == "Begin" ? rowBox(0)
                                                : rowBox(ChartGrid::kItemRow + m_height);
            // The size before the push is the index the new element is about to get, so this line
            // must come before push_back.
            m_index[{NodeKind::Step, step.id}] = m_elements.size();
            m_elements.push_back(element);
        }
    }

    void addLinks() {
        for (const WrittenLink& link : m_chart.links()) {
            const char* name = elementOfLink(link.type);
            // A plain link stays out of m_index as well, and that absence is how elementsOf and
            // connect recognise it and look through it to its sources.
            if (name == nullptr) {
                continue;
            }
            SfcElement element;
            element.element = name;
            const bool fork = link.type.find("Divergent") != std::string::npos;
            // A block's two bars share one node, so the link's type decides which map to look in.
            // A node without such a bar makes at() throw.
            LayoutRect bar = shifted((fork ? m_forks : m_joins).at(link.node));
            bar.height = kBarHeight;
            element.rect = bar;
            element.description = link.description;
            // A block's fork keeps its block's ID where that is a number.
            element.localId = fork ? wantedLocalId(link.id) : 0;
            element.fork = fork;
            element.rowID = fork ? m_tree.node(link.node).id : -1;
            m_index[{NodeKind::Link, link.id}] = m_elements.size();
            m_elements.push_back(element);
        }
    }

    // Returns the ID as a number when it is a positive decimal that fits the ID range, else 0,
    // which leaves the choice to numberElements. "105" gives 105, while "-5" and "105-2" hold a
    // hyphen and give 0.
    static long wantedLocalId(const std::string& id) {
        // Ten digits at most keep std::stoll within long long, so it cannot throw; fitsID then
        // makes the real range test.
        if (id.empty() || id.size() > 10 ||
            id.find_first_not_of("0123456789") != std::string::npos) {
            return 0;
        }
        const long long value = std::stoll(id);
        return zrids::fitsID(value) && value > 0 ? static_cast<long>(value) : 0;
    }

    void addTransitions() {
        for (const zrbatchml::WrittenTransition& transition : m_chart.transitions()) {
            SfcElement element;
            element.element = "transition";
            element.transition = true;
            // The condition's text is kept as a description and ends up as documentation, while
            // the condition written is the constant TRUE.
            element.description = transition.condition;
            m_index[{NodeKind::Transition, transition.id}] = m_elements.size();
            m_elements.push_back(element);
        }
    }

    const WrittenLink* linkNamed(const std::string& id) const {
        for (const WrittenLink& link : m_chart.links()) {
            if (link.id == id) {
                return &link;
            }
        }
        return nullptr;
    }

    // The elements an end of a link stands for: itself, or for a plain link
    // the elements that lead into it.
    std::vector<size_t> elementsOf(const zrbatchml::End& end) const {
        // An end with an element of its own resolves to that element. Otherwise the end is taken
        // as a plain link and each of its sources is resolved in turn, so a chain of plain links
        // collapses to the elements at its start. This relies on plain links not leading back into
        // themselves, as the recursion has no other stop. An ID that names neither an element nor
        // a link gives an empty list.
        const auto found = m_index.find({end.kind, end.id});
        if (found != m_index.end()) {
            return {found->second};
        }
        std::vector<size_t> elements;
        const WrittenLink* link = linkNamed(end.id);
        for (const zrbatchml::End& from :
             link != nullptr ? link->from : std::vector<zrbatchml::End>()) {
            const std::vector<size_t> more = elementsOf(from);
            elements.insert(elements.end(), more.begin(), more.end());
        }
        return elements;
    }

    // Keeps the order in which sources are first met and drops repeats, so two links that resolve
    // to the same source give one connection.
    void addInputs(size_t target, const std::vector<zrbatchml::End>& from) {
        for (const zrbatchml::End& end : from) {
            for (size_t source : elementsOf(end)) {
                std::vector<size_t>& inputs = m_elements[target].inputs;
                if (std::find(inputs.begin(), inputs.end(), source) == inputs.end()) {
                    inputs.push_back(source);
                }
            }
        }
    }

    // Each element's inputs: a divergence's or convergence's from its own
    // FromIDs, a step's or transition's from the links that lead to it. An
    // empty branch of a parallel block, a plain link from its fork to its
    // join, is the join's input straight from the fork.
    void connect() {
        // With step A, a plain link and transition T, T's input becomes A itself. With a fork F
        // that leads to T, the link is F's own element, so T's input becomes F.
        for (const WrittenLink& link : m_chart.links()) {
            const auto self = m_index.find({NodeKind::Link, link.id});
            if (self != m_index.end()) {
                addInputs(self->second, link.from);
            }
            for (const zrbatchml::End& to : link.to) {
                const auto target = m_index.find({to.kind, to.id});
                // Ends that are links are passed over here because a divergence or convergence
                // collects its inputs from its own `from` list above.
                if (to.kind != NodeKind::Link && target != m_index.end()) {
                    addInputs(target->second,
                              self != m_index.end()
                                  ? std::vector<zrbatchml::End>{{NodeKind::Link, link.id}}
                                  : link.from);
                }
            }
        }
    }

    // The forks keep their blocks' IDs where they are free; every other
    // element takes the next number that no fork has.
    void numberElements() {
        // Two passes, so that no element takes a number that a later fork wants. For two steps,
        // two forks that both want 3 and a transition, the first pass gives 3 to the first fork
        // and resets the second to 0; the second pass then numbers the steps 1 and 2, the second
        // fork 4 and the transition 5.
        std::set<long> used;
        for (SfcElement& element : m_elements) {
            if (element.localId > 0 && !used.insert(element.localId).second) {
                element.localId = 0;
            }
        }
        long next = 1;
        for (SfcElement& element : m_elements) {
            if (element.localId > 0) {
                continue;
            }
            while (used.count(next) != 0) {
                ++next;
            }
            element.localId = next;
            used.insert(next++);
        }
    }

    // The element that the transition leads into.
    size_t successorOf(size_t transition) const {
        // Takes the first match in element order, and gives the transition's own index when
        // nothing follows it, so the result can be used as an index either way.
        for (size_t i = 0; i < m_elements.size(); ++i) {
            const std::vector<size_t>& inputs = m_elements[i].inputs;
            if (std::find(inputs.begin(), inputs.end(), transition) != inputs.end()) {
                return i;
            }
        }
        return transition;
    }

    // The middle of the element's first column: a bar stands kBarInset
    // inside its block's left column.
    long columnCentre(const SfcElement& element) const {
        if (element.transition || std::string(element.element) == "step") {
            return centreOf(element.rect);
        }
        // Undoing the inset gives the left edge of the block's first column, and half a column
        // width from there is its middle. The centre of the bar itself would not do, since a bar
        // can span several columns.
        return element.rect.x - ChartGrid::kBarInset + ChartGrid::kColumnWidth / 2;
    }

    // A transition stands half way between what leads into it and what it
    // leads to, in the column of the step beside it.
    void placeTransitions() {
        for (size_t i = 0; i < m_elements.size(); ++i) {
            SfcElement& element = m_elements[i];
            if (!element.transition || element.inputs.empty()) {
                continue;
            }
            // Only the first input and the first successor decide the place.
            const SfcElement& before = m_elements[element.inputs.front()];
            const SfcElement& after = m_elements[successorOf(i)];
            const bool afterIsStep = std::string(after.element) == "step";
            // Below a fork, the step that follows gives the branch's column, where the fork would
            // give the block's leftmost one. Before a bar, the column comes from the element
            // above.
            const long centre = afterIsStep ? columnCentre(after) : columnCentre(before);
            // The middle of the gap, despite the name; half the height comes off in the next
            // statement. With a bottom edge at 100 and the next top at 120 this is 110, so the
            // transition runs from 108 to 112.
            const long top = (before.rect.y + before.rect.height + after.rect.y) / 2;
            element.rect = {centre - kTransitionWidth / 2, top - kTransitionHeight / 2,
                            kTransitionWidth, kTransitionHeight};
        }
    }

    // The node is passed by value, but a pugixml node is a handle, so the attributes still land in
    // the document.
    static void setPoint(pugi::xml_node node, long x, long y) {
        node.append_attribute("x") = x;
        node.append_attribute("y") = y;
    }

    static void writeDocumentation(pugi::xml_node& node, const std::string& text) {
        if (!text.empty()) {
            // The xhtml prefix is bound on the project element in writePlcopen; without that
            // declaration the paragraph would not be namespace-well-formed.
            node.append_child("documentation").append_child("xhtml:p").text().set(text.c_str());
        }
    }

    // Where a line into the element ends, at its top, and where a line out
    // of it starts, at its bottom, for the line from `source` to it.
    long inX(const SfcElement& element, const SfcElement& source) const {
        const bool bar = !element.transition && std::string(element.element) != "step";
        // Lines meet a bar in the column they come from, so several branches reach it side by
        // side; a step or transition is met at its centre.
        return bar ? columnCentre(source) : centreOf(element.rect);
    }

    void writeConnection(pugi::xml_node& in, const SfcElement& element, size_t source) const {
        const SfcElement& from = m_elements[source];
        const long x = inX(element, from);
        // Relative to the element's top left corner, so y is 0 at the top edge. For a bar at x 10
        // with a source column centred on 60, x is 50.
        setPoint(in.append_child("relPosition"), x - element.rect.x, 0);
        pugi::xml_node connection = in.append_child("connection");
        connection.append_attribute("refLocalId") = from.localId;
        // The points run backwards along the line, from the top of this element to the bottom of
        // its source.
        setPoint(connection.append_child("position"), x, element.rect.y);
        const bool fromBar = !from.transition && std::string(from.element) != "step";
        // A line leaves a bar in the column of the element it goes to, which is the same column
        // writeOutputs uses for that branch of a divergence.
        setPoint(connection.append_child("position"),
                 fromBar ? columnCentre(element) : centreOf(from.rect),
                 from.rect.y + from.rect.height);
    }

    // The order is that of m_elements, and it fixes the order in which a divergence's branches are
    // written and numbered.
    std::vector<size_t> successorsOf(size_t index) const {
        std::vector<size_t> after;
        for (size_t i = 0; i < m_elements.size(); ++i) {
            const std::vector<size_t>& inputs = m_elements[i].inputs;
            if (std::find(inputs.begin(), inputs.end(), index) != inputs.end()) {
                after.push_back(i);
            }
        }
        return after;
    }

    void writeElement(pugi::xml_node& sfc, size_t index) const {
        const SfcElement& element = m_elements[index];
        pugi::xml_node node = sfc.append_child(element.element);
        node.append_attribute("localId") = element.localId;
        if (!element.name.empty()) {
            node.append_attribute("name") = element.name.c_str();
        }
        if (element.initial) {
            node.append_attribute("initialStep") = "true";
        }
        node.append_attribute("height") = element.rect.height;
        node.append_attribute("width") = element.rect.width;
        // From here on the children are appended in the sequence the TC6 schema gives them:
        // position, points in, points out, condition, addData, documentation. Moving a step of
        // this method would change that sequence.
        setPoint(node.append_child("position"), element.rect.x, element.rect.y);
        const bool convergence =
            std::string(element.element).find("Convergence") != std::string::npos;
        // A convergence has one connection point for each branch that ends in it. Any other
        // element has a single point, where further sources are added as more connections that
        // carry a reference but no points.
        if (convergence) {
            for (size_t source : element.inputs) {
                pugi::xml_node in = node.append_child("connectionPointIn");
                writeConnection(in, element, source);
            }
        } else if (!element.inputs.empty()) {
            pugi::xml_node in = node.append_child("connectionPointIn");
            writeConnection(in, element, element.inputs.front());
            for (size_t i = 1; i < element.inputs.size(); ++i) {
                pugi::xml_node more = in.append_child("connection");
                more.append_attribute("refLocalId") = m_elements[element.inputs[i]].localId;
            }
        }
        writeOutputs(node, index);
        if (element.transition) {
            pugi::xml_node inline_ = node.append_child("condition").append_child("inline");
            inline_.append_attribute("name") = "";
            inline_.append_child("ST").append_child("xhtml:p").text().set("TRUE");
        }
        // Two blocks with row ID 7 show the case: the first fork has localId 7 and needs no
        // addData, while the second takes a free number and keeps 7 here. PlcopenFile::rowNumberOf
        // falls back to the localId, so without this entry the second block would come back under
        // the wrong ID.
        if (element.fork && element.rowID != element.localId) {
            // The row ID that the localId cannot carry (-1, or one that a
            // block before it has).
            pugi::xml_node data = node.append_child("addData").append_child("data");
            data.append_attribute("name") = kRowNamespace;
            data.append_attribute("handleUnknown") = "discard";
            pugi::xml_node row = data.append_child("zrx:Row");
            // Declared on the row itself, so the fragment carries its own namespace and the
            // project element need not know the prefix.
            row.append_attribute("xmlns:zrx") = kRowNamespace;
            row.append_attribute("ID") = element.rowID;
        }
        writeDocumentation(node, element.description);
    }

    void writeOutputs(pugi::xml_node& node, size_t index) const {
        const SfcElement& element = m_elements[index];
        const bool divergence =
            std::string(element.element).find("Divergence") != std::string::npos;
        // A convergence takes this path too: whatever is not a divergence has one way out, at the
        // middle of its bottom edge.
        if (!divergence) {
            setPoint(node.append_child("connectionPointOut").append_child("relPosition"),
                     element.rect.width / 2, element.rect.height);
            return;
        }
        // Branches are numbered from 0 in the order of successorsOf, each with its point in the
        // column of the element it leads to, measured from the bar's left edge.
        long branch = 0;
        for (size_t after : successorsOf(index)) {
            pugi::xml_node out = node.append_child("connectionPointOut");
            out.append_attribute("formalParameter") = std::to_string(branch++).c_str();
            setPoint(out.append_child("relPosition"),
                     columnCentre(m_elements[after]) - element.rect.x, element.rect.height);
        }
    }

    const ChartBuilder& m_chart;
    const zrchart::RecipeTree& m_tree;
    // The three maps go by tree node and hold the layout's own coordinates; addSteps and addLinks
    // apply the shift when they read them.
    std::map<int, LayoutRect> m_boxes;
    std::map<int, LayoutRect> m_forks;
    std::map<int, LayoutRect> m_joins;
    long m_height = 0;
    std::vector<SfcElement> m_elements;
    // Keyed by kind as well as ID, so a step, a link and a transition that share an ID stay apart.
    // The value is an index into m_elements.
    std::map<std::pair<NodeKind, std::string>, size_t> m_index;
};

// "Step1"; a negative step ID as "Step_m5".
std::string pouName(long stepID) {
    // The minus sign is spelled as "_m" because an IEC 61131-3 identifier cannot hold a hyphen.
    return stepID < 0 ? "Step_m" + std::to_string(-stepID) : "Step" + std::to_string(stepID);
}

// The time of writing, or of SOURCE_DATE_EPOCH when it is set, so that a
// build that writes a project can make the same bytes again.
std::string creationTime() {
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        // Text that does not start with a number is read as 0, which gives 1970-01-01T00:00:00;
        // 86400 gives 1970-01-02T00:00:00.
        now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    }
    std::tm utc{};
    // UTC keeps the result independent of the machine's time zone, which a repeatable build needs.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return text;
}

void writeHeaders(pugi::xml_node& project, const std::vector<zrbatchml::StepTree>& steps) {
    pugi::xml_node file = project.append_child("fileHeader");
    file.append_attribute("companyName") = "ZRSharedClasses";
    file.append_attribute("productName") = "zrshared";
    file.append_attribute("productVersion") = "1.0.0";
    file.append_attribute("creationDateTime") = creationTime().c_str();
    pugi::xml_node content = project.append_child("contentHeader");
    // Lists the step IDs: "Step 5" for one, "Steps 5, 6" for two.
    std::string name = steps.size() == 1 ? "Step " : "Steps ";
    for (size_t i = 0; i < steps.size(); ++i) {
        name += (i == 0 ? "" : ", ") + std::to_string(steps[i].stepID);
    }
    content.append_attribute("name") = name.c_str();
    pugi::xml_node coordinates = content.append_child("coordinateInfo");
    for (const char* language : {"fbd", "ld", "sfc"}) {
        pugi::xml_node scaling = coordinates.append_child(language).append_child("scaling");
        scaling.append_attribute("x") = 1;
        scaling.append_attribute("y") = 1;
    }
}

void writePou(pugi::xml_node& pous, const zrbatchml::StepTree& step,
              std::vector<std::string>& notes) {
    // Notes gather in the caller's list in the order of the work: these two calls first, then
    // whatever the chart builder and the step extension add.
    zrbatchml::noteDepartures(step, notes);
    zrbatchml::noteChangedDescriptions(step, notes);
    ChartBuilder chart(step.stepID, notes);
    chart.build(step.tree);
    // The body refers to `chart` and `step.tree` without copying them, so `chart` has to stay
    // alive until write is done.
    SfcBody body(chart, step.tree);
    body.build();
    pugi::xml_node pou = pous.append_child("pou");
    pou.append_attribute("name") = pouName(step.stepID).c_str();
    pou.append_attribute("pouType") = "program";
    pou.append_child("interface");
    pugi::xml_node sfc = pou.append_child("body").append_child("SFC");
    body.write(sfc);
    // The entry is left out when the step has neither a name nor hidden rows to keep.
    if (!step.name.empty() || !step.hiddenRows.empty()) {
        pugi::xml_node data = pou.append_child("addData").append_child("data");
        data.append_attribute("name") = zrbatchml::kStepExtensionNamespace;
        data.append_attribute("handleUnknown") = "discard";
        zrbatchml::writeStepExtension(data, step, notes);
    }
}

// Collects the saved document in memory. pugixml may hand over its output in several pieces, so
// each call appends.
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

}  // namespace

Status writePlcopen(const std::vector<zrbatchml::StepTree>& steps, std::string& xml,
                    std::vector<std::string>& notes) {
    // Each step is checked before any is written, so a refusal returns with `xml` and `notes` as
    // the caller passed them.
    for (const zrbatchml::StepTree& step : steps) {
        const std::string refused = zrbatchml::idOutOfRange(step);
        if (!refused.empty()) {
            return Status::failure(refused);
        }
    }
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    // Must agree with the encoding passed to save below. As the document has its own declaration,
    // pugixml adds none.
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node project = document.append_child("project");
    // As the default namespace it covers every element written without a prefix.
    project.append_attribute("xmlns") = kNamespace;
    project.append_attribute("xmlns:xhtml") = kXhtml;
    writeHeaders(project, steps);
    pugi::xml_node types = project.append_child("types");
    types.append_child("dataTypes");
    pugi::xml_node pous = types.append_child("pous");
    for (const zrbatchml::StepTree& step : steps) {
        writePou(pous, step, notes);
    }
    project.append_child("instances").append_child("configurations");
    StringWriter writer;
    document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    // The caller's string is replaced here, once the whole document has been saved.
    xml = std::move(writer.text);
    return Status();
}

Status exportSteps(const std::vector<long>& stepIDs, std::string& xml,
                   std::vector<std::string>& notes) {
    std::vector<zrbatchml::StepTree> steps;
    Status status = zrbatchml::readStepTrees(stepIDs, steps);
    // When reading the steps fails, its status is passed on and `xml` and `notes` are not touched.
    return status.ok() ? writePlcopen(steps, xml, notes) : status;
}

}  // namespace zrplcopen
