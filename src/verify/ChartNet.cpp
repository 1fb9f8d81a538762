// SPDX-License-Identifier: Apache-2.0
#include "verify/ChartNet.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "batchml/ChartWords.h"

namespace zrverify {

namespace {

using zrbatchml::NodeKind;
using zrbatchml::quoted;
using zrbatchml::Status;

// Builds a net of places and transitions from either a procedure chart or a recipe tree, and moves
// tokens through it. For a chart, ChartNetBuilder numbers steps, transitions and links as
// vertices, resolves the link ends, reduces plain links to edges, merges typed links with their
// neighbours and then emits elements and arcs; each phase reads what the one before it stored. For
// a tree, TreeNetBuilder lays the net out during a single walk, tracking the place where each
// branch currently stands. ChartNet keeps every arc on both of its ends, which the queries and the
// firing rule rely on.
const char* kindWord(NodeKind kind) {
    return kind == NodeKind::Step ? "step" : kind == NodeKind::Transition ? "transition" : "link";
}

bool isParallelLink(std::string_view type) {
    return zrbatchml::sameWord(type, "ParallelDivergent") ||
           zrbatchml::sameWord(type, "ParallelConvergent");
}

bool isSerialLink(std::string_view type) {
    return zrbatchml::sameWord(type, "SerialDivergent") ||
           zrbatchml::sameWord(type, "SerialConvergent");
}

// The chart's steps, transitions and links as vertices (in that order) with
// the links' ends resolved, and the net made from them.
class ChartNetBuilder {
  public:
    // The chart is kept by reference and the ID maps hold views into its strings, so it must
    // outlive the builder. m_outLinks is sized from m_steps and m_transitions, which therefore
    // have to stay declared before it.
    explicit ChartNetBuilder(const zrbatchml::ProcedureChart& chart)
        : m_chart(chart),
          m_steps(chart.steps.size()),
          m_transitions(chart.transitions.size()),
          m_outLinks(m_steps + m_transitions + chart.links.size()),
          m_targets(chart.links.size()) {}

    // Only the first two phases can fail, and they run before anything is added to the net. The
    // later ones rely on unique IDs and resolved ends.
    Status build(ChartNet& net) {
        Status status = indexIDs();
        if (status.ok()) {
            status = resolveLinks();
        }
        if (!status.ok()) {
            return status;
        }
        findEdges();
        fuseJunctions();
        makeElements(net);
        makeArcs(net);
        return Status();
    }

  private:
    // With 3 steps, 2 transitions and 4 links, vertices 0 to 2 are steps, 3 and 4 transitions, and
    // 5 to 8 links.
    NodeKind kindOf(size_t vertex) const {
        return vertex < m_steps                   ? NodeKind::Step
               : vertex < m_steps + m_transitions ? NodeKind::Transition
                                                  : NodeKind::Link;
    }
    // Valid only for a link vertex; for a smaller number the unsigned subtraction would wrap. In a
    // chart of 3 steps and 2 transitions, vertex 6 is link 1.
    size_t linkIndex(size_t vertex) const { return vertex - m_steps - m_transitions; }

    Status indexIDs() {
        const char* const plural[] = {"steps", "transitions", "links"};
        for (size_t vertex = 0; vertex < vertexCount(); ++vertex) {
            // The number indexes both `plural` and m_ids, so NodeKind has to number Step,
            // Transition and Link as 0, 1 and 2.
            const auto kind = static_cast<size_t>(kindOf(vertex));
            // IDs must be unique only within a kind: a step and a link may share one. emplace
            // keeps the first entry and reports false for the second.
            if (!m_ids[kind].emplace(idOf(vertex), vertex).second) {
                return Status::failure("two " + std::string(plural[kind]) + " have the ID " +
                                       quoted(idOf(vertex)));
            }
        }
        return Status();
    }

