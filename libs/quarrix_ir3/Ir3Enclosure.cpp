// SES traffic to an enclosure's own device and the enclosure records built from it.
#include "libs/quarrix_ir3/Ir3Enclosure.h"

#include <cstring>
#include <vector>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3EnclPosition.h"
#include "libs/quarrix_ir3/Ir3PdInfo.h"
#include "libs/quarrix_ir3/Ir3Scsi.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "qxcore/QxSes.h"

namespace qxir3 {

namespace {

const uint16_t kSesTimeout = 180;
const uint32_t kPdListSize = 6152;
const uint32_t kPdListHead = 8;
const uint32_t kMaxPdEntries = (kPdListSize - kPdListHead) / kPdListEntry;
const uint32_t kStatusPageSize = 2048;
const uint32_t kStatusExPageSize = 4096;
const uint32_t kPlainSlots = 64;
const uint8_t kPageConfig = 1, kPageStatus = 2, kPageThreshold = 5;
const uint8_t kTypeSlot = 1, kTypePower = 2, kTypeCooling = 3, kTypeTemp = 4, kTypeAlarm = 6, kTypeSim = 7,
              kTypeArraySlot = 23;
const uint8_t kMaxSesType = 25;

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// The SCSI request of one SES page: RECEIVE DIAGNOSTIC RESULTS reads it (a read, asked once more
// when it fails or comes back short of the page's own length), SEND DIAGNOSTIC writes it (sent
// once).
uint32_t sesRequest(uint32_t ctrlId, uint16_t devId, bool in, uint8_t pageCode, uint16_t length, uint8_t* data,
                    bool ownEnclosure) {
    QX_IR_PD_INFO_S pd;
    if (!GetPdByDeviceId(ctrlId, devId, &pd)) return QX_ERR_DEVICE_NOT_FOUND;
    if (ownEnclosure && pd.deviceId != pd.enclDeviceId) return QX_ERR_INVALID_CMD;
    if (in) {
        const uint8_t cdb[6] = {0x1C,
                                static_cast<uint8_t>(pageCode != 0 ? 1 : 0),
                                pageCode,
                                static_cast<uint8_t>(length >> 8),
                                static_cast<uint8_t>(length),
                                0};
        return ScsiRead(ctrlId, pd.devHandle, false, cdb, sizeof(cdb), data, length, kSesTimeout);
    }
    std::vector<uint8_t> block(kScsiBlockHead + length, 0);
    block[4] = 1;
    wr16(block.data(), 8, kSesTimeout);
    block[11] = 6;
    uint8_t* cdb = block.data() + 12;
    cdb[0] = 0x1D;
    cdb[1] = 0x10;
    cdb[3] = static_cast<uint8_t>(length >> 8);
    cdb[4] = static_cast<uint8_t>(length);
    wr32(block.data(), 60, length);
    std::memcpy(block.data() + kScsiBlockHead, data, length);
    uint32_t rval = FireScsiCmd(ctrlId, pd.devHandle, false, block.data(), static_cast<uint32_t>(block.size()));
    if (rval != QX_SUCCESS) return rval;
    return block[10] != 0 || block[28] != 0 ? QX_ERR_FAILED : QX_SUCCESS;
}

// The type descriptor headers of the record's configuration page.
const uint8_t* typeHeaders(const uint8_t* record, uint32_t* count) {
    *count = qxcore::SesTypeHeaderCount(record, rd32(record, 8) / 4);
    return record + qxcore::SesFirstTypeHeader(record);
}

// The six counts of the plain records: slots, power, cooling, temperature, alarms, SIMs.
void plainCounts(const uint8_t* record, uint32_t counts[6]) {
    std::memset(counts, 0, 6 * sizeof(uint32_t));
    uint32_t n = 0;
    const uint8_t* h = typeHeaders(record, &n);
    for (uint32_t i = 0; i < n; ++i, h += 4) {
        switch (h[0]) {
            case kTypeSlot:
            case kTypeArraySlot:
                counts[0] = h[1];
                break;
            case kTypePower:
                counts[1] = h[1];
                break;
            case kTypeCooling:
                counts[2] = h[1];
                break;
            case kTypeTemp:
                counts[3] = h[1];
                break;
            case kTypeAlarm:
                counts[4] = h[1];
                break;
            case kTypeSim:
                counts[5] = h[1];
                break;
            default:
                break;
        }
    }
}

void putElement(uint8_t* at, const uint8_t* page, uint16_t offset, uint32_t pageSize) {
    if (offset == 0 || offset + 4u > pageSize) return;
    std::memcpy(at, page + offset, 4);
    wr32(at, 4, page[offset] & 0x0F);
}

}  // namespace

void ReverseBytes(const uint8_t* src, uint8_t* dst, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) dst[i] = src[n - 1 - i];
}

