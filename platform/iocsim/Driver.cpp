// The simulated adapter driver: records of both roads decoded by offset, adapters of type 7, the
// driver's /proc text, per-opener descriptors, busy rules and the trace.
#include "platform/iocsim/Driver.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/iocsim/Bytes.h"
#include "platform/iocsim/Events.h"
#include "platform/iocsim/Ioc.h"
#include "platform/simhost/SimHost.h"

namespace iocsim {

namespace {

const char kControlDevice[] = "/dev/rvx3ctl";
const char kProcFolder[] = "/proc/scsi/rvxscsih";
const char kEsxMarker[] = "/etc/vmware";
const char kDiskByIdFolder[] = "/dev/disk/by-id";
const char kInterfaceName[] = "kelmsgIoctlInterface";
const uint32_t kSignatureBase = 0xFC000000;
// Adapters in the IR3 personality: their own adapter type and management signature.
const uint64_t kIr3AdapterType = 6;
const uint32_t kIr3SignatureBase = 0xFA000000;
// The enclosure processor request.
const uint8_t kFunctionSep = 0x18;
const uint32_t kIr3ConfigSpacePayload = 256;
const uint32_t kCallbacks = 11;
const uint32_t kMinTimeout = 180;

uint8_t* at32(uint32_t address) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address)); }

bool flag(const json& object, const char* member, bool fallback) {
    if (!object.is_object() || !object.contains(member) || !object[member].is_boolean()) return fallback;
    return object[member].get<bool>();
}

std::string text(const json& object, const char* member, const char* fallback) {
    if (!object.is_object() || !object.contains(member) || !object[member].is_string()) return fallback;
    return object[member].get<std::string>();
}

// The trace's digest of what a request left in its record and buffers (their addresses left out):
// an MPI exchange's reply, data-in and sense buffers (the request frame is traced by its fields); any other request's record, whose size is
// its third word.
std::string replyField(const char* name, const uint8_t* record, int err) {
    if (name == nullptr || record == nullptr) return std::string();
    uint64_t d = simcore::digest(simcore::kDigestSeed, record, 12);
    if (err == 0 && std::strcmp(name, "mpi") == 0) {
        const uint32_t buffers[][2] = {{16, 32}, {20, 36}, {28, 44}};
        for (const auto& b : buffers) {
            const uint8_t* at = at32(get32(record, b[0]));
            if (at != nullptr) d = simcore::digest(d, at, get32(record, b[1]));
        }
    } else if (err == 0 && std::strcmp(name, "reset") != 0) {
        uint32_t size = get32(record, 8);
        if (size > 12 && size <= 12 + 40000) d = simcore::digest(d, record + 12, size - 12);
    }
    return simcore::replyField(d);
}

// Requests by the names the rules and the trace use; control-device codes in both forms.
struct RequestName {
    uint32_t code;
    const char* name;
};
const RequestName kControlCodes[] = {
    {16, "info"},           {17, "pci"},           {19, "query"},       {20, "enable"},        {21, "report"},
    {0xC05C4C11, "info"},   {0xC1184C11, "pci"},   {0xC0384C14, "mpi"}, {0xC0204C15, "query"}, {0xC01C4C16, "enable"},
    {0xC0D44C17, "report"}, {0xC00C4C18, "reset"},
};
const RequestName kCallbackNames[] = {
    {16, "info"}, {17, "pci"}, {18, "mpi"}, {19, "query"}, {20, "enable"}, {21, "report"}, {22, "reset"},
};

const char* nameOf(const RequestName* table, size_t rows, uint32_t code) {
    for (size_t i = 0; i < rows; ++i)
        if (table[i].code == code) return table[i].name;
    return nullptr;
}

// Payload bytes of each driver request after the 12-byte header.
uint32_t payloadOf(const std::string& request) {
    if (request == "info") return 80;
    if (request == "pci") return 268;
    if (request == "query") return 20;
    if (request == "enable") return 16;
    return 0;
}

