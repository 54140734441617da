// A json array: elements kept in insertion order.
#pragma once

#include "base/LinkedList.h"
#include "document/json/UnknownElement.h"

namespace json {

class Array {
public:
    typedef LinkedList<UnknownElement> Elements;
    typedef Elements::Iterator iterator;
    typedef Elements::Iterator const_iterator;

    Array() {}
    Array(const Array& other) : elements(other.elements) {}
    Array(Array&& other) : elements(static_cast<Elements&&>(other.elements)) {}
    Array& operator=(const Array& other);
    Array& operator=(Array&& other);

    iterator append(const UnknownElement& element);
    iterator append(const UnknownElement& element, iterator position);
    iterator append(UnknownElement&& element);
    iterator append(UnknownElement&& element, iterator position);
    UnknownElement& operator[](size_t index);
    const UnknownElement& operator[](size_t index) const;
    void resize(size_t index);
    // Removes the element at the position; returns the position after it.
    iterator erase(iterator position);

    iterator begin() { return elements.begin(); }
    iterator end() { return elements.end(); }
    const_iterator begin() const { return elements.begin(); }
    const_iterator end() const { return elements.end(); }
    size_t size() const { return elements.size(); }
    bool empty() const { return elements.isEmpty(); }
    void clear() { elements.clear(); }

    bool operator==(const Array&) const { return true; }

private:
    Elements elements;
};

}  // namespace json
