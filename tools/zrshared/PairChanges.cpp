// SPDX-License-Identifier: Apache-2.0
#include "PairChanges.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace zrtool {

namespace {

using zrchart::ChartNode;
using zrchart::NodeKind;
using zrchart::RecipeTree;

using ItemKey = std::pair<NodeKind, long>;

struct ItemKeyHash {
    std::size_t operator()(const ItemKey& key) const {
        return std::hash<long>()(key.second) * 8 + static_cast<std::size_t>(key.first);
    }
};

std::uint64_t mixed(std::uint64_t value) {
    // splitmix64's finaliser: every bit of the input moves about half of the
    // output's.
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30U)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27U)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31U);
}

bool countsForPairs(const ChartNode& node) {
    return node.kind != NodeKind::PlainRow;
}

// A tree with what its pairs need: each node's place in the tree's order and
// the end of its subtree there, ancestors found in logarithmic steps (a jump
// pointer a node, as in skew-binary lists), a hash of each subtree's items
// and blocks, and the places of each item's ID.
class PairIndex {
  public:
    explicit PairIndex(const RecipeTree& tree) : m_tree(tree) {
        const auto size = static_cast<std::size_t>(tree.size());
        m_place.resize(size);
        m_end.resize(size);
        m_order.reserve(size);
        tree.walk(
            [this](int at) {
                m_place[static_cast<std::size_t>(at)] = static_cast<int>(m_order.size());
                m_order.push_back(at);
            },
            [this](int at) {
                m_end[static_cast<std::size_t>(at)] = static_cast<int>(m_order.size());
            });
        indexAncestors();
        hashSubtrees();
        for (int at : m_order) {
            if (zrchart::isItem(tree.node(at).kind)) {
                m_places[{tree.node(at).kind, tree.node(at).id}].push_back(at);
            }
        }
    }

    const RecipeTree& tree() const { return m_tree; }
    int place(int node) const { return m_place[static_cast<std::size_t>(node)]; }
    int end(int node) const { return m_end[static_cast<std::size_t>(node)]; }
    int nodeAt(int place) const { return m_order[static_cast<std::size_t>(place)]; }
    std::uint64_t hash(int node) const { return m_hash[static_cast<std::size_t>(node)]; }

    // The nodes of the item's ID, in the tree's order; empty for none.
    const std::vector<int>& placesOf(const ItemKey& key) const {
        static const std::vector<int> none;
        const auto found = m_places.find(key);
        return found == m_places.end() ? none : found->second;
    }

    const std::unordered_map<ItemKey, std::vector<int>, ItemKeyHash>& places() const {
        return m_places;
    }

    // The place of the first item of `second`'s ID that runs in parallel
    // with the first item of `first`'s; -1 when none does.
    int firstInParallel(const ItemKey& first, const ItemKey& second) const {
        const std::vector<int>& firsts = placesOf(first);
        if (firsts.empty()) {
            return -1;
        }
        for (int other : placesOf(second)) {
            if (m_tree.node(innermostHolder(firsts.front(), other)).kind ==
                NodeKind::ParallelBlock) {
                return place(other);
            }
        }
        return -1;
    }

  private:
    bool holds(int holder, int node) const {
        return place(holder) <= place(node) && place(node) < end(holder);
    }

    int innermostHolder(int node, int other) const {
        while (!holds(node, other)) {
            const int jump = m_jump[static_cast<std::size_t>(node)];
            node = holds(jump, other) ? m_tree.node(node).parent : jump;
        }
        return node;
    }

    void indexAncestors() {
        m_depth.assign(m_order.size(), 0);
        m_jump.assign(m_order.size(), RecipeTree::kStep);
        for (int at : m_order) {
            const int parent = m_tree.node(at).parent;
            if (parent < 0) {
                continue;
            }
            const auto up = static_cast<std::size_t>(parent);
            const auto jump = static_cast<std::size_t>(m_jump[up]);
            const bool even = m_depth[up] - m_depth[jump] ==
                              m_depth[jump] - m_depth[static_cast<std::size_t>(m_jump[jump])];
            m_depth[static_cast<std::size_t>(at)] = m_depth[up] + 1;
            m_jump[static_cast<std::size_t>(at)] = even ? m_jump[jump] : parent;
        }
    }

