// The core of a simulated host's state file: bounded read, strict parse, exclusive lock with a
// bounded wait, atomic write-back through links, fault rules and the trace.
#include "platform/simcore/StateFile.h"

#include "platform/simcore/StateShape.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace simcore {

namespace {

bool makeDirs(const std::string& dir) {
    if (dir.empty()) return true;
    std::string partial;
    std::stringstream parts(dir);
    std::string item;
    if (dir[0] == '/') partial = "/";
    while (std::getline(parts, item, '/')) {
        if (item.empty()) continue;
        partial += item + "/";
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

std::string dirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool isUnsigned(const json& v) { return v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0); }

bool readNumber(const json& v, uint64_t* out) {
    if (const json::number_unsigned_t* u = v.get_ptr<const json::number_unsigned_t*>()) {
        *out = *u;
        return true;
    }
    if (const json::number_integer_t* i = v.get_ptr<const json::number_integer_t*>()) {
        if (*i < 0) return false;
        *out = static_cast<uint64_t>(*i);
        return true;
    }
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s.empty()) return false;
        char* end = nullptr;
        errno = 0;
        unsigned long long n = std::strtoull(s.c_str(), &end, 0);
        if (errno != 0 || end == nullptr || *end != '\0') return false;
        *out = n;
        return true;
    }
    return false;
}

const json& memberOf(const json& object, const char* name) {
    static const json empty = json::object();
    const json* found = findMember(object, name);
    return found != nullptr ? *found : empty;
}

std::string toHex(const void* record, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    const uint8_t* b = static_cast<const uint8_t*>(record);
    for (size_t i = 0; i < size; ++i) {
        hex += digits[b[i] >> 4];
        hex += digits[b[i] & 15];
    }
    return hex;
}

bool fromHex(const std::string& text, void* record, size_t size) {
    if (text.size() != 2 * size) return false;
    uint8_t* b = static_cast<uint8_t*>(record);
    for (size_t i = 0; i < size; ++i) {
        unsigned v = 0;
        for (size_t k = 0; k < 2; ++k) {
            char ch = text[2 * i + k];
            unsigned d;
            if (ch >= '0' && ch <= '9')
                d = static_cast<unsigned>(ch - '0');
            else if (ch >= 'a' && ch <= 'f')
                d = static_cast<unsigned>(ch - 'a' + 10);
            else if (ch >= 'A' && ch <= 'F')
                d = static_cast<unsigned>(ch - 'A' + 10);
            else
                return false;
            v = v * 16 + d;
        }
        b[i] = static_cast<uint8_t>(v);
    }
    return true;
}

namespace {

// Seconds after its last change from which a file's times tell every later write.
const int64_t kSettledSeconds = 1;

// Why a state above the bound is refused.
std::string tooLarge() { return "larger than " + std::to_string(kMaxStateBytes) + " bytes"; }

// What readState answers for a file that does not exist.
const char kMissing[] = "missing";

// Reads the state file whole; the fault text, kMissing, or empty. Only a regular file of at most
// kMaxStateBytes is read, so a FIFO, a device or a huge file neither blocks nor exhausts memory.
std::string readState(const std::string& path, std::string* text) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? kMissing : std::strerror(errno);
    struct stat st;
    std::string fault;
    if (fstat(fd, &st) != 0) {
        fault = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        fault = "not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > kMaxStateBytes) {
        fault = tooLarge();
    }
    char chunk[65536];
    while (fault.empty()) {
        ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fault = std::strerror(errno);
        if (n <= 0) break;
        text->append(chunk, static_cast<size_t>(n));
        if (text->size() > kMaxStateBytes) fault = tooLarge();
    }
    ::close(fd);
    return fault;
}

