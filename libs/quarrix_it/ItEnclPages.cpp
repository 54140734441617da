// SES pages through the SCSI pass-through to the enclosure's own device, and the slot count of an
// enclosure from its SAS enclosure page, its additional element status or its configuration.
#include "libs/quarrix_it/ItEnclPages.h"

#include "qxcore/QxSes.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItState.h"

namespace qxit {

namespace {

// Reads SES diagnostic pages from an enclosure's own device and works out how many slots the
// enclosure has. GetEnclosurePages resolves the device id through the device cache and sends the
// command, and the other SES reads go through it. FireEnclConfig wraps the configuration page in a
// record with computed lengths, which SesTypeHeaders then walks. GetEnclSlotCount reads the SAS
// enclosure page first, and a method number in its flags selects that page's own count, the
// additional element status page or the configuration record as the source.
const uint8_t kExtSasEnclosure = 0x15;
const uint32_t kFormEnclosureHandle = 0x10000000;
const uint32_t kEnclosurePageSize = 40;
const uint32_t kErrDeviceNotFound = 0x820C;
const uint8_t kSesSupportedPages = 0x00;
const uint8_t kSesConfiguration = 0x01;
const uint8_t kSesAdditionalStatus = 0x0A;
const uint8_t kProtocolSas = 6;
const uint8_t kElementArraySlot = 23;

// SAS enclosure page 0 of the enclosure handle into a 40-byte buffer.
uint32_t sasEnclosurePage0(uint32_t ctrlId, uint16_t handle, uint8_t* out) {
    // The output is cleared after the read and filled with at most 40 bytes, so a short page
    // leaves zeros in the rest and the caller can read fixed offsets without a length.
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
    uint32_t rval = ReadPage(ctrlId, kPageTypeExtended, kExtSasEnclosure, 0, kFormEnclosureHandle | handle,
                             kActionReadCurrent, &buffer, kEnclosurePageSize, &length);
    std::memset(out, 0, kEnclosurePageSize);
    if (rval == QX_SUCCESS && buffer != nullptr)
        std::memcpy(out, buffer, length < kEnclosurePageSize ? length : kEnclosurePageSize);
    std::free(buffer);
    return rval;
}

// The device id of the drive in the given slot of the enclosure, or 0xFFFF.
uint16_t driveInSlot(const uint8_t* pdList, uint16_t enclDeviceId, uint8_t slot) {
    if (pdList == nullptr) return 0xFFFF;
    // The count is limited again here, as the list comes from the caller. The enclosure's own
    // entry carries its own id as enclosure id and has to be left out of the search.
    uint32_t count = rd32(pdList, 4);
    if (count > kMaxPd) count = kMaxPd;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = pdList + kPdListHeader + kPdListEntry * i;
        uint16_t id = rd16(e, 0);
        if (id != enclDeviceId && rd16(e, 2) == enclDeviceId && e[5] == slot) return id;
    }
    return 0xFFFF;
}

// Slots counted from the additional element status page; stepOneCount when it cannot be used.
uint16_t additionalStatusSlots(uint32_t ctrlId, uint16_t enclDeviceId, uint16_t stepOneCount, uint8_t* hasSlotOffset,
                               uint16_t* slotOffset, uint16_t* pdIdList, uint32_t maxIds, const uint8_t* pdList) {
    // Failures up to the page code check fall back to stepOneCount, the count from the SAS
    // enclosure page. Once the descriptors are walked, the number found there is the answer.
    std::unique_ptr<uint8_t[]> page(new uint8_t[kSesPageSize]());
    uint32_t rval = GetEnclosurePages(ctrlId, enclDeviceId, kSesSupportedPages, kSesPageSize, page.get());
    if (rval != QX_SUCCESS) {
        QXLOG_AS("GetEnclSlotCount", kLogError, "Supported diagnostic pages failed with rval 0x%x", rval);
        return stepOneCount;
    }
    // The supported pages list has its length in bytes 2 and 3 and one page code per byte from
    // byte 4. The second loop condition keeps a large length inside the buffer.
    uint32_t listed = be16(page.get() + 2);
    bool supported = false;
    for (uint32_t i = 0; i < listed && 4 + i < kSesPageSize; ++i)
        if (page[4 + i] == kSesAdditionalStatus) supported = true;
    if (!supported) return stepOneCount;
    std::memset(page.get(), 0, kSesPageSize);
    rval = GetEnclosurePages(ctrlId, enclDeviceId, kSesAdditionalStatus, kSesPageSize, page.get());
    if (rval != QX_SUCCESS) return stepOneCount;
    uint32_t size = kSesPageSize;
    uint32_t pageLength = be16(page.get() + 2);
    // A page longer than the first buffer is read again in full: a page length of 3000 needs 3004
    // bytes with the 4-byte header. The length is then taken afresh, because the second answer may
    // differ from the first.
    if (pageLength > kSesPageSize - 4) {
        size = pageLength + 4;
        page.reset(new uint8_t[size]());
        rval = GetEnclosurePages(ctrlId, enclDeviceId, kSesAdditionalStatus, size, page.get());
        if (rval != QX_SUCCESS) return stepOneCount;
        pageLength = be16(page.get() + 2);
    }
    if (page[0] != kSesAdditionalStatus) {
        QXLOG_AS("GetEnclSlotCount", kLogError, "Invalid page code 0x%x", page[0]);
        return stepOneCount;
    }
    // The walk ends at the page's stated length or at the end of the buffer, whichever comes
    // first.
    uint32_t end = pageLength + 4 < size ? pageLength + 4 : size;
    uint16_t valid = 0;
    uint32_t stored = 0;
    // Descriptors start after the 4-byte page header and the 4-byte generation code. The step is 2
    // plus the descriptor's length byte, so even a zero length moves forward, and the continue
    // statements below still take it.
    for (uint32_t at = 8; at + 2 <= end; at += 2u + page[at + 1]) {
        const uint8_t* d = page.get() + at;
        uint32_t length = 2u + d[1];
        // Skips descriptors of other protocols, those with the invalid bit set and empty ones;
        // none of them counts as a slot.
        if ((d[0] & 0x0F) != kProtocolSas || (d[0] & 0x80) != 0 || d[1] == 0) continue;
        bool indexPresent = (d[0] & 0x10) != 0;
        uint32_t addressAt = indexPresent ? 20 : 16;
        // The 8 address bytes must lie inside both the page and the descriptor. With an index
        // present the address starts at 20, so the descriptor needs at least 28 bytes.
        if (at + addressAt + 8 > end || length < addressAt + 8) continue;
        uint8_t slotNumber;
        if (indexPresent) {
            // The top two bits of byte 5 are the descriptor type, where 0 means a device slot.
            // Values from 0x40 describe other elements, such as expanders.
            if (d[5] >= 0x40) continue;
            slotNumber = d[7];
            QXLOG_AS("GetEnclSlotCount", kLogInfo, "incremented slot count for index 0x%x, slot number is 0x%x", d[3],
                     slotNumber);
        } else {
            if (d[3] >= 0x40) continue;
            slotNumber = d[3];
            QXLOG_AS("GetEnclSlotCount", kLogInfo, "no slot number exists! use element index 0x%x as slot number",
                     d[3]);
        }
        ++valid;
        // Keeps the lowest slot number seen. This relies on the caller having set the offset to
        // 0xFFFF beforehand.
        if (slotNumber < *slotOffset) *slotOffset = slotNumber;
        *hasSlotOffset = 1;
        uint64_t address = 0;
        for (int i = 0; i < 8; ++i) address = (address << 8) | d[addressAt + i];
        // An address of 0 means an empty slot, which is counted but gives no id. Ids are stored
        // without gaps: with drives in slots 1 and 3 of three slots, the count is 3 and the ids
        // take places 0 and 1.
        if (pdIdList != nullptr && stored < maxIds && address != 0) {
            uint16_t id = driveInSlot(pdList, enclDeviceId, slotNumber);
            if (id == 0xFFFF)
                QXLOG_AS("GetEnclSlotCount", kLogInfo, "pd not found for this slot number");
            else
                pdIdList[stored++] = id;
        }
    }
    QXLOG_AS("GetEnclSlotCount", kLogInfo, "validSlotCount is 0x%x", valid);
    return valid;
}

}  // namespace

