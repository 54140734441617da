// Firmware upload: the adapter's flash regions ("images", by upload type) read in chunks.
#include <cstring>
#include <string>
#include <vector>

#include "platform/iocsim/Bytes.h"
#include "platform/iocsim/Ioc.h"
#include "platform/simcore/StateFile.h"

namespace iocsim {

namespace {

const uint32_t kUploadReply = 24;
const uint32_t kMaxImageBytes = 1u << 20;

// The region of one upload type: a hex text of its bytes, or a number giving a blank region's size.
bool regionOf(const json& adapter, uint8_t type, std::vector<uint8_t>* bytes, uint32_t* size) {
    if (!adapter.contains("images") || !adapter["images"].is_object()) return false;
    const json& images = adapter["images"];
    std::string key = std::to_string(type);
    // The running firmware (type 0) is the flash's firmware region unless given on its own.
    if (type == 0 && !images.contains(key)) key = "1";
    if (!images.contains(key)) return false;
    const json& region = images[key];
    if (region.is_string()) {
        const std::string& hex = region.get_ref<const std::string&>();
        if (hex.size() % 2 != 0 || hex.size() / 2 > kMaxImageBytes) return false;
        bytes->assign(hex.size() / 2, 0);
        if (!simcore::fromHex(hex, bytes->data(), bytes->size())) return false;
        *size = static_cast<uint32_t>(bytes->size());
        return true;
    }
    uint64_t n;
    if (!simcore::readNumber(region, &n) || n > 0xFFFFFFFFu) return false;
    bytes->clear();
    *size = static_cast<uint32_t>(n);
    return true;
}

}  // namespace

uint16_t Ioc::fwUpload(const Exchange& x) {
    if (x.frameSize < 32) return kIocInvalidField;
    uint32_t head = x.replySize < kUploadReply ? x.replySize : kUploadReply;
    std::memset(x.reply, 0, head);
    x.reply[0] = x.frame[0];
    x.reply[3] = x.frame[3];
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    if (!regionOf(adapter, x.frame[0], &bytes, &size)) return kIocInvalidField;
    if (head >= kUploadReply) put32(x.reply, 20, size);
    uint32_t offset = get32(x.frame, 24);
    uint32_t length = get32(x.frame, 28);
    if (offset > size || length > size - offset) return kIocInvalidField;
    if (length == 0) return kIocSuccess;
    if (x.dataIn == nullptr || x.dataInSize < length) return kIocInvalidField;
    std::memset(x.dataIn, 0, length);
    // A blank region (given by its size) reads as zeros.
    if (!bytes.empty()) std::memcpy(x.dataIn, bytes.data() + offset, length);
    return kIocSuccess;
}

}  // namespace iocsim
