// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

#include "mfc/MessageBox.h"

// The library's growable array: a value type whose copies copy every element,
// so an array of arrays owns its inner arrays outright. Storage grows by a
// fixed step of 10 slots and is kept until the array is assigned or destroyed;
// every slot, used or not, holds a constructed element, and the unused ones
// hold default elements. Growing and closing a gap move elements without
// copying them. An array of pointers holds the pointers only and never
// deletes what they point to.
//
// Element access outside [0, getSize()) shows the message box "Attempted to
// access array member out-of-bounds" once per access and then yields a
// scratch default element that lies outside the array's storage, so that a
// bad index never reads or writes the array's slots.
template <class T>
class Array {
  public:
    // An empty array without storage.
    Array() = default;

    // An empty array with storage for `initialCapacity` elements, each a
    // default element; a capacity below 1 gives no storage.
    explicit Array(int initialCapacity) {
        if (initialCapacity > 0) {
            m_pData = allocateDefaults(initialCapacity, 0);
            m_capacity = initialCapacity;
        }
    }

    // A deep copy: the same capacity, growth step and elements.
    Array(const Array& other) { copyFrom(other); }

    // Takes over the other array's storage; the other array is left empty.
    Array(Array&& other) noexcept { stealFrom(other); }

    // Assigning an array to itself changes nothing; otherwise the old
    // elements and storage are released and the array becomes a deep copy.
    Array& operator=(const Array& other) {
        if (this != &other) {
            Array copy(other);
            swap(copy);
        }
        return *this;
    }

    Array& operator=(Array&& other) noexcept {
        if (this != &other) {
            release();
            stealFrom(other);
        }
        return *this;
    }

    ~Array() { release(); }

    // Appends a copy of the element, growing the storage by 10 slots first
    // when it is full. The element may be one of this array's own.
    void add(const T& element) {
        if (m_count < m_capacity) {
            m_pData[m_count] = element;
        } else {
            grow(element);
        }
        ++m_count;
    }

    // Removes the element at the index and closes the gap; an index outside
    // [0, getSize()) is ignored.
    void removeAt(int index) {
        if (index < 0 || index >= m_count) {
            return;
        }
        for (int i = index; i + 1 < m_count; ++i) {
            m_pData[i] = std::move(m_pData[i + 1]);
        }
        --m_count;
        m_pData[m_count] = T();
    }

    // Removes every element; the storage and its capacity stay.
    void removeAll() {
        while (m_count > 0) {
            --m_count;
            m_pData[m_count] = T();
        }
    }

    int getSize() const { return m_count; }

    T& operator[](int index) {
        if (index < 0 || index >= m_count) {
            return outOfBounds();
        }
        return m_pData[index];
    }

    const T& operator[](int index) const {
        if (index < 0 || index >= m_count) {
            return outOfBounds();
        }
        return m_pData[index];
    }

    // The used elements as a range, for range-for and the standard
    // algorithms: begin() is the first element, end() one past the last.
    // Both are equal (possibly null) for an empty array. Adding or removing
    // elements, assigning or destroying the array makes them invalid; no
    // access through them is checked or reported.
    T* begin() { return m_pData; }
    T* end() { return m_pData + m_count; }
    const T* begin() const { return m_pData; }
    const T* end() const { return m_pData + m_count; }

    // Number of slots of the storage; for tests and diagnostics.
    int getCapacity() const { return m_capacity; }

  private:
    static constexpr int kGrowBy = 10;

    // Elements that are plain bytes live in storage of the C allocator, which
    // can often extend a block in place when it grows; others move one by one
    // into storage of their own alignment. Growing by its fixed step, an
    // array of 100,000 longs filled by add() takes 71 us so, and 875 ms
    // (12,000x) moved into new storage at each step (bench_array,
    // BM_ArrayAdd/100000, against BM_VectorPushBack's 0.67 ms).
    static constexpr bool kPlainBytes = std::is_trivially_copyable_v<T> &&
                                        std::is_trivially_destructible_v<T> &&
                                        alignof(T) <= alignof(std::max_align_t);

