// Phy, lane and connector tables of IT adapters, from SAS IO unit, SAS phy, SAS and PCIe device,
// PCIe IO unit and manufacturing pages 5 and 7.
#include "libs/quarrix_it/ItConnections.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItPages.h"
#include "qxcore/QxConnectors.h"

namespace qxit {

namespace {

const uint8_t kPageManufacturing = 9;
const uint8_t kExtSasIoUnit = 0x10;
const uint8_t kExtSasPhy = 0x13;
const uint8_t kExtSasDevice = 0x12;
const uint8_t kExtPcieIoUnit = 0x1B;
const uint8_t kExtPcieDevice = 0x1D;
const uint32_t kByHandle = 0x20000000;
const uint32_t kPage7EntriesAt = 36, kPage7EntrySize = 28;
const uint32_t kIoUnitEntriesAt = 16, kIoUnitEntrySize = 20;
const uint32_t kDevicePageSize = 56;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Page = std::unique_ptr<uint8_t, FreeDeleter>;

// One page read; *length is the page's length, 0 when the read failed. A page shorter than need
// bytes fails the read.
uint32_t read(uint32_t ctrlId, uint8_t type, uint8_t ext, uint8_t number, uint32_t address, uint32_t size, Page* page,
              uint32_t* length, uint32_t need = 0) {
    uint8_t* raw = nullptr;
    uint32_t held = 0;
    uint32_t rval = ReadPage(ctrlId, type, ext, number, address, kActionReadCurrent, &raw, size, &held, need);
    page->reset(raw);
    if (raw == nullptr) return QX_ERR_MEMORY_ALLOC_FAILED;
    *length = rval == QX_SUCCESS ? held : 0;
    return rval;
}

uint8_t at(const Page& page, uint32_t length, uint32_t offset) { return offset < length ? page.get()[offset] : 0; }

// The receptacle of connector entry i of manufacturing page 7, minus 1 (0xFF for none).
uint8_t connectorIndex(const Page& page7, uint32_t length7, uint32_t i) {
    return static_cast<uint8_t>(at(page7, length7, kPage7EntriesAt + kPage7EntrySize * i + 21) - 1);
}

void* pointerOf(uint32_t address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

}  // namespace

uint32_t GetSASPhyConnection(uint32_t ctrlId, uint8_t* record, uint8_t phyCountFlag) {
    QXLOG(kLogTrace, "Enter");
    Page unit0, mfg5, mfg7;
    uint32_t len0 = 0, len5 = 0, len7 = 0;
    uint32_t rval = read(ctrlId, kPageTypeExtended, kExtSasIoUnit, 0, 0, 36, &unit0, &len0);
    if (rval == QX_ERR_MEMORY_ALLOC_FAILED) {
        QXLOG(kLogError, "[pIOUnitPage0] Memory alloc failed");
        return rval;
    }
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "GetSasIOUnitPage0 failed rval 0x%x", rval);
        return rval;
    }
    QXHexDump(kLogData, "SasIOUnitPage0: ", unit0.get(), len0);
    uint32_t phys = at(unit0, len0, 12);
    if (phyCountFlag == 0) {
        rval = read(ctrlId, kPageManufacturing, 0, 5, 0, 32, &mfg5, &len5);
        if (rval != QX_SUCCESS) {
            QXLOG(kLogError, "GetManufacturingPage5 failed rval 0x%x", rval);
            return rval;
        }
        phys = at(mfg5, len5, 4);
    }
    rval = read(ctrlId, kPageManufacturing, 0, 7, 0, 64, &mfg7, &len7, qxcore::kConnectorPageHead);
    if (rval != QX_SUCCESS) return rval;
    // The table holds 24 entries.
    if (phys > kMaxConnectionEntries) phys = kMaxConnectionEntries;
    wr32(record, 0, phys);
    uint8_t runningType = 0;
    for (uint32_t i = 0; i < phys; ++i) {
        Page phyPage, devicePage;
        uint32_t lenPhy = 0, lenDevice = 0;
        if (read(ctrlId, kPageTypeExtended, kExtSasPhy, 0, i, 32, &phyPage, &lenPhy) == QX_ERR_MEMORY_ALLOC_FAILED)
            return QX_ERR_MEMORY_ALLOC_FAILED;
        QXHexDump(kLogData, "SASPhyPage0: ", phyPage.get(), lenPhy);
        const uint16_t handle = static_cast<uint16_t>(at(phyPage, lenPhy, 12) | at(phyPage, lenPhy, 13) << 8);
        rval = read(ctrlId, kPageTypeExtended, kExtSasDevice, 0, kByHandle | handle, kDevicePageSize, &devicePage,
                    &lenDevice);
        if (rval == QX_ERR_MEMORY_ALLOC_FAILED) return rval;
        if (rval != QX_SUCCESS || lenDevice < 32) continue;
        const uint8_t* d = devicePage.get();
        const uint32_t info = rd32(d, 28);
        const uint8_t type = info & 0x7;
        if (type >= 1 && type <= 3) {
            runningType = type;
        } else if (type == 0) {
            runningType = 0;
            continue;
        } else if (runningType == 0) {
            continue;
        }
        uint8_t* e = record + 8 + 16 * i;
        std::memcpy(e, d + 12, 8);
        e[8] = at(phyPage, lenPhy, 14);
        e[11] = connectorIndex(mfg7, len7, i);
        const uint32_t entry0 = kIoUnitEntriesAt + kIoUnitEntrySize * i;
        const uint32_t port = at(unit0, len0, entry0) & 0x3F;
        const bool portValid = entry0 + 1 < len0 && (unit0.get()[entry0 + 1] & 0x08) == 0;
        uint32_t word = runningType;
        word |= ((info >> 7) & 1) << 3;
        word |= info & 0x70;
        word |= ((info >> 8) & 0x7) << 7;
        word |= port << 11;
        if (portValid) word |= 1u << 17;
        wr32(e, 12, word);
        QXLOG(kLogInfo, "count: 0x%x, connectorIndex: 0x%x, sasPortNumber: 0x%x, sasPortNumberValid: 0x%x", i, e[11],
              port, portValid ? 1 : 0);
    }
    return QX_SUCCESS;
}