uint32_t GetEnclosurePages(uint32_t ctrlId, uint16_t enclDeviceId, uint8_t pageCode, uint32_t length, uint8_t* buffer) {
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    QX_IT_PD_INFO_S* e = slot != nullptr ? FindPdById(slot, enclDeviceId) : nullptr;
    if (e == nullptr) {
        QXLOG(kLogError, "Device not found");
        return kErrDeviceNotFound;
    }
    // SES pages are answered by the enclosure's own device, so the id of a drive inside it is
    // refused.
    if (e->deviceId != e->enclDeviceId) {
        QXLOG(kLogError, "Error: Device is not the enclosure device: deviceId:enclDeviceId 0x%x:0x%x", e->deviceId,
              e->enclDeviceId);
        return QX_ERR_INVALID_CMD;
    }
    // The allocation length of the CDB is 16 bits.
    if (length > 0xFFFF) length = 0xFFFF;
    // A RECEIVE DIAGNOSTIC RESULTS command. The 0x01 in byte 1 makes the page code in byte 2
    // count, and the length goes high byte first, so 2048 becomes 0x08 0x00.
    uint8_t cdb[6] = {0x1C, 0x01, pageCode, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0};
    return FireScsiRead(ctrlId, e->devHandle, 0, cdb, sizeof(cdb), buffer, length, 180);
}

