// The reader of a state's shape: one walk over the document, each member checked against the
// shape its place gives, the path built only for a fault.
#include "platform/simcore/StateShape.h"

#include <cstring>
#include <string_view>

#include "platform/simcore/StateFile.h"

namespace simcore {

using json = nlohmann::json;

std::string pathStep(const std::string& name) {
    bool identifier = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
    for (char ch : name)
        identifier = identifier &&
                     ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_');
    return identifier ? "." + name : "[" + json(name).dump() + "]";
}

namespace {

// The way down to a value: each step a member's name or an item's index.
struct Trail {
    const Trail* up;
    const std::string* name;  // null: the item `index` of a list
    size_t index;

    std::string text(const std::string& root) const {
        std::string above = up != nullptr ? up->text(root) : root;
        if (name == nullptr) return above + "[" + std::to_string(index) + "]";
        std::string step = pathStep(*name);
        return above.empty() && step[0] == '.' ? step.substr(1) : above + step;
    }
};

std::string words(const Shape& s) {
    const std::string range = s.max != kAnyValue ? " from 0 to " + std::to_string(s.max) : std::string();
    switch (s.form) {
        case Form::Number:
            return "a number" + range;
        case Form::Digits:
            return "a number" + range + " written in digits";
        case Form::Among: {
            std::string list;
            for (size_t i = 0; i < s.count; ++i) list += (i == 0 ? "" : ", ") + std::to_string(s.values[i]);
            return (s.count == 1 ? "the number " : "one of the numbers ") + list;
        }
        case Form::Signed:
            return "a whole number";
        case Form::Text:
            return "a text";
        case Form::Hex:
            if (s.count != 0)
                return "a text of " + std::to_string(s.count) +
                       (s.max != s.count ? " or " + std::to_string(s.max) : std::string()) + " hexadecimal digits";
            return "a text of hexadecimal digits, two a byte" +
                   (s.max != kAnyValue ? ", at most " + std::to_string(s.max) + " digits" : std::string());
        case Form::Name: {
            std::string list;
            for (size_t i = 0; i < s.count; ++i) list += (i == 0 ? "" : ", ") + json(s.names[i]).dump();
            return (s.count == 1 ? "the text " : "one of ") + list;
        }
        case Form::Boolean:
            return "true or false";
        case Form::Null:
            return "null";
        case Form::Object:
        case Form::Map:
            return "an object";
        case Form::List:
            return s.max != kAnyValue ? "a list of at most " + std::to_string(s.max) + " items" : "a list";
        case Form::Either:
            return words(*s.item) + " or " + words(*s.other);
        case Form::Any:
            break;
    }
    return "anything";
}

// The member of the shape that names `key`: by its name, else by the first prefix it starts with.
const Member* memberFor(const Shape& s, const std::string& key) {
    const char* const wanted = key.c_str();
    // Only the members of the key's first byte can name it.
    const unsigned first = static_cast<unsigned char>(wanted[0]);
    size_t low = 0, high = s.count;
    if (s.index != nullptr) {
        if (first < 'a')
            high = s.index->from[0];
        else if (first <= 'z')
            low = s.index->from[first - 'a'], high = s.index->from[first - 'a' + 1];
        else
            low = s.index->from[26];
    }
    while (low < high) {
        const size_t mid = (low + high) / 2;
        const int order = std::strcmp(s.members[mid].name, wanted);
        if (order == 0) return &s.members[mid];
        if (order < 0)
            low = mid + 1;
        else
            high = mid;
    }
    for (size_t i = 0; i < s.count; ++i) {
        const std::string_view name(s.members[i].name);
        if (!name.empty() && name.back() == '*' &&
            key.compare(0, name.size() - 1, name.substr(0, name.size() - 1)) == 0)
            return &s.members[i];
    }
    return nullptr;
}

// Whether the shape takes the kind of container `v` is, whatever it holds.
bool takesContainer(const Shape& s, const json& v) {
    switch (s.form) {
        case Form::Object:
        case Form::Map:
            return v.is_object();
        case Form::List:
            return v.is_array();
        case Form::Either:
            return takesContainer(*s.item, v) || takesContainer(*s.other, v);
        default:
            return false;
    }
}

// Whether the value is a text of hexadecimal digits as the shape counts them.
bool isHex(const json& v, const Shape& s) {
    if (!v.is_string()) return false;
    const std::string& text = v.get_ref<const std::string&>();
    if (s.count != 0 ? text.size() != s.count && text.size() != s.max : text.size() % 2 != 0 || text.size() > s.max)
        return false;
    for (char ch : text)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))) return false;
    return true;
}

