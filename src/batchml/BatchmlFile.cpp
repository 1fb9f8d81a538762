// SPDX-License-Identifier: Apache-2.0
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <utility>

#include <pugixml.hpp>

#include "batchml/ChartWords.h"
#include "batchml/IdIndex.h"
#include "batchml/ProcedureChart.h"
#include "batchml/ProcedureLogicReader.h"
#include "batchml/StepExtensionXml.h"
#include "batchml/XmlDocument.h"
#include "batchml/XmlNames.h"
#include "batchml/XmlText.h"
#include "foundation/IdRange.h"

namespace zrbatchml {

namespace {

// The local name of an element; empty for any other node. Names are
// compared as views, so that most names that differ are told apart by
// their length alone: a chart is millions of small elements.
std::string_view elementName(const pugi::xml_node& node) {
    return node.type() == pugi::node_element ? localName(node.name()) : std::string_view();
}

constexpr std::string_view kElementFields[] = {"ID", "RecipeElementType", "Description"};
constexpr std::string_view kElementTypes[] = {"Operation", "UnitProcedure", "Phase",
                                              "Begin",     "End",           "Procedure"};
constexpr size_t kID = 0;
constexpr size_t kType = 1;
constexpr size_t kDescription = 2;

// The namespace that the element's prefix (or the default, without one) is
// bound to, looked up through its ancestors; empty when none is.
std::string_view namespaceOf(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const size_t colon = name.rfind(':');
    const std::string attribute =
        colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    for (pugi::xml_node at = node; at; at = at.parent()) {
        const pugi::xml_attribute bound = at.attribute(attribute.c_str());
        if (bound) {
            return bound.value();
        }
    }
    return {};
}

}  // namespace

bool isStepExtension(const pugi::xml_node& node, std::string_view name) {
    return name == kStepExtensionElement && namespaceOf(node) == kStepExtensionNamespace;
}

namespace {

// A whole number within 32 bits, as the file writes it, at least `least`.
bool readWholeNumber(const char* text, long least, long& value) {
    const std::string_view word = trimmed(text);
    const std::from_chars_result read =
        std::from_chars(word.data(), word.data() + word.size(), value);
    return !word.empty() && read.ec == std::errc() && read.ptr == word.data() + word.size() &&
           zrids::fitsID(value) && value >= least;
}

// The first child element of that local name.
pugi::xml_node childNamed(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
        if (elementName(each) == name) {
            return each;
        }
    }
    return {};
}

Status readHiddenRow(const pugi::xml_node& node, HiddenRecipeRow& row) {
    if (!readWholeNumber(node.attribute("Position").value(), 1, row.position) ||
        !readWholeNumber(node.attribute("ID").value(), -2147483648L, row.id)) {
        return Status::failure(
            "a HiddenRow of its step extension needs a Position from 1 and an "
            "ID, whole numbers within 32 bits");
    }
    row.type = childNamed(node, "Type").child_value();
    row.description = childNamed(node, "Description").child_value();
    return Status();
}

}  // namespace

// The name and hidden rows that this library's export keeps beside a
// recipe's chart. Texts are kept as written, spaces at their ends included.
Status readStepExtension(const pugi::xml_node& node, StepExtension& out) {
    for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
        const std::string_view name = elementName(each);
        if (name == "Name") {
            out.named = true;
            out.name = each.child_value();
        } else if (name == "HiddenRow") {
            out.hiddenRows.emplace_back();
            Status status = readHiddenRow(each, out.hiddenRows.back());
            if (!status.ok()) {
                return status;
            }
        }
    }
    std::stable_sort(
        out.hiddenRows.begin(), out.hiddenRows.end(),
        [](const HiddenRecipeRow& a, const HiddenRecipeRow& b) { return a.position < b.position; });
    return Status();
}

struct BatchmlFile::Document {
    // The text as parsed in place: the texts of the charts lie in it.
    std::string text;
    // The parsed document, kept only when its texts do not lie in `text`
    // (a file in UTF-16, say, is parsed into a buffer of its own).
    std::unique_ptr<pugi::xml_document> converted;
    // For each recipe, its elements by ID.
    std::vector<IdIndex> elementIndex;
    // For each chart, the keys of its IDs.
    std::vector<ChartIdKeys> chartKeys;
    // What the texts of charts read from another format lie in.
    std::shared_ptr<const void> keep;
};