    // An end that states its kind is looked up in that kind alone, otherwise in all three. If a
    // step and a link both have the ID 4, an end naming just 4 matches twice and fails, while one
    // that says step resolves. On failure `vertex` may already have been overwritten, so callers
    // check the status first.
    Status resolve(const zrbatchml::ChartLink& link, const zrbatchml::LinkEnd& end, bool from,
                   size_t& vertex) const {
        const char* direction = from ? " comes from " : " leads to ";
        size_t matches = 0;
        for (size_t kind = 0; kind < 3; ++kind) {
            if (end.kindGiven && kind != static_cast<size_t>(end.kind)) {
                continue;
            }
            const auto found = m_ids[kind].find(end.id);
            if (found != m_ids[kind].end()) {
                vertex = found->second;
                ++matches;
            }
        }
        if (matches == 1) {
            return Status();
        }
        if (matches == 0) {
            return Status::failure(
                "link " + quoted(link.id) + direction +
                (end.kindGiven ? std::string(kindWord(end.kind)) + " " : std::string()) +
                quoted(end.id) + ", which names nothing in the chart");
        }
        return Status::failure("link " + quoted(link.id) + direction + quoted(end.id) +
                               ", which names more than one kind of node");
    }

    // Each vertex's links out, and each link's ends that are steps or
    // transitions.
    Status resolveLinks() {
        for (size_t i = 0; i < m_chart.links.size(); ++i) {
            const zrbatchml::ChartLink& link = m_chart.links[i];
            const size_t self = m_steps + m_transitions + i;
            for (const zrbatchml::LinkEnd& end : m_chart.from(link)) {
                size_t vertex = 0;
                Status status = resolve(link, end, true, vertex);
                if (!status.ok()) {
                    return status;
                }
                // The link is filed under the vertex it comes from, so a walk can follow it
                // forwards.
                m_outLinks[vertex].push_back(self);
            }
            // A target that is itself a link goes into this link's m_outLinks, a step or
            // transition into m_targets. Two links may both state their connection, one as a
            // target and one as a source; the duplicate entry is harmless because findEdges visits
            // a vertex once per start.
            for (const zrbatchml::LinkEnd& end : m_chart.to(link)) {
                size_t vertex = 0;
                Status status = resolve(link, end, false, vertex);
                if (!status.ok()) {
                    return status;
                }
                (kindOf(vertex) == NodeKind::Link ? m_outLinks[self] : m_targets[i])
                    .push_back(vertex);
            }
        }
        return Status();
    }

    size_t vertexCount() const { return m_outLinks.size(); }
    std::string_view idOf(size_t vertex) const {
        return vertex < m_steps                   ? m_chart.steps[vertex].id
               : vertex < m_steps + m_transitions ? m_chart.transitions[vertex - m_steps].id
                                                  : m_chart.links[linkIndex(vertex)].id;
    }
    bool isLink(size_t vertex) const { return kindOf(vertex) == NodeKind::Link; }
    // A typed link joins like a node of its own: a serial link as a place
    // (a choice or a merge), a parallel link as a transition (a fork or a
    // join). Any other link is a plain connection.
    bool isNode(size_t vertex) const {
        if (!isLink(vertex)) {
            return true;
        }
        const std::string_view type = m_chart.links[linkIndex(vertex)].type;
        return isParallelLink(type) || isSerialLink(type);
    }
    // Steps and serial links are places; transitions and parallel links
    // transitions.
    bool isPlaceLike(size_t vertex) const {
        // A plain link would answer false here just as a transition does, so this is asked only of
        // nodes.
        return kindOf(vertex) == NodeKind::Step ||
               (isLink(vertex) && isSerialLink(m_chart.links[linkIndex(vertex)].type));
    }

    // The vertices one edge leads to from `vertex`.
    std::vector<size_t> neighboursOf(size_t vertex) const {
        // A copy, because a link's steps and transitions are appended to it.
        std::vector<size_t> next = m_outLinks[vertex];
        if (isLink(vertex)) {
            const std::vector<size_t>& targets = m_targets[linkIndex(vertex)];
            next.insert(next.end(), targets.begin(), targets.end());
        }
        return next;
    }

