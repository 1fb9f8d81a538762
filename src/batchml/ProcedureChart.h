// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batchml/BatchmlStatus.h"
#include "foundation/ZRExport.h"

namespace zrbatchml {

// The texts of the chart types below (IDs, types, descriptions, conditions)
// are views into the document their BatchmlFile read, which that file and
// every copy of it keep, or of the library's own copy of a word that the
// text is (a type such as "Operation"): they are valid while one of them
// lives.

// What a link end names: a step, a transition or another link of the same
// chart.
enum class NodeKind { Step, Transition, Link };

// A step of a procedure chart: it calls a recipe element, whose type
// (`UnitProcedure`, `Operation`, `Phase`, `Begin`, `End`, ...) tells what
// the step is.
struct ChartStep {
    std::string_view id;           // names the step within its chart
    std::string_view elementID;    // the recipe element it calls; may be empty
    std::string_view description;  // the step's own description, else empty
};

// A transition of a procedure chart, with its condition as the file writes it.
struct ChartTransition {
    std::string_view id;
    std::string_view condition;
    std::string_view description;
};

// One end of a link: the ID of what it names and, when the file says so,
// of which kind that is.
struct LinkEnd {
    std::string_view id;
    NodeKind kind = NodeKind::Step;
    bool kindGiven = false;  // false: the kind is found by the ID
};

// A link of a procedure chart, from one or more ends to one or more ends.
// Its ends lie in its chart's `ends`, from `firstEnd` on: its FromIDs, then
// its ToIDs, each in file order (ProcedureChart::from() and to() give them).
// `type` is the file's LinkType text: `ControlLink`, `ParallelDivergent`,
// `ParallelConvergent`, `SerialDivergent`, `SerialConvergent`, or empty.
struct ChartLink {
    std::string_view id;
    size_t firstEnd = 0;
    size_t fromCount = 0;
    size_t toCount = 0;
    std::string_view type;
    std::string_view description;
};

// Some consecutive link ends of a chart.
class LinkEnds {
  public:
    LinkEnds(const LinkEnd* first, size_t count) : m_first(first), m_count(count) {}
    const LinkEnd* begin() const { return m_first; }
    const LinkEnd* end() const { return m_first + m_count; }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    const LinkEnd& operator[](size_t i) const { return m_first[i]; }

  private:
    const LinkEnd* m_first;
    size_t m_count;
};

// One procedure chart: the ProcedureLogic of a master or control recipe or
// of a recipe element, with its steps, transitions and links in file order.
struct ProcedureChart {
    std::string_view id;     // the ID of the recipe or recipe element that holds it
    std::string_view owner;  // "MasterRecipe", "ControlRecipe" or "RecipeElement"
    // "Procedure" for a recipe's own chart, else the element's
    // RecipeElementType as the file writes it.
    std::string_view level;
    std::string_view description;
    size_t recipe = 0;  // index of the recipe the chart belongs to
    std::vector<ChartStep> steps;
    std::vector<ChartTransition> transitions;
    std::vector<ChartLink> links;
    // The ends of all the links, link after link, so that a chart of any
    // size holds them in one array.
    std::vector<LinkEnd> ends;