    // Children come after their holder in the tree's order, so a walk of it
    // backwards hashes each node after what it holds.
    void hashSubtrees() {
        m_hash.assign(m_order.size(), 0);
        for (auto place = m_order.rbegin(); place != m_order.rend(); ++place) {
            const ChartNode& node = m_tree.node(*place);
            std::uint64_t hash = mixed(static_cast<std::uint64_t>(node.kind) ^
                                       mixed(static_cast<std::uint64_t>(node.id)));
            for (int child = node.firstChild; child >= 0; child = m_tree.node(child).nextSibling) {
                if (countsForPairs(m_tree.node(child))) {
                    hash = mixed(hash ^ m_hash[static_cast<std::size_t>(child)]);
                }
            }
            m_hash[static_cast<std::size_t>(*place)] = hash;
        }
    }

    const RecipeTree& m_tree;
    std::vector<int> m_place;
    std::vector<int> m_end;
    std::vector<int> m_order;
    std::vector<int> m_depth;
    std::vector<int> m_jump;
    std::vector<std::uint64_t> m_hash;
    std::unordered_map<ItemKey, std::vector<int>, ItemKeyHash> m_places;
};

// The next child at or after `child` that counts for pairs; -1 for none.
int countedFrom(const RecipeTree& tree, int child) {
    while (child >= 0 && !countsForPairs(tree.node(child))) {
        child = tree.node(child).nextSibling;
    }
    return child;
}

bool sameNode(const ChartNode& a, const ChartNode& b) {
    return a.kind == b.kind && a.id == b.id;
}

// Whether the two subtrees hold the same blocks and items in the same order:
// what equal hashes stand for, checked, so that a collision of two hashes
// never hides a change. Walked with a stack of its own, at any depth.
bool sameSubtree(const RecipeTree& fromTree, int node, const RecipeTree& toTree, int other) {
    std::vector<std::pair<int, int>> pending = {{node, other}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        if (!sameNode(fromTree.node(a), toTree.node(b))) {
            return false;
        }
        int childA = countedFrom(fromTree, fromTree.node(a).firstChild);
        int childB = countedFrom(toTree, toTree.node(b).firstChild);
        for (; childA >= 0 && childB >= 0;
             childA = countedFrom(fromTree, fromTree.node(childA).nextSibling),
             childB = countedFrom(toTree, toTree.node(childB).nextSibling)) {
            pending.emplace_back(childA, childB);
        }
        if (childA >= 0 || childB >= 0) {
            return false;
        }
    }
    return true;
}

// Takes the node pairs of the subtrees of `node` and `other` that match: of
// the same subtree hash first, then of the same kind and ID in order (so
// branches in order), each of `other`'s children matched once.
void matchChildren(const PairIndex& from, const PairIndex& to, int node, int other,
                   std::vector<std::pair<int, int>>& pending) {
    const RecipeTree& fromTree = from.tree();
    const RecipeTree& toTree = to.tree();
    std::unordered_map<std::uint64_t, std::deque<int>> byHash;
    for (int child = toTree.node(other).firstChild; child >= 0;
         child = toTree.node(child).nextSibling) {
        if (countsForPairs(toTree.node(child))) {
            byHash[to.hash(child)].push_back(child);
        }
    }
    std::vector<int> left;
    for (int child = fromTree.node(node).firstChild; child >= 0;
         child = fromTree.node(child).nextSibling) {
        if (!countsForPairs(fromTree.node(child))) {
            continue;
        }
        std::deque<int>& same = byHash[from.hash(child)];
        if (same.empty() || !sameNode(fromTree.node(child), toTree.node(same.front()))) {
            left.push_back(child);
            continue;
        }
        pending.emplace_back(child, same.front());
        same.pop_front();
    }
    std::map<ItemKey, std::deque<int>> byKey;
    for (auto& entry : byHash) {
        for (int child : entry.second) {
            byKey[{toTree.node(child).kind, toTree.node(child).id}].push_back(child);
        }
    }
    for (auto& entry : byKey) {
        std::sort(entry.second.begin(), entry.second.end(),
                  [&to](int a, int b) { return to.place(a) < to.place(b); });
    }
    for (int child : left) {
        std::deque<int>& same = byKey[{fromTree.node(child).kind, fromTree.node(child).id}];
        if (!same.empty()) {
            pending.emplace_back(child, same.front());
            same.pop_front();
        }
    }
}