class Reader {
public:
    // A quiet reader only tells whether the value has its shape: its fault names nothing.
    explicit Reader(const std::string& root, bool quiet = false) : root(root), quiet(quiet) {}

    std::string check(const json& v, const Shape& s, const Trail* at) const {
        // A value kept as its text (StateFile's deferred member) is checked where it is read.
        if (v.is_binary()) return std::string();
        switch (s.form) {
            case Form::Number: {
                uint64_t n;
                return readNumber(v, &n) && n <= s.max ? std::string() : fault(s, at);
            }
            case Form::Digits:
                return isUnsigned(v) && v.get<uint64_t>() <= s.max ? std::string() : fault(s, at);
            case Form::Among: {
                uint64_t n;
                if (readNumber(v, &n))
                    for (size_t i = 0; i < s.count; ++i)
                        if (n == s.values[i]) return std::string();
                return fault(s, at);
            }
            case Form::Signed:
                return v.is_number_integer() ? std::string() : fault(s, at);
            case Form::Text:
                return v.is_string() ? std::string() : fault(s, at);
            case Form::Hex:
                return isHex(v, s) ? std::string() : fault(s, at);
            case Form::Name:
                if (v.is_string())
                    for (size_t i = 0; i < s.count; ++i)
                        if (v.get_ref<const std::string&>() == s.names[i]) return std::string();
                return fault(s, at);
            case Form::Boolean:
                return v.is_boolean() ? std::string() : fault(s, at);
            case Form::Null:
                return v.is_null() ? std::string() : fault(s, at);
            case Form::Object:
                if (!v.is_object()) return fault(s, at);
                for (const auto& item : v.get_ref<const json::object_t&>()) {
                    const Member* m = memberFor(s, item.first);
                    if (m == nullptr) continue;
                    const Trail here{at, &item.first, 0};
                    std::string found = check(item.second, *m->shape, &here);
                    if (!found.empty()) return found;
                }
                return std::string();
            case Form::Map:
                if (!v.is_object()) return fault(s, at);
                for (const auto& item : v.get_ref<const json::object_t&>()) {
                    const Trail here{at, &item.first, 0};
                    std::string found = check(item.second, *s.item, &here);
                    if (!found.empty()) return found;
                }
                return std::string();
            case Form::List: {
                if (!v.is_array() || v.size() > s.max) return fault(s, at);
                const json::array_t& items = v.get_ref<const json::array_t&>();
                for (size_t i = 0; i < items.size(); ++i) {
                    const Trail here{at, nullptr, i};
                    std::string found = check(items[i], *s.item, &here);
                    if (!found.empty()) return found;
                }
                return std::string();
            }
            case Form::Either: {
                const Reader probe(root, true);
                if (probe.check(v, *s.item, at).empty() || probe.check(v, *s.other, at).empty()) return std::string();
                std::string one = check(v, *s.item, at);
                if (one.empty()) return one;
                std::string other = check(v, *s.other, at);
                if (other.empty()) return other;
                // A container of a form one of them takes is at fault deeper down.
                if (takesContainer(*s.item, v)) return one;
                if (takesContainer(*s.other, v)) return other;
                return fault(s, at);
            }
            case Form::Any:
                break;
        }
        return std::string();
    }

private:
    std::string fault(const Shape& s, const Trail* at) const {
        if (quiet) return "-";
        const std::string path = at != nullptr ? at->text(root) : root.empty() ? "the document" : root;
        return path + " is not " + words(s);
    }

    const std::string& root;
    const bool quiet;
};

}  // namespace

std::string checkShape(const json& value, const Shape& shape, const std::string& root) {
    return Reader(root).check(value, shape, nullptr);
}

}  // namespace simcore