// The 256-byte configuration space: the ids, and a capability list holding PCI Express (0x10).
std::vector<uint8_t> configSpace(const json& pci) {
    std::vector<uint8_t> s(256, 0);
    put16(s.data(), 0, static_cast<uint16_t>(number(pci, "vendorId", 0x1E81)));
    put16(s.data(), 2, static_cast<uint16_t>(number(pci, "deviceId", 0x00E6)));
    s[8] = static_cast<uint8_t>(number(pci, "revision", 2));
    put32(s.data(), 8, (0x010700u << 8) | s[8]);
    put16(s.data(), 0x2C, static_cast<uint16_t>(number(pci, "subVendorId", 0x1E81)));
    put16(s.data(), 0x2E, static_cast<uint16_t>(number(pci, "subDeviceId", 0x4050)));
    s[0x34] = 0x50;
    s[0x3C] = 11;
    s[0x50] = 0x01;  // power management, then PCI Express
    s[0x51] = 0x68;
    s[0x68] = 0x10;
    s[0x69] = 0x00;
    put32(s.data(), 0x68 + 12, 0x00000083);  // link capabilities: x8, 8 GT/s
    put16(s.data(), 0x68 + 18, 0x0083);      // link status
    return s;
}

// The trace fields of a request frame: its function; for IO unit control the operation and phy, for an
// enclosure processor request the action, slot and slot status, for SCSI IO the target and the CDB's
// first bytes, for a configuration request the action, page type and number, and extended type.
std::string mpiTraceFields(const uint8_t* frame, uint32_t size) {
    char text[64];
    if (frame[3] == 0x1B)
        std::snprintf(text, sizeof(text), " function=0x%02x operation=0x%02x phy=%u", frame[3], frame[0], frame[14]);
    else if (frame[3] == kFunctionSep && size >= 32)
        std::snprintf(text, sizeof(text), " function=0x18 action=%u slot=%u status=0x%08x", frame[4],
                      frame[28] | (frame[29] << 8), get32(frame, 12));
    else if ((frame[3] == 0x00 || frame[3] == 0x16) && size >= 68)
        std::snprintf(text, sizeof(text), " function=0x%02x handle=0x%04x cdb=%02x%02x%02x", frame[3],
                      frame[0] | (frame[1] << 8), frame[64], frame[65], frame[66]);
    else if (frame[3] == 0x15 && size >= 8)
        std::snprintf(text, sizeof(text), " function=0x15 action=0x%02x disk=%u", frame[0], frame[6]);
    else if (frame[3] == 0x09 && size >= 28)
        std::snprintf(text, sizeof(text), " function=0x%02x type=%u offset=%u last=%u", frame[3], frame[0],
                      get32(frame, 24), frame[7]);
    else if (frame[3] == 0x04 && size >= 28)
        std::snprintf(text, sizeof(text), " function=0x04 action=%u page=%u.%u ext=%u", frame[0], frame[23] & 0x0F,
                      frame[22], frame[6]);
    else if (frame[3] == 0x17 && size >= 16)
        std::snprintf(text, sizeof(text), " function=0x%02x tool=%u action=0x%02x", frame[3], frame[0],
                      frame[0] == 3 && size >= 22 ? frame[21] : 0);
    else
        std::snprintf(text, sizeof(text), " function=0x%02x", frame[3]);
    return text;
}

}  // namespace

std::string defaultDriverStatePath() {
    const char* explicitPath = std::getenv("QXDRV_SIM_STATE");
    if (explicitPath != nullptr && *explicitPath != '\0') return explicitPath;
    std::string raid = simhost::defaultStatePath();
    size_t slash = raid.rfind('/');
    return (slash == std::string::npos ? std::string(".") : raid.substr(0, slash)) + "/qxdrvsim.json";
}

Exchange exchangeOf(const uint8_t* record, const uint8_t* frame, uint32_t frameSize) {
    Exchange x;
    x.frame = frame;
    x.frameSize = frameSize;
    x.reply = at32(get32(record, 16));
    x.dataIn = at32(get32(record, 20));
    x.dataOut = at32(get32(record, 24));
    x.replySize = get32(record, 32);
    x.dataInSize = get32(record, 36);
    x.dataOutSize = get32(record, 40);
    x.sense = at32(get32(record, 28));
    x.senseSize = x.sense != nullptr ? get32(record, 44) : 0;
    return x;
}

Driver& Driver::instance() {
    // Never destroyed: a caller's clean-up at process end may still ask it (and is refused).
    static Driver* driver = new Driver();
    return *driver;
}