    // An edge between two nodes: a path through plain links, the last of
    // which, if any, is `via`.
    struct Edge {
        size_t from;
        size_t to;
        size_t via;
    };

    // Every edge between nodes, and how many edges each node has in.
    void findEdges() {
        m_edgesIn.assign(vertexCount(), 0);
        m_edgesOut.assign(vertexCount(), 0);
        // Holds the start from which each vertex was last reached. Since every search has a
        // different start, the array needs no clearing between searches.
        std::vector<size_t> seenAt(vertexCount(), ChartNet::kNone);
        for (size_t u = 0; u < vertexCount(); ++u) {
            if (!isNode(u)) {
                continue;
            }
            std::vector<std::pair<size_t, size_t>> pending;  // (vertex, plain link before it)
            for (size_t next : neighboursOf(u)) {
                pending.emplace_back(next, ChartNet::kNone);
            }
            while (!pending.empty()) {
                const auto [v, via] = pending.back();
                pending.pop_back();
                // Ends loops of plain links and drops second paths, so two nodes get at most one
                // edge in each direction however many links join them. The start is not marked
                // beforehand, so a path that returns to it yields an edge from the node to itself.
                if (seenAt[v] == u) {
                    continue;
                }
                seenAt[v] = u;
                if (isNode(v)) {
                    m_edges.push_back({u, v, via});
                    // These counts are of distinct neighbouring nodes, not of links, which is what
                    // fuseJunctions needs to tell whether an edge is the only one.
                    ++m_edgesOut[u];
                    ++m_edgesIn[v];
                    continue;
                }
                for (size_t next : neighboursOf(v)) {
                    pending.emplace_back(next, v);
                }
            }
        }
    }

    // Follows the parents to the class's representative and shortens the path on the way, which is
    // why it cannot be const. m_real and m_element are meaningful only at the representative.
    size_t classOf(size_t vertex) {
        while (m_parent[vertex] != vertex) {
            m_parent[vertex] = m_parent[m_parent[vertex]];
            vertex = m_parent[vertex];
        }
        return vertex;
    }

    // Makes one element of a typed link and the node its one edge comes
    // from (a transition and the parallel link it alone leads into) or goes
    // to (a serial link and the step it alone leads to), as the chart means
    // them; two steps or two transitions stay two.
    void fuseJunctions() {
        m_parent.resize(vertexCount());
        m_element.assign(vertexCount(), ChartNet::kNone);
        for (size_t v = 0; v < vertexCount(); ++v) {
            m_parent[v] = v;
            m_real.push_back(isLink(v) ? ChartNet::kNone : v);
        }
        // For transition T leading into a ParallelDivergent link F with steps S1 and S2 after it,
        // the edge T to F joins two transitions and is F's only edge in. The two become one class
        // with T as its real member, so firing T marks S1 and S2 at once.
        for (const Edge& edge : m_edges) {
            const bool places = isPlaceLike(edge.from) && isPlaceLike(edge.to);
            const bool transitions = !isPlaceLike(edge.from) && !isPlaceLike(edge.to);
            // Between places the edge must be the only one out of its source. If a choice before
            // steps S1 and S2 were merged with S1, a token in S1 could still move on to S2.
            // Between transitions it must be the only one into its target, or a join of several
            // transitions would be merged with one of them.
            const bool alone = places ? m_edgesOut[edge.from] == 1 : m_edgesIn[edge.to] == 1;
            if (!(places || transitions) || !alone) {
                continue;
            }
            const size_t a = classOf(edge.from);
            const size_t b = classOf(edge.to);
            // Skips ends that are already one class, and classes that each hold a step or
            // transition of the chart. A class therefore never has more than one real member, and
            // makeElements can give each its own element.
            if (a == b || (m_real[a] != ChartNet::kNone && m_real[b] != ChartNet::kNone)) {
                continue;
            }
            m_parent[a] = b;
            // The merged class keeps whichever real member exists; from here on only the entry at
            // b is read.
            m_real[b] = m_real[b] != ChartNet::kNone ? m_real[b] : m_real[a];
        }
    }

