#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zrbatchml {

// How far ahead a pass over many IDs (or other texts of a chart) fetches
// what it comes to next: the texts lie all over a large document, and the
// tables they are looked up in are larger than the caches.
constexpr size_t kLookAhead = 16;

// Starts fetching the memory at `address`, which the pass comes to soon.
inline void fetchAhead(const void* address) { __builtin_prefetch(address); }

// Finds an element by its ID among many, in one open-addressed table of
// hashes and indexes: charts of a hundred thousand steps are looked up
// about a million times while they are read. The IDs themselves stay where
// the caller keeps them; `idOf(index)` gives the ID of an entry. Internal to
// the reading of charts.
class IdIndex {
  public:
    // Makes room for `count` entries; entries added before are dropped.
    void reset(size_t count) {
        m_slots.assign(capacityFor(count), Slot{0, kEmpty});
        m_mask = m_slots.size() - 1;
        m_count = 0;
    }

    // Adds the entry `index` with the ID `id`; false, adding nothing, when
    // an entry with that ID is there already. Makes more room when the
    // entries outgrow what reset() made room for.
    template <class IdOf>
    bool add(std::string_view id, size_t index, const IdOf& idOf) {
        return add(id, hashOf(id), index, idOf);
    }

    // The same, with the ID's hashOf() given.
    template <class IdOf>
    bool add(std::string_view id, uint64_t hash, size_t index, const IdOf& idOf) {
        if (2 * (m_count + 1) > m_slots.size()) {
            grow();
        }
        const uint32_t check = checkOf(hash);
        for (size_t slot = home(check);; slot = (slot + 1) & m_mask) {
            Slot& each = m_slots[slot];
            if (each.index == kEmpty) {
                each = Slot{check, static_cast<uint32_t>(index)};
                ++m_count;
                return true;
            }
            if (each.check == check && idOf(each.index) == id) {
                return false;
            }
        }
    }

    // The entry with that ID; false when there is none.
    template <class IdOf>
    bool find(std::string_view id, const IdOf& idOf, size_t& index) const {
        return find(id, hashOf(id), idOf, index);
    }

    // The same, with the ID's hashOf() given, so that one ID looked up in
    // several indexes is hashed once.
    template <class IdOf>
    bool find(std::string_view id, uint64_t hash, const IdOf& idOf, size_t& index) const {
        if (m_slots.empty()) {
            return false;
        }
        const uint32_t check = checkOf(hash);
        for (size_t slot = home(check);; slot = (slot + 1) & m_mask) {
            const Slot& each = m_slots[slot];
            if (each.index == kEmpty) {
                return false;
            }
            if (each.check == check && idOf(each.index) == id) {
                index = each.index;
                return true;
            }
        }
    }

    // The hash an ID is filed under.
    static uint64_t hashOf(std::string_view id) { return std::hash<std::string_view>()(id); }

    // Starts fetching the slot where an ID of that hash is looked for or
    // added: IDs hash all over a large table, and a caller that knows the
    // IDs it comes to next has their slots at hand when it gets there.
    void prefetch(uint64_t hash) const {
        if (!m_slots.empty()) {
            fetchAhead(&m_slots[home(checkOf(hash))]);
        }
    }

  private:
    static constexpr uint32_t kEmpty = 0xFFFFFFFF;

    // Eight bytes, so that the table of a large chart stays small: half
    // the hash, which also gives the slot an entry belongs in, and the
    // entry (an index into the caller's elements, of which there are fewer
    // than kEmpty).
    struct Slot {
        uint32_t check;
        uint32_t index;
    };

    static uint32_t checkOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
    size_t home(uint32_t check) const { return check & m_mask; }

    // A power of two at least twice the count, so that probes stay short.
    static size_t capacityFor(size_t count) {
        size_t capacity = 16;
        while (capacity < 2 * count) {
            capacity *= 2;
        }
        return capacity;
    }

    // Files every entry again in a table of twice the size; each slot keeps
    // what places it, so no ID is read.
    void grow() {
        std::vector<Slot> old(capacityFor(m_slots.size()), Slot{0, kEmpty});
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const Slot& each : old) {
            if (each.index == kEmpty) {
                continue;
            }
            size_t slot = home(each.check);
            while (m_slots[slot].index != kEmpty) {
                slot = (slot + 1) & m_mask;
            }
            m_slots[slot] = each;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
};

}  // namespace zrbatchml