Driver::Driver()
    : file(simcore::StateFileRules{"simulated driver", "QXDRV_SIM_LOCK_WAIT", defaultDriverHost,
                                   [] {
                                       return json{{"adapters", json::array()}};
                                   },
                                   validateDriverHost, "QXDRV_SIM_LOCK_NOTICE"}) {}

bool Driver::ready() {
    if (!opened) {
        opened = true;
        file.open(defaultDriverStatePath());
    }
    return file.isOpen();
}

std::string Driver::refusal() {
    Request hold(*this);
    if (!ready()) return file.fault();
    return file.isBroken() ? file.fault() : std::string();
}

void Driver::flush() {
    Request hold(*this);
    keep();
    file.close();
    view.reset();
    // The next request reads the state afresh.
    opened = false;
}

Driver::Request::~Request() {
    if (--driver.depth == 0 && driver.sessions && driver.opened && driver.openers.empty() && driver.handles.empty())
        driver.flush();
}

bool Driver::keep() {
    // A rule's spent count alone is written with the next change, or when the state is let go.
    if (moved) file.markChanged();
    moved = false;
    if (!changed) return true;
    changed = false;
    if (file.save()) return true;
    // A change the file cannot keep is undone: the state goes back to what the file holds.
    json saved;
    if (file.savedState(&saved)) file.state() = std::move(saved);
    return false;
}

void Driver::traceLine(const std::string& line) { simcore::trace("QXDRV_SIM_TRACE", line); }

bool Driver::tracing() const { return simcore::tracing("QXDRV_SIM_TRACE"); }

json* Driver::adapterByIoc(uint32_t ioc) {
    for (json& a : file.state()["adapters"])
        if (number(a, "ioc", 0xFFFF) == ioc) return &a;
    return nullptr;
}

json* Driver::adapterByIndex(uint32_t index) {
    json& list = file.state()["adapters"];
    return index < list.size() ? &list[index] : nullptr;
}

int Driver::fault(const json& adapter, const char* road, const char* request) {
    // The first rule for the request decides.
    const json* rule = simcore::takeRule(
        file.state(),
        [&](const json& r) {
            if (r.contains("mutation") || r.contains("pageType") || r.contains("scsiOpcode") ||
                r.contains("sepAction") || r.contains("shortReply"))
                return false;
            if (r.contains("road") && text(r, "road", "") != road) return false;
            if (r.contains("request") && text(r, "request", "") != request) return false;
            return !r.contains("ioc") || number(r, "ioc", 0) == number(adapter, "ioc", 0);
        },
        &moved);
    return rule != nullptr ? static_cast<int>(number(*rule, "errno", EIO)) : 0;
}

bool Driver::exists(const std::string& path) {
    Request hold(*this);
    if (!refusal().empty()) {
        // The host and its driver are there; the driver refuses every use of its state.
        const bool found = path == kEsxMarker || path == kControlDevice;
        traceLine("exists " + path + (found ? " yes" : " no"));
        return found;
    }
    const json& d = memberOf(file.state(), "driver");
    bool found =
        path == kEsxMarker || path == kProcFolder || (path == kControlDevice && flag(d, "controlDevice", true));
    if (path.rfind(std::string(kProcFolder) + "/", 0) == 0) {
        std::string host = path.substr(sizeof(kProcFolder));
        for (const json& a : file.state()["adapters"])
            if (std::to_string(number(a, "hostNumber", 0)) == host) found = true;
    }
    traceLine("exists " + path + (found ? " yes" : " no"));
    return found;
}

int Driver::listDir(const std::string& path, char* names, uint32_t size) {
    Request hold(*this);
    if (path == kDiskByIdFolder) return listStorageDir(path, names, size);
    if (!ready() || path != kProcFolder) {
        errno = ENOENT;
        return -1;
    }
    traceLine("list " + path);
    uint32_t used = 0;
    int count = 0;
    for (const json& a : file.state()["adapters"]) {
        std::string name = std::to_string(number(a, "hostNumber", 0));
        if (used + name.size() + 1 > size) break;
        std::memcpy(names + used, name.c_str(), name.size() + 1);
        used += static_cast<uint32_t>(name.size() + 1);
        ++count;
    }
    return count;
}

