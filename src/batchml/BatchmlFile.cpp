#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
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

namespace zrbatchml {

namespace {

// The name without its namespace prefix, found in one pass over the name.
std::string_view localName(const char* name) {
    const char* local = name;
    const char* at = name;
    for (; *at != '\0'; ++at) {
        if (*at == ':') {
            local = at + 1;
        }
    }
    return std::string_view(local, static_cast<size_t>(at - local));
}

// The local name of an element; empty for any other node. Names are
// compared as views, so that most names that differ are told apart by
// their length alone: a chart is millions of small elements.
std::string_view elementName(const pugi::xml_node& node) {
    return node.type() == pugi::node_element ? localName(node.name()) : std::string_view();
}

bool isNamed(const pugi::xml_node& node, std::string_view name) { return elementName(node) == name; }

// The first child element of that local name; an empty node when none.
pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
        if (isNamed(each, name)) {
            return each;
        }
    }
    return {};
}

// The text without surrounding white space, as a view of the document's text.
std::string_view trimmed(const char* text) {
    const char* begin = text;
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') {
        ++begin;
    }
    const char* end = begin + std::strlen(begin);
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r')) {
        --end;
    }
    return std::string_view(begin, static_cast<size_t>(end - begin));
}

// The text of the child element of that local name, without surrounding
// white space; empty when there is none.
std::string_view childText(const pugi::xml_node& node, std::string_view name) {
    return trimmed(child(node, name).child_value());
}

// The texts of the first child elements of these local names, read in one
// pass over the children: charts hold many small elements.
template <size_t N>
void childTexts(const pugi::xml_node& node, const std::string_view (&names)[N],
                std::string_view* (&&texts)[N]) {
    bool found[N] = {};
    for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
        const std::string_view name = elementName(each);
        for (size_t i = 0; i < N; ++i) {
            if (!found[i] && name == names[i]) {
                found[i] = true;
                *texts[i] = trimmed(each.child_value());
                break;
            }
        }
    }
}

constexpr std::string_view kStepFields[] = {"ID", "RecipeElementID", "Description"};
constexpr std::string_view kTransitionFields[] = {"ID", "Condition", "Description"};
constexpr std::string_view kLinkFields[] = {"ID", "LinkType", "Description"};
constexpr std::string_view kElementFields[] = {"ID", "RecipeElementType", "Description"};

// Whether the characters lie in the text's own buffer.
bool liesIn(const char* characters, const std::string& text) {
    const std::less_equal<const char*> notAfter;
    return notAfter(text.data(), characters) && notAfter(characters, text.data() + text.size());
}

