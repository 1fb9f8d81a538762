// SPDX-License-Identifier: Apache-2.0
#include "verify/StateSpace.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zrverify {

namespace {

// "a", "a and b", "a, b and c"
std::string listOf(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return text;
}

// The states of a safe net: each a sorted list of the places that hold a
// token, all of them in one array, found again through an open-addressing
// table of state numbers. A state holds 4 bytes a token, 8 for where its
// tokens start, 8 for its way back (the state before and the transition),
// at most 8 in the table and, when completion is asked, 4 an edge out and 4
// an edge in: docs/verify.md gives what that comes to.
class StateSpace {
  public:
    // Needs maxStates of at least 1, or the initial state itself is kept out. The table and the
    // leading 0 in m_starts must be in place before addCandidate runs, and kEmpty as parent marks
    // state 0 as the root.
    StateSpace(const ChartNet& net, size_t initial, size_t maxStates)
        : m_net(net),
          m_maxStates(maxStates),
          m_finals(net.finalPlaces()),
          m_marked(net.places().size(), 0),
          m_placeReached(net.places().size(), 0),
          m_transitionFired(net.transitions().size(), 0) {
        m_result.maxStates = maxStates;
        m_result.hasFinalStep = !m_finals.empty();
        m_table.assign(1024, kEmpty);
        m_starts.push_back(0);
        m_candidate.push_back(static_cast<uint32_t>(initial));
        addCandidate(kEmpty, kEmpty);
    }

    VerifyResult explore() {
        // State numbers double as the queue: states are numbered as they are found and explored in
        // that order, so the search is breadth-first, and the bound grows while the loop runs.
        for (uint32_t state = 0; state < stateCount() && !m_stopped; ++state) {
            exploreState(state);
            if (m_result.hasFinalStep) {
                // Closes the edge range of the state just explored. Its edges lie from
                // m_edgeStarts[state] to m_edgeStarts[state + 1].
                m_edgeStarts.push_back(m_edges.size());
            }
        }
        // Counts the states stored, which after an early stop includes some found but not yet
        // explored.
        m_result.statesExplored = stateCount();
        m_result.explorationComplete = !m_stopped;
        // These checks conclude from what was not seen, so they hold only once every reachable
        // state has been explored.
        if (!m_stopped) {
            findDeadElements();
            if (m_result.hasFinalStep) {
                findStatesThatCannotComplete();
            }
        }
        // A finding outweighs an early stop: a deadlock seen before the limit already proves the
        // net not sound, while a stop with no finding leaves the question open.
        m_result.verdict = !m_result.findings.empty() ? Verdict::NotSound
                           : m_stopped                ? Verdict::NotDecided
                                                      : Verdict::Sound;
        return m_result;
    }

  private:
    // Stands for a free table slot, for the missing parent of state 0, and for the result of a
    // candidate the limit keeps out.
    static constexpr uint32_t kEmpty = UINT32_MAX;

    uint32_t stateCount() const { return static_cast<uint32_t>(m_starts.size() - 1); }
    // Points into m_tokens, so adding a state may invalidate it.
    const uint32_t* tokensOf(uint32_t state) const { return m_tokens.data() + m_starts[state]; }
    size_t sizeOf(uint32_t state) const { return m_starts[state + 1] - m_starts[state]; }

    // The result depends on the order of the tokens, so equal states hash alike only because they
    // are kept sorted. The last shift mixes high bits into the low ones, the part the table mask
    // keeps.
    static uint64_t hashOf(const uint32_t* tokens, size_t count) {
        uint64_t hash = 1469598103934665603ULL;
        for (size_t i = 0; i < count; ++i) {
            hash = (hash ^ tokens[i]) * 1099511628211ULL;
        }
        return hash ^ (hash >> 29);
    }

    bool sameAsCandidate(uint32_t state) const {
        // The sizes are compared first, so std::equal cannot run on into the tokens of the next
        // state.
        return sizeOf(state) == m_candidate.size() &&
               std::equal(m_candidate.begin(), m_candidate.end(), tokensOf(state));
    }