// The places, in `from`'s order, of its items that no item of `to` matches:
// the trees are matched from the step down, each node of `from` with a node
// of `to` that the node matched with its holder holds (see matchChildren). An
// item that is matched, as are all its holders, runs in parallel in `to` with
// every matched item that it runs in parallel with in `from`; the items of
// subtrees matched whole with identical ones are all matched.
std::vector<int> unmatchedItems(const PairIndex& from, const PairIndex& to) {
    const RecipeTree& tree = from.tree();
    std::vector<char> matched(static_cast<std::size_t>(tree.size()), 0);
    std::vector<char> identical(static_cast<std::size_t>(tree.size()), 0);
    std::vector<std::pair<int, int>> pending = {{RecipeTree::kStep, RecipeTree::kStep}};
    while (!pending.empty()) {
        const auto [node, other] = pending.back();
        pending.pop_back();
        matched[static_cast<std::size_t>(node)] = 1;
        if (from.hash(node) == to.hash(other) && sameSubtree(from.tree(), node, to.tree(), other)) {
            identical[static_cast<std::size_t>(node)] = 1;
        } else {
            matchChildren(from, to, node, other, pending);
        }
    }
    std::vector<int> unmatched;
    for (int place = 0; place < tree.size(); ++place) {
        const int node = from.nodeAt(place);
        if (identical[static_cast<std::size_t>(node)] != 0) {
            place = from.end(node) - 1;
        } else if (zrchart::isItem(tree.node(node).kind) &&
                   matched[static_cast<std::size_t>(node)] == 0) {
            unmatched.push_back(place);
        }
    }
    return unmatched;
}

// The pairs that `from` has and `to` lacks, each once, with the places that
// order them.
class MissingPairs {
  public:
    MissingPairs(const PairIndex& from, const PairIndex& to) : m_from(from), m_to(to) {}

    // Takes the items at the two places of `from` as a pair that may be
    // missing from `to`.
    void consider(int node, int other) {
        const ChartNode& first = m_from.tree().node(node);
        const ChartNode& second = m_from.tree().node(other);
        if (first.kind != second.kind || first.id == second.id) {
            return;
        }
        const ItemKey low{first.kind, std::min(first.id, second.id)};
        const ItemKey high{first.kind, std::max(first.id, second.id)};
        const ParallelPair pair{low.first, low.second, high.second};
        if (m_found.count(pair) != 0) {
            return;
        }
        const int beside = m_from.firstInParallel(low, high);
        if (beside >= 0 && m_to.firstInParallel(low, high) < 0) {
            m_found.insert(pair);
            m_missing.push_back({m_from.place(m_from.placesOf(low).front()), beside, pair});
        }
    }

    std::vector<ParallelPair> inOrder() {
        std::sort(m_missing.begin(), m_missing.end(), [](const Missing& a, const Missing& b) {
            return std::make_pair(a.firstPlace, a.secondPlace) <
                   std::make_pair(b.firstPlace, b.secondPlace);
        });
        std::vector<ParallelPair> pairs;
        pairs.reserve(m_missing.size());
        for (const Missing& missing : m_missing) {
            pairs.push_back(missing.pair);
        }
        return pairs;
    }

