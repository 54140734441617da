// Enclosure helpers of IT-family adapters: the fixed and extended enclosure lists, the uniform
// enclosure entries with partner enclosures dropped, drive counts and unit serial numbers.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/common/ITBytes.h"
#include "commands/common/ITUtils.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"
#include "output/CtMessage.h"

namespace {

const uint8_t kCmdEnclList = 5;
const uint8_t kCmdScsiPassThru = 0;
const uint32_t kPassThruHead = 64;
const int kStatusInvalidCtrl = 0x800A;
const uint32_t kFixedEntries = 32;
const uint32_t kFixedEntrySize = 144;
// Works out to 138760 bytes: a header of 8 and 256 entries of 542.
const uint32_t kMaxExtendedListSize = 8 + 256 * (30 + 2 * 256);

using namespace itbytes;

// One entry of either list form, read in place.
struct ListEntry {
    // Points into the list buffer and owns nothing, so that buffer must outlive the entry.
    uint8_t* at;
    bool extended;
    uint16_t deviceId() const { return rd16(at, extended ? 6 : 0); }
    // Writes the mark into the list itself and leaves the entry in its vector, so indexes stay
    // valid during the partner search; later passes skip id 0xFFFF.
    void drop() { wr16(at, extended ? 6 : 0, 0xFFFF); }
    uint8_t connector() const { return at[extended ? 20 : 13]; }
    uint8_t level() const { return at[extended ? 19 : 12]; }
};

// The entries of a list, each within the list's bytes.
std::vector<ListEntry> entriesOf(uint8_t* list, uint32_t size, bool extended) {
    std::vector<ListEntry> entries;
    if (!extended) {
        uint32_t count = rd32(list, 0);
        // The fixed form has room for 32 entries, so a larger count is cut before pointers are
        // made.
        if (count > kFixedEntries) count = kFixedEntries;
        for (uint32_t i = 0; i < count; ++i) entries.push_back({list + 8 + kFixedEntrySize * i, false});
        return entries;
    }
    uint32_t count = rd32(list, 4);
    // The size stated in the header is trusted no further than the buffer really reaches.
    uint32_t end = rd32(list, 0) < size ? rd32(list, 0) : size;
    uint32_t at = 8;
    // An entry is used only when its fields (up to the drive count at 28) lie inside the list.
    for (uint32_t i = 0; i < count && at + 30 <= end; ++i) {
        uint32_t length = rd32(list, at);
        entries.push_back({list + at, true});
        // An entry shorter than its own fields ends the walk; a length of 0 would otherwise give
        // the same entry again and again.
        if (length < 30) break;
        at += length;
    }
    return entries;
}

// Where each field of an enclosure entry comes from: offset and width in the entry, in a
// fixed-form entry (no source: -1) and in an extended-form entry.
const struct {
    // In the row {2, 2, 3, 1, 8, 2} the two-byte field at 2 is read from one byte at 3 of a fixed
    // entry, or from two bytes at 8 of an extended one.
    uint8_t at, width;
    int8_t fixedAt;
    uint8_t fixedWidth;
    int8_t extAt;
    uint8_t extWidth;
} kEntryFields[] = {
    {0, 2, 0, 2, 6, 2},    {2, 2, 3, 1, 8, 2},    {5, 1, 4, 1, 11, 1},   {6, 1, 5, 1, 12, 1},   {7, 1, 6, 1, 13, 1},
    {8, 1, 7, 1, 14, 1},   {9, 1, 8, 1, 15, 1},   {10, 1, 9, 1, 16, 1},  {11, 1, 10, 1, 17, 1}, {12, 1, 11, 1, 18, 1},
    {13, 1, 12, 1, 19, 1}, {14, 1, 13, 1, 20, 1}, {15, 1, -1, 0, 21, 1}, {18, 2, 15, 1, 28, 2},
};

// Copies by raw offset into the struct, so the layout of EnclListEntry and the table kEntryFields
// must change together. The struct is cleared first, which leaves a field without a source at 0,
// as with offset 15 for a fixed entry.
void fill(EnclListEntry* out, const ListEntry& e) {
    std::memset(out, 0, sizeof(*out));
    uint8_t* to = reinterpret_cast<uint8_t*>(out);
    for (const auto& f : kEntryFields) {
        const int from = e.extended ? f.extAt : f.fixedAt;
        if (from < 0) continue;
        const uint8_t width = e.extended ? f.extWidth : f.fixedWidth;
        const uint16_t value = width == 2 ? rd16(e.at, from) : e.at[from];
        // A one-byte source is widened to fill a two-byte field; no row of the table narrows a
        // two-byte source.
        if (f.width == 2)
            wr16(to, f.at, value);
        else
            to[f.at] = static_cast<uint8_t>(value);
    }
}

}  // namespace

