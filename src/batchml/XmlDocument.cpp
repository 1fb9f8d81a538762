// SPDX-License-Identifier: Apache-2.0
#include "batchml/XmlDocument.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

#include "batchml/XmlText.h"

namespace zrbatchml {

namespace {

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

// Whether every text the parse made (of elements, sections and
// attributes) is UTF-8 of characters XML allows. The scan of the document's
// own bytes finds a character reference to no character, but takes markup
// as pugixml does not where the document is not well formed ("<?" inside an
// element's text), and a reference it passes over would reach a chart's
// text as bytes that are not UTF-8. Walked without recursion, for documents
// nested to any depth.
bool isCharacters(const char* text) {
    TextScan scan(text);
    scan.checkUntil(std::string_view(text).size());
    return !scan.fault();
}

bool parsedTextsAreCharacters(pugi::xml_document& document) {
    struct Walker : pugi::xml_tree_walker {
        bool sound = true;
        bool for_each(pugi::xml_node& node) override {
            sound = isCharacters(node.value());
            for (pugi::xml_attribute attribute = node.first_attribute(); attribute && sound;
                 attribute = attribute.next_attribute()) {
                sound = isCharacters(attribute.value());
            }
            return sound;
        }
    } walker;
    document.traverse(walker);
    return walker.sound;
}

}  // namespace

bool textsLieIn(const pugi::xml_document& document, const std::string& kept) {
    return liesIn(document.document_element().name(), kept);
}

Status parseXmlDocument(const std::string& text, const std::string& source, std::string& kept,
                        std::unique_ptr<pugi::xml_document>& document) {
    // The characters are checked as UTF-8 a part at a time as the text is
    // copied, so that the text is fetched from memory once for both; the
    // check counts only if the document is read as UTF-8.
    TextScan utf8Scan(text);
    kept.clear();
    kept.reserve(text.size());
    for (size_t start = 0; start < text.size(); start += kCopiedPart) {
        const size_t end = std::min(text.size(), start + kCopiedPart);
        utf8Scan.checkUntil(end);
        kept.append(text, start, end - start);
    }
    document = std::make_unique<pugi::xml_document>();
    // Parsed in place, the texts stay in the copy of the text, and the
    // document, several times the text's size, can go once it is read.
    const pugi::xml_parse_result parsed =
        document->load_buffer_inplace(&kept[0], kept.size(), kParseOptions, pugi::encoding_auto);
    if (!parsed) {
        return notWellFormed(text, source);
    }
    for (pugi::xml_node each = document->first_child(); each; each = each.next_sibling()) {
        if (each.type() == pugi::node_doctype) {
            return Status::failure(source +
                                   ": the document has a document type declaration "
                                   "(<!DOCTYPE>); DTDs and entities are not read, remove it");
        }
    }
    if (!document->document_element()) {
        return Status::failure(source + ": the document has no element");
    }
    Status whole = notOneDocument(*document, parsed.encoding, utf8Scan, text, source);
    if (whole.ok() && !parsedTextsAreCharacters(*document)) {
        return Status::failure(source +
                               ": not well-formed XML: a character reference names no character "
                               "XML allows");
    }
    return whole;
}

Status readXmlFile(const std::string& path, size_t maxBytes, const std::string& format,
                   std::string& text) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return Status::failure("cannot open " + path + ": " + std::strerror(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return Status::failure("cannot read " + path + ": it is a folder");
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return Status::failure(path + " is " + std::to_string(info.st_size) +
                               " bytes, more than the " + std::to_string(maxBytes) + " bytes a " +
                               format + " file may have");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return Status::failure("cannot open " + path + ": " + std::strerror(errno));
    }
    text.resize(static_cast<size_t>(info.st_size));
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    // A file that grew after the look at its size is refused as well.
    if (file.gcount() != static_cast<std::streamsize>(text.size()) || file.peek() != EOF) {
        return Status::failure("cannot read " + path + ": it changed while it was read");
    }
    return Status();
}

}  // namespace zrbatchml