  private:
    struct Missing {
        int firstPlace;
        int secondPlace;
        ParallelPair pair;
    };
    struct PairHash {
        std::size_t operator()(const ParallelPair& pair) const {
            return static_cast<std::size_t>(mixed(static_cast<std::uint64_t>(pair.first) * 31 +
                                                  static_cast<std::uint64_t>(pair.second)) +
                                            static_cast<std::uint64_t>(pair.kind));
        }
    };
    struct PairEqual {
        bool operator()(const ParallelPair& a, const ParallelPair& b) const {
            return a.kind == b.kind && a.first == b.first && a.second == b.second;
        }
    };

    const PairIndex& m_from;
    const PairIndex& m_to;
    // Only the pairs found missing are kept: the pairs looked at may be many
    // more.
    std::unordered_set<ParallelPair, PairHash, PairEqual> m_found;
    std::vector<Missing> m_missing;
};

// Each of `items` (places in `from`'s order, in the branch of the parallel
// block) with each item of the block's other branches.
void considerBeside(const PairIndex& from, int block, int branch, const std::vector<int>& items,
                    MissingPairs& missing) {
    const RecipeTree& tree = from.tree();
    for (int other = tree.node(block).firstChild; other >= 0;
         other = tree.node(other).nextSibling) {
        if (other == branch) {
            continue;
        }
        for (int place = from.place(other); place < from.end(other); ++place) {
            if (!zrchart::isItem(tree.node(from.nodeAt(place)).kind)) {
                continue;
            }
            for (int item : items) {
                missing.consider(from.nodeAt(item), from.nodeAt(place));
            }
        }
    }
}

// Each unmatched item of a branch of a parallel block with every item of the
// block's other branches.
void considerUnmatched(const PairIndex& from, const std::vector<int>& unmatched,
                       MissingPairs& missing) {
    const RecipeTree& tree = from.tree();
    for (int block = 0; block < tree.size(); ++block) {
        if (tree.node(block).kind != NodeKind::ParallelBlock) {
            continue;
        }
        for (int branch = tree.node(block).firstChild; branch >= 0;
             branch = tree.node(branch).nextSibling) {
            const auto first =
                std::lower_bound(unmatched.begin(), unmatched.end(), from.place(branch));
            const auto last = std::lower_bound(first, unmatched.end(), from.end(branch));
            if (first != last) {
                considerBeside(from, block, branch, std::vector<int>(first, last), missing);
            }
        }
    }
}

// The first item of an ID that stands twice, in either tree, with every item
// that runs in parallel with it in `from`: which of its items is first may
// differ between the trees.
void considerRepeatedIDs(const PairIndex& from, const PairIndex& to, MissingPairs& missing) {
    const RecipeTree& tree = from.tree();
    for (const auto& [key, nodes] : from.places()) {
        if (nodes.size() < 2 && to.placesOf(key).size() < 2) {
            continue;
        }
        const std::vector<int> items = {from.place(nodes.front())};
        for (int branch = nodes.front(), block = tree.node(branch).parent; block >= 0;
             branch = block, block = tree.node(block).parent) {
            if (tree.node(block).kind == NodeKind::ParallelBlock) {
                considerBeside(from, block, branch, items, missing);
            }
        }
    }
}

}  // namespace

std::string pairText(const ParallelPair& pair) {
    const char* kind = pair.kind == NodeKind::Operation ? "operation" : "unit procedure";
    return std::string(kind) + " " + std::to_string(pair.first) + " | " + kind + " " +
           std::to_string(pair.second);
}

std::vector<ParallelPair> pairsMissingFrom(const RecipeTree& from, const RecipeTree& to) {
    const PairIndex fromIndex(from);
    const PairIndex toIndex(to);
    MissingPairs missing(fromIndex, toIndex);
    considerUnmatched(fromIndex, unmatchedItems(fromIndex, toIndex), missing);
    considerRepeatedIDs(fromIndex, toIndex, missing);
    return missing.inOrder();
}

}  // namespace zrtool