uint32_t GetPCIeLaneConnection(uint32_t ctrlId, uint8_t* record) {
    QXLOG(kLogTrace, "Enter");
    Page unit0, mfg7;
    uint32_t len0 = 0, len7 = 0;
    uint32_t rval = read(ctrlId, kPageTypeExtended, kExtPcieIoUnit, 0, 0, 36, &unit0, &len0);
    if (rval != QX_SUCCESS) return rval;
    rval = read(ctrlId, kPageManufacturing, 0, 7, 0, 64, &mfg7, &len7, qxcore::kConnectorPageHead);
    if (rval != QX_SUCCESS) return rval;
    uint32_t lanes = at(unit0, len0, 12);
    if (lanes > kMaxConnectionEntries) lanes = kMaxConnectionEntries;
    wr32(record, 0, lanes);
    for (uint32_t i = 0; i < lanes; ++i) {
        const uint32_t entry0 = kIoUnitEntriesAt + kIoUnitEntrySize * i;
        if (entry0 + kIoUnitEntrySize > len0) break;
        const uint16_t handle = rd16(unit0.get(), entry0 + 8);
        if (handle == 0) continue;
        Page device;
        uint32_t lenDevice = 0;
        rval = read(ctrlId, kPageTypeExtended, kExtPcieDevice, 0, kByHandle | handle, kDevicePageSize, &device,
                    &lenDevice);
        if (rval == QX_ERR_MEMORY_ALLOC_FAILED) return rval;
        if (rval != QX_SUCCESS || lenDevice < 32) continue;
        const uint8_t type = device.get()[28] & 0x0F;
        if (type != 1 && type != 3) continue;
        uint8_t* e = record + 8 + 16 * i;
        std::memcpy(e, device.get() + 12, 8);
        wr16(e, 8, 0xFFFF);
        e[10] = static_cast<uint8_t>(type << 2);
        e[11] = connectorIndex(mfg7, len7, i);
        if ((unit0.get()[entry0 + 2] & 0x08) == 0) e[13] |= 0x80;
        QXLOG(kLogInfo, "count: 0x%x, lane->connectorIndex: 0x%x", i, e[11]);
    }
    return QX_SUCCESS;
}

namespace {

void invalidReceptacle(uint8_t receptacle, uint32_t phy) {
    QXLog(kLogError, "%s: Error Invalid ReceptacleID 0x%x for Ph 0x%x in Man Page 7 must be between (1..%x)",
          "GetControllerConnectorInfo", receptacle, phy, qxcore::kMaxReceptacles);
}

void connectorSlot(uint32_t receptacle, uint8_t phys0to7, uint8_t phys8to15, const char* name) {
    QXLog(kLogInfo, "%s: receptacleID:quadPhyMap[0]:quadPhyMap[1]:connectorName %d:%d:%d:%s",
          "GetControllerConnectorInfo", receptacle, phys0to7, phys8to15, name);
}

const qxcore::ConnectorLog kConnectorLog = {invalidReceptacle, connectorSlot};

}  // namespace