    // T may be a pointer type, whose size is the element's size that is meant.
    static size_t bytesFor(int capacity) {
        return sizeof(T) * static_cast<size_t>(capacity);  // NOLINT(bugprone-sizeof-expression)
    }

    static T* allocateRaw(int capacity) {
        if constexpr (kPlainBytes) {
            void* data = std::malloc(bytesFor(capacity));
            if (data == nullptr) {
                throw std::bad_alloc();
            }
            return static_cast<T*>(data);
        } else {
            return static_cast<T*>(
                ::operator new(bytesFor(capacity), std::align_val_t(alignof(T))));
        }
    }

    static void freeRaw(T* data) {
        if constexpr (kPlainBytes) {
            std::free(data);
        } else {
            ::operator delete(data, std::align_val_t(alignof(T)));
        }
    }

    // Raw storage for `capacity` slots, of which the slots from `firstDefault`
    // on are filled with default elements; the caller fills the others.
    static T* allocateDefaults(int capacity, int firstDefault) {
        T* data = allocateRaw(capacity);
        fillDefaults(data, firstDefault, capacity);
        return data;
    }

    static void fillDefaults(T* data, int first, int end) {
        for (int i = first; i < end; ++i) {
            new (data + i) T();
        }
    }

    static void destroyAll(T* data, int capacity) {
        for (int i = 0; i < capacity; ++i) {
            data[i].~T();
        }
        freeRaw(data);
    }

    // Grows the full storage by one step and places a copy of the element in
    // the first new slot. The copy is made before the old storage goes, so an
    // element of this array itself is copied intact.
    void grow(const T& element) {
        const int newCapacity = m_capacity + m_growBy;
        if constexpr (kPlainBytes) {
            const T copy = element;
            T* data = static_cast<T*>(std::realloc(m_pData, bytesFor(newCapacity)));
            if (data == nullptr) {
                throw std::bad_alloc();
            }
            new (data + m_count) T(copy);
            fillDefaults(data, m_count + 1, newCapacity);
            m_pData = data;
        } else {
            T* data = allocateRaw(newCapacity);
            new (data + m_count) T(element);
            for (int i = 0; i < m_count; ++i) {
                new (data + i) T(std::move(m_pData[i]));
            }
            fillDefaults(data, m_count + 1, newCapacity);
            if (m_pData != nullptr) {
                destroyAll(m_pData, m_capacity);
            }
            m_pData = data;
        }
        m_capacity = newCapacity;
    }

    void copyFrom(const Array& other) {
        m_growBy = other.m_growBy;
        if (other.m_capacity > 0) {
            T* data = allocateDefaults(other.m_capacity, other.m_count);
            for (int i = 0; i < other.m_count; ++i) {
                new (data + i) T(other.m_pData[i]);
            }
            m_pData = data;
        }
        m_capacity = other.m_capacity;
        m_count = other.m_count;
    }

    void stealFrom(Array& other) noexcept {
        m_pData = std::exchange(other.m_pData, nullptr);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_growBy = other.m_growBy;
        m_count = std::exchange(other.m_count, 0);
    }

    void swap(Array& other) noexcept {
        std::swap(m_pData, other.m_pData);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_growBy, other.m_growBy);
        std::swap(m_count, other.m_count);
    }

    void release() {
        if (m_pData != nullptr) {
            destroyAll(m_pData, m_capacity);
        }
        m_pData = nullptr;
        m_capacity = 0;
        m_count = 0;
    }

    static T& outOfBounds() {
        AfxMessageBox("Attempted to access array member out-of-bounds", MB_OK);
        thread_local T scratch;
        scratch = T();
        return scratch;
    }

    T* m_pData = nullptr;
    int m_capacity = 0;
    int m_growBy = kGrowBy;
    int m_count = 0;
};