// Turns a parsed document into charts and recipes. The document is walked
// without recursion, so that any depth of nesting reads.
class BatchmlDocumentReader {
  public:
    BatchmlDocumentReader(BatchmlFile& out, BatchmlFile::Document& document,
                          const std::string& source)
        : m_out(out), m_document(document), m_source(source) {}

    Status read(const pugi::xml_document& document) {
        std::vector<Frame> pending;
        pending.push_back({document.document_element(), kNoRecipe});
        while (!pending.empty()) {
            const Frame frame = pending.back();
            pending.pop_back();
            size_t recipe = frame.recipe;
            scanChildren(frame.node);
            Status status = visit(frame.node, recipe);
            if (!status.ok()) {
                // An element not yet filed may come before the failure and
                // repeat an ID: that is the first thing wrong.
                Status filed = fileElements();
                return filed.ok() ? status : filed;
            }
            // Children in reverse, so that they are visited in document order.
            for (auto each = m_scan.visitNext.rbegin(); each != m_scan.visitNext.rend(); ++each) {
                pending.push_back({*each, recipe});
            }
        }
        return fileElements();
    }

  private:
    static constexpr size_t kNoRecipe = static_cast<size_t>(-1);

    static bool holdsElements(const pugi::xml_node& node) {
        for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
            if (each.type() == pugi::node_element) {
                return true;
            }
        }
        return false;
    }

    struct Frame {
        pugi::xml_node node;
        size_t recipe;
    };

    // What one pass over an element's children finds: the texts of its
    // first child of each of kElementFields' names, its first
    // ProcedureLogic, how many RecipeElement children it has, and the
    // children that the read visits next, in document order. Those are the
    // elements that hold elements, but a ProcedureLogic, which is read as a
    // chart: an element that holds no element (an ID, a description) holds
    // no recipe either.
    struct ChildScan {
        std::string_view texts[3];  // ID, RecipeElementType, Description
        pugi::xml_node logic;
        pugi::xml_node extension;  // this library's step extension
        size_t recipeElements = 0;
        std::vector<pugi::xml_node> visitNext;
    };

    void scanChildren(const pugi::xml_node& node) {
        ChildScan& scan = m_scan;
        bool found[3] = {};
        for (std::string_view& text : scan.texts) {
            text = std::string_view();
        }
        scan.logic = pugi::xml_node();
        scan.extension = pugi::xml_node();
        scan.recipeElements = 0;
        scan.visitNext.clear();
        for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
            if (each.type() != pugi::node_element) {
                continue;
            }
            const std::string_view name = localName(each.name());
            if (name == "ProcedureLogic") {
                scan.logic = scan.logic ? scan.logic : each;
                continue;
            }
            if (isStepExtension(each, name)) {
                scan.extension = scan.extension ? scan.extension : each;
                continue;
            }
            scan.recipeElements += name == "RecipeElement" ? 1 : 0;
            for (size_t i = 0; i < 3; ++i) {
                if (!found[i] && name == kElementFields[i]) {
                    found[i] = true;
                    scan.texts[i] = trimmed(each.child_value());
                    break;
                }
            }
            if (holdsElements(each)) {
                scan.visitNext.push_back(each);
            }
        }
    }

    Status visit(const pugi::xml_node& node, size_t& recipe) {
        const std::string_view name = elementName(node);
        if (name == "MasterRecipe" || name == "ControlRecipe") {
            recipe = addRecipe(m_scan.texts[kID], name);
            reserveElements(recipe);
            if (m_scan.extension) {
                const Status status =
                    readStepExtension(m_scan.extension, m_out.m_recipes[recipe].extension);
                if (!status.ok()) {
                    return Status::failure(m_source + ": " + std::string(name) + " " +
                                           quoted(m_out.m_recipes[recipe].id) + ": " +
                                           status.message());
                }
            }
            if (m_scan.logic) {
                m_out.m_recipes[recipe].chart = static_cast<long>(m_out.m_charts.size());
                return addChart(node, recipe, "Procedure");
            }
            return Status();
        }
        if (name != "RecipeElement") {
            return Status();
        }
        if (recipe == kNoRecipe) {
            recipe = addRecipe("", "Document");
        }
        return addElement(node, recipe);
    }

    size_t addRecipe(std::string_view id, std::string_view kind) {
        RecipeInfo info;
        info.id = id;
        info.kind = kind;
        m_out.m_recipes.push_back(std::move(info));
        m_document.elementIndex.emplace_back();
        return m_out.m_recipes.size() - 1;
    }

    // Makes room for the recipe elements the recipe holds as children, so
    // that a recipe of many elements is read without growing its list and
    // index again and again.
    void reserveElements(size_t recipe) {
        const size_t count = m_scan.recipeElements;
        m_out.m_recipes[recipe].elements.reserve(count);
        m_document.elementIndex[recipe].reset(count);
    }

    Status addElement(const pugi::xml_node& node, size_t recipe) {
        RecipeElementInfo info;
        info.id = m_scan.texts[kID];
        info.type = sharedWord(m_scan.texts[kType], kElementTypes);
        info.description = m_scan.texts[kDescription];
        RecipeInfo& owner = m_out.m_recipes[recipe];
        m_unfiled.push_back({recipe, owner.elements.size(), IdIndex::keyOf(info.id)});
        if (m_scan.logic) {
            info.chart = static_cast<long>(m_out.m_charts.size());
            owner.elements.push_back(info);
            return addChart(node, recipe, info.type.empty() ? "Other" : info.type);
        }
        owner.elements.push_back(info);
        return Status();
    }

    // Files the elements read since the last filing by ID, in the order
    // they were read, and refuses the first that repeats an ID its recipe
    // has. Filed in one batch, in a loop whose filings do not wait on each
    // other, many are under way at once in an index larger than the caches.
    // The import's goal is at most 3x a plain parse (BM_ImportAgainstParse):
    // 2.79x filed in a batch, 2.96x (2.91x to 3.10x) filed one by one as
    // read, 3.14x if link ends are not looked up in a loop of their own
    // either (ChartGraph.cpp).
    Status fileElements() {
        std::vector<UnfiledElement> unfiled;
        unfiled.swap(m_unfiled);
        for (size_t i = 0; i < unfiled.size(); ++i) {
            const UnfiledElement& each = unfiled[i];
            const RecipeInfo& owner = m_out.m_recipes[each.recipe];
            const std::string_view id = owner.elements[each.index].id;
            if (!m_document.elementIndex[each.recipe].add(
                    id, each.key, each.index,
                    [&owner](size_t e) { return owner.elements[e].id; })) {
                return Status::failure(m_source + ": " + recipeName(owner) +
                                       " declares two recipe elements with the ID " + quoted(id));
            }
        }
        return Status();
    }

    static std::string recipeName(const RecipeInfo& recipe) {
        if (recipe.kind == "Document") {
            return "the document";
        }
        return std::string(recipe.kind) + " " + quoted(recipe.id);
    }

    // Reads the ProcedureLogic of `owner`, the element scanned last, as the
    // file's next chart.
    Status addChart(const pugi::xml_node& owner, size_t recipe, std::string_view level) {
        ProcedureChart chart;
        chart.id = m_scan.texts[kID];
        chart.owner = localName(owner.name());
        chart.level = level;
        chart.description = m_scan.texts[kDescription];
        chart.recipe = recipe;
        ChartIdKeys keys;
        Status status = m_logicReader.read(m_scan.logic, chart, keys);
        if (!status.ok()) {
            return status;
        }
        m_document.chartKeys.push_back(std::move(keys));
        m_out.m_charts.push_back(std::move(chart));
        return Status();
    }

    BatchmlFile& m_out;
    BatchmlFile::Document& m_document;
    const std::string& m_source;
    ProcedureLogicReader m_logicReader{m_source};
    // The children of the element being visited, kept between elements.
    ChildScan m_scan;
    // A recipe element read and not yet filed by its ID.
    struct UnfiledElement {
        size_t recipe;
        size_t index;  // among its recipe's elements
        IdKey key;
    };
    std::vector<UnfiledElement> m_unfiled;
};

