// The simulated host: state file, lock, atomic write, fault rules and trace.
#include "platform/simhost/SimHost.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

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
        for (const char* member : {"oemId"}) {
            std::string fault = checkNumberMember(c, member, where);
            if (!fault.empty()) return fault;
        }
        if (c.contains("pci")) {
            if (!c["pci"].is_object()) return where + ": \"pci\" is not an object";
            for (const char* member :
                 {"vendorId", "deviceId", "subVendorId", "subDeviceId", "bus", "device", "function", "domain"}) {
                std::string fault = checkNumberMember(c["pci"], member, where + " pci");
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
        for (const char* list : {"enclosures", "drives", "virtualDrives", "driveGroups", "spares", "events"}) {
            if (c.contains(list) && !c[list].is_array()) return where + ": \"" + list + "\" is not an array";
        }
        if (c.contains("drives")) {
            for (const json& d : c["drives"])
                if (!d.is_object() || !d.contains("deviceId") || !isUnsigned(d["deviceId"]))
                    return where + ": a drive without an unsigned \"deviceId\"";
        }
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

bool SimHost::open(const std::string& statePath) {
    close();
    path = statePath;
    changed = false;
    broken = false;
    makeDirs(dirOf(path));
    std::string lockPath = path + ".lock";
    lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0) {
        std::fprintf(stderr, "simulated host: %s: %s\n", lockPath.c_str(), std::strerror(errno));
        return false;
    }
    while (flock(lockFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(lockFd);
            lockFd = -1;
            return false;
        }
    }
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
            parsed = json::parse(text, nullptr, false);
            fault = parsed.is_discarded() ? "not valid JSON" : validate(parsed);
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

bool SimHost::save() {
    if (broken) return false;
    std::string text = doc.dump(2) + "\n";
    // A fresh name (created exclusively): nothing planted under a guessable name is written through.
    std::string tmp = path + ".tmp.XXXXXX";
    int fd = mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0) return false;
    fchmod(fd, 0644);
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
    if (fsync(fd) != 0 || ::close(fd) != 0 || rename(tmp.c_str(), path.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    int dirFd = ::open(dirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

json* SimHost::findDrive(json& controller, uint32_t deviceId) {
    return findIn(controller, "drives", "deviceId", deviceId);
}

json* SimHost::findVirtualDrive(json& controller, uint32_t targetId) {
    return findIn(controller, "virtualDrives", "targetId", targetId);
}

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