uint32_t FireEnclConfig(uint32_t ctrlId, uint16_t enclDeviceId, uint8_t* config) {
    // Clears the full kEnclConfigSize bytes, so the caller's buffer must be that large whatever
    // the page turns out to need.
    std::memset(config, 0, kEnclConfigSize);
    uint8_t* page = config + kEnclConfigHeader;
    uint32_t rval =
        GetEnclosurePages(ctrlId, enclDeviceId, kSesConfiguration, kEnclConfigSize - kEnclConfigHeader, page);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "Receive Diagnostic for page code 0x%x failed!!! Encl Dev Id 0x%x, rval 0x%x",
              kSesConfiguration, enclDeviceId, rval);
        return rval;
    }
    wr32(config, 0, be16(page + 2) + 19u);
    // Byte 11 is the length of the enclosure descriptor, of which 36 bytes are fixed and the rest
    // is vendor data: a length of 40 gives 4. The test keeps a shorter descriptor from wrapping to
    // a huge unsigned value.
    wr32(config, 4, page[11] > 36 ? page[11] - 36u : 0u);
    // Byte 10 is the number of type descriptor headers, at 4 bytes each.
    wr32(config, 8, page[10] * 4u);
    SesTypeHeader headers[256];
    uint32_t n = SesTypeHeaders(config, headers, 256);
    uint32_t text = 0;
    // The headers follow the 16-byte record header, the 8-byte page header, the 40 fixed
    // descriptor bytes and the vendor data, hence 64 plus the vendor length stored above. Byte 3
    // of each header is the length of its text.
    uint32_t at = 64 + rd32(config, 4);
    for (uint32_t i = 0; i < n; ++i) text += config[at + 4 * i + 3];
    wr32(config, 12, text);
    return QX_SUCCESS;
}

