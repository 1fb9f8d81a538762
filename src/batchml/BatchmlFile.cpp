#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include <pugixml.hpp>

#include "batchml/ChartWords.h"
#include "batchml/ProcedureChart.h"

namespace zrbatchml {

namespace {

// The name without its namespace prefix, found in one pass over the name.
const char* localName(const char* name) {
    const char* local = name;
    for (const char* at = name; *at != '\0'; ++at) {
        if (*at == ':') {
            local = at + 1;
        }
    }
    return local;
}

bool isNamed(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), name) == 0;
}

// The first child element of that local name; an empty node when none.
pugi::xml_node child(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
        if (isNamed(each, name)) {
            return each;
        }
    }
    return {};
}

std::string trimmed(const char* text) {
    const char* begin = text;
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') {
        ++begin;
    }
    const char* end = begin + std::strlen(begin);
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r')) {
        --end;
    }
    return std::string(begin, end);
}

// The text of the child element of that local name, without surrounding
// white space; empty when there is none.
std::string childText(const pugi::xml_node& node, const char* name) {
    return trimmed(child(node, name).child_value());
}

// The texts of the first child elements of these local names, read in one
// pass over the children: charts hold many small elements.
template <size_t N>
void childTexts(const pugi::xml_node& node, const char* const (&names)[N], std::string* (&&texts)[N]) {
    bool found[N] = {};
    for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
        if (each.type() != pugi::node_element) {
            continue;
        }
        const char* name = localName(each.name());
        for (size_t i = 0; i < N; ++i) {
            if (!found[i] && std::strcmp(name, names[i]) == 0) {
                found[i] = true;
                *texts[i] = trimmed(each.child_value());
                break;
            }
        }
    }
}

const char* const kStepFields[] = {"ID", "RecipeElementID", "Description"};
const char* const kTransitionFields[] = {"ID", "Condition", "Description"};
const char* const kLinkFields[] = {"ID", "LinkType", "Description"};
const char* const kElementFields[] = {"ID", "RecipeElementType", "Description"};

