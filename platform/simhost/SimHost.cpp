// The simulated host: state file, lock, atomic write, fault rules and trace.
#include "platform/simhost/SimHost.h"

#include "firmware/PdInfo.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace simhost {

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

bool isUnsigned(const json& v) { return v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0); }

}  // namespace

bool readNumber(const json& v, uint64_t* out) {
    if (isUnsigned(v)) {
        *out = v.get<uint64_t>();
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

namespace {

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
        fault = "larger than " + std::to_string(kMaxStateBytes) + " bytes";
    }
    char chunk[65536];
    while (fault.empty()) {
        ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fault = std::strerror(errno);
        if (n <= 0) break;
        text->append(chunk, static_cast<size_t>(n));
        if (text->size() > kMaxStateBytes) fault = "larger than " + std::to_string(kMaxStateBytes) + " bytes";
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

std::string checkNumberMember(const json& object, const char* member, const std::string& where) {
    if (!object.contains(member)) return std::string();
    uint64_t n;
    if (!readNumber(object[member], &n)) return where + ": \"" + member + "\" is not a number";
    return std::string();
}

}  // namespace

const DriveStateName driveStateNames[] = {
    {"unconfiguredGood", kPdUnconfiguredGood},
    {"unconfiguredBad", kPdUnconfiguredBad},
    {"hotSpare", kPdHotSpare},
    {"offline", kPdOffline},
    {"failed", kPdFailed},
    {"rebuild", kPdRebuild},
    {"online", kPdOnline},
    {"copyback", kPdCopyback},
    {"jbod", kPdSystem},
};
const uint32_t driveStateNameCount = sizeof(driveStateNames) / sizeof(driveStateNames[0]);

bool driveStateCode(const std::string& name, uint16_t* code) {
    for (const DriveStateName& s : driveStateNames)
        if (name == s.name) {
            *code = s.code;
            return true;
        }
    return false;
}

const char* driveStateName(uint16_t code) {
    for (const DriveStateName& s : driveStateNames)
        if (s.code == code) return s.name;
    return "unconfiguredGood";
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

std::string defaultStatePath() {
    const char* explicitPath = std::getenv("QUARRIX_SIM_STATE");
    if (explicitPath != nullptr && *explicitPath != '\0') return explicitPath;
    std::string base;
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg != nullptr && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') {
            struct passwd* pw = getpwuid(getuid());
            home = pw != nullptr ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.local/state";
    }
    return base + "/ravcli/simhost.json";
}

namespace {

// A number member no wider than `max`; absent members pass.
std::string checkRange(const json& object, const char* member, uint64_t max, const std::string& where) {
    if (!object.is_object() || !object.contains(member)) return std::string();
    uint64_t n;
    if (!readNumber(object[member], &n) || n > max)
        return where + ": \"" + member + "\" is not a number from 0 to " + std::to_string(max);
    return std::string();
}

const json& listIn(const json& object, const char* member) {
    static const json empty = json::array();
    return object.contains(member) ? object[member] : empty;
}

// The configuration of one controller: drives, arrays, logical drives and spares that name
// each other consistently.
std::string validateConfiguration(const json& c, const std::string& where) {
    std::set<uint64_t> drives, members, arrays, targets, spares;
    for (const json& d : listIn(c, "drives")) {
        if (!d.is_object() || !d.contains("deviceId")) return where + ": a drive without a \"deviceId\"";
        std::string fault = checkRange(d, "deviceId", 0xFFFE, where + " drive");
        for (const char* member : {"seqNum", "enclosure"})
            if (fault.empty()) fault = checkRange(d, member, 0xFFFF, where + " drive");
        if (fault.empty()) fault = checkRange(d, "slot", 0xFF, where + " drive");
        if (!fault.empty()) return fault;
        uint64_t id = 0;
        readNumber(d["deviceId"], &id);
        if (!drives.insert(id).second) return where + ": drive " + std::to_string(id) + " is listed twice";
        uint16_t code;
        if (d.contains("state") && (!d["state"].is_string() || !driveStateCode(d["state"].get<std::string>(), &code)))
            return where + ": drive " + std::to_string(id) + " has an unknown \"state\"";
    }
    for (const json& a : listIn(c, "arrays")) {
        if (!a.is_object() || !a.contains("ref") || !a.contains("drives") || !a["drives"].is_array())
            return where + ": an array without \"ref\" and \"drives\"";
        std::string fault = checkRange(a, "ref", 0xFFFF, where + " array");
        if (!fault.empty()) return fault;
        uint64_t ref = 0;
        readNumber(a["ref"], &ref);
        if (!arrays.insert(ref).second) return where + ": array " + std::to_string(ref) + " is listed twice";
        if (a["drives"].empty() || a["drives"].size() > 32)
            return where + ": array " + std::to_string(ref) + " has no drives or more than 32";
        for (const json& e : a["drives"]) {
            if (e.is_object() && e.contains("missing") && e["missing"] == true) continue;
            uint64_t id;
            if (!e.is_object() || !e.contains("deviceId") || !readNumber(e["deviceId"], &id) || drives.count(id) == 0)
                return where + ": array " + std::to_string(ref) + " names a drive that is not listed";
            if (!members.insert(id).second) return where + ": drive " + std::to_string(id) + " is in two arrays";
        }
    }
    for (const json& ld : listIn(c, "logicalDrives")) {
        if (!ld.is_object() || !ld.contains("targetId") || !ld.contains("spans") || !ld["spans"].is_array())
            return where + ": a logical drive without \"targetId\" and \"spans\"";
        std::string fault = checkRange(ld, "targetId", 0xFF, where + " logical drive");
        if (fault.empty()) fault = checkRange(ld, "seqNum", 0xFFFF, where + " logical drive");
        if (!fault.empty()) return fault;
        uint64_t target = 0;
        readNumber(ld["targetId"], &target);
        if (!targets.insert(target).second) return where + ": target id " + std::to_string(target) + " is used twice";
        if (ld["spans"].empty() || ld["spans"].size() > 8)
            return where + ": logical drive " + std::to_string(target) + " has no spans or more than 8";
        for (const json& span : ld["spans"]) {
            uint64_t ref;
            if (!span.is_object() || !span.contains("array") || !readNumber(span["array"], &ref) ||
                arrays.count(ref) == 0)
                return where + ": logical drive " + std::to_string(target) + " lies on an array that is not listed";
        }
    }
    for (const json& s : listIn(c, "spares")) {
        uint64_t id;
        if (!s.is_object() || !s.contains("deviceId") || !readNumber(s["deviceId"], &id) || drives.count(id) == 0)
            return where + ": a spare names a drive that is not listed";
        if (members.count(id) != 0 || !spares.insert(id).second)
            return where + ": drive " + std::to_string(id) + " is a spare and configured otherwise";
        const json& to = listIn(s, "dedicatedTo");
        if (!to.is_array() || to.size() > 16)
            return where + ": spare " + std::to_string(id) + " serves too many arrays";
        for (const json& ref : to) {
            uint64_t n;
            if (!readNumber(ref, &n) || arrays.count(n) == 0)
                return where + ": spare " + std::to_string(id) + " serves an array that is not listed";
        }
    }
    return std::string();
}

}  // namespace

std::string validate(const json& state) {
    if (!state.is_object()) return "the document is not an object";
    if (!state.contains("controllers") || !state["controllers"].is_array()) return "\"controllers\" is not an array";
    const json& controllers = state["controllers"];
    if (controllers.size() > kMaxControllers) return "more than " + std::to_string(kMaxControllers) + " controllers";
    std::set<uint64_t> ids;
    for (size_t i = 0; i < controllers.size(); ++i) {
        const json& c = controllers[i];
        std::string where = "controller " + std::to_string(i);
        if (!c.is_object()) return where + " is not an object";
        // Library controller ids are 32-bit.
        if (!c.contains("id") || !isUnsigned(c["id"]) || c["id"].get<uint64_t>() > 0xFFFFFFFFu)
            return where + ": \"id\" is not an unsigned 32-bit number";
        if (!ids.insert(c["id"].get<uint64_t>()).second) return where + ": id " + c["id"].dump() + " is used twice";
        std::string fault = checkRange(c, "oemId", 0xFF, where);
        if (!fault.empty()) return fault;
        if (c.contains("pci")) {
            if (!c["pci"].is_object()) return where + ": \"pci\" is not an object";
            for (const char* member :
                 {"vendorId", "deviceId", "subVendorId", "subDeviceId", "bus", "device", "function", "domain"}) {
                fault = checkNumberMember(c["pci"], member, where + " pci");
                if (!fault.empty()) return fault;
            }
        }
        if (c.contains("driver")) {
            const json& d = c["driver"];
            if (!d.is_object()) return where + ": \"driver\" is not an object";
            for (const char* member : {"name", "version"})
                if (d.contains(member) && !d[member].is_string())
                    return where + ": driver \"" + member + "\" is not a text";
        }
        if (c.contains("profile")) {
            const json& p = c["profile"];
            if (!p.is_object()) return where + ": \"profile\" is not an object";
            uint64_t layout;
            if (p.contains("arrayLayout") &&
                (!readNumber(p["arrayLayout"], &layout) || (layout != 288 && layout != 544)))
                return where + ": \"arrayLayout\" is neither 288 nor 544";
        }
        for (const char* list : {"enclosures", "drives", "arrays", "logicalDrives", "spares", "events"}) {
            if (c.contains(list) && !c[list].is_array()) return where + ": \"" + list + "\" is not an array";
        }
        fault = validateConfiguration(c, where);
        if (!fault.empty()) return fault;
    }
    if (state.contains("faults")) {
        if (!state["faults"].is_array()) return "\"faults\" is not an array";
        const json& faults = state["faults"];
        for (size_t i = 0; i < faults.size(); ++i) {
            const json& f = faults[i];
            std::string where = "fault " + std::to_string(i);
            if (!f.is_object()) return where + " is not an object";
            for (const char* member :
                 {"type", "cmd", "ctrl", "opcode", "count", "status", "overLength", "shortReply", "listCount"}) {
                std::string fault = checkNumberMember(f, member, where);
                if (!fault.empty()) return fault;
            }
        }
    }
    return std::string();
}

SimHost::~SimHost() { close(); }

namespace {

// Seconds a run waits for the lock before it gives up: QUARRIX_SIM_LOCK_WAIT, else 60.
unsigned lockWaitSeconds() {
    const char* text = std::getenv("QUARRIX_SIM_LOCK_WAIT");
    uint64_t n;
    if (text == nullptr || *text == '\0' || !readNumber(json(text), &n)) return kDefaultLockWaitSeconds;
    return n > kMaxLockWaitSeconds ? kMaxLockWaitSeconds : static_cast<unsigned>(n);
}

double secondsSince(const struct timespec& start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) + (now.tv_nsec - start.tv_nsec) / 1e9;
}

// Parses the text; a duplicate key or a number that is not an integer of at most 64 bits (which
// the parser would keep as a floating-point number) is a fault, so a write-back never changes data.
std::string parseState(const std::string& text, json* out) {
    std::string fault;
    std::vector<std::set<std::string>> keys;
    json::parser_callback_t check = [&](int, json::parse_event_t event, json& parsed) {
        if (!fault.empty()) return true;
        if (event == json::parse_event_t::object_start) {
            keys.emplace_back();
        } else if (event == json::parse_event_t::object_end) {
            if (!keys.empty()) keys.pop_back();
        } else if (event == json::parse_event_t::key) {
            if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second)
                fault = "the key \"" + parsed.get<std::string>() + "\" appears twice in one object";
        } else if (event == json::parse_event_t::value && parsed.is_number_float()) {
            fault = "the number " + parsed.dump() + " is not a whole number of at most 64 bits";
        }
        return true;
    };
    *out = json::parse(text, check, false);
    if (out->is_discarded()) return "not valid JSON";
    return fault;
}

}  // namespace

