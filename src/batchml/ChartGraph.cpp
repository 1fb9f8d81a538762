#include "batchml/ChartGraph.h"

#include <algorithm>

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

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

template <typename Element>
void collectIDs(const std::vector<Element>& elements, size_t first,
                std::vector<std::pair<std::string, size_t>>& ids) {
    ids.reserve(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        ids.emplace_back(elements[i].id, first + i);
    }
    std::sort(ids.begin(), ids.end());
}

// The vertex with that ID among the sorted IDs of one kind; false when none.
bool findID(const std::vector<std::pair<std::string, size_t>>& ids, const std::string& id,
            size_t& vertex) {
    const auto found = std::lower_bound(
        ids.begin(), ids.end(), id,
        [](const std::pair<std::string, size_t>& entry, const std::string& key) { return entry.first < key; });
    if (found == ids.end() || found->first != id) {
        return false;
    }
    vertex = found->second;
    return true;
}

}  // namespace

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

const std::string& ChartGraph::idOf(size_t vertex) const {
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

Status ChartGraph::indexIDs(const ProcedureChart& chart) {
    collectIDs(chart.steps, 0, m_sortedIDs[0]);
    collectIDs(chart.transitions, m_steps, m_sortedIDs[1]);
    collectIDs(chart.links, m_steps + m_transitions, m_sortedIDs[2]);
    const char* const plural[] = {"steps", "transitions", "links"};
    for (size_t kind = 0; kind < 3; ++kind) {
        const auto& ids = m_sortedIDs[kind];
        const auto twin = std::adjacent_find(
            ids.begin(), ids.end(),
            [](const auto& left, const auto& right) { return left.first == right.first; });
        if (twin != ids.end()) {
            return Status::failure("two " + std::string(plural[kind]) + " have the ID " +
                                   quoted(twin->first));
        }
    }
    return Status();
}

Status ChartGraph::resolve(const ProcedureChart& chart, const ChartLink& link, const LinkEnd& end,
                           bool from, size_t& vertex) const {
    const char* direction = from ? " comes from " : " leads to ";
    if (end.kindGiven) {
        if (findID(m_sortedIDs[static_cast<size_t>(end.kind)], end.id, vertex)) {
            return Status();
        }
        return Status::failure("link " + quoted(link.id) + direction + kindWord(end.kind) + " " +
                               quoted(end.id) + ", which the chart does not hold");
    }
    size_t matches = 0;
    for (size_t kind = 0; kind < 3; ++kind) {
        size_t found = 0;
        if (findID(m_sortedIDs[kind], end.id, found)) {
            vertex = found;
            ++matches;
        }
    }
    if (matches == 1) {
        return Status();
    }
    (void)chart;
    if (matches == 0) {
        return Status::failure("link " + quoted(link.id) + direction + quoted(end.id) +
                               ", which names nothing in the chart");
    }
    return Status::failure("link " + quoted(link.id) + direction + quoted(end.id) +
                           ", which names more than one kind of node; give its " +
                           (from ? "FromType" : "ToType"));
}

Status ChartGraph::build(const ProcedureChart& chart) {
    m_chart = &chart;
    m_steps = chart.steps.size();
    m_transitions = chart.transitions.size();
    const size_t total = m_steps + m_transitions + chart.links.size();
    m_out.assign(total, {});
    m_in.assign(total, {});
    Status status = indexIDs(chart);
    for (size_t i = 0; status.ok() && i < chart.links.size(); ++i) {
        const ChartLink& link = chart.links[i];
        const size_t self = m_steps + m_transitions + i;
        for (size_t e = 0; status.ok() && e < link.from.size() + link.to.size(); ++e) {
            const bool from = e < link.from.size();
            const LinkEnd& end = from ? link.from[e] : link.to[e - link.from.size()];
            size_t other = 0;
            status = resolve(chart, link, end, from, other);
            if (status.ok() && other == self) {
                status = Status::failure("link " + quoted(link.id) + " leads to itself");
            }
            if (status.ok()) {
                const size_t tail = from ? other : self;
                const size_t head = from ? self : other;
                // An end named twice is one edge.
                if (std::find(m_out[tail].begin(), m_out[tail].end(), head) == m_out[tail].end()) {
                    m_out[tail].push_back(head);
                    m_in[head].push_back(tail);
                }
            }
        }
    }
    return status;
}

void ChartGraph::removeEdge(size_t from, size_t to) {
    auto& outs = m_out[from];
    const auto out = std::find(outs.begin(), outs.end(), to);
    if (out == outs.end()) {
        return;
    }
    outs.erase(out);
    auto& ins = m_in[to];
    ins.erase(std::find(ins.begin(), ins.end(), from));
}

void ChartGraph::isolate(size_t vertex) {
    while (!m_out[vertex].empty()) {
        removeEdge(vertex, m_out[vertex].back());
    }
    while (!m_in[vertex].empty()) {
        removeEdge(m_in[vertex].back(), vertex);
    }
}

}  // namespace zrbatchml