// Deepest nesting of arrays and objects in a JSON text, strings skipped. Checked before parsing:
// writing and copying documents recurse once per level.
size_t nestingDepth(const std::string& text) {
    size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > deepest) deepest = depth;
        } else if ((ch == ']' || ch == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// Seconds of a wait for the lock named by the rules' variable, else `fallback`; at most an hour.
unsigned lockSeconds(const char* variable, unsigned fallback) {
    const char* text = variable != nullptr ? std::getenv(variable) : nullptr;
    uint64_t n;
    if (text == nullptr || *text == '\0' || !readNumber(json(text), &n)) return fallback;
    return n > kMaxLockWaitSeconds ? kMaxLockWaitSeconds : static_cast<unsigned>(n);
}

double secondsSince(const struct timespec& start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9;
}

// Builds the document from the parser's events. A repeated key or a number that is not an integer
// of at most 64 bits (which the parser would keep as a floating-point number) is a fault, so that
// a write-back never changes data; the object itself tells a repeated key.
class StrictBuilder {
public:
    // `at`: the path of the value the text holds, in front of the paths a fault names.
    explicit StrictBuilder(json* root, const std::string& at = std::string()) : root(root), at(at) {}

    std::string fault;

    bool null() { return put(json()); }
    bool boolean(bool v) { return put(json(v)); }
    bool number_integer(json::number_integer_t v) { return put(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return put(json(v)); }
    bool number_float(json::number_float_t v, const json::string_t&) {
        json value(v);
        if (fault.empty())
            fault = named(pathOf(stack.size(), true),
                          "the number " + value.dump() + " is not a whole number of at most 64 bits");
        return put(std::move(value));
    }
    bool string(json::string_t& v) { return put(json(std::move(v))); }
    bool binary(json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(json::object()); }
    bool key(json::string_t& k) {
        auto placed = stack.back().container->get_ref<json::object_t&>().emplace(std::move(k), json());
        if (!placed.second && fault.empty())
            fault = named(pathOf(stack.size(), false),
                          "the key \"" + placed.first->first + "\" appears twice in one object");
        slot = &placed.first->second;
        slotKey = &placed.first->first;
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    json* place(json&& value) {
        if (stack.empty()) {
            *root = std::move(value);
            return root;
        }
        json& top = *stack.back().container;
        if (top.is_array()) {
            json::array_t& items = top.get_ref<json::array_t&>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *slot = std::move(value);
        return slot;
    }
    bool put(json&& value) {
        place(std::move(value));
        return true;
    }
    bool open(json&& container) {
        const std::string* key = !stack.empty() && stack.back().container->is_object() ? slotKey : nullptr;
        stack.push_back({place(std::move(container)), key});
        return true;
    }
    // The path of the container open at `depth` (with `next`: of the value placed in it next).
    std::string pathOf(size_t depth, bool next) const {
        std::string path;
        for (size_t j = 1; j <= depth && j <= stack.size(); ++j) {
            const bool last = j == depth;
            if (last && !next) break;
            const json& parent = *stack[j - 1].container;
            const std::string* key = last ? slotKey : stack[j].key;
            if (parent.is_array())
                path += "[" + std::to_string(parent.size() - (last ? 0 : 1)) + "]";
            else if (key != nullptr)
                path += pathStep(*key);
        }
        return !path.empty() && path[0] == '.' ? path.substr(1) : path;
    }
    std::string named(std::string path, const std::string& fault) const {
        if (!at.empty()) path = at + (path.empty() || path[0] == '[' ? path : "." + path);
        return path.empty() ? fault : path + ": " + fault;
    }
    bool close() {
        stack.pop_back();
        return true;
    }

    // An open array or object, and the key it has in the object it belongs to.
    struct Level {
        json* container;
        const std::string* key;
    };
    json* root;
    const std::string at;
    json* slot = nullptr;
    const std::string* slotKey = nullptr;
    std::vector<Level> stack;
};

const char kNotJson[] = "not valid JSON";

// Parses the text strictly: the fault, or empty. `at`: the path of the value it holds.
std::string parseState(const std::string& text, json* out, const std::string& at = std::string()) {
    StrictBuilder builder(out, at);
    if (!json::sax_parse(text, &builder)) return kNotJson;
    return builder.fault;
}

// One pass over a state text into its document, for the texts the hosts write: whole numbers,
// strings with simple escapes, at most kMaxDepth levels, no repeated key. Objects are filled at
// their end, where the sorted keys of a written state go. Anything else (a fraction, a \u
// escape, a byte order mark, an error) stops it with false, and the strict parser decides.
// With a deferred member, its lists are passed over and kept as their text (keepText).
class QuickParser {
public:
    // `depth`: the level of the value the text holds.
    explicit QuickParser(const std::string& text, const DeferredMember* deferred = nullptr, size_t depth = 1)
        : at(text.data()), end(text.data() + text.size()), deferred(deferred), depth(depth) {}

    bool parse(json* out) {
        skipSpace();
        if (!(deferred != nullptr && deferred->list != nullptr ? value<kTop>(out, depth)
                                                               : value<kElsewhere>(out, depth)))
            return false;
        skipSpace();
        return at == end;
    }

    // Whether a value was kept as its text.
    bool keptAny() const { return kept; }

private:
    // Where a value stands on the way to the deferred member: every other value is parsed by the
    // code made for kElsewhere, which does not look for it.
    enum Place : uint8_t { kElsewhere, kTop, kList, kItem };

    void skipSpace() {
        while (at < end && (*at == ' ' || *at == '\n' || *at == '\t' || *at == '\r')) {
            if (*at++ != '\n') continue;
            // The indentation after a line break, four spaces at a time.
            for (uint32_t word; end - at >= 4 && (std::memcpy(&word, at, 4), word == 0x20202020u);) at += 4;
        }
    }

    template <Place P>
    bool value(json* out, size_t depth) {
        if (at >= end) return false;
        switch (*at) {
            case '{':
                return object<P>(out, depth);
            case '[':
                return array<P>(out, depth);
            case '"': {
                std::string s;
                if (!string(&s)) return false;
                *out = std::move(s);
                return true;
            }
            case 't':
                return literal("true", json(true), out);
            case 'f':
                return literal("false", json(false), out);
            case 'n':
                return literal("null", json(), out);
            default:
                return number(out);
        }
    }

    bool literal(const char* word, json&& v, json* out) {
        const size_t n = std::strlen(word);
        if (static_cast<size_t>(end - at) < n || std::memcmp(at, word, n) != 0) return false;
        at += n;
        *out = std::move(v);
        return true;
    }

    template <Place P>
    bool object(json* out, size_t depth) {
        if (depth > kMaxDepth) return false;
        ++at;
        *out = json::object();
        json::object_t& items = out->get_ref<json::object_t&>();
        skipSpace();
        if (at < end && *at == '}') {
            ++at;
            return true;
        }
        for (;;) {
            std::string key;
            if (at >= end || *at != '"' || !string(&key)) return false;
            skipSpace();
            if (at >= end || *at != ':') return false;
            ++at;
            skipSpace();
            const bool list = P == kTop && key == deferred->list;
            const bool keep = P == kItem && at < end && *at == '[' && key == deferred->member;
            const size_t before = items.size();
            auto placed = items.emplace_hint(items.end(), std::move(key), json());
            if (items.size() == before) return false;  // a repeated key
            json* member = &placed->second;
            if (!(keep   ? keepText(member, depth + 1)
                  : list ? value<kList>(member, depth + 1)
                         : value<kElsewhere>(member, depth + 1)))
                return false;
            skipSpace();
            if (at >= end) return false;
            if (*at == '}') {
                ++at;
                return true;
            }
            if (*at != ',') return false;
            ++at;
            skipSpace();
        }
    }

    template <Place P>
    bool array(json* out, size_t depth) {
        if (depth > kMaxDepth) return false;
        ++at;
        *out = json::array();
        json::array_t& items = out->get_ref<json::array_t&>();
        skipSpace();
        if (at < end && *at == ']') {
            ++at;
            return true;
        }
        for (;;) {
            items.emplace_back();
            if (!value<(P == kList ? kItem : kElsewhere)>(&items.back(), depth + 1)) return false;
            skipSpace();
            if (at >= end) return false;
            if (*at == ']') {
                ++at;
                return true;
            }
            if (*at != ',') return false;
            ++at;
            skipSpace();
        }
    }

    bool string(std::string* out) {
        ++at;
        unsigned bytes = 0;  // every byte of the string or'ed: bit 7 tells one beyond ASCII
        for (;;) {
            const char* run = at;
            while (at < end && plain[static_cast<unsigned char>(*at)]) bytes |= static_cast<unsigned char>(*at++);
            out->append(run, static_cast<size_t>(at - run));
            if (at >= end || static_cast<unsigned char>(*at) < 0x20) return false;
            if (*at == '"') break;
            if (++at >= end) return false;
            static const char from[] = "\"\\/bfnrt";
            static const char to[] = "\"\\/\b\f\n\r\t";
            const char* which = std::strchr(from, *at);
            if (which == nullptr || *at == '\0') return false;
            out->push_back(to[which - from]);
            ++at;
        }
        ++at;
        return (bytes & 0x80) == 0 || isUtf8(*out);
    }

    // The bytes a string holds as they are: no quote, no backslash, no control character.
    struct PlainBytes {
        bool is[256];
        PlainBytes() {
            for (unsigned c = 0; c < 256; ++c) is[c] = c >= 0x20 && c != '"' && c != '\\';
        }
        bool operator[](unsigned char c) const { return is[c]; }
    };
    static const PlainBytes plain;

    bool number(json* out) {
        const bool negative = *at == '-';
        if (negative) ++at;
        if (at >= end || *at < '0' || *at > '9') return false;
        uint64_t n = 0;
        if (*at == '0') {
            ++at;
        } else {
            // Above this a further digit makes more than 64 bits; at it, a digit above 5 does.
            const uint64_t most = UINT64_MAX / 10;
            while (at < end && *at >= '0' && *at <= '9') {
                const unsigned digit = static_cast<unsigned>(*at - '0');
                if (n >= most && (n > most || digit > UINT64_MAX % 10)) return false;
                n = n * 10 + digit;
                ++at;
            }
        }
        if (at < end && ((*at >= '0' && *at <= '9') || *at == '.' || *at == 'e' || *at == 'E')) return false;
        if (!negative) {
            *out = static_cast<json::number_unsigned_t>(n);
            return true;
        }
        const uint64_t lowest = uint64_t(1) << 63;
        if (n > lowest) return false;
        *out = n == lowest ? INT64_MIN : -static_cast<json::number_integer_t>(n);
        return true;
    }

    // Passes over the list at `at` at level `level`, matching only its brackets and strings, into a
    // binary value holding its text; false where it nests deeper than kMaxDepth or does not end.
    bool keepText(json* out, size_t level) {
        const char* const start = at;
        size_t open = 0;
        for (;;) {
            // The text's terminating NUL stops the run of plain bytes at its end.
            while (!skimmed[static_cast<unsigned char>(*at)]) ++at;
            if (at >= end) return false;
            switch (*at++) {
                case '\n':
                    // The indentation after it, four spaces at a time.
                    for (uint32_t word; end - at >= 4 && (std::memcpy(&word, at, 4), word == 0x20202020u);) at += 4;
                    break;
                case '"':
                    // To the first quote after an even run of backslashes.
                    for (;;) {
                        const char* quote =
                            static_cast<const char*>(std::memchr(at, '"', static_cast<size_t>(end - at)));
                        if (quote == nullptr) return false;
                        size_t escapes = 0;
                        for (const char* b = quote; b > at && b[-1] == '\\'; --b) ++escapes;
                        at = quote + 1;
                        if (escapes % 2 == 0) break;
                    }
                    break;
                case '[':
                case '{':
                    if (level + open > kMaxDepth) return false;
                    ++open;
                    break;
                case ']':
                case '}': {
                    if (--open != 0) break;
                    json::binary_t::container_type bytes;
                    bytes.assign(reinterpret_cast<const std::uint8_t*>(start),
                                 reinterpret_cast<const std::uint8_t*>(at));
                    *out = json::binary(std::move(bytes));
                    kept = true;
                    return true;
                }
                default:  // a NUL within the text
                    break;
            }
        }
    }

    // The bytes keepText stops at: the NUL, line ends, quotes and brackets.
    struct SkimmedBytes {
        bool of[256] = {};
        SkimmedBytes() {
            for (const char c : {'\0', '\n', '"', '[', ']', '{', '}'}) of[static_cast<unsigned char>(c)] = true;
        }
        bool operator[](unsigned char c) const { return of[c]; }
    };
    static const SkimmedBytes skimmed;

    const char* at;
    const char* end;
    const DeferredMember* deferred;
    const size_t depth;
    bool kept = false;
};

const QuickParser::PlainBytes QuickParser::plain;
const QuickParser::SkimmedBytes QuickParser::skimmed;

}  // namespace

StateFile::~StateFile() { close(); }

bool StateFile::takeLock() {
    std::string lockPath = path + ".lock";
    // Never through a link: a planted one would make the run create or lock some other file.
    lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (lockFd < 0) {
        why = std::string("its lock cannot be opened: ") + std::strerror(errno);
        std::fprintf(stderr, "%s: %s: %s\n", rules.name, lockPath.c_str(), std::strerror(errno));
        return false;
    }
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    unsigned bound = lockGivenUp ? 0 : lockSeconds(rules.lockWaitVariable, kDefaultLockWaitSeconds);
    unsigned notice = lockSeconds(rules.lockNoticeVariable, kLockWaitNoticeSeconds);
    bool told = false;
    while (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        double waited = secondsSince(start);
        if (error != EWOULDBLOCK || waited >= bound) {
            if (error == EWOULDBLOCK && !lockGivenUp)
                std::fprintf(stderr, "%s: %s: gave up after %u s: another run still holds the %s\n", rules.name,
                             path.c_str(), bound, rules.name);
            if (error == EWOULDBLOCK) lockGivenUp = true;
            why = error == EWOULDBLOCK ? std::string("another run holds the ") + rules.name
                                       : std::string("its lock cannot be taken: ") + std::strerror(error);
            ::close(lockFd);
            lockFd = -1;
            return false;
        }
        if (!told && waited >= notice) {
            std::fprintf(stderr, "%s: waiting for another run to release the %s\n", rules.name, rules.name);
            told = true;
        }
        struct timespec pause = {0, 50 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    lockGivenUp = false;
    return true;
}

bool StateFile::identify(Identity* out) const {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *out =
        Identity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
                 static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                 static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    return true;
}

bool StateFile::open(const std::string& statePath) {
    close();
    const bool again = kept && statePath == path;
    kept = false;
    path = statePath;
    changed = false;
    pending = false;
    text.clear();
    lastNotWritten.clear();
    why.clear();
    if (!again) makeDirs(dirOf(path));
    if (!takeLock()) {
        doc = json();
        return false;
    }
    Identity now;
    if (again && identify(&now) && now == keptAs) return true;
    broken = false;
    doc = json();
    savedText.clear();
    std::string fault = readState(path, &text);
    if (fault == kMissing) {
        // The first run meets the host as every later run reads it back from the file (a number
        // the parser makes unsigned may be signed in the built-in document).
        text = rules.makeDefault().dump(-1, ' ', false, json::error_handler_t::replace);
        pending = true;
        save();
        return true;
    }
    if (!fault.empty()) {
        refuse(fault);
        return true;
    }
    pending = true;
    return true;
}

std::string StateFile::readBack(const std::string& text, json* parsed, bool defer) const {
    QuickParser quick(text, defer && rules.deferred.member != nullptr ? &rules.deferred : nullptr);
    if (quick.parse(parsed)) {
        std::string fault = rules.validate(*parsed);
        if (fault.empty() || !quick.keptAny()) return fault;
        // A state refused names the fault a read of all of it names first.
        *parsed = json();
        return readBack(text, parsed, false);
    }
    if (nestingDepth(text) > kMaxDepth) return "nested deeper than " + std::to_string(kMaxDepth) + " levels";
    *parsed = json();
    std::string fault = parseState(text, parsed);
    return fault.empty() ? rules.validate(*parsed) : fault;
}

void StateFile::parse() {
    if (!pending) return;
    pending = false;
    json parsed;
    const std::string fault = readBack(text, &parsed);
    if (!fault.empty()) {
        std::string().swap(text);
        refuse(fault);
        return;
    }
    savedText = std::move(text);
    text.clear();
    doc = std::move(parsed);
}

bool StateFile::savedState(json* out) const {
    if (savedText.empty()) return false;
    return readBack(savedText, out).empty();
}

std::vector<json*> StateFile::deferredValues() {
    std::vector<json*> values;
    json* list = rules.deferred.list != nullptr ? const_cast<json*>(findMember(doc, rules.deferred.list)) : nullptr;
    if (list == nullptr || !list->is_array()) return values;
    for (json& item : *list) {
        json* value = const_cast<json*>(findMember(item, rules.deferred.member));
        if (value != nullptr && value->is_binary()) values.push_back(value);
    }
    return values;
}

std::string StateFile::deferredPath(const json& value) {
    const json* list = findMember(doc, rules.deferred.list);
    std::string at = pathStep(rules.deferred.list).substr(1);
    if (list != nullptr && list->is_array())
        for (size_t i = 0; i < list->size(); ++i)
            if (findMember((*list)[i], rules.deferred.member) == &value)
                return at + "[" + std::to_string(i) + "]" + pathStep(rules.deferred.member);
    return at + pathStep(rules.deferred.member);
}

namespace {

// How far a read of a text got: what a read of the whole file names first is a text that does not
// parse, then one that parses into no state (a fraction, a repeated key), then one whose state is
// not of its shape.
enum FaultLevel { kNotParsed, kNotState, kNotShaped, kRead };

// Reads a deferred value's text (a list at level 4: top, list, item, member) as a read of the whole
// file reads it; the fault, named from `at`.
FaultLevel readText(const json& value, const DeferredMember& deferred, const std::string& at, json* out,
                    std::string* fault) {
    const json::binary_t& bytes = value.get_binary();
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!QuickParser(text, nullptr, 4).parse(out)) {
        *out = json();
        *fault = parseState(text, out, at);
        if (*fault == kNotJson) return kNotParsed;
        if (!fault->empty()) return kNotState;
    }
    *fault = deferred.validate(*out, at);
    return fault->empty() ? kRead : kNotShaped;
}

}  // namespace

bool StateFile::readDeferred(json& value) {
    if (!value.is_binary() || rules.deferred.validate == nullptr) return true;
    // Refused already: said once.
    if (broken) {
        value = json::array();
        return false;
    }
    json read;
    std::string fault;
    if (readText(value, rules.deferred, deferredPath(value), &read, &fault) == kRead) {
        value = std::move(read);
        return true;
    }
    // The first fault of the lowest level among all of them, in the order of the text.
    FaultLevel first = kRead;
    for (json* other : deferredValues()) {
        json ignored;
        std::string found;
        const FaultLevel level = readText(*other, rules.deferred, deferredPath(*other), &ignored, &found);
        if (level < first) {
            first = level;
            fault = found;
        }
    }
    value = json::array();
    std::fprintf(stderr, "%s: %s: %s\n", rules.name, path.c_str(), fault.c_str());
    broken = true;
    refusing = true;
    savedText.clear();
    return false;
}

bool StateFile::readAllDeferred() {
    for (json* value : deferredValues())
        if (!readDeferred(*value)) return false;
    return true;
}

void StateFile::dropRefused() {
    if (!refusing) return;
    refusing = false;
    doc = rules.makeEmpty();
}

void StateFile::notWritten(const std::string& line) {
    if (line == lastNotWritten) return;
    lastNotWritten = line;
    std::fprintf(stderr, "%s: %s: %s\n", rules.name, path.c_str(), line.c_str());
}

void StateFile::refuse(const std::string& fault) {
    std::fprintf(stderr, "%s: %s: %s\n", rules.name, path.c_str(), fault.c_str());
    why = fault;
    broken = true;
    savedText.clear();
    doc = rules.makeEmpty();
}

void StateFile::close() {
    if (lockFd < 0) return;
    const bool saved = saveChanges();
    // Kept for the next open while the file is what the document says. A file whose times are
    // this recent could be written again within the same tick of the file system's clock, its
    // times unchanged: it is read afresh.
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t settled = static_cast<int64_t>(now.tv_sec - kSettledSeconds) * 1000000000 + now.tv_nsec;
    kept =
        saved && !broken && !pending && identify(&keptAs) && keptAs.modifiedNs < settled && keptAs.changedNs < settled;
    changed = false;
    pending = false;
    std::string().swap(text);
    flock(lockFd, LOCK_UN);
    ::close(lockFd);
    lockFd = -1;
}

namespace {

// The file a path names once its links are followed (at most 32 of them); the path itself when
// it is no link. A dangling link names the file it would create.
std::string linkTarget(const std::string& start) {
    std::string p = start;
    for (int hops = 0; hops < 32; ++hops) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = readlink(p.c_str(), buffer.data(), buffer.size() - 1);
        if (n < 0) return p;
        std::string next(buffer.data(), static_cast<size_t>(n));
        p = next[0] == '/' ? next : dirOf(p) + "/" + next;
    }
    return p;
}

// Writes the document's text as dump(2) writes it, in the same walk that brings the document to
// what that text reads back as: a number that is not negative becomes unsigned, as a read makes
// it. False where the text would read back as something else or be refused (a fraction, a text or
// name that is no UTF-8, nesting deeper than kMaxDepth, binary data): the library's writer and
// the read of its text decide then.
// For each byte of a text: 0 when it stands as it is, else the letter of its escape ('u': by its
// code).
struct Escapes {
    char of[256] = {};
    constexpr Escapes() {
        for (unsigned c = 0; c < 0x20; ++c) of[c] = 'u';
        const char* const letters = "\"\"\\\\\bb\ff\nn\rr\tt";
        for (const char* at = letters; *at != '\0'; at += 2) of[static_cast<unsigned char>(at[0])] = at[1];
    }
};
constexpr Escapes kEscapes;

class SettledText {
public:
    // The text goes to `out`, which it replaces; its room grows from what `out` holds.
    explicit SettledText(std::string& out) : out(out) { out.resize(out.capacity()); }

    // The whole document's text, or false as above; `out` then holds what was written so far.
    bool write(json& doc) {
        const bool settled = put(doc, 1, 0);
        out.resize(used);
        return settled;
    }

private:
    bool put(json& v, size_t depth, size_t indent) {
        switch (v.type()) {
            case json::value_t::object: {
                if (depth > kMaxDepth) return false;
                json::object_t& items = *v.get_ptr<json::object_t*>();
                if (items.empty()) {
                    add("{}", 2);
                    return true;
                }
                add("{", 1);
                bool first = true;
                for (auto& item : items) {
                    if (!first) add(",", 1);
                    first = false;
                    newLine(indent + 2);
                    if (!quoted(item.first)) return false;
                    add(": ", 2);
                    if (!put(item.second, depth + 1, indent + 2)) return false;
                }
                newLine(indent);
                add("}", 1);
                return true;
            }
            case json::value_t::array: {
                if (depth > kMaxDepth) return false;
                json::array_t& items = *v.get_ptr<json::array_t*>();
                if (items.empty()) {
                    add("[]", 2);
                    return true;
                }
                add("[", 1);
                for (size_t i = 0; i < items.size(); ++i) {
                    if (i != 0) add(",", 1);
                    newLine(indent + 2);
                    if (!put(items[i], depth + 1, indent + 2)) return false;
                }
                newLine(indent);
                add("]", 1);
                return true;
            }
            case json::value_t::string:
                return quoted(*v.get_ptr<const std::string*>());
            case json::value_t::number_integer: {
                const json::number_integer_t n = *v.get_ptr<const json::number_integer_t*>();
                if (n >= 0) {
                    v = static_cast<json::number_unsigned_t>(n);
                    digits(static_cast<uint64_t>(n));
                } else {
                    add("-", 1);
                    digits(0 - static_cast<uint64_t>(n));
                }
                return true;
            }
            case json::value_t::number_unsigned:
                digits(*v.get_ptr<const json::number_unsigned_t*>());
                return true;
            case json::value_t::boolean:
                if (*v.get_ptr<const json::boolean_t*>())
                    add("true", 4);
                else
                    add("false", 5);
                return true;
            case json::value_t::null:
                add("null", 4);
                return true;
            default:
                return false;
        }
    }

    // Room for `n` more bytes at the end of what is written.
    char* room(size_t n) {
        if (out.size() - used < n) out.resize(std::max(2 * out.size(), used + n + 4096));
        return &out[used];
    }

    void add(const char* text, size_t n) {
        std::memcpy(room(n), text, n);
        used += n;
    }

    void newLine(size_t indent) {
        char* at = room(indent + 1);
        *at = '\n';
        std::memset(at + 1, ' ', indent);
        used += indent + 1;
    }

    void digits(uint64_t n) {
        char text[20];
        char* const end = text + sizeof text;
        char* at = end;
        do {
            *--at = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        add(at, static_cast<size_t>(end - at));
    }

    // A text between quotes, its quotes, backslashes and control characters escaped as dump
    // escapes them; false for a text that is no UTF-8.
    bool quoted(const std::string& s) {
        // At most six bytes for each, "\u001f".
        char* const start = room(6 * s.size() + 2);
        char* at = start;
        *at++ = '"';
        unsigned beyondAscii = 0;
        for (const char ch : s) {
            const unsigned char c = static_cast<unsigned char>(ch);
            const char escape = kEscapes.of[c];
            beyondAscii |= c;
            if (escape == 0) {
                *at++ = ch;
            } else if (escape != 'u') {
                *at++ = '\\';
                *at++ = escape;
            } else {
                static const char hex[] = "0123456789abcdef";
                const char code[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                std::memcpy(at, code, sizeof code);
                at += sizeof code;
            }
        }
        *at++ = '"';
        used += static_cast<size_t>(at - start);
        return (beyondAscii & 0x80) == 0 || isUtf8(s);
    }

    std::string& out;
    size_t used = 0;
};

}  // namespace

bool StateFile::save() {
    parse();
    if (broken || lockFd < 0) return false;
    // What the next run reads includes the members no one read in this one.
    if (!readAllDeferred()) return false;
    // Nothing is written that the next run would refuse: the document is judged as the text reads
    // back, in memory where the two agree.
    std::string text;
    text.reserve(savedText.size() + savedText.size() / 8);
    const bool settled = SettledText(text).write(doc);
    // A text that is no UTF-8 would stop the library's writer; its bad bytes are replaced instead
    // (texts that must keep every byte are kept with putBytes).
    if (!settled) text = doc.dump(2, ' ', false, json::error_handler_t::replace);
    text += '\n';
    std::string fault;
    if (text.size() > kMaxStateBytes) {
        fault = tooLarge();
    } else if (settled) {
        fault = rules.validate(doc);
    } else {
        json again;
        fault = readBack(text, &again, false);
    }
    if (!fault.empty()) {
        notWritten("not written, the next run would refuse it: " + fault);
        return false;
    }
    if (!write(text)) {
        notWritten(std::string("not written: ") + std::strerror(errno));
        return false;
    }
    savedText = std::move(text);
    lastNotWritten.clear();
    changed = false;
    return true;
}

bool StateFile::write(const std::string& text) const {
    // A link is written through to its target, which keeps its mode.
    std::string target = linkTarget(path);
    mode_t mode = 0644;
    struct stat st;
    if (stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
    // One fixed name, written only under the lock: a run killed here leaves one file that the
    // next run replaces. Created afresh, so nothing planted under that name is written through.
    std::string tmp = target + ".tmp";
    if (unlink(tmp.c_str()) != 0 && errno != ENOENT) return false;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    fchmod(fd, mode);
    // What failed is kept in errno through the clean-up.
    auto fail = [&](bool open) {
        const int error = errno;
        if (open) ::close(fd);
        unlink(tmp.c_str());
        errno = error;
        return false;
    };
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(true);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (fsync(fd) != 0) return fail(true);
    if (::close(fd) != 0 || rename(tmp.c_str(), target.c_str()) != 0) return fail(false);
    int dirFd = ::open(dirOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool isUtf8(const std::string& bytes) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    // ASCII four bytes at a time, up to the first byte beyond it.
    size_t i = 0;
    for (uint32_t word; i + sizeof(word) <= n; i += sizeof(word)) {
        std::memcpy(&word, p + i, sizeof(word));
        if ((word & 0x80808080u) != 0) break;
    }
    while (i < n) {
        const unsigned c = p[i];
        size_t more;
        unsigned min, value;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, min = 0x80, value = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800, value = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, value = c & 0x07;
        } else {
            return false;
        }
        if (n - i <= more) return false;
        for (size_t k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            value = (value << 6) | (p[i + k] & 0x3F);
        }
        // No overlong forms, surrogates or values beyond the code space.
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

void putBytes(json& object, const std::string& member, const std::string& bytes) {
    if (isUtf8(bytes)) {
        object[member] = bytes;
        object.erase(member + "Hex");
    } else {
        object[member + "Hex"] = toHex(bytes.data(), bytes.size());
        object.erase(member);
    }
}

std::string getBytes(const json& object, const std::string& member) {
    const std::string hex = member + "Hex";
    if (object.is_object() && object.contains(hex) && object[hex].is_string()) {
        const std::string& digits = object[hex].get_ref<const std::string&>();
        std::string bytes(digits.size() / 2, '\0');
        if (fromHex(digits, &bytes[0], bytes.size())) return bytes;
    }
    if (object.is_object() && object.contains(member) && object[member].is_string())
        return object[member].get<std::string>();
    return std::string();
}

namespace {

size_t skipSpace(const std::string& text, size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    return at;
}

// Whether the text at `at` reads ": []".
bool emptyListAt(const std::string& text, size_t at) {
    at = skipSpace(text, at);
    if (at >= text.size() || text[at] != ':') return false;
    at = skipSpace(text, at + 1);
    if (at >= text.size() || text[at] != '[') return false;
    at = skipSpace(text, at + 1);
    return at < text.size() && text[at] == ']';
}

}  // namespace

bool mayHoldAny(const std::string& text, const std::vector<MemberName>& names) {
    // Without escapes every quote opens or closes a string.
    if (std::memchr(text.data(), '\\', text.size()) != nullptr) return true;
    // What a string must start with and how long it must be to be one of the names.
    std::vector<size_t> lengths;
    uint64_t lengthsByFirst[256] = {};  // bit n: a name of n bytes starts with the byte
    for (const MemberName& n : names) {
        lengths.push_back(std::strlen(n.name));
        if (lengths.back() < 64) lengthsByFirst[static_cast<unsigned char>(n.name[0])] |= uint64_t(1) << lengths.back();
    }
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* p = begin; p < end;) {
        const char* open = static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)));
        if (open == nullptr) return false;
        const char* start = open + 1;
        p = static_cast<const char*>(std::memchr(start, '"', static_cast<size_t>(end - start)));
        if (p == nullptr) return true;
        const size_t length = static_cast<size_t>(p - start);
        ++p;
        if (length == 0 || length >= 64 || ((lengthsByFirst[static_cast<unsigned char>(*start)] >> length) & 1) == 0)
            continue;
        for (size_t i = 0; i < names.size(); ++i)
            if (lengths[i] == length && std::memcmp(start, names[i].name, length) == 0 &&
                !(names[i].emptyListIsNothing && emptyListAt(text, static_cast<size_t>(p - begin))))
                return true;
    }
    return false;
}

bool spendRule(json& rule, bool* changed) {
    uint64_t n = 0;
    if (rule.contains("after") && readNumber(rule["after"], &n) && n > 0) {
        rule["after"] = n - 1;
        if (changed != nullptr) *changed = true;
        return false;
    }
    if (rule.contains("count")) {
        rule["count"] = readNumber(rule["count"], &n) && n > 0 ? n - 1 : 0;
        if (changed != nullptr) *changed = true;
    }
    return true;
}

json* takeRule(json& doc, const std::function<bool(const json&)>& matches, bool* changed) {
    json* faults = const_cast<json*>(findMember(doc, "faults"));
    if (faults == nullptr || !faults->is_array()) return nullptr;
    for (json& rule : *faults) {
        if (!rule.is_object() || !matches(rule)) continue;
        uint64_t n;
        if (rule.contains("count") && (!readNumber(rule["count"], &n) || n == 0)) continue;
        // The first rule with calls left decides, also while it lets its "after" calls through.
        return spendRule(rule, changed) ? &rule : nullptr;
    }
    return nullptr;
}

bool tracing(const char* variable) {
    const char* file = std::getenv(variable);
    return file != nullptr && *file != '\0';
}

bool tracingReplies(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

uint64_t digest(uint64_t seed, const void* data, size_t length) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < length; ++i) seed = (seed ^ p[i]) * 0x100000001b3ull;
    return seed;
}

std::string replyField(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, " reply=%016llx", static_cast<unsigned long long>(value));
    return text;
}

void trace(const char* variable, const std::string& line) {
    const char* file = std::getenv(variable);
    if (file == nullptr || *file == '\0') return;
    // One write per line, so that lines of concurrent runs stay whole.
    int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::string text = line + "\n";
    ssize_t ignored = ::write(fd, text.data(), text.size());
    (void)ignored;
    ::close(fd);
}

}  // namespace simcore
