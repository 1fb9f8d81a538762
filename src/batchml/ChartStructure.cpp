// SPDX-License-Identifier: Apache-2.0
#include "batchml/ChartStructure.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "batchml/ChartGraph.h"
#include "batchml/ChartWords.h"

namespace zrbatchml {

namespace {

enum class BlockKind { Parallel, Or, Unknown };

// The block kind a link type names for one direction ("Divergent" or
// "Convergent"); Unknown for a control link or no type.
BlockKind kindOfLinkType(std::string_view type, const char* direction) {
    const bool divergent = direction[0] == 'D';
    if (sameWord(type, divergent ? "ParallelDivergent" : "ParallelConvergent")) {
        return BlockKind::Parallel;
    }
    return sameWord(type, divergent ? "SerialDivergent" : "SerialConvergent") ? BlockKind::Or
                                                                              : BlockKind::Unknown;
}

// Names in a list: "a", "a and b", "a, b and c"; at most five, then "...".
std::string listOf(const std::vector<std::string>& names) {
    std::string text;
    const size_t shown = std::min<size_t>(names.size(), 5);
    for (size_t i = 0; i < shown; ++i) {
        text += (i == 0 ? "" : i + 1 == shown && shown == names.size() ? " and " : ", ") + names[i];
    }
    if (shown < names.size()) {
        text += " and " + std::to_string(names.size() - shown) + " more";
    }
    return text;
}

// An open block of the walk: its fork, its branches and the join they meet at.
struct OpenBlock {
    size_t fork;
    BlockKind kind;
    std::vector<size_t> branches;  // the first vertex of each branch
    size_t nextBranch = 1;
    bool joinFound = false;
    size_t join = 0;
};

class ChartStructureReader {
  public:
    ChartStructureReader(const BatchmlFile& file, size_t chartIndex, bool dropLoops)
        : m_file(file),
          m_chartIndex(chartIndex),
          m_chart(file.charts()[chartIndex]),
          m_dropLoops(dropLoops) {}

    Status read(ChartReading& out) {
        // Every chart of a file that read has the keys its read made.
        const ChartIdKeys* keys = idKeysOf(m_file, m_chartIndex);
        Status status = keys != nullptr ? m_graph.build(m_chart, *keys)
                                        : Status::failure("its IDs were not read with it");
        classifyLinks();
        if (status.ok()) {
            status = prepare();
        }
        if (status.ok() && m_hasStart) {
            status = walk();
        }
        if (!status.ok()) {
            return Status::failure("chart " + quoted(m_chart.id) + ": " + status.message());
        }
        noteUnusedConditions();
        noteUndeclaredElements();
        out.rows = std::move(m_rows);
        out.notes = std::move(m_notes);
        return Status();
    }

  private:
    // Every check and repair before the walk: ends left open, nodes linked
    // to nothing, the start, loops and nodes that cannot be reached.
    Status prepare() {
        leaveOutHalfLinks();
        Status status = checkLinkedNodes();
        if (status.ok() && m_hasStart && !m_unlinked) {
            status = findStart();
        }
        if (status.ok() && m_hasStart && !m_unlinked) {
            status = handleLoops();
        }
        return status;
    }

    void leaveOutHalfLinks() {
        for (size_t v = 0; v < m_graph.size(); ++v) {
            if (m_graph.kindOf(v) != NodeKind::Link) {
                continue;
            }
            const bool noFrom = m_graph.in(v).empty();
            const bool noTo = m_graph.out(v).empty();
            if (noFrom || noTo) {
                m_notes.push_back(m_graph.nameOf(v) + " has no " +
                                  (noFrom && noTo ? "FromID and no ToID"
                                   : noFrom       ? "FromID"
                                                  : "ToID") +
                                  "; left out");
                m_graph.isolate(v);
            }
        }
    }