int Driver::readFile(const std::string& path, char* buffer, uint32_t size) {
    Request hold(*this);
    if (!ready() || path.rfind(std::string(kProcFolder) + "/", 0) != 0) {
        errno = ENOENT;
        return -1;
    }
    std::string host = path.substr(sizeof(kProcFolder));
    for (const json& a : file.state()["adapters"]) {
        if (std::to_string(number(a, "hostNumber", 0)) != host) continue;
        const json& d = memberOf(file.state(), "driver");
        const char* family = number(a, "type", 7) == kIr3AdapterType ? ": QENSAS3 " : ": QenSAS3 ";
        std::string body = "ioc" + std::to_string(number(a, "ioc", 0)) + family + text(d, "name", "qensas3") + " " +
                           text(d, "version", "") + "\n";
        uint32_t n = static_cast<uint32_t>(body.size()) < size ? static_cast<uint32_t>(body.size()) : size;
        std::memcpy(buffer, body.data(), n);
        traceLine("read " + path);
        return static_cast<int>(n);
    }
    errno = ENOENT;
    return -1;
}

int Driver::readLink(const std::string& path, char* buffer, uint32_t size) {
    Request hold(*this);
    OsView* v = osView();
    int n = v != nullptr ? v->readLink(path.c_str(), buffer, size) : -1;
    if (n < 0) errno = EINVAL;
    return n;
}

void Driver::systemName(char* sysname, char* release) {
    Request hold(*this);
    json d = ready() && file.state().contains("driver") ? file.state()["driver"] : json::object();
    std::snprintf(sysname, 65, "%s", text(d, "system", "VMkernel").c_str());
    std::snprintf(release, 65, "%s", text(d, "release", "7.0.3").c_str());
}

void Driver::sleepMs(uint32_t ms) {
    // The bookkeeping is never cut by a cancellation; the wait itself ends at once on one.
    int cancellable = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancellable);
    uint64_t perMille = 1000;
    {
        Request hold(*this);
        if (ready() && file.state().contains("driver"))
            perMille = number(file.state()["driver"], "sleepPerMille", 1000);
    }
    traceLine("sleep " + std::to_string(ms));
    pthread_setcancelstate(cancellable, nullptr);
    uint64_t us = static_cast<uint64_t>(ms) * perMille;
    struct timespec ts = {static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

int Driver::openDevice(const std::string& path) {
    Request hold(*this);
    if (path == kControlDevice && !refusal().empty()) {
        // A driver without a state it can read opens for nobody: the host port says why.
        const int error = ready() ? EIO : EBUSY;
        traceLine("open " + path + " errno=" + std::to_string(error));
        errno = error;
        return -1;
    }
    if (!ready() || path != kControlDevice || !exists(path)) {
        errno = ENOENT;
        return -1;
    }
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) return -1;
    openers.insert(fd);
    sessions = true;
    traceLine("open " + path);
    return fd;
}

int Driver::closeDevice(int fd) {
    Request hold(*this);
    if (openers.erase(fd) == 0) {
        errno = EBADF;
        return -1;
    }
    ::close(fd);
    traceLine("close " + std::string(kControlDevice));
    return 0;
}

void Driver::mutate(json& adapter, const char* request) {
    uint64_t before = number(adapter, "nextEventSeq", 0);
    bool consumed = false;
    // One rule per request; a rule without a count applies once, one with a count that many times.
    json* rule = simcore::takeRule(
        file.state(),
        [&](const json& r) {
            if (!r.contains("mutation")) return false;
            if (r.contains("request") && text(r, "request", "") != request) return false;
            return !r.contains("ioc") || number(r, "ioc", 0) == number(adapter, "ioc", 0);
        },
        &consumed);
    if (rule == nullptr) return;
    std::string kind = text(*rule, "mutation", "");
    if (kind == "removeDevice") removeDevice(adapter, static_cast<uint16_t>(number(*rule, "handle", 0xFFFF)));
    if (kind == "reset") Ioc(adapter).hardReset();
    if (!rule->contains("count")) (*rule)["count"] = 0;
    moved = true;
    if (number(adapter, "nextEventSeq", 0) != before) signalOpeners();
}

