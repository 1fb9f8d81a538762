// SPDX-License-Identifier: Apache-2.0
#include "plcopen/PlcopenFile.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include <pugixml.hpp>

#include "batchml/ChartWords.h"
#include "batchml/StepExtensionXml.h"
#include "batchml/XmlDocument.h"
#include "batchml/XmlNames.h"
#include "foundation/IdRange.h"

namespace zrplcopen {

using zrbatchml::ChartLink;
using zrbatchml::ChartStep;
using zrbatchml::ChartTransition;
using zrbatchml::LinkEnd;
using zrbatchml::NodeKind;
using zrbatchml::ProcedureChart;
using zrbatchml::quoted;
using zrbatchml::RecipeElementInfo;
using zrbatchml::RecipeInfo;

namespace {

// The namespace of the addData in which the export keeps a block's row ID
// beside its divergence, when that is not the divergence's localId.
constexpr std::string_view kRowNamespace = "urn:zrshared:plcopen:row:1";

// What an element of an SFC body is.
enum class Part {
    // What `partNamed` gives for an element outside `kParts`; `collectElements` passes over such
    // elements, so they reach neither the chart nor its checks.
    Other,
    Step,
    MacroStep,
    Transition,
    SelectionDivergence,
    SelectionConvergence,
    SimultaneousDivergence,
    SimultaneousConvergence,
    Jump,
    ActionBlock
};

// One row of the table that `partNamed` reads from element to part and `wordsOf` reads from part
// to words. `words` points to a literal, so `ChartNames` can keep the pointer without owning it.
struct PartName {
    std::string_view element;
    Part part;
    const char* words;  // as messages name it
};

// An element missing here is dropped from the chart without an error. A new link kind also needs
// its case in `linkTypeOf`, or it would be taken for no link.
constexpr PartName kParts[] = {
    {"step", Part::Step, "step"},
    {"macroStep", Part::MacroStep, "macro step"},
    {"transition", Part::Transition, "transition"},
    {"selectionDivergence", Part::SelectionDivergence, "selection divergence"},
    {"selectionConvergence", Part::SelectionConvergence, "selection convergence"},
    {"simultaneousDivergence", Part::SimultaneousDivergence, "simultaneous divergence"},
    {"simultaneousConvergence", Part::SimultaneousConvergence, "simultaneous convergence"},
    {"jumpStep", Part::Jump, "jump"},
    {"actionBlock", Part::ActionBlock, "action block"},
};

// The comparison is exact, case included. Text and comment nodes have an empty element name, which
// matches no row, so callers may pass any child node.
Part partNamed(std::string_view name) {
    for (const PartName& each : kParts) {
        if (each.element == name) {
            return each.part;
        }
    }
    return Part::Other;
}

const char* wordsOf(Part part) {
    for (const PartName& each : kParts) {
        if (each.part == part) {
            return each.words;
        }
    }
    return "element";
}

// The link type of a part that is a link of the chart; empty for any other.
std::string_view linkTypeOf(Part part) {
    switch (part) {
        case Part::SelectionDivergence:
            return "SerialDivergent";
        case Part::SelectionConvergence:
            return "SerialConvergent";
        case Part::SimultaneousDivergence:
            return "ParallelDivergent";
        case Part::SimultaneousConvergence:
            return "ParallelConvergent";
        case Part::Jump:
            return "ControlLink";
        default:
            return {};
    }
}

bool isLink(Part part) {
    return !linkTypeOf(part).empty();
}

// Empty for text, comments and the null node, so that a comparison with a real name fails for them
// without a separate check.
std::string_view elementName(const pugi::xml_node& node) {
    return node.type() == pugi::node_element ? zrbatchml::localName(node.name())
                                             : std::string_view();
}

// The first such direct child, or the null node. A null node has no children, so calls can be
// nested: if the outer element is missing, the inner call simply finds nothing.
pugi::xml_node childNamed(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
        if (elementName(each) == name) {
            return each;
        }
    }
    return {};
}

// An attribute by its local name, so that a prefixed one reads as well.
std::string_view attributeNamed(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_attribute each = node.first_attribute(); each; each = each.next_attribute()) {
        if (zrbatchml::localName(each.name()) == name) {
            return zrbatchml::trimmed(each.value());
        }
    }
    return {};
}

// A whole number within 32 bits, digits only (with `signed`, after an
// optional minus sign).
bool wholeNumber(std::string_view text, bool allowSign, long& number) {
    const bool negative = allowSign && !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    // Ten digits are enough for 2147483647, and with at most ten the sum below cannot overflow a
    // `long long`. Leading zeros count as digits: "00000000105" has eleven and is refused.
    if (digits.empty() || digits.size() > 10) {
        return false;
    }
    long long value = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') {
            return false;
        }
        value = value * 10 + (ch - '0');
    }
    value = negative ? -value : value;
    // The range is checked after the sign is applied. `number` is written only on success, so a
    // caller's default survives a failed read.
    if (!zrids::fitsID(value)) {
        return false;
    }
    number = static_cast<long>(value);
    return true;
}

