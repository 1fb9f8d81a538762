// SPDX-License-Identifier: Apache-2.0
#include "parallel/BlockListIndex.h"

#include <algorithm>
#include <tuple>

namespace zrparallel {

namespace {

// Walks the list once, in the constructor, where note records for each item the facts that most
// queries then look up in a hash map. A second record, with one entry for each series and item it
// holds, is sorted so that seriesBefore can use a binary search. The places that firstPlace and
// lastSeries return point into the index itself and must not outlive it.
bool sameSeries(const BlockListIndex::Place& a, const BlockListIndex::Place& b) {
    return a.block == b.block && a.series == b.series;
}

}  // namespace

BlockListIndex::BlockListIndex(const BlockList& list) {
    bool beforeEmptyBlock = true;
    for (int b = 0; b < list.getSize(); ++b) {
        const Array<Array<long>>& block = list[b];
        // Once a block without series is met, this stays false for the rest of the walk: with 2, 0
        // and 1 series in three blocks, only block 0 can set opensFirstSeries.
        beforeEmptyBlock = beforeEmptyBlock && block.getSize() > 0;
        for (int s = 0; s < block.getSize(); ++s) {
            // Set before the items are walked, so that a series without items counts as the last
            // one too.
            m_lastSeries = Place{b, s, -1};
            for (int i = 0; i < block[s].getSize(); ++i) {
                note(block[s][i], Place{b, s, i}, block[s], beforeEmptyBlock);
            }
        }
    }
    // Entries were made in list order; a stable sort by item keeps that
    // order for each item.
    std::stable_sort(m_holdingSeries.begin(), m_holdingSeries.end(),
                     [](const HoldingSeries& a, const HoldingSeries& b) { return a.id < b.id; });
}

void BlockListIndex::note(long id, const Place& at, const Array<long>& series,
                          bool beforeEmptyBlock) {
    const auto [found, isNew] = m_items.try_emplace(id);
    ItemFacts& facts = found->second;
    if (isNew) {
        facts.first = at;
    }
    // The walk finishes one series before the next, so comparing with the series noted last is
    // enough to drop repeats: 5, 7, 5 gives a single entry for 5.
    if (isNew || !sameSeries(facts.lastNoted, at)) {
        facts.lastNoted = at;
        m_holdingSeries.push_back(HoldingSeries{id, at.block, at.series});
    }
    if (at.item == 0) {
        facts.opensFirstSeries = facts.opensFirstSeries || (at.series == 0 && beforeEmptyBlock);
        facts.opensLaterSeries = facts.opensLaterSeries || at.series > 0;
        return;
    }
    // Later places in the first such series replace the item before.
    if (facts.following.block < 0 || sameSeries(facts.following, at)) {
        // In a series 4, 9, 6, 9 the item 9 first gets 4 as its previous item, then 6; a later
        // series that holds 9 changes neither.
        facts.following = at;
        facts.previous = series[at.item - 1];
    }
}

const BlockListIndex::Place* BlockListIndex::firstPlace(long id) const {
    const auto found = m_items.find(id);
    return found == m_items.end() ? nullptr : &found->second.first;
}

bool BlockListIndex::opensFirstSeries(long id) const {
    const auto found = m_items.find(id);
    return found != m_items.end() && found->second.opensFirstSeries;
}

bool BlockListIndex::opensLaterSeries(long id) const {
    const auto found = m_items.find(id);
    return found != m_items.end() && found->second.opensLaterSeries;
}

bool BlockListIndex::previousInSeries(long id, long& previous) const {
    const auto found = m_items.find(id);
    if (found == m_items.end() || found->second.following.block < 0) {
        return false;
    }
    previous = found->second.previous;
    return true;
}

int BlockListIndex::seriesBefore(long id, int block, int series) const {
    const auto byPlace = [](const HoldingSeries& entry, const HoldingSeries& place) {
        return std::tie(entry.id, entry.block, entry.series) <
               std::tie(place.id, place.block, place.series);
    };
    // This finds the first entry at or after the asked place, so the entry in front of it is the
    // nearest earlier one. If item 7 stands in series 1 and 3 of a block, asking before series 3
    // gives 1.
    const auto after = std::lower_bound(m_holdingSeries.begin(), m_holdingSeries.end(),
                                        HoldingSeries{id, block, series}, byPlace);
    if (after == m_holdingSeries.begin()) {
        return -1;
    }
    const HoldingSeries& before = *(after - 1);
    // The entry in front may belong to another item or to an earlier block, which means that no
    // series of this block qualifies.
    return before.id == id && before.block == block ? before.series : -1;
}

const BlockListIndex::Place* BlockListIndex::lastSeries() const {
    return m_lastSeries.block < 0 ? nullptr : &m_lastSeries;
}

}  // namespace zrparallel