uint32_t GetEnclosurePages(uint32_t ctrlId, uint16_t enclDevId, uint8_t pageCode, uint16_t length, uint8_t* dst) {
    return sesRequest(ctrlId, enclDevId, true, pageCode, length, dst, true);
}

uint32_t SetEnclosurePages(uint32_t ctrlId, uint16_t devId, uint16_t length, const uint8_t* src) {
    std::vector<uint8_t> copy(src, src + length);
    return sesRequest(ctrlId, devId, false, 0, length, copy.data(), false);
}

uint32_t GetEnclConfig(uint32_t ctrlId, uint16_t enclDevId, uint8_t* record) {
    std::memset(record, 0, kEnclConfigSize);
    uint8_t* page = record + kEnclConfigHeader;
    uint32_t rval = GetEnclosurePages(ctrlId, enclDevId, kPageConfig, kEnclConfigSize - kEnclConfigHeader, page);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetEnclConfig: Receive Diagnostic for page code %d failed!!! Encl Dev Id %d, rval 0x%X\n",
                   kPageConfig, enclDevId, rval);
        return rval;
    }
    wr32(record, 0, static_cast<uint32_t>(page[2] | (page[3] << 8)) + 19);
    wr32(record, 4, static_cast<uint32_t>(page[11]) - 36);
    wr32(record, 8, 4u * page[10]);
    uint32_t n = 0;
    const uint8_t* h = typeHeaders(record, &n);
    uint32_t texts = 0;
    for (uint32_t i = 0; i < n; ++i) texts += h[4 * i + 3];
    wr32(record, 12, texts);
    return QX_SUCCESS;
}

uint16_t SESEnclGetElemOffset(const uint8_t* record, uint8_t type, uint32_t index) {
    if (record[kEnclConfigHeader] != kPageConfig) {
        QXDebugLog("SESEnclGetElemOffset: no configuration page\n");
        return 0;
    }
    uint32_t n = 0;
    typeHeaders(record, &n);
    uint32_t offset = qxcore::SesElementOffset(record, n, type, index);
    if (offset == 0) {
        QXDebugLog("SESEnclGetElemOffset: element type %d not found\n", type);
        return 0;
    }
    return offset > 0xFFFF ? 0 : static_cast<uint16_t>(offset);
}

