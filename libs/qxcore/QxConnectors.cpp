// The connector table from manufacturing page 7's per-phy receptacle ids, locations and names.
#include "qxcore/QxConnectors.h"

#include <cstring>

#include "qxcore/QxBytes.h"

namespace qxcore {

namespace {

const uint32_t kPhysAt = 32, kEntriesAt = 36, kEntrySize = 28;
const uint32_t kTableEntriesAt = 8, kTableEntrySize = 20;
const uint8_t kLocationInternal = 2, kLocationExternal = 4;

bool namesMatch(const uint8_t* entry, const uint8_t* device) {
    for (int k = 0; k < 4; ++k) {
        if (entry[k] == 0 || device[k] == ' ') return true;
        if (entry[k] != device[k]) return false;
    }
    return true;
}

}  // namespace

bool FindConnectorReceptacle(const uint8_t* mfg7, uint32_t len7, const uint8_t* deviceName, uint8_t* receptacle) {
    const uint32_t phys = len7 > kPhysAt ? mfg7[kPhysAt] : 0;
    if (deviceName[0] == ' ') return false;
    for (uint32_t i = 0; i < phys; ++i) {
        const uint32_t at = kEntriesAt + kEntrySize * i;
        // Entries beyond the page as read are not there.
        if (at + kEntrySize > len7) break;
        const uint8_t* name = mfg7 + at + 4;
        if (name[0] == 0 || !namesMatch(name, deviceName)) continue;
        *receptacle = mfg7[at + 21];
        return true;
    }
    return false;
}

uint32_t FillConnectorTable(const uint8_t* mfg7, uint32_t len7, uint8_t* table, const ConnectorLog& log) {
    std::memset(table, 0, kConnectorTableSize);
    const uint32_t phys = len7 > kPhysAt ? mfg7[kPhysAt] : 0;
    for (uint32_t i = 0; i < phys; ++i) {
        const uint32_t at = kEntriesAt + kEntrySize * i;
        // Entries beyond the page as read are not there.
        if (at + kEntrySize > len7) break;
        const uint8_t* p = mfg7 + at;
        const uint8_t receptacle = p[21];
        if (receptacle < 1 || receptacle > kMaxReceptacles) {
            log.invalidReceptacle(receptacle, i);
            continue;
        }
        uint8_t* e = table + kTableEntriesAt + kTableEntrySize * (receptacle - 1);
        e[0] = p[20] == kLocationInternal ? 2 : p[20] == kLocationExternal ? 3 : 0;
        if (i < 8)
            e[1] = static_cast<uint8_t>(e[1] | 1u << i);
        else if (i < 16)
            e[2] = static_cast<uint8_t>(e[2] | 1u << (i - 8));
        std::memcpy(e + 4, p + 4, 16);
    }
    uint32_t count = 0;
    for (uint32_t j = 0; j < kMaxReceptacles; ++j) {
        uint8_t* e = table + kTableEntriesAt + kTableEntrySize * j;
        if (log.slot != nullptr) {
            char name[17] = {0};
            std::memcpy(name, e + 4, 16);
            log.slot(j, e[1], e[2], name);
        }
        if (e[1] == 0 && e[2] == 0) continue;
        if (j != count) {
            std::memcpy(table + kTableEntriesAt + kTableEntrySize * count, e, kTableEntrySize);
            std::memset(e, 0, kTableEntrySize);
        }
        ++count;
    }
    wr32(table, 0, count);
    return count;
}

}  // namespace qxcore