uint32_t GetControllerConnectorInfo(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input) {
    QXLOG(kLogTrace, "Entry");
    if (packet == nullptr || input == nullptr) {
        QXLOG(kLogError, "Either [plcp] or [pData] is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (input->dataLength < kConnectorTableSize) {
        QXLOG(kLogError, "dataTransferLength (0x%x) < VX_SAS_CONNECTORS (0x%x)", input->dataLength,
              kConnectorTableSize);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    if (input->pData == 0) {
        QXLOG(kLogError, "[pSASConnectors] is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    uint8_t* table = static_cast<uint8_t*>(pointerOf(input->pData));
    std::memset(table, 0, kConnectorTableSize);
    Page mfg7;
    uint32_t len7 = 0;
    uint32_t rval = read(packet->ctrlId, kPageManufacturing, 0, 7, 0, 64, &mfg7, &len7, qxcore::kConnectorPageHead);
    if (rval == QX_ERR_MEMORY_ALLOC_FAILED) {
        QXLOG(kLogError, "[pMnfPage7] Memory alloc failed");
        return rval;
    }
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "GetManufacturingPage7 failed 0x%x", rval);
        return rval;
    }
    qxcore::FillConnectorTable(mfg7.get(), len7, table, kConnectorLog);
    QXLOG(kLogTrace, "Exit rval 0x%x", 0u);
    return QX_SUCCESS;
}

uint32_t GetPhyConnections(QxLibCmdParam* packet, QX_DCMD_INPUT_S* input) {
    QXLOG(kLogTrace, "Entry");
    if (packet == nullptr || input == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    if (input->dataLength < kConnectionTableSize) return QX_ERR_INCORRECT_DATA_SIZE;
    if (input->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    uint8_t* table = static_cast<uint8_t*>(pointerOf(input->pData));
    std::memset(table, 0, kConnectionTableSize);
    return GetSASPhyConnection(packet->ctrlId, table, 0);
}

uint32_t SetSASAddresses(QX_IT_CTRL_S* slot) {
    Page unit0;
    uint32_t len0 = 0;
    uint32_t rval = read(slot->ctrlId, kPageTypeExtended, kExtSasIoUnit, 0, 0, 36, &unit0, &len0);
    if (rval == QX_ERR_MEMORY_ALLOC_FAILED) {
        QXLOG(kLogError, "[pIOUnitPage0] Memory alloc failed");
        return rval;
    }
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "GetSasIOUnitPage0 failed  retVal 0x%x", rval);
        return rval;
    }
    uint32_t phys = at(unit0, len0, 12);
    uint32_t disabled = 0;
    for (uint32_t i = 0; i < phys; ++i)
        if ((at(unit0, len0, kIoUnitEntriesAt + kIoUnitEntrySize * i + 2) & 0x08) != 0) ++disabled;
    slot->m_portCount = static_cast<uint8_t>(phys - disabled);
    std::memset(slot->attachedSasAddress, 0, sizeof(slot->attachedSasAddress));
    // One address per phy: the slot records 24.
    if (phys > kMaxConnectionEntries) phys = kMaxConnectionEntries;
    for (uint32_t i = 0; i < phys; ++i) {
        const uint32_t entry = kIoUnitEntriesAt + kIoUnitEntrySize * i;
        if (entry + kIoUnitEntrySize > len0) break;
        const uint8_t* e = unit0.get() + entry;
        if ((rd32(e, 4) & 0x70) == 0 || (e[2] & 0x08) != 0) continue;
        Page phyPage, devicePage;
        uint32_t lenPhy = 0, lenDevice = 0;
        rval = read(slot->ctrlId, kPageTypeExtended, kExtSasPhy, 0, i, 32, &phyPage, &lenPhy);
        if (rval != QX_SUCCESS || lenPhy < 14) continue;
        const uint16_t handle = rd16(phyPage.get(), 12);
        rval = read(slot->ctrlId, kPageTypeExtended, kExtSasDevice, 0, kByHandle | handle, kDevicePageSize, &devicePage,
                    &lenDevice);
        if (rval != QX_SUCCESS || lenDevice < 20) {
            QXLOG(kLogError, "failed to get GetSASDevicePage0, retVal = 0x%x", rval);
            continue;
        }
        slot->attachedSasAddress[i] =
            static_cast<uint64_t>(rd32(devicePage.get(), 12)) | static_cast<uint64_t>(rd32(devicePage.get(), 16)) << 32;
    }
    return rval;
}

}  // namespace qxit