void Driver::signalOpeners() {
    uint64_t one = 1;
    for (int fd : openers) {
        ssize_t ignored = ::write(fd, &one, sizeof(one));
        (void)ignored;
    }
}

void Driver::drainSignal(int fd) {
    uint64_t count = 0;
    ssize_t ignored = ::read(fd, &count, sizeof(count));
    (void)ignored;
}

// A configuration request (function 0x04) of the page a rule names by "pageType", "pageNumber" and
// for an extended page "extType" (optionally only one "action"), or a SCSI request (SCSI IO, function
// 0x00, or the RAID pass-through to a hidden drive, 0x16, whose frames share that layout) whose CDB
// starts with the rule's "scsiOpcode" (and has "pageCode" in byte 2, and goes to the device "handle"),
// or an enclosure processor request (function 0x18) of the rule's "sepAction" (1 reads a slot's
// status, 0 writes it), optionally only on the adapter "ioc", matches a rule after "after" matching
// requests went through, for "count" requests. An enclosure processor's answer has no short form.
json* Driver::requestRule(const json& adapter, const uint8_t* frame, uint32_t frameSize, bool shortForm) {
    const bool page = frameSize >= 28 && frame[3] == 0x04;
    const bool scsi = frameSize >= 80 && (frame[3] == 0x00 || frame[3] == 0x16);
    const bool sep = !shortForm && frameSize >= 32 && frame[3] == kFunctionSep;
    if (!page && !scsi && !sep) return nullptr;
    const uint8_t type = frame[23] & 0x0F;
    const uint8_t* cdb = frame + 64;
    return simcore::takeRule(
        file.state(),
        [&](const json& r) {
            if (r.contains("shortReply") != shortForm) return false;
            if (sep) {
                if (!r.contains("sepAction") || number(r, "sepAction", 0x100) != frame[4]) return false;
            } else if (r.contains("sepAction")) {
                return false;
            } else if (page) {
                if (!r.contains("pageType") || number(r, "pageType", 0x100) != type) return false;
                if (number(r, "pageNumber", frame[22]) != frame[22]) return false;
                if (type == 0x0F && number(r, "extType", frame[6]) != frame[6]) return false;
                if (number(r, "action", frame[0]) != frame[0]) return false;
                if (r.contains("handle")) return false;  // a page request goes to no device
            } else {
                if (!r.contains("scsiOpcode") || number(r, "scsiOpcode", 0x100) != cdb[0]) return false;
                if (number(r, "pageCode", cdb[2]) != cdb[2]) return false;
                if (number(r, "handle", get16(frame, 0)) != get16(frame, 0)) return false;
            }
            return !r.contains("ioc") || number(r, "ioc", 0) == number(adapter, "ioc", 0);
        },
        &moved);
}

// A matching rule of the status form answers the request with its "iocStatus" (default 0x22, the
// page is not there, for a page; 0x43, the device is not there, for a SCSI request; 0x04, an invalid
// field, for an enclosure processor request).
bool Driver::pageFault(const json& adapter, const uint8_t* frame, uint32_t frameSize, uint16_t* status) {
    const json* r = requestRule(adapter, frame, frameSize, false);
    if (r == nullptr) return false;
    const uint16_t fallback = frame[3] == 0x04           ? kIocConfigInvalidPage
                              : frame[3] == kFunctionSep ? kIocInvalidField
                                                         : kIocScsiDeviceNotThere;
    *status = static_cast<uint16_t>(number(*r, "iocStatus", fallback));
    return true;
}

int Driver::mpi(json& adapter, const uint8_t* record, const uint8_t* frame, uint32_t frameSize) {
    if (get32(record, 12) < kMinTimeout) return EINVAL;
    Exchange x = exchangeOf(record, frame, frameSize);
    if ((x.dataIn == nullptr && x.dataInSize != 0) || (x.dataOut == nullptr && x.dataOutSize != 0)) return EFAULT;
    Ioc ioc(adapter);
    uint16_t refused = 0;
    if (pageFault(adapter, frame, frameSize, &refused)) return ioc.refuse(x, refused) ? 0 : EINVAL;
    bool pagesChanged = false;
    if (!ioc.execute(x, &pagesChanged)) return EINVAL;
    if (pagesChanged) changed = true;
    shortenReply(adapter, x);
    return 0;
}

