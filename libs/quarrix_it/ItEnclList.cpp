// Enclosure lists: each enclosure device of the device list with its type, level, connector,
// SES element counts and the devices in its slots.
#include "libs/quarrix_it/ItEnclList.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItEnclPages.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItPdInfo.h"
#include "libs/quarrix_it/ItState.h"

namespace qxit {

namespace {

// Builds two forms of a controller's enclosure list, one of fixed size and one of variable length,
// and picks between them by a packet parameter. Both start from a device list read into a local
// buffer, and both join cached device data, SAS configuration pages and SES pages into an entry
// per enclosure. The fixed form writes straight into the caller's record. The extended form sizes
// its buffer in a first pass, fills it in a second and copies it out last. An enclosure that the
// device cache does not hold is left out of either list.
const uint8_t kExtSasDevice = 0x12;
const uint8_t kExtSasEnclosure = 0x15;
// These form bits are ORed with a 16-bit handle to make a page address: handle 0x0009 becomes
// 0x20000009 for a device page.
const uint32_t kFormEnclosureHandle = 0x10000000;
const uint32_t kFormDeviceHandle = 0x20000000;
const uint32_t kDevicePageSize = 56;
const uint32_t kEnclosurePageSize = 40;
const uint32_t kPdListBytes = 6152;
const uint8_t kSesEnclosureStatus = 0x02;
// Lies outside the range 0 to 7 that connectorIndex answers for a match.
const uint8_t kNoConnector = 0xFF;

// Reads one page whole; empty on failure (the status is answered).
uint32_t readPage(uint32_t ctrlId, uint8_t pageType, uint8_t extType, uint8_t number, uint32_t address,
                  uint32_t initialSize, std::vector<uint8_t>* out) {
    // The page buffer belongs to this function once ReadPage returns, so it is copied into the
    // vector and freed on success and failure alike. The vector has the length that was read,
    // which may be below the size asked for, so callers check size() before using an offset.
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
    uint32_t rval =
        ReadPage(ctrlId, pageType, extType, number, address, kActionReadCurrent, &buffer, initialSize, &length);
    out->clear();
    if (rval == QX_SUCCESS && buffer != nullptr) out->assign(buffer, buffer + length);
    std::free(buffer);
    return rval;
}

uint32_t deviceList(uint32_t ctrlId, uint8_t* list) {
    std::memset(list, 0, kPdListBytes);
    QxLibCmdParam p = makeLibPacket(kController, 4, ctrlId, list, kPdListBytes);
    uint32_t rval = GetPDListIT(&p);
    // The count is clamped in the buffer itself, so later loops that take it through listCount
    // stay within kMaxPd entries.
    uint32_t count = rd32(list, 4);
    if (count > kMaxPd) wr32(list, 4, kMaxPd);
    return rval;
}

uint32_t listCount(const uint8_t* list) { return rd32(list, 4); }
const uint8_t* listEntry(const uint8_t* list, uint32_t i) { return list + kPdListHeader + kPdListEntry * i; }
// Word 0 of an entry is the device's own id and word 2 the id of its enclosure. An enclosure
// device names itself in both.
bool isEnclosure(const uint8_t* e) { return rd16(e, 0) == rd16(e, 2); }

// The receptacle the enclosure is reached through: its parent's connector name matched against
// the connector entries of manufacturing page 7. fn names the list in the lines.
uint8_t connectorIndex(uint32_t ctrlId, uint16_t devHandle, const char* fn) {
    // Takes two hops through device pages: the enclosure's own page gives the parent handle at
    // byte 20, and the parent's page gives a four-character connector name at byte 48. A failed or
    // short read anywhere gives kNoConnector, so the list is still built without a connector.
    std::vector<uint8_t> own, parent, man7;
    if (readPage(ctrlId, kPageTypeExtended, kExtSasDevice, 0, kFormDeviceHandle | devHandle, kDevicePageSize, &own) !=
            QX_SUCCESS ||
        own.size() < kDevicePageSize)
        return kNoConnector;
    uint16_t parentHandle = rd16(own.data(), 20);
    if (readPage(ctrlId, kPageTypeExtended, kExtSasDevice, 0, kFormDeviceHandle | parentHandle, kDevicePageSize,
                 &parent) != QX_SUCCESS ||
        parent.size() < kDevicePageSize)
        return kNoConnector;
    // Byte 32 holds the number of entries and the entries start at byte 36, so a page below 36
    // bytes cannot be searched.
    if (readPage(ctrlId, 9, 0, 7, 0, 64, &man7) != QX_SUCCESS || man7.size() < 36) return kNoConnector;
    const uint8_t* name = parent.data() + 48;
    uint32_t phys = man7[32];
    // The entry count comes from the page, so the second condition also requires the whole 28-byte
    // entry to lie within the bytes read. A 64-byte page holds exactly one entry, as 36 + 28 = 64.
    for (uint32_t c = 0; c < phys && 36 + 28 * (c + 1) <= man7.size(); ++c) {
        const uint8_t* entry = man7.data() + 36 + 28 * c;
        const uint8_t* connector = entry + 4;
        // A blank name or an unused entry must not match, so the first character has to be present
        // on both sides and equal.
        if (connector[0] == 0 || name[0] == ' ' || connector[0] != name[0]) continue;
        bool match = true;
        for (int i = 1; i < 4; ++i) {
            // The page pads names with zero bytes and the device page with spaces. Either one ends
            // the comparison with the characters matched so far, so "C0" followed by zeros matches
            // "C0" followed by spaces.
            if (connector[i] == 0 || name[i] == ' ') break;
            if (connector[i] != name[i]) {
                match = false;
                break;
            }
        }
        if (!match) continue;
        uint8_t receptacle = entry[21];
        // Receptacles are numbered from 1 and the answer from 0, so receptacle 3 gives 2. The
        // first matching name decides: a receptacle outside 1 to 8 ends the search instead of
        // trying later entries.
        if (receptacle >= 1 && receptacle <= 8) return static_cast<uint8_t>(receptacle - 1);
        QXLOG_AS(fn, kLogWarn, "RceptacalID Invalid! 0x%x", receptacle);
        return kNoConnector;
    }
    return kNoConnector;
}

uint8_t enclosureType(uint32_t ctrlId, const QX_IT_PD_INFO_S& e, const uint8_t* listEntry, const char* fn) {
    // The cached management kind settles the type when it is 1 or 2. Any other kind is logged and
    // then tried against the inquiry data, and the type stays 0 if that does not match either.
    uint8_t type = 0;
    if (e.enclMgmtKind == 1)
        type = 2;
    else if (e.enclMgmtKind == 2)
        type = 3;
    else
        QXLOG_AS(fn, kLogError, "Unknown Enclosure Type 0x%x", e.enclMgmtKind);
    if (type != 0) return type;
    uint8_t inquiry[96];
    // The buffer is not initialised, so the inquiry status has to be tested first; the
    // short-circuit keeps its bytes from being read after a failure.
    if (FireSCSIInquiry(ctrlId, e.targetId, sizeof(inquiry), inquiry, 0) == QX_SUCCESS && listEntry[6] == 3 &&
        inquiry[44] == 'S' && inquiry[45] == 'A' && inquiry[46] == 'F')
        type = 1;
    return type;
}

// Counts of power supplies, fans, temperature sensors, alarms and controller electronics; the
// other types are logged for the extended list.
void sesCounts(const uint8_t* config, uint8_t* counts5, bool logOthers) {
    // The counts are the possible elements of each type header, not the number installed. A type
    // without a header leaves its byte as the caller set it, which is why callers pass a zeroed
    // part of the entry.
    SesTypeHeader headers[256];
    uint32_t n = SesTypeHeaders(config, headers, 256);
    for (uint32_t i = 0; i < n; ++i) {
        switch (headers[i].elementType) {
            case 2:
                counts5[0] = headers[i].possibleElements;
                break;
            case 3:
                counts5[1] = headers[i].possibleElements;
                break;
            case 4:
                counts5[2] = headers[i].possibleElements;
                break;
            case 6:
                counts5[3] = headers[i].possibleElements;
                break;
            case 7:
                counts5[4] = headers[i].possibleElements;
                break;
            default:
                if (logOthers)
                    QXLOG_AS("GetEnclListFuncExt", kLogInfo, "default case [pTypeDscrptHdr->elmtType] 0x%x",
                             headers[i].elementType);
                break;
        }
    }
}

}  // namespace

uint32_t GetEnclListFunc(uint32_t ctrlId, uint8_t* list) {
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    if (slot == nullptr) {
        QXLOG(kLogError, "Invalid ctrlID: 0x%x", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    if (list == nullptr) {
        QXLOG(kLogError, "No Enclosure List provided");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    // The whole fixed record is cleared without knowing the caller's buffer size, so the buffer
    // must hold kEnclListSize bytes: 8 + 32 * 144 = 4616.
    std::memset(list, 0, kEnclListSize);
    std::unique_ptr<uint8_t[]> pdList(new uint8_t[kPdListBytes]());
    uint32_t rval = deviceList(ctrlId, pdList.get());
    if (rval != QX_SUCCESS) return rval;
    std::unique_ptr<uint8_t[]> config(new uint8_t[kEnclConfigSize]());
    std::unique_ptr<uint8_t[]> status(new uint8_t[kSesPageSize]());
    for (uint32_t i = 0; i < listCount(pdList.get()); ++i) {
        const uint8_t* d = listEntry(pdList.get(), i);
        if (!isEnclosure(d)) continue;
        uint16_t enclId = rd16(d, 0);
        // The count in the record doubles as the index of the next free entry. It is raised at the
        // end of the loop body, so an enclosure that is skipped or fails midway is not counted.
        uint32_t k = rd32(list, 0);
        // The record has room for 32 enclosures.
        if (k >= kMaxEnclosures) {
            QXLOG(kLogError, "Enclosure 0x%x beyond the list's 0x%x entries", enclId, kMaxEnclosures);
            break;
        }
        const QX_IT_PD_INFO_S* cached = FindPdById(slot, enclId);
        if (cached == nullptr) continue;
        uint8_t* entry = list + kEnclListHeader + kEnclInfoSize * k;
        wr16(entry, 0, enclId);
        entry[13] = kNoConnector;
        entry[10] = enclosureType(ctrlId, *cached, d, __func__);
        std::vector<uint8_t> encl;
        uint32_t e = readPage(ctrlId, kPageTypeExtended, kExtSasEnclosure, 0, kFormEnclosureHandle | cached->enclIndex,
                              kEnclosurePageSize, &encl);
        if (e == QX_SUCCESS && encl.size() > 29)
            entry[12] = encl[29];
        else
            QXLOG(kLogError, "GetSasEnclosurePage0 returned rval: 0x%x", e);
        entry[13] = connectorIndex(ctrlId, cached->devHandle, __func__);
        // An enclosure whose configuration cannot be read still gets an entry, with a slot count
        // of 0 and no devices.
        if (FireEnclConfig(ctrlId, enclId, config.get()) == QX_SUCCESS) {
            sesCounts(config.get(), entry + 4, false);
            uint8_t hasOffset = 0;
            uint16_t offset = 0xFFFF;
            uint16_t slots = GetEnclSlotCount(ctrlId, enclId, config.get(), &hasOffset, &offset, nullptr, 0, nullptr);
            // The entry's slot table has 64 words.
            if (slots > kMaxEnclSlots) {
                QXLOG(kLogError, "Enclosure 0x%x has 0x%x slots, the list keeps 0x%x", enclId, slots, kMaxEnclSlots);
                slots = kMaxEnclSlots;
            }
            entry[3] = static_cast<uint8_t>(slots);
            // Slot numbers may start above 0. The lowest one becomes the base of the slot table,
            // or 0 when the slot count came without an offset.
            uint16_t first = hasOffset ? offset : 0;
            entry[14] = static_cast<uint8_t>(first);
            // 0xFFFF marks a slot without a device. The 64 words after the 16-byte head fill the
            // 144-byte entry exactly.
            for (uint32_t w = 0; w < kMaxEnclSlots; ++w) wr16(entry, 16 + 2 * w, 0xFFFF);
            for (uint32_t j = 0; j < listCount(pdList.get()); ++j) {
                const uint8_t* p = listEntry(pdList.get(), j);
                if (isEnclosure(p) || rd16(p, 2) != enclId) continue;
                // Slots below the base are rejected before the subtraction, which would otherwise
                // give a negative index. The second test keeps the write inside the table.
                if (p[5] < first || p[5] - first >= slots) {
                    QXLOG(kLogError, "Enclosure slot count is outside the pdIn[0-0x%x] range", slots);
                    continue;
                }
                // With a base of 1, a device in slot 5 goes to word 4, at byte 24 of the entry.
                wr16(entry, 16 + 2 * (p[5] - first), rd16(p, 0));
                ++entry[15];
            }
        }
        std::memset(status.get(), 0, kSesPageSize);
        rval = GetEnclosurePages(ctrlId, enclId, kSesEnclosureStatus, kSesPageSize, status.get());
        if (rval != QX_SUCCESS) {
            QXLOG(kLogError, "GetEnclosurePages Failed for page code 0x%x.  Encl Dev Id 0x%x, rval 0x%x",
                  kSesEnclosureStatus, enclId, rval);
            // The half-built entry is wiped before the error is returned. Entries finished
            // earlier, and the count that covers them, stay in the caller's record.
            std::memset(entry, 0, kEnclInfoSize);
            return rval;
        }
        // Bit 0 of byte 1 in the SES enclosure status page is the unrecoverable condition flag.
        entry[9] = status[1] & 0x01;
        wr32(list, 0, k + 1);
    }
    return QX_SUCCESS;
}

uint32_t GetEnclListFuncExt(uint32_t ctrlId, QxLibCmdParam* packet) {
    // The packet and its data pointer must not be null here; GetEnclList checks both before it
    // calls.
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    if (slot == nullptr) {
        QXLOG(kLogError, "pCtrl is NULL, ctrlId 0x%x", ctrlId);
        return QX_ERR_INVALID_CTRL;
    }
    std::unique_ptr<uint8_t[]> pdList(new uint8_t[kPdListBytes]());
    uint32_t rval = deviceList(ctrlId, pdList.get());
    if (rval != QX_SUCCESS) return rval;
    // The sizing pass. It stores the slot count of each enclosure in the device cache, where the
    // second pass picks it up again, and adds up the bytes needed. One enclosure with 24 slots
    // needs 30 + 2 * 24 = 78 bytes, which makes a list of 86 with the header.
    uint32_t reserved = 0;
    uint32_t enclosures = 0;
    for (uint32_t i = 0; i < listCount(pdList.get()); ++i) {
        const uint8_t* d = listEntry(pdList.get(), i);
        if (!isEnclosure(d)) continue;
        QX_IT_PD_INFO_S* cached = FindPdById(slot, rd16(d, 0));
        if (cached == nullptr) continue;
        uint8_t hasOffset = 0;
        uint16_t offset = 0xFFFF;
        uint16_t slots = GetEnclSlotCount(ctrlId, rd16(d, 0), nullptr, &hasOffset, &offset, nullptr, 0, nullptr);
        // A count of 0 also stands for a failed lookup in GetEnclSlotCount, so it ends the whole
        // call instead of giving an entry without slots.
        if (slots == 0) {
            QXLOG(kLogError, "Failed to get the slotCount value for Enclosure");
            return kErrNoSlotCount;
        }
        cached->slotCount = slots;
        reserved += kEnclInfoExtHead + 2u * slots;
        ++enclosures;
    }
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    if (enclosures == 0) {
        // Even an empty list reports a total size of 40 with a count of 0. It is built locally and
        // cut to the caller's size.
        uint8_t empty[kEnclListExtEmpty] = {0};
        wr32(empty, 0, kEnclListExtEmpty);
        std::memcpy(out, empty, packet->dataSize < kEnclListExtEmpty ? packet->dataSize : kEnclListExtEmpty);
        QXLOG(kLogInfo, "No Enclosure : pEnclList->totalSize = 0x%x, pEnclList->count = 0x%x", kEnclListExtEmpty, 0u);
        return QX_SUCCESS;
    }
    uint32_t total = kEnclListHeader + reserved;
    std::unique_ptr<uint8_t[]> built(new uint8_t[total]());
    std::unique_ptr<uint8_t[]> config(new uint8_t[kEnclConfigSize]());
    std::unique_ptr<uint8_t[]> status(new uint8_t[kSesPageSize]());
    uint32_t at = kEnclListHeader;
    uint32_t count = 0;
    for (uint32_t i = 0; i < listCount(pdList.get()); ++i) {
        const uint8_t* d = listEntry(pdList.get(), i);
        if (!isEnclosure(d)) continue;
        uint16_t enclId = rd16(d, 0);
        const QX_IT_PD_INFO_S* cached = FindPdById(slot, enclId);
        if (cached == nullptr) continue;
        uint16_t stored = cached->slotCount;
        // The sizing pass reserved room for the slots it counted; a later answer cannot grow it.
        if (at + kEnclInfoExtHead + 2u * stored > total) break;
        uint8_t* entry = built.get() + at;
        uint32_t size = kEnclInfoExtHead + 2u * stored;
        wr16(entry, 6, enclId);
        wr16(entry, 8, stored);
        entry[20] = kNoConnector;
        entry[17] = enclosureType(ctrlId, *cached, d, __func__);
        entry[19] = cached->enclLevel;
        entry[21] = static_cast<uint8_t>(cached->enclFlags & 0x0F);
        entry[20] = connectorIndex(ctrlId, cached->devHandle, __func__);
        // All reserved words start as unoccupied, so slots that no device claims below read as
        // 0xFFFF.
        for (uint32_t w = 0; w < stored; ++w) wr16(entry, kEnclInfoExtHead + 2 * w, 0xFFFF);
        if (FireEnclConfig(ctrlId, enclId, config.get()) == QX_SUCCESS) {
            sesCounts(config.get(), entry + 11, true);
            uint8_t hasMap = 0;
            uint16_t first = 0xFFFF;
            // Sized by the reserved count and passed with it as the limit, so the callee cannot
            // write past the end. Ids it does not find stay 0xFFFF.
            std::vector<uint16_t> ids(stored, 0xFFFF);
            uint16_t slots =
                GetEnclSlotCount(ctrlId, enclId, config.get(), &hasMap, &first, ids.data(), stored, pdList.get());
            // The second count may differ from the one in the sizing pass. Both the id vector and
            // the room in the entry end at the stored count, so a larger answer is cut.
            if (slots > stored) slots = stored;
            for (uint32_t w = 0; w < slots; ++w) wr16(entry, kEnclInfoExtHead + 2 * w, ids[w]);
            wr16(entry, 8, slots);
            // An entry takes at least 32 bytes, the 30-byte head and one word, even when the
            // second count is 0.
            size = slots == 0 ? 32 : kEnclInfoExtHead + 2u * slots;
            if (hasMap) wr16(entry, 26, first);
            uint16_t found = 0;
            for (uint32_t j = 0; j < listCount(pdList.get()); ++j) {
                const uint8_t* p = listEntry(pdList.get(), j);
                if (isEnclosure(p) || rd16(p, 2) != enclId) continue;
                uint16_t id = rd16(p, 0);
                // With a map, the ids were already placed in the order they were found, and this
                // loop just counts those that the device list confirms. Without one, the device's
                // slot number is itself the index of the word to fill.
                if (hasMap) {
                    for (uint32_t w = 0; w < slots; ++w)
                        if (rd16(entry, kEnclInfoExtHead + 2 * w) == id) {
                            QXLOG(kLogInfo, "index = 0x%x, pdId = 0x%x matches with PD list", w, id);
                            ++found;
                            break;
                        }
                } else if (p[5] < slots) {
                    wr16(entry, kEnclInfoExtHead + 2u * p[5], id);
                    ++found;
                } else {
                    QXLOG(kLogError, "pd id - 0x%x slot number %d is outside the pdIn[0-0x%x] range", id, p[5], slots);
                }
            }
            wr16(entry, 28, found);
        }
        std::memset(status.get(), 0, kSesPageSize);
        rval = GetEnclosurePages(ctrlId, enclId, kSesEnclosureStatus, kSesPageSize, status.get());
        if (rval != QX_SUCCESS) {
            QXLOG(kLogError, "Receive Diagnostic for page code 0x%x failed!!! Encl Dev Id 0x%x, rval 0x%x",
                  kSesEnclosureStatus, enclId, rval);
            // Nothing has been copied to the packet yet, so a failure here leaves the caller's
            // data as it was.
            return rval;
        }
        entry[16] = status[1] & 0x01;
        wr32(entry, 0, size);
        // The offset advances by the same size that the entry carries in its first word, so a
        // reader can step from entry to entry with it.
        at += size;
        ++count;
    }
    wr32(built.get(), 0, at);
    wr32(built.get(), 4, count);
    // The copy is cut to the caller's buffer, but the first word keeps the full size. A caller
    // with 40 bytes for an 86-byte list reads 86 there and can ask again with enough room.
    std::memcpy(out, built.get(), packet->dataSize < at ? packet->dataSize : at);
    QXHexDump(kLogData, "GetEnclList Buffer", out, packet->dataSize < at ? packet->dataSize : at);
    return QX_SUCCESS;
}

uint32_t GetEnclList(QxLibCmdParam* packet) {
    if (packet == nullptr || packet->pData == 0) {
        QXLOG(kLogError, "[pclp] OR [pData] is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    bool extended = packet->cmdParam_1b[0] == 1;
    // The basic list is written at full length without a further size check, so it needs the whole
    // record. The extended one is cut on copying and needs just room for the empty form.
    uint32_t needed = extended ? kEnclListExtEmpty : kEnclListSize;
    if (packet->dataSize < needed) {
        QXLOG(kLogError, "dataSize (0x%x) < 0x%x", packet->dataSize, needed);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    if (extended) return GetEnclListFuncExt(packet->ctrlId, packet);
    return GetEnclListFunc(packet->ctrlId, static_cast<uint8_t*>(packetData(packet)));
}

}  // namespace qxit
