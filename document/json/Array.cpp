// Appending to and indexing json arrays.
#include "document/json/Array.h"

namespace json {

Array& Array::operator=(const Array& other) {
    elements.assign(other.elements);
    return *this;
}

Array& Array::operator=(Array&& other) {
    elements = static_cast<Elements&&>(other.elements);
    return *this;
}

Array::iterator Array::append(const UnknownElement& element) { return elements.insert(element, end()); }

Array::iterator Array::append(const UnknownElement& element, iterator position) {
    return elements.insert(element, position);
}

Array::iterator Array::append(UnknownElement&& element) {
    return elements.insert(static_cast<UnknownElement&&>(element), end());
}

Array::iterator Array::append(UnknownElement&& element, iterator position) {
    return elements.insert(static_cast<UnknownElement&&>(element), position);
}

UnknownElement& Array::operator[](size_t index) {
    resize(index);
    return elements.at(static_cast<uint32_t>(index));
}

const UnknownElement& Array::operator[](size_t index) const {
    if (index >= size()) {
        reportModelError("\nArray out of bounds");
        if (empty()) {
            static const UnknownElement absent;
            return absent;
        }
        index = size() - 1;
    }
    return elements.itemAt(static_cast<uint32_t>(index));
}

void Array::resize(size_t index) { elements.extendTo(static_cast<uint32_t>(index)); }

Array::iterator Array::erase(iterator position) { return elements.eraseAt(position); }

}  // namespace json