// The name's row type and number when it has the form `Operation_105`,
// `Operation 105`, `UnitProcedure_900` or `Unit Procedure 900` (words
// without regard to case); else false.
bool rowOfName(std::string_view name, std::string_view& type, long& number) {
    // The cut is at the last separator, since the words before it may hold one themselves:
    // "Unit_Procedure_900" gives "Unit_Procedure" and "900".
    const size_t cut = name.find_last_of(" _");
    if (cut == std::string_view::npos) {
        return false;
    }
    // `number` is set here before the word is checked, so after a false result the caller must not
    // use it: "Tank_7" fails on the word and still leaves 7.
    if (!wholeNumber(name.substr(cut + 1), false, number)) {
        return false;
    }
    const std::string_view word = name.substr(0, cut);
    if (zrbatchml::sameWord(word, "Operation")) {
        type = "Operation";
    } else if (zrbatchml::sameWord(word, "UnitProcedure") ||
               zrbatchml::sameWord(word, "Unit Procedure") ||
               zrbatchml::sameWord(word, "Unit_Procedure")) {
        type = "UnitProcedure";
    } else {
        return false;
    }
    return true;
}

// One element of an SFC body, a macro step's body included.
struct BodyElement {
    // The views point into the parsed document or into `Storage::made`, so an element may be
    // copied and moved freely while the storage lives.
    Part part = Part::Other;
    std::string_view id;    // the chart ID: its localId, prefixed inside a macro step
    std::string_view name;  // a step's name, a jump's target
    size_t scope = 0;       // the body it lies in: 0 the POU's own, else a macro step's
    bool initial = false;   // a step marked initialStep
    bool opened = false;    // a macro step whose body is opened in place
    pugi::xml_node node;
    std::vector<std::string_view> inputs;  // the IDs its connectionPointIns name
    size_t element = 0;                    // its index in its kind's list of the chart
};

// What a chart's elements are called, for messages.
struct ChartNames {
    // The key is the node kind as a number (0 step, 1 transition, 2 link) with the chart ID; the
    // value is the words for the element and its name. `buildChart` writes these numbers and
    // `kindIndex` must give the same ones.
    std::map<std::pair<int, std::string_view>, std::pair<const char*, std::string_view>> byID;
    std::map<std::string_view, long> rowNumbers;    // of steps whose names give one
    std::map<std::string_view, long> blockNumbers;  // of divergences
};

}  // namespace

// Owns what the views in the charts, the POUs and `names` point into. It is shared between the
// `PlcopenFile` and the file assembled from its charts.
struct PlcopenFile::Storage {
    std::string text;
    std::unique_ptr<pugi::xml_document> document;
    // A deque, because `push_back` leaves its existing strings where they are. In a vector a short
    // string would move with its characters, and the views handed out before would dangle.
    std::deque<std::string> made;  // texts the read made: IDs, joined texts
    // One entry for each chart read, in the order of the charts, so that a chart's index finds its
    // names.
    std::vector<ChartNames> names;
};

// Turns a parsed project into POUs and charts.
class PlcopenProjectReader {
  public:
    // Keeps references only: the storage and the source name must outlive the reader, as they do
    // in `parse`.
    PlcopenProjectReader(PlcopenFile::Storage& storage, const std::string& source)
        : m_storage(storage), m_source(source) {}

    // Walks the whole project for `pou` elements at any depth. The first POU that cannot be read
    // ends the walk, and `out` is written only when all of them were read.
    Status read(const pugi::xml_document& document, PlcopenFile& out) {
        const pugi::xml_node root = document.document_element();
        if (elementName(root) != "project") {
            return Status::failure(m_source +
                                   ": the document is no PLCopen project: its root "
                                   "element is " +
                                   quoted(elementName(root)) + ", not \"project\"");
        }
        // An explicit stack instead of recursion, so that deeply nested input cannot exhaust the
        // call stack.
        std::vector<pugi::xml_node> pending{root};
        while (!pending.empty()) {
            const pugi::xml_node node = pending.back();
            pending.pop_back();
            if (elementName(node) == "pou") {
                Status status = readPou(node);
                if (!status.ok()) {
                    return status;
                }
                // The content of a POU is left to `readPou`; its children are not put on the
                // stack.
                continue;
            }
            std::vector<pugi::xml_node> children;
            for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
                if (each.type() == pugi::node_element) {
                    children.push_back(each);
                }
            }
            // Pushed in reverse, because the stack gives back the last one first: children a, b, c
            // go in as c, b, a and come out in document order, which also fixes the order of the
            // charts.
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        out.m_pous = std::move(m_pous);
        return Status();
    }