namespace {

const uint16_t kIocDataUnderrun = 0x0045;

// The page the reply describes, answered as a page of n bytes: the reply's length, and for a read
// the page's own header and what the data carries.
void cutPage(const Exchange& x, uint32_t n) {
    const bool extended = (x.frame[23] & 0x0F) == 0x0F;
    const uint32_t head = extended ? 8 : 4;
    n = n & ~3u;
    if (n < head) n = head;
    const uint32_t length = extended ? 4u * get16(x.reply, 4) : 4u * x.reply[21];
    if (n >= length) return;
    if (extended)
        put16(x.reply, 4, static_cast<uint16_t>(n / 4));
    else
        x.reply[21] = static_cast<uint8_t>(n / 4);
    const uint8_t action = x.frame[0];
    if ((action != 1 && action != 5 && action != 6) || x.dataIn == nullptr) return;
    if (x.dataInSize > n) std::memset(x.dataIn + n, 0, x.dataInSize - n);
    if (x.dataInSize < head) return;
    if (extended)
        put16(x.dataIn, 4, static_cast<uint16_t>(n / 4));
    else
        x.dataIn[1] = static_cast<uint8_t>(n / 4);
}

// A SCSI read the target and the IOC answered, fully or short.
bool scsiReadAnswered(const Exchange& x) {
    const uint16_t status = get16(x.reply, 14) & 0x7FFF;
    return (status == kIocSuccess || status == kIocDataUnderrun) && x.reply[12] == 0;
}

// An answered SCSI read that moved more than n bytes moves n and ends in a data underrun.
void cutScsiRead(const Exchange& x, uint32_t n) {
    const uint32_t moved = get32(x.reply, 20);
    if (moved <= n) return;
    if (x.dataIn != nullptr && x.dataInSize > n)
        std::memset(x.dataIn + n, 0, (moved < x.dataInSize ? moved : x.dataInSize) - n);
    put32(x.reply, 20, n);
    put16(x.reply, 14, kIocDataUnderrun);
}

}  // namespace

// A matching rule with "shortReply" cuts a successful answer to that many bytes: a page is answered
// as a page of that length (whole words, at least its header), a SCSI read as a data underrun of
// that many bytes.
void Driver::shortenReply(const json& adapter, const Exchange& x) {
    if (x.reply == nullptr || x.replySize < 24) return;
    const bool page = x.frameSize >= 28 && x.frame[3] == 0x04;
    // A failed answer is left as it is and does not spend the rule.
    if (page ? (get16(x.reply, 14) & 0x7FFF) != kIocSuccess : !scsiReadAnswered(x)) return;
    const json* r = requestRule(adapter, x.frame, x.frameSize, true);
    if (r == nullptr) return;
    const uint32_t n = static_cast<uint32_t>(number(*r, "shortReply", 0));
    if (page)
        cutPage(x, n);
    else
        cutScsiRead(x, n);
}