uint32_t GetEnclStatusFunc(uint32_t ctrlId, uint16_t enclDevId, uint32_t size, uint8_t* record) {
    std::vector<uint8_t> config(kEnclConfigSize, 0);
    uint32_t rval = GetEnclConfig(ctrlId, enclDevId, config.data());
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetEnclStatusFunc: Receive Diagnostic for page code %d failed!!! Encl Dev Id %d, rval 0x%X\n",
                   kPageConfig, enclDevId, rval);
        return rval;
    }
    uint32_t counts[6];
    plainCounts(config.data(), counts);
    uint32_t total = 0;
    for (uint32_t c : counts) total += c;
    uint32_t need = kEnclStatusHeader + 8 * total;
    wr32(record, 0, need);
    for (int i = 0; i < 6; ++i) wr32(record, 4 + 4 * i, counts[i]);
    if (size < need) return QX_SUCCESS;
    std::vector<uint8_t> page(kStatusPageSize, 0);
    rval = GetEnclosurePages(ctrlId, enclDevId, kPageStatus, kStatusPageSize, page.data());
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetEnclStatusFunc: Receive Diagnostic for page code %d failed!!! Encl Dev Id %d, rval 0x%X\n",
                   kPageStatus, enclDevId, rval);
        return rval;
    }
    // Record order is slots first; slots are looked up as array device slots.
    static const uint8_t kTypes[6] = {kTypeArraySlot, kTypePower, kTypeCooling, kTypeTemp, kTypeAlarm, kTypeSim};
    static const char* const kNames[6] = {"slot", "ps", "fan", "temp sensor", "alarm", "sim"};
    uint32_t start = 0;
    for (int t = 0; t < 6; ++t) {
        for (uint32_t i = 0; i < counts[t]; ++i) {
            uint16_t offset = SESEnclGetElemOffset(config.data(), kTypes[t], i);
            if (offset == 0) QXDebugLog("FillEnclStatus: SESEnclGetElemOffset returned 0 for %s %d!!!\n", kNames[t], i);
            putElement(record + kEnclStatusHeader + 8 * (start + i), page.data(), offset, kStatusPageSize);
        }
        start += counts[t];
    }
    return QX_SUCCESS;
}

uint32_t GetEnclStatusExFunc(uint32_t ctrlId, uint16_t enclDevId, uint32_t size, uint8_t* record) {
    std::vector<uint8_t> config(kEnclConfigSize, 0);
    uint32_t rval = GetEnclConfig(ctrlId, enclDevId, config.data());
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetEnclStatusExFunc: Receive Diagnostic for page code %d failed!!! Encl Dev Id %d, rval 0x%X\n",
                   kPageConfig, enclDevId, rval);
        return rval;
    }
    uint8_t counts[kMaxSesType + 1] = {};
    bool device = false, array = false;
    uint32_t n = 0;
    const uint8_t* h = typeHeaders(config.data(), &n);
    for (uint32_t i = 0; i < n; ++i, h += 4) {
        if (h[0] < 1 || h[0] > kMaxSesType) {
            QXDebugLog("GetEnclStatusExFunc: Unknown SES element type %d", h[0]);
            continue;
        }
        counts[h[0]] = h[1];
        device = device || h[0] == kTypeSlot;
        array = array || h[0] == kTypeArraySlot;
    }
    if (device && array)
        QXDebugLog(
            "GetEnclStatusExFunc: Both Array Device and Device Elements were found!! One will override the other "
            "depending upon occurrence in config struct");
    uint32_t total = 0;
    for (int t = 1; t <= kMaxSesType; ++t) total += counts[t];
    uint32_t need = kEnclStatusHeader + 8 * total;
    // The counts reach byte 30 and the elements start at kEnclStatusExHeader: nothing beyond size.
    std::vector<uint8_t> out(kEnclStatusExHeader + 8 * total, 0);
    wr32(out.data(), 0, need);
    for (int t = 1; t <= kMaxSesType; ++t) out[6 + t - 1] = counts[t];
    if (size < need) {
        std::memcpy(record, out.data(), size < 31 ? size : 31);
        return QX_SUCCESS;
    }
    {
        std::vector<uint8_t> page(kStatusExPageSize, 0);
        rval = GetEnclosurePages(ctrlId, enclDevId, kPageStatus, kStatusExPageSize, page.data());
        if (rval != QX_SUCCESS) return rval;
        static const char* const kNames[kMaxSesType + 1] = {"",
                                                            "slot",
                                                            "PowerSupply",
                                                            "Cooling fans",
                                                            "temp sensor",
                                                            "doorlock",
                                                            "alarm",
                                                            "SES Ctrl Electronics",
                                                            "SCC Ctrl Electronics",
                                                            "Non volatile cache",
                                                            "invalid operation",
                                                            "",
                                                            "uninterruptible power supply",
                                                            "Display",
                                                            "key pad entry",
                                                            "",
                                                            "",
                                                            "",
                                                            "Voltage entry"};
        uint32_t start = 0;
        for (int t = 1; t <= kMaxSesType; ++t) {
            bool filled = (t >= 1 && t <= 13) || t == 18;
            if (filled) {
                for (uint32_t i = 0; i < counts[t]; ++i) {
                    uint16_t offset = SESEnclGetElemOffset(config.data(), static_cast<uint8_t>(t), i);
                    if (offset == 0) {
                        QXDebugLog("FillEnclStatus: SESEnclGetElemOffset returned 0 for %s %d!!!\n", kNames[t], i);
                        break;
                    }
                    uint8_t* at = out.data() + kEnclStatusExHeader + 8 * (start + i);
                    putElement(at, page.data(), offset, kStatusExPageSize);
                    if (t == 18) std::swap(at[2], at[3]);
                }
            }
            start += counts[t];
        }
    }
    uint32_t copy = static_cast<uint32_t>(out.size()) < size ? static_cast<uint32_t>(out.size()) : size;
    std::memcpy(record, out.data(), copy);
    return QX_SUCCESS;
}

