// The IR3 personality's RAID pages that follow from the topology: RAID physical disk page 0 of a
// drive that is no volume member, by its device handle.
#include <cstring>
#include <string>
#include <vector>

#include "platform/iocsim/Bytes.h"
#include "platform/iocsim/Ioc.h"

namespace iocsim {

namespace {

const uint32_t kPhysDiskPageSize = 120;
const uint32_t kByHandleForm = 0x2;
// Coerced sizes are whole MiB of 512-byte blocks.
const uint64_t kCoercionBlocks = 2048;

void put64(uint8_t* p, size_t at, uint64_t v) {
    put32(p, at, static_cast<uint32_t>(v));
    put32(p, at + 4, static_cast<uint32_t>(v >> 32));
}

}  // namespace

bool ir3PhysDiskPage(const json& adapter, uint32_t address, std::vector<uint8_t>* page) {
    if (number(adapter, "type", 7) != 6 || (address >> 28) != kByHandleForm) return false;
    if (!adapter.contains("topology") || !adapter["topology"].is_object()) return false;
    const json& t = adapter["topology"];
    if (!t.contains("devices") || !t["devices"].is_array()) return false;
    const uint16_t handle = static_cast<uint16_t>(address & 0xFFFF);
    for (const json& d : t["devices"]) {
        if (static_cast<uint16_t>(number(d, "handle", 0)) != handle) continue;
        const uint64_t blocks = number(d, "blocks", 1953525168ull);
        page->assign(kPhysDiskPageSize, 0);
        uint8_t* p = page->data();
        p[1] = kPhysDiskPageSize / 4;
        p[3] = 10;
        put16(p, 4, handle);
        p[7] = 0xFF;
        put64(p, 88, blocks - 1);
        put64(p, 96, blocks - 1);
        put64(p, 104, (blocks / kCoercionBlocks) * kCoercionBlocks - 1);
        return true;
    }
    return false;
}

}  // namespace iocsim