    // The two lists grow together in `readChart`, so one index fits both. `parse` moves them out
    // after `read` has succeeded.
    std::vector<ProcedureChart> charts;
    std::vector<RecipeInfo> recipes;

  private:
    // Puts a text the document does not hold into the storage and returns a view that lives as
    // long as the storage does.
    std::string_view made(std::string text) {
        m_storage.made.push_back(std::move(text));
        return m_storage.made.back();
    }

    // The text of an element and its descendants, its pieces on lines of
    // their own, without white space at its ends. A text that is an
    // element's only child is parsed into the element's own value.
    std::string_view textOf(const pugi::xml_node& node) {
        std::string text;
        size_t pieces = 0;
        std::string_view only;
        // With a null node the loop does not run and the result is empty, so callers can pass the
        // result of `childNamed` unchecked.
        for (pugi::xml_node each = node; each;) {
            const std::string_view piece = zrbatchml::trimmed(each.value());
            if (each.type() != pugi::node_comment && each.type() != pugi::node_pi &&
                !piece.empty()) {
                text += (pieces++ == 0 ? "" : "\n") + std::string(piece);
                only = piece;
            }
            // Depth first, in document order, without recursion.
            if (each.first_child()) {
                each = each.first_child();
                continue;
            }
            // Climbs to the nearest ancestor that has a next sibling but stops at `node`, so the
            // walk does not run on into the siblings of `node` itself.
            while (each != node && !each.next_sibling()) {
                each = each.parent();
            }
            each = each == node ? pugi::xml_node() : each.next_sibling();
        }
        // A single piece is returned as a view into the document without a copy; only a joined
        // text needs storage of its own.
        return pieces <= 1 ? only : made(std::move(text));
    }

    std::string pouName(const PouInfo& pou) const { return "POU " + quoted(pou.name); }

    Status readPou(const pugi::xml_node& node) {
        PouInfo pou;
        pou.name = attributeNamed(node, "name");
        pou.pouType = attributeNamed(node, "pouType");
        const pugi::xml_node body = childNamed(node, "body");
        pugi::xml_node language;
        // The language is the first element of the body other than its documentation and added
        // data. Without a body the language stays empty, and the POU is still listed, without a
        // chart.
        for (pugi::xml_node each = body.first_child(); each; each = each.next_sibling()) {
            if (each.type() == pugi::node_element && elementName(each) != "documentation" &&
                elementName(each) != "addData") {
                language = each;
                break;
            }
        }
        pou.language = elementName(language);
        if (pou.language == "SFC") {
            // Taken before the chart exists: `readChart` appends exactly one chart when it
            // succeeds, and it lands at this index.
            pou.chart = static_cast<long>(charts.size());
            Status status = readChart(pou, node, language);
            if (!status.ok()) {
                return Status::failure(m_source + ": " + pouName(pou) + ": " + status.message());
            }
        }
        m_pous.push_back(pou);
        return Status();
    }

    // The step extension in the POU's addData, as the export writes it.
    static Status readExtension(const pugi::xml_node& pou, zrbatchml::StepExtension& extension) {
        // Looks two levels down, at the children of each child of `addData`, and reads the first
        // extension it meets. A POU without one is no error and leaves `extension` as it was.
        for (pugi::xml_node data = childNamed(pou, "addData").first_child(); data;
             data = data.next_sibling()) {
            for (pugi::xml_node each = data.first_child(); each; each = each.next_sibling()) {
                if (zrbatchml::isStepExtension(each, elementName(each))) {
                    return zrbatchml::readStepExtension(each, extension);
                }
            }
        }
        return Status();
    }

    // Reads one SFC body in steps that build on each other: collect the elements, check their
    // connections, write the steps and transitions, then the links. Nothing is appended to
    // `charts` or `recipes` until all of them have succeeded.
    Status readChart(const PouInfo& pou, const pugi::xml_node& node, const pugi::xml_node& sfc) {
        // These three belong to one POU. `m_macroScopes` may keep old entries, since an opened
        // macro step writes its own again before anything looks it up; `m_leadsOn` is cleared in
        // `buildChart`.
        m_elements.clear();
        m_byID.clear();
        m_scopePrefix.clear();
        RecipeInfo recipe;
        recipe.id = pou.name;
        recipe.kind = "MasterRecipe";
        // Recipe and chart name each other by index; both indexes are taken before either is
        // appended.
        recipe.chart = static_cast<long>(charts.size());
        Status status = readExtension(node, recipe.extension);
        if (status.ok()) {
            status = collectElements(sfc);
        }
        if (status.ok()) {
            // From here on, the inputs of every element other than an action block are known to be
            // in `m_byID`, which the later lookups by `at` rely on.
            status = resolveInputs();
        }
        if (!status.ok()) {
            return status;
        }
        ProcedureChart chart;
        chart.id = pou.name;
        chart.owner = "pou";
        chart.level = "Procedure";
        chart.recipe = recipes.size();
        // Must run before `addLinks`: it fills `m_leadsOn`, from which `exitsOf` tells the last
        // steps of a macro step.
        buildChart(chart, recipe);
        status = addLinks(chart);
        if (!status.ok()) {
            return status;
        }
        charts.push_back(std::move(chart));
        recipes.push_back(std::move(recipe));
        return Status();
    }

