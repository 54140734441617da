// The core shared by the simulated hosts: a JSON state file under an exclusive lock, fault rules
// and the trace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace simcore {

using json = nlohmann::json;

// Bounds of a state file; a file beyond them is refused like one that does not parse.
const size_t kMaxStateBytes = 16u << 20;
const size_t kMaxDepth = 64;

// Seconds a run waits for another to release the state before it gives up.
const unsigned kDefaultLockWaitSeconds = 60;
const unsigned kMaxLockWaitSeconds = 3600;
// Seconds of waiting before a run says that it waits (unless the rules' notice variable gives
// others): runs that take turns quickly stay silent.
const unsigned kLockWaitNoticeSeconds = 10;

// A whole number of at most 64 bits, not negative.
bool isUnsigned(const json& v);
// A number, or a text such as "0x010E8481"; false for anything else.
bool readNumber(const json& v, uint64_t* out);
// A member of an object, without a copy; an empty object when absent.
const json& memberOf(const json& object, const char* name);
// A member name as an object's map orders its keys (bytes as unsigned char, then length),
// compared in line: names mostly differ in their first bytes.
struct MemberKey {
    std::string_view name;
};
inline int compareKeys(const std::string& key, MemberKey wanted) {
    const size_t n = key.size() < wanted.name.size() ? key.size() : wanted.name.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned char a = static_cast<unsigned char>(key[i]);
        const unsigned char b = static_cast<unsigned char>(wanted.name[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    return key.size() < wanted.name.size() ? -1 : key.size() > wanted.name.size() ? 1 : 0;
}
inline bool operator<(const std::string& key, MemberKey wanted) { return compareKeys(key, wanted) < 0; }
inline bool operator<(MemberKey wanted, const std::string& key) { return compareKeys(key, wanted) > 0; }

// The member of an object by name: null when absent or no object.
inline const json* findMember(const json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    const json::object_t& items = object.get_ref<const json::object_t&>();
    const auto it = items.find(MemberKey{name});
    return it != items.end() ? &it->second : nullptr;
}

// Whether an object has the member; false for no object.
inline bool hasMember(const json& object, std::string_view name) { return findMember(object, name) != nullptr; }

// A fixed-size record as hexadecimal text, and back; fromHex is false unless the text has
// exactly 2 x size hexadecimal digits.
std::string toHex(const void* record, size_t size);
bool fromHex(const std::string& text, void* record, size_t size);

// Whether the bytes are well-formed UTF-8, as a JSON text must be.
bool isUtf8(const std::string& bytes);
// Bytes kept under a text member: the text when they are UTF-8, else "<member>Hex" with their
// hexadecimal digits, so that any bytes come back as they were.
void putBytes(json& object, const std::string& member, const std::string& bytes);
std::string getBytes(const json& object, const std::string& member);

// A member read only where it is used: `member` of each item of the top-level list `list`. Where
// its value is a list, the parse passes over it and keeps its text (a binary value in the
// document) until StateFile::readDeferred reads it; `validate` then checks it, named by its path.
struct DeferredMember {
    const char* list = nullptr;
    const char* member = nullptr;
    std::function<std::string(const json&, const std::string&)> validate;
};

// What distinguishes one simulated host's file from another's.
struct StateFileRules {
    const char* name;              // in messages: "simulated host"
    const char* lockWaitVariable;  // seconds to wait for the lock
    std::function<json()> makeDefault;
    std::function<json()> makeEmpty;  // the state of a host whose file was refused
    std::function<std::string(const json&)> validate;
    const char* lockNoticeVariable = nullptr;  // seconds of waiting before the run says so
    DeferredMember deferred = {};
};

class StateFile {
public:
    explicit StateFile(StateFileRules rules) : rules(std::move(rules)) {}
    ~StateFile();
    StateFile(const StateFile&) = delete;
    StateFile& operator=(const StateFile&) = delete;

    // Takes the exclusive lock and reads the file (creating it from the default when missing); its
    // text is parsed at the first use of the state. A state that cannot be read, does not parse
    // or is invalid prints one line on standard error and leaves the empty state; such a file is
    // never written. False when the lock cannot be taken. A file that is still the one this
    // object last released (same file, size and times) is not read again: its document is kept.
    bool open(const std::string& path);
    // Writes the state back when it changed, then releases the lock.
    void close();
    bool isOpen() const { return lockFd >= 0; }
    // Why the run has no state: the reason its file was refused, or why the lock was not taken
    // ("another run holds the simulated host"); empty while the state stands.
    const std::string& fault() const { return why; }
    bool isBroken() {
        parse();
        return broken;
    }

    void markChanged() { changed = true; }
    json& state() {
        parse();
        return doc;
    }
    // Whether the text read has not been parsed yet, and that text.
    bool isPending() const { return pending; }
    const std::string& pendingText() const { return text; }

    // Writes the document atomically (temporary file, fsync, rename), through a link to its
    // target, keeping the target's mode. Only while the lock is held; never a document the next
    // read would refuse. The document's numbers that are not negative become unsigned, as the next
    // read makes them. False when nothing was written: a line on standard error says why, once for
    // each reason while the lock is held.
    bool save();
    // save() when the state holds a change not written yet; true when it holds none.
    bool saveChanges() { return !changed || broken || save(); }
    // The state as the file holds it (as last read or written); false when there is none.
    bool savedState(json* out) const;

    // Reads a deferred member's value kept as its text, in place; true when it reads (or is no
    // such value). A text the whole state would be refused for refuses it now, with the line a
    // read of the whole file says: the value becomes an empty list, the file is never written,
    // and refusedInRun() holds until dropRefused() leaves the empty state.
    bool readDeferred(json& value);
    // Reads every deferred value of the state; false when one refuses it.
    bool readAllDeferred();
    bool refusedInRun() const { return refusing; }
    void dropRefused();

private:
    // Takes the exclusive lock on <state>.lock; says so after kLockWaitNoticeSeconds of waiting,
    // gives up after the bound. Once it gave up, it tries again without waiting until it takes it.
    bool takeLock();

    // Parses the text read when it is pending.
    void parse();
    // What a read of the text makes of it: the fault a refusal names, or empty. With `defer`, the
    // deferred members' lists are kept as text.
    std::string readBack(const std::string& text, json* parsed, bool defer = true) const;
    // The deferred values of the document, in their order in its text.
    std::vector<json*> deferredValues();
    // The path of a deferred value ("controllers[0].events").
    std::string deferredPath(const json& value);
    void refuse(const std::string& fault);
    // Says on standard error why the state was not written, unless it said so already.
    void notWritten(const std::string& line);
    // Writes the text through the temporary file; false with errno set when it was not written.
    bool write(const std::string& text) const;

    StateFileRules rules;
    std::string path;
    int lockFd = -1;
    // The bound of the wait for the lock was spent once already.
    bool lockGivenUp = false;
    // The file as the document was released with it, when the two agree.
    bool kept = false;
    struct Identity {
        uint64_t device, inode, size;
        int64_t modifiedNs, changedNs;
        bool operator==(const Identity& o) const {
            return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs &&
                   changedNs == o.changedNs;
        }
    } keptAs = {0, 0, 0, 0, 0};
    bool identify(Identity* out) const;
    json doc;
    std::string text;
    // The text the file holds, once parsed or written.
    std::string savedText;
    std::string lastNotWritten;
    std::string why;
    bool pending = false;
    bool changed = false;
    bool broken = false;
    bool refusing = false;
};

// A member name a state text is asked about; with `emptyListIsNothing` a member that is only
// ever an empty list ("<name>": []) counts as absent.
struct MemberName {
    const char* name;
    bool emptyListIsNothing;
};
// Whether a state text may hold a member of one of the names: the name appears as a string, or
// the text escapes characters of its strings (a name may be written so). One pass over the text.
bool mayHoldAny(const std::string& text, const std::vector<MemberName>& names);

// Spends one call of a rule that matched: while its "after" is above 0 the call goes through as it
// is, one less to go (false); otherwise the rule applies, one less of its "count" (true). *changed
// is set when either moved.
bool spendRule(json& rule, bool* changed);
// Consumes one call of the first rule of doc["faults"] that matches accepts (a rule with a
// "count" of 0 is spent) as spendRule does; null when none does or it lets the call through.
// *changed is set when a count or an "after" was consumed.
json* takeRule(json& doc, const std::function<bool(const json&)>& matches, bool* changed);

// Appends one line to the file the variable names, when set.
void trace(const char* variable, const std::string& line);
// Whether the variable names a trace file.
bool tracing(const char* variable);
// Whether trace lines carry a digest of each reply: the variable is set and not "0".
bool tracingReplies(const char* variable);
// Folds bytes into a 64-bit FNV-1a digest; start with kDigestSeed.
const uint64_t kDigestSeed = 0xcbf29ce484222325ull;
uint64_t digest(uint64_t seed, const void* data, size_t length);
// " reply=<16 hex digits>".
std::string replyField(uint64_t value);

}  // namespace simcore