bool SimHost::takeLock() {
    std::string lockPath = path + ".lock";
    // Never through a link: a planted one would make the run create or lock some other file.
    lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (lockFd < 0) {
        std::fprintf(stderr, "simulated host: %s: %s\n", lockPath.c_str(), std::strerror(errno));
        return false;
    }
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    unsigned bound = lockWaitSeconds();
    bool told = false;
    while (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        double waited = secondsSince(start);
        if (errno != EWOULDBLOCK || waited >= bound) {
            if (errno == EWOULDBLOCK)
                std::fprintf(stderr,
                             "simulated host: %s: gave up after %u s: another run still holds the simulated host\n",
                             path.c_str(), bound);
            ::close(lockFd);
            lockFd = -1;
            return false;
        }
        if (!told && waited >= 1.0) {
            std::fprintf(stderr, "simulated host: waiting for another run to release the simulated host\n");
            told = true;
        }
        struct timespec pause = {0, 50 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return true;
}

bool SimHost::open(const std::string& statePath) {
    close();
    path = statePath;
    changed = false;
    broken = false;
    makeDirs(dirOf(path));
    if (!takeLock()) return false;
    std::string text;
    std::string fault = readState(path, &text);
    if (fault == kMissing) {
        doc = defaultHost();
        save();
        return true;
    }
    json parsed;
    if (fault.empty()) {
        if (nestingDepth(text) > kMaxDepth) {
            fault = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        } else {
            fault = parseState(text, &parsed);
            if (fault.empty()) fault = validate(parsed);
        }
    }
    if (!fault.empty()) {
        std::fprintf(stderr, "simulated host: %s: %s\n", path.c_str(), fault.c_str());
        broken = true;
        doc = json{{"controllers", json::array()}};
        return true;
    }
    doc = std::move(parsed);
    return true;
}

void SimHost::close() {
    if (lockFd < 0) return;
    if (changed && !broken) save();
    changed = false;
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

}  // namespace

bool SimHost::save() {
    if (broken || lockFd < 0) return false;
    std::string text = doc.dump(2) + "\n";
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
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (fsync(fd) != 0 || ::close(fd) != 0 || rename(tmp.c_str(), target.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    int dirFd = ::open(dirOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        ::close(dirFd);
    }
    changed = false;
    return true;
}

json* SimHost::findController(uint32_t libCtrlId) {
    if (!doc.contains("controllers")) return nullptr;
    for (json& c : doc["controllers"])
        if (c["id"].get<uint64_t>() == libCtrlId) return &c;
    return nullptr;
}

namespace {
json* findIn(json& controller, const char* list, const char* member, uint64_t value) {
    if (!controller.contains(list)) return nullptr;
    for (json& item : controller[list]) {
        uint64_t n;
        if (item.is_object() && item.contains(member) && readNumber(item[member], &n) && n == value) return &item;
    }
    return nullptr;
}
}  // namespace

json* SimHost::findExpander(json& controller, uint64_t sasAddress) {
    return findIn(controller, "enclosures", "sasAddress", sasAddress);
}

Fault SimHost::takeFault(uint8_t type, uint8_t cmd, uint32_t ctrlId, bool hasOpcode, uint32_t opcode) {
    Fault result;
    if (!doc.contains("faults")) return result;
    for (json& rule : doc["faults"]) {
        uint64_t n;
        if (rule.contains("type") && (!readNumber(rule["type"], &n) || n != type)) continue;
        if (rule.contains("cmd") && (!readNumber(rule["cmd"], &n) || n != cmd)) continue;
        if (rule.contains("ctrl") && (!readNumber(rule["ctrl"], &n) || n != ctrlId)) continue;
        if (rule.contains("opcode") && (!hasOpcode || !readNumber(rule["opcode"], &n) || n != opcode)) continue;
        if (rule.contains("count")) {
            if (!readNumber(rule["count"], &n) || n == 0) continue;
            rule["count"] = n - 1;
            changed = true;
        }
        result.matched = true;
        if (rule.contains("status") && readNumber(rule["status"], &n)) {
            result.hasStatus = true;
            result.status = static_cast<uint32_t>(n);
        }
        if (rule.contains("overLength") && readNumber(rule["overLength"], &n)) {
            result.hasOverLength = true;
            result.overLength = static_cast<uint32_t>(n);
        }
        if (rule.contains("shortReply") && readNumber(rule["shortReply"], &n)) {
            result.hasShortReply = true;
            result.shortReply = static_cast<uint32_t>(n);
        }
        if (rule.contains("listCount") && readNumber(rule["listCount"], &n)) {
            result.hasListCount = true;
            result.listCount = static_cast<uint32_t>(n);
        }
        return result;
    }
    return result;
}

void trace(const std::string& line) {
    const char* file = std::getenv("QUARRIX_SIM_TRACE");
    if (file == nullptr || *file == '\0') return;
    // One write per line, so that lines of concurrent runs stay whole.
    int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::string text = line + "\n";
    ssize_t ignored = ::write(fd, text.data(), text.size());
    (void)ignored;
    ::close(fd);
}

}  // namespace simhost