uint32_t GetEnclConfig(QxLibCmdParam* packet) {
    if (packet == nullptr || packet->pData == 0) {
        QXLOG(kLogError, "[plcp] OR [pData] is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    if (packet->dataSize < kEnclConfigHeader) {
        QXLOG(kLogError, "dataSize (0x%x) < QX_ENCL_CONFIG_HDR_LEN (0x%x) ", packet->dataSize, kEnclConfigHeader);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    // The record is built in a full-size local buffer because the caller may have offered room for
    // the header alone. A buffer of 1000 bytes gets just the 16-byte header, whose lengths are
    // already filled in.
    std::unique_ptr<uint8_t[]> config(new uint8_t[kEnclConfigSize]());
    uint32_t rval = FireEnclConfig(packet->ctrlId, rd16(packet->cmdParam_1b, 0), config.get());
    if (rval != QX_SUCCESS) return rval;
    std::memcpy(packetData(packet), config.get(),
                packet->dataSize < kEnclConfigSize ? kEnclConfigHeader : kEnclConfigSize);
    return QX_SUCCESS;
}

uint32_t SesTypeHeaders(const uint8_t* config, SesTypeHeader* headers, uint32_t max) {
    const uint8_t* h = config + qxcore::SesFirstTypeHeader(config);
    // The header count is read from byte 10 of the page, which is byte 26 of the record, and is
    // cut to the room in the caller's array.
    uint32_t n = qxcore::SesTypeHeaderCount(config, config[kEnclConfigHeader + 10]);
    if (n > max) n = max;
    for (uint32_t i = 0; i < n; ++i, h += 4) {
        headers[i].elementType = h[0];
        headers[i].possibleElements = h[1];
    }
    return n;
}

uint16_t GetEnclSlotCount(uint32_t ctrlId, uint16_t enclDeviceId, const uint8_t* config, uint8_t* hasSlotOffset,
                          uint16_t* slotOffset, uint16_t* pdIdList, uint32_t maxIds, const uint8_t* pdList) {
    *hasSlotOffset = 0;
    *slotOffset = 0xFFFF;
    // The offset outputs are reset before anything can fail, so they are defined on every return.
    // An unknown device or a failed page read answers 0.
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    QX_IT_PD_INFO_S* e = slot != nullptr ? FindPdById(slot, enclDeviceId) : nullptr;
    if (e == nullptr) {
        QXLOG(kLogError, "GetPdInfoByDeviceId failed for deviceId 0x%x", enclDeviceId);
        return 0;
    }
    uint8_t encl[kEnclosurePageSize];
    uint32_t rval = sasEnclosurePage0(ctrlId, e->enclIndex, encl);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "GetSASEnclosurePage0 failed for deviceId 0x%x with rval 0x%x", enclDeviceId, rval);
        return 0;
    }
    uint16_t count = rd16(encl, 24);
    // The low four bits of the flags word select how slots are counted. Methods 0, 2, 3 and 5 take
    // the page's count as it is, method 1 walks the additional element status, and the rest go on
    // to the configuration record. The id list and the offset are filled by method 1 alone.
    uint8_t method = rd16(encl, 20) & 0x0F;
    QXLOG(kLogInfo, "pSasEnclPg0->Flags is 0x%x, slotCount is 0x%x\n", rd16(encl, 20), count);
    switch (method) {
        case 0:
        case 2:
        case 3:
        case 5:
            return count;
        case 1:
            return additionalStatusSlots(ctrlId, enclDeviceId, count, hasSlotOffset, slotOffset, pdIdList, maxIds,
                                         pdList);
        default:
            break;
    }
    // Declared outside the block so that a record read here outlives it; config points into this
    // buffer until the function returns.
    std::unique_ptr<uint8_t[]> own;
    if (config == nullptr) {
        own.reset(new uint8_t[kEnclConfigSize]());
        rval = FireEnclConfig(ctrlId, enclDeviceId, own.get());
        if (rval != QX_SUCCESS) {
            QXLOG(kLogError, "FireEnclConfig failed with rval 0x%x", rval);
            return count;
        }
        config = own.get();
    }
    SesTypeHeader headers[256];
    uint32_t n = SesTypeHeaders(config, headers, 256);
    for (uint32_t i = 0; i < n; ++i)
        if (headers[i].elementType == kElementArraySlot) {
            QXLOG(kLogInfo, "overwritten slotCount using SES page 0 = 0x%x", headers[i].possibleElements);
            // The first array device slot header decides. Without one, the count from the SAS
            // enclosure page stands.
            return headers[i].possibleElements;
        }
    return count;
}

}  // namespace qxit