    Status checkLinkedNodes() {
        bool anyEdge = false;
        for (size_t v = 0; v < m_graph.size(); ++v) {
            anyEdge = anyEdge || m_graph.linked(v);
        }
        const size_t steps = m_chart.steps.size();
        if (!anyEdge) {
            if (steps > 1) {
                return Status::failure("the chart has " + std::to_string(steps) +
                                       " steps and no links between them");
            }
            m_hasStart = steps == 1;
            m_unlinked = true;
            m_start = 0;
            noteUnlinkedTransitions();
            return Status();
        }
        for (size_t v = 0; v < steps; ++v) {
            if (!m_graph.linked(v)) {
                return Status::failure(m_graph.nameOf(v) + " is linked to nothing");
            }
        }
        noteUnlinkedTransitions();
        m_hasStart = true;
        return Status();
    }

    void noteUnlinkedTransitions() {
        for (size_t t = 0; t < m_chart.transitions.size(); ++t) {
            const size_t v = m_chart.steps.size() + t;
            if (!m_graph.linked(v)) {
                m_notes.push_back(m_graph.nameOf(v) + " is linked to nothing; left out");
                m_conditionUsed.push_back(v);
            }
        }
    }

    Status findStart() {
        std::vector<size_t> starts;
        for (size_t v = 0; v < m_graph.size(); ++v) {
            if (m_graph.in(v).empty() && !m_graph.out(v).empty()) {
                starts.push_back(v);
            }
        }
        if (starts.size() > 1) {
            std::vector<size_t> shown(starts.begin(), starts.end());
            return Status::failure("the chart has more than one start: " + namesOf(shown));
        }
        if (starts.size() == 1) {
            m_start = starts.front();
            return Status();
        }
        // Every node has a link into it: the chart is a loop; the walk
        // starts at its first linked step, and the loop is found below.
        m_start = 0;
        while (m_start < m_graph.size() && !m_graph.linked(m_start)) {
            ++m_start;
        }
        return Status();
    }

    std::string namesOf(const std::vector<size_t>& vertices) const {
        std::vector<std::string> names;
        names.reserve(vertices.size());
        for (size_t v : vertices) {
            names.push_back(m_graph.nameOf(v));
        }
        return listOf(names);
    }

    // A depth-first search from the start: every edge to a node still on
    // the search's path runs back to an earlier node. Unreached steps are
    // refused, other unreached nodes left out.
    Status handleLoops() {
        std::vector<unsigned char> state(m_graph.size(), 0);  // 0 new, 1 on path, 2 done
        std::vector<std::pair<size_t, size_t>> path{{m_start, 0}};
        std::vector<std::pair<size_t, size_t>> backEdges;
        state[m_start] = 1;
        while (!path.empty()) {
            auto& [vertex, next] = path.back();
            if (next == m_graph.out(vertex).size()) {
                state[vertex] = 2;
                path.pop_back();
                continue;
            }
            const size_t head = m_graph.out(vertex)[next++];
            if (state[head] == 1) {
                backEdges.emplace_back(vertex, head);
            } else if (state[head] == 0) {
                state[head] = 1;
                path.emplace_back(head, 0);
            }
        }
        for (size_t v = 0; v < m_graph.size(); ++v) {
            if (state[v] == 0 && m_graph.linked(v)) {
                if (m_graph.kindOf(v) == NodeKind::Step) {
                    return Status::failure(m_graph.nameOf(v) +
                                           " cannot be reached from the start of the chart, " +
                                           m_graph.nameOf(m_start));
                }
                m_notes.push_back(m_graph.nameOf(v) +
                                  " cannot be reached from the start of the chart; left out");
                m_graph.isolate(v);
            }
        }
        for (const auto& [tail, head] : backEdges) {
            const std::string loop = loopText(tail, head);
            if (!m_dropLoops) {
                return Status::failure(loop +
                                       ": the rows cannot say a loop (the drop-loops option "
                                       "leaves such links out)");
            }
            m_notes.push_back("left out the loop: " + loop);
            dropEdge(tail, head);
        }
        return Status();
    }

    std::string loopText(size_t tail, size_t head) const {
        if (m_graph.kindOf(tail) == NodeKind::Link) {
            return m_graph.nameOf(tail) + " leads back to " + m_graph.nameOf(head);
        }
        return m_graph.nameOf(tail) + " leads back into " + m_graph.nameOf(head);
    }

