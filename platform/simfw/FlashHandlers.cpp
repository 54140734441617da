// The controller's flash transaction: open with the image length, chunks at contiguous offsets,
// flash and close. A flashed image's application and package versions (and the versions of the
// other components it runs, its BIOS) wait as the pending image until the controller restarts,
// or run at once with an online update; a gas-gauge image's module version becomes the battery's;
// the gauge's VPD page write.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "platform/simfw/Background.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/Handlers.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

const uint32_t kStatFlashMemory = 14;
const uint32_t kStatFlashBusy = 15;
const uint32_t kStatImageUnsupported = 104;
// The flash region the controller can take.
const uint64_t kFlashCapacity = 16u << 20;
const uint32_t kHeaderSize = 1084;
const uint32_t kMaxComponents = 64;

// The image received in this run; the state keeps only how far the transaction got.
std::vector<uint8_t>& received() {
    static std::vector<uint8_t> bytes;
    return bytes;
}

json& transaction(Context& c) {
    if (!c.ctrl.contains("flashTransaction") || !c.ctrl["flashTransaction"].is_object())
        c.ctrl["flashTransaction"] = json::object();
    return c.ctrl["flashTransaction"];
}

bool isOpen(Context& c) { return c.ctrl.contains("flashTransaction") && num(c.ctrl["flashTransaction"], "open") != 0; }

uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

std::string textIn(const uint8_t* hdr, uint32_t offset) {
    if (offset >= kHeaderSize) return std::string();
    const char* p = reinterpret_cast<const char*>(hdr + offset);
    return std::string(p, strnlen(p, kHeaderSize - offset));
}

// The PACKAGE value of a header's key=value block, inside the header.
std::string packageOf(const uint8_t* hdr) {
    uint32_t at = u32(hdr + 40);
    if (at >= kHeaderSize - 4) return std::string();
    at += 4;
    while (at < kHeaderSize && hdr[at] != '\0') {
        std::string entry = textIn(hdr, at);
        if (entry.compare(0, 8, "PACKAGE=") == 0) return entry.substr(8);
        at += static_cast<uint32_t>(entry.size()) + 1;
    }
    return std::string();
}

void setComponent(json& profile, const std::string& name, const std::string& version) {
    if (!profile.contains("components") || !profile["components"].is_array()) profile["components"] = json::array();
    for (json& comp : profile["components"])
        if (text(comp, "name") == name) {
            comp["version"] = version;
            return;
        }
    profile["components"].push_back({{"name", name}, {"version", version}});
}

bool hasComponent(const json& profile, const std::string& name) {
    for (const json& comp : memberOf(profile, "components"))
        if (text(comp, "name") == name) return true;
    return false;
}

json& profileToChange(json& ctrl) {
    if (!ctrl.contains("profile") || !ctrl["profile"].is_object()) ctrl["profile"] = json::object();
    return ctrl["profile"];
}

// What an image brings the controller: its application, the other components the controller runs
// (its BIOS) and the package. A gas-gauge image's module version goes to the battery at once.
struct ImageVersions {
    std::vector<std::pair<std::string, std::string>> components;
    std::string package;
};

ImageVersions readVersions(Context& c, const std::vector<uint8_t>& image) {
    ImageVersions v;
    const json& profile = memberOf(c.ctrl, "profile");
    uint64_t at = 0;
    for (uint32_t n = 0; n < kMaxComponents && at + kHeaderSize <= image.size(); ++n) {
        const uint8_t* hdr = image.data() + at;
        const uint32_t length = u32(hdr + 24);
        std::string code(reinterpret_cast<const char*>(hdr + 16), 4);
        if (code == "BQMI" && std::memcmp(hdr + 48, "FEXP", 4) == 0 && c.ctrl.contains("battery") &&
            c.ctrl["battery"].is_object()) {
            json& design = c.ctrl["battery"]["design"];
            if (!design.is_object()) design = json::object();
            design["moduleVersion"] = std::string(reinterpret_cast<const char*>(hdr + 62),
                                                  strnlen(reinterpret_cast<const char*>(hdr + 62), 8));
        }
        if (code == "APP ") {
            v.components.emplace_back(code, textIn(hdr, u32(hdr + 28)));
            std::string package = packageOf(hdr);
            if (!package.empty()) v.package = package;
        } else if (hasComponent(profile, code)) {
            v.components.emplace_back(code, textIn(hdr, u32(hdr + 28)));
        }
        if (length == 0) break;
        at += length;
    }
    return v;
}

void runVersions(json& ctrl, const ImageVersions& v) {
    json& profile = profileToChange(ctrl);
    for (const auto& comp : v.components) setComponent(profile, comp.first, comp.second);
    if (!v.package.empty()) profile["firmwarePackage"] = v.package;
}

// The image waits in flash: its components are the pending ones of the info record, its package
// the one the controller takes when it runs the image.
void keepPending(json& ctrl, const ImageVersions& v) {
    json& profile = profileToChange(ctrl);
    json pending = json::array();
    for (const auto& comp : v.components) pending.push_back({{"name", comp.first}, {"version", comp.second}});
    profile["pendingComponents"] = pending;
    if (v.package.empty())
        profile.erase("pendingPackage");
    else
        profile["pendingPackage"] = v.package;
}