    // The FromIDs of one of the chart's links.
    LinkEnds from(const ChartLink& link) const {
        return {ends.data() + link.firstEnd, link.fromCount};
    }
    // Its ToIDs.
    LinkEnds to(const ChartLink& link) const {
        return {ends.data() + link.firstEnd + link.fromCount, link.toCount};
    }
};

struct ChartIdKeys;

// A recipe element declared in a recipe: its ID, type, description and the
// index of its own chart, if it has one.
struct RecipeElementInfo {
    std::string_view id;
    std::string_view type;
    std::string_view description;
    long chart = -1;  // index into BatchmlFile::charts(); -1 for none
};

// A master or control recipe of the file and the elements it declares.
// The element in which this library's export keeps, beside a recipe's
// chart, what the chart has no place for (docs/batchml.md): an element of a
// namespace of its own, which other readers skip.
inline constexpr const char* kStepExtensionNamespace = "urn:zrshared:batchml:step:1";
inline constexpr std::string_view kStepExtensionElement = "StepExtension";

// A hidden row of a step: the chart leaves it out, so the step extension
// keeps it with its place among the step's rows (from 1).
struct HiddenRecipeRow {
    long position = 0;
    std::string type;
    long id = -1;
    std::string description;
};

// What the step extension of a recipe holds.
struct StepExtension {
    bool named = false;  // whether it gives a name
    std::string name;
    std::vector<HiddenRecipeRow> hiddenRows;  // in ascending position
};

struct RecipeInfo {
    std::string_view id;
    std::string_view kind;  // "MasterRecipe" or "ControlRecipe"
    long chart = -1;        // index of its own procedure chart; -1 for none
    std::vector<RecipeElementInfo> elements;
    StepExtension extension;  // empty when the recipe has none
};

// The procedure charts of one BatchML document, read once. Elements are
// matched by local name, so that files of any B2MML version, with or
// without a namespace prefix, read alike. Document type declarations are
// refused, so no DTD is read and no entity expanded; nothing is fetched.
// The file keeps the parsed document, whose texts its charts view; copies
// share it.
class BatchmlFile;

// A file of charts read from another format than BatchML (PLCopen XML), so
// that the chart reading and the import take them as they take a BatchML
// file's: `charts` and `recipes` as such a file holds them, each chart's
// steps calling the elements of its recipe by their elementID, their texts
// viewing what `keep` holds, which the file and its copies keep alive.
// Internal to the readers.
BatchmlFile assembleBatchmlFile(std::vector<ProcedureChart> charts, std::vector<RecipeInfo> recipes,
                                std::shared_ptr<const void> keep);

class ZRSHARED_API BatchmlFile {
  public:
    // The size of the largest document read, 256 MiB.
    static constexpr size_t kDefaultMaxBytes = size_t{256} << 20;

    // Reads the document held in `text`, named `source` in messages. On
    // failure `out` is left empty and the status says what and where.
    static Status parse(const std::string& text, const std::string& source, BatchmlFile& out);

    // Reads the document in the file at `path`, refusing one larger than
    // `maxBytes` before reading it. On failure `out` is left empty.
    static Status readFile(const std::string& path, BatchmlFile& out,
                           size_t maxBytes = kDefaultMaxBytes);

    // The charts in document order.
    const std::vector<ProcedureChart>& charts() const { return m_charts; }
    // The recipes in document order.
    const std::vector<RecipeInfo>& recipes() const { return m_recipes; }

    // The element of the recipe with that ID, or null when it declares none.
    const RecipeElementInfo* element(size_t recipe, std::string_view id) const;

    // The element each step of the chart at `chartIndex` calls, in step
    // order: null where the step's recipe declares none (or the chart is
    // not the file's). One call for a whole chart is quicker than element()
    // for each step.
    std::vector<const RecipeElementInfo*> stepElements(size_t chartIndex) const;

    // The indexes of the charts whose ID is `id`, in document order.
    std::vector<size_t> chartsWithID(const std::string& id) const;

  private:
    friend class BatchmlDocumentReader;
    friend BatchmlFile assembleBatchmlFile(std::vector<ProcedureChart> charts,
                                           std::vector<RecipeInfo> recipes,
                                           std::shared_ptr<const void> keep);
    // The keys of the IDs of the chart at `chartIndex`, as the read made
    // them; null when there are none. Internal to the reading of charts.
    friend const ChartIdKeys* idKeysOf(const BatchmlFile& file, size_t chartIndex);
    // The parsed document, which holds the texts the charts and recipes
    // view, and each recipe's elements by ID. Made once by the read and
    // shared by copies of the file.
    struct Document;

    std::vector<ProcedureChart> m_charts;
    std::vector<RecipeInfo> m_recipes;
    std::shared_ptr<const Document> m_document;
};

}  // namespace zrbatchml