    // Takes the edge out, and with it every transition and link that then
    // leads nowhere, so that the branch that only looped goes as well.
    void dropEdge(size_t tail, size_t head) {
        m_graph.removeEdge(tail, head);
        std::vector<size_t> pending{tail};
        while (!pending.empty()) {
            const size_t v = pending.back();
            pending.pop_back();
            if (m_graph.kindOf(v) == NodeKind::Step || !m_graph.out(v).empty() ||
                !m_graph.linked(v)) {
                continue;
            }
            const std::vector<size_t> before = m_graph.in(v).copy();
            m_graph.isolate(v);
            m_conditionUsed.push_back(v);
            pending.insert(pending.end(), before.begin(), before.end());
        }
    }

    // Follows links that only pass through, forward or backward.
    size_t throughForward(size_t v) const {
        while (m_graph.kindOf(v) == NodeKind::Link && m_graph.in(v).size() == 1 &&
               m_graph.out(v).size() == 1) {
            v = m_graph.out(v).front();
        }
        return v;
    }
    size_t throughBackward(size_t v) const {
        while (m_graph.kindOf(v) == NodeKind::Link && m_graph.in(v).size() == 1 &&
               m_graph.out(v).size() == 1) {
            v = m_graph.in(v).front();
        }
        return v;
    }

    // The block kind each link's type names, as a fork and as a join, read
    // once for the whole walk.
    void classifyLinks() {
        m_forkKinds.reserve(m_chart.links.size());
        m_joinKinds.reserve(m_chart.links.size());
        for (const ChartLink& link : m_chart.links) {
            m_forkKinds.push_back(kindOfLinkType(link.type, "Divergent"));
            m_joinKinds.push_back(kindOfLinkType(link.type, "Convergent"));
        }
    }

    BlockKind linkKind(size_t v, const char* direction) const {
        const size_t index = m_graph.indexInKind(v);
        return direction[0] == 'D' ? m_forkKinds[index] : m_joinKinds[index];
    }

    // The kind a link type gives the vertex, or the links right next to it,
    // all of one kind.
    BlockKind typedKind(size_t v, const Edges& neighbours, const char* direction) const {
        if (m_graph.kindOf(v) == NodeKind::Link) {
            return linkKind(v, direction);
        }
        BlockKind kind = BlockKind::Unknown;
        for (size_t i = 0; i < neighbours.size(); ++i) {
            const size_t n = neighbours[i];
            const BlockKind each =
                m_graph.kindOf(n) == NodeKind::Link ? linkKind(n, direction) : BlockKind::Unknown;
            if (each == BlockKind::Unknown || (i > 0 && each != kind)) {
                return BlockKind::Unknown;
            }
            kind = each;
        }
        return kind;
    }

    // The two ends of a block: the fork its branches leave, the join they
    // come to. What tells a parallel block from a selection at one end is
    // told at the other the same way, with the edges taken the other way.
    enum class BlockEnd { Fork, Join };

    Edges branchEdges(size_t v, BlockEnd end) const {
        return end == BlockEnd::Fork ? m_graph.out(v) : m_graph.in(v);
    }
    Edges stemEdges(size_t v, BlockEnd end) const {
        return end == BlockEnd::Fork ? m_graph.in(v) : m_graph.out(v);
    }
    size_t throughStem(size_t v, BlockEnd end) const {
        return end == BlockEnd::Fork ? throughBackward(v) : throughForward(v);
    }
    size_t throughBranch(size_t v, BlockEnd end) const {
        return end == BlockEnd::Fork ? throughForward(v) : throughBackward(v);
    }

    std::string undecidedEnd(size_t stem, const std::vector<size_t>& branches, BlockEnd end) const {
        if (end == BlockEnd::Fork) {
            return m_graph.nameOf(stem) + " leads straight to " + namesOf(branches) +
                   ": a parallel fork cannot be told from a selection (a parallel fork leaves a "
                   "transition; a selection has a transition at the head of each branch)";
        }
        return namesOf(branches) + " lead straight to " + m_graph.nameOf(stem) +
               ": a parallel join cannot be told from the end of a selection";
    }