// Adds to *count without resetting it, so the caller must set it to 0 first. A failed list request
// gives -1 instead of the adapter's status.
int ITUtils::getEnclDriveCount(uint8_t type, uint32_t ctrlId, uint64_t enclDeviceId, uint64_t* count) {
    debugLog(3, "Entering ITUtils::getEnclDriveCount");
    std::unique_ptr<uint8_t[]> list(new uint8_t[kPdListSize]());
    if (GetPdList(type, ctrlId, list.get()) != 0) return -1;
    uint32_t n = rd32(list.get(), 4);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* e = list.get() + 8 + 24 * i;
        // An entry counts when its type byte is 0 or 1 and the enclosure id at offset 2 matches.
        if ((e[6] == 0 || e[6] == 1) && rd16(e, 2) == enclDeviceId) ++*count;
    }
    debugLog(3, "Exiting ITUtils::getEnclDriveCount");
    return 0;
}

// The list must have room for kEnclListSize bytes. The last argument of send is 0 for this fixed
// form and 1 for the extended one. An invalid controller is reported to the user and its status
// still returned.
int ITUtils::GetEnclListFunc(uint8_t type, uint8_t* list, uint32_t ctrlId) {
    debugLog(3, "Entering ITUtils::GetEnclListFunc");
    std::memset(list, 0, kEnclListSize);
    int status = send(type, QX_CMDTYPE_CONTROLLER, kCmdEnclList, ctrlId, list, kEnclListSize, 0);
    if (status == kStatusInvalidCtrl) printMessage(1, "Invalid controller ID");
    if (status == 0) debugLog(3, "Exiting ITUtils::GetEnclListFunc");
    return status;
}

// Asks first with a small buffer, whose header tells the full size at 0 and the entry count at 4,
// and asks again with a buffer of that size if needed. The out and size parameters are set
// together, on success only, with size being that of the buffer.
int ITUtils::GetEnclListExtended(uint8_t type, std::unique_ptr<uint8_t[]>* out, uint32_t* size, uint32_t ctrlId) {
    debugLog(3, "Entering ITUtils::GetEnclListExtended");
    std::unique_ptr<uint8_t[]> first(new uint8_t[kEnclListExtEmpty]());
    int status = send(type, QX_CMDTYPE_CONTROLLER, kCmdEnclList, ctrlId, first.get(), kEnclListExtEmpty, 1);
    if (status != 0) return status;
    const uint32_t total = rd32(first.get(), 0);
    // A list longer than the first answer is asked for again whole, whatever its count.
    if (rd32(first.get(), 4) <= 1 && total <= kEnclListExtEmpty) {
        *out = std::move(first);
        *size = kEnclListExtEmpty;
        debugLog(3, "Exiting ITUtils::GetEnclListExtended");
        return 0;
    }
    // 256 enclosures of 256 slots each at the most; a larger size is no list.
    if (total < kEnclListExtEmpty || total > kMaxExtendedListSize) return -1;
    std::unique_ptr<uint8_t[]> whole(new uint8_t[total]());
    // The repeated request carries the buffer's size in its first word.
    wr32(whole.get(), 0, total);
    status = send(type, QX_CMDTYPE_CONTROLLER, kCmdEnclList, ctrlId, whole.get(), total, 1);
    if (status != 0) return status;
    *out = std::move(whole);
    *size = total;
    debugLog(3, "Exiting ITUtils::GetEnclListExtended");
    return 0;
}