    // A place or transition for each class: the chart's own steps and
    // transitions first, in file order, then those of typed links alone.
    void makeElements(ChartNet& net) {
        // Steps come before transitions in the vertex order and the net starts empty, so the place
        // and transition numbers equal the positions in the chart's own lists.
        for (size_t v = 0; v < vertexCount(); ++v) {
            if (!isLink(v)) {
                m_element[classOf(v)] = isPlaceLike(v) ? net.addPlace(std::string(idOf(v)))
                                                       : net.addTransition(std::string(idOf(v)));
            }
        }
        for (size_t v = m_steps + m_transitions; v < vertexCount(); ++v) {
            const size_t c = classOf(v);
            // Typed links merged only with each other share one element, which takes the ID of the
            // first of them in file order and is marked implicit.
            if (isNode(v) && m_element[c] == ChartNet::kNone) {
                m_element[c] = isPlaceLike(v) ? net.addPlace(std::string(idOf(v)), true)
                                              : net.addTransition(std::string(idOf(v)), true);
            }
        }
    }

    void makeArcs(ChartNet& net) {
        for (const Edge& edge : m_edges) {
            // The number is a place index or a transition index depending on the node. Classes
            // never mix the two kinds, so isPlaceLike on either end's own vertex tells which.
            const size_t from = m_element[classOf(edge.from)];
            const size_t to = m_element[classOf(edge.to)];
            const bool fromPlace = isPlaceLike(edge.from);
            const bool toPlace = isPlaceLike(edge.to);
            if (fromPlace != toPlace) {
                fromPlace ? net.addInput(to, from) : net.addOutput(from, to);
            } else if (edge.from == edge.to || classOf(edge.from) != classOf(edge.to)) {
                // Two elements of one kind cannot be joined by an arc, so one of the other kind
                // goes between them. An edge inside a merged class needs nothing, except one from
                // a node to itself, which is a real loop.
                addBetween(edge, from, to, fromPlace, net);
            }
        }
    }

    // A place between two transitions, or a transition between two places,
    // that the chart leaves out: one for each pair, named by the link that
    // joins them.
    void addBetween(const Edge& edge, size_t from, size_t to, bool places, ChartNet& net) {
        // Place and transition numbers overlap, so the two cases need separate maps for their
        // pairs.
        auto& made = places ? m_implicitTransitions : m_implicitPlaces;
        const auto key = std::make_pair(from, to);
        auto found = made.find(key);
        if (found == made.end()) {
            // Without a plain link on the way, at least one end is a typed link, because a step or
            // transition leads only into links. The last choice, edge.from, is therefore a link as
            // well.
            const size_t named = edge.via != ChartNet::kNone ? edge.via
                                 : isLink(edge.to)           ? edge.to
                                                             : edge.from;
            const std::string id(idOf(named));
            found = made.emplace(key, places ? net.addTransition(id, true) : net.addPlace(id, true))
                        .first;
        }
        // For steps 1 and 2 joined by plain link 5, this makes an implicit transition with the ID
        // 5 that takes a token from step 1 and puts one in step 2.
        if (places) {
            net.addInput(found->second, from);
            net.addOutput(found->second, to);
        } else {
            net.addOutput(from, found->second);
            net.addInput(to, found->second);
        }
    }

