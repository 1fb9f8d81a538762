// SPDX-License-Identifier: Apache-2.0
// Rows with hostile text written to the in-memory model, then the report
// page of their step under a hostile title, with stand-ins for the pictures
// that check the DOT text of the chart, of the parts that fixes change and
// of the rules' block lists (see DotChecks.h) and draw empty pictures. The page must escape every
// text it shows: each '<' opens one of the page's own tags and each '&' one of its entities, and no
// text that a row spells stands as markup.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "DotChecks.h"
#include "HostileRows.h"
#include "InMemoryModel.h"
#include "ReportPage.h"
#include "ToolContext.h"
#include "dataio/ModelStore.h"
#include "dataio/ReadStatus.h"

namespace {

constexpr long kStep = 1;
constexpr size_t kMaxRows = 48;
constexpr const char* kPicture = "<svg></svg>";

[[noreturn]] void fail(const std::string& what, const std::string& text) {
    std::fprintf(stderr, "%s\n%s\n", what.c_str(), text.c_str());
    std::abort();
}

bool drawEmptyPicture(const zrchart::RecipeTree& tree, const Array<CRowFinding>& findings,
                      const zrchart::DiagramOptions& options, std::string& svg, std::string&) {
    const std::string dot = zrchart::diagramDot(tree, findings, options);
    std::string bad;
    if (!zrfuzz::wellFormedDot(dot, bad)) {
        fail("a line of the report's diagram is not well-formed DOT: " + bad, dot);
    }
    svg = kPicture;
    return true;
}

// The rules' pictures likewise: their DOT text checked, an empty picture.
std::string drawEmptyRulesPicture(const zrchart::RulesReading& reading,
                                  const zrchart::DiagramOptions& options) {
    const std::string dot = zrchart::rulesDot(reading, options);
    std::string bad;
    if (!zrfuzz::wellFormedDot(dot, bad)) {
        fail("a line of the report's rules' picture is not well-formed DOT: " + bad, dot);
    }
    return kPicture;
}

bool startsWithAny(const std::string& text, size_t at, const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        if (text.compare(at, word.size(), word) == 0) {
            return true;
        }
    }
    return false;
}

// The name of the tag whose '<' is at `at`: up to a space or its '>'.
std::string tagName(const std::string& html, size_t at) {
    const size_t start = html.compare(at, 2, "</") == 0 ? at + 2 : at + 1;
    const size_t end = html.find_first_of(" >", start);
    return html.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Each '<' opens or closes one of the page's tags, whose attribute values
// hold no '<'; each '&' starts one of the entities escaping writes.
void checkEscaped(const std::string& html) {
    static const std::set<std::string> kTags = {
        "!DOCTYPE", "html", "head",  "meta", "title", "style", "body", "h1", "h2",   "h3",  "h4",
        "section",  "div",  "table", "tr",   "th",    "td",    "p",    "b",  "span", "pre", "svg"};
    static const std::vector<std::string> kEntities = {"&amp;", "&lt;", "&gt;", "&quot;"};
    for (size_t at = 0; at < html.size(); ++at) {
        if (html[at] == '&' && !startsWithAny(html, at, kEntities)) {
            fail("an '&' that starts no entity", html.substr(at, 40));
        }
        if (html[at] != '<') {
            continue;
        }
        const size_t end = html.find('>', at);
        if (kTags.count(tagName(html, at)) == 0 || end == std::string::npos ||
            html.find('<', at + 1) < end) {
            fail("a '<' that opens none of the page's tags", html.substr(at, 40));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zrfuzz::useEmptyModelInMemory();

    zrfuzz::ByteReader input(data, size);
    const std::string title = zrfuzz::hostileText(input);
    const std::vector<zrfuzz::HostileRow> rows = zrfuzz::hostileRows(input, kMaxRows);
    std::vector<zrdataio::StoredRowDescription> descriptions;
    for (const zrfuzz::HostileRow& row : rows) {
        descriptions.push_back({row.row.type, row.row.id, row.description});
    }
    // The store refuses what it cannot keep (IDs beyond 32 bits, say).
    if (!zrdataio::replaceStepRowsAndDescriptions("", kStep, zrfuzz::storedRows(rows),
                                                  descriptions)) {
        return 0;
    }
    // Rows the store took must read back, whatever they hold.
    const zrdataio::ReadFailureWatch watch;
    zrtool::ReportPage page(title, drawEmptyPicture, drawEmptyRulesPicture);
    try {
        page.addStep(kStep, zrtool::ModelChoice{"", "the fuzzed model"});
    } catch (const zrtool::ToolError& error) {
        fail(error.what(), watch.status().message());
    }
    checkEscaped(page.html());
    return 0;
}