    void grow() {
        std::vector<uint32_t> old(m_table.size() * 2, kEmpty);
        // After the swap `old` holds the former slots and m_table the empty doubled ones, so the
        // mask below is that of the new size.
        old.swap(m_table);
        const size_t mask = m_table.size() - 1;
        for (uint32_t state : old) {
            if (state == kEmpty) {
                continue;
            }
            // Stored states are distinct, so each goes in the first free slot with no comparison.
            size_t slot = hashOf(tokensOf(state), sizeOf(state)) & mask;
            while (m_table[slot] != kEmpty) {
                slot = (slot + 1) & mask;
            }
            m_table[slot] = state;
        }
    }

    // The number of the state `m_candidate` holds, added as new (reached by
    // `via` from `parent`) when it is not yet known; kEmpty when the limit
    // keeps it out.
    uint32_t addCandidate(uint32_t parent, uint32_t via) {
        // Masking replaces a modulo because the table size is a power of two: it starts at 1024
        // and only doubles.
        const size_t mask = m_table.size() - 1;
        size_t slot = hashOf(m_candidate.data(), m_candidate.size()) & mask;
        // Linear probing ends because growth keeps at least half of the slots free.
        for (; m_table[slot] != kEmpty; slot = (slot + 1) & mask) {
            if (sameAsCandidate(m_table[slot])) {
                return m_table[slot];
            }
        }
        // Tested after the lookup, so at the limit a transition back to a known state still gets
        // its number. With a limit of 3 and three states stored, a fourth distinct state stops the
        // exploration.
        if (stateCount() >= m_maxStates) {
            m_stopped = true;
            return kEmpty;
        }
        // Taken before m_starts grows, since that growth is what raises stateCount().
        const uint32_t state = stateCount();
        m_table[slot] = state;
        m_tokens.insert(m_tokens.end(), m_candidate.begin(), m_candidate.end());
        m_starts.push_back(m_tokens.size());
        m_parent.push_back(parent);
        m_via.push_back(via);
        // Comes after the state is stored, because grow() rehashes it with the rest. With 1024
        // slots, the 513th state gives 1026 > 1024 and doubles the table.
        if (2 * static_cast<size_t>(stateCount()) > m_table.size()) {
            grow();
        }
        return state;
    }

    // Reads m_marked, so it answers for the state that exploreState is working on.
    bool enabledNow(size_t t) const {
        const NetTransition& transition = m_net.transitions()[t];
        return std::all_of(transition.inputs.begin(), transition.inputs.end(),
                           [this](size_t p) { return m_marked[p] != 0; });
    }

    void exploreState(uint32_t state) {
        // A copy, because fire() may append to m_tokens and move the array while this loop is
        // still reading the state.
        const std::vector<uint32_t> tokens(tokensOf(state), tokensOf(state) + sizeOf(state));
        for (uint32_t p : tokens) {
            m_marked[p] = 1;
            m_placeReached[p] = 1;
        }
        checkCompletion(state, tokens);
        bool anyEnabled = false;
        for (uint32_t p : tokens) {
            for (size_t t : m_net.places()[p].outputs) {
                // Each enabled transition once: from its first input.
                if (m_stopped || m_net.transitions()[t].inputs.front() != p || !enabledNow(t)) {
                    continue;
                }
                // Set before firing, so a transition whose result is unsafe or beyond the limit
                // still shows that the state is not dead.
                anyEnabled = true;
                fire(state, tokens, t);
            }
        }
        if (!anyEnabled && !m_stopped) {
            // Must run before the marks are cleared, since addWaits reads m_marked to find the
            // empty inputs.
            noteDeadState(state, tokens);
        }
        // Leaves m_marked all zero for the next state; clearing just these places costs a step per
        // token, not per place in the net.
        for (uint32_t p : tokens) {
            m_marked[p] = 0;
        }
    }

