// Member readers: one search of the object per member read, its names compared byte by byte, the
// shorter of two equal starts first.
#include "platform/simfw/Members.h"

#include <algorithm>
#include <cstring>

namespace simfw {

uint64_t numberOf(const json& object, std::string_view member, uint64_t otherwise) {
    const json* found = simcore::findMember(object, member);
    uint64_t n;
    if (found == nullptr || !simhost::readNumber(*found, &n)) return otherwise;
    return n;
}

const std::string& textOf(const json& object, std::string_view member) {
    static const std::string none;
    const json* found = simcore::findMember(object, member);
    if (found == nullptr || !found->is_string()) return none;
    return found->get_ref<const std::string&>();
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
