#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "batchml/BatchmlStatus.h"
#include "foundation/ZRExport.h"

namespace zrbatchml {

// What a link end names: a step, a transition or another link of the same
// chart.
enum class NodeKind { Step, Transition, Link };

// A step of a procedure chart: it calls a recipe element, whose type
// (`UnitProcedure`, `Operation`, `Phase`, `Begin`, `End`, ...) tells what
// the step is.
struct ChartStep {
    std::string id;           // names the step within its chart
    std::string elementID;    // the recipe element it calls; may be empty
    std::string description;  // the step's own description, else empty
};

// A transition of a procedure chart, with its condition as the file writes it.
struct ChartTransition {
    std::string id;
    std::string condition;
    std::string description;
};

// One end of a link: the ID of what it names and, when the file says so,
// of which kind that is.
struct LinkEnd {
    std::string id;
    NodeKind kind = NodeKind::Step;
    bool kindGiven = false;  // false: the kind is found by the ID
};

// A link of a procedure chart, from one or more ends to one or more ends.
// `type` is the file's LinkType text: `ControlLink`, `ParallelDivergent`,
// `ParallelConvergent`, `SerialDivergent`, `SerialConvergent`, or empty.
struct ChartLink {
    std::string id;
    std::vector<LinkEnd> from;
    std::vector<LinkEnd> to;
    std::string type;
    std::string description;
};

// One procedure chart: the ProcedureLogic of a master or control recipe or
// of a recipe element, with its steps, transitions and links in file order.
struct ProcedureChart {
    std::string id;     // the ID of the recipe or recipe element that holds it
    std::string owner;  // "MasterRecipe", "ControlRecipe" or "RecipeElement"
    // "Procedure" for a recipe's own chart, else the element's
    // RecipeElementType as the file writes it.
    std::string level;
    std::string description;
    size_t recipe = 0;  // index of the recipe the chart belongs to
    std::vector<ChartStep> steps;
    std::vector<ChartTransition> transitions;
    std::vector<ChartLink> links;
};

// A recipe element declared in a recipe: its ID, type, description and the
// index of its own chart, if it has one.
struct RecipeElementInfo {
    std::string id;
    std::string type;
    std::string description;
    long chart = -1;  // index into BatchmlFile::charts(); -1 for none
};

// A master or control recipe of the file and the elements it declares.
struct RecipeInfo {
    std::string id;
    std::string kind;  // "MasterRecipe" or "ControlRecipe"
    long chart = -1;   // index of its own procedure chart; -1 for none
    std::vector<RecipeElementInfo> elements;
};

// The procedure charts of one BatchML document, read once. Elements are
// matched by local name, so that files of any B2MML version, with or
// without a namespace prefix, read alike. Document type declarations are
// refused, so no DTD is read and no entity expanded; nothing is fetched.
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
    const RecipeElementInfo* element(size_t recipe, const std::string& id) const;

    // The indexes of the charts whose ID is `id`, in document order.
    std::vector<size_t> chartsWithID(const std::string& id) const;

  private:
    friend class BatchmlDocumentReader;

    std::vector<ProcedureChart> m_charts;
    std::vector<RecipeInfo> m_recipes;
    // For each recipe, its elements' indexes by ID.
    std::vector<std::unordered_map<std::string, size_t>> m_elementIndex;
};

}  // namespace zrbatchml
