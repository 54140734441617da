// Readers of the members of the state's objects, shared by the firmware and the devices it
// answers for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

// A number member (number or text such as "0x1F"), or the default.
uint64_t numberOf(const json& object, std::string_view member, uint64_t otherwise);
// A text member without a copy: an empty one when absent; valid while the object stands unchanged.
const std::string& textOf(const json& object, std::string_view member);
// The same by a name's text; always inline, so that a name written out is measured at build time.
[[gnu::always_inline]] inline uint64_t num(const json& object, const char* member, uint64_t otherwise = 0) {
    return numberOf(object, std::string_view(member), otherwise);
}
[[gnu::always_inline]] inline const std::string& textOf(const json& object, const char* member) {
    return textOf(object, std::string_view(member));
}
inline std::string text(const json& object, const char* member) { return textOf(object, member); }
// The controller's "profile" object, and a member of an object; an empty object when absent.
const json& profileOf(const json& ctrl);
const json& memberOf(const json& object, std::string_view member);
[[gnu::always_inline]] inline const json& memberOf(const json& object, const char* member) {
    return memberOf(object, std::string_view(member));
}
// Whether names are in the byte order of an object's keys, each once; checked where a table of
// names for findMembers is made.
constexpr bool inKeyOrder(const std::string_view* names, size_t count) {
    for (size_t i = 1; i < count; ++i)
        if (!(names[i - 1] < names[i])) return false;
    return true;
}
// The members of an object a reader takes one after another, found in one walk over the object's
// members: found[i] the value of names[i] (in inKeyOrder), or null when the object has none.
void findMembers(const json& object, const std::string_view* names, size_t count, const json** found);
// A value found as a number (number or text such as "0x1F"), else the default; as a text without a
// copy, else an empty one.
uint64_t numberIn(const json* value, uint64_t otherwise = 0);
const std::string& textIn(const json* value);
// Copies a text into a fixed field, NUL-padded; `terminated` keeps the last byte 0.
void putText(char* field, size_t size, const std::string& value, bool terminated = true);

}  // namespace simfw
