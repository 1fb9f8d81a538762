// SPDX-License-Identifier: Apache-2.0
#include "support/WellFormedXml.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

namespace zrtest {

namespace {

// XML 1.0's characters, written out here again so that the check does not
// rest on the library's rule.
bool allowed(unsigned long character) {
    // The gaps between the ranges shut out the surrogates, 0xD800 to 0xDFFF, and also 0xFFFE and
    // 0xFFFF.
    return character == 0x9 || character == 0xA || character == 0xD ||
           (character >= 0x20 && character <= 0xD7FF) ||
           (character >= 0xE000 && character <= 0xFFFD) ||
           (character >= 0x10000 && character <= 0x10FFFF);
}

// The first control byte that XML does not allow, or character reference
// to no allowed character outside comments and CDATA sections.
std::string forbiddenCharacter(const std::string& xml) {
    for (size_t at = 0; at < xml.size(); ++at) {
        const auto byte = static_cast<unsigned char>(xml[at]);
        // Only bytes below 0x20 are judged, since bytes from 0x80 up are parts of UTF-8 sequences
        // and not characters by themselves. Comments and CDATA sections are included here.
        if (byte < 0x20 && !allowed(byte)) {
            return "the control byte " + std::to_string(byte) + " at " + std::to_string(at);
        }
    }
    const std::pair<std::string, std::string> literal[] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}};
    for (size_t at = 0; at < xml.size(); ++at) {
        for (const auto& [open, close] : literal) {
            if (xml.compare(at, open.size(), open) == 0) {
                // Skips to the closing mark. If there is none, min turns npos into size(), a
                // position compare still accepts, and the loop ends.
                at = std::min(xml.find(close, at), xml.size());
            }
        }
        if (xml.compare(at, 2, "&#") == 0) {
            const bool hex = xml.compare(at + 2, 1, "x") == 0;
            // strtoul stops at the semicolon: x1F gives 31, which is refused, and 9 gives a tab,
            // which passes. No digits give 0 and an overflow gives ULONG_MAX, both refused.
            const unsigned long value =
                std::strtoul(xml.c_str() + at + (hex ? 3 : 2), nullptr, hex ? 16 : 10);
            if (!allowed(value)) {
                return "the character reference " + xml.substr(at, xml.find(';', at) + 1 - at);
            }
        }
    }
    return "";
}

}  // namespace

// Returns the first fault found, or an empty text. The parser comes first, and the later checks
// cover things it lets through.
std::string xmlFaults(const std::string& xml) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_full, pugi::encoding_utf8);
    if (!parsed) {
        return std::string("pugixml: ") + parsed.description() + " at " +
               std::to_string(parsed.offset);
    }
    int roots = 0;
    for (pugi::xml_node each = document.first_child(); each; each = each.next_sibling()) {
        // parse_full also keeps the declaration, comments and doctype as top-level nodes, so only
        // elements are counted.
        roots += each.type() == pugi::node_element ? 1 : 0;
    }
    if (roots != 1) {
        return std::to_string(roots) + " root elements";
    }
    // dump() throws type_error on a string that is not valid UTF-8, which makes it the encoding
    // check; its output is dropped.
    try {
        (void)nlohmann::json(xml).dump();
    } catch (const nlohmann::json::type_error& error) {
        return error.what();
    }
    return forbiddenCharacter(xml);
}

bool xmllintInstalled() {
    // Without std::string the comparison would be between two pointers, not two texts.
    return std::string(ZR_XMLLINT_EXECUTABLE) != "";
}

// Goes by what xmllint prints, not by its exit status: --noout holds back the document itself, and
// 2>&1 brings in the messages from stderr. An empty result can also mean that xmllint is not
// installed.
std::string xmllintFaults(const std::string& path) {
    if (!xmllintInstalled()) {
        return "";
    }
    const std::string command =
        std::string("'") + ZR_XMLLINT_EXECUTABLE + "' --noout --nonet '" + path + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string said;
    char buffer[4096];
    // A line longer than the buffer arrives in pieces of up to 4095 characters, which are joined
    // here.
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        said += buffer;
    }
    return said;
}

}  // namespace zrtest
