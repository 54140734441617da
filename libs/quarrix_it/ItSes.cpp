// Enclosure services over the enclosure's own device: status and extended status records,
// temperature thresholds, power-supply shutdown (SEND DIAGNOSTIC), and the snapshot table.
#include "libs/quarrix_it/ItSes.h"

#include <cstring>
#include <memory>
#include <new>

#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItEnclosureFault.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItState.h"
#include "qxcore/QxSes.h"

namespace qxit {

namespace {

const uint32_t kSesTimeout = 180;
const uint8_t kPageStatus = 0x02;
const uint8_t kPageThreshold = 0x05;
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

uint32_t slotIndexOf(const QX_IT_CTRL_S* ctrl) { return static_cast<uint32_t>(ctrl - gQXSystemIT.ctrl); }

// The type descriptor headers of a configuration record.
struct TypeHeaders {
    SesTypeHeader h[256];
    uint32_t count;
    explicit TypeHeaders(const uint8_t* config) : count(SesTypeHeaders(config, h, 256)) {}
};

typedef std::unique_ptr<uint8_t[]> PageBuffer;

// A zeroed page buffer; null (logged under fn) when memory runs out.
uint8_t* newPage(const char* fn, const char* name) {
    uint8_t* p = new (std::nothrow) uint8_t[kSesPageSize]();
    if (p == nullptr) QXLOG_AS(fn, kLogError, "[%s] Memory alloc failed", name);
    return p;
}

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

uint16_t SESEnclGetElemOffset(const uint8_t* config, uint8_t elementType, uint8_t elementIndex) {
    if (config[kEnclConfigHeader] != 0x01) {
        QXLOG(kLogError, "Unknown page code 0x%x", config[kEnclConfigHeader]);
        return 0;
    }
    uint32_t headers = qxcore::SesTypeHeaderCount(config, config[kEnclConfigHeader + 10]);
    uint32_t offset = qxcore::SesElementOffset(config, headers, elementType, elementIndex);
    if (offset == 0) {
        QXLOG(kLogInfo, "Could not find Element type element type 0x%x", elementType);
        return 0;
    }
    // An element past the page buffer is not found.
    if (offset + 4 > kSesPageSize) return 0;
    QXLOG(kLogInfo, "SES element Offset 0x%x", offset);
    return static_cast<uint16_t>(offset);
}

uint32_t GetEnclStatusFunc(uint32_t ctrlId, uint16_t encl, uint8_t* out, uint32_t length, uint32_t* size) {
    std::unique_ptr<uint8_t[]> config(new uint8_t[kEnclConfigSize]());
    uint32_t rval = FireEnclConfig(ctrlId, encl, config.get());
    if (rval != QX_SUCCESS) return rval;
    // Counts: slots (the later of types 1 and 23), power supplies, fans, sensors, alarms, electronics.
    uint32_t counts[6] = {0, 0, 0, 0, 0, 0};
    static const uint8_t types[6] = {kTypeArraySlot,   kTypePowerSupply, kTypeCooling,
                                     kTypeTemperature, kTypeAlarm,       kTypeEsce};
    uint8_t slotType = kTypeArraySlot;
    TypeHeaders t(config.get());
    for (uint32_t i = 0; i < t.count; ++i) {
        uint8_t type = t.h[i].elementType;
        if (type == kTypeDeviceSlot || type == kTypeArraySlot) {
            counts[0] = t.h[i].possibleElements;
            slotType = type;
        }
        for (uint32_t k = 1; k < 6; ++k)
            if (type == types[k]) counts[k] = t.h[i].possibleElements;
    }
    uint32_t total = 0;
    for (uint32_t k = 0; k < 6; ++k) total += counts[k];
    *size = kEnclStatusHeader + 8 * total;
    wr32(out, 0, *size);
    for (uint32_t k = 0; k < 6; ++k) wr32(out, 4 + 4 * k, counts[k]);
    QXLOG_AS("GetEnclStatus", kLogInfo, "[pEnclStatus->slotCount] = %d", counts[0]);
    if (length < *size) {
        QXLOG_AS("GetEnclStatus", kLogError, "enclStatusLen : 0x%x  < pEnclStatus->Size : 0x%x ", length, *size);
        return QX_SUCCESS;
    }
    PageBuffer status(newPage("GetEnclStatus", "pBuffer"));
    if (!status) return QX_ERR_MEMORY_ALLOC_FAILED;
    rval = GetEnclosurePages(ctrlId, encl, kPageStatus, kSesPageSize, status.get());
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
                QXLOG_AS("GetEnclStatus", kLogError, "SESEnclGetElemOffset returned 0 for %s 0x%x!!!", names[k], i);
                continue;
            }
            fillEntry(out + kEnclStatusHeader + 8 * (first[k] + i), status.get(), offset, false);
        }
    }
    return QX_SUCCESS;
}

