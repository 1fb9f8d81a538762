// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

// Checks of a written XML document that do not rest on the library's own
// reading of XML, for the tests of what the library writes.
namespace zrtest {

// Why `xml` is not a well-formed XML 1.0 document in UTF-8; empty when it
// is. pugixml reads it with every kind of node kept and UTF-8 named as its
// encoding (pugixml has no stricter mode); what pugixml lets through is
// checked besides: UTF-8 throughout (by the JSON library's strict check),
// one root element, and no character that XML does not allow, written as
// it is or as a character reference.
std::string xmlFaults(const std::string& xml);

// What xmllint says against the file at `path`; empty when it takes the
// file as well-formed, or is not installed (xmllintInstalled()).
std::string xmllintFaults(const std::string& path);
bool xmllintInstalled();

}  // namespace zrtest