    // Every element of the body and of the bodies of its macro steps, the
    // POU's own first, each macro step's body after it.
    Status collectElements(const pugi::xml_node& sfc) {
        // Serves as a queue that grows while it is walked, hence the loop by index: an iterator
        // would be invalid after `emplace_back`.
        std::vector<std::pair<pugi::xml_node, size_t>> bodies{{sfc, 0}};
        // The empty prefix of scope 0. A scope is an index into `m_scopePrefix`, so the POU's own
        // body has to take the first place.
        m_scopePrefix.emplace_back();
        for (size_t b = 0; b < bodies.size(); ++b) {
            const size_t scope = bodies[b].second;
            for (pugi::xml_node each = bodies[b].first.first_child(); each;
                 each = each.next_sibling()) {
                const Part part = partNamed(elementName(each));
                if (part == Part::Other) {
                    continue;
                }
                BodyElement element;
                Status status = readElement(each, part, scope, element);
                if (!status.ok()) {
                    return status;
                }
                const pugi::xml_node inner = childNamed(childNamed(each, "body"), "SFC");
                // A macro step without an SFC body of its own is not opened and goes into the
                // chart as an ordinary step.
                if (part == Part::MacroStep && inner) {
                    element.opened = true;
                    // The inner IDs get the macro step's ID in front, and nesting adds up: step 3
                    // in macro step 7 becomes "7.3", and step 1 in a macro step "7.3" becomes
                    // "7.3.1".
                    m_scopePrefix.push_back(std::string(element.id) + ".");
                    bodies.emplace_back(inner, m_scopePrefix.size() - 1);
                    m_macroScopes[element.id] = m_scopePrefix.size() - 1;
                }
                // Compared with the prefix included, so two bodies may use the same localId, but
                // two elements of one body may not, even if they differ in kind. The index stored
                // is the place the element takes in the push below.
                if (!m_byID.emplace(element.id, m_elements.size()).second) {
                    return Status::failure("two elements of its SFC body have the localId " +
                                           std::string(element.id));
                }
                m_elements.push_back(std::move(element));
            }
        }
        return Status();
    }

    // Reads what an element says of itself: its ID, name, initial mark and the IDs it is connected
    // from. Whether those IDs exist is not checked here, because an element may refer to one that
    // comes later.
    Status readElement(const pugi::xml_node& node, Part part, size_t scope, BodyElement& out) {
        const std::string_view localId = attributeNamed(node, "localId");
        if (localId.empty()) {
            return Status::failure(std::string("a ") + wordsOf(part) + " of its SFC body has no " +
                                   "localId");
        }
        out.part = part;
        out.scope = scope;
        out.node = node;
        out.id = scope == 0 ? localId : made(m_scopePrefix[scope] + std::string(localId));
        out.name = attributeNamed(node, part == Part::Jump ? "targetName" : "name");
        out.initial = zrbatchml::sameWord(attributeNamed(node, "initialStep"), "true") ||
                      attributeNamed(node, "initialStep") == "1";
        for (pugi::xml_node in = node.first_child(); in; in = in.next_sibling()) {
            if (elementName(in) != "connectionPointIn") {
                continue;
            }
            for (pugi::xml_node each = in.first_child(); each; each = each.next_sibling()) {
                const std::string_view ref = attributeNamed(each, "refLocalId");
                if (elementName(each) == "connection" && !ref.empty()) {
                    // A reference gets the same prefix as the element, so it is looked up among
                    // the elements of its own body only.
                    out.inputs.push_back(
                        scope == 0 ? ref : made(m_scopePrefix[scope] + std::string(ref)));
                }
            }
        }
        return Status();
    }

    // For messages: a step gives "step 5 (Heat)", a jump "jump 12 (to Heat)", since a jump's name
    // is its target.
    std::string described(const BodyElement& element) const {
        std::string text = std::string(wordsOf(element.part)) + " " + std::string(element.id);
        if (!element.name.empty()) {
            text += element.part == Part::Jump ? " (to " + std::string(element.name) + ")"
                                               : " (" + std::string(element.name) + ")";
        }
        return text;
    }

