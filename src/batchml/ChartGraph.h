// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batchml/BatchmlStatus.h"
#include "batchml/IdIndex.h"
#include "batchml/ProcedureChart.h"

namespace zrbatchml {

// The vertices at one end of a vertex's edges, in the order of the file.
class Edges {
  public:
    Edges(const size_t* first, size_t count) : m_first(first), m_count(count) {}
    const size_t* begin() const { return m_first; }
    const size_t* end() const { return m_first + m_count; }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    size_t front() const { return m_first[0]; }
    size_t operator[](size_t i) const { return m_first[i]; }
    std::vector<size_t> copy() const { return std::vector<size_t>(begin(), end()); }

  private:
    const size_t* m_first;
    size_t m_count;
};

// The nodes and links of one chart as a directed graph. Steps, transitions
// and links are all vertices (in that order, each in file order); a link
// runs from each of its FromIDs to itself and from itself to each of its
// ToIDs. Internal to the reading of charts.
class ChartGraph {
  public:
    // Builds the graph of the chart, refusing duplicate IDs and link ends
    // that name nothing. `keys` are the keys of the chart's IDs as its read
    // made them.
    Status build(const ProcedureChart& chart, const ChartIdKeys& keys);

    size_t size() const { return m_outCount.size(); }
    NodeKind kindOf(size_t vertex) const;
    // The index of the vertex among the chart's steps, transitions or links.
    size_t indexInKind(size_t vertex) const;
    std::string_view idOf(size_t vertex) const;
    // "step \"S1\"", "transition \"T2\"", "link \"L3\"".
    std::string nameOf(size_t vertex) const;

    Edges out(size_t vertex) const {
        return {m_outEdges.data() + m_outStart[vertex], m_outCount[vertex]};
    }
    Edges in(size_t vertex) const {
        return {m_inEdges.data() + m_inStart[vertex], m_inCount[vertex]};
    }
    bool linked(size_t vertex) const { return m_outCount[vertex] != 0 || m_inCount[vertex] != 0; }

    // Takes the edge out; nothing happens when there is none.
    void removeEdge(size_t from, size_t to);
    // Takes every edge of the vertex out.
    void isolate(size_t vertex);

  private:
    Status indexIDs(const ChartIdKeys& keys);
    bool findID(size_t kind, std::string_view id, const IdKey& key, size_t& vertex) const;
    Status resolve(const ChartLink& link, const LinkEnd& end, const IdKey& key, bool from,
                   size_t& vertex) const;

    const ProcedureChart* m_chart = nullptr;
    size_t m_steps = 0;
    size_t m_transitions = 0;
    // Each vertex's edges lie in one range of a shared array, so that a
    // chart of any size takes a few allocations: the range starts at
    // m_outStart[v] and holds m_outCount[v] edges (likewise for m_in).
    std::vector<size_t> m_outStart, m_outCount, m_outEdges;
    std::vector<size_t> m_inStart, m_inCount, m_inEdges;

    // What an end that no lookup has settled yet holds.
    static constexpr size_t kUnresolved = static_cast<size_t>(-1);

    Status resolveEnds(const ProcedureChart& chart, const std::vector<IdKey>& keys,
                       std::vector<size_t>& ends);
    Status settleLinkEnds(const ProcedureChart& chart, size_t self, const std::vector<IdKey>& keys,
                          std::vector<size_t>& ends);
    void layOutEdges(const ProcedureChart& chart, const std::vector<size_t>& ends);
    void addEdge(size_t tail, size_t head);
    static bool eraseFrom(std::vector<size_t>& edges, size_t start, size_t& count, size_t vertex);
    // The vertices of each kind by ID.
    IdIndex m_ids[3];
};

}  // namespace zrbatchml
