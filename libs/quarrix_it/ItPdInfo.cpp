// Drive information: INQUIRY data and the identification page, the interface, enclosure, port
// and connector fields, the sizes from READ CAPACITY over the device's logical units, media type
// and allowed operations.
#include "libs/quarrix_it/ItPdInfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItState.h"
#include "qxcore/QxConnectors.h"

namespace qxit {

namespace {

const uint8_t kExtSasDevice = 0x12;
const uint8_t kExtPcieDevice = 0x1D;
const uint8_t kExtSasExpander = 0x11;
const uint8_t kExtSasPhy = 0x13;
const uint8_t kExtSasEnclosure = 0x15;
const uint8_t kPageManufacturing = 9;
const uint32_t kFormDeviceHandle = 0x20000000;
const uint32_t kDevicePageSize = 56;
const uint32_t kFormEnclosureHandle = 0x10000000;
const uint32_t kFormExpanderPhy = 0x10000000;
const uint32_t kEnclosurePageSize = 40;
const uint32_t kExpanderPage1Size = 44;
const uint32_t kPhyPage0Size = 32;
const uint32_t kMfgPage7Start = 64;
const uint32_t kErrDeviceNotFound = 0x820C;
const uint16_t kFwStateJbod = 64;
const uint16_t kFwStateBad = 1;
const uint8_t kInterfaceSas = 2;
const uint32_t kSpeedBufferSize = 512;
// Phy control and discovery: the MODE SENSE (6) header and the page's own 8 bytes, then the phys.
const uint32_t kPhyDescriptorsAt = 12;
const uint32_t kPhyDescriptorSize = 48;
const uint32_t kModeSenseLength = 255;
// ATA information: the IDENTIFY data from page byte 60, its word 76 (the SATA speeds) at 212.
const uint32_t kAtaPageLength = 512;
const uint32_t kSataSpeedsAt = 212;

uint64_t be(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

uint8_t widthCode(uint8_t width) {
    switch (width) {
        case 1:
            return 1;
        case 2:
            return 2;
        case 4:
            return 3;
        case 8:
            return 4;
        default:
            return 0;
    }
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Page = std::unique_ptr<uint8_t, FreeDeleter>;

// Where a device page keeps what the path fields come from.
struct PathFields {
    uint8_t extType;
    uint32_t bitmapNumberAt;  // the number whose bit the connected port bitmap sets
    uint8_t bitmapMask;
    uint32_t physicalPortAt;
    uint32_t connectorNameAt;  // 4 characters
    const char* owner;         // the filler whose lines the path steps write
};
const PathFields kSasPath = {kExtSasDevice, 22, 15, 34, 48, "fillSasDeviceInfo"};
const PathFields kPciePath = {kExtPcieDevice, 22, 31, 26, 44, "fillPcieDeviceInfo"};

// An extended page; false when it can't be read whole.
bool extendedPage(uint32_t ctrlId, uint8_t extType, uint8_t number, uint32_t address, uint32_t size, Page* page,
                  uint32_t* rval) {
    uint8_t* raw = nullptr;
    uint32_t length = 0;
    *rval = ReadPage(ctrlId, kPageTypeExtended, extType, number, address, kActionReadCurrent, &raw, size, &length);
    page->reset(raw);
    if (raw == nullptr) *rval = QX_ERR_MEMORY_ALLOC_FAILED;
    return *rval == QX_SUCCESS && length >= size;
}

// Device page 0 of a handle; false when it can't be read whole.
bool devicePage(uint32_t ctrlId, const PathFields& f, uint16_t handle, Page* page, uint32_t* rval) {
    return extendedPage(ctrlId, f.extType, 0, kFormDeviceHandle | handle, kDevicePageSize, page, rval);
}

// Negotiated rate (low 4 bits) 8, 9, 10, 11 as link speed 1, 2, 3, 4.
uint8_t sasLinkSpeed(uint8_t rate) {
    rate &= 0x0F;
    return rate >= 8 && rate <= 11 ? static_cast<uint8_t>(rate - 7) : 0;
}

// The link speed of a SAS or SATA device from the expander phy it hangs on, or from the
// adapter's phy when its enclosure is managed directly; d is its device page 0.
void fillSasLinkSpeed(uint32_t ctrlId, const QX_IT_PD_INFO_S& e, const uint8_t* d, uint8_t* r) {
    QXLOG_AS("fillSasDeviceInfo", kLogInfo, "fillSasDeviceInfo : pdi->enclIndex = %x ", e.enclIndex);
    Page encl;
    uint32_t rval = QX_SUCCESS;
    if (!extendedPage(ctrlId, kExtSasEnclosure, 0, kFormEnclosureHandle | e.enclIndex, kEnclosurePageSize, &encl,
                      &rval)) {
        QXLOG_AS("fillSasDeviceInfo", kLogInfo, " GetSasEnclosurePage0 failed returned rval: 0x%x", rval);
        return;
    }
    const uint8_t phy = d[22];
    Page link;
    if ((rd16(encl.get(), 20) & 0x0F) != 1 || e.enclDeviceId == e.deviceId) {
        uint32_t address = kFormExpanderPhy | static_cast<uint32_t>(phy) << 16 | rd16(d, 20);
        if (!extendedPage(ctrlId, kExtSasExpander, 1, address, kExpanderPage1Size, &link, &rval)) {
            QXLOG_AS("fillSasDeviceInfo", kLogError, " GetSASExpanderPage1 failed, rval %x", rval);
            return;
        }
        if (rd16(link.get(), 18) != rd16(d, 24)) return;
        QXLOG_AS("fillSasDeviceInfo", kLogInfo, " EXP Page: linkSpeed 0x%x", link.get()[31]);
        r[187] = sasLinkSpeed(link.get()[31]);
    } else {
        if (!extendedPage(ctrlId, kExtSasPhy, 0, phy, kPhyPage0Size, &link, &rval)) {
            QXLOG_AS("fillSasDeviceInfo", kLogError, " GetSASPhyPage0 failed, rval %x", rval);
            return;
        }
        QXLOG_AS("fillSasDeviceInfo", kLogInfo, " linkSpeed 0x%x", link.get()[28]);
        r[187] = sasLinkSpeed(link.get()[28]);
    }
    r[167] = 0;
}

// The connector index (receptacle id - 1) of a device's connector name; false when page 7 names
// no receptacle of 1 to 8 for it. fn names the filler in the lines.
bool connectorIndexOf(const Page& mfg7, uint32_t len7, const uint8_t* name, uint8_t* index, const char* fn) {
    uint8_t receptacle = 0;
    if (!qxcore::FindConnectorReceptacle(mfg7.get(), len7, name, &receptacle)) return false;
    QXLOG_AS(fn, kLogInfo, "found receptacle 0x%x", receptacle);
    if (receptacle < 1 || receptacle > qxcore::kMaxReceptacles) {
        QXLOG_AS(fn, kLogData, "RceptacalID Invalid! 0x%x", receptacle);
        return false;
    }
    *index = static_cast<uint8_t>(receptacle - 1);
    return true;
}

// The connected ports of both paths, by the controller's port count, and their connector
// indexes from manufacturing page 7; d is the first path's device page.
uint32_t fillPaths(uint32_t ctrlId, const QX_IT_PD_INFO_S& e, const PathFields& f, const uint8_t* d, uint8_t* r) {
    Page alt;
    uint32_t rval = QX_SUCCESS;
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    if (slot == nullptr) {
        QXLOG_AS(f.owner, kLogError, "ERROR: Invalid ctrlId 0x%x", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    const uint32_t ports = slot->m_portCount;
    QXLOG_AS(f.owner, kLogInfo, "m_portCount: %d", ports);
    const bool second = e.partnerEnclDeviceId != 0xFFFF;
    const bool altRead = second && devicePage(ctrlId, f, e.altDevHandle, &alt, &rval);
    if (second && !altRead) QXLOG_AS(f.owner, kLogError, "GetSASDevicePage0 failed; rval 0x%x", rval);
    const uint8_t* a = altRead ? alt.get() : nullptr;
    if (ports <= 8) {
        r[166] = static_cast<uint8_t>(1u << (d[f.bitmapNumberAt] & f.bitmapMask));
        if (a != nullptr) r[166] = static_cast<uint8_t>(r[166] | 0x10u << (a[f.bitmapNumberAt] & f.bitmapMask));
    } else if (ports <= 16) {
        r[166] = d[f.physicalPortAt] & 0x0F;
        if (a != nullptr) r[166] = static_cast<uint8_t>(r[166] | a[f.physicalPortAt] << 4);
    } else {
        r[196] = d[f.physicalPortAt];
        if (second && a == nullptr) return QX_ERR_MEMORY_ALLOC_FAILED;
        if (a != nullptr) r[197] = a[f.physicalPortAt];
    }
    QXLOG_AS(f.owner, kLogInfo, "pPdInfo->connectedPortBitmap is 0x%x", r[166]);

    uint8_t* raw = nullptr;
    uint32_t len7 = 0;
    rval = ReadPage(ctrlId, kPageManufacturing, 0, 7, 0, kActionReadCurrent, &raw, kMfgPage7Start, &len7,
                    qxcore::kConnectorPageHead);
    Page mfg7(raw);
    if (raw == nullptr) {
        QXLOG_AS(f.owner, kLogError, "[pMnfPage7] Memory alloc failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    if (rval != QX_SUCCESS) return rval;
    uint8_t index = 0xFF;
    if (connectorIndexOf(mfg7, len7, d + f.connectorNameAt, &index, f.owner)) r[194] = index;
    QXLOG_AS(f.owner, kLogInfo, "filling pPdInfo->pathInfo.connectorIndex[0] to 0x%x", r[194]);
    if (a != nullptr && connectorIndexOf(mfg7, len7, a + f.connectorNameAt, &index, f.owner)) r[195] = index;
    return QX_SUCCESS;
}

void fillCommon(const QX_IT_PD_INFO_S& e, uint8_t* r) {
    wr16(r, 256, e.enclDeviceId);
    r[258] = static_cast<uint8_t>(e.enclIndex);
    r[259] = e.slotNumber;
    wr16(r, 366, e.partnerEnclDeviceId);
    wr64(r, 216, e.enclLogicalId);
    wr32(r, 168, 0);
    r[165] = e.peripheralDeviceType;
}

// Fails with the status of the device's page 0 read alone, as the PCIe twin does.
uint32_t fillSasDeviceInfo(uint32_t ctrlId, const QX_IT_PD_INFO_S& e, uint8_t* r) {
    uint8_t* raw = nullptr;
    uint32_t length = 0;
    uint32_t rval = ReadPage(ctrlId, kPageTypeExtended, kExtSasDevice, 0, kFormDeviceHandle | e.devHandle,
                             kActionReadCurrent, &raw, kDevicePageSize, &length, kDevicePageSize);
    Page page(raw);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, " GetSASDevicePage0 failed, devSel.TargetID: 0x%x, rval %x", e.targetId, rval);
        return rval;
    }
    fillSasLinkSpeed(ctrlId, e, page.get(), r);
    fillPaths(ctrlId, e, kSasPath, page.get(), r);
    fillCommon(e, r);
    bool sata = (e.deviceInfo & 0x80) || (e.deviceInfo & 0x200);
    if (e.peripheralDeviceType != 0) {
        if (sata) r[189] = static_cast<uint8_t>((r[189] & 0x0F) | 0x30);
    } else {
        r[188] &= static_cast<uint8_t>(~0x06);
        r[189] &= 0x0F;
        if (sata) {
            r[189] = static_cast<uint8_t>((r[189] & 0x0F) | 0x30);
            r[401] = 3;
        }
    }
    if (e.deviceInfo & 0x400) {
        r[189] = static_cast<uint8_t>((r[189] & 0x0F) | 0x20);
        r[401] = 2;
    }
    r[359] = e.enclLevel;
    return QX_SUCCESS;
}

// Fails with the status of the device's page 0 read alone: a record built without it is no record.
uint32_t fillPcieDeviceInfo(uint32_t ctrlId, const QX_IT_PD_INFO_S& e, uint8_t* r) {
    uint8_t* page = nullptr;
    uint32_t length = 0;
    uint32_t rval = ReadPage(ctrlId, kPageTypeExtended, kExtPcieDevice, 0, kFormDeviceHandle | e.devHandle,
                             kActionReadCurrent, &page, kDevicePageSize, &length, kDevicePageSize);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, " GetSASDevicePage0 failed, devSel.TargetID: 0x%x, rval %x", e.targetId, rval);
        std::free(page);
        return rval;
    }
    static const uint8_t linkSpeeds[] = {0, 0, 128, 129, 130, 131};
    uint8_t rate = page[39] & 0x0F;
    r[187] = rate < sizeof(linkSpeeds) ? linkSpeeds[rate] : 0;
    uint8_t supported = page[36];
    r[167] = (supported & 0x08)        ? 131
             : (supported & 0x0F) > 3  ? 130
             : (supported & 0x0F) > 1  ? 129
             : (supported & 0x0F) != 0 ? 128
                                       : 0;
    fillCommon(e, r);
    if (e.peripheralDeviceType == 0 || e.peripheralDeviceType == 13) {
        r[188] &= static_cast<uint8_t>(~0x06);
        r[189] &= 0x0F;
        uint32_t type = rd32(page, 28) & 0x0F;
        if (type == 3) r[189] |= 0x50;
        if (type == 4) r[189] |= 0x80;
    }
    r[359] = page[40];
    r[406] = static_cast<uint8_t>(widthCode(page[37]) | (widthCode(page[38]) << 4));
    r[401] = 5;
    fillPaths(ctrlId, e, kPciePath, page, r);
    std::free(page);
    return QX_SUCCESS;
}

uint32_t mediaType(uint32_t ctrlId, uint16_t targetId, uint8_t* media) {
    uint8_t page[64];
    *media = 0;
    if (FireSCSIInquiry(ctrlId, targetId, sizeof(page), page, 0xB1) == QX_SUCCESS && be(page + 4, 2) == 1) *media = 1;
    return QX_SUCCESS;
}

// Sizes over the device's logical units; the entry keeps them once a READ CAPACITY succeeded.
uint32_t sizes(uint32_t ctrlId, QX_IT_PD_INFO_S* e, uint8_t* r) {
    QXLOG_AS("GetPDInfoFunc", kLogTrace, "readCapDone 0x%x", e->readCapDone);
    if (!e->readCapDone) {
        uint8_t luns[kMaxLuns];
        uint32_t count = 1;
        luns[0] = 0;
        if ((r[189] >> 4) == 2) {
            uint32_t rval = GetLunInfo(ctrlId, e->targetId, &count, luns);
            if (rval != QX_SUCCESS) {
                QXLOG_AS("GetPDInfoFunc", kLogError, "GetLunInfo failed rval 0x%x", rval);
                return rval;
            }
        }
        e->totalSize = 0;
        uint32_t last = QX_SUCCESS;
        for (uint32_t i = 0; i < count; ++i) {
            uint64_t size = 0;
            last = FireReadCapacity(ctrlId, e->targetId, &size, &e->blockLength, &e->lbpbe, luns[i]);
            e->totalSize += size;
            QXLOG_AS("GetPDInfoFunc", kLogInfo, "rawsize %llu", static_cast<unsigned long long>(e->totalSize));
        }
        if (count == 0 || e->totalSize == 0) wr16(r, 184, kFwStateBad);
        if (count != 0 && last != QX_SUCCESS) {
            QXLOG_AS("GetPDInfoFunc", kLogError, "Error: FireReadCapacity rval:0x%x.  Assume 0", last);
            if (last == kErrDeviceNotFound) return last;
            if (r[4] >= 0x20) wr16(r, 184, kFwStateJbod);
        } else if (count != 0) {
            QXLOG_AS("GetPDInfoFunc", kLogInfo, "FireReadCapacity successful");
            e->readCapDone = 1;
        }
    }
    wr64(r, 232, e->totalSize);
    wr64(r, 240, e->totalSize);
    wr64(r, 248, e->totalSize);
    r[403] = e->lbpbe;
    wr16(r, 404, e->blockLength);
    return QX_SUCCESS;
}

// A phy descriptor's hardware maximum rate (low 4 bits of its byte 33); 0 for a descriptor the
// page does not hold.
uint8_t phyMaxRate(const uint8_t* b, uint32_t held, uint32_t i) {
    if (i >= b[kPhyDescriptorsAt - 1] || kPhyDescriptorsAt + kPhyDescriptorSize * (i + 1) > held) return 0;
    return b[kPhyDescriptorsAt + kPhyDescriptorSize * i + 33] & 0x0F;
}

// The speed code of a SAS device from its phy control and discovery page: the slower of its two
// phys when it is reached over two paths, else the phy of its path-0 address.
uint8_t sasDeviceSpeed(const uint8_t* b, const uint8_t* r) {
    // The page as asked for (no block descriptors), and the bytes its header says it holds.
    if (b[3] != 0 || (b[4] & 0x3F) != 0x19 || b[5] != 0x01) return 0;
    const uint32_t held = std::min<uint32_t>(b[0] + 1u, kModeSenseLength);
    uint8_t rate = 0;
    if (r[192] >= 2 && rd64(r, 200) != 0 && rd64(r, 208) != 0) {
        rate = std::min(phyMaxRate(b, held, 0), phyMaxRate(b, held, 1));
        QXLOG_AS("GetDeviceSpeed", kLogInfo, "Device is connected in multipath, devSpeed = 0x%x", rate);
    } else {
        for (uint32_t i = 0; i < b[kPhyDescriptorsAt - 1]; ++i) {
            if (kPhyDescriptorsAt + kPhyDescriptorSize * (i + 1) > held) break;
            const uint8_t* phy = b + kPhyDescriptorsAt + kPhyDescriptorSize * i;
            if (be(phy + 8, 8) == rd64(r, 200)) {
                rate = phy[33] & 0x0F;
                break;
            }
        }
        QXLOG_AS("GetDeviceSpeed", kLogInfo, "GetDeviceSpeed : Device is connected in singlepath, devSpeed = 0x%x",
                 rate);
    }
    return sasLinkSpeed(rate);
}

// The speed code of a SATA device from the speeds of its IDENTIFY word 76.
uint8_t sataDeviceSpeed(const uint8_t* b) {
    if (b[1] != 0x89 || be(b + 2, 2) + 4 <= kSataSpeedsAt) return 0;
    const uint8_t speeds = b[kSataSpeedsAt];
    QXLOG_AS("GetDeviceSpeed", kLogInfo, "GetDeviceSpeed : devSpeed = 0x%x", speeds);
    switch (speeds) {
        case 2:
            return 1;
        case 4:
        case 6:
            return 2;
        case 8:
        case 12:
        case 14:
            return 3;
        case 16:
        case 24:
        case 28:
        case 30:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

uint32_t FireSCSIModesense(uint32_t ctrlId, uint16_t targetId, uint32_t length, uint8_t* buffer, uint8_t interface) {
    QXLOG(kLogInfo, "FireSCSIModesense : Modesense entry");
    const bool sas = interface == kInterfaceSas;
    QXLOG(kLogInfo, "FireSCSIModesense : isSasSata = 0x%x, isPdSas = 0x%x", sas || interface == 3 ? 1u : 0u,
          sas ? 1u : 0u);
    std::memset(buffer, 0, length);
    uint32_t rval;
    if (sas) {
        QXLOG(kLogInfo, "FireSCSIModesense : SAS Device");
        // MODE SENSE (6), no block descriptors: phy control and discovery.
        const uint32_t n = std::min(length, kModeSenseLength);
        uint8_t cdb[6] = {0x1A, 0x08, 0x19, 0x01, static_cast<uint8_t>(n), 0};
        rval = FireScsiRead(ctrlId, targetId, 0, cdb, sizeof(cdb), buffer, n, 10);
    } else {
        QXLOG(kLogInfo, "FireSCSIModesense : SATA Device");
        // INQUIRY of the ATA information page, its allocation length in bytes 3-4.
        const uint32_t n = std::min(length, kAtaPageLength);
        uint8_t cdb[6] = {0x12, 0x01, 0x89, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n), 0};
        rval = FireScsiRead(ctrlId, targetId, 0, cdb, sizeof(cdb), buffer, n, 10);
    }
    QXHexDump(kLogData, "Mode Sense Buffer", buffer, length);
    QXLOG(kLogInfo, " ModeSense command Exit");
    return rval;
}

uint8_t GetDeviceSpeed(uint32_t ctrlId, uint16_t targetId, uint16_t deviceId, const uint8_t* r) {
    const uint8_t interface = r[189] >> 4;
    uint8_t buffer[kSpeedBufferSize];
    uint32_t rval = FireSCSIModesense(ctrlId, targetId, sizeof(buffer), buffer, interface);
    if (rval != QX_SUCCESS) QXLOG(kLogError, "FireSCSIModesense failed!! deviceId %d, rval 0x%x", deviceId, rval);
    // A failed read may have left part of an answer: nothing of it is used.
    const uint8_t speed = rval != QX_SUCCESS           ? 0
                          : interface == kInterfaceSas ? sasDeviceSpeed(buffer, r)
                                                       : sataDeviceSpeed(buffer);
    if (speed == 0) QXLOG(kLogInfo, "Device Speed is unknown");
    return speed;
}

uint32_t FireSCSIInquiry(uint32_t ctrlId, uint16_t targetId, uint32_t length, uint8_t* buffer, uint8_t pageCode) {
    if (length > 255) length = 255;
    std::memset(buffer, 0, length);
    uint8_t cdb[6] = {0x12,
                      static_cast<uint8_t>(pageCode != 0 ? 1 : 0),
                      static_cast<uint8_t>(pageCode),
                      0,
                      static_cast<uint8_t>(length),
                      0};
    QXLOG(kLogInfo, "%s TargetID:0x%x cdb[1]:0x%x cdb[2]:0x%x", "FireSCSIInquiry", targetId, cdb[1], cdb[2]);
    uint32_t rval = FireScsiRead(ctrlId, targetId, 0, cdb, sizeof(cdb), buffer, length, 180);
    if (rval != QX_SUCCESS) QXLOG(kLogError, "FireSCSIInquiry failed!! retVal 0x%X", rval);
    return rval;
}

uint32_t FireReadCapacity(uint32_t ctrlId, uint16_t targetId, uint64_t* size, uint16_t* blockLength, uint8_t* exponent,
                          uint8_t lun) {
    QXLOG(kLogTrace, "Entry : targetId:0x%x, lun=0x%x", targetId, lun);
    *size = 0;
    *blockLength = 0;
    *exponent = 0;
    uint8_t data[32];
    std::memset(data, 0, sizeof(data));
    uint8_t cdb16[16] = {0x9E, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0};
    uint32_t rval = FireScsiRead(ctrlId, targetId, lun, cdb16, sizeof(cdb16), data, sizeof(data), 180);
    if (rval == QX_SUCCESS) {
        *size = be(data, 8);
        *blockLength = static_cast<uint16_t>(be(data + 8, 4));
        *exponent = data[13] & 0x0F;
        return QX_SUCCESS;
    }
    QXLOG(kLogInfo, "ReadCap16 failed retVal 0x%x, Try ReadCap10", rval);
    uint8_t cdb10[10] = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::memset(data, 0, sizeof(data));
    rval = FireScsiRead(ctrlId, targetId, 0, cdb10, sizeof(cdb10), data, 8, 180);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "%s failed!! retVal 0x%X", "FireReadCapacity", rval);
        return rval;
    }
    uint32_t lba = static_cast<uint32_t>(be(data, 4));
    if (lba == 0xFFFFFFFFu) {
        QXLOG(kLogInfo, "size was all F's but ReadCap16 failed");
        return QX_SUCCESS;
    }
    *size = lba;
    *blockLength = static_cast<uint16_t>(be(data + 6, 2));
    return QX_SUCCESS;
}

uint32_t GetLunInfo(uint32_t ctrlId, uint16_t targetId, uint32_t* count, uint8_t* luns) {
    QXLOG(kLogTrace, "Entry ");
    *count = 0;
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    if (slot == nullptr) return QX_ERR_INVALID_CTRL;
    if (FindPdByTarget(slot, targetId) == nullptr) return kErrDeviceNotFound;
    uint8_t head[16];
    uint8_t cdb[12] = {0xA0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0};
    uint32_t rval = FireScsiRead(ctrlId, targetId, 0, cdb, sizeof(cdb), head, sizeof(head), 10);
    if (rval != QX_SUCCESS) return rval;
    uint32_t listLength = static_cast<uint32_t>(be(head, 4));
    QXLOG(kLogInfo, "lunListLength is 0x%x\n", listLength);
    // Only as many logical units as the caller has room for are read.
    uint32_t n = listLength / 8;
    if (n > kMaxLuns) n = kMaxLuns;
    uint32_t size = 8 + 8 * n;
    std::unique_ptr<uint8_t[]> full(new uint8_t[size]());
    cdb[6] = static_cast<uint8_t>(size >> 24);
    cdb[7] = static_cast<uint8_t>(size >> 16);
    cdb[8] = static_cast<uint8_t>(size >> 8);
    cdb[9] = static_cast<uint8_t>(size);
    rval = FireScsiRead(ctrlId, targetId, 0, cdb, sizeof(cdb), full.get(), size, 10);
    if (rval != QX_SUCCESS) return rval;
    for (uint32_t i = 0; i < n; ++i) luns[i] = full[8 + 8 * i + 1];
    *count = n;
    QXLOG(kLogTrace, "Exit retVal= 0x%x", rval);
    return rval;
}

uint32_t GetPDInfoFunc(uint32_t ctrlId, uint16_t deviceId, uint8_t* r) {
    QXLOG(kLogTrace, "Entry");
    std::memset(r, 0, kPdInfoSize);
    r[194] = r[195] = 0xFF;
    wr16(r, 366, 0xFFFF);
    wr16(r, 184, kFwStateJbod);
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    if (slot == nullptr) return QX_ERR_INVALID_CTRL;
    QX_IT_PD_INFO_S* e = FindPdById(slot, deviceId);
    if (e == nullptr) {
        QXLOG(kLogError, "No PD found for deviceId 0x%x", deviceId);
        return kErrDeviceNotFound;
    }
    wr16(r, 0, e->deviceId);
    r[259] = e->slotNumber;
    QXLOG(kLogInfo, "slot number 0x%x, ScsiDevType 0x%x", e->slotNumber, e->peripheralDeviceType);
    uint32_t rval = FireSCSIInquiry(ctrlId, e->targetId, 96, r + 4, 0);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "FireSCSIInquiry failed!! pageCode 0, deviceId 0x%x, rval 0x%x", deviceId, rval);
        return rval;
    }
    rval = FireSCSIInquiry(ctrlId, e->targetId, 64, r + 100, 0x83);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "FireSCSIInquiry failed!! pageCode:0x%x deviceId:0x%x rval:0x%x", 0x83u, deviceId, rval);
        if (rval == QX_ERR_CTRL_RESET_OCCURRED || rval == kErrDeviceNotFound) return rval;
    }
    rval =
        e->deviceInfo == 3 || e->deviceInfo == 4 ? fillPcieDeviceInfo(ctrlId, *e, r) : fillSasDeviceInfo(ctrlId, *e, r);
    if (rval != QX_SUCCESS) return rval;
    if (e->peripheralDeviceType == 0) {
        rval = sizes(ctrlId, e, r);
        if (rval != QX_SUCCESS) return rval;
    } else {
        QXLOG(kLogInfo, " This is not a hard disk. Getting various sizes does not make sense");
    }
    r[192] = e->pathCount;
    r[193] = static_cast<uint8_t>((r[193] & 0xF0) | (e->pathState & 0x0F));
    wr64(r, 200, e->sasAddr[0]);
    wr64(r, 208, e->sasAddr[1]);
    r[421] = r[187];
    if (e->deviceInfo != 3 && e->deviceInfo != 4) {
        // A SEP or our own device in a directly managed enclosure keeps its speed.
        const bool kept = (e->deviceInfo & (0x80 | 0x400)) != 0 && (e->enclFlags & 0x0F) == 1 &&
                          (e->deviceInfo & (0x1000 | 0x4000)) != 0;
        if (!kept) r[167] = GetDeviceSpeed(ctrlId, e->targetId, deviceId, r);
    }
    QXLOG(kLogInfo, "pPdInfo->deviceSpeed = %d", r[167]);
    uint32_t allowed = 0x2000;
    bool noLocate =
        e->peripheralDeviceType == 1 || e->enclMgmtKind == 0 || (e->enclDeviceId == 0xFFFF && e->enclMgmtKind != 2);
    if (!noLocate) allowed |= 0x800;
    wr32(r, 360, allowed);
    if (e->peripheralDeviceType == 1 || e->peripheralDeviceType == 13)
        r[370] = e->mediaType;
    else
        mediaType(ctrlId, e->targetId, &r[370]);
    r[408] &= static_cast<uint8_t>(~0x1F);
    r[359] = e->enclLevel;
    QXLOG(kLogTrace, "exit");
    return QX_SUCCESS;
}