    const zrbatchml::ProcedureChart& m_chart;
    size_t m_steps;
    size_t m_transitions;
    std::unordered_map<std::string_view, size_t> m_ids[3];
    std::vector<std::vector<size_t>> m_outLinks;  // per vertex: the links it leads into
    std::vector<std::vector<size_t>> m_targets;   // per link: its steps and transitions out
    std::vector<Edge> m_edges;
    std::vector<size_t> m_edgesIn, m_edgesOut;  // per node
    std::vector<size_t> m_parent;               // the classes of nodes made one element
    std::vector<size_t> m_real;                 // per class: its step or transition, if it has one
    std::vector<size_t> m_element;              // per class: its place or transition in the net
    std::map<std::pair<size_t, size_t>, size_t> m_implicitTransitions;
    std::map<std::pair<size_t, size_t>, size_t> m_implicitPlaces;
};

// An ID of -1 stands for none and is left out: an operation with the ID 3 reads "Operation 3", an
// Or block without one just "Or".
std::string itemName(const zrchart::ChartNode& node) {
    std::string name = node.kind == zrchart::NodeKind::Operation       ? "Operation"
                       : node.kind == zrchart::NodeKind::UnitProcedure ? "Unit Procedure"
                       : node.kind == zrchart::NodeKind::ParallelBlock ? "Parallel"
                       : node.kind == zrchart::NodeKind::OrBlock       ? "Or"
                                                                       : node.type;
    return node.id == -1 ? name : name + " " + std::to_string(node.id);
}

// The walk of a recipe tree that lays its net out: each branch has the
// place its run stands at; each block its fork (a transition for a parallel
// block, the choice place for an Or block), its join and its branches' ends.
class TreeNetBuilder {
  public:
    // The three lists are indexed by tree node number. Only the entries for branches and blocks,
    // and entry 0 of m_at, are filled.
    explicit TreeNetBuilder(const zrchart::RecipeTree& tree)
        : m_tree(tree),
          m_at(static_cast<size_t>(tree.size()), ChartNet::kNone),
          m_fork(static_cast<size_t>(tree.size()), ChartNet::kNone),
          m_join(static_cast<size_t>(tree.size()), ChartNet::kNone) {}

    ChartNet build() {
        // The start place has to exist before the walk, because an item reads the place of its
        // parent as soon as it is entered.
        m_at[0] = m_net.addPlace("start", true);
        // The layout needs each node entered before its children and left after them, with
        // siblings in order, since at(parent) moves forward with each item. The net is moved out
        // afterwards, so a builder serves one call.
        m_tree.walk([this](int node) { enter(node); }, [this](int node) { leave(node); });
        return std::move(m_net);
    }

  private:
    const zrchart::ChartNode& node(int index) const { return m_tree.node(index); }
    size_t& at(int branch) { return m_at[static_cast<size_t>(branch)]; }

    void enter(int index) {
        const zrchart::ChartNode& current = node(index);
        if (index == zrchart::RecipeTree::kStep) {
            return;
        }
        const auto self = static_cast<size_t>(index);
        const int parent = current.parent;
        if (current.kind == zrchart::NodeKind::Branch) {
            const zrchart::ChartNode& block = node(parent);
            if (block.kind == zrchart::NodeKind::ParallelBlock) {
                // Each parallel branch gets a place of its own fed by the fork, so firing the fork
                // once starts all branches together.
                at(index) = m_net.addPlace("branch of " + itemName(block), true);
                m_net.addOutput(m_fork[static_cast<size_t>(parent)], at(index));
            } else {
                // All branches of an Or block start at the same place. Its one token can feed the
                // first transition of only one branch, and that makes the choice.
                at(index) = m_fork[static_cast<size_t>(parent)];
            }
            return;
        }
        const std::string name = itemName(current);
        if (current.kind == zrchart::NodeKind::ParallelBlock) {
            m_fork[self] = m_net.addTransition("fork of " + name, true);
            m_net.addInput(m_fork[self], at(parent));
            // The join is made on entry, though it is used last, because each branch attaches to
            // it when it is left, which happens before the block is left.
            m_join[self] = m_net.addTransition("join of " + name, true);
        } else if (current.kind == zrchart::NodeKind::OrBlock) {
            // No new place is needed for the choice: it is made where the run already stands.
            m_fork[self] = at(parent);
            m_join[self] = m_net.addPlace("join of " + name, true);
        } else {
            const size_t before = m_net.addTransition("to " + name, true);
            // The old place must be read here, before the next line moves the branch on. For
            // operations 1 and 2 in a row the net becomes start, "to Operation 1", Operation 1,
            // "to Operation 2", Operation 2.
            m_net.addInput(before, at(parent));
            at(parent) = m_net.addPlace(name);
            m_net.addOutput(before, at(parent));
        }
    }

