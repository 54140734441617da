// Enclosure services over RECEIVE DIAGNOSTIC RESULTS and SEND DIAGNOSTIC to the enclosure's own
// device: configuration, status and extended status records, temperature thresholds, power-supply
// shutdown, the slot count from the additional element status page, and the snapshot table.
#include "libs/quarrix_it/ItSes.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItState.h"

namespace qxit {

namespace {

const uint32_t kSesTimeout = 180;
const uint32_t kConfigPageRoom = kEnclConfigSize - kEnclConfigHeader;
const uint32_t kTypeHeadersAt = 64;
const uint8_t kPageSupported = 0x00;
const uint8_t kPageConfig = 0x01;
const uint8_t kPageStatus = 0x02;
const uint8_t kPageThreshold = 0x05;
const uint8_t kPageAdditional = 0x0A;
const uint8_t kExtSasEnclosure = 0x15;
const uint32_t kFormEnclosureHandle = 0x10000000;
const uint32_t kEnclosurePageSize = 40;
const uint32_t kMaxElementType = 25;

enum : uint8_t {
    kTypeDeviceSlot = 1,
    kTypePowerSupply = 2,
    kTypeCooling = 3,
    kTypeTemperature = 4,
    kTypeAlarm = 6,
    kTypeEsce = 7,
    kTypeVoltage = 18,
    kTypeArraySlot = 23,
};

std::unique_ptr<uint8_t[]> gSnapshots[kMaxControllers][kMaxEnclSnapshots];

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t slotIndexOf(const QX_IT_CTRL_S* ctrl) { return static_cast<uint32_t>(ctrl - gQXSystemIT.ctrl); }

// The type descriptor headers of a configuration record and their number.
const uint8_t* typeHeaders(const uint8_t* config, uint32_t* count) {
    *count = rd32(config, 8) / 4;
    return config + kTypeHeadersAt + rd32(config, 4);
}

uint8_t* newPage(const char* name) {
    uint8_t* p = static_cast<uint8_t*>(std::calloc(1, kSesPageSize));
    if (p == nullptr) QXLOG(kLogError, "[%s] Memory alloc failed", name);
    return p;
}

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};
typedef std::unique_ptr<uint8_t, FreeDeleter> PageBuffer;

// The length of a page to send: its length field plus 4, within the buffer it was built in.
uint32_t sendLength(const uint8_t* page) {
    uint32_t length = be16(page + 2) + 4u;
    return length < kSesPageSize ? length : kSesPageSize;
}

// Fills an 8-byte status entry from the element at offset; a voltage is turned to host order.
void fillEntry(uint8_t* entry, const uint8_t* status, uint16_t offset, bool voltage) {
    std::memcpy(entry, status + offset, 4);
    if (voltage) wr16(entry, 2, be16(status + offset + 2));
    wr32(entry, 4, status[offset] & 0x0Fu);
}

bool packetOk(const QxLibCmdParam* packet, const char* name) {
    if (packet == nullptr || packet->pData == 0) {
        QXLog(kLogError, "%s: [plcp] OR [pData] is NULL", name);
        return false;
    }
    return true;
}

uint16_t packetDevice(const QxLibCmdParam* packet) { return rd16(packet->cmdParam_1b, 0); }

}  // namespace

uint32_t GetEnclosurePages(uint32_t ctrlId, uint16_t enclDeviceId, uint8_t pageCode, uint32_t length, uint8_t* buffer) {
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    QX_IT_PD_INFO_S* e = FindPdById(ctrl, enclDeviceId);
    if (e == nullptr) {
        QXLOG(kLogError, "Device not found");
        return 0x820C;
    }
    if (e->enclDeviceId != e->deviceId) {
        QXLOG(kLogError, "Error: Device is not the enclosure device: deviceId:enclDeviceId 0x%x:0x%x", e->deviceId,
              e->enclDeviceId);
        return QX_ERR_INVALID_CMD;
    }
    if (length > 0xFFFF) length = 0xFFFF;
    uint8_t cdb[6] = {0x1C, 0x01, pageCode, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0};
    return FireScsiRead(ctrlId, e->targetId, 0, cdb, sizeof(cdb), buffer, length, kSesTimeout);
}

