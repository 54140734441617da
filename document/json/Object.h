// A json object: named members kept in insertion order.
#pragma once

#include <cstdint>
#include <string>

#include "base/LinkedList.h"
#include "document/json/UnknownElement.h"

namespace json {

// The one member name that may repeat; it is never looked up.
extern const char* const kLegacyMessage;

class Object {
public:
    struct Member {
        Member() {}
        // A member of that name holding a null.
        explicit Member(const std::string& n) : name(n) {}
        explicit Member(std::string&& n) : name(static_cast<std::string&&>(n)) {}
        Member(const std::string& n, const UnknownElement& e) : name(n), element(e) {}
        Member(const std::string& n, UnknownElement&& e) : name(n), element(static_cast<UnknownElement&&>(e)) {}
        bool operator==(const Member& other) const { return name == other.name && element == other.element; }
        std::string name;
        UnknownElement element;
    };
    typedef LinkedList<Member> Members;
    typedef Members::Iterator iterator;
    typedef Members::Iterator const_iterator;

    Object() : keys(0) {}
    Object(const Object& other) : members(other.members), keys(other.keys) {}
    Object(Object&& other) : members(static_cast<Members&&>(other.members)), keys(other.keys) { other.keys = 0; }
    Object& operator=(const Object& other);
    Object& operator=(Object&& other);

    UnknownElement& operator[](const std::string& name);
    // The same; a new member takes the name over.
    UnknownElement& operator[](std::string&& name);
    const UnknownElement& operator[](const std::string& name) const;

    iterator find(const std::string& name);
    const_iterator find(const std::string& name) const;
    iterator insert(const Member& member, iterator position);
    iterator insert(const Member& member);
    iterator insert(Member&& member, iterator position);
    iterator insert(Member&& member);
    void insertAll(const Object& other);
    // Removes the member at the position; returns the position after it.
    iterator erase(iterator position);

    iterator begin() { return members.begin(); }
    iterator end() { return members.end(); }
    const_iterator begin() const { return members.begin(); }
    const_iterator end() const { return members.end(); }
    size_t size() const { return members.size(); }
    bool empty() const { return members.isEmpty(); }
    void clear() {
        members.clear();
        keys = 0;
    }

    bool operator==(const Object&) const { return true; }

private:
    // Two bits of the 64 per member name ever added: a name whose bits are not all set is not
    // among the members, so it is appended or found absent without a scan.
    static uint64_t keyBits(const std::string& name);
    bool mayHold(uint64_t bits) const { return (keys & bits) == bits; }
    template <typename Name>
    UnknownElement& memberFor(Name&& name);

    Members members;
    uint64_t keys;
};

}  // namespace json
