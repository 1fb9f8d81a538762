// SPDX-License-Identifier: Apache-2.0
// The structural decision: a well-nested chart (sequences, parallel blocks
// and selections nested in one another) reduces to a single place by four
// rules that each keep a net sound or unsound: a place-transition-place
// sequence fused, a transition-place-transition sequence fused, two places
// between the same two transitions made one, and two transitions between
// the same two places made one. Every chart that reduces to one place with
// no transition left is sound; any other is explored.
#include <algorithm>
#include <utility>
#include <vector>

#include "verify/ChartVerify.h"

namespace zrverify {

namespace {

using Arcs = std::vector<size_t>;

void replaceIn(Arcs& arcs, size_t from, size_t to) {
    std::replace(arcs.begin(), arcs.end(), from, to);
}

void eraseFrom(Arcs& arcs, size_t value) {
    arcs.erase(std::remove(arcs.begin(), arcs.end(), value), arcs.end());
}

class NetReducer {
  public:
    explicit NetReducer(const ChartNet& net)
        : m_placeIn(net.places().size()),
          m_placeOut(net.places().size()),
          m_transitionIn(net.transitions().size()),
          m_transitionOut(net.transitions().size()),
          m_placeAlive(net.places().size(), true),
          m_transitionAlive(net.transitions().size(), true) {
        for (size_t p = 0; p < net.places().size(); ++p) {
            m_placeIn[p] = net.places()[p].inputs;
            m_placeOut[p] = net.places()[p].outputs;
            m_pending.emplace_back(true, p);
        }
        for (size_t t = 0; t < net.transitions().size(); ++t) {
            m_transitionIn[t] = net.transitions()[t].inputs;
            m_transitionOut[t] = net.transitions()[t].outputs;
            m_pending.emplace_back(false, t);
        }
    }

    bool reduce() {
        while (!m_pending.empty()) {
            const auto [isPlace, index] = m_pending.back();
            m_pending.pop_back();
            if (isPlace && m_placeAlive[index]) {
                fuseTransitionsAround(index) || dropTwinPlace(index);
            } else if (!isPlace && m_transitionAlive[index]) {
                fusePlacesAround(index) || dropTwinTransition(index);
            }
        }
        const auto places = std::count(m_placeAlive.begin(), m_placeAlive.end(), true);
        const auto transitions =
            std::count(m_transitionAlive.begin(), m_transitionAlive.end(), true);
        return places == 1 && transitions == 0;
    }

  private:
    // p -> t -> q with t the only way out of p and into q: q becomes p.
    bool fusePlacesAround(size_t t) {
        if (m_transitionIn[t].size() != 1 || m_transitionOut[t].size() != 1) {
            return false;
        }
        const size_t p = m_transitionIn[t][0];
        const size_t q = m_transitionOut[t][0];
        if (p == q || m_placeOut[p].size() != 1 || m_placeIn[q].size() != 1) {
            return false;
        }
        m_placeOut[p] = m_placeOut[q];
        for (size_t x : m_placeOut[q]) {
            replaceIn(m_transitionIn[x], q, p);
        }
        m_placeAlive[q] = false;
        m_transitionAlive[t] = false;
        touchPlace(p);
        return true;
    }

    // t1 -> p -> t2 with p the only way into t2 and out of t1 into p: t2's
    // outputs become t1's.
    bool fuseTransitionsAround(size_t p) {
        if (m_placeIn[p].size() != 1 || m_placeOut[p].size() != 1) {
            return false;
        }
        const size_t t1 = m_placeIn[p][0];
        const size_t t2 = m_placeOut[p][0];
        if (t1 == t2 || m_transitionIn[t2].size() != 1) {
            return false;
        }
        for (size_t y : m_transitionOut[t2]) {
            if (y != p && std::find(m_transitionOut[t1].begin(), m_transitionOut[t1].end(), y) !=
                              m_transitionOut[t1].end()) {
                return false;  // two arcs into one place: not a sequence
            }
        }
        eraseFrom(m_transitionOut[t1], p);
        for (size_t y : m_transitionOut[t2]) {
            m_transitionOut[t1].push_back(y);
            replaceIn(m_placeIn[y], t2, t1);
        }
        m_placeAlive[p] = false;
        m_transitionAlive[t2] = false;
        touchTransition(t1);
        return true;
    }

    // Two places with the same one transition in and the same one out.
    bool dropTwinPlace(size_t p) {
        if (m_placeIn[p].size() != 1 || m_placeOut[p].size() != 1) {
            return false;
        }
        const size_t t1 = m_placeIn[p][0];
        const size_t t2 = m_placeOut[p][0];
        for (size_t q : m_transitionOut[t1]) {
            if (q != p && m_placeIn[q].size() == 1 && m_placeOut[q] == m_placeOut[p]) {
                eraseFrom(m_transitionOut[t1], p);
                eraseFrom(m_transitionIn[t2], p);
                m_placeAlive[p] = false;
                touchTransition(t1);
                touchTransition(t2);
                return true;
            }
        }
        return false;
    }

    // Two transitions with the same one place in and the same one out.
    bool dropTwinTransition(size_t t) {
        if (m_transitionIn[t].size() != 1 || m_transitionOut[t].size() != 1) {
            return false;
        }
        const size_t p = m_transitionIn[t][0];
        const size_t q = m_transitionOut[t][0];
        for (size_t u : m_placeOut[p]) {
            if (u != t && m_transitionIn[u].size() == 1 &&
                m_transitionOut[u] == m_transitionOut[t]) {
                eraseFrom(m_placeOut[p], t);
                eraseFrom(m_placeIn[q], t);
                m_transitionAlive[t] = false;
                touchPlace(p);
                touchPlace(q);
                return true;
            }
        }
        return false;
    }

    // Looks again at a node that changed and at its neighbours, where a rule
    // may now apply. A rule that needs a node two steps away (two twins)
    // applies from either twin, so the one that changed finds it.
    void touchPlace(size_t p) {
        m_pending.emplace_back(true, p);
        for (const Arcs* side : {&m_placeIn[p], &m_placeOut[p]}) {
            for (size_t t : *side) {
                m_pending.emplace_back(false, t);
            }
        }
    }

    void touchTransition(size_t t) {
        m_pending.emplace_back(false, t);
        for (const Arcs* side : {&m_transitionIn[t], &m_transitionOut[t]}) {
            for (size_t p : *side) {
                m_pending.emplace_back(true, p);
            }
        }
    }

    std::vector<Arcs> m_placeIn, m_placeOut, m_transitionIn, m_transitionOut;
    std::vector<bool> m_placeAlive, m_transitionAlive;
    std::vector<std::pair<bool, size_t>> m_pending;  // (a place?, index) to look at
};

}  // namespace

bool reducesToOnePlace(const ChartNet& net) {
    return NetReducer(net).reduce();
}

}  // namespace zrverify
