// The fill of the IT-family libraries' replies, by packet.
#include "access/ItReplyFill.h"

#include <cstring>

#include "firmware/ScsiAnswer.h"

namespace {

const uint32_t kOpSasConfigPage = 0x07040000;
const uint32_t kOpMfgExtPage = 0x01400100;
const uint32_t kPageRecordHead = 31;
const uint8_t kPageExtended = 15;
const uint32_t kPageHead = 4, kExtendedPageHead = 8;
const uint32_t kScsiHead = 64;
const uint32_t kListHead = 8, kDriveEntry = 24;
// An extended enclosure entry holds its fields up to the drive count at 28.
const uint32_t kEnclosureEntryMin = 30;
enum : uint8_t { kCmdPdList = 4, kCmdEnclList = 5 };

uint8_t* addressed(uint32_t address) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address)); }

uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

bool isRead(uint8_t action) { return action == 1 || action == 5 || action == 6; }

// The bytes an extended enclosure list counts, at most `capacity`: its head and the entries its
// count gives, each as long as it says; an entry whose length field lies beyond `filled` counts
// up to that field.
uint32_t enclosureListNeeded(const uint8_t* list, uint32_t filled, uint32_t capacity) {
    const uint32_t count = le32(list + 4);
    uint64_t at = kListHead;
    for (uint32_t i = 0; i < count && at < capacity; ++i) {
        if (at + 4 > filled) return static_cast<uint32_t>(at + 4 < capacity ? at + 4 : capacity);
        const uint32_t length = le32(list + at);
        // An entry too short for its own fields is no entry: the list needs more than it holds.
        if (length < kEnclosureEntryMin) return capacity;
        at += length;
    }
    return static_cast<uint32_t>(at < capacity ? at : capacity);
}

}  // namespace

ItReplyCheck::ItReplyCheck(const QxLibCmdParam* packet, bool parameterAt16) {
    if (packet == nullptr) return;
    const QxLibCmdParam& p = *packet;
    uint8_t* block = addressed(p.pData);
    if (block == nullptr) return;
    if (p.cmdType == QX_CMDTYPE_PASSTHRU && p.cmd == QX_DCMD && p.dataSize >= sizeof(QX_DCMD_INPUT_S)) {
        QX_DCMD_INPUT_S input;
        std::memcpy(&input, block, sizeof(input));
        uint8_t* record = addressed(input.pData);
        if ((input.opcode != kOpSasConfigPage && input.opcode != kOpMfgExtPage) || record == nullptr ||
            input.dataLength <= kPageRecordHead)
            return;
        if (!isRead(record[0])) return;
        data = record;
        original.assign(record, record + input.dataLength);
        extended = (record[23] & 0x0F) == kPageExtended;
        const uint32_t room = input.dataLength - kPageRecordHead;
        if (room < (extended ? kExtendedPageHead : kPageHead)) return;
        // The record asks for its length field's words, cut to its room; a length of 0 asks for
        // as much of the page as fits, whatever the page's length: a bound, not judged.
        const uint32_t words = extended ? le16(record + 4) : record[21];
        if (words == 0) return;
        need = 4ull * words < room ? 4 * words : room;
        kind = Kind::Page;
        return;
    }
    if (p.cmdType == QX_CMDTYPE_PASSTHRU && p.cmd == QX_SCSI_PASSTHRU && p.dataSize >= kScsiHead) {
        QX_SCSI_PASSTHRU_S head;
        std::memcpy(&head, block, sizeof(head));
        if (head.direction != QX_DIR_FROM_DEVICE || head.cdbLength == 0 || head.cdbLength > sizeof(head.cdb)) return;
        asked = head.dataLength < p.dataSize - kScsiHead ? head.dataLength : p.dataSize - kScsiHead;
        kind = Kind::ScsiRead;
        data = block;
        original.assign(block, block + kScsiHead + asked);
        return;
    }
    const uint8_t parameter = parameterAt16 ? p.cmdParam_1b[8] : p.cmdParam_1b[0];
    const bool driveList = p.cmdType == QX_CMDTYPE_CONTROLLER && p.cmd == kCmdPdList;
    const bool enclosureList = p.cmdType == QX_CMDTYPE_CONTROLLER && p.cmd == kCmdEnclList && parameter == 1;
    if ((!driveList && !enclosureList) || p.dataSize < kListHead) return;
    kind = driveList ? Kind::DriveList : Kind::EnclosureList;
    capacity = p.dataSize;
    data = block;
    original.assign(block, block + capacity);
}

bool ItReplyCheck::filled() const {
    switch (kind) {
        case Kind::None:
            return true;
        case Kind::Page: {
            const uint8_t* page = data + kPageRecordHead;
            const uint32_t length = 4 * (extended ? le16(page + 4) : page[1]);
            return length >= need;
        }
        case Kind::ScsiRead:
            return !scsiBlockShort(data, asked);
        case Kind::DriveList: {
            // An empty list is not written at all.
            const uint64_t count = le32(data + 4);
            if (count == 0) return true;
            const uint64_t wanted = kListHead + kDriveEntry * count;
            const uint32_t size = le32(data);
            const uint32_t filled = size < capacity ? size : capacity;
            return filled >= (wanted < capacity ? wanted : capacity);
        }
        case Kind::EnclosureList: {
            const uint32_t size = le32(data);
            const uint32_t filled = size < capacity ? size : capacity;
            return filled >= kListHead && filled >= enclosureListNeeded(data, filled, capacity);
        }
    }
    return true;
}

bool ItReplyCheck::pageRead(uint8_t* type, uint8_t* number) const {
    if (kind != Kind::Page) return false;
    *type = extended ? original[6] : original[23] & 0x0F;
    *number = original[22];
    return true;
}

void ItReplyCheck::restore() const {
    if (data != nullptr && !original.empty()) std::memcpy(data, original.data(), original.size());
}

const char* ItReplyCheck::name() const {
    switch (kind) {
        case Kind::Page:
            return "page";
        case Kind::ScsiRead:
            return "SCSI read";
        case Kind::DriveList:
            return "drive list";
        case Kind::EnclosureList:
            return "enclosure list";
        case Kind::None:
            break;
    }
    return "packet";
}