uint32_t GetPDInfo(QxLibCmdParam* packet) {
    if (packet == nullptr || packet->pData == 0) {
        QXLOG(kLogError, "[pclp] OR [pData] is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (packet->dataSize < kPdInfoSize) {
        QXLOG(kLogError, "dataSize (0x%x) < VX_D_INFO (0x%x)", packet->dataSize, kPdInfoSize);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    return GetPDInfoFunc(packet->ctrlId, rd16(packet->cmdParam_1b, 0), static_cast<uint8_t*>(packetData(packet)));
}

uint32_t GetPDAllowedOperation(QxLibCmdParam* packet) {
    if (packet == nullptr || packet->pData == 0) {
        QXLOG(kLogError, "[pclp] OR [pData] NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (packet->dataSize < 4) return QX_ERR_INCORRECT_DATA_SIZE;
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    wr32(out, 0, 0);
    uint8_t record[kPdInfoSize];
    uint16_t deviceId = rd16(packet->cmdParam_1b, 0);
    uint32_t rval = GetPDInfoFunc(packet->ctrlId, deviceId, record);
    if (rval != QX_SUCCESS) return rval;
    if (rd16(record, 256) == rd16(record, 0)) {
        QXLOG(kLogError, "Device is an Enclosure enclId 0x%x", rd16(record, 256));
        return QX_ERR_INVALID_PARAMETER;
    }
    wr32(out, 0, rd32(record, 360));
    return QX_SUCCESS;
}

}  // namespace qxit