namespace {

uint32_t setThresholds(uint32_t ctrlId, uint16_t enclDevId, uint8_t highWarning, uint8_t lowWarning) {
    std::vector<uint8_t> config(kEnclConfigSize, 0);
    uint32_t rval = GetEnclConfig(ctrlId, enclDevId, config.data());
    if (rval != QX_SUCCESS) return rval;
    std::vector<uint8_t> in(kStatusPageSize, 0);
    rval = GetEnclosurePages(ctrlId, enclDevId, kPageThreshold, kStatusPageSize, in.data());
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetEnclStatus: Receive Diagnostic for page code %d failed!!! Encl Dev Id %d, rval 0x%X\n",
                   kPageThreshold, enclDevId, rval);
        return rval;
    }
    QXDebugLog("Threshold In: %02x %02x %02x %02x\n", in[0], in[1], in[2], in[3]);
    uint16_t offset = SESEnclGetElemOffset(config.data(), kTypeTemp, 0);
    if (offset < 4 || offset + 4u > kStatusPageSize) {
        QXDebugLog("SetEnclElement: SESEnclGetElemOffset returned 0!!! Encl Dev Id %d, element index %d\n", enclDevId,
                   0);
        return QX_ERR_INVALID_PARAMETER;
    }
    uint8_t highCritical = in[offset], lowCritical = in[offset + 3];
    if (!(highWarning < highCritical && lowWarning > lowCritical)) {
        QXDebugLog(
            "SetEnclElement: Temperature values are not within permissible limits!!!\n Encl Dev Id %d, element index "
            "%d High Critical Temp %d, Low Critical %d, High Warning %d, Low Warning %d\n",
            enclDevId, 0, highCritical, lowCritical, highWarning, lowWarning);
        return QX_ERR_INVALID_PARAMETER;
    }
    std::vector<uint8_t> out(kStatusPageSize, 0);
    std::memcpy(out.data(), in.data(), 8);
    out[0] = kPageThreshold;
    out[1] = 0;
    uint8_t* overall = out.data() + offset - 4;
    overall[0] = highCritical;
    overall[1] = highWarning;
    overall[2] = lowWarning;
    overall[3] = lowCritical;
    uint32_t length = be16(out.data() + 2) + 4u;
    if (length > kStatusPageSize) length = kStatusPageSize;
    rval = SetEnclosurePages(ctrlId, enclDevId, static_cast<uint16_t>(length), out.data());
    if (rval != QX_SUCCESS)
        QXDebugLog("SetEnclElement: Send Threshold out failed!!! page code %d, Encl Dev Id %d, rval 0x%X\n",
                   kPageThreshold, enclDevId, rval);
    else
        QXDebugLog(
            "SetEnclElement: Send Threshold out succeeded. page code %d, Encl Dev Id %d, element index %d, rval 0x%X\n",
            kPageThreshold, enclDevId, 0, rval);
    return rval;
}

}  // namespace

