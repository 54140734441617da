// The shape of a state document: what each member may hold, and the one reader that checks a
// document against it, naming the member at fault by its path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace simcore {

struct Member;

// What a member may hold.
enum class Form : uint8_t {
    Number,   // a whole number from 0 to `max`, or a text that reads as one ("0x1F")
    Digits,   // a whole number from 0 to `max` written as a number, not as a text
    Among,    // one of the `count` numbers of `values`, or a text that reads as one
    Signed,   // a whole number, below 0 too
    Text,     // any text
    Hex,      // a text of hexadecimal digits, two a byte: `count` or `max` of them (count 0: any even
              // number up to `max`)
    Name,     // one of the `count` texts of `names`
    Boolean,  // true or false
    Null,     // null
    Object,   // the `count` members of `members`; members of other names are passed over
    Map,      // members of any name, each an `item`
    List,     // at most `max` items, each an `item`
    Either,   // an `item` or an `other`
    Any,      // anything
};

// Where an object's members of each first byte begin: `from[i]` is the first member whose name
// starts with a byte at or above 'a' + i, so that those of a letter lie in [from[i], from[i + 1]).
struct MemberIndex {
    uint16_t from[27];
};

struct Shape {
    Form form;
    uint64_t max;
    const char* const* names;
    const Member* members;
    size_t count;
    const Shape* item;
    const Shape* other;
    const uint64_t* values = nullptr;
    const MemberIndex* index = nullptr;  // of an object's members
};

// A member of an object: its name (ending in '*': every name that starts with the rest) and shape.
// The members of an object are listed in the byte order of their names.
struct Member {
    const char* name;
    const Shape* shape;
};

constexpr uint64_t kAnyValue = ~uint64_t(0);

constexpr Shape number(uint64_t max = kAnyValue) { return {Form::Number, max, nullptr, nullptr, 0, nullptr, nullptr}; }
constexpr Shape digits(uint64_t max = kAnyValue) { return {Form::Digits, max, nullptr, nullptr, 0, nullptr, nullptr}; }
template <size_t N>
constexpr Shape numberOf(const uint64_t (&values)[N]) {
    return {Form::Among, 0, nullptr, nullptr, N, nullptr, nullptr, values};
}
template <size_t N>
constexpr Shape nameOf(const char* const (&names)[N]) {
    return {Form::Name, 0, names, nullptr, N, nullptr, nullptr};
}
template <size_t N>
constexpr Shape object(const Member (&members)[N], const MemberIndex& index) {
    return {Form::Object, 0, nullptr, members, N, nullptr, nullptr, nullptr, &index};
}
// The bytes of a record of `bytes` bytes (or of `orBytes`, its other form) as hexadecimal text, and
// bytes of no fixed length.
constexpr Shape hexOf(size_t bytes, size_t orBytes = 0) {
    return {Form::Hex, 2 * uint64_t(orBytes != 0 ? orBytes : bytes), nullptr, nullptr, 2 * bytes, nullptr, nullptr};
}
constexpr Shape hexBytes(uint64_t most = kAnyValue) {
    return {Form::Hex, most == kAnyValue ? most : 2 * most, nullptr, nullptr, 0, nullptr, nullptr};
}
constexpr Shape mapOf(const Shape& item) { return {Form::Map, 0, nullptr, nullptr, 0, &item, nullptr}; }
constexpr Shape listOf(const Shape& item, uint64_t max = kAnyValue) {
    return {Form::List, max, nullptr, nullptr, 0, &item, nullptr};
}
constexpr Shape either(const Shape& one, const Shape& other) {
    return {Form::Either, 0, nullptr, nullptr, 0, &one, &other};
}

inline constexpr Shape kNumber = number();
inline constexpr Shape kDigits = digits();
inline constexpr Shape kSigned = {Form::Signed, 0, nullptr, nullptr, 0, nullptr, nullptr};
inline constexpr Shape kText = {Form::Text, 0, nullptr, nullptr, 0, nullptr, nullptr};
inline constexpr Shape kBoolean = {Form::Boolean, 0, nullptr, nullptr, 0, nullptr, nullptr};
inline constexpr Shape kNull = {Form::Null, 0, nullptr, nullptr, 0, nullptr, nullptr};
inline constexpr Shape kAny = {Form::Any, 0, nullptr, nullptr, 0, nullptr, nullptr};
inline constexpr Shape kNumbers = listOf(kNumber);
inline constexpr Shape kDigitList = listOf(kDigits);
inline constexpr Shape kTexts = listOf(kText);
inline constexpr Shape kNumberMap = mapOf(kNumber);
inline constexpr Shape kTextMap = mapOf(kText);
inline constexpr Shape kHex = hexBytes();
inline constexpr Shape kHexMap = mapOf(kHex);

// Whether the names are in the byte order the reader's search needs; checked where a table is made.
template <size_t N>
constexpr bool inByteOrder(const Member (&members)[N]) {
    for (size_t i = 1; i < N; ++i) {
        const char* a = members[i - 1].name;
        const char* b = members[i].name;
        while (*a != '\0' && *a == *b) {
            ++a;
            ++b;
        }
        if (static_cast<unsigned char>(*a) >= static_cast<unsigned char>(*b)) return false;
    }
    return true;
}

// The first-byte ranges of members in byte order.
template <size_t N>
constexpr MemberIndex indexOf(const Member (&members)[N]) {
    static_assert(N <= 0xFFFF, "too many members");
    MemberIndex index = {};
    size_t at = 0;
    for (size_t i = 0; i < 27; ++i) {
        while (at < N && static_cast<unsigned char>(members[at].name[0]) < 'a' + i) ++at;
        index.from[i] = static_cast<uint16_t>(at);
    }
    return index;
}

// An object shape `name` of the members listed, in the byte order of their names (checked here).
#define SIMCORE_OBJECT(name, ...)                                                              \
    constexpr ::simcore::Member name##Members[] = {__VA_ARGS__};                               \
    static_assert(::simcore::inByteOrder(name##Members), #name ": members out of byte order"); \
    constexpr ::simcore::MemberIndex name##Index = ::simcore::indexOf(name##Members);          \
    constexpr ::simcore::Shape name = ::simcore::object(name##Members, name##Index)

// The first member of `value` that does not have its shape, as "<path> is not <what it must
// be>" with the path from `root` ("controllers[0].arrays[0].sizeBlocks"; root "" names the
// members from the top); empty when the whole value has its shape.
std::string checkShape(const nlohmann::json& value, const Shape& shape, const std::string& root);

// A member's name as a step of a path: ".name", or ["name"] for a name that is no identifier.
std::string pathStep(const std::string& name);

}  // namespace simcore