    void fire(uint32_t state, const std::vector<uint32_t>& tokens, size_t t) {
        m_transitionFired[t] = 1;
        const NetTransition& transition = m_net.transitions()[t];
        // An output that already holds a token would get a second one, unless the transition also
        // takes that token away. With tokens {2, 5} and input 2, output 5 is unsafe but output 2
        // is not. The search relies on the inputs being sorted.
        for (size_t p : transition.outputs) {
            if (m_marked[p] != 0 &&
                !std::binary_search(transition.inputs.begin(), transition.inputs.end(), p)) {
                noteUnsafe(state, t, p);
                return;
            }
        }
        // Builds the next state as the tokens not consumed plus the outputs: tokens {1, 4} with
        // input 4 and outputs 2 and 3 give {1, 2, 3}.
        m_candidate.clear();
        for (uint32_t p : tokens) {
            if (!std::binary_search(transition.inputs.begin(), transition.inputs.end(), p)) {
                m_candidate.push_back(p);
            }
        }
        for (size_t p : transition.outputs) {
            m_candidate.push_back(static_cast<uint32_t>(p));
        }
        // Gives each set of places one form, whichever transitions led to it, as hashing and
        // comparing require.
        std::sort(m_candidate.begin(), m_candidate.end());
        const uint32_t next = addCandidate(state, static_cast<uint32_t>(t));
        // Edges to known states are recorded too, since they are what shows the loops. They are
        // needed just for the check that a final step can be reached.
        if (next != kEmpty && m_result.hasFinalStep) {
            m_edges.push_back(next);
        }
    }

    bool isFinal(size_t place) const {
        // Relies on finalPlaces() giving the places in ascending order.
        return std::binary_search(m_finals.begin(), m_finals.end(), place);
    }

    // Completed: one token, in a final place.
    bool completed(const std::vector<uint32_t>& tokens) const {
        return tokens.size() == 1 && isFinal(tokens[0]);
    }

    // The witness of a state: the run from the start to it.
    VerifyFinding witnessOf(uint32_t state) const {
        VerifyFinding finding;
        // A parent is stored before its child, so the numbers fall at each step and the walk ends
        // at state 0, whose run is empty. The transitions come out last first, hence the reversal.
        for (uint32_t at = state; m_parent[at] != kEmpty; at = m_parent[at]) {
            finding.runTransitions.push_back(m_via[at]);
        }
        std::reverse(finding.runTransitions.begin(), finding.runTransitions.end());
        for (size_t t : finding.runTransitions) {
            finding.run.push_back(m_net.transitions()[t].id);
        }
        for (size_t i = 0; i < sizeOf(state); ++i) {
            finding.statePlaces.push_back(tokensOf(state)[i]);
        }
        return finding;
    }

    // Derives the place ids from statePlaces, so call it after the last change to that list. A
    // place listed twice gives its id twice.
    void setState(VerifyFinding& finding) const {
        finding.state.clear();
        for (size_t p : finding.statePlaces) {
            finding.state.push_back(m_net.places()[p].id);
        }
    }

    std::vector<std::string> placeNames(const std::vector<uint32_t>& places) const {
        std::vector<std::string> names;
        names.reserve(places.size());
        for (uint32_t p : places) {
            names.push_back(m_net.placeName(p));
        }
        return names;
    }

    void checkCompletion(uint32_t state, const std::vector<uint32_t>& tokens) {
        // Reports the first such state found; a lone token in a final place is a proper
        // completion.
        if (m_improperFound || tokens.size() < 2) {
            return;
        }
        // Takes the first final place in token order. Any further final places count among the
        // others that still run.
        const auto final =
            std::find_if(tokens.begin(), tokens.end(), [this](uint32_t p) { return isFinal(p); });
        if (final == tokens.end()) {
            return;
        }
        m_improperFound = true;
        VerifyFinding finding = witnessOf(state);
        std::vector<uint32_t> others;
        std::copy_if(tokens.begin(), tokens.end(), std::back_inserter(others),
                     [&](uint32_t p) { return p != *final; });
        finding.code = "improper-completion";
        finding.message = "the run reaches final " + m_net.placeName(*final) + " while " +
                          listOf(placeNames(others)) +
                          (others.size() == 1 ? " still runs" : " still run");
        finding.elements.push_back(m_net.places()[*final].id);
        for (uint32_t p : others) {
            finding.elements.push_back(m_net.places()[p].id);
        }
        setState(finding);
        m_result.findings.push_back(finding);
    }