    // Checks that every connection names an element that leads on in the
    // chart.
    Status resolveInputs() const {
        for (const BodyElement& element : m_elements) {
            for (const std::string_view input : element.inputs) {
                const auto found = m_byID.find(input);
                // An action block counts as no source even though it has an ID, because it does
                // not become a node of the chart.
                const bool leads =
                    found != m_byID.end() && m_elements[found->second].part != Part::ActionBlock;
                // An action block's own connections are excused: one that leads to nothing only
                // leaves its actions unused.
                if (!leads && element.part != Part::ActionBlock) {
                    return Status::failure("the connection into " + described(element) +
                                           " names the localId " + std::string(input) +
                                           ", which no step, transition, jump, divergence or "
                                           "convergence of its SFC body has");
                }
            }
        }
        return Status();
    }

    // The first step of a macro step's body: its initial step, else its first
    // step that nothing leads to.
    std::vector<std::string_view> entriesOf(std::string_view macro) const {
        // `at` requires an opened macro step; `targetsOf` checks that before it calls.
        const size_t scope = m_macroScopes.at(macro);
        std::vector<std::string_view> first;
        for (const BodyElement& each : m_elements) {
            if (each.scope == scope && isStepLike(each) && each.initial) {
                // A marked initial step wins even if an unmarked candidate stood before it in the
                // document.
                return {each.id};
            }
            if (each.scope == scope && isStepLike(each) && each.inputs.empty() && first.empty()) {
                first.push_back(each.id);
            }
        }
        return first;
    }

    // The steps of a macro step's body that lead nowhere.
    std::vector<std::string_view> exitsOf(std::string_view macro) const {
        // As in `entriesOf`, the macro step must be opened. There may be several exits, and each
        // becomes a source of the connection that leaves the macro step.
        const size_t scope = m_macroScopes.at(macro);
        std::vector<std::string_view> last;
        for (const BodyElement& each : m_elements) {
            // `m_leadsOn` leaves out the connections of action blocks, so a step that leads only
            // to its actions still counts as an exit.
            if (each.scope == scope && isStepLike(each) && !m_leadsOn.count(each.id)) {
                last.push_back(each.id);
            }
        }
        return last;
    }

    static bool isStepLike(const BodyElement& element) {
        return element.part == Part::Step || element.part == Part::MacroStep;
    }

    // Throws for an ID that was not collected, so it is only for IDs that `resolveInputs` has
    // passed or that come from `m_elements` itself.
    const BodyElement& elementOf(std::string_view id) const { return m_elements[m_byID.at(id)]; }

    // The description of each step from its action blocks' actions.
    std::map<std::string_view, std::string> actionTexts() {
        std::map<std::string_view, std::string> texts;
        for (const BodyElement& block : m_elements) {
            if (block.part != Part::ActionBlock || block.inputs.empty()) {
                continue;
            }
            // A block belongs to the step its first connection names. Several blocks of one step
            // add to the same text in document order, such as "Open valve; Start pump".
            std::string& text = texts[block.inputs.front()];
            for (pugi::xml_node action = block.node.first_child(); action;
                 action = action.next_sibling()) {
                if (elementName(action) != "action") {
                    continue;
                }
                const pugi::xml_node reference = childNamed(action, "reference");
                // A reference gives its name and the inline text is then not looked at; an action
                // with neither adds nothing.
                const std::string_view said = reference ? attributeNamed(reference, "name")
                                                        : textOf(childNamed(action, "inline"));
                if (!said.empty()) {
                    text += (text.empty() ? "" : "; ") + std::string(said);
                }
            }
        }
        return texts;
    }

    // The name of a referenced condition, else the inline text. A transition without a condition
    // gives an empty text, the same as one that says TRUE.
    std::string_view conditionOf(const pugi::xml_node& transition) {
        const pugi::xml_node condition = childNamed(transition, "condition");
        const pugi::xml_node reference = childNamed(condition, "reference");
        const std::string_view text =
            reference ? attributeNamed(reference, "name") : textOf(childNamed(condition, "inline"));
        // The constant TRUE says nothing of the branch it opens.
        return zrbatchml::sameWord(text, "TRUE") ? std::string_view() : text;
    }

    // A divergence's block ID: the one the export keeps in its addData
    // when that is not its localId, else its localId as a number.
    static long blockNumberOf(const BodyElement& divergence) {
        long number = -1;
        for (pugi::xml_node data = childNamed(divergence.node, "addData").first_child(); data;
             data = data.next_sibling()) {
            const pugi::xml_node row = childNamed(data, "Row");
            if (attributeNamed(data, "name") == kRowNamespace && row) {
                // A kept row ID may be negative, while a localId may not. Once the row is found it
                // decides: if its ID is no number the result is -1, without falling back to the
                // localId.
                return wholeNumber(attributeNamed(row, "ID"), true, number) ? number : -1;
            }
        }
        // Inside a macro step the ID holds a point, as in "7.3", which is no whole number, so the
        // result there is -1 unless the row ID was kept.
        return wholeNumber(divergence.id, false, number) ? number : -1;
    }

