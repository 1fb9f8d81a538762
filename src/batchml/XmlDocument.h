// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "batchml/BatchmlStatus.h"

// The parse of an XML document that every reader of the library's exchange
// formats (BatchML, PLCopen XML) makes, with one set of refusals: a
// document type declaration (so no DTD is read and no entity expanded;
// nothing is fetched), a document that is not one well-formed XML 1.0
// document where pugixml is lenient, and a file above a size. Internal to
// the readers.
namespace zrbatchml {

// Parses `text`, named `source` in messages, in place in `kept`, its copy,
// into `document`. The texts of the document's nodes lie in `kept` but for
// a document in another encoding than UTF-8, which pugixml parses into a
// buffer of its own (textsLieIn() tells). On failure the status says what
// and where.
Status parseXmlDocument(const std::string& text, const std::string& source, std::string& kept,
                        std::unique_ptr<pugi::xml_document>& document);

// Whether the document's texts lie in `kept`, the text it was parsed from.
bool textsLieIn(const pugi::xml_document& document, const std::string& kept);

// The whole text of the file at `path`, refused before it is read when it
// is larger than `maxBytes`: "big.xml is N bytes, more than the M bytes a
// `format` file may have".
Status readXmlFile(const std::string& path, size_t maxBytes, const std::string& format,
                   std::string& text);

}  // namespace zrbatchml