const RecipeElementInfo* BatchmlFile::element(size_t recipe, std::string_view id) const {
    if (!m_document || recipe >= m_document->elementIndex.size()) {
        return nullptr;
    }
    const std::vector<RecipeElementInfo>& elements = m_recipes[recipe].elements;
    size_t found = 0;
    const bool any = m_document->elementIndex[recipe].find(
        id, [&elements](size_t i) { return elements[i].id; }, found);
    return any ? &elements[found] : nullptr;
}

std::vector<const RecipeElementInfo*> BatchmlFile::stepElements(size_t chartIndex) const {
    if (chartIndex >= m_charts.size()) {
        return {};
    }
    const ProcedureChart& chart = m_charts[chartIndex];
    std::vector<const RecipeElementInfo*> found(chart.steps.size(), nullptr);
    if (!m_document || chart.recipe >= m_document->elementIndex.size()) {
        return found;
    }
    const IdIndex& index = m_document->elementIndex[chart.recipe];
    const std::vector<RecipeElementInfo>& elements = m_recipes[chart.recipe].elements;
    const std::vector<IdKey>& keys = m_document->chartKeys[chartIndex].stepElements;
    for (size_t i = 0; i < chart.steps.size(); ++i) {
        size_t element = 0;
        if (index.find(
                chart.steps[i].elementID, keys[i], [&elements](size_t e) { return elements[e].id; },
                element)) {
            found[i] = &elements[element];
        }
    }
    return found;
}