uint32_t GetEnclStatus(QxLibCmdParam* packet) {
    if (!packetOk(packet, "GetEnclStatus")) return QX_ERR_INCORRECT_DATA_POINTER;
    if (packet->dataSize < kEnclStatusHeader) {
        QXLOG(kLogError, "dataSize (0x%x) < QX_ENCL_STATUS_HDR_SIZE (0x%x) ", packet->dataSize, kEnclStatusHeader);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    uint32_t size = 0;
    uint32_t rval = GetEnclStatusFunc(packet->ctrlId, packetDevice(packet), static_cast<uint8_t*>(packetData(packet)),
                                      packet->dataSize, &size);
    if (rval != QX_SUCCESS) return rval;
    packet->dataSize = size;
    return QX_SUCCESS;
}

uint32_t GetEnclStatusExFunc(uint32_t ctrlId, uint16_t encl, uint8_t* out, uint32_t length, uint32_t* size) {
    std::unique_ptr<uint8_t[]> config(new uint8_t[kEnclConfigSize]());
    uint32_t rval = FireEnclConfig(ctrlId, encl, config.get());
    if (rval != QX_SUCCESS) return rval;
    uint32_t counts[kMaxElementType + 1] = {0};
    TypeHeaders t(config.get());
    for (uint32_t i = 0; i < t.count; ++i) {
        uint8_t type = t.h[i].elementType;
        if (type == 0 || type > kMaxElementType) {
            QXLOG(kLogInfo, "Unknown SES element type 0x%x. Anything >= 0x80 is Vendor Defined, so ignore.", type);
            continue;
        }
        counts[type] = t.h[i].possibleElements;
    }
    if (counts[kTypeDeviceSlot] != 0 && counts[kTypeArraySlot] != 0)
        QXLOG(kLogWarn,
              "Both Array Device and Device Elements found!! One will override the other depending upon occurrence "
              "in config struct");
    uint32_t total = 0;
    for (uint32_t t = 1; t <= kMaxElementType; ++t) total += counts[t];
    *size = kEnclStatusExHeader + 8 * total;
    // The reserved bytes of the header are left as the caller gave them.
    wr32(out, 0, *size);
    for (uint32_t t = 1; t <= kMaxElementType; ++t) out[5 + t] = static_cast<uint8_t>(counts[t]);
    if (length < *size) {
        QXLOG(kLogError, "enclStatusLen : 0x%x  < pEnclStatus->Size : 0x%x ", length, *size);
        return QX_SUCCESS;
    }
    PageBuffer status(newPage(__func__, "pBuffer"));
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
    PageBuffer in(newPage(__func__, "pBuffer"));
    if (!in) return QX_ERR_MEMORY_ALLOC_FAILED;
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
    PageBuffer out(newPage(__func__, "pBufferOut"));
    if (!out) return QX_ERR_MEMORY_ALLOC_FAILED;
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
    PageBuffer buffer(newPage("ShutdownEnclWithId", "pBuffer"));
    if (!buffer) return QX_ERR_MEMORY_ALLOC_FAILED;
    std::unique_ptr<uint8_t[]> config(new uint8_t[kEnclConfigSize]());
    uint32_t rval = FireEnclConfig(packet->ctrlId, encl, config.get());
    if (rval != QX_SUCCESS) return rval;
    TypeHeaders t(config.get());
    uint32_t psCount = 0;
    for (uint32_t i = 0; i < t.count; ++i)
        if (t.h[i].elementType == kTypePowerSupply) psCount = t.h[i].possibleElements;
    if (t.count == 0 || psCount == 0) {
        QXLOG_AS("ShutdownEnclWithId", kLogError, "psCount is %d", psCount);
        return QX_ERR_INVALID_PARAMETER;
    }
    uint16_t offset = SESEnclGetElemOffset(config.get(), kTypePowerSupply, 0);
    if (offset == 0) {
        QXLOG_AS("ShutdownEnclWithId", kLogError, "SESEnclGetElemOffset returned 0!!! Encl Dev Id 0x%x, rval 0x%x",
                 encl, 0u);
        return QX_ERR_INVALID_PARAMETER;
    }
    uint8_t* page = buffer.get();
    rval = GetEnclosurePages(packet->ctrlId, encl, kPageStatus, kSesPageSize, page);
    if (rval != QX_SUCCESS) {
        QXLOG_AS("ShutdownEnclWithId", kLogError,
                 "Receive Diagnostic for page code 0x%x failed!!! Encl Dev Id 0x%x, rval 0x%x", kPageStatus, encl,
                 rval);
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
        QXLOG_AS("ShutdownEnclWithId", kLogError,
                 "Send Diagnostic for page code 0x%x failed!!! Encl Dev Id 0x%x, rval 0x%x", kPageStatus, encl, rval);
    return rval;
}

uint32_t ReadEnclStatusEx(uint32_t ctrlId, uint16_t encl, uint8_t* buffer, uint32_t length) {
    uint32_t size = 0;
    return GetEnclStatusExFunc(ctrlId, encl, buffer, length, &size);
}

uint32_t initEnclosureStatus(uint32_t ctrlId, uint16_t encl, uint32_t enclIndex) {
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) {
        QXLOG(kLogError, "pCtrl is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (enclIndex >= kEnclSnapshots) {
        QXLOG(kLogError, "Enclosure index 0x%x has no snapshot place", enclIndex);
        return QX_ERR_INVALID_PARAMETER;
    }
    uint8_t* snapshot = ResetEnclSnapshot(slotIndexOf(ctrl), enclIndex);
    if (snapshot == nullptr) {
        QXLOG(kLogError, "[ptrPrevEnclStatus] Memory alloc failed");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    return ReadEnclStatusEx(ctrlId, encl, snapshot, kEnclStatusExSize);
}

void InitEnclSnapshots(uint32_t ctrlId) {
    QX_IT_CTRL_S* ctrl = GetCtrl(ctrlId);
    if (ctrl == nullptr) return;
    FreeEnclSnapshots(slotIndexOf(ctrl));
    QX_IT_PD_INFO_S* list = PdCacheOfSlot(slotIndexOf(ctrl))->m_pdInfo;
    for (QX_IT_PD_INFO_S* q = GetFirstPd(list, ctrl->m_count); q != nullptr; q = GetNextPd(list, ctrl->m_count, q)) {
        if (q->deviceId != q->enclDeviceId) continue;
        if (initEnclosureStatus(ctrlId, q->deviceId, static_cast<uint8_t>(q->enclIndex)) == QX_SUCCESS)
            QXLOG_AS("DiscoverCtrl", kLogInfo, "initEnclosureStatus is success");
    }
}

}  // namespace qxit
