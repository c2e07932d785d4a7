// Growable arrays: every dynamic list of the game (object lists, window children,
// records, players, sounds, vertices) is one of these.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// count, capacity, items in this order. Elements are plain values moved bytewise, so
// growing is a reallocation; the capacity doubles when an append finds the array full.
template <typename T>
class CArray {
    static_assert(std::is_trivially_copyable<T>::value, "CArray holds plain values");

public:
    uint32_t count = 0;
    uint32_t capacity = 0;
    T* items = nullptr;

    explicit CArray(uint32_t initialCapacity = 16) {
        Reserve(initialCapacity ? initialCapacity : 1);
    }
    ~CArray() { std::free(items); }
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    T& operator[](uint32_t i) { return items[i]; }
    const T& operator[](uint32_t i) const { return items[i]; }
    T* begin() { return items; }
    T* end() { return items + count; }
    const T* begin() const { return items; }
    const T* end() const { return items + count; }

    void Add(const T& value) {
        if (count == capacity)
            Reserve(capacity * 2);
        std::memcpy(static_cast<void*>(&items[count]), &value, sizeof(T));
        ++count;
    }

    // Out-of-range indices leave the array unchanged; the tail moves down in order.
    void RemoveAt(int index) {
        if (index < 0 || static_cast<uint32_t>(index) >= count)
            return;
        --count;
        std::memmove(static_cast<void*>(&items[index]), &items[index + 1],
                     (count - static_cast<uint32_t>(index)) * sizeof(T));
    }

    void Clear() { count = 0; }

private:
    void Reserve(uint32_t newCapacity) {
        void* grown = std::realloc(items, static_cast<size_t>(newCapacity) * sizeof(T));
        if (!grown)
            throw std::bad_alloc();
        items = static_cast<T*>(grown);
        capacity = newCapacity;
    }
};

// The pointer form. The array does not own what its elements point to.
template <typename T>
class CPtrArray : public CArray<T*> {
public:
    using CArray<T*>::CArray;

    // Appends like Add, but a full array grows into a fresh block (allocate, copy,
    // release the old one) instead of a reallocation in place; the folder tree uses it.
    void PtrArray_Push(T* const* pointer) {
        if (this->count == this->capacity) {
            const uint32_t grownCapacity = this->capacity ? this->capacity * 2 : 1;
            T** grown =
                static_cast<T**>(std::malloc(static_cast<size_t>(grownCapacity) * sizeof(T*)));
            if (!grown)
                throw std::bad_alloc();
            if (this->count)
                std::memcpy(static_cast<void*>(grown), this->items, this->count * sizeof(T*));
            std::free(this->items);
            this->items = grown;
            this->capacity = grownCapacity;
        }
        this->items[this->count++] = *pointer;
    }
};
