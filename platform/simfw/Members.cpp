// Member readers: one search of the object per member read, its names compared byte by byte, the
// shorter of two equal starts first.
#include "platform/simfw/Members.h"

#include <algorithm>
#include <cstring>

namespace simfw {

uint64_t numberIn(const json* value, uint64_t otherwise) {
    uint64_t n;
    if (value == nullptr || !simhost::readNumber(*value, &n)) return otherwise;
    return n;
}

const std::string& textIn(const json* value) {
    static const std::string none;
    if (value == nullptr || !value->is_string()) return none;
    return value->get_ref<const std::string&>();
}

uint64_t numberOf(const json& object, std::string_view member, uint64_t otherwise) {
    return numberIn(simcore::findMember(object, member), otherwise);
}

const std::string& textOf(const json& object, std::string_view member) {
    return textIn(simcore::findMember(object, member));
}

void findMembers(const json& object, const std::string_view* names, size_t count, const json** found) {
    std::fill(found, found + count, nullptr);
    if (!object.is_object()) return;
    // The keys and the names both in byte order: each name is passed once, as is each key.
    size_t next = 0;
    for (const auto& item : object.get_ref<const json::object_t&>()) {
        int order = -1;
        while (next < count && (order = simcore::compareKeys(item.first, simcore::MemberKey{names[next]})) > 0) ++next;
        if (next == count) return;
        if (order == 0) found[next++] = &item.second;
    }
}

void putText(char* field, size_t size, const std::string& value, bool terminated) {
    std::memset(field, 0, size);
    size_t room = terminated ? size - 1 : size;
    std::memcpy(field, value.data(), std::min(value.size(), room));
}

const json& memberOf(const json& object, std::string_view member) {
    static const json empty = json::object();
    const json* found = simcore::findMember(object, member);
    return found != nullptr ? *found : empty;
}

const json& profileOf(const json& ctrl) {
    static const json empty = json::object();
    const json& profile = memberOf(ctrl, "profile");
    return profile.is_object() ? profile : empty;
}

}  // namespace simfw