    // The kind of block that opens (a fork) or closes (a join) at the vertex:
    // the one its link types name; else a parallel block when a transition
    // stands on its stem, a selection when a step does and a transition
    // heads each branch.
    Status blockKindAt(size_t v, BlockEnd end, BlockKind& kind) const {
        kind =
            typedKind(v, branchEdges(v, end), end == BlockEnd::Fork ? "Divergent" : "Convergent");
        if (kind != BlockKind::Unknown) {
            return Status();
        }
        size_t stem = v;
        if (m_graph.kindOf(v) == NodeKind::Link) {
            if (stemEdges(v, end).size() != 1) {
                return Status::failure(
                    m_graph.nameOf(v) +
                    " joins and divides at once, with no LinkType that says how");
            }
            stem = throughStem(stemEdges(v, end).front(), end);
        }
        if (m_graph.kindOf(stem) == NodeKind::Transition) {
            kind = BlockKind::Parallel;
            return Status();
        }
        std::vector<size_t> branches;
        bool allTransitions = m_graph.kindOf(stem) == NodeKind::Step;
        for (size_t n : branchEdges(v, end)) {
            branches.push_back(throughBranch(n, end));
            allTransitions =
                allTransitions && m_graph.kindOf(branches.back()) == NodeKind::Transition;
        }
        if (allTransitions) {
            kind = BlockKind::Or;
            return Status();
        }
        return Status::failure(undecidedEnd(stem, branches, end));
    }

    static const char* kindName(BlockKind kind) {
        return kind == BlockKind::Parallel ? "parallel fork" : "selection";
    }

    std::string forkName(const OpenBlock& block) const {
        return "the " + std::string(kindName(block.kind)) + " at " + m_graph.nameOf(block.fork);
    }

    // A divergent or convergent link opens or closes a block even with a
    // single branch.
    bool isTypedLink(size_t v, const char* direction) const {
        return m_graph.kindOf(v) == NodeKind::Link && linkKind(v, direction) != BlockKind::Unknown;
    }

    // A typed link that is one of several leaving a step or transition (or
    // entering one) is a branch of the fork at that node, not a fork of its
    // own; between links, each typed link is a fork or join of its own.
    bool isOwnFork(size_t v) const {
        if (!isTypedLink(v, "Divergent")) {
            return false;
        }
        const Edges ins = m_graph.in(v);
        return ins.size() != 1 || m_graph.kindOf(ins.front()) == NodeKind::Link ||
               m_graph.out(ins.front()).size() == 1;
    }

    bool isJoin(size_t v) const {
        if (m_graph.in(v).size() > 1) {
            return true;
        }
        if (!isTypedLink(v, "Convergent")) {
            return false;
        }
        const Edges outs = m_graph.out(v);
        return outs.size() != 1 || m_graph.kindOf(outs.front()) == NodeKind::Link ||
               m_graph.in(outs.front()).size() == 1;
    }

    // A divergent link that leads straight, and only, to a convergent link
    // that only it leads to is a block with no branch; an empty branch has a
    // link of its own between them.
    bool isBranchless(size_t v) const {
        if (!isTypedLink(v, "Divergent") || m_graph.out(v).size() != 1) {
            return false;
        }
        const size_t join = m_graph.out(v).front();
        return isTypedLink(join, "Convergent") && m_graph.in(join).size() == 1;
    }

    // The walk: one pass along the links from the start, with the open
    // blocks on a stack of their own.
    Status walk() {
        m_visited.assign(m_graph.size(), false);
        m_stepElements = m_file.stepElements(m_chartIndex);
        // A first guess at the number of rows, so that the rows of a large
        // chart are seldom moved while it is walked.
        m_rows.reserve(m_chart.steps.size() + m_chart.links.size());
        size_t v = m_start;
        bool joinDone = false;
        while (true) {
            if (!joinDone && isJoin(v)) {
                bool continueAtJoin = false;
                Status status = arriveAtJoin(v, continueAtJoin);
                if (!status.ok()) {
                    return status;
                }
                joinDone = continueAtJoin;
                continue;
            }
            joinDone = false;
            if (m_visited[v]) {
                return Status::failure(m_graph.nameOf(v) + " is reached twice: branches cross");
            }
            m_visited[v] = true;
            addItem(v);
            const Edges outs = m_graph.out(v);
            if (outs.empty()) {
                if (m_blocks.empty()) {
                    return Status();
                }
                const OpenBlock& block = m_blocks.back();
                return Status::failure(forkName(block) + " has no join: its branch from " +
                                       m_graph.nameOf(block.branches[block.nextBranch - 1]) +
                                       " ends at " + m_graph.nameOf(v));
            }
            if (outs.size() == 1 && !isOwnFork(v)) {
                v = outs.front();
                continue;
            }
            Status status = openBlock(v);
            if (!status.ok()) {
                return status;
            }
            if (m_branchless) {
                // A block with no branch: the walk goes on after its join.
                v = m_graph.out(v).front();
                joinDone = true;
                continue;
            }
            v = m_blocks.back().branches.front();
        }
    }

