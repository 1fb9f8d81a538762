// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zrbatchml {

// What an ID is filed under. An ID of up to eight bytes is kept whole in
// `bytes`, so that it is told apart from every other without reading its
// text again: a chart's IDs lie all over a large document, and reading one
// there costs more than the rest of its lookup. A longer ID is kept as a
// hash, and its text is compared. `check` holds the length (or kLongID),
// and above it the bits that place the ID in a table.
struct IdKey {
    uint64_t bytes = 0;
    uint32_t check = 0;
};

// The keys of a chart's IDs, made by the reader while it had each ID's text
// at hand, so that the chart's reading files and looks up its IDs without
// going back to the document for them: the keys of the steps', the
// transitions' and the links' IDs and of the link ends, each list in the
// order of the chart's own. With each key made from the text at its lookup
// instead, the BatchML import measured 3.2x a plain parse against 2.8x
// (bench_batchml_import, BM_ImportAgainstParse; the goal is at most 3x).
struct ChartIdKeys {
    std::vector<IdKey> steps;
    std::vector<IdKey> transitions;
    std::vector<IdKey> links;
    std::vector<IdKey> ends;
    std::vector<IdKey> stepElements;  // of each step's RecipeElementID
};

class BatchmlFile;

// The keys of the IDs of the file's chart at `chartIndex`, as its read made
// them; null when there are none.
const ChartIdKeys* idKeysOf(const BatchmlFile& file, size_t chartIndex);

// Finds an element by its ID among many, in one open-addressed table of
// keys and indexes: charts of a hundred thousand steps are looked up
// about a million times while they are read. The IDs themselves stay where
// the caller keeps them; `idOf(index)` gives the ID of an entry, and is
// called only for IDs longer than a key holds. Internal to the reading of
// charts. It holds the BatchML import's goal, at most 3x a plain parse
// (bench_batchml_import, BM_ImportAgainstParse): 2.8x with this table,
// 4.7x with a std::unordered_map of the IDs' texts.
class IdIndex {
  public:
    // Makes room for `count` entries; entries added before are dropped.
    void reset(size_t count) {
        m_slots.assign(capacityFor(count), Slot{});
        m_mask = m_slots.size() - 1;
        m_count = 0;
    }

    // Adds the entry `index` with the ID `id`; false, adding nothing, when
    // an entry with that ID is there already. Makes more room when the
    // entries outgrow what reset() made room for.
    template <class IdOf>
    bool add(std::string_view id, size_t index, const IdOf& idOf) {
        return add(id, keyOf(id), index, idOf);
    }

    // The same, with the ID's keyOf() given.
    template <class IdOf>
    bool add(std::string_view id, const IdKey& key, size_t index, const IdOf& idOf) {
        if (2 * (m_count + 1) > m_slots.size()) {
            grow();
        }
        for (size_t slot = home(key.check);; slot = (slot + 1) & m_mask) {
            Slot& each = m_slots[slot];
            if (each.index == kEmpty) {
                each = Slot{key.bytes, key.check, static_cast<uint32_t>(index)};
                ++m_count;
                return true;
            }
            if (same(each, key, id, idOf)) {
                return false;
            }
        }
    }

    // The entry with that ID; false when there is none.
    template <class IdOf>
    bool find(std::string_view id, const IdOf& idOf, size_t& index) const {
        return find(id, keyOf(id), idOf, index);
    }

    // The same, with the ID's keyOf() given, so that one ID looked up in
    // several indexes is read once.
    template <class IdOf>
    bool find(std::string_view id, const IdKey& key, const IdOf& idOf, size_t& index) const {
        if (m_slots.empty()) {
            return false;
        }
        for (size_t slot = home(key.check);; slot = (slot + 1) & m_mask) {
            const Slot& each = m_slots[slot];
            if (each.index == kEmpty) {
                return false;
            }
            if (same(each, key, id, idOf)) {
                index = each.index;
                return true;
            }
        }
    }

    // The key an ID is filed under.
    static IdKey keyOf(std::string_view id) {
        const size_t length = id.size();
        if (length > kKeptBytes) {
            const uint64_t hash = std::hash<std::string_view>()(id);
            return {hash, (static_cast<uint32_t>(hash >> 32) & ~kLengthBits) | kLongID};
        }
        const uint64_t bytes = packed(id);
        return {bytes, (static_cast<uint32_t>(mixed(bytes) >> 32) & ~kLengthBits) |
                           static_cast<uint32_t>(length)};
    }

  private:
    static constexpr uint32_t kEmpty = 0xFFFFFFFF;
    static constexpr size_t kKeptBytes = 8;
    // The low bits of a check: an ID's length, or kLongID for an ID
    // longer than kKeptBytes.
    static constexpr uint32_t kLengthBits = 15;
    static constexpr uint32_t kLongID = 15;

    // Sixteen bytes: the key, and the entry (an index into the caller's
    // elements, of which there are fewer than kEmpty).
    struct Slot {
        uint64_t bytes = 0;
        uint32_t check = 0;
        uint32_t index = kEmpty;
    };

    // An ID of up to kKeptBytes bytes as one number. With the length kept
    // beside it, two IDs give the same number only when they are the
    // same: four bytes from each end cover an ID of four to eight bytes,
    // the first, middle and last byte one of one to three.
    static uint64_t packed(std::string_view id) {
        const unsigned char* text = reinterpret_cast<const unsigned char*>(id.data());
        const size_t length = id.size();
        if (length >= 4) {
            uint32_t head = 0;
            uint32_t tail = 0;
            std::memcpy(&head, text, 4);
            std::memcpy(&tail, text + length - 4, 4);
            return head | static_cast<uint64_t>(tail) << 32;
        }
        if (length == 0) {
            return 0;
        }
        return text[0] | static_cast<uint64_t>(text[length / 2]) << 8 |
               static_cast<uint64_t>(text[length - 1]) << 16;
    }

    // Spreads every bit of the number over the whole of it, so that IDs
    // that differ in one character land far apart.
    static uint64_t mixed(uint64_t value) {
        value ^= value >> 33;
        value *= 0xFF51AFD7ED558CCDull;
        value ^= value >> 33;
        value *= 0xC4CEB9FE1A85EC53ull;
        return value ^ (value >> 33);
    }

    template <class IdOf>
    static bool same(const Slot& slot, const IdKey& key, std::string_view id, const IdOf& idOf) {
        if (slot.check != key.check || slot.bytes != key.bytes) {
            return false;
        }
        return (key.check & kLengthBits) != kLongID || idOf(slot.index) == id;
    }

    size_t home(uint32_t check) const { return (check >> 4) & m_mask; }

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
        std::vector<Slot> old(capacityFor(m_slots.size()), Slot{});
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