    void noteDeadState(uint32_t state, const std::vector<uint32_t>& tokens) {
        // Every token in a final step is an improper completion, noted as
        // such, not a deadlock.
        const bool allFinal =
            !tokens.empty() &&
            std::all_of(tokens.begin(), tokens.end(), [this](uint32_t p) { return isFinal(p); });
        if (m_deadlockFound || allFinal || (!m_result.hasFinalStep && tokens.empty())) {
            return;
        }
        m_deadlockFound = true;
        VerifyFinding finding = witnessOf(state);
        finding.code = "deadlock";
        finding.message = tokens.empty()
                              ? "the run stops with no step running and no final step reached"
                              : "the run stops: " + listOf(placeNames(tokens)) +
                                    (tokens.size() == 1 ? " holds a token" : " hold tokens") +
                                    " and no transition can fire";
        for (uint32_t p : tokens) {
            finding.elements.push_back(m_net.places()[p].id);
            addWaits(p, finding);
        }
        setState(finding);
        m_result.findings.push_back(finding);
    }

    // What each transition out of `place` waits for.
    void addWaits(uint32_t place, VerifyFinding& finding) const {
        // No transition is enabled here, so each has at least one empty input. If one needs places
        // 2 and 5 and just 2 is marked, the text says that 2 waits on it and that it waits for 5.
        for (size_t t : m_net.places()[place].outputs) {
            std::vector<uint32_t> missing;
            for (size_t p : m_net.transitions()[t].inputs) {
                if (m_marked[p] == 0) {
                    missing.push_back(static_cast<uint32_t>(p));
                }
            }
            finding.waits.push_back(m_net.placeName(place) + " waits on " +
                                    m_net.transitionName(t) + ", which waits for " +
                                    listOf(placeNames(missing)));
        }
    }

    void noteUnsafe(uint32_t state, size_t t, size_t place) {
        // A state is a set of places and cannot hold two tokens in one, so the exploration ends
        // here.
        m_stopped = true;
        VerifyFinding finding = witnessOf(state);
        finding.runTransitions.push_back(t);
        finding.run.push_back(m_net.transitions()[t].id);
        // witnessOf gave the places before the firing; they are replaced by those after it, to
        // match the run that now ends with this transition.
        finding.statePlaces.clear();
        std::vector<int> counts(m_net.places().size(), 0);
        for (size_t i = 0; i < sizeOf(state); ++i) {
            counts[tokensOf(state)[i]] = 1;
        }
        m_net.fire(counts, t);
        for (size_t p = 0; p < counts.size(); ++p) {
            // Lists a place once per token, so the one with two tokens appears twice.
            finding.statePlaces.insert(finding.statePlaces.end(), static_cast<size_t>(counts[p]),
                                       p);
        }
        finding.code = "unsafe";
        finding.message = m_net.transitionName(t) + " puts a second token in " +
                          m_net.placeName(place) + ", which still runs";
        finding.elements = {m_net.transitions()[t].id, m_net.places()[place].id};
        setState(finding);
        m_result.findings.push_back(finding);
    }

    // These findings carry no run or state, since there is no run to show for something that never
    // happens.
    void findDeadElements() {
        for (size_t p = 0; p < m_placeReached.size(); ++p) {
            if (m_placeReached[p] == 0) {
                VerifyFinding finding;
                finding.code = "dead-step";
                finding.message = "no run reaches " + m_net.placeName(p);
                finding.elements.push_back(m_net.places()[p].id);
                m_result.findings.push_back(finding);
            }
        }
        for (size_t t = 0; t < m_transitionFired.size(); ++t) {
            if (m_transitionFired[t] == 0) {
                VerifyFinding finding;
                finding.code = "dead-transition";
                finding.message = "no run fires " + m_net.transitionName(t);
                finding.elements.push_back(m_net.transitions()[t].id);
                m_result.findings.push_back(finding);
            }
        }
    }

    // The edges of the states explored, turned round: for each state, the
    // states that lead to it.
    struct EdgesIn {
        std::vector<uint32_t> starts;  // state s's edges lie from starts[s] to starts[s + 1]
        std::vector<uint32_t> from;
    };

    EdgesIn edgesIn() const {
        const uint32_t count = stateCount();
        EdgesIn in;
        in.starts.assign(count + 1, 0);
        // Counts each target one slot further on, so that the running sum turns counts into
        // starts. Edges 0 to 1, 0 to 2 and 1 to 2 give {0, 0, 1, 2}, then {0, 0, 1, 3}, and `from`
        // becomes {0, 0, 1}.
        for (uint32_t target : m_edges) {
            ++in.starts[target + 1];
        }
        for (uint32_t s = 0; s < count; ++s) {
            in.starts[s + 1] += in.starts[s];
        }
        in.from.resize(m_edges.size());
        // A write position for each target, copied so that in.starts stays intact while the
        // sources are filled in.
        std::vector<uint32_t> next(in.starts.begin(), in.starts.end() - 1);
        for (uint32_t s = 0; s < count; ++s) {
            for (size_t e = m_edgeStarts[s]; e < m_edgeStarts[s + 1]; ++e) {
                in.from[next[m_edges[e]]++] = s;
            }
        }
        return in;
    }

