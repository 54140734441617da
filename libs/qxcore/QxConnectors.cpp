// The connector table from manufacturing page 7's per-phy receptacle ids, locations and names.
#include "qxcore/QxConnectors.h"

#include <cstring>

#include "qxcore/QxBytes.h"

namespace qxcore {

namespace {

const uint32_t kPhysAt = 32, kEntriesAt = kConnectorPageHead, kEntrySize = 28, kReceptacleAt = 21;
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

uint32_t ConnectorEntryCount(const uint8_t* mfg7, uint32_t len7) {
    if (len7 <= kPhysAt) return 0;
    // Entries beyond the page as read are not there.
    const uint32_t held = len7 < kEntriesAt ? 0 : (len7 - kEntriesAt) / kEntrySize;
    return mfg7[kPhysAt] < held ? mfg7[kPhysAt] : held;
}

uint8_t ConnectorReceptacle(const uint8_t* mfg7, uint32_t i) {
    return mfg7[kEntriesAt + kEntrySize * i + kReceptacleAt];
}

bool FindConnectorReceptacle(const uint8_t* mfg7, uint32_t len7, const uint8_t* deviceName, uint8_t* receptacle) {
    const uint32_t phys = ConnectorEntryCount(mfg7, len7);
    if (deviceName[0] == ' ') return false;
    for (uint32_t i = 0; i < phys; ++i) {
        const uint8_t* name = mfg7 + kEntriesAt + kEntrySize * i + 4;
        if (name[0] == 0 || !namesMatch(name, deviceName)) continue;
        *receptacle = ConnectorReceptacle(mfg7, i);
        return true;
    }
    return false;
}

uint32_t FillConnectorTable(const uint8_t* mfg7, uint32_t len7, uint8_t* table, const ConnectorLog& log) {
    std::memset(table, 0, kConnectorTableSize);
    const uint32_t phys = ConnectorEntryCount(mfg7, len7);
    for (uint32_t i = 0; i < phys; ++i) {
        const uint8_t* p = mfg7 + kEntriesAt + kEntrySize * i;
        const uint8_t receptacle = ConnectorReceptacle(mfg7, i);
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