// Line and column of a byte offset into the text, both 1-based.
std::string placeOf(const std::string& text, std::ptrdiff_t offset) {
    const size_t end = std::min(text.size(), static_cast<size_t>(std::max<std::ptrdiff_t>(offset, 0)));
    const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    const size_t lineStart = text.rfind('\n', end == 0 ? 0 : end - 1);
    const size_t column = lineStart == std::string::npos || end == 0 ? end + 1 : end - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

struct BatchmlFile::Document {
    // The text as parsed in place: the texts of the charts lie in it.
    std::string text;
    // The parsed document, kept only when its texts do not lie in `text`
    // (a file in UTF-16, say, is parsed into a buffer of its own).
    std::unique_ptr<pugi::xml_document> converted;
    // For each recipe, its elements by ID.
    std::vector<IdIndex> elementIndex;
};

// Turns a parsed document into charts and recipes. The document is walked
// without recursion, so that any depth of nesting reads.
class BatchmlDocumentReader {
  public:
    BatchmlDocumentReader(BatchmlFile& out, BatchmlFile::Document& document, const std::string& source)
        : m_out(out), m_document(document), m_source(source) {}

    Status read(const pugi::xml_document& document) {
        std::vector<Frame> pending;
        pending.push_back({document.document_element(), kNoRecipe});
        while (!pending.empty()) {
            const Frame frame = pending.back();
            pending.pop_back();
            size_t recipe = frame.recipe;
            Status status = visit(frame.node, recipe);
            if (!status.ok()) {
                return status;
            }
            // Children in reverse, so that they are visited in document order;
            // an element that holds no element (an ID, a description) holds
            // no recipe either.
            for (pugi::xml_node each = frame.node.last_child(); each; each = each.previous_sibling()) {
                if (each.type() == pugi::node_element && holdsElements(each) &&
                    !isNamed(each, "ProcedureLogic")) {
                    pending.push_back({each, recipe});
                }
            }
        }
        return Status();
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

    Status visit(const pugi::xml_node& node, size_t& recipe) {
        const std::string_view name = elementName(node);
        if (name == "MasterRecipe" || name == "ControlRecipe") {
            recipe = addRecipe(childText(node, "ID"), name);
            reserveElements(node, recipe);
            const pugi::xml_node logic = child(node, "ProcedureLogic");
            if (logic) {
                m_out.m_recipes[recipe].chart = static_cast<long>(m_out.m_charts.size());
                return addChart(node, logic, recipe, "Procedure");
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
    void reserveElements(const pugi::xml_node& node, size_t recipe) {
        size_t count = 0;
        for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
            count += isNamed(each, "RecipeElement") ? 1 : 0;
        }
        m_out.m_recipes[recipe].elements.reserve(count);
        m_document.elementIndex[recipe].reset(count);
    }

    Status addElement(const pugi::xml_node& node, size_t recipe) {
        RecipeElementInfo info;
        childTexts(node, kElementFields, {&info.id, &info.type, &info.description});
        RecipeInfo& owner = m_out.m_recipes[recipe];
        const bool added = m_document.elementIndex[recipe].add(
            info.id, owner.elements.size(),
            [&owner](size_t i) { return owner.elements[i].id; });
        if (!added) {
            return Status::failure(m_source + ": " + recipeName(owner) +
                                   " declares two recipe elements with the ID " + quoted(info.id));
        }
        const pugi::xml_node logic = child(node, "ProcedureLogic");
        if (logic) {
            info.chart = static_cast<long>(m_out.m_charts.size());
            owner.elements.push_back(info);
            return addChart(node, logic, recipe, info.type.empty() ? "Other" : info.type);
        }
        owner.elements.push_back(info);
        return Status();
    }

    static std::string recipeName(const RecipeInfo& recipe) {
        if (recipe.kind == "Document") {
            return "the document";
        }
        return std::string(recipe.kind) + " " + quoted(recipe.id);
    }

    Status addChart(const pugi::xml_node& owner, const pugi::xml_node& logic, size_t recipe,
                    std::string_view level) {
        ProcedureChart chart;
        chart.id = childText(owner, "ID");
        chart.owner = localName(owner.name());
        chart.level = level;
        chart.description = childText(owner, "Description");
        chart.recipe = recipe;
        reserveRoom(logic, chart);
        for (const ChartChild& each : m_children) {
            if (each.part == ChartPart::Step) {
                ChartStep step;
                childTexts(each.node, kStepFields, {&step.id, &step.elementID, &step.description});
                chart.steps.push_back(step);
            } else if (each.part == ChartPart::Transition) {
                ChartTransition transition;
                childTexts(each.node, kTransitionFields,
                           {&transition.id, &transition.condition, &transition.description});
                chart.transitions.push_back(transition);
            } else {
                ChartLink link;
                Status status = readLink(each.node, chart, link);
                if (!status.ok()) {
                    return status;
                }
                chart.links.push_back(link);
            }
        }
        m_out.m_charts.push_back(std::move(chart));
        return Status();
    }

    // Finds the chart's steps, transitions and links first, in document
    // order in m_children, so that a large chart is read into vectors of the
    // right size and each child's name is compared once.
    void reserveRoom(const pugi::xml_node& logic, ProcedureChart& chart) {
        size_t counts[4] = {};
        m_children.clear();
        for (pugi::xml_node each = logic.first_child(); each; each = each.next_sibling()) {
            const ChartPart part = partOf(each);
            ++counts[static_cast<size_t>(part)];
            if (part != ChartPart::Other) {
                m_children.push_back({each, part});
            }
        }
        chart.steps.reserve(counts[static_cast<size_t>(ChartPart::Step)]);
        chart.transitions.reserve(counts[static_cast<size_t>(ChartPart::Transition)]);
        chart.links.reserve(counts[static_cast<size_t>(ChartPart::Link)]);
        // Most links have one FromID and one ToID.
        chart.ends.reserve(2 * counts[static_cast<size_t>(ChartPart::Link)]);
    }

    // What a child of a ProcedureLogic is, its local name found and
    // compared once.
    enum class ChartPart { Step, Transition, Link, Other };

    // A child of a ProcedureLogic that the chart reads.
    struct ChartChild {
        pugi::xml_node node;
        ChartPart part;
    };

    static ChartPart partOf(const pugi::xml_node& node) {
        const std::string_view name = elementName(node);
        if (name == "Step") {
            return ChartPart::Step;
        }
        if (name == "Transition") {
            return ChartPart::Transition;
        }
        return name == "Link" ? ChartPart::Link : ChartPart::Other;
    }

    // Reads the link's fields and ends in one pass over its children, and
    // puts its ends after the chart's ends so far.
    Status readLink(const pugi::xml_node& node, ProcedureChart& chart, ChartLink& link) {
        bool seen[3] = {};
        std::string_view* const fields[] = {&link.id, &link.type, &link.description};
        m_toEnds.clear();
        link.firstEnd = chart.ends.size();
        for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
            const std::string_view name = elementName(each);
            const bool from = name == "FromID";
            if (from || name == "ToID") {
                LinkEnd end;
                Status status = readEnd(each, from ? "FromIDValue" : "ToIDValue",
                                        from ? "FromType" : "ToType", chart, link, end);
                if (!status.ok()) {
                    return status;
                }
                if (from) {
                    chart.ends.push_back(end);
                } else {
                    m_toEnds.push_back(end);
                }
                continue;
            }
            for (size_t i = 0; i < 3; ++i) {
                if (!seen[i] && name == kLinkFields[i]) {
                    seen[i] = true;
                    *fields[i] = trimmed(each.child_value());
                    break;
                }
            }
        }
        link.fromCount = chart.ends.size() - link.firstEnd;
        link.toCount = m_toEnds.size();
        chart.ends.insert(chart.ends.end(), m_toEnds.begin(), m_toEnds.end());
        return Status();
    }

    Status readEnd(const pugi::xml_node& node, std::string_view valueName, const char* typeName,
                   const ProcedureChart& chart, const ChartLink& link, LinkEnd& end) {
        std::string_view type;
        bool valueFound = false;
        for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
            const std::string_view name = elementName(each);
            if (!valueFound && name == valueName) {
                valueFound = true;
                end.id = trimmed(each.child_value());
            } else if (type.empty() && name == typeName) {
                type = trimmed(each.child_value());
            }
        }
        if (!valueFound) {
            end.id = trimmed(node.child_value());
        }
        if (type.empty()) {
            return Status();
        }
        end.kindGiven = true;
        if (sameWord(type, "Step")) {
            end.kind = NodeKind::Step;
        } else if (sameWord(type, "Transition")) {
            end.kind = NodeKind::Transition;
        } else if (sameWord(type, "Link")) {
            end.kind = NodeKind::Link;
        } else {
            return Status::failure(m_source + ": chart " + quoted(chart.id) + ": link " + quoted(link.id) +
                                   " has the " + typeName + " " + quoted(type) +
                                   "; it must be Step, Transition or Link");
        }
        return Status();
    }

    BatchmlFile& m_out;
    BatchmlFile::Document& m_document;
    const std::string& m_source;
    // The ToIDs of the link being read, kept until its FromIDs are all in.
    std::vector<LinkEnd> m_toEnds;
    // The children of the chart being read that it reads, kept between charts.
    std::vector<ChartChild> m_children;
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
    std::vector<IdKey> keys(chart.steps.size());
    for (size_t i = 0; i < chart.steps.size(); ++i) {
        if (i + kLookAhead < keys.size()) {
            fetchAhead(chart.steps[i + kLookAhead].elementID.data());
        }
        keys[i] = IdIndex::keyOf(chart.steps[i].elementID);
    }
    for (size_t i = 0; i < chart.steps.size(); ++i) {
        if (i + kLookAhead < keys.size()) {
            index.prefetch(keys[i + kLookAhead]);
        }
        size_t element = 0;
        if (index.find(chart.steps[i].elementID, keys[i], [&elements](size_t e) { return elements[e].id; },
                       element)) {
            found[i] = &elements[element];
        }
    }
    return found;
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

// parse_doctype keeps a document type declaration as a node, so that it is
// seen and refused; pugixml never expands entities other than the five
// predefined ones and character references.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_doctype | pugi::parse_embed_pcdata;

// Why the text is not well-formed and where. The text is parsed again as it
// is: a parse in place ends its buffer one character early, and would place
// an error at the very end one column before where it is.
Status notWellFormed(const std::string& text, const std::string& source) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(
        text.data(), text.size(), kParseOptions, pugi::encoding_auto);
    return Status::failure(source + ": not well-formed XML at " + placeOf(text, parsed.offset) + ": " +
                           parsed.description());
}

}  // namespace

Status BatchmlFile::parse(const std::string& text, const std::string& source, BatchmlFile& out) {
    out = BatchmlFile();
    auto kept = std::make_shared<Document>();
    kept->text = text;
    auto parsedDocument = std::make_unique<pugi::xml_document>();
    pugi::xml_document& document = *parsedDocument;
    // Parsed in place, the texts stay in the copy of the text, and the
    // document, several times the text's size, can go once it is read.
    const pugi::xml_parse_result parsed = document.load_buffer_inplace(
        &kept->text[0], kept->text.size(), kParseOptions, pugi::encoding_auto);
    if (!parsed) {
        return notWellFormed(text, source);
    }
    for (pugi::xml_node each = document.first_child(); each; each = each.next_sibling()) {
        if (each.type() == pugi::node_doctype) {
            return Status::failure(source +
                                   ": the document has a document type declaration "
                                   "(<!DOCTYPE>); DTDs and entities are not read, remove it");
        }
    }
    if (!document.document_element()) {
        return Status::failure(source + ": the document has no element");
    }
    BatchmlFile file;
    BatchmlDocumentReader reader(file, *kept, source);
    Status status = reader.read(document);
    if (status.ok()) {
        if (!liesIn(document.document_element().name(), kept->text)) {
            kept->converted = std::move(parsedDocument);
        }
        file.m_document = std::move(kept);
        out = std::move(file);
    }
    return status;
}

Status BatchmlFile::readFile(const std::string& path, BatchmlFile& out, size_t maxBytes) {
    out = BatchmlFile();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return Status::failure("cannot open " + path + ": " + std::strerror(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return Status::failure("cannot read " + path + ": it is a folder");
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return Status::failure(path + " is " + std::to_string(info.st_size) +
                               " bytes, more than the " + std::to_string(maxBytes) +
                               " bytes a BatchML file may have");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return Status::failure("cannot open " + path + ": " + std::strerror(errno));
    }
    std::string text;
    text.resize(static_cast<size_t>(info.st_size));
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    // A file that grew after the look at its size is refused as well.
    if (file.gcount() != static_cast<std::streamsize>(text.size()) || file.peek() != EOF) {
        return Status::failure("cannot read " + path + ": it changed while it was read");
    }
    return parse(text, path, out);
}

}  // namespace zrbatchml