    // The type of the recipe element a step calls (docs/plcopen.md).
    std::string_view stepType(const BodyElement& step, ChartNames& names) const {
        std::string_view type;
        long number = -1;
        // The name is asked first, so an initial step called "Operation_105" is an operation with
        // row 105 and not the beginning. The number goes into `names` as a side effect, for
        // `rowNumberOf`.
        if (rowOfName(step.name, type, number)) {
            names.rowNumbers[step.id] = number;
            return type;
        }
        // Begin and End exist only in the POU's own body; an unnumbered first or last step of a
        // macro step is an operation like the others.
        if (step.scope == 0 && step.initial) {
            return "Begin";
        }
        if (step.scope == 0 && !m_leadsOn.count(step.id)) {
            return "End";
        }
        return "Operation";
    }

    // Writes the steps and transitions of the chart and the recipe elements of its steps, and
    // records the names for messages. Links are only named here; `addLinks` writes them.
    void buildChart(ProcedureChart& chart, RecipeInfo& recipe) {
        m_leadsOn.clear();
        // Filled completely before the loop over the steps, since `stepType` asks whether any
        // later element is connected from the step.
        for (const BodyElement& each : m_elements) {
            if (each.part != Part::ActionBlock) {
                m_leadsOn.insert(each.inputs.begin(), each.inputs.end());
            }
        }
        const std::map<std::string_view, std::string> actions = actionTexts();
        ChartNames names;
        for (BodyElement& each : m_elements) {
            // The numbers `kindIndex` uses. Action blocks fall under 0 with the steps, without a
            // clash, because IDs are unique across all kinds.
            const int kind = each.part == Part::Transition ? 1 : isLink(each.part) ? 2 : 0;
            names.byID[{kind, each.id}] = {wordsOf(each.part), each.name};
            // An opened macro step has no step of its own in the chart: the steps of its body
            // stand in its place, and `connect` leads the edges to them.
            if (isStepLike(each) && !each.opened) {
                each.element = chart.steps.size();
                std::string_view description = textOf(childNamed(each.node, "documentation"));
                const auto action = actions.find(each.id);
                if (description.empty() && action != actions.end()) {
                    // The step's own documentation goes before its actions. The text is copied
                    // into the storage because `actions` ends with this method while the chart
                    // keeps the view.
                    description = made(action->second);
                }
                chart.steps.push_back({each.id, each.id, description});
                recipe.elements.push_back(
                    RecipeElementInfo{each.id, stepType(each, names), std::string_view(), -1});
            } else if (each.part == Part::SelectionDivergence ||
                       each.part == Part::SimultaneousDivergence) {
                names.blockNumbers[each.id] = blockNumberOf(each);
            } else if (each.part == Part::Transition) {
                each.element = chart.transitions.size();
                chart.transitions.push_back({each.id, conditionOf(each.node),
                                             textOf(childNamed(each.node, "documentation"))});
            }
        }
        m_storage.names.push_back(std::move(names));
    }

    // What a connection from `id` leaves: the element itself, or a macro
    // step's last steps.
    std::vector<std::string_view> sourcesOf(std::string_view id) const {
        // The counterpart of `targetsOf`: an edge out of an opened macro step starts at its exits,
        // an edge into it ends at its entry.
        const BodyElement& element = elementOf(id);
        return element.opened ? exitsOf(id) : std::vector<std::string_view>{id};
    }

    std::vector<std::string_view> targetsOf(const BodyElement& element) const {
        return element.opened ? entriesOf(element.id) : std::vector<std::string_view>{element.id};
    }

    static NodeKind kindOf(const BodyElement& element) {
        return element.part == Part::Transition ? NodeKind::Transition
               : isLink(element.part)           ? NodeKind::Link
                                                : NodeKind::Step;
    }

    // A link while its ends are still being gathered. The chart keeps the ends of a link side by
    // side in one list, so they can be written only once all of them are known.
    struct PendingLink {
        std::string_view id;
        std::string_view type;
        std::vector<std::string_view> from;
        std::vector<std::string_view> to;
        std::string_view description;
    };