    // For each state, whether a run from it completes or stops: it reaches
    // a state with no edge out.
    std::vector<char> statesThatEnd() const {
        const EdgesIn in = edgesIn();
        std::vector<char> ends(stateCount(), 0);
        std::vector<uint32_t> pending;
        for (uint32_t s = 0; s < stateCount(); ++s) {
            // After a full exploration each firing has left an edge, so an empty range means that
            // nothing can fire. Deadlocks count as ends here because noteDeadState handles them.
            if (m_edgeStarts[s] == m_edgeStarts[s + 1]) {
                ends[s] = 1;
                pending.push_back(s);
            }
        }
        // Walks the edges backwards from the ends. A state is marked before it is pushed, so it is
        // pushed once and loops cannot keep this going.
        while (!pending.empty()) {
            const uint32_t s = pending.back();
            pending.pop_back();
            for (uint32_t e = in.starts[s]; e < in.starts[s + 1]; ++e) {
                if (ends[in.from[e]] == 0) {
                    ends[in.from[e]] = 1;
                    pending.push_back(in.from[e]);
                }
            }
        }
        return ends;
    }

    // The first state (so with the shortest run) from which no run reaches
    // a final step nor stops: it runs forever.
    void findStatesThatCannotComplete() {
        const std::vector<char> ends = statesThatEnd();
        // With edges 0 to 1, 1 to 2, 2 to 1 and 0 to 3, state 3 ends and so does 0 through it,
        // while 1 and 2 circle forever; state 1 is reported.
        const auto stuck = std::find(ends.begin(), ends.end(), 0);
        if (stuck == ends.end()) {
            return;
        }
        VerifyFinding finding = witnessOf(static_cast<uint32_t>(stuck - ends.begin()));
        const std::vector<uint32_t> tokens(finding.statePlaces.begin(), finding.statePlaces.end());
        finding.code = "cannot-complete";
        finding.message = "once " + listOf(placeNames(tokens)) +
                          (tokens.size() == 1 ? " runs" : " run") +
                          ", no run reaches a final step: the chart runs forever";
        for (uint32_t p : tokens) {
            finding.elements.push_back(m_net.places()[p].id);
        }
        setState(finding);
        m_result.findings.push_back(finding);
    }

    // Held by reference, so the net must outlive this object.
    const ChartNet& m_net;
    size_t m_maxStates;
    std::vector<size_t> m_finals;
    std::vector<uint32_t> m_tokens;
    // One entry more than there are states: the last is the end of m_tokens, which lets sizeOf
    // read state + 1.
    std::vector<size_t> m_starts;
    std::vector<uint32_t> m_parent;
    std::vector<uint32_t> m_via;
    std::vector<uint32_t> m_table;
    // Shared scratch: the constructor or fire() fills it, sorted, and addCandidate looks it up.
    std::vector<uint32_t> m_candidate;
    // Target states, grouped by source because states are explored in number order.
    std::vector<uint32_t> m_edges;
    std::vector<size_t> m_edgeStarts{0};
    // Marks the places of the state being explored, and is all zero between states.
    std::vector<char> m_marked;
    std::vector<char> m_placeReached;
    std::vector<char> m_transitionFired;
    // Set by the state limit or by an unsafe firing; either ends the exploration early.
    bool m_stopped = false;
    bool m_deadlockFound = false;
    bool m_improperFound = false;
    VerifyResult m_result;
};

}  // namespace

VerifyResult exploreNet(const ChartNet& net, size_t initial, size_t maxStates) {
    // Raises a limit of 0 to 1 so that the initial state always fits; the result then reports 1 as
    // its maxStates.
    return StateSpace(net, initial, std::max<size_t>(maxStates, 1)).explore();
}

}  // namespace zrverify