    void leave(int index) {
        const zrchart::ChartNode& current = node(index);
        if (index == zrchart::RecipeTree::kStep) {
            return;
        }
        const auto self = static_cast<size_t>(index);
        if (current.kind == zrchart::NodeKind::Branch) {
            const auto block = static_cast<size_t>(current.parent);
            if (node(current.parent).kind == zrchart::NodeKind::ParallelBlock) {
                // Each branch's last place becomes an input of the join, so the join can fire only
                // once every branch has reached its end.
                m_net.addInput(m_join[block], at(index));
            } else {
                closeOrBranch(block, at(index));
            }
            return;
        }
        if (current.kind == zrchart::NodeKind::ParallelBlock) {
            // A parallel block without branches gets one empty branch. Otherwise its join would
            // have no input, and enabled() never lets such a transition fire, so the run would
            // stop at the block.
            if (current.childCount == 0) {
                const size_t empty = m_net.addPlace("branch of " + itemName(current), true);
                m_net.addOutput(m_fork[self], empty);
                m_net.addInput(m_join[self], empty);
            }
            at(current.parent) = m_net.addPlace("after " + itemName(current), true);
            m_net.addOutput(m_join[self], at(current.parent));
        } else if (current.kind == zrchart::NodeKind::OrBlock) {
            // Without branches the choice place is closed directly onto the join, so a run can
            // pass straight through the block.
            if (current.childCount == 0) {
                closeOrBranch(self, m_fork[self]);
            }
            // The item after the block continues from the join place, whichever branch was taken.
            at(current.parent) = m_join[self];
        }
    }

    // Two places need a transition between them, so each branch ends in one of its own. Any one of
    // them can fill the join place, unlike a parallel join, which waits for all.
    void closeOrBranch(size_t block, size_t end) {
        const size_t close = m_net.addTransition(
            "end of a branch of " + itemName(node(static_cast<int>(block))), true);
        m_net.addInput(close, end);
        m_net.addOutput(close, m_join[block]);
    }