uint32_t ShutdownEncl(uint32_t ctrlId, uint16_t enclDevId) {
    std::vector<uint8_t> config(kEnclConfigSize, 0);
    uint32_t rval = GetEnclConfig(ctrlId, enclDevId, config.data());
    if (rval != QX_SUCCESS) {
        QXDebugLog("ShutdownEncl: Receive Diagnostic for page code %d failed!!! Encl Dev Id %d, rval 0x%X\n",
                   kPageConfig, enclDevId, rval);
        return rval;
    }
    uint16_t offset = SESEnclGetElemOffset(config.data(), kTypePower, 0);
    if (offset < 4 || offset > kStatusPageSize) {
        QXDebugLog("ShutdownEncl: SESEnclGetElemOffset returned 0!!! Encl Dev Id %d, rval 0x%X\n", enclDevId,
                   QX_ERR_INVALID_PARAMETER);
        return QX_ERR_INVALID_PARAMETER;
    }
    std::vector<uint8_t> page(kStatusPageSize, 0);
    rval = GetEnclosurePages(ctrlId, enclDevId, kPageStatus, kStatusPageSize, page.data());
    if (rval != QX_SUCCESS) {
        QXDebugLog("ShutdownEncl: Receive Diagnostic for page code %d failed!!! Encl Dev Id %d, rval 0x%X\n",
                   kPageStatus, enclDevId, rval);
        return rval;
    }
    uint8_t lengthBytes[2] = {page[2], page[3]};
    std::fill(page.begin(), page.end(), 0);
    page[0] = kPageStatus;
    page[2] = lengthBytes[0];
    page[3] = lengthBytes[1];
    page[offset - 4] = 0x80;
    uint32_t length = be16(lengthBytes) + 4u;
    if (length > kStatusPageSize) length = kStatusPageSize;
    rval = SetEnclosurePages(ctrlId, enclDevId, static_cast<uint16_t>(length), page.data());
    if (rval != QX_SUCCESS)
        QXDebugLog("ShutdownEncl: Send Diagnostic for page code %d failed!!! Encl Dev Id %d, rval 0x%X\n", kPageStatus,
                   enclDevId, rval);
    return rval;
}

namespace {

// Enclosure type from the cache kind, or SAF-TE by INQUIRY when the kind is unknown.
uint8_t enclosureType(uint32_t ctrlId, uint16_t enclDevId, const char* who) {
    QX_IR_PD_INFO_S pd;
    uint8_t type = 0;
    if (GetPdByDeviceId(ctrlId, enclDevId, &pd)) {
        if (pd.enclMgmtType == 1)
            type = 2;
        else if (pd.enclMgmtType == 2)
            type = 3;
        else
            QXDebugLog("%s: Unknown Enclosure Type %d", who, pd.enclMgmtType);
        if (type == 0) {
            uint8_t inquiry[96] = {};
            uint32_t rval = FireSCSIInquiry(ctrlId, pd.devHandle, false, 0, sizeof(inquiry), inquiry);
            if (rval == QX_SUCCESS && (inquiry[0] & 0x1F) == 3 && std::memcmp(inquiry + 8, "SAF", 3) == 0) return 1;
            QXDebugLog("%s: Enclosure Type: %d, FireSCSIInquiry: pageCode 0, deviceId %d, rval %x\n", who, type,
                       enclDevId, rval);
        }
    }
    return type;
}

// The physical-device list; false (with rval) when it cannot be read.
bool readPdList(uint32_t ctrlId, std::vector<uint8_t>* list, uint32_t* count, uint32_t* rval) {
    list->assign(kPdListSize, 0);
    *rval = GetPDListIR(ctrlId, list->data(), kPdListSize);
    if (*rval != QX_SUCCESS) return false;
    *count = rd32(list->data(), 4);
    if (*count > kMaxPdEntries) *count = kMaxPdEntries;
    return true;
}

const uint8_t* pdEntry(const std::vector<uint8_t>& list, uint32_t i) {
    return list.data() + kPdListHead + kPdListEntry * i;
}

bool isEnclosure(const uint8_t* e) { return rd16(e, 0) == rd16(e, 2); }

// Unrecoverable-condition bit of status page 2.
uint32_t unrecoverable(uint32_t ctrlId, uint16_t enclDevId, const char* who, uint8_t* bit) {
    std::vector<uint8_t> page(kStatusPageSize, 0);
    uint32_t rval = GetEnclosurePages(ctrlId, enclDevId, kPageStatus, kStatusPageSize, page.data());
    if (rval != QX_SUCCESS) {
        QXDebugLog("%s: Receive Diagnostic for page code %d failed!!! Encl Dev Id %d, rval 0x%X\n", who, kPageStatus,
                   enclDevId, rval);
        return rval;
    }
    *bit = page[1] & 1;
    return QX_SUCCESS;
}

}  // namespace

