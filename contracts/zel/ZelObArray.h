#pragma once
// Owning typed pointer array: the array deletes its elements.

#include <QList>
#include <stdexcept>

template <class T> class ZELObArray {
public:
    ZELObArray() = default;
    ZELObArray(const ZELObArray&) = delete;
    ZELObArray& operator=(const ZELObArray&) = delete;
    virtual ~ZELObArray() { DeleteAll(); }

    int GetSize() const { return static_cast<int>(items.size()); }
    bool IsEmpty() const { return items.isEmpty(); }
    // Index outside 0..size-1 throws std::out_of_range: callers test indices first.
    T* GetAt(int i) const {
        check(i);
        return items[i];
    }
    T* operator[](int i) const { return GetAt(i); }
    // Takes ownership; returns the new element's index.
    int Add(T* element) {
        items.append(element);
        return static_cast<int>(items.size()) - 1;
    }
    // Replaces slot i (the old element is deleted); a null element leaves an empty slot.
    void SetAt(int i, T* element) {
        check(i);
        if (items[i] != element)
            delete items[i];
        items[i] = element;
    }
    // Gives up ownership of slot i and removes it.
    T* TakeAt(int i) {
        check(i);
        return items.takeAt(i);
    }
    void RemoveAt(int i) { delete TakeAt(i); }

    // Room for `count` elements, so that adding as many moves nothing.
    void Reserve(int count) { items.reserve(count); }
    // The two arrays trade their elements.
    void Swap(ZELObArray& other) { items.swap(other.items); }

    void DeleteAll() {
        for (T* element : items)
            delete element; // deleting a null slot is a no-op
        items.clear();
    }

    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

private:
    void check(int i) const {
        if (i < 0 || i >= items.size())
            throw std::out_of_range("ZELObArray index out of range");
    }
    QList<T*> items;
};
