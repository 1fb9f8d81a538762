// SPDX-License-Identifier: Apache-2.0
#include "batchml/ChartGraph.h"

#include <algorithm>

#include "batchml/ChartWords.h"

namespace zrbatchml {

namespace {

const char* kindWord(NodeKind kind) {
    switch (kind) {
        case NodeKind::Step:
            return "step";
        case NodeKind::Transition:
            return "transition";
        case NodeKind::Link:
            return "link";
    }
    return "node";
}

}  // namespace

// Vertices are numbered steps first, then transitions, then links. With 3 steps and 2 transitions,
// 0 to 2 are steps, 3 and 4 are transitions, and 6 is the link at index 1. There is no check for a
// vertex past the last link.
NodeKind ChartGraph::kindOf(size_t vertex) const {
    return vertex < m_steps                   ? NodeKind::Step
           : vertex < m_steps + m_transitions ? NodeKind::Transition
                                              : NodeKind::Link;
}

size_t ChartGraph::indexInKind(size_t vertex) const {
    return vertex < m_steps                   ? vertex
           : vertex < m_steps + m_transitions ? vertex - m_steps
                                              : vertex - m_steps - m_transitions;
}

std::string_view ChartGraph::idOf(size_t vertex) const {
    const size_t index = indexInKind(vertex);
    switch (kindOf(vertex)) {
        case NodeKind::Step:
            return m_chart->steps[index].id;
        case NodeKind::Transition:
            return m_chart->transitions[index].id;
        case NodeKind::Link:
            break;
    }
    return m_chart->links[index].id;
}

std::string ChartGraph::nameOf(size_t vertex) const {
    return std::string(kindWord(kindOf(vertex))) + " " + quoted(idOf(vertex));
}

Status ChartGraph::indexIDs(const ChartIdKeys& keys) {
    const char* const plural[] = {"steps", "transitions", "links"};
    const std::vector<IdKey>* const lists[] = {&keys.steps, &keys.transitions, &keys.links};
    size_t first = 0;
    for (size_t kind = 0; kind < 3; ++kind) {
        const std::vector<IdKey>& each = *lists[kind];
        m_ids[kind].reset(each.size());
        for (size_t i = 0; i < each.size(); ++i) {
            const std::string_view id = idOf(first + i);
            if (!m_ids[kind].add(id, each[i], first + i, [this](size_t v) { return idOf(v); })) {
                return Status::failure("two " + std::string(plural[kind]) + " have the ID " +
                                       quoted(id));
            }
        }
        first += each.size();
    }
    return Status();
}

bool ChartGraph::findID(size_t kind, std::string_view id, const IdKey& key, size_t& vertex) const {
    return m_ids[kind].find(
        id, key, [this](size_t v) { return idOf(v); }, vertex);
}

Status ChartGraph::resolve(const ChartLink& link, const LinkEnd& end, const IdKey& key, bool from,
                           size_t& vertex) const {
    const char* direction = from ? " comes from " : " leads to ";
    if (end.kindGiven) {
        if (findID(static_cast<size_t>(end.kind), end.id, key, vertex)) {
            return Status();
        }
        return Status::failure("link " + quoted(link.id) + direction + kindWord(end.kind) + " " +
                               quoted(end.id) + ", which the chart does not hold");
    }
    // All three tables are searched even after a hit, since stopping at the first would hide that
    // the ID is ambiguous.
    size_t matches = 0;
    for (size_t kind = 0; kind < 3; ++kind) {
        size_t found = 0;
        if (findID(kind, end.id, key, found)) {
            vertex = found;
            ++matches;
        }
    }
    if (matches == 1) {
        return Status();
    }
    if (matches == 0) {
        return Status::failure("link " + quoted(link.id) + direction + quoted(end.id) +
                               ", which names nothing in the chart");
    }
    return Status::failure("link " + quoted(link.id) + direction + quoted(end.id) +
                           ", which names more than one kind of node; give its " +
                           (from ? "FromType" : "ToType"));
}

Status ChartGraph::build(const ProcedureChart& chart, const ChartIdKeys& keys) {
    m_chart = &chart;
    m_steps = chart.steps.size();
    m_transitions = chart.transitions.size();
    std::vector<size_t> ends;
    Status status = indexIDs(keys);
    if (status.ok()) {
        status = resolveEnds(chart, keys.ends, ends);
    }
    if (status.ok()) {
        layOutEdges(chart, ends);
    }
    return status;
}

// Resolves every end of every link, in order, and counts each vertex's
// edges. The ends whose kind the file gives are looked up first, in a loop
// of their own, whose lookups do not wait on each other, so that the
// processor keeps many of them under way at once in tables larger than the
// caches; an end that this does not settle (no kind given, no such ID, a
// link to itself) is resolved again, in link order, on the way that says
// what is wrong. The BatchML import's goal is at most 3x a plain parse
// (BM_ImportAgainstParse): 2.79x with this loop, 2.99x (2.93x to 3.07x)
// with every end looked up in link order, 3.14x if the recipe elements are
// not filed in a batch either (BatchmlFile.cpp).
Status ChartGraph::resolveEnds(const ProcedureChart& chart, const std::vector<IdKey>& keys,
                               std::vector<size_t>& ends) {
    ends.assign(chart.ends.size(), kUnresolved);
    for (size_t e = 0; e < ends.size(); ++e) {
        const LinkEnd& end = chart.ends[e];
        if (end.kindGiven) {
            findID(static_cast<size_t>(end.kind), end.id, keys[e], ends[e]);
        }
    }
    const size_t first = m_steps + m_transitions;
    m_outCount.assign(first + chart.links.size(), 0);
    m_inCount.assign(first + chart.links.size(), 0);
    for (size_t i = 0; i < chart.links.size(); ++i) {
        Status status = settleLinkEnds(chart, first + i, keys, ends);
        if (!status.ok()) {
            return status;
        }
    }
    return Status();
}

// Resolves the ends of the link at vertex `self` that the first lookups did
// not settle, and counts the link's edges.
Status ChartGraph::settleLinkEnds(const ProcedureChart& chart, size_t self,
                                  const std::vector<IdKey>& keys, std::vector<size_t>& ends) {
    const ChartLink& link = chart.links[self - m_steps - m_transitions];
    for (size_t e = link.firstEnd; e < link.firstEnd + link.fromCount + link.toCount; ++e) {
        const bool from = e < link.firstEnd + link.fromCount;
        if (ends[e] == kUnresolved || ends[e] == self) {
            Status status = resolve(link, chart.ends[e], keys[e], from, ends[e]);
            if (status.ok() && ends[e] == self) {
                status = Status::failure("link " + quoted(link.id) + " leads to itself");
            }
            if (!status.ok()) {
                return status;
            }
        }
        // Repeats are counted too, so these are upper bounds: if link A names B as a ToID and link
        // B names A as a FromID, the edge from A to B is counted twice, and addEdge stores it
        // once.
        ++(from ? m_outCount[ends[e]] : m_inCount[ends[e]]);
        ++(from ? m_inCount[self] : m_outCount[self]);
    }
    return Status();
}

// Gives each vertex its range of the edge arrays, as counted, and fills them.
void ChartGraph::layOutEdges(const ProcedureChart& chart, const std::vector<size_t>& ends) {
    const size_t first = m_steps + m_transitions;
    const size_t total = m_outCount.size();
    m_outStart.assign(total + 1, 0);
    m_inStart.assign(total + 1, 0);
    // Running sums: out-counts of 2, 0 and 3 give starts 0, 2, 2, 5, so vertex 2 owns entries 2 to
    // 4 and the last value is the array's size.
    for (size_t v = 0; v < total; ++v) {
        m_outStart[v + 1] = m_outStart[v] + m_outCount[v];
        m_inStart[v + 1] = m_inStart[v] + m_inCount[v];
    }
    m_outEdges.assign(m_outStart[total], 0);
    m_inEdges.assign(m_inStart[total], 0);
    // The counts restart at 0 and grow again in addEdge, now as the number of entries in use. A
    // range keeps spare room where repeats were dropped.
    m_outCount.assign(total, 0);
    m_inCount.assign(total, 0);
    size_t next = 0;
    for (size_t i = 0; i < chart.links.size(); ++i) {
        const size_t fromCount = chart.links[i].fromCount;
        const size_t endCount = fromCount + chart.links[i].toCount;
        // `next` runs straight through `ends`, so the ends must lie there in link order, FromIDs
        // before ToIDs, without gaps.
        for (size_t e = 0; e < endCount; ++e, ++next) {
            if (e < fromCount) {
                addEdge(ends[next], first + i);
            } else {
                addEdge(first + i, ends[next]);
            }
        }
    }
}

void ChartGraph::addEdge(size_t tail, size_t head) {
    const size_t* begin = m_outEdges.data() + m_outStart[tail];
    // An end named twice is one edge.
    if (std::find(begin, begin + m_outCount[tail], head) != begin + m_outCount[tail]) {
        return;
    }
    m_outEdges[m_outStart[tail] + m_outCount[tail]++] = head;
    // This side needs no search: the two arrays change together, so an edge missing from one is
    // missing from the other.
    m_inEdges[m_inStart[head] + m_inCount[head]++] = tail;
}

bool ChartGraph::eraseFrom(std::vector<size_t>& edges, size_t start, size_t& count, size_t vertex) {
    const auto begin = edges.begin() + static_cast<std::ptrdiff_t>(start);
    const auto end = begin + static_cast<std::ptrdiff_t>(count);
    const auto found = std::find(begin, end, vertex);
    if (found == end) {
        return false;
    }
    // Closes the gap and keeps the order: 4, 7, 9 without 7 becomes 4, 9 with a count of 2. Other
    // vertices' ranges do not move.
    std::copy(found + 1, end, found);
    --count;
    return true;
}

// An edge that is not there is left alone. One that is must go from both arrays, or in and out
// would disagree.
void ChartGraph::removeEdge(size_t from, size_t to) {
    if (eraseFrom(m_outEdges, m_outStart[from], m_outCount[from], to)) {
        eraseFrom(m_inEdges, m_inStart[to], m_inCount[to], from);
    }
}

void ChartGraph::isolate(size_t vertex) {
    // Taking the last edge leaves eraseFrom nothing to shift in this vertex's own range. The
    // vertex itself keeps its number.
    while (m_outCount[vertex] != 0) {
        removeEdge(vertex, out(vertex)[m_outCount[vertex] - 1]);
    }
    while (m_inCount[vertex] != 0) {
        removeEdge(in(vertex)[m_inCount[vertex] - 1], vertex);
    }
}

}  // namespace zrbatchml