uint32_t SetEnclosurePages(uint32_t ctrlId, uint16_t enclDeviceId, uint32_t length, const uint8_t* page) {
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return QX_ERR_INVALID_CTRL;
    QX_IT_PD_INFO_S* e = FindPdById(ctrl, enclDeviceId);
    if (e == nullptr) {
        QXLOG(kLogError, "Device not found");
        return 0x820C;
    }
    if (length > 0xFFFF) length = 0xFFFF;
    uint8_t cdb[6] = {0x1D, 0x10, 0, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0};
    return FireScsiWrite(ctrlId, e->targetId, cdb, sizeof(cdb), page, length, kSesTimeout);
}

uint32_t FireEnclConfig(uint32_t ctrlId, uint16_t enclDeviceId, uint8_t* config) {
    std::memset(config, 0, kEnclConfigSize);
    uint8_t* page = config + kEnclConfigHeader;
    uint32_t rval = GetEnclosurePages(ctrlId, enclDeviceId, kPageConfig, kConfigPageRoom, page);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "Receive Diagnostic for page code 0x%x failed!!! Encl Dev Id 0x%x, rval 0x%x", kPageConfig,
              enclDeviceId, rval);
        return rval;
    }
    wr32(config, 0, be16(page + 2) + 19u);
    // A descriptor shorter than its fixed part would move the headers before it.
    wr32(config, 4, page[11] >= 36 ? page[11] - 36u : 0u);
    wr32(config, 8, page[10] * 4u);
    uint32_t count = 0;
    const uint8_t* h = typeHeaders(config, &count);
    uint32_t text = 0;
    for (uint32_t i = 0; i < count; ++i) text += h[4 * i + 3];
    wr32(config, 12, text);
    return QX_SUCCESS;
}

uint16_t SESEnclGetElemOffset(const uint8_t* config, uint8_t elementType, uint8_t elementIndex) {
    if (config[kEnclConfigHeader] != kPageConfig) {
        QXLOG(kLogError, "Unknown page code 0x%x", config[kEnclConfigHeader]);
        return 0;
    }
    uint32_t count = 0;
    const uint8_t* h = typeHeaders(config, &count);
    // Widened: more than 255 elements before the type would wrap an 8-bit total.
    uint32_t passed = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (h[4 * i] == elementType) {
            uint32_t offset = 4 * (i + passed + elementIndex + 3);
            // An element past the page buffer is not found.
            if (offset + 4 > kSesPageSize) return 0;
            QXLOG(kLogInfo, "SES element Offset 0x%x", offset);
            return static_cast<uint16_t>(offset);
        }
        passed += h[4 * i + 1];
    }
    QXLOG(kLogInfo, "Could not find Element type element type 0x%x", elementType);
    return 0;
}