// Fetches whichever list form the controller supports, optionally drops one enclosure of each
// partner pair, and converts what remains into uniform entries. The caller owns the array. On
// failure count is 0 and out is untouched, and with removePartner set a single failed enclosure
// record fails the whole call.
int GetCLIEnclListFunc(uint8_t type, uint32_t ctrlId, std::unique_ptr<EnclListEntry[]>* out, uint32_t* count,
                       uint8_t removePartner) {
    debugLog(3, "Entering GetCLIEnclListFunc removePartner=%d", removePartner);
    *count = 0;
    std::unique_ptr<uint8_t[]> ctrlInfo(new uint8_t[ITUtils::kCtrlInfoSize]());
    int status = ITUtils::getQxCtrlInfo(type, ctrlId, ctrlInfo.get());
    if (status != 0) return status;
    const bool extended = (ctrlInfo[1959] & 0x10) != 0;
    const bool partnersKnown = (ctrlInfo[1507] & 0x01) != 0;
    std::unique_ptr<uint8_t[]> list;
    uint32_t size = ITUtils::kEnclListSize;
    if (extended) {
        status = ITUtils::GetEnclListExtended(type, &list, &size, ctrlId);
    } else {
        list.reset(new uint8_t[ITUtils::kEnclListSize]());
        status = ITUtils::GetEnclListFunc(type, list.get(), ctrlId);
    }
    if (status != 0) return status;
    // The entries point into list, so list must live on until the array has been filled.
    std::vector<ListEntry> entries = entriesOf(list.get(), size, extended);
    if (removePartner != 0) {
        for (size_t i = 0; i < entries.size(); ++i) {
            ListEntry& e = entries[i];
            debugLog(3, "GetCLIEnclListFunc processing eDevID=%d connIdx=%d pos=%d", e.deviceId(), e.connector(),
                     e.level());
            if (e.deviceId() == 0xFFFF) {
                debugLog(3, "skipping enclID=%d Continuing.. ", e.deviceId());
                continue;
            }
            uint8_t record[ITUtils::kPdInfoSize] = {0};
            status = ITUtils::getPdInfo(type, ctrlId, e.deviceId(), record, 1);
            if (status != 0) {
                if (extended) debugLog(3, "failed getting pdinfo, Exiting GetCLIEnclListFunc retCode=%d", status);
                return status;
            }
            const uint16_t partner = rd16(record, 366);
            if (partner == 0xFFFF || !partnersKnown) continue;
            // The search covers later entries only, so two enclosures that name each other are
            // settled when the first is reached.
            for (size_t j = i + 1; j < entries.size(); ++j) {
                ListEntry& other = entries[j];
                if (other.deviceId() != partner) continue;
                ListEntry* dropped = nullptr;
                // On one connector the higher device id goes; on different connectors the higher
                // connector goes, whatever the ids. Enclosure 60 on connector 0 thus stays, and
                // its partner 50 on connector 1 is dropped.
                if (e.connector() == other.connector())
                    dropped = other.deviceId() > e.deviceId() ? &other : &e;
                else
                    dropped = other.connector() > e.connector() ? &other : &e;
                debugLog(3, "Removing partner enclID=%d ", dropped->deviceId());
                dropped->drop();
                break;
            }
        }
    }
    uint32_t remaining = 0;
    for (const ListEntry& e : entries)
        if (e.deviceId() != 0xFFFF) ++remaining;
    // The extra element gives a valid zeroed array even when no enclosure remains; it is not
    // included in count.
    std::unique_ptr<EnclListEntry[]> array(new EnclListEntry[remaining + 1]());
    uint32_t n = 0;
    for (const ListEntry& e : entries)
        if (e.deviceId() != 0xFFFF) fill(&array[n++], e);
    *out = std::move(array);
    *count = n;
    debugLog(3, "Exiting GetCLIEnclListFunc enclCount=%d", n);
    return 0;
}

// Asks for INQUIRY page 0x00, the list of supported pages, before requesting the serial number
// page 0x80. Without that page it returns -1 and sends no second command. Serial is set only on
// success and keeps padding sent by the device.
int ITUtils::getEnclSerialNum(uint32_t ctrlId, uint8_t type, uint16_t deviceId, std::string* serial) {
    debugLog(4, "Enter ITUtils::getEnclSerialNum  Expander Id=%d ", deviceId);
    static const uint8_t supported[6] = {0x12, 0x01, 0x00, 0, 32, 0};
    std::unique_ptr<uint8_t[]> block = ITUtils::passThruBlock(deviceId, 1, 0, QX_DIR_FROM_DEVICE, 6, supported, 6, 32);
    int status = sendDeviceRead(type, kCmdScsiPassThru, ctrlId, block.get(), kPassThruHead + 32);
    debugLog(4, "ITUtils::getEnclSerialNum  isDrivePageSupported retCode = %d", status);
    if (status != 0) return status;
    const uint8_t* data = block.get() + kPassThruHead;
    bool pageSupported = false;
    // Page codes start at byte 4 and byte 3 tells how many there are; the second bound keeps the
    // scan inside the 32 bytes requested.
    for (uint32_t i = 4; i < 4u + data[3] && i < 32; ++i)
        if (data[i] == 0x80) pageSupported = true;
    debugLog(4, "ITUtils::getEnclSerialNum  pageSupported= %d", pageSupported ? 1 : 0);
    if (!pageSupported) return -1;
    static const uint8_t unitSerial[6] = {0x12, 0x01, 0x80, 0, 252, 0};
    block = ITUtils::passThruBlock(deviceId, 1, 0, QX_DIR_FROM_DEVICE, 10, unitSerial, 6, 256);
    status = sendDeviceRead(type, kCmdScsiPassThru, ctrlId, block.get(), kPassThruHead + 256);
    debugLog(4, "Exit ITUtils::getEnclSerialNum\tunitSerialNum retCode = %d", status);
    if (status != 0) return status;
    // The first block was freed when block was reassigned, so data must be pointed at the new one.
    data = block.get() + kPassThruHead;
    // Cut to 252 because the serial starts after a 4-byte page header: 4 + 252 is the whole
    // 256-byte data area.
    const uint32_t length = data[3] < 252 ? data[3] : 252;
    serial->assign(reinterpret_cast<const char*>(data + 4), length);
    return 0;
}
