// A json object: named members kept in insertion order.
#pragma once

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
        Member(const std::string& n, const UnknownElement& e) : name(n), element(e) {}
        Member(const std::string& n, UnknownElement&& e) : name(n), element(static_cast<UnknownElement&&>(e)) {}
        bool operator==(const Member& other) const { return name == other.name && element == other.element; }
        std::string name;
        UnknownElement element;
    };
    typedef LinkedList<Member> Members;
    typedef Members::Iterator iterator;
    typedef Members::Iterator const_iterator;

    Object() {}
    Object(const Object& other) : members(other.members) {}
    Object(Object&& other) : members(static_cast<Members&&>(other.members)) {}
    Object& operator=(const Object& other);
    Object& operator=(Object&& other);

    UnknownElement& operator[](const std::string& name);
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
    void clear() { members.clear(); }

    bool operator==(const Object&) const { return true; }

private:
    Members members;
};

}  // namespace json