int Driver::driverRequest(json& adapter, const char* request, uint8_t* record, uint32_t size) {
    std::string r = request;
    uint32_t need = payloadOf(r);
    if (r == "report") {
        uint32_t payload = size - 12;
        if (payload % kEventRecord != 0) return EINVAL;
        reportDriverEvents(adapter, record + 12, payload / kEventRecord);
        return 0;
    }
    // The IR3 personality asks for the bare configuration space.
    if (r == "pci" && number(adapter, "type", 7) == kIr3AdapterType) need = kIr3ConfigSpacePayload;
    if (get32(record, 8) != need + 12 || size < need + 12) return EINVAL;
    uint8_t* payload = record + 12;
    if (r == "info") {
        const json& pci = memberOf(adapter, "pci");
        const json& d = memberOf(file.state(), "driver");
        std::memset(payload, 0, 80);
        put32(record, 0, static_cast<uint32_t>(number(adapter, "ioc", 0)));
        put32(payload, 0, static_cast<uint32_t>(number(adapter, "type", 7)));
        put32(payload, 4, static_cast<uint32_t>(number(adapter, "hostNumber", 0)));
        put32(payload, 8, static_cast<uint32_t>(number(pci, "deviceId", 0x00E6)));
        put32(payload, 12, static_cast<uint32_t>(number(pci, "revision", 2)));
        put32(payload, 16, static_cast<uint32_t>(number(pci, "subDeviceId", 0x4050)));
        put32(payload, 20, static_cast<uint32_t>(number(pci, "subVendorId", 0x1E81)));
        put32(payload, 28, 0x02060000);
        std::string version = text(d, "name", "qensas3") + "-" + text(d, "version", "");
        std::snprintf(reinterpret_cast<char*>(payload + 36), 32, "%s", version.c_str());
        uint32_t location =
            static_cast<uint32_t>((number(pci, "device", 0) & 0x1F) | ((number(pci, "function", 0) & 7) << 5) |
                                  ((number(pci, "bus", 0) & 0xFFFFFF) << 8));
        put32(payload, 72, location);
        put32(payload, 76, static_cast<uint32_t>(number(pci, "domain", 0)));
        return 0;
    }
    if (r == "pci") {
        std::vector<uint8_t> space = configSpace(memberOf(adapter, "pci"));
        if (need == kIr3ConfigSpacePayload) {
            std::memcpy(payload, space.data(), space.size());
            return 0;
        }
        std::memset(payload, 0, 12);
        std::memcpy(payload + 12, space.data(), space.size());
        return 0;
    }
    if (r == "query") {
        std::memset(payload, 0, 20);
        put16(payload, 0, static_cast<uint16_t>(number(adapter, "eventDepth", 200)));
        static const json noMask = json::array();
        const json& mask = adapter.contains("eventMask") ? adapter["eventMask"] : noMask;
        for (size_t i = 0; i < 4 && i < mask.size(); ++i) {
            uint64_t w = 0;
            simcore::readNumber(mask[i], &w);
            put32(payload, 4 + 4 * i, static_cast<uint32_t>(w));
        }
        return 0;
    }
    if (r == "enable") {
        json mask = json::array();
        for (size_t i = 0; i < 4; ++i) mask.push_back(get32(payload, 4 * i));
        // The mask a run sets again is no change to keep.
        if (memberOf(adapter, "eventMask") == mask) return 0;
        adapter["eventMask"] = mask;
        changed = true;
        return 0;
    }
    return EINVAL;
}

int Driver::carry(json& adapter, const char* name, uint8_t* record, bool inlineFrame) {
    std::string r = name;
    if (r == "mpi") {
        // The control device carries the frame inline, the management interface by its address.
        const uint8_t* frame = inlineFrame ? record + 52 : at32(get32(record, 52));
        uint32_t words = get32(record, 48);
        return words == 0 || words > 64 || frame == nullptr ? EINVAL : mpi(adapter, record, frame, words * 4);
    }
    if (r == "reset") {
        // The reset's events wait for the next report: no wake-up, so a run's requests end with it.
        Ioc(adapter).hardReset();
        changed = true;
        return 0;
    }
    uint32_t size = get32(record, 8);
    return size < 12 || size > 12 + 40000 ? EINVAL : driverRequest(adapter, name, record, size);
}

int Driver::ioctl(int fd, uint32_t request, void* arg) {
    Request hold(*this);
    char head[96];
    const char* name = nameOf(kControlCodes, sizeof(kControlCodes) / sizeof(kControlCodes[0]), request);
    int err = 0;
    uint8_t* record = static_cast<uint8_t*>(arg);
    json* adapter = nullptr;
    if (!ready() || openers.count(fd) == 0) {
        err = EBADF;
    } else if (name == nullptr || record == nullptr) {
        err = EINVAL;
    } else if ((adapter = adapterByIoc(get32(record, 0))) == nullptr) {
        err = ENODEV;
    } else if ((err = fault(*adapter, "ioctl", name)) == 0) {
        mutate(*adapter, name);
        err = carry(*adapter, name, record, true);
        if (std::string(name) == "report") drainSignal(fd);
    }
    // A change the driver cannot keep fails the request.
    if (!keep() && err == 0) err = EIO;
    if (tracing()) {
        std::snprintf(head, sizeof(head), "ioctl 0x%08x %s", request, name != nullptr ? name : "unknown");
        std::string line = head;
        if (record != nullptr && err != EBADF && err != EINVAL) {
            line += " ioc=" + std::to_string(get32(record, 0));
            if (name != nullptr && std::string(name) == "mpi") {
                line += mpiTraceFields(record + 52, 4 * get32(record, 48));
            }
        }
        line += err == 0 ? " ok" : " errno=" + std::to_string(err);
        if (simcore::tracingReplies("QXDRV_SIM_TRACE_REPLIES")) line += replyField(name, record, err);
        traceLine(line);
    }
    if (err != 0) {
        errno = err;
        return -1;
    }
    return 0;
}

