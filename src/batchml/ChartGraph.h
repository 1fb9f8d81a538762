#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "batchml/BatchmlStatus.h"
#include "batchml/ProcedureChart.h"

namespace zrbatchml {

// The nodes and links of one chart as a directed graph. Steps, transitions
// and links are all vertices (in that order, each in file order); a link
// runs from each of its FromIDs to itself and from itself to each of its
// ToIDs. Internal to the reading of charts.
class ChartGraph {
  public:
    // Builds the graph of the chart, refusing duplicate IDs and link ends
    // that name nothing.
    Status build(const ProcedureChart& chart);

    size_t size() const { return m_out.size(); }
    NodeKind kindOf(size_t vertex) const;
    // The index of the vertex among the chart's steps, transitions or links.
    size_t indexInKind(size_t vertex) const;
    const std::string& idOf(size_t vertex) const;
    // "step \"S1\"", "transition \"T2\"", "link \"L3\"".
    std::string nameOf(size_t vertex) const;

    const std::vector<size_t>& out(size_t vertex) const { return m_out[vertex]; }
    const std::vector<size_t>& in(size_t vertex) const { return m_in[vertex]; }
    bool linked(size_t vertex) const { return !m_out[vertex].empty() || !m_in[vertex].empty(); }

    // Takes the edge out; nothing happens when there is none.
    void removeEdge(size_t from, size_t to);
    // Takes every edge of the vertex out.
    void isolate(size_t vertex);

  private:
    Status indexIDs(const ProcedureChart& chart);
    Status resolve(const ProcedureChart& chart, const ChartLink& link, const LinkEnd& end,
                   bool from, size_t& vertex) const;

    const ProcedureChart* m_chart = nullptr;
    size_t m_steps = 0;
    size_t m_transitions = 0;
    std::vector<std::vector<size_t>> m_out;
    std::vector<std::vector<size_t>> m_in;
    std::vector<std::pair<std::string, size_t>> m_sortedIDs[3];
};

}  // namespace zrbatchml