    Status openBlock(size_t v) {
        BlockKind kind = BlockKind::Unknown;
        Status status = blockKindAt(v, BlockEnd::Fork, kind);
        if (!status.ok()) {
            return status;
        }
        OpenBlock block{v, kind, m_graph.out(v).copy()};
        m_branchless = isBranchless(v);
        StructureRow start;
        start.kind =
            kind == BlockKind::Parallel ? StructureKind::StartParallel : StructureKind::StartOr;
        if (m_graph.kindOf(v) != NodeKind::Step) {
            start.sourceID = m_graph.idOf(v);
            start.description = ownDescription(v);
        }
        m_rows.push_back(start);
        if (m_branchless) {
            StructureRow end;
            end.kind =
                kind == BlockKind::Parallel ? StructureKind::EndParallel : StructureKind::EndOr;
            m_rows.push_back(end);
            return Status();
        }
        if (kind == BlockKind::Parallel) {
            m_rows.push_back(seriesRow());
        }
        takeBranchCondition(block.branches.front(), kind);
        m_blocks.push_back(std::move(block));
        return Status();
    }

    StructureRow seriesRow() const {
        StructureRow row;
        row.kind = StructureKind::Series;
        return row;
    }

    // At a node with several links into it: a branch of the innermost open
    // block ends there. Then the next branch is walked, or, when every
    // branch has come, the block closes and the walk goes on from the join.
    Status arriveAtJoin(size_t& v, bool& continueAtJoin) {
        if (m_blocks.empty()) {
            return Status::failure(m_graph.nameOf(v) + " joins branches that no fork opened");
        }
        OpenBlock& block = m_blocks.back();
        if (block.joinFound && block.join != v) {
            return Status::failure("the branches of " + forkName(block) + " end at " +
                                   m_graph.nameOf(block.join) + " and at " + m_graph.nameOf(v) +
                                   ": branches cross instead of nesting");
        }
        block.joinFound = true;
        block.join = v;
        if (block.nextBranch < block.branches.size()) {
            m_rows.push_back(seriesRow());
            v = block.branches[block.nextBranch++];
            takeBranchCondition(v, block.kind);
            continueAtJoin = false;
            return Status();
        }
        return closeBlock(v, continueAtJoin);
    }

    Status closeBlock(size_t v, bool& continueAtJoin) {
        const OpenBlock& block = m_blocks.back();
        if (m_graph.in(v).size() != block.branches.size()) {
            return Status::failure(m_graph.nameOf(v) + " joins " +
                                   std::to_string(m_graph.in(v).size()) + " branches, but " +
                                   std::to_string(block.branches.size()) + " leave " +
                                   forkName(block) + ": branches cross instead of nesting");
        }
        BlockKind kind = BlockKind::Unknown;
        Status status = blockKindAt(v, BlockEnd::Join, kind);
        if (!status.ok()) {
            return status;
        }
        if (kind != block.kind) {
            return Status::failure(
                forkName(block) + " is closed by a " +
                (kind == BlockKind::Parallel ? "parallel join" : "selection join") + " at " +
                m_graph.nameOf(v));
        }
        StructureRow end;
        end.kind = kind == BlockKind::Parallel ? StructureKind::EndParallel : StructureKind::EndOr;
        m_rows.push_back(end);
        m_blocks.pop_back();
        continueAtJoin = true;
        return Status();
    }