const ChartIdKeys* idKeysOf(const BatchmlFile& file, size_t chartIndex) {
    if (!file.m_document || chartIndex >= file.m_document->chartKeys.size()) {
        return nullptr;
    }
    return &file.m_document->chartKeys[chartIndex];
}

std::vector<size_t> BatchmlFile::chartsWithID(const std::string& id) const {
    std::vector<size_t> found;
    for (size_t i = 0; i < m_charts.size(); ++i) {
        if (m_charts[i].id == id) {
            found.push_back(i);
        }
    }
    return found;
}

namespace {

ChartIdKeys keysOf(const ProcedureChart& chart) {
    ChartIdKeys keys;
    for (const ChartStep& step : chart.steps) {
        keys.steps.push_back(IdIndex::keyOf(step.id));
        keys.stepElements.push_back(IdIndex::keyOf(step.elementID));
    }
    for (const ChartTransition& transition : chart.transitions) {
        keys.transitions.push_back(IdIndex::keyOf(transition.id));
    }
    for (const ChartLink& link : chart.links) {
        keys.links.push_back(IdIndex::keyOf(link.id));
    }
    for (const LinkEnd& end : chart.ends) {
        keys.ends.push_back(IdIndex::keyOf(end.id));
    }
    return keys;
}

}  // namespace

BatchmlFile assembleBatchmlFile(std::vector<ProcedureChart> charts, std::vector<RecipeInfo> recipes,
                                std::shared_ptr<const void> keep) {
    auto document = std::make_shared<BatchmlFile::Document>();
    document->keep = std::move(keep);
    for (const RecipeInfo& recipe : recipes) {
        IdIndex index;
        index.reset(recipe.elements.size());
        for (size_t i = 0; i < recipe.elements.size(); ++i) {
            // A repeated ID keeps its first element, as a lookup finds it.
            (void)index.add(recipe.elements[i].id, i,
                            [&recipe](size_t e) { return recipe.elements[e].id; });
        }
        document->elementIndex.push_back(std::move(index));
    }
    for (const ProcedureChart& chart : charts) {
        document->chartKeys.push_back(keysOf(chart));
    }
    BatchmlFile file;
    file.m_charts = std::move(charts);
    file.m_recipes = std::move(recipes);
    file.m_document = std::move(document);
    return file;
}

Status BatchmlFile::parse(const std::string& text, const std::string& source, BatchmlFile& out) {
    out = BatchmlFile();
    auto kept = std::make_shared<Document>();
    std::unique_ptr<pugi::xml_document> parsedDocument;
    Status parsed = parseXmlDocument(text, source, kept->text, parsedDocument);
    if (!parsed.ok()) {
        return parsed;
    }
    BatchmlFile file;
    BatchmlDocumentReader reader(file, *kept, source);
    Status status = reader.read(*parsedDocument);
    if (status.ok()) {
        if (!textsLieIn(*parsedDocument, kept->text)) {
            kept->converted = std::move(parsedDocument);
        }
        file.m_document = std::move(kept);
        out = std::move(file);
    }
    return status;
}

Status BatchmlFile::readFile(const std::string& path, BatchmlFile& out, size_t maxBytes) {
    out = BatchmlFile();
    std::string text;
    Status status = readXmlFile(path, maxBytes, "BatchML", text);
    return status.ok() ? parse(text, path, out) : status;
}

}  // namespace zrbatchml