uint32_t GetEnclListFunc(uint32_t ctrlId, uint8_t* list) {
    if (list == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    QXDebugLog("GetEnclListFunc: Entry ctrlId %d\n", ctrlId);
    std::memset(list, 0, kEnclListSize);
    std::vector<uint8_t> pds;
    uint32_t pdCount = 0, rval = QX_SUCCESS;
    if (!readPdList(ctrlId, &pds, &pdCount, &rval)) return rval;
    uint32_t count = 0;
    std::vector<uint8_t> config(kEnclConfigSize, 0);
    for (uint32_t i = 0; i < pdCount && count < kMaxEnclosures; ++i) {
        const uint8_t* e = pdEntry(pds, i);
        if (!isEnclosure(e)) continue;
        uint16_t enclDevId = rd16(e, 0);
        uint8_t* entry = list + 8 + kEnclListEntry * count;
        wr16(entry, 0, enclDevId);
        entry[10] = enclosureType(ctrlId, enclDevId, "GetEnclListFunc");
        entry[12] = GetEnclPosition(ctrlId, enclDevId, false, "GetEnclListFunc").level;
        bool connected = false;
        rval = GetEnclConnector(ctrlId, enclDevId, "GetEnclListFunc", &entry[13], &connected);
        if (rval != QX_SUCCESS) return rval;
        if (GetEnclConfig(ctrlId, enclDevId, config.data()) == QX_SUCCESS) {
            uint32_t counts[6];
            plainCounts(config.data(), counts);
            for (int k = 0; k < 6; ++k) entry[3 + k] = static_cast<uint8_t>(counts[k]);
            uint8_t* map = entry + 16;
            for (uint32_t s = 0; s < kPlainSlots; ++s) wr16(map, 2 * s, 0xFFFF);
            uint32_t drives = 0;
            for (uint32_t j = 0; j < pdCount; ++j) {
                const uint8_t* d = pdEntry(pds, j);
                if (isEnclosure(d) || rd16(d, 2) != enclDevId) continue;
                ++drives;
                if (d[5] < kPlainSlots)
                    wr16(map, 2 * d[5], rd16(d, 0));
                else
                    QXDebugLog("GetEnclListFunc: Enclosure slot count is outside the pdIn[0-%d] range", 63);
            }
            entry[15] = static_cast<uint8_t>(drives);
        }
        rval = unrecoverable(ctrlId, enclDevId, "GetEnclListFunc", &entry[9]);
        if (rval != QX_SUCCESS) return rval;
        ++count;
    }
    wr32(list, 0, count);
    QXDebugLog("GetEnclListFunc: pEnclList->count %d", count);
    QXDebugLog("GetEnclListFunc: Exit rval 0x%x\n", QX_SUCCESS);
    return QX_SUCCESS;
}

namespace {

uint16_t slotCountOf(const uint8_t* config) {
    uint32_t n = 0;
    const uint8_t* h = typeHeaders(config, &n);
    uint16_t slots = 0;
    for (uint32_t i = 0; i < n; ++i, h += 4)
        if (h[0] == kTypeSlot || h[0] == kTypeArraySlot) slots = h[1];
    return slots;
}

}  // namespace

uint32_t GetEnclListFuncExt(uint32_t ctrlId, QxLibCmdParam* packet) {
    if (GetCtrl(ctrlId) == nullptr) {
        QXDebugLog("GetEnclListFuncExt: pCtrl is NULL, ctrlId %d\n", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    uint8_t* data = static_cast<uint8_t*>(packetData(packet));
    std::vector<uint8_t> pds;
    uint32_t pdCount = 0, rval = QX_SUCCESS;
    if (!readPdList(ctrlId, &pds, &pdCount, &rval)) return rval;
    std::vector<uint8_t> config(kEnclConfigSize, 0);
    uint32_t total = 0, enclosures = 0;
    for (uint32_t i = 0; i < pdCount; ++i) {
        const uint8_t* e = pdEntry(pds, i);
        if (!isEnclosure(e)) continue;
        const uint32_t read = GetEnclConfig(ctrlId, rd16(e, 0), config.data());
        uint16_t slots = read == QX_SUCCESS ? slotCountOf(config.data()) : 0;
        if (slots == 0) {
            QXDebugLog("GetEnclListFuncExt : Failed to get the slotCount value for Enclosure\n");
            // A configuration that could not be read answers its read's status, so that the read
            // is named; one that gives no slots answers the slot count's.
            return read != QX_SUCCESS ? read : QX_ERR_SLOT_COUNT;
        }
        CQXIRPDInfo* cache = CacheOf(ctrlId);
        if (cache != nullptr)
            for (uint32_t c = 0; c < cache->m_count && c < kMaxPds; ++c)
                if (cache->m_pdInfo[c].deviceId == rd16(e, 0))
                    cache->m_pdInfo[c].enclSlotCount = static_cast<uint8_t>(slots);
        total += 30 + 2u * slots;
        ++enclosures;
    }
    if (enclosures == 0) {
        uint8_t empty[kEnclListExtEmpty] = {};
        wr32(empty, 0, kEnclListExtEmpty);
        std::memcpy(data, empty, packet->dataSize < kEnclListExtEmpty ? packet->dataSize : kEnclListExtEmpty);
        QXDebugLog("GetEnclListFuncExt : No Enclosure : pEnclList->totalSize = %d, pEnclList->count = %d\n",
                   kEnclListExtEmpty, 0);
        return QX_SUCCESS;
    }
    std::vector<uint8_t> out(total + 8, 0);
    uint32_t at = 8, count = 0;
    for (uint32_t i = 0; i < pdCount; ++i) {
        const uint8_t* e = pdEntry(pds, i);
        if (!isEnclosure(e)) continue;
        uint16_t enclDevId = rd16(e, 0);
        uint16_t slots = 0;
        uint8_t counts8[6] = {};
        bool haveConfig = GetEnclConfig(ctrlId, enclDevId, config.data()) == QX_SUCCESS;
        if (haveConfig) {
            uint32_t counts[6];
            plainCounts(config.data(), counts);
            slots = static_cast<uint16_t>(counts[0]);
            for (int k = 1; k < 6; ++k) counts8[k] = static_cast<uint8_t>(counts[k]);
        }
        uint32_t size = slots == 0 ? 32 : 30 + 2u * slots;
        // A configuration that grew since the first pass must not write past the reply.
        if (at + size > out.size()) break;
        uint8_t* r = out.data() + at;
        wr32(r, 0, size);
        wr16(r, 6, enclDevId);
        wr16(r, 8, slots);
        for (int k = 1; k < 6; ++k) r[10 + k] = counts8[k];
        r[17] = enclosureType(ctrlId, enclDevId, "GetEnclListFuncExt");
        const EnclPosition position = GetEnclPosition(ctrlId, enclDevId, true, "GetEnclListFuncExt");
        r[19] = position.value;
        r[21] = position.kind;
        if (position.sesByFlags) r[17] = 2;
        bool connected = false;
        rval = GetEnclConnector(ctrlId, enclDevId, "GetEnclListFuncExt", &r[20], &connected);
        if (rval != QX_SUCCESS) return rval;
        uint16_t words = slots == 0 ? 1 : slots;
        for (uint16_t s = 0; s < words; ++s) wr16(r, 30 + 2 * s, 0xFFFF);
        uint16_t drives = 0;
        for (uint32_t j = 0; j < pdCount; ++j) {
            const uint8_t* d = pdEntry(pds, j);
            if (isEnclosure(d) || rd16(d, 2) != enclDevId) continue;
            ++drives;
            if (d[5] < slots)
                wr16(r, 30 + 2 * d[5], rd16(d, 0));
            else
                QXDebugLog("GetEnclListFuncExt: Enclosure slot count is outside the pdIn[0-%d] range", slots - 1);
        }
        wr16(r, 28, drives);
        rval = unrecoverable(ctrlId, enclDevId, "GetEnclListFuncExt", &r[16]);
        if (rval != QX_SUCCESS) return rval;
        ++count;
        at += size;
    }
    wr32(out.data(), 0, total + 8);
    wr32(out.data(), 4, count);
    uint32_t copy = packet->dataSize < out.size() ? packet->dataSize : static_cast<uint32_t>(out.size());
    std::memcpy(data, out.data(), copy);
    return QX_SUCCESS;
}

uint32_t GetEnclList(QxLibCmdParam* packet) {
    uint8_t* data = static_cast<uint8_t*>(packetData(packet));
    if (packet->cmdParam_1b[8] == 1) {
        if (packet->dataSize < kEnclListExtEmpty) return QX_ERR_INCORRECT_DATA_SIZE;
        return GetEnclListFuncExt(packet->ctrlId, packet);
    }
    if (packet->dataSize < kEnclListSize) return QX_ERR_INCORRECT_DATA_SIZE;
    return GetEnclListFunc(packet->ctrlId, data);
}

namespace {

uint16_t enclOf(const QxLibCmdParam* packet) { return rd16(packet->cmdParam_1b, 0); }

}  // namespace

uint32_t GetEnclConfigCommand(QxLibCmdParam* packet) {
    if (packet->dataSize < kEnclConfigHeader) return QX_ERR_INCORRECT_DATA_SIZE;
    uint8_t* data = static_cast<uint8_t*>(packetData(packet));
    if (data == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    std::vector<uint8_t> record(kEnclConfigSize, 0);
    uint32_t rval = GetEnclConfig(packet->ctrlId, enclOf(packet), record.data());
    if (rval != QX_SUCCESS) return rval;
    std::memcpy(data, record.data(), packet->dataSize >= kEnclConfigSize ? kEnclConfigSize : kEnclConfigHeader);
    return QX_SUCCESS;
}

uint32_t GetEnclStatus(QxLibCmdParam* packet) {
    if (packet->dataSize < kEnclStatusHeader) return QX_ERR_INCORRECT_DATA_SIZE;
    uint8_t* data = static_cast<uint8_t*>(packetData(packet));
    if (data == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    uint32_t rval = GetEnclStatusFunc(packet->ctrlId, enclOf(packet), packet->dataSize, data);
    if (rval == QX_SUCCESS) packet->dataSize = rd32(data, 0);
    return rval;
}

uint32_t GetEnclStatusEx(QxLibCmdParam* packet) {
    if (packet->dataSize < kEnclStatusHeader) return QX_ERR_INCORRECT_DATA_SIZE;
    uint8_t* data = static_cast<uint8_t*>(packetData(packet));
    if (data == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    uint32_t rval = GetEnclStatusExFunc(packet->ctrlId, enclOf(packet), packet->dataSize, data);
    if (rval == QX_SUCCESS) packet->dataSize = rd32(data, 0);
    return rval;
}

uint32_t SetEnclElement(QxLibCmdParam* packet) {
    if (packet->dataSize < kEnclSetElementSize) return QX_ERR_INCORRECT_DATA_SIZE;
    if (packet->cmdParam_1b[8] != kTypeTemp) {
        QXDebugLog("SetEnclElement: invalid element type %d\n", packet->cmdParam_1b[8]);
        return QX_ERR_INVALID_PARAMETER;
    }
    const uint8_t* data = static_cast<const uint8_t*>(packetData(packet));
    if (data == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    return setThresholds(packet->ctrlId, enclOf(packet), data[0], data[1]);
}

uint32_t ShutdownEnclCommand(QxLibCmdParam* packet) { return ShutdownEncl(packet->ctrlId, enclOf(packet)); }

}  // namespace qxir3
