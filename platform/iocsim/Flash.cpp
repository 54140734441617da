// Flash download, activation at reset, and the clean request of the simulated IOC.
#include "platform/iocsim/Flash.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/iocsim/Bytes.h"
#include "platform/simcore/StateFile.h"

namespace iocsim {

namespace {

const uint32_t kDownloadReply = 20;
const uint32_t kMaxDownload = 16u << 20;
const uint16_t kIocBusy = 0x0002;
const uint16_t kIocBadField = 0x0007;
const uint32_t kLogInfoPowerCycle = 0x30010412;
const uint8_t kToolClean = 0;
const uint8_t kToolTwoWire = 3;
const uint8_t kPageManufacturing = 9;

void head(const Exchange& x, uint32_t length) {
    uint32_t n = x.replySize < length ? x.replySize : length;
    std::memset(x.reply, 0, n);
    x.reply[0] = x.frame[0];
    x.reply[3] = x.frame[3];
}

// The upload type a downloaded image becomes: firmware and option ROM by their own numbers.
std::string regionKey(uint8_t downloadType) { return std::to_string(downloadType); }

// What a controller takes as firmware: a signed image, or a classic header or one that passes
// the signature mask, with a zero word sum.
bool acceptableFirmware(const std::vector<uint8_t>& image) {
    if (image.size() < 64) return false;
    if (get32(image.data(), 0) == 0xEB000042u) return std::memcmp(image.data() + 16, "CBB ", 4) == 0;
    const bool classic = get32(image.data(), 0) == 0xEA000000u && get32(image.data(), 4) == 0x5AFAA55Au &&
                         get32(image.data(), 8) == 0xA55AFAA5u && get32(image.data(), 12) == 0x5AA55AFAu;
    if (!classic && (get32(image.data(), 4) & 0xA5155AFFu) > 1) return false;
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 <= image.size(); i += 4) sum += get32(image.data(), i);
    return sum == 0;
}

uint16_t clean(json& adapter, const Exchange& x, bool* changed) {
    if (x.frameSize < 16) return kIocBadField;
    const uint32_t flags = get32(x.frame, 12);
    const uint16_t refused = static_cast<uint16_t>(number(adapter, "cleanStatus", 0));
    if (refused != 0) return refused;
    if (flags != 0x20000000u && flags != 0x04000000u) return kIocBadField;
    // The persistent configuration: manufacturing pages go back to their defaults in NVRAM.
    if (adapter.contains("pages") && adapter["pages"].is_array())
        for (json& page : adapter["pages"])
            if (number(page, "type", 0xFF) == kPageManufacturing && page.contains("default"))
                page["nvram"] = page["default"];
    adapter["cleans"] = number(adapter, "cleans", 0) + 1;
    *changed = true;
    return 0;
}

}  // namespace

uint16_t flashDownload(json& adapter, const Exchange& x, bool* changed) {
    head(x, kDownloadReply);
    if (x.frameSize < 32) return kIocBadField;
    const uint8_t type = x.frame[0];
    const bool last = x.frame[7] == 1;
    const uint32_t total = get32(x.frame, 12);
    const uint32_t offset = get32(x.frame, 24);
    const uint32_t length = get32(x.frame, 28);
    if (type != 1 && type != 2 && type != 0x15) return kIocBadField;
    if (total == 0 || total > kMaxDownload || length == 0 || x.dataOut == nullptr || x.dataOutSize != length ||
        offset > total || length > total - offset)
        return kIocBadField;
    uint64_t busy = number(adapter, "downloadBusy", 0);
    if (busy > 0) {
        adapter["downloadBusy"] = busy - 1;
        *changed = true;
        return kIocBusy;
    }
    if (offset == 0 && adapter.value("powerCycle", false)) {
        if (x.replySize >= kDownloadReply) put32(x.reply, 16, kLogInfoPowerCycle);
        adapter.erase("download");
        *changed = true;
        return 0;
    }
    // Chunks arrive in order; the first one starts a new transfer.
    std::vector<uint8_t> bytes;
    if (offset != 0) {
        const json& d = memberOf(adapter, "download");
        if (number(d, "type", 0xFFFF) != type || !d.contains("bytes") || !d["bytes"].is_string()) return kIocBadField;
        const std::string& hex = d["bytes"].get_ref<const std::string&>();
        bytes.assign(hex.size() / 2, 0);
        if (!simcore::fromHex(hex, bytes.data(), bytes.size()) || bytes.size() != offset) return kIocBadField;
    }
    bytes.insert(bytes.end(), x.dataOut, x.dataOut + length);
    *changed = true;
    if (!last) {
        adapter["download"] = {{"type", type}, {"bytes", simcore::toHex(bytes.data(), bytes.size())}};
        return 0;
    }
    adapter.erase("download");
    if (bytes.size() != total || (type == 1 && !acceptableFirmware(bytes))) return kIocBadField;
    // Firmware waits for the next hard reset; the option-ROM region and the CPLD take the image at once.
    if (type == 1)
        adapter["pendingImages"][regionKey(type)] = simcore::toHex(bytes.data(), bytes.size());
    else
        adapter["images"][regionKey(type)] = simcore::toHex(bytes.data(), bytes.size());
    return 0;
}

uint16_t toolbox(json& adapter, const Exchange& x, bool* changed) {
    head(x, 20);
    switch (x.frame[0]) {
        case kToolClean:
            return clean(adapter, x, changed);
        case kToolTwoWire:
            return twoWire(adapter, x, changed);
        default:
            return kIocBadField;
    }
}

void activatePendingImages(json& adapter) {
    if (!adapter.contains("pendingImages") || !adapter["pendingImages"].is_object()) return;
    for (auto& item : adapter["pendingImages"].items()) {
        adapter["images"][item.key()] = item.value();
        // The running firmware is the one just activated.
        if (item.key() == "1" && adapter["images"].contains("0")) adapter["images"]["0"] = item.value();
    }
    adapter.erase("pendingImages");
}

}  // namespace iocsim