uint32_t GetEnclConfig(QxLibCmdParam* packet) {
    if (!packetOk(packet, "GetEnclConfig")) return QX_ERR_INCORRECT_DATA_POINTER;
    if (packet->dataSize < kEnclConfigHeader) {
        QXLOG(kLogError, "dataSize (0x%x) < QX_ENCL_CONFIG_HDR_LEN (0x%x) ", packet->dataSize, kEnclConfigHeader);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    std::unique_ptr<uint8_t[]> config(new uint8_t[kEnclConfigSize]());
    uint32_t rval = FireEnclConfig(packet->ctrlId, packetDevice(packet), config.get());
    if (rval != QX_SUCCESS) return rval;
    uint32_t n = packet->dataSize < kEnclConfigSize ? kEnclConfigHeader : kEnclConfigSize;
    std::memcpy(packetData(packet), config.get(), n);
    return QX_SUCCESS;
}

uint32_t GetEnclStatus(QxLibCmdParam* packet) {
    if (!packetOk(packet, "GetEnclStatus")) return QX_ERR_INCORRECT_DATA_POINTER;
    if (packet->dataSize < kEnclStatusHeader) {
        QXLOG(kLogError, "dataSize (0x%x) < QX_ENCL_STATUS_HDR_SIZE (0x%x) ", packet->dataSize, kEnclStatusHeader);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    uint16_t encl = packetDevice(packet);
    std::unique_ptr<uint8_t[]> config(new uint8_t[kEnclConfigSize]());
    uint32_t rval = FireEnclConfig(packet->ctrlId, encl, config.get());
    if (rval != QX_SUCCESS) return rval;
    // Counts: slots (the later of types 1 and 23), power supplies, fans, sensors, alarms, electronics.
    uint32_t counts[6] = {0, 0, 0, 0, 0, 0};
    static const uint8_t types[6] = {kTypeArraySlot,   kTypePowerSupply, kTypeCooling,
                                     kTypeTemperature, kTypeAlarm,       kTypeEsce};
    uint8_t slotType = kTypeArraySlot;
    uint32_t headers = 0;
    const uint8_t* h = typeHeaders(config.get(), &headers);
    for (uint32_t i = 0; i < headers; ++i) {
        uint8_t type = h[4 * i];
        if (type == kTypeDeviceSlot || type == kTypeArraySlot) {
            counts[0] = h[4 * i + 1];
            slotType = type;
        }
        for (uint32_t k = 1; k < 6; ++k)
            if (type == types[k]) counts[k] = h[4 * i + 1];
    }
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    uint32_t total = 0;
    for (uint32_t k = 0; k < 6; ++k) total += counts[k];
    uint32_t size = kEnclStatusHeader + 8 * total;
    wr32(out, 0, size);
    for (uint32_t k = 0; k < 6; ++k) wr32(out, 4 + 4 * k, counts[k]);
    QXLOG(kLogInfo, "[pEnclStatus->slotCount] = %d", counts[0]);
    if (packet->dataSize < size) {
        QXLOG(kLogError, "enclStatusLen : 0x%x  < pEnclStatus->Size : 0x%x ", packet->dataSize, size);
        packet->dataSize = size;
        return QX_SUCCESS;
    }
    PageBuffer status(newPage("pBuffer"));
    if (!status) return QX_ERR_MEMORY_ALLOC_FAILED;
    rval = GetEnclosurePages(packet->ctrlId, encl, kPageStatus, kSesPageSize, status.get());
    if (rval != QX_SUCCESS) return rval;
    static const char* const names[6] = {"slot", "ps", "fan", "temp sensor", "alarm", "sim"};
    uint32_t first[6];
    first[0] = 0;
    for (uint32_t k = 1; k < 6; ++k) first[k] = first[k - 1] + counts[k - 1];
    for (uint32_t step = 0; step < 6; ++step) {
        uint32_t k = (step + 1) % 6;  // slots come last
        for (uint32_t i = 0; i < counts[k]; ++i) {
            uint8_t index = static_cast<uint8_t>(i);
            uint16_t offset = SESEnclGetElemOffset(config.get(), types[k], index);
            // Slots listed as device slots are found under that type.
            if (offset == 0 && k == 0 && slotType != kTypeArraySlot)
                offset = SESEnclGetElemOffset(config.get(), slotType, index);
            if (offset == 0) {
                QXLOG(kLogError, "SESEnclGetElemOffset returned 0 for %s 0x%x!!!", names[k], i);
                continue;
            }
            fillEntry(out + kEnclStatusHeader + 8 * (first[k] + i), status.get(), offset, false);
        }
    }
    packet->dataSize = size;
    return QX_SUCCESS;
}

uint32_t GetEnclStatusExFunc(uint32_t ctrlId, uint16_t encl, uint8_t* out, uint32_t length, uint32_t* size) {
    std::unique_ptr<uint8_t[]> config(new uint8_t[kEnclConfigSize]());
    uint32_t rval = FireEnclConfig(ctrlId, encl, config.get());
    if (rval != QX_SUCCESS) return rval;
    uint32_t counts[kMaxElementType + 1] = {0};
    uint32_t headers = 0;
    const uint8_t* h = typeHeaders(config.get(), &headers);
    for (uint32_t i = 0; i < headers; ++i) {
        uint8_t type = h[4 * i];
        if (type == 0 || type > kMaxElementType) {
            QXLOG(kLogInfo, "Unknown SES element type 0x%x. Anything >= 0x80 is Vendor Defined, so ignore.", type);
            continue;
        }
        counts[type] = h[4 * i + 1];
    }
    if (counts[kTypeDeviceSlot] != 0 && counts[kTypeArraySlot] != 0)
        QXLOG(kLogWarn,
              "Both Array Device and Device Elements found!! One will override the other depending upon occurrence "
              "in config struct");
    uint32_t total = 0;
    for (uint32_t t = 1; t <= kMaxElementType; ++t) total += counts[t];
    *size = kEnclStatusExHeader + 8 * total;
    std::memset(out, 0, kEnclStatusExHeader);
    wr32(out, 0, *size);
    for (uint32_t t = 1; t <= kMaxElementType; ++t) out[5 + t] = static_cast<uint8_t>(counts[t]);
    if (length < *size) {
        QXLOG(kLogError, "enclStatusLen : 0x%x  < pEnclStatus->Size : 0x%x ", length, *size);
        return QX_SUCCESS;
    }
    PageBuffer status(newPage("pBuffer"));
    if (!status) return QX_ERR_MEMORY_ALLOC_FAILED;
    rval = GetEnclosurePages(ctrlId, encl, kPageStatus, kSesPageSize, status.get());
    if (rval != QX_SUCCESS) return rval;
    static const uint8_t order[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, kTypeVoltage, kTypeDeviceSlot};
    for (uint8_t type : order) {
        uint32_t first = 0;
        for (uint32_t t = 1; t < type; ++t) first += counts[t];
        for (uint32_t i = 0; i < counts[type]; ++i) {
            uint16_t offset = SESEnclGetElemOffset(config.get(), type, static_cast<uint8_t>(i));
            if (offset == 0) {
                QXLOG(kLogError, "SESEnclGetElemOffset returned 0 for element type 0x%x 0x%x!!!", type, i);
                break;
            }
            fillEntry(out + kEnclStatusExHeader + 8 * (first + i), status.get(), offset, type == kTypeVoltage);
        }
    }
    return QX_SUCCESS;
}

uint32_t GetEnclStatusEx(QxLibCmdParam* packet) {
    if (!packetOk(packet, "GetEnclStatusEx")) return QX_ERR_INCORRECT_DATA_POINTER;
    if (packet->dataSize < kEnclStatusExHeader) {
        QXLOG(kLogError, "dataSize (0x%x) < QX_ENCL_STATUS_HDR_SIZE (0x%x) ", packet->dataSize, kEnclStatusExHeader);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    uint32_t size = 0;
    uint32_t rval = GetEnclStatusExFunc(packet->ctrlId, packetDevice(packet), static_cast<uint8_t*>(packetData(packet)),
                                        packet->dataSize, &size);
    if (rval != QX_SUCCESS) return rval;
    packet->dataSize = size;
    return QX_SUCCESS;
}

uint32_t SetEnclElement(QxLibCmdParam* packet) {
    if (packet == nullptr || packet->pData == 0) {
        QXLOG(kLogError, "[plcp] was NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (packet->dataSize < kEnclSetElementSize) {
        QXLOG(kLogError, "dataSize (0x%x) < QX_ENCL_SET_ELEM_DATA_S (0x%x) ", packet->dataSize, kEnclSetElementSize);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    uint8_t type = packet->cmdParam_1b[8];
    if (type != kTypeTemperature) {
        QXLOG(kLogError, "invalid element type 0x%x", type);
        return QX_ERR_INVALID_PARAMETER;
    }
    const uint8_t* data = static_cast<const uint8_t*>(packetData(packet));
    uint8_t highWarning = data[0], lowWarning = data[1];
    uint16_t encl = packetDevice(packet);
    std::unique_ptr<uint8_t[]> config(new uint8_t[kEnclConfigSize]());
    uint32_t rval = FireEnclConfig(packet->ctrlId, encl, config.get());
    if (rval != QX_SUCCESS) return rval;
    PageBuffer in(static_cast<uint8_t*>(std::calloc(1, kSesPageSize)));
    if (!in) {
        QXLOG(kLogError, "[pBuffer] Memory Alloc failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    rval = GetEnclosurePages(packet->ctrlId, encl, kPageThreshold, kSesPageSize, in.get());
    if (rval != QX_SUCCESS) return rval;
    uint16_t offset = SESEnclGetElemOffset(config.get(), kTypeTemperature, 0);
    if (offset == 0) {
        QXLOG(kLogError, "SESEnclGetElemOffset returned 0!!! Encl Dev Id 0x%x, element index 0x%x", encl, 0u);
        return QX_ERR_INVALID_PARAMETER;
    }
    const uint8_t* t = in.get() + offset;
    uint8_t highCritical = t[0], lowCritical = t[3];
    if (!(highWarning < highCritical && lowCritical < lowWarning)) {
        QXLOG(kLogError,
              "Temperature values not within permissible limits!!! Encl Dev Id 0x%x, element index 0x%x High Critical "
              "Temp 0x%x, Low Critical 0x%x, High Warning 0x%x, Low Warning 0x%x",
              encl, 0u, highCritical, lowCritical, highWarning, lowWarning);
        return QX_ERR_INVALID_PARAMETER;
    }
    PageBuffer out(static_cast<uint8_t*>(std::calloc(1, kSesPageSize)));
    if (!out) {
        QXLOG(kLogError, "[pBufferOut] Memory Alloc failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    uint8_t* o = out.get();
    o[0] = kPageThreshold;
    std::memcpy(o + 2, in.get() + 2, 6);
    // The overall threshold of the sensor type, just before sensor 0.
    uint8_t* overall = o + offset - 4;
    overall[0] = highCritical;
    overall[1] = highWarning;
    overall[2] = lowWarning;
    overall[3] = lowCritical;
    rval = SetEnclosurePages(packet->ctrlId, encl, sendLength(o), o);
    if (rval != QX_SUCCESS)
        QXLOG(kLogError, "Send Threshold out failed!!! page code 0x%x, Encl Dev Id 0x%x, rval 0x%x", kPageThreshold,
              encl, rval);
    return rval;
}

uint32_t ShutdownEncl(QxLibCmdParam* packet) {
    if (packet == nullptr) {
        QXLOG(kLogError, "[plcp] was NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    uint16_t encl = packetDevice(packet);
    PageBuffer buffer(newPage("pBuffer"));
    if (!buffer) return QX_ERR_MEMORY_ALLOC_FAILED;
    std::unique_ptr<uint8_t[]> config(new uint8_t[kEnclConfigSize]());
    uint32_t rval = FireEnclConfig(packet->ctrlId, encl, config.get());
    if (rval != QX_SUCCESS) return rval;
    uint32_t headers = 0;
    const uint8_t* h = typeHeaders(config.get(), &headers);
    uint32_t psCount = 0;
    for (uint32_t i = 0; i < headers; ++i)
        if (h[4 * i] == kTypePowerSupply) psCount = h[4 * i + 1];
    if (headers == 0 || psCount == 0) {
        QXLOG(kLogError, "psCount is %d", psCount);
        return QX_ERR_INVALID_PARAMETER;
    }
    uint16_t offset = SESEnclGetElemOffset(config.get(), kTypePowerSupply, 0);
    if (offset == 0) {
        QXLOG(kLogError, "SESEnclGetElemOffset returned 0!!! Encl Dev Id 0x%x, rval 0x%x", encl, 0u);
        return QX_ERR_INVALID_PARAMETER;
    }
    uint8_t* page = buffer.get();
    rval = GetEnclosurePages(packet->ctrlId, encl, kPageStatus, kSesPageSize, page);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "Receive Diagnostic for page code 0x%x failed!!! Encl Dev Id 0x%x, rval 0x%x", kPageStatus,
              encl, rval);
        return rval;
    }
    uint8_t head[8];
    std::memcpy(head, page, sizeof(head));
    std::memset(page, 0, kSesPageSize);
    page[0] = kPageStatus;
    // Length and generation code as read: a page of another generation is refused.
    std::memcpy(page + 2, head + 2, 6);
    // The overall power-supply control: select, request-on clear.
    page[offset - 4] |= 0x80;
    page[offset - 1] &= static_cast<uint8_t>(~0x10);
    rval = SetEnclosurePages(packet->ctrlId, encl, sendLength(page), page);
    if (rval != QX_SUCCESS)
        QXLOG(kLogError, "Send Diagnostic for page code 0x%x failed!!! Encl Dev Id 0x%x, rval 0x%x", kPageStatus, encl,
              rval);
    return rval;
}

uint32_t GetEnclSlotCount(uint32_t ctrlId, uint16_t encl, const uint8_t* config, uint8_t* hasSlotOffset,
                          uint16_t* slotOffset, uint16_t* pdIdList, uint32_t maxIds, const uint8_t* pdList) {
    *hasSlotOffset = 0;
    *slotOffset = 0xFFFF;
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    QX_IT_PD_INFO_S* e = ctrl != nullptr ? FindPdById(ctrl, encl) : nullptr;
    if (e == nullptr) {
        QXLOG(kLogError, "GetPdInfoByDeviceId failed for deviceId 0x%x", encl);
        return 0;
    }
    uint8_t* page0 = nullptr;
    uint32_t length = 0;
    uint32_t rval = ReadPage(ctrlId, kPageTypeExtended, kExtSasEnclosure, 0, kFormEnclosureHandle | e->enclIndex,
                             kActionReadCurrent, &page0, kEnclosurePageSize, &length);
    if (rval != QX_SUCCESS || page0 == nullptr || length < 26) {
        QXLOG(kLogError, "GetSASEnclosurePage0 failed for deviceId 0x%x with rval 0x%x", encl, rval);
        std::free(page0);
        return 0;
    }
    uint32_t slotCount = rd16(page0, 24);
    uint8_t method = page0[20] & 0x0F;
    QXLOG(kLogInfo, "pSasEnclPg0->Flags is 0x%x, slotCount is 0x%x\n", rd16(page0, 20), slotCount);
    std::free(page0);
    if (method == 0 || method == 2 || method == 3 || method == 5) return slotCount;
    if (method != 1) {
        std::unique_ptr<uint8_t[]> own;
        if (config == nullptr) {
            own.reset(new uint8_t[kEnclConfigSize]());
            rval = FireEnclConfig(ctrlId, encl, own.get());
            if (rval != QX_SUCCESS) {
                QXLOG(kLogError, "FireEnclConfig failed with rval 0x%x", rval);
                return slotCount;
            }
            config = own.get();
        }
        uint32_t headers = 0;
        const uint8_t* h = typeHeaders(config, &headers);
        for (uint32_t i = 0; i < headers; ++i)
            if (h[4 * i] == kTypeArraySlot) {
                QXLOG(kLogInfo, "overwritten slotCount using SES page 0 = 0x%x", h[4 * i + 1]);
                return h[4 * i + 1];
            }
        return slotCount;
    }
    std::unique_ptr<uint8_t[]> pages(new uint8_t[kSesPageSize]());
    rval = GetEnclosurePages(ctrlId, encl, kPageSupported, kSesPageSize, pages.get());
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "Supported diagnostic pages failed with rval 0x%x", rval);
        return slotCount;
    }
    uint32_t listed = be16(pages.get() + 2);
    bool additional = false;
    for (uint32_t i = 0; i < listed && 4 + i < kSesPageSize; ++i)
        if (pages[4 + i] == kPageAdditional) additional = true;
    if (!additional) return slotCount;
    uint32_t size = kSesPageSize;
    std::unique_ptr<uint8_t[]> a(new uint8_t[size]());
    rval = GetEnclosurePages(ctrlId, encl, kPageAdditional, size, a.get());
    if (rval == QX_SUCCESS && be16(a.get() + 2) > kSesPageSize - 4) {
        size = be16(a.get() + 2) + 4u;
        a.reset(new uint8_t[size]());
        rval = GetEnclosurePages(ctrlId, encl, kPageAdditional, size, a.get());
    }
    if (rval != QX_SUCCESS) return slotCount;
    if (a[0] != kPageAdditional) {
        QXLOG(kLogError, "Invalid page code 0x%x", a[0]);
        return slotCount;
    }
    uint32_t end = be16(a.get() + 2) + 4u;
    if (end > size) end = size;
    uint32_t pdCount = 0;
    if (pdList != nullptr) {
        pdCount = rd32(pdList, 4);
        if (pdCount > kMaxPd) pdCount = kMaxPd;
    }
    uint32_t counted = 0, stored = 0;
    for (uint32_t at = 8; at + 2 <= end;) {
        const uint8_t* d = a.get() + at;
        uint32_t next = at + 2 + d[1];
        bool eip = (d[0] & 0x10) != 0;
        uint32_t need = eip ? 28 : 24;
        if (next > end || at + need > end) break;
        at = next;
        if ((d[0] & 0x0F) != 6 || (d[0] & 0x80) != 0 || d[1] == 0) continue;
        uint8_t slot;
        const uint8_t* address;
        if (eip) {
            if (d[5] >= 0x40) continue;
            slot = d[7];
            address = d + 20;
            QXLOG(kLogInfo, "incremented slot count for index 0x%x, slot number is 0x%x", d[3], slot);
        } else {
            if (d[3] >= 0x40) continue;
            slot = d[3];
            address = d + 16;
            QXLOG(kLogInfo, "no slot number exists! use element index 0x%x as slot number", d[3]);
        }
        ++counted;
        if (slot < *slotOffset) *slotOffset = slot;
        *hasSlotOffset = 1;
        bool hasAddress = false;
        for (int i = 0; i < 8; ++i) hasAddress = hasAddress || address[i] != 0;
        if (pdIdList == nullptr || pdList == nullptr || stored >= maxIds || !hasAddress) continue;
        bool found = false;
        for (uint32_t i = 0; i < pdCount && !found; ++i) {
            const uint8_t* p = pdList + kPdListHeader + kPdListEntry * i;
            if (rd16(p, 0) != encl && rd16(p, 2) == encl && p[5] == slot) {
                pdIdList[stored++] = rd16(p, 0);
                found = true;
            }
        }
        if (!found) QXLOG(kLogInfo, "pd not found for this slot number");
    }
    QXLOG(kLogInfo, "validSlotCount is 0x%x", counted);
    return counted;
}

uint32_t initEnclosureStatus(uint32_t ctrlId, uint16_t encl, uint32_t enclIndex) {
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) {
        QXLOG(kLogError, "pCtrl is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (enclIndex >= kMaxEnclSnapshots) {
        QXLOG(kLogError, "Enclosure index 0x%x has no snapshot place", enclIndex);
        return QX_ERR_INVALID_PARAMETER;
    }
    std::unique_ptr<uint8_t[]>& place = gSnapshots[slotIndexOf(ctrl)][enclIndex];
    place.reset(new uint8_t[kEnclSnapshotSize]());
    uint32_t size = 0;
    return GetEnclStatusExFunc(ctrlId, encl, place.get(), kEnclSnapshotSize, &size);
}

void InitEnclSnapshots(uint32_t ctrlId) {
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return;
    for (std::unique_ptr<uint8_t[]>& s : gSnapshots[slotIndexOf(ctrl)]) s.reset();
    QX_IT_PD_INFO_S* list = PdCacheOfSlot(slotIndexOf(ctrl))->m_pdInfo;
    for (QX_IT_PD_INFO_S* q = GetFirstPd(list, ctrl->m_count); q != nullptr; q = GetNextPd(list, ctrl->m_count, q)) {
        if (q->deviceId != q->enclDeviceId) continue;
        if (initEnclosureStatus(ctrlId, q->deviceId, static_cast<uint8_t>(q->enclIndex)) == QX_SUCCESS)
            QXLOG(kLogInfo, "initEnclosureStatus is success");
    }
}

uint8_t* EnclSnapshot(uint32_t slotIndex, uint32_t enclIndex) {
    if (slotIndex >= kMaxControllers || enclIndex >= kMaxEnclSnapshots) return nullptr;
    return gSnapshots[slotIndex][enclIndex].get();
}

void FreeEnclSnapshots() {
    for (auto& slot : gSnapshots)
        for (std::unique_ptr<uint8_t[]>& s : slot) s.reset();
}

}  // namespace qxit