// Line and column of a byte offset into the text, both 1-based.
std::string placeOf(const std::string& text, std::ptrdiff_t offset) {
    const size_t end = std::min(text.size(), static_cast<size_t>(std::max<std::ptrdiff_t>(offset, 0)));
    const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    const size_t lineStart = text.rfind('\n', end == 0 ? 0 : end - 1);
    const size_t column = lineStart == std::string::npos || end == 0 ? end + 1 : end - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

// Turns a parsed document into charts and recipes. The document is walked
// without recursion, so that any depth of nesting reads.
class BatchmlDocumentReader {
  public:
    BatchmlDocumentReader(BatchmlFile& out, const std::string& source)
        : m_out(out), m_source(source) {}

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
        const bool isRecipe = isNamed(node, "MasterRecipe") || isNamed(node, "ControlRecipe");
        if (isRecipe) {
            recipe = addRecipe(childText(node, "ID"), localName(node.name()));
            reserveElements(node, recipe);
            const pugi::xml_node logic = child(node, "ProcedureLogic");
            if (logic) {
                m_out.m_recipes[recipe].chart = static_cast<long>(m_out.m_charts.size());
                return addChart(node, logic, recipe, "Procedure");
            }
            return Status();
        }
        if (!isNamed(node, "RecipeElement")) {
            return Status();
        }
        if (recipe == kNoRecipe) {
            recipe = addRecipe("", "Document");
        }
        return addElement(node, recipe);
    }

    size_t addRecipe(const std::string& id, const std::string& kind) {
        RecipeInfo info;
        info.id = id;
        info.kind = kind;
        m_out.m_recipes.push_back(std::move(info));
        m_out.m_elementIndex.emplace_back();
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
        m_out.m_elementIndex[recipe].reserve(count);
    }

    Status addElement(const pugi::xml_node& node, size_t recipe) {
        RecipeElementInfo info;
        childTexts(node, kElementFields, {&info.id, &info.type, &info.description});
        RecipeInfo& owner = m_out.m_recipes[recipe];
        const bool added =
            m_out.m_elementIndex[recipe].emplace(info.id, owner.elements.size()).second;
        if (!added) {
            return Status::failure(m_source + ": " + recipeName(owner) +
                                   " declares two recipe elements with the ID \"" + info.id + "\"");
        }
        const pugi::xml_node logic = child(node, "ProcedureLogic");
        if (logic) {
            info.chart = static_cast<long>(m_out.m_charts.size());
            owner.elements.push_back(info);
            return addChart(node, logic, recipe, info.type.empty() ? "Other" : info.type);
        }
        owner.elements.push_back(std::move(info));
        return Status();
    }

    static std::string recipeName(const RecipeInfo& recipe) {
        if (recipe.kind == "Document") {
            return "the document";
        }
        return recipe.kind + " \"" + recipe.id + "\"";
    }

    Status addChart(const pugi::xml_node& owner, const pugi::xml_node& logic, size_t recipe,
                    const std::string& level) {
        ProcedureChart chart;
        chart.id = childText(owner, "ID");
        chart.owner = localName(owner.name());
        chart.level = level;
        chart.description = childText(owner, "Description");
        chart.recipe = recipe;
        reserveRoom(logic, chart);
        for (pugi::xml_node each = logic.first_child(); each; each = each.next_sibling()) {
            const ChartPart part = partOf(each);
            if (part == ChartPart::Step) {
                ChartStep step;
                childTexts(each, kStepFields, {&step.id, &step.elementID, &step.description});
                chart.steps.push_back(std::move(step));
            } else if (part == ChartPart::Transition) {
                ChartTransition transition;
                childTexts(each, kTransitionFields,
                           {&transition.id, &transition.condition, &transition.description});
                chart.transitions.push_back(std::move(transition));
            } else if (part == ChartPart::Link) {
                ChartLink link;
                Status status = readLink(each, chart, link);
                if (!status.ok()) {
                    return status;
                }
                chart.links.push_back(std::move(link));
            }
        }
        m_out.m_charts.push_back(std::move(chart));
        return Status();
    }

    // Counts the chart's steps, transitions and links first, so that a large
    // chart is read into vectors of the right size.
    static void reserveRoom(const pugi::xml_node& logic, ProcedureChart& chart) {
        size_t counts[4] = {};
        for (pugi::xml_node each = logic.first_child(); each; each = each.next_sibling()) {
            ++counts[static_cast<size_t>(partOf(each))];
        }
        chart.steps.reserve(counts[static_cast<size_t>(ChartPart::Step)]);
        chart.transitions.reserve(counts[static_cast<size_t>(ChartPart::Transition)]);
        chart.links.reserve(counts[static_cast<size_t>(ChartPart::Link)]);
    }

    // What a child of a ProcedureLogic is, its local name found and
    // compared once.
    enum class ChartPart { Step, Transition, Link, Other };

    static ChartPart partOf(const pugi::xml_node& node) {
        if (node.type() != pugi::node_element) {
            return ChartPart::Other;
        }
        const char* name = localName(node.name());
        if (std::strcmp(name, "Step") == 0) {
            return ChartPart::Step;
        }
        if (std::strcmp(name, "Transition") == 0) {
            return ChartPart::Transition;
        }
        return std::strcmp(name, "Link") == 0 ? ChartPart::Link : ChartPart::Other;
    }

    // Reads the link's fields and ends in one pass over its children.
    Status readLink(const pugi::xml_node& node, const ProcedureChart& chart, ChartLink& link) {
        bool seen[3] = {};
        std::string* const fields[] = {&link.id, &link.type, &link.description};
        for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
            if (each.type() != pugi::node_element) {
                continue;
            }
            const char* name = localName(each.name());
            const bool from = std::strcmp(name, "FromID") == 0;
            if (from || std::strcmp(name, "ToID") == 0) {
                LinkEnd end;
                Status status = readEnd(each, from ? "FromIDValue" : "ToIDValue",
                                        from ? "FromType" : "ToType", chart, link, end);
                if (!status.ok()) {
                    return status;
                }
                (from ? link.from : link.to).push_back(std::move(end));
                continue;
            }
            for (size_t i = 0; i < 3; ++i) {
                if (!seen[i] && std::strcmp(name, kLinkFields[i]) == 0) {
                    seen[i] = true;
                    *fields[i] = trimmed(each.child_value());
                    break;
                }
            }
        }
        return Status();
    }

    Status readEnd(const pugi::xml_node& node, const char* valueName, const char* typeName,
                   const ProcedureChart& chart, const ChartLink& link, LinkEnd& end) {
        std::string type;
        bool valueFound = false;
        for (pugi::xml_node each = node.first_child(); each; each = each.next_sibling()) {
            if (each.type() != pugi::node_element) {
                continue;
            }
            const char* name = localName(each.name());
            if (!valueFound && std::strcmp(name, valueName) == 0) {
                valueFound = true;
                end.id = trimmed(each.child_value());
            } else if (type.empty() && std::strcmp(name, typeName) == 0) {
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
            return Status::failure(m_source + ": chart \"" + chart.id + "\": link \"" + link.id +
                                   "\" has the " + typeName + " \"" + type +
                                   "\"; it must be Step, Transition or Link");
        }
        return Status();
    }

    BatchmlFile& m_out;
    const std::string& m_source;
};

const RecipeElementInfo* BatchmlFile::element(size_t recipe, const std::string& id) const {
    if (recipe >= m_elementIndex.size()) {
        return nullptr;
    }
    const auto found = m_elementIndex[recipe].find(id);
    return found == m_elementIndex[recipe].end() ? nullptr : &m_recipes[recipe].elements[found->second];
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

Status BatchmlFile::parse(const std::string& text, const std::string& source, BatchmlFile& out) {
    out = BatchmlFile();
    pugi::xml_document document;
    // parse_doctype keeps a document type declaration as a node, so that it
    // is seen and refused; pugixml never expands entities other than the
    // five predefined ones and character references.
    const unsigned options = pugi::parse_default | pugi::parse_doctype;
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), options, pugi::encoding_auto);
    if (!parsed) {
        return Status::failure(source + ": not well-formed XML at " + placeOf(text, parsed.offset) +
                               ": " + parsed.description());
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
    BatchmlDocumentReader reader(file, source);
    Status status = reader.read(document);
    if (status.ok()) {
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