int Driver::mgmtInit(const void* signature, uint32_t* handle) {
    Request hold(*this);
    if (!ready() || signature == nullptr || handle == nullptr) return -1;
    // Signature: u32 version, 32-byte interface name, 32-byte vendor, u32 callback count, u32 table.
    const uint8_t* s = static_cast<const uint8_t*>(signature);
    uint32_t version = get32(s, 0);
    uint32_t minor = (version >> 16) & 0xFF;
    // Most of a discovery's thousand versions name no adapter.
    const json& adapters = memberOf(file.state(), "adapters");
    if (!adapters.is_array() || minor >= adapters.size()) return -1;
    const json& d = memberOf(file.state(), "driver");
    if (!flag(d, "managementRoad", true)) return -1;
    json* adapter = adapterByIndex(minor);
    if (adapter == nullptr) return -1;
    char expected[40];
    std::snprintf(expected, sizeof(expected), "%s%u", kInterfaceName, minor);
    // Each personality answers only its own library's signature.
    uint32_t base = number(*adapter, "type", 7) == kIr3AdapterType ? kIr3SignatureBase : kSignatureBase;
    if ((version & 0xFF00FFFF) != base || std::strncmp(reinterpret_cast<const char*>(s + 4), expected, 32) ||
        std::strncmp(reinterpret_cast<const char*>(s + 36), "Qen", 32) != 0 || get32(s, 68) != kCallbacks ||
        get32(s, 72) == 0)
        return -1;
    *handle = minor + 1;
    handles.insert(*handle);
    sessions = true;
    traceLine("mgmt init " + std::string(expected));
    return 0;
}

int Driver::mgmtBegin(uint32_t handle) {
    Request hold(*this);
    return handles.count(handle) != 0 ? 0 : -1;
}

int Driver::mgmtDestroy(uint32_t handle) {
    Request hold(*this);
    if (handles.erase(handle) == 0) return -1;
    traceLine("mgmt destroy " + std::to_string(handle));
    return 0;
}

int Driver::mgmtInvoke(uint32_t handle, uint64_t callback, void* arg) {
    Request hold(*this);
    const char* name =
        nameOf(kCallbackNames, sizeof(kCallbackNames) / sizeof(kCallbackNames[0]), static_cast<uint32_t>(callback));
    int err = 0;
    uint8_t* record = static_cast<uint8_t*>(arg);
    json* adapter = nullptr;
    if (!ready() || handles.count(handle) == 0) {
        err = EBADF;
    } else if (name == nullptr || record == nullptr) {
        err = EINVAL;
    } else if ((adapter = adapterByIndex(handle - 1)) == nullptr) {
        err = ENODEV;
    } else if ((err = fault(*adapter, "mgmt", name)) == 0) {
        mutate(*adapter, name);
        if (std::string(name) == "info" && get32(record, 8) == 0) put32(record, 8, 92);  // discovery's zeroed record
        err = carry(*adapter, name, record, false);
    }
    if (!keep() && err == 0) err = EIO;
    if (tracing()) {
        char line[96];
        std::snprintf(line, sizeof(line), "mgmt callback %u %s handle=%u", static_cast<unsigned>(callback),
                      name != nullptr ? name : "unknown", handle);
        std::string out = line;
        if (name != nullptr && std::string(name) == "mpi" && err == 0) {
            out += mpiTraceFields(at32(get32(record, 52)), 4 * get32(record, 48));
        }
        out += err == 0 ? " ok" : " errno=" + std::to_string(err);
        if (simcore::tracingReplies("QXDRV_SIM_TRACE_REPLIES")) out += replyField(name, record, err);
        traceLine(out);
    }
    if (err != 0) {
        errno = err;
        return -1;
    }
    return 0;
}

}  // namespace iocsim