    // Gathers the ends of the drawn links and makes a link for each plain edge between two nodes,
    // then writes them all. Drawn links come first in the chart, made ones after them.
    Status addLinks(ProcedureChart& chart) {
        std::vector<PendingLink> links;
        std::unordered_map<std::string_view, size_t> linkOf;
        for (const BodyElement& each : m_elements) {
            if (isLink(each.part)) {
                // All links are registered before any edge is followed, because a connection may
                // name a link that stands later in the document.
                linkOf[each.id] = links.size();
                links.push_back({each.id,
                                 linkTypeOf(each.part),
                                 {},
                                 {},
                                 textOf(childNamed(each.node, "documentation"))});
            }
        }
        std::vector<PendingLink> control;
        for (const BodyElement& each : m_elements) {
            if (each.part == Part::ActionBlock) {
                continue;
            }
            if (each.part == Part::Jump) {
                // A jump's target comes from its name, not from a connection; its `from` ends are
                // added by the inputs below, as for other links.
                Status status = jumpTarget(each, links[linkOf[each.id]].to);
                if (!status.ok()) {
                    return status;
                }
            }
            for (const std::string_view input : each.inputs) {
                for (const std::string_view source : sourcesOf(input)) {
                    // An edge is followed from its receiving end, the only place where the
                    // document states it. Each exit of a macro step makes a call of its own.
                    connect(source, each, links, linkOf, control);
                }
            }
        }
        for (PendingLink& link : links) {
            // The `to` ends were added in the order of the receiving elements in the document,
            // which need not be the order drawn. Ends of the other link types stay as they came.
            if (link.type == "ParallelDivergent" || link.type == "SerialDivergent") {
                sortByColumn(link.to);
            }
        }
        links.insert(links.end(), control.begin(), control.end());
        for (const PendingLink& link : links) {
            addLink(chart, link);
        }
        return Status();
    }

    void addLink(ProcedureChart& chart, const PendingLink& link) const {
        ChartLink written;
        written.id = link.id;
        written.type = link.type;
        written.description = link.description;
        // The ends lie together, first the sources and then the targets. If the list holds 4 ends
        // already, a link from one node to two has its source at 4 and its targets at 5 and 6.
        written.firstEnd = chart.ends.size();
        written.fromCount = link.from.size();
        written.toCount = link.to.size();
        for (const auto* list : {&link.from, &link.to}) {
            for (const std::string_view end : *list) {
                chart.ends.push_back(LinkEnd{end, kindOf(elementOf(end)), true});
            }
        }
        chart.links.push_back(written);
    }

    // How far right the element stands: a chart draws a divergence's
    // branches from left to right.
    double columnOf(std::string_view id) const {
        const pugi::xml_node position = childNamed(elementOf(id).node, "position");
        // Copied, because `strtod` needs a terminated string and a view has no such end of its
        // own. Without a position or an x the text is empty and the column is 0.
        return std::strtod(std::string(attributeNamed(position, "x")).c_str(), nullptr);
    }

    // Branches in the order they stand, those of one column in document order.
    void sortByColumn(std::vector<std::string_view>& branches) const {
        // The sort must be stable to keep document order among equal columns, which also covers a
        // drawing without positions, where every column is 0.
        std::stable_sort(
            branches.begin(), branches.end(),
            [this](std::string_view a, std::string_view b) { return columnOf(a) < columnOf(b); });
    }

    // The edge from `source` into `target`: a link takes it as a FromID, a
    // link left takes the target as a ToID, two nodes get a link of their own.
    void connect(std::string_view source, const BodyElement& target,
                 std::vector<PendingLink>& links,
                 std::unordered_map<std::string_view, size_t>& linkOf,
                 std::vector<PendingLink>& control) {
        const auto fromLink = linkOf.find(source);
        if (isLink(target.part)) {
            // The entry exists, since `addLinks` has registered every link; `[]` therefore adds
            // nothing here.
            links[linkOf[target.id]].from.push_back(source);
            if (fromLink != linkOf.end()) {
                // Both sides, so that a divergence's branches keep its order.
                links[fromLink->second].to.push_back(target.id);
            }
            return;
        }
        for (const std::string_view head : targetsOf(target)) {
            if (fromLink != linkOf.end()) {
                // With step 4 leading into divergence 10, and 10 into steps 11 and 12, link 10
                // ends up with 4 as its source and 11 and 12 as its targets, and no further link
                // is made.
                links[fromLink->second].to.push_back(head);
                continue;
            }
            // Between two nodes the document has no element for the edge, so the ID is made from
            // both ends: from step 5 to transition 8 it is "5-8".
            control.push_back({made(std::string(source) + "-" + std::string(head)),
                               "ControlLink",
                               {source},
                               {head},
                               {}});
        }
    }

    Status jumpTarget(const BodyElement& jump, std::vector<std::string_view>& to) const {
        for (const BodyElement& each : m_elements) {
            // The first step of that name in the jump's own body is taken, compared with case, so
            // a jump cannot leave its macro step. A target that is an opened macro step is entered
            // at its entry.
            if (each.scope == jump.scope && isStepLike(each) && each.name == jump.name) {
                const std::vector<std::string_view> heads = targetsOf(each);
                to.insert(to.end(), heads.begin(), heads.end());
                return Status();
            }
        }
        return Status::failure(described(jump) + " names the step " + quoted(jump.name) +
                               ", which its SFC body does not have");
    }

