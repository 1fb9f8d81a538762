// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "batchml/BatchmlStatus.h"
#include "batchml/ProcedureChart.h"
#include "chart/RecipeTree.h"
#include "foundation/ZRExport.h"

namespace zrverify {

// A place of a chart's net: a step, or a place that the chart has no step
// for (a path of links from one transition straight to another), named by
// the link that ends the path.
struct NetPlace {
    std::string id;
    bool implicit = false;        // no step of the chart: a link's place
    std::vector<size_t> inputs;   // the transitions that put a token here
    std::vector<size_t> outputs;  // the transitions that take it
    std::string name;             // the step's own name in its file, when it has one
};

// A transition of a chart's net: a transition of the chart, or one that the
// chart has no transition for (a path of links from one step straight to
// another), named by the link that ends the path. A parallel fork is a
// transition with several outputs, a parallel join one with several inputs;
// a selection is a place with several outputs.
struct NetTransition {
    std::string id;
    bool implicit = false;
    std::vector<size_t> inputs;   // places, ascending
    std::vector<size_t> outputs;  // places, ascending
    std::string name;             // its own name in its file, when it has one
};

// The Petri net of a procedure chart: steps are places, transitions are
// transitions, links are arcs. A run starts with one token in the initial
// place; a transition fires when every input holds a token, taking one from
// each input and putting one in each output. A place no transition leaves is
// final.
class ZRSHARED_API ChartNet {
  public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // The net of a chart. Refuses duplicate IDs, link ends that name
    // nothing and ends that name more than one kind of node, naming the
    // elements. On failure `out` is left empty.
    static zrbatchml::Status fromChart(const zrbatchml::ProcedureChart& chart, ChartNet& out);

    // The net of a recipe tree, the chart as the rows draw it: a place per
    // item (named as "Operation 5"), a start place before the first and a
    // fork and join transition for each parallel block, a choice place and
    // a join place for each Or block. Any depth of nesting builds.
    static ChartNet fromRecipeTree(const zrchart::RecipeTree& tree);

    const std::vector<NetPlace>& places() const { return m_places; }
    const std::vector<NetTransition>& transitions() const { return m_transitions; }

    // "step \"S1\"", "transition \"T2\"", "link \"L3\"" (an implicit place
    // or transition); with the element's own name after it when it has one:
    // "step \"12\" (Heat)".
    std::string placeName(size_t place) const;
    std::string transitionName(size_t transition) const;

    // Gives each step and transition of the chart the name that `nameOf`
    // gives for its kind and ID (empty: none), for the formats whose
    // elements have names beside their IDs.
    using ElementNamer =
        std::function<std::string(zrbatchml::NodeKind kind, const std::string& id)>;
    void nameElements(const ElementNamer& nameOf);

    // The places nothing leads to, ascending.
    std::vector<size_t> sourcePlaces() const;
    // The places no transition leaves, ascending.
    std::vector<size_t> finalPlaces() const;
    // The place whose ID is `id`, other than an implicit one; kNone if none.
    size_t placeWithID(const std::string& id) const;

    // Whether the transition can fire with `tokens` (a count per place): it
    // has an input, and every input holds a token.
    bool enabled(const std::vector<int>& tokens, size_t transition) const;
    // Fires the transition on `tokens`, whether or not it is enabled.
    void fire(std::vector<int>& tokens, size_t transition) const;

    // Building from code, for callers and tests that make nets of their own.
    size_t addPlace(const std::string& id, bool implicit = false);
    size_t addTransition(const std::string& id, bool implicit = false);
    // Arcs; one named twice is one arc.
    void addInput(size_t transition, size_t place);
    void addOutput(size_t transition, size_t place);

  private:
    std::vector<NetPlace> m_places;
    std::vector<NetTransition> m_transitions;
};

}  // namespace zrverify
