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

// Whether the characters lie in the text's own buffer.
bool liesIn(const char* characters, const std::string& text) {
    const std::less_equal<const char*> notAfter;
    return notAfter(text.data(), characters) && notAfter(characters, text.data() + text.size());
}

// Line and column of a byte offset into the text, both 1-based.
std::string placeOf(const std::string& text, std::ptrdiff_t offset) {
    const size_t end =
        std::min(text.size(), static_cast<size_t>(std::max<std::ptrdiff_t>(offset, 0)));
    const size_t line =
        1 + static_cast<size_t>(
                std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    const size_t lineStart = text.rfind('\n', end == 0 ? 0 : end - 1);
    const size_t column = lineStart == std::string::npos || end == 0 ? end + 1 : end - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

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

bool isStepExtension(const pugi::xml_node& node, std::string_view name) {
    return name == kStepExtensionElement && namespaceOf(node) == kStepExtensionNamespace;
}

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

}  // namespace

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

// A part of the text that the caches hold while it is checked and copied.
constexpr size_t kCopiedPart = size_t{64} << 10;

// parse_doctype keeps a document type declaration as a node, so that it is
// seen and refused; pugixml never expands entities other than the five
// predefined ones and character references.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_doctype | pugi::parse_embed_pcdata;

// Why the text is not well-formed and where. The text is parsed again as it
// is: a parse in place ends its buffer one character early, and would place
// an error at the very end one column before where it is.
Status notWellFormed(const std::string& text, const std::string& source) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
    return Status::failure(source + ": not well-formed XML at " + placeOf(text, parsed.offset) +
                           ": " + parsed.description());
}

Status notWellFormedAt(const std::string& text, size_t offset, const std::string& source,
                       const std::string& why) {
    return Status::failure(source + ": not well-formed XML at " +
                           placeOf(text, static_cast<std::ptrdiff_t>(offset)) + ": " + why);
}

// A fault of the document: where it is in the text checked, and what.
struct PlacedFault {
    size_t offset = std::string::npos;
    std::string what;
};

// A document has one root element; pugixml reads any number of them.
PlacedFault secondRootElement(const pugi::xml_document& document) {
    bool seen = false;
    for (pugi::xml_node each = document.first_child(); each; each = each.next_sibling()) {
        if (each.type() != pugi::node_element) {
            continue;
        }
        if (seen) {
            // The node's offset is that of its name, after the "<".
            return {
                static_cast<size_t>(std::max<std::ptrdiff_t>(each.offset_debug() - 1, 0)),
                "a second root element \"" + std::string(each.name()) + "\"; a document has one"};
        }
        seen = true;
    }
    return {};
}

// `shadowOf` names the encoding of the document whose ASCII shadow
// `checked` is; null when `checked` is the document's own UTF-8.
PlacedFault characterFault(const std::string& checked, const TextScan& scan, const char* shadowOf) {
    const TextFault& fault = scan.fault();
    if (fault.kind == TextFault::Kind::NotUtf8 && shadowOf != nullptr) {
        // The shadow's 0xFF stands for a code unit that is no character.
        return {fault.offset, std::string("a code unit that is no character of ") + shadowOf};
    }
    if (fault.kind == TextFault::Kind::NotUtf8) {
        return {fault.offset, "the byte " +
                                  byteName(static_cast<unsigned char>(checked[fault.offset])) +
                                  " is not UTF-8"};
    }
    if (fault) {
        return {fault.offset,
                "the character " + characterName(fault.character) + " is not allowed in XML"};
    }
    return {};
}

PlacedFault referenceFault(const std::string& checked, const TextScan& scan) {
    const ReferenceFault reference =
        scan.sawReference() ? firstReferenceFault(checked) : ReferenceFault();
    if (!reference) {
        return {};
    }
    return {reference.offset, "the character reference \"" + std::string(reference.reference) +
                                  "\" names " + characterName(reference.value) +
                                  ", which XML does not allow"};
}

// The size of a code unit of an encoding other than UTF-8 that pugixml
// reads, and whether its bytes are big-endian.
size_t unitSizeOf(pugi::xml_encoding encoding, bool& bigEndian) {
    bigEndian = encoding == pugi::encoding_utf16_be || encoding == pugi::encoding_utf32_be;
    switch (encoding) {
        case pugi::encoding_utf16_le:
        case pugi::encoding_utf16_be:
            return 2;
        case pugi::encoding_utf32_le:
        case pugi::encoding_utf32_be:
            return 4;
        default:
            return 1;
    }
}

// What pugixml lets through of what is not one well-formed document, the
// first of them in the document: a second root element; bytes that are not
// UTF-8 in a document read as UTF-8 (kept as they are); control characters;
// and character references to no character XML allows ("&#0;" cuts a text,
// "&#xD800;" is stored as bytes that are not UTF-8). A document in another
// encoding is checked in its ASCII shadow, which has its lines, columns
// and elements.
Status notOneDocument(const pugi::xml_document& document, pugi::xml_encoding encoding,
                      const TextScan& utf8Scan, const std::string& text,
                      const std::string& source) {
    const bool utf8 = encoding == pugi::encoding_utf8;
    bool bigEndian = false;
    const size_t unitSize = unitSizeOf(encoding, bigEndian);
    const std::string shadow = utf8 ? std::string() : asciiShadow(text, unitSize, bigEndian);
    const std::string& checked = utf8 ? text : shadow;
    TextScan shadowScan(shadow);
    shadowScan.checkUntil(shadow.size());
    const TextScan& scan = utf8 ? utf8Scan : shadowScan;
    PlacedFault root = secondRootElement(document);
    if (!utf8 && root.offset != std::string::npos) {
        // The offset is one in pugixml's own UTF-8 copy: place it in the shadow.
        pugi::xml_document shadowDocument;
        shadowDocument.load_buffer(shadow.data(), shadow.size(), kParseOptions,
                                   pugi::encoding_utf8);
        root = secondRootElement(shadowDocument);
    }
    const char* shadowOf = utf8            ? nullptr
                           : unitSize == 1 ? "ISO-8859-1"
                           : unitSize == 2 ? "UTF-16"
                                           : "UTF-32";
    const PlacedFault faults[] = {root, characterFault(checked, scan, shadowOf),
                                  referenceFault(checked, scan)};
    const PlacedFault* first = std::min_element(
        std::begin(faults), std::end(faults),
        [](const PlacedFault& a, const PlacedFault& b) { return a.offset < b.offset; });
    if (first->offset == std::string::npos) {
        return Status();
    }
    return notWellFormedAt(checked, first->offset, source, first->what);
}

}  // namespace

Status BatchmlFile::parse(const std::string& text, const std::string& source, BatchmlFile& out) {
    out = BatchmlFile();
    auto kept = std::make_shared<Document>();
    // The characters are checked as UTF-8 a part at a time as the text is
    // copied, so that the text is fetched from memory once for both; the
    // check counts only if the document is read as UTF-8.
    TextScan utf8Scan(text);
    kept->text.reserve(text.size());
    for (size_t start = 0; start < text.size(); start += kCopiedPart) {
        const size_t end = std::min(text.size(), start + kCopiedPart);
        utf8Scan.checkUntil(end);
        kept->text.append(text, start, end - start);
    }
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
    Status wellFormed = notOneDocument(document, parsed.encoding, utf8Scan, text, source);
    if (!wellFormed.ok()) {
        return wellFormed;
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