    const zrchart::RecipeTree& m_tree;
    ChartNet m_net;
    std::vector<size_t> m_at;
    std::vector<size_t> m_fork;
    std::vector<size_t> m_join;
};

// Keeps the list sorted and free of duplicates: adding 3 to {1, 4} gives {1, 3, 4}, and adding 4
// again changes nothing. Arcs therefore have no weight; a repeated arc still moves one token.
void addOnce(std::vector<size_t>& list, size_t value) {
    const auto at = std::lower_bound(list.begin(), list.end(), value);
    if (at == list.end() || *at != value) {
        list.insert(at, value);
    }
}

}  // namespace

// `out` is replaced in either case: by the finished net on success and by an empty one on failure,
// so a caller never sees a half-built net or its earlier content.
Status ChartNet::fromChart(const zrbatchml::ProcedureChart& chart, ChartNet& out) {
    ChartNet net;
    ChartNetBuilder builder(chart);
    Status status = builder.build(net);
    if (status.ok()) {
        out = std::move(net);
    } else {
        out = ChartNet();
    }
    return status;
}

ChartNet ChartNet::fromRecipeTree(const zrchart::RecipeTree& tree) {
    return TreeNetBuilder(tree).build();
}

namespace {

std::string withName(const std::string& text, const std::string& name) {
    return name.empty() ? text : text + " (" + name + ")";
}

}  // namespace

std::string ChartNet::placeName(size_t place) const {
    // An implicit place carries the ID of a link or a descriptive text, so it is not called a step
    // in messages.
    const NetPlace& p = m_places[place];
    return withName((p.implicit ? "place " : "step ") + quoted(p.id), p.name);
}

std::string ChartNet::transitionName(size_t transition) const {
    const NetTransition& t = m_transitions[transition];
    return withName((t.implicit ? "the transition at " : "transition ") + quoted(t.id), t.name);
}

void ChartNet::nameElements(const ElementNamer& nameOf) {
    for (NetPlace& place : m_places) {
        // Implicit elements are skipped because their ID may be a link's, and a step or transition
        // with the same ID would lend them a wrong name.
        if (!place.implicit) {
            place.name = nameOf(zrbatchml::NodeKind::Step, place.id);
        }
    }
    for (NetTransition& transition : m_transitions) {
        if (!transition.implicit) {
            transition.name = nameOf(zrbatchml::NodeKind::Transition, transition.id);
        }
    }
}

std::vector<size_t> ChartNet::sourcePlaces() const {
    std::vector<size_t> sources;
    for (size_t p = 0; p < m_places.size(); ++p) {
        // `inputs` lists the transitions that put tokens here. A chart that loops back to its
        // first step may have no source, and a place without arcs counts as both source and final.
        if (m_places[p].inputs.empty()) {
            sources.push_back(p);
        }
    }
    return sources;
}

std::vector<size_t> ChartNet::finalPlaces() const {
    std::vector<size_t> finals;
    for (size_t p = 0; p < m_places.size(); ++p) {
        if (m_places[p].outputs.empty()) {
            finals.push_back(p);
        }
    }
    return finals;
}

size_t ChartNet::placeWithID(const std::string& id) const {
    for (size_t p = 0; p < m_places.size(); ++p) {
        // An implicit place can share its ID with a step, since links and steps are numbered
        // independently, so only real places are compared.
        if (!m_places[p].implicit && m_places[p].id == id) {
            return p;
        }
    }
    return kNone;
}

bool ChartNet::enabled(const std::vector<int>& tokens, size_t transition) const {
    const NetTransition& t = m_transitions[transition];
    // all_of is true for an empty list, so without the first test a transition with no inputs
    // could fire endlessly and keep adding tokens.
    return !t.inputs.empty() &&
           std::all_of(t.inputs.begin(), t.inputs.end(), [&](size_t p) { return tokens[p] > 0; });
}

// Does not check enabled(), so callers must do so first or a count drops below zero. A place that
// is both input and output loses one token and gains one, ending unchanged, yet it still needs a
// token for the transition to fire.
void ChartNet::fire(std::vector<int>& tokens, size_t transition) const {
    for (size_t p : m_transitions[transition].inputs) {
        --tokens[p];
    }
    for (size_t p : m_transitions[transition].outputs) {
        ++tokens[p];
    }
}

size_t ChartNet::addPlace(const std::string& id, bool implicit) {
    // The two given values come first and the name and both arc lists start empty, so the order
    // has to match the members of NetPlace. The returned index is how the builders refer to the
    // place from then on.
    m_places.push_back({id, implicit, {}, {}, {}});
    return m_places.size() - 1;
}

size_t ChartNet::addTransition(const std::string& id, bool implicit) {
    m_transitions.push_back({id, implicit, {}, {}, {}});
    return m_transitions.size() - 1;
}

// Both ends are updated together: enabled() and fire() read the transition's lists, sourcePlaces()
// and finalPlaces() the place's. An arc on one side only would make these disagree.
void ChartNet::addInput(size_t transition, size_t place) {
    addOnce(m_transitions[transition].inputs, place);
    addOnce(m_places[place].outputs, transition);
}

// The mirror case: the place is an output of the transition, and the transition an input of the
// place, which therefore no longer counts as a source.
void ChartNet::addOutput(size_t transition, size_t place) {
    addOnce(m_transitions[transition].outputs, place);
    addOnce(m_places[place].inputs, transition);
}

}  // namespace zrverify