    PlcopenFile::Storage& m_storage;
    const std::string& m_source;
    std::vector<PouInfo> m_pous;
    // Complete after `collectElements` and not added to afterwards, so the indexes in `m_byID` and
    // the references from `elementOf` hold for the rest of the chart.
    std::vector<BodyElement> m_elements;
    std::unordered_map<std::string_view, size_t> m_byID;
    std::vector<std::string> m_scopePrefix;
    // Opened macro steps only, each with the scope of its body.
    std::map<std::string_view, size_t> m_macroScopes;
    std::set<std::string_view> m_leadsOn;  // IDs that some connection leaves
};

Status PlcopenFile::parse(const std::string& text, const std::string& source, PlcopenFile& out) {
    // Cleared first, so that after any failure `out` is empty and does not keep the content of an
    // earlier parse.
    out = PlcopenFile();
    auto storage = std::make_shared<Storage>();
    Status status = zrbatchml::parseXmlDocument(text, source, storage->text, storage->document);
    if (!status.ok()) {
        return status;
    }
    // Filled apart from `out`, which receives the result only when everything has succeeded.
    PlcopenFile file;
    PlcopenProjectReader reader(*storage, source);
    status = reader.read(*storage->document, file);
    if (!status.ok()) {
        return status;
    }
    // Gets its own share of the storage, so the views in the charts stay valid with it. This has
    // to come before the move below, which leaves `storage` null.
    file.m_batchml = zrbatchml::assembleBatchmlFile(std::move(reader.charts),
                                                    std::move(reader.recipes), storage);
    file.m_storage = std::move(storage);
    out = std::move(file);
    return Status();
}

Status PlcopenFile::readFile(const std::string& path, PlcopenFile& out, size_t maxBytes) {
    // Needed here as well as in `parse`, which is not reached when the file cannot be read.
    out = PlcopenFile();
    std::string text;
    Status status = zrbatchml::readXmlFile(path, maxBytes, "PLCopen", text);
    return status.ok() ? parse(text, path, out) : status;
}

namespace {

// Must agree with the numbers `buildChart` puts into the keys of `byID`; otherwise lookups by kind
// find nothing.
int kindIndex(NodeKind kind) {
    return kind == NodeKind::Step ? 0 : kind == NodeKind::Transition ? 1 : 2;
}

}  // namespace

std::string_view PlcopenFile::nameOf(size_t chart, NodeKind kind, std::string_view id) const {
    // There is no storage before a successful parse, so an empty file answers like one that does
    // not know the chart.
    if (!m_storage || chart >= m_storage->names.size()) {
        return {};
    }
    const auto& byID = m_storage->names[chart].byID;
    const auto found = byID.find({kindIndex(kind), id});
    // Empty both for an unknown ID and for an element without a name. For a jump it is the name of
    // its target. The view lives as long as the storage.
    return found == byID.end() ? std::string_view() : found->second.second;
}

std::string PlcopenFile::describe(size_t chart, NodeKind kind, std::string_view id) const {
    // The general words stand when the ID has no entry, as with a link that `connect` made:
    // "connection 5-8". A known element gets its own words, such as "macro step" or "selection
    // divergence".
    const char* words = kind == NodeKind::Step         ? "step"
                        : kind == NodeKind::Transition ? "transition"
                                                       : "connection";
    std::string_view name;
    if (m_storage && chart < m_storage->names.size()) {
        const auto& byID = m_storage->names[chart].byID;
        const auto found = byID.find({kindIndex(kind), id});
        if (found != byID.end()) {
            words = found->second.first;
            name = found->second.second;
        }
    }
    std::string text = std::string(words) + " " + std::string(id);
    if (!name.empty()) {
        // Turned into a string so that the characters are compared and not the two pointers.
        text += std::string(words) == "jump" ? " (to " + std::string(name) + ")"
                                             : " (" + std::string(name) + ")";
    }
    return text;
}

long PlcopenFile::rowNumberOf(size_t chart, NodeKind kind, std::string_view id) const {
    // Transitions carry no row number. A link has one only if it is a divergence, and a step only
    // if its name gave one.
    if (!m_storage || chart >= m_storage->names.size() || kind == NodeKind::Transition) {
        return -1;
    }
    const ChartNames& names = m_storage->names[chart];
    const auto& numbers = kind == NodeKind::Step ? names.rowNumbers : names.blockNumbers;
    const auto found = numbers.find(id);
    // -1 covers an unknown ID as well as a divergence for which `blockNumberOf` found no number,
    // so a caller cannot tell the two apart.
    return found == numbers.end() ? -1 : found->second;
}

}  // namespace zrplcopen