    // A selection's branch takes the condition of its first transition into
    // the row that opens it ("Start Or" or "Series").
    void takeBranchCondition(size_t branchStart, BlockKind kind) {
        if (kind != BlockKind::Or) {
            return;
        }
        const size_t head = throughForward(branchStart);
        if (m_graph.kindOf(head) != NodeKind::Transition) {
            return;
        }
        const ChartTransition& transition = m_chart.transitions[m_graph.indexInKind(head)];
        const std::string_view text =
            transition.condition.empty() ? transition.description : transition.condition;
        if (!text.empty()) {
            m_rows.back().description = text;
        }
        m_conditionUsed.push_back(head);
    }

    std::string_view ownDescription(size_t v) const {
        const size_t index = m_graph.indexInKind(v);
        switch (m_graph.kindOf(v)) {
            case NodeKind::Step:
                return m_chart.steps[index].description;
            case NodeKind::Transition:
                return m_chart.transitions[index].description;
            case NodeKind::Link:
                break;
        }
        return m_chart.links[index].description;
    }

    void addItem(size_t v) {
        if (m_graph.kindOf(v) != NodeKind::Step) {
            return;
        }
        const ChartStep& step = m_chart.steps[m_graph.indexInKind(v)];
        const RecipeElementInfo* element = m_stepElements[m_graph.indexInKind(v)];
        if (element == nullptr && !step.elementID.empty()) {
            m_undeclared.push_back(quoted(step.elementID));
        }
        StructureRow row;
        if (element != nullptr) {
            if (sameWord(element->type, "Begin") || sameWord(element->type, "End")) {
                return;
            }
            row.elementType = element->type;
            row.elementChart = element->chart;
        }
        row.sourceID = step.id;
        row.description = !step.description.empty() ? step.description
                          : element != nullptr      ? element->description
                                                    : std::string_view();
        m_rows.push_back(row);
    }

    void noteUnusedConditions() {
        std::sort(m_conditionUsed.begin(), m_conditionUsed.end());
        std::vector<std::string> unused;
        for (size_t t = 0; t < m_chart.transitions.size(); ++t) {
            const size_t v = m_chart.steps.size() + t;
            if (!m_chart.transitions[t].condition.empty() &&
                !std::binary_search(m_conditionUsed.begin(), m_conditionUsed.end(), v)) {
                unused.push_back(quoted(m_chart.transitions[t].id));
            }
        }
        if (!unused.empty()) {
            m_notes.push_back("the rows have no place for the condition of transition" +
                              std::string(unused.size() == 1 ? " " : "s ") + listOf(unused) +
                              ", which only a selection's branch carries; left out");
        }
    }

    void noteUndeclaredElements() {
        if (m_undeclared.empty()) {
            return;
        }
        std::sort(m_undeclared.begin(), m_undeclared.end());
        m_undeclared.erase(std::unique(m_undeclared.begin(), m_undeclared.end()),
                           m_undeclared.end());
        m_notes.push_back("the recipe declares no recipe element " + listOf(m_undeclared) +
                          "; steps that call one are read as operations");
    }

    const BatchmlFile& m_file;
    size_t m_chartIndex;
    const ProcedureChart& m_chart;
    // The element each step calls, or null.
    std::vector<const RecipeElementInfo*> m_stepElements;
    bool m_dropLoops;
    ChartGraph m_graph;
    bool m_hasStart = false;
    bool m_unlinked = false;    // no link at all: at most one step
    bool m_branchless = false;  // the block opened last has no branch
    size_t m_start = 0;
    std::vector<bool> m_visited;
    std::vector<OpenBlock> m_blocks;
    std::vector<StructureRow> m_rows;
    std::vector<std::string> m_notes;
    std::vector<size_t> m_conditionUsed;
    std::vector<std::string> m_undeclared;
    std::vector<BlockKind> m_forkKinds;
    std::vector<BlockKind> m_joinKinds;
};

}  // namespace

Status readChartStructure(const BatchmlFile& file, size_t chartIndex, bool dropLoops,
                          ChartReading& out) {
    out = ChartReading();
    if (chartIndex >= file.charts().size()) {
        return Status::failure("the file has no chart " + std::to_string(chartIndex + 1));
    }
    return ChartStructureReader(file, chartIndex, dropLoops).read(out);
}

}  // namespace zrbatchml