uint32_t flashOpen(Context& c) {
    const uint32_t length = c.mboxWord(0);
    if (isOpen(c)) return kStatFlashBusy;
    if (length == 0) return VX_STAT_INVALID_ARGUMENTS;
    if (length > kFlashCapacity) return kStatFlashMemory;
    json& t = transaction(c);
    t["open"] = 1;
    t["length"] = length;
    t["received"] = 0;
    received().clear();
    // The transaction lives in the controller's memory: only the flash itself has to be kept.
    c.moved();
    return VX_STAT_OK;
}

uint32_t flashDownload(Context& c) {
    if (!isOpen(c)) return VX_STAT_WRONG_STATE;
    json& t = transaction(c);
    const uint64_t offset = c.mboxWord(0);
    const uint64_t have = num(t, "received");
    // Chunks come in order; data from an earlier run is gone, so a gap is refused too.
    if (offset != have || have != received().size()) return VX_STAT_INVALID_ARGUMENTS;
    if (c.request.data == nullptr || c.request.length == 0 || offset + c.request.length > num(t, "length"))
        return VX_STAT_INVALID_ARGUMENTS;
    received().insert(received().end(), c.request.data, c.request.data + c.request.length);
    t["received"] = received().size();
    c.moved();
    return VX_STAT_OK;
}

uint32_t flashFlash(Context& c) {
    if (!isOpen(c)) return VX_STAT_WRONG_STATE;
    json& t = transaction(c);
    if (num(t, "received") != num(t, "length") || received().size() != num(t, "length"))
        return VX_STAT_INVALID_ARGUMENTS;
    const std::vector<uint8_t>& image = received();
    const uint64_t checkword = num(memberOf(c.ctrl, "profile"), "imageCheckword");
    if (image.size() < kHeaderSize || (checkword != 0 && u32(image.data()) != checkword)) return kStatImageUnsupported;
    const ImageVersions versions = readVersions(c, image);
    // A component the controller would run carries its version.
    for (const auto& comp : versions.components)
        if (comp.second.empty()) return kStatImageUnsupported;
    for (const auto& comp : versions.components) {
        std::string name = comp.first;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        logTextEvent(c.ctrl, kEvtFlashingImage, name);
    }
    logControllerEvent(c.ctrl, kEvtFlashComplete);
    // Mailbox byte 0: an online update, the image runs at once and the controller starts again
    // with it; what waited in flash is gone.
    if (c.mboxByte(0) == 1) {
        runVersions(c.ctrl, versions);
        json& profile = profileToChange(c.ctrl);
        profile.erase("pendingComponents");
        profile.erase("pendingPackage");
        logControllerStart(c.ctrl);
    } else {
        keepPending(c.ctrl, versions);
    }
    c.ctrl.erase("flashTransaction");
    received().clear();
    c.changed();
    return VX_STAT_OK;
}

uint32_t flashClose(Context& c) {
    if (c.ctrl.contains("flashTransaction")) {
        c.ctrl.erase("flashTransaction");
        c.moved();
    }
    received().clear();
    return VX_STAT_OK;
}

// The gauge's VPD page: a u32 total length, three zero bytes, then as many bytes as mailbox
// word 2 says. Kept as hex in the battery's "gaugeVpd".
uint32_t writeGaugeVpd(Context& c) {
    if (!c.ctrl.contains("battery") || !c.ctrl["battery"].is_object()) return VX_STAT_NOT_PRESENT;
    if (c.mboxByte(0) != 5 || c.mboxByte(1) != 0x52 || c.mboxByte(2) != 1) return VX_STAT_INVALID_ARGUMENTS;
    const uint64_t length = c.mboxWord(2);
    if (c.request.data == nullptr || c.request.length < 7 || c.request.length - 7 != length ||
        u32(c.request.data) != c.request.length)
        return VX_STAT_INVALID_ARGUMENTS;
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint32_t i = 7; i < c.request.length; ++i) {
        hex.push_back(digits[c.request.data[i] >> 4]);
        hex.push_back(digits[c.request.data[i] & 15]);
    }
    c.ctrl["battery"]["gaugeVpd"] = hex;
    c.changed();
    return VX_STAT_OK;
}

const HandlerRow rows[] = {
    {VX_DCMD_CTRL_FLASH_FW_OPEN, flashOpen},       {VX_DCMD_CTRL_FLASH_FW_DOWNLOAD, flashDownload},
    {VX_DCMD_CTRL_FLASH_FW_FLASH, flashFlash},     {VX_DCMD_CTRL_FLASH_FW_CLOSE, flashClose},
    {VX_DCMD_CTRL_DATA_PAGE_WRITE, writeGaugeVpd},
};

}  // namespace

bool runPendingImage(json& ctrl) {
    json& profile = profileToChange(ctrl);
    if (!profile.contains("pendingComponents") && !profile.contains("pendingPackage")) return false;
    ImageVersions v;
    for (const json& comp : memberOf(profile, "pendingComponents"))
        v.components.emplace_back(text(comp, "name"), text(comp, "version"));
    v.package = text(profile, "pendingPackage");
    profile.erase("pendingComponents");
    profile.erase("pendingPackage");
    runVersions(ctrl, v);
    return true;
}

bool startAgain(json& ctrl) {
    if (!ctrl.is_object() || ctrl.erase("shutDown") == 0) return false;
    runPendingImage(ctrl);
    logControllerStart(ctrl);
    return true;
}

const HandlerFamily flashHandlers = {"flash", rows, sizeof(rows) / sizeof(rows[0])};

}  // namespace simfw
