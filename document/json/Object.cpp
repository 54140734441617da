// Member look-up and insertion of json objects.
#include "document/json/Object.h"

#include <cstring>

namespace json {

const char* const kLegacyMessage = "Legacy Message";

namespace {

bool isLegacyMessage(const std::string& name) {
    static const size_t kLength = 14;
    return name.size() == kLength && memcmp(name.data(), kLegacyMessage, kLength) == 0;
}

}  // namespace

Object& Object::operator=(const Object& other) {
    members.assign(other.members);
    keys = other.keys;
    return *this;
}

Object& Object::operator=(Object&& other) {
    members = static_cast<Members&&>(other.members);
    keys = other.keys;
    other.keys = 0;
    return *this;
}

uint64_t Object::keyBits(const std::string& name) {
    // The length and a few bytes tell most names of one object apart.
    const size_t n = name.size();
    uint32_t h = static_cast<uint32_t>(n);
    if (n > 0) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(name.data());
        h = h * 31 + p[0];
        h = h * 31 + p[n / 2];
        h = h * 31 + p[n - 1];
        if (n > 2) h = h * 31 + p[n - 2];
    }
    h *= 0x9E3779B1u;
    // One bit in each half: 32-bit shifts only.
    return uint64_t(1u << (h >> 27)) << 32 | (1u << ((h >> 22) & 31));
}

template <typename Name>
UnknownElement& Object::memberFor(Name&& name) {
    // A legacy message lands where insert finds it (an earlier null one); any other name is new.
    if (isLegacyMessage(name)) return insert(Member(name, UnknownElement()), end())->element;
    const uint64_t bits = keyBits(name);
    if (mayHold(bits)) {
        for (iterator it = begin(); it != end(); ++it)
            if (it->name == name) return it->element;
    }
    keys |= bits;
    // Made in its node: no member to copy or move.
    return members.emplaceBack(static_cast<Name&&>(name)).element;
}

UnknownElement& Object::operator[](const std::string& name) { return memberFor(name); }

UnknownElement& Object::operator[](std::string&& name) { return memberFor(static_cast<std::string&&>(name)); }

const UnknownElement& Object::operator[](const std::string& name) const {
    const_iterator it = find(name);
    if (it != end()) return it->element;
    reportModelError("\nObject member not found");
    static const UnknownElement absent;
    return absent;
}

Object::iterator Object::find(const std::string& name) {
    if (isLegacyMessage(name) || !mayHold(keyBits(name))) return end();
    for (iterator it = begin(); it != end(); ++it)
        if (it->name == name) return it;
    return end();
}

Object::const_iterator Object::find(const std::string& name) const {
    if (isLegacyMessage(name) || !mayHold(keyBits(name))) return end();
    for (const_iterator it = begin(); it != end(); ++it)
        if (it->name == name) return it;
    return end();
}

Object::iterator Object::insert(const Member& member, iterator position) { return insert(Member(member), position); }

Object::iterator Object::insert(const Member& member) { return insert(member, end()); }

Object::iterator Object::insert(Member&& member, iterator position) {
    iterator existing = find(member.name);
    if (existing != end()) {
        reportModelError("\nObject member already exists");
        return existing;
    }
    keys |= keyBits(member.name);
    return members.insert(static_cast<Member&&>(member), position);
}

Object::iterator Object::insert(Member&& member) { return insert(static_cast<Member&&>(member), end()); }

void Object::insertAll(const Object& other) {
    if (&other == this) {
        Object copy(other);
        insertAll(copy);
        return;
    }
    for (const_iterator it = other.begin(); it != other.end(); ++it) insert(*it, end());
}

Object::iterator Object::erase(iterator position) { return members.eraseAt(position); }

}  // namespace json
