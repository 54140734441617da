// The simulated drives' answers to pass-through commands, from each drive's state: identity
// texts, size and block size, temperature, power-on hours, write cache, a small sector image
// ("sectors": LBA -> hexadecimal text) and a self-test that runs for a number of sense polls.
#include "platform/simfw/DriveIo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/FwStatus.h"
#include "firmware/PdInfo.h"
#include "platform/simfw/DriveDownload.h"
#include "platform/simfw/Model.h"
#include "platform/simfw/SesPages.h"

namespace simfw {

namespace {

// The status fail() returns once it has filled the sense data. The NVMe handlers return it on its
// own, leaving io.sense and io.check as they were.
const uint32_t kDeviceError = VX_STAT_SCSI_DONE_WITH_ERROR;

// What each command handler works on, held by reference for one command only. A handler that
// alters the drive's state tells the host so itself, through markChanged() or markMoved().
struct Device {
    simhost::SimHost& host;
    json& ctrl;
    json& drive;
    DeviceIo& io;
};

bool isSata(const json& drive) { return textOf(drive, "interface") == "SATA"; }
// The "slots" member alone makes a device an enclosure. It picks the command table in driveScsi(),
// the page builder in vpdPage() and the device type and product text in inquiry().
bool isEnclosure(const json& device) { return simcore::hasMember(device, "slots"); }

uint16_t blockSizeOf(const json& drive) { return static_cast<uint16_t>(num(drive, "blockSize", 512)); }

// Fixed-format sense data.
uint32_t fail(DeviceIo& io, uint8_t key, uint8_t asc, uint8_t ascq = 0) {
    // Cleared first so that nothing of an earlier failure stays in the bytes not set here. 0x70 is
    // a current error in fixed format, and byte 7 counts the 10 bytes that follow it, which makes
    // 18 in all.
    std::memset(io.sense, 0, sizeof(io.sense));
    io.sense[0] = 0x70;
    io.sense[2] = key;
    io.sense[7] = 10;
    io.sense[12] = asc;
    io.sense[13] = ascq;
    io.check = true;
    io.returned = 0;
    return kDeviceError;
}

// Illegal request, invalid operation code (05/20). Some handlers also use it for a field or a
// buffer length they do not take; others answer 05/24, invalid field in the command.
uint32_t illegal(DeviceIo& io) { return fail(io, 0x05, 0x20); }

// Copies the reply, cut at the data length.
uint32_t answer(DeviceIo& io, const std::vector<uint8_t>& reply) {
    // A reply longer than the buffer is no error: a 512-byte page asked for with 96 bytes gives 96
    // and a good status. The count is set even when there is no buffer to copy to.
    uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(reply.size()), io.length);
    if (io.data != nullptr && n != 0) std::memcpy(io.data, reply.data(), n);
    io.returned = n;
    return VX_STAT_OK;
}

// Left-aligned text padded with spaces, as SCSI identity fields need. A longer value is cut and no
// terminator is written. The caller must see that offset + size lies within the buffer, as nothing
// here enlarges it.
void putText(std::vector<uint8_t>& at, size_t offset, const std::string& value, size_t size) {
    std::fill(at.begin() + offset, at.begin() + offset + size, ' ');
    std::memcpy(at.data() + offset, value.data(), std::min(value.size(), size));
}

// Most significant byte first, for SCSI fields: 568 in two bytes becomes 02 38. Bytes of the value
// above `size` are dropped, and `size` must not exceed 8, the width of the value.
void putBe(std::vector<uint8_t>& at, size_t offset, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) at[offset + i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}

// Least significant byte first, for ATA and NVMe fields: 0x1E81 in two bytes becomes 81 1E. Here
// too `size` is at most 8.
void putLe(std::vector<uint8_t>& at, size_t offset, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) at[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// ATA texts: two characters per word, the first in the high byte.
void putAta(std::vector<uint8_t>& at, size_t offset, const std::string& value, size_t size) {
    // Padded to the full field before the swap, so that a text of odd length pairs its last
    // character with a space. "AB12" is stored as "BA21". Sizes must be even, or the last byte is
    // left unwritten.
    std::string padded = value.substr(0, size);
    padded.resize(size, ' ');
    for (size_t i = 0; i + 1 < size; i += 2) {
        at[offset + i] = static_cast<uint8_t>(padded[i + 1]);
        at[offset + i + 1] = static_cast<uint8_t>(padded[i]);
    }
}

// Sixteen upper-case digits.
std::string hexOf(uint64_t v) {
    // Filled from the right, four bits at a time, so leading zeros stay and the width is fixed.
    // Page 0x83 relies on this for a name of constant length.
    static const char digits[] = "0123456789ABCDEF";
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) hex[static_cast<size_t>(i)] = digits[v & 15];
    return hex;
}

// ---- phy counters ----

// Clears the values of the drive's counter list and counts the reset in `counter`.
void resetPhyCounters(Device& d, const char* list, const char* counter) {
    // Only members an entry already has are zeroed, so one loop serves both lists: "phyEvents"
    // entries carry "value", "phyCounters" entries the other four. The reset is counted even when
    // the drive has no such list.
    if (d.drive.contains(list) && d.drive[list].is_array())
        for (json& e : d.drive[list])
            for (const char* member : {"value", "invalidDwords", "disparity", "lossOfSync", "resetProblems"})
                if (e.contains(member)) e[member] = 0;
    d.drive[counter] = num(d.drive, counter) + 1;
    d.host.markChanged();
}

// "phyEvents": [{"id", "value", "length" (bytes, even, at most 14), "vendor"}] as the SATA phy
// event counters log; entries that do not fit the 512 bytes are left out.
std::vector<uint8_t> phyEventLog(const json& drive) {
    std::vector<uint8_t> log(512, 0);
    log[0] = 0x01;
    size_t at = 4;
    for (const json& e : memberOf(drive, "phyEvents")) {
        // A length of 7 becomes 6 and one of 20 becomes 14. It has to be even because the entry's
        // word gives it in 16-bit units.
        const size_t length = std::min<uint64_t>(num(e, "length", 4), 14) & ~1ull;
        // The last 2 keeps room for a zero word behind the entry, which ends the list for the
        // reader. The first entry that does not fit ends the walk, so a shorter one after it is
        // left out too.
        if (at + 2 + length + 2 > log.size()) break;
        // Bits 0-11 hold the identifier, bits 12-14 the length in words and bit 15 the vendor
        // mark: identifier 0x00A with 4 bytes gives 0x200A.
        const uint16_t word = static_cast<uint16_t>((num(e, "id") & 0x0FFF) | ((length / 2) << 12) |
                                                    (num(e, "vendor") != 0 ? 0x8000 : 0));
        putLe(log, at, word, 2);
        // At most 8 bytes are written, the width of the value; a longer entry keeps zeros in its
        // upper bytes, since the log starts out zeroed.
        putLe(log, at + 2, num(e, "value"), std::min<size_t>(length, 8));
        at += 2 + length;
    }
    return log;
}

// "phyCounters": one {"invalidDwords", "disparity", "lossOfSync", "resetProblems"} per phy of the
// first port of the protocol-specific port page.
void sasPortPage(const json& drive, std::vector<uint8_t>& page) {
    const json& phys = memberOf(drive, "phyCounters");
    // As many 48-byte phy descriptors as fit behind the 12 bytes of page and port head. The
    // 512-byte page of logSense() takes (512 - 12) / 48 = 10; further phys are left out.
    const size_t count = std::min<size_t>(phys.is_array() ? phys.size() : 0, (page.size() - 12) / 48);
    page[0] = 0x18;
    // The page length leaves out its own 4-byte head: 8 bytes of port parameter plus 48 for each
    // phy, so 56 for one phy.
    putBe(page, 2, 8 + 48 * count, 2);
    page[7] = static_cast<uint8_t>(4 + 48 * count);
    page[8] = 0x06;  // SAS protocol
    page[11] = static_cast<uint8_t>(count);
    for (size_t k = 0; k < count; ++k) {
        // Phy 0 starts at byte 12 and phy 1 at 60. Each descriptor has a 4-byte head whose length
        // byte, 44, counts the rest, and its four error counters fill the last 16 bytes.
        const size_t at = 12 + 48 * k;
        page[at + 1] = static_cast<uint8_t>(k);
        page[at + 3] = 44;
        putBe(page, at + 32, num(phys[k], "invalidDwords"), 4);
        putBe(page, at + 36, num(phys[k], "disparity"), 4);
        putBe(page, at + 40, num(phys[k], "lossOfSync"), 4);
        putBe(page, at + 44, num(phys[k], "resetProblems"), 4);
    }
}

// ---- ATA ----

std::vector<uint8_t> identifyData(const json& drive) {
    // Offsets are in bytes, twice the ATA word number: the serial number at words 10-19, the
    // firmware at 23-26, the model at 27-46. The ATA information page 0x89 embeds the same 512
    // bytes.
    std::vector<uint8_t> id(512, 0);
    putAta(id, 20, text(drive, "serialNumber"), 20);
    putAta(id, 46, text(drive, "firmware"), 8);
    putAta(id, 54, text(drive, "model"), 40);
    putLe(id, 200, num(drive, "sizeBlocks"), 8);  // words 100-103
    id[98 * 2] = 0x00;
    if (text(drive, "media") == "SSD") putLe(id, 217 * 2, 1, 2);  // nominal rotation rate: solid state
    return id;
}

// Attribute entries are 12 bytes each and start at byte 2, so the power-on hours lie at 2 and the
// temperature at 14. The reading itself is the 6-byte raw value; both normalised values are fixed
// at 100. A drive without a temperature reports 30.
std::vector<uint8_t> smartData(const json& drive) {
    std::vector<uint8_t> smart(512, 0);
    smart[0] = 0x10;
    struct Attribute {
        uint8_t id;
        uint64_t raw;
    } attributes[] = {{9, num(drive, "powerOnHours", 0)}, {194, num(drive, "temperature", 30)}};
    size_t at = 2;
    for (const Attribute& a : attributes) {
        smart[at] = a.id;
        smart[at + 3] = 100;
        smart[at + 4] = 100;
        putLe(smart, at + 5, a.raw, 6);
        at += 12;
    }
    return smart;
}

// SCT actions the drive knows: the diagnostic identify and the block information.
const uint16_t kSctDiagIdentify = 0xC002, kSctBlockInfo = 0xC03B;

// WRITE LOG to the SCT command log: the drive keeps the command for the next data read.
uint32_t sctCommand(Device& d) {
    // The SCT command is itself the 512 bytes of data sent to the drive, so a missing or short
    // buffer, or a transfer not marked as direction 1, is refused before any byte is read.
    if (d.io.data == nullptr || d.io.length < 512 || d.io.direction != 1) return fail(d.io, 0x05, 0x24);
    const uint8_t* c = d.io.data;
    uint16_t action = static_cast<uint16_t>(c[0] | (c[1] << 8));
    if (action != kSctDiagIdentify && action != kSctBlockInfo) return fail(d.io, 0x0B, 0x00);
    // The fields are little-endian words: bytes 3B C0 give action 0xC03B. The block number takes
    // 11 bits, the low three of byte 5 above byte 4. A new command replaces the one kept before.
    d.drive["sct"] = {{"action", action}, {"function", c[2] | (c[3] << 8)}, {"block", c[4] | ((c[5] & 0x07) << 8)}};
    d.host.markChanged();
    d.io.returned = 0;
    return VX_STAT_OK;
}

// READ LOG of the SCT data log: the answer to the kept command.
uint32_t sctData(Device& d) {
    // sctCommand() must have run first; without a kept command the read is aborted (0x0B). The
    // command is not used up, so reading again answers it again.
    if (!d.drive.contains("sct") || !d.drive["sct"].is_object()) return fail(d.io, 0x0B, 0x00);
    const json& sct = d.drive["sct"];
    std::vector<uint8_t> r(1024, 0);
    if (num(sct, "action") == kSctDiagIdentify) {
        putText(r, 0, text(d.drive, "sctDiag"), 64);
    } else {
        // A named object rather than a temporary, because `info` may refer to it for the rest of
        // this block.
        const json none = json::object();
        const json& info = d.drive.contains("sctBlock") && d.drive["sctBlock"].is_object() ? d.drive["sctBlock"] : none;
        if (num(sct, "function") == 0) {
            r[2] = static_cast<uint8_t>(num(info, "kind"));
            r[3] = static_cast<uint8_t>(num(info, "state"));
        } else if (info.contains("map") && info["map"].is_object()) {
            for (auto it = info["map"].begin(); it != info["map"].end(); ++it) {
                // Keys are byte offsets in the reply. Base 0 lets them be written either way,
                // "0x20" or "32", but a leading zero means octal: "010" is byte 8. Values that are
                // not unsigned numbers are skipped.
                unsigned long at = std::strtoul(it.key().c_str(), nullptr, 0);
                if (at + 1 < r.size() && it.value().is_number_unsigned()) putLe(r, at, it.value().get<uint64_t>(), 2);
            }
        }
    }
    return answer(d.io, r);
}

// The feature selects the SMART operation: 0xD0 reads the data, 0xD1 the thresholds (all zero
// here), 0xD5 reads a log and 0xD6 writes one. An SCT exchange is a write to log 0xE0, which keeps
// the command, then a read of log 0xE1, which answers it.
uint32_t smartCommand(Device& d, uint8_t features, uint8_t lbaLow) {
    switch (features) {
        case 0xD0:
            return answer(d.io, smartData(d.drive));
        case 0xD1:
            return answer(d.io, std::vector<uint8_t>(512, 0));
        case 0xD5:
            if (lbaLow == 0xE0) return answer(d.io, std::vector<uint8_t>(512, 0));  // SCT status: no error
            if (lbaLow == 0xE1) return sctData(d);
            return fail(d.io, 0x05, 0x24);
        case 0xD6:
            if (lbaLow == 0xE0) return sctCommand(d);
            return fail(d.io, 0x05, 0x24);
        default:
            return fail(d.io, 0x05, 0x24);
    }
}

// Shared by driveAta() and ataPassThrough(), which find the three registers at different offsets
// and pass them on as plain bytes.
uint32_t ataCommand(Device& d, uint8_t command, uint8_t features, uint8_t lbaLow) {
    switch (command) {
        case 0xEC:
            return answer(d.io, identifyData(d.drive));
        case 0xB0:
            return smartCommand(d, features, lbaLow);
        case 0x2F:  // READ LOG EXT: the phy event counters log; feature bit 0 resets the counters
            if (lbaLow != 0x11) return fail(d.io, 0x05, 0x24);
            {
                // Built before the reset, so a read that also resets still returns the counts as
                // they stood.
                std::vector<uint8_t> log = phyEventLog(d.drive);
                if (features & 0x01) resetPhyCounters(d, "phyEvents", "phyEventResets");
                return answer(d.io, log);
            }
        default:
            return fail(d.io, 0x05, 0x20);
    }
}

// ---- SCSI ----

// An enclosure's pages: the serial number when it has one; an OEM programme enclosure ("fru")
// also the ASCII information page 0x01 and the vendor page 0xC3.
std::vector<uint8_t> enclosurePage(const json& e, uint8_t code, bool* known) {
    // Always 256 bytes whatever the page holds; byte 3 tells the reader how much of it counts. An
    // unknown code still returns this buffer, so the caller must look at *known before using it.
    std::vector<uint8_t> page(256, 0);
    page[1] = code;
    bool fru = e.contains("fru") && e["fru"].is_object();
    std::string serial = text(e, "serialNumber");
    *known = true;
    if (code == 0x00) {
        // Codes go in ascending order, under the same conditions as the branches below. A page
        // added to one has to be added to the other, or the list and the answers disagree.
        std::vector<uint8_t> pages = {0x00};
        if (fru) pages.push_back(0x01);
        if (!serial.empty()) pages.push_back(0x80);
        if (fru) pages.push_back(0xC3);
        page[3] = static_cast<uint8_t>(pages.size());
        std::copy(pages.begin(), pages.end(), page.begin() + 4);
    } else if (code == 0x80 && !serial.empty()) {
        // As much of the serial number as the page holds after its head.
        page[3] = static_cast<uint8_t>(std::min<size_t>(serial.size(), page.size() - 4));
        std::memcpy(page.data() + 4, serial.data(), page[3]);
    } else if (code == 0x01 && fru) {
        // 24 bytes after the 4-byte head end at byte 28, just where the 6-character serial number
        // at byte 22 ends.
        page[3] = 24;
        putText(page, 4, text(e["fru"], "partNumber"), 8);
        putText(page, 22, text(e["fru"], "esmSerial"), 6);
    } else if (code == 0xC3 && fru) {
        page[3] = 4;
        putText(page, 4, text(e["fru"], "zoning"), 4);
    } else {
        *known = false;
    }
    return page;
}

// Both enclosures and drives come through here. applyDriveDetail() calls it as well and copies the
// first 128 bytes of page 0x83, so that page must not become shorter than that.
std::vector<uint8_t> vpdPage(const json& drive, uint8_t code, bool* known) {
    if (isEnclosure(drive)) return enclosurePage(drive, code, known);
    *known = true;
    std::vector<uint8_t> page(256, 0);
    page[1] = code;
    bool sata = isSata(drive);
    switch (code) {
        case 0x00: {
            std::vector<uint8_t> pages = {0x00, 0x80, 0x83, 0xB1};
            // Position 3 is in front of 0xB1, which keeps the list ascending: 00 80 83 89 B1 for
            // SATA, and 00 80 83 B1 C0 for the others.
            if (sata) pages.insert(pages.begin() + 3, 0x89);
            if (!sata) pages.push_back(0xC0);
            page[3] = static_cast<uint8_t>(pages.size());
            std::copy(pages.begin(), pages.end(), page.begin() + 4);
            break;
        }
        case 0x80: {
            std::string serial = text(drive, "serialNumber");
            page[3] = static_cast<uint8_t>(std::min<size_t>(serial.size(), 251));
            std::memcpy(page.data() + 4, serial.data(), page[3]);
            break;
        }
        case 0x83: {
            // Two designators carry the same address: 12 bytes in binary, then 4 + 20 bytes as the
            // text "naa." and 16 digits. They end at byte 40, so the page length is 36.
            uint64_t wwn = num(drive, "sasAddress");
            size_t at = 4;
            page[at + 0] = 0x01;  // binary
            page[at + 1] = 0x03;  // NAA
            page[at + 3] = 8;
            putBe(page, at + 4, wwn, 8);
            at += 12;
            std::string name = "naa." + hexOf(wwn);
            page[at + 0] = 0x03;  // UTF-8
            page[at + 1] = 0x08;  // SCSI name string
            page[at + 3] = static_cast<uint8_t>(name.size());
            std::memcpy(page.data() + at + 4, name.data(), name.size());
            at += 4 + name.size();
            page[3] = static_cast<uint8_t>(at - 4);
            break;
        }
        case 0x89: {
            if (!sata) {
                *known = false;
                break;
            }
            // The usual 256 bytes are too few: a 60-byte head and 512 bytes of identify data make
            // 572. The length, 568, needs two bytes. assign() also wipes the page code, hence it
            // is set again.
            page.assign(572, 0);
            page[1] = 0x89;
            putBe(page, 2, 568, 2);
            putText(page, 8, "ATA", 8);
            std::vector<uint8_t> id = identifyData(drive);
            std::copy(id.begin(), id.end(), page.begin() + 60);
            break;
        }
        case 0xB1:
            page[3] = 0x3C;
            // The medium rotation rate: 1 means a non-rotating medium, and anything but "SSD"
            // reports 7200 revolutions a minute.
            putBe(page, 4, textOf(drive, "media") == "SSD" ? 1 : 7200, 2);
            break;
        case 0xC0: {
            if (sata) {
                *known = false;
                break;
            }
            page[3] = 8;
            putText(page, 4, text(drive, "firmwareRelease"), 8);
            break;
        }
        default:
            *known = false;
    }
    return page;
}

uint32_t inquiry(Device& d) {
    const uint8_t* cdb = d.io.command;
    if (cdb[1] & 0x01) {
        bool known = false;
        std::vector<uint8_t> page = vpdPage(d.drive, cdb[2], &known);
        if (!known) return fail(d.io, 0x05, 0x24);
        return answer(d.io, page);
    }
    // An OEM programme drive's FRU text ("fru") lies in the vendor-specific bytes 114-125.
    std::string fru = text(d.drive, "fru");
    // The longer form exists only to reach bytes 114-125. Byte 4 counts what follows it: 91 for 96
    // bytes, 121 for 126.
    std::vector<uint8_t> std(fru.empty() ? 96 : 126, 0);
    std[0] = isEnclosure(d.drive) ? kScsiDevEnclosure : kScsiDevDisk;
    std[2] = 0x06;
    std[3] = 0x02;
    std[4] = static_cast<uint8_t>(std.size() - 5);
    // A SATA drive answers as "ATA", unless a SAS-SATA bridge answers for it with the drive's vendor.
    std::string vendor = text(d.drive, "vendor");
    bool bridged = d.drive.contains("bridge") && d.drive["bridge"].is_object();
    putText(std, 8, isSata(d.drive) && !bridged ? "ATA" : (vendor.empty() ? "SIM" : vendor), 8);
    if (!fru.empty()) putText(std, 114, fru, 12);
    putText(std, 16, isEnclosure(d.drive) ? text(d.drive, "product") : text(d.drive, "model"), 16);
    putText(std, 32, text(d.drive, "firmware"), 4);
    putText(std, 36, text(d.drive, "serialNumber"), 20);
    return answer(d.io, std);
}

uint32_t readCapacity(Device& d) {
    uint64_t blocks = num(d.drive, "sizeBlocks");
    uint16_t block = blockSizeOf(d.drive);
    if (d.io.command[0] == 0x25) {
        std::vector<uint8_t> r(8, 0);
        // The field is the last block address, not the count, so an empty drive is kept at 0
        // rather than wrapping round. A drive too large for 32 bits answers 0xFFFFFFFF, which
        // tells the host to use the 16-byte command.
        putBe(r, 0, blocks == 0 ? 0 : std::min<uint64_t>(blocks - 1, 0xFFFFFFFF), 4);
        putBe(r, 4, block, 4);
        return answer(d.io, r);
    }
    // Opcode 0x9E covers several services; only 0x10, READ CAPACITY (16), is answered.
    if ((d.io.command[1] & 0x1F) != 0x10) return illegal(d.io);
    std::vector<uint8_t> r(32, 0);
    putBe(r, 0, blocks == 0 ? 0 : blocks - 1, 8);
    putBe(r, 8, block, 4);
    // The number of logical blocks in a physical one, as a power of two: 3 on a 512-byte drive
    // means 4096-byte physical sectors.
    r[13] = static_cast<uint8_t>(num(d.drive, "blockExponent") & 0x0F);
    return answer(d.io, r);
}

uint32_t logSense(Device& d) {
    uint8_t code = d.io.command[2] & 0x3F;
    std::vector<uint8_t> page(512, 0);
    page[0] = code;
    switch (code) {
        case 0x00: {
            const uint8_t pages[] = {0x00, 0x0D, 0x10, 0x18, 0x2F};
            page[3] = sizeof(pages);
            std::memcpy(page.data() + 4, pages, sizeof(pages));
            break;
        }
        case 0x0D:
            // Two 6-byte parameters: the current temperature at byte 4 and the reference
            // temperature, 60 degrees, at byte 10.
            page[3] = 12;
            page[7] = 2;
            page[9] = static_cast<uint8_t>(num(d.drive, "temperature", 0));
            page[11] = 0x01;  // reference temperature parameter
            page[15] = 60;
            break;
        case 0x10:
            // The newest self-test result: a background short test without error.
            page[3] = 20;
            page[5] = 0x01;
            page[7] = 0x10;
            page[8] = 0x20;
            putBe(page, 10, num(d.drive, "powerOnHours", 0), 2);
            break;
        case 0x18:
            // Without "phyCounters" the page still names a SAS port, but one with no phy
            // descriptors, so the length is just the 8 bytes of the port parameter.
            if (d.drive.contains("phyCounters")) {
                sasPortPage(d.drive, page);
                break;
            }
            page[3] = 8;
            page[5] = 0x01;
            page[7] = 4;
            page[8] = 0x06;  // SAS protocol
            break;
        case 0x2F:
            page[3] = 8;
            page[7] = 4;
            page[10] = static_cast<uint8_t>(num(d.drive, "temperature", 0));
            break;
        case 0x35: {
            if (!d.drive.contains("bridge")) return fail(d.io, 0x05, 0x24);
            const json& b = d.drive["bridge"];
            putText(page, 126, text(b, "firmware"), 12);
            putText(page, 138, text(b, "bootloader"), 12);
            putText(page, 150, text(b, "config"), 8);
            break;
        }
        default:
            return fail(d.io, 0x05, 0x24);
    }
    return answer(d.io, page);
}

uint32_t modeSense(Device& d) {
    // Only the caching page is known. The reply is a 4-byte head with no block descriptor, then
    // the 20-byte page; byte 0 does not count itself, hence 23. Bit 2 of byte 6 is the write cache
    // enable, off unless "writeCache" is a true boolean.
    if ((d.io.command[2] & 0x3F) != 0x08) return fail(d.io, 0x05, 0x24);
    std::vector<uint8_t> r(36, 0);
    r[0] = 23;
    r[4] = 0x08;
    r[5] = 0x12;
    bool cache =
        d.drive.contains("writeCache") && d.drive["writeCache"].is_boolean() && d.drive["writeCache"].get<bool>();
    r[6] = cache ? 0x04 : 0x00;
    return answer(d.io, r);
}

// A background short self-test: in progress for the number of sense polls the drive names.
uint32_t sendDiagnostic(Device& d) {
    // The top three bits of byte 1 hold the self-test code, and 1 is the background short test. It
    // returns at once; requestSense() then counts the test down.
    if ((d.io.command[1] >> 5) != 1) return illegal(d.io);
    d.drive["selfTestPolls"] = num(d.drive, "selfTestLength", 1);
    d.host.markChanged();
    d.io.returned = 0;
    return VX_STAT_OK;
}

uint32_t requestSense(Device& d) {
    std::vector<uint8_t> r(18, 0);
    r[0] = 0x70;
    r[7] = 10;
    uint64_t polls = num(d.drive, "selfTestPolls", 0);
    // With "selfTestLength" 3, three polls answer not ready, self-test in progress (02/04/09), and
    // the fourth answers no sense. The command itself succeeds each time: the sense travels as
    // reply data, not in io.sense.
    if (polls != 0) {
        r[2] = 0x02;
        r[12] = 0x04;
        r[13] = 0x09;
        d.drive["selfTestPolls"] = polls - 1;
        d.host.markMoved();
    }
    return answer(d.io, r);
}

uint32_t read10(Device& d) {
    const uint8_t* cdb = d.io.command;
    uint32_t lba = (static_cast<uint32_t>(cdb[2]) << 24) | (cdb[3] << 16) | (cdb[4] << 8) | cdb[5];
    uint32_t count = (cdb[7] << 8) | cdb[8];
    uint16_t block = blockSizeOf(d.drive);
    // Added in 64 bits, since a start near 0xFFFFFFFF plus the count would wrap in 32 and pass the
    // check.
    if (static_cast<uint64_t>(lba) + count > num(d.drive, "sizeBlocks")) return fail(d.io, 0x05, 0x21);
    // Unlike the other replies, a read is refused rather than cut when the buffer cannot hold all
    // of it.
    if (static_cast<uint64_t>(count) * block > d.io.length) return illegal(d.io);
    std::vector<uint8_t> data(static_cast<size_t>(count) * block, 0);
    // The image is sparse: a sector without an entry reads as zeros. Keys are decimal block
    // addresses, so block 0x10 is found under "16".
    const json* sectors = d.drive.contains("sectors") && d.drive["sectors"].is_object() ? &d.drive["sectors"] : nullptr;
    for (uint32_t i = 0; sectors != nullptr && i < count; ++i) {
        std::string key = std::to_string(lba + i);
        if (!sectors->contains(key) || !(*sectors)[key].is_string()) continue;
        const std::string hex = (*sectors)[key].get<std::string>();
        // Two digits make a byte. Text shorter than the block leaves zeros behind it, an odd last
        // digit is dropped and digits past the block size are ignored.
        for (size_t b = 0; b + 1 < hex.size() && b / 2 < block; b += 2)
            data[static_cast<size_t>(i) * block + b / 2] =
                static_cast<uint8_t>(std::stoul(hex.substr(b, 2), nullptr, 16));
    }
    return answer(d.io, data);
}

uint32_t ataPassThrough(Device& d) {
    if (!isSata(d.drive)) return illegal(d.io);
    const uint8_t* cdb = d.io.command;
    // The microcode download, ATA command 0x92, has to be caught before the general call below, as
    // ataCommand() does not know it. It is taken only from the 12-byte form.
    if (cdb[0] == 0xA1 && d.io.commandLength >= 12 && cdb[9] == 0x92)
        return ataDownloadMicrocode(d.host, d.ctrl, d.drive, d.io);
    if (cdb[0] == 0xA1) return ataCommand(d, cdb[9], cdb[3], cdb[5]);
    // The 16-byte form has its registers elsewhere: command at 14, features at 4 and LBA low at 8,
    // against 9, 3 and 5 in the 12-byte form.
    return ataCommand(d, cdb[14], cdb[4], cdb[8]);
}

// The parameter-code-reset bit clears the SAS phy counters.
uint32_t logSelect(Device& d) {
    // Any LOG SELECT succeeds; without the reset bit it changes nothing.
    d.io.returned = 0;
    if (d.io.command[1] & 0x02) resetPhyCounters(d, "phyCounters", "logSelectResets");
    return VX_STAT_OK;
}

// READ DEFECT DATA (10): the list header of the primary (bit 4 of byte 2) or grown (bit 3) list in
// physical-sector form. "defects": {"primary": n, "grown": n, "fails": true refuses the command}.
uint32_t readDefect(Device& d) {
    const uint8_t* cdb = d.io.command;
    const json& defects = memberOf(d.drive, "defects");
    if (defects.is_object() && defects.contains("fails")) return fail(d.io, 0x05, 0x20);
    bool primary = (cdb[2] & 0x10) != 0, grown = (cdb[2] & 0x08) != 0;
    // Exactly one of the two lists must be asked for, and only format 5, physical sector, is
    // given.
    if (primary == grown || (cdb[2] & 0x07) != 0x05) return fail(d.io, 0x05, 0x24);
    uint64_t count = num(defects, primary ? "primary" : "grown");
    std::vector<uint8_t> r(4, 0);
    r[1] = cdb[2] & 0x1F;
    // A defect takes 8 bytes in this format, so 3 defects give a length of 24. The cap is the
    // largest multiple of 8 that two bytes hold. No descriptors follow the header.
    putBe(r, 2, std::min<uint64_t>(count * 8, 0xFFF8), 2);
    return answer(d.io, r);
}

uint32_t microcode(Device& d) { return writeBuffer(d.host, d.ctrl, d.drive, d.io); }

struct ScsiRow {
    uint8_t opcode;
    uint32_t (*handler)(Device&);
};

// The SCSI commands of a drive. Opcodes with two forms share a handler, which tells them apart by
// byte 0 again: 0x25 and 0x9E, 0x85 and 0xA1.
const ScsiRow scsiRows[] = {
    {0x03, requestSense},   {0x12, inquiry},    {0x1A, modeSense}, {0x1D, sendDiagnostic}, {0x25, readCapacity},
    {0x28, read10},         {0x4C, logSelect},  {0x4D, logSense},  {0x85, ataPassThrough}, {0x9E, readCapacity},
    {0xA1, ataPassThrough}, {0x37, readDefect}, {0x3B, microcode},
};

// RECEIVE DIAGNOSTIC RESULTS of an enclosure services device: the page cut at the allocation length.
uint32_t receiveDiagnostic(Device& d) {
    const uint8_t* cdb = d.io.command;
    if (d.io.commandLength < 6) return illegal(d.io);
    bool known = false;
    // Byte 2 counts as a page code only when bit 0 of byte 1 says so; otherwise page 0 is meant.
    // The controller's drives go along as well as the enclosure.
    std::vector<uint8_t> page = sesPage(d.drive, (cdb[1] & 0x01) ? cdb[2] : 0x00, &known, &memberOf(d.ctrl, "drives"));
    if (!known) return fail(d.io, 0x05, 0x24);
    size_t allocation = (static_cast<size_t>(cdb[3]) << 8) | cdb[4];
    if (page.size() > allocation) page.resize(allocation);
    return answer(d.io, page);
}

// Enclosure devices answer INQUIRY and the SES pages.
const ScsiRow enclosureRows[] = {{0x12, inquiry}, {0x1C, receiveDiagnostic}, {0x3B, microcode}};

// The table's size comes from its type, so a new row needs no count changed. An opcode without a
// row is refused as illegal.
template <size_t N>
uint32_t dispatch(const ScsiRow (&rows)[N], Device& d) {
    for (const ScsiRow& row : rows)
        if (row.opcode == d.io.command[0]) return row.handler(d);
    return illegal(d.io);
}

// ---- NVMe ----

uint32_t nvmeIdentify(Device& d) {
    const uint8_t* c = d.io.command;
    std::vector<uint8_t> r(4096, 0);
    // Byte 40 is the low byte of command dword 10 and says what to identify: 1 the controller, 0 a
    // namespace.
    if (c[40] == 0x01) {
        putLe(r, 0, 0x1E81, 2);
        putText(r, 4, text(d.drive, "serialNumber"), 20);
        putText(r, 24, text(d.drive, "model"), 40);
        putText(r, 64, text(d.drive, "firmware"), 8);
        putLe(r, 516, 1, 4);  // one namespace
    } else if (c[40] == 0x00) {
        uint64_t blocks = num(d.drive, "sizeBlocks");
        putLe(r, 0, blocks, 8);
        putLe(r, 8, blocks, 8);
        putLe(r, 16, blocks, 8);
        uint16_t block = blockSizeOf(d.drive);
        // The block size goes out as a power of two: 512 gives 9 and 4096 gives 12. A size between
        // two powers is rounded up.
        uint8_t shift = 0;
        while ((1u << shift) < block) ++shift;
        r[128 + 2] = shift;
    } else {
        return kDeviceError;
    }
    return answer(d.io, r);
}

uint32_t nvmeLogPage(Device& d) {
    uint8_t id = d.io.command[40];
    std::vector<uint8_t> r(4096, 0);
    if (id == 0x01) {
        // Error information: one entry per error the drive reports, newest first.
        uint64_t errors = num(d.drive, "nvmeErrors", 0);
        // Entries are 64 bytes, so 64 fit in the page. With 3 errors their counts read 3, 2, 1,
        // and the zeros after them mark unused entries.
        for (uint64_t i = 0; i < errors && (i + 1) * 64 <= r.size(); ++i) putLe(r, i * 64, errors - i, 8);
    } else if (id == 0x02) {
        // NVMe gives this temperature in kelvins, so 30 degrees Celsius becomes 303.
        putLe(r, 1, num(d.drive, "temperature", 30) + 273, 2);
        putLe(r, 128, num(d.drive, "powerOnHours", 0), 8);
    } else {
        return kDeviceError;
    }
    return answer(d.io, r);
}

struct NvmeRow {
    uint8_t opcode;
    uint32_t (*handler)(Device&);
};

const NvmeRow nvmeRows[] = {{0x02, nvmeLogPage}, {0x06, nvmeIdentify}};

}  // namespace

uint32_t driveScsi(simhost::SimHost& host, json& ctrl, json& drive, DeviceIo& io) {
    if (io.command == nullptr || io.commandLength == 0) return illegal(io);
    Device d{host, ctrl, drive, io};
    return isEnclosure(drive) ? dispatch(enclosureRows, d) : dispatch(scsiRows, d);
}

uint32_t driveAta(simhost::SimHost& host, json& ctrl, json& drive, DeviceIo& io) {
    // Refused with sense data like a SCSI command, so the caller finds the reason in io.sense.
    if (!isSata(drive) || io.command == nullptr || io.commandLength < 13) return fail(io, 0x05, 0x20);
    Device d{host, ctrl, drive, io};
    // Register FIS: command at 2, features at 3, LBA low at 4.
    return ataCommand(d, io.command[2], io.command[3], io.command[4]);
}

uint32_t driveNvme(simhost::SimHost& host, json& ctrl, json& drive, DeviceIo& io) {
    // An NVMe submission entry is 64 bytes; requiring all of them lets the handlers read byte 40
    // freely.
    if (text(drive, "interface") != "NVMe" || io.command == nullptr || io.commandLength < 64) return kDeviceError;
    Device d{host, ctrl, drive, io};
    for (const NvmeRow& row : nvmeRows)
        if (row.opcode == io.command[0]) return row.handler(d);
    return kDeviceError;
}

// Completes a record that is already partly filled: piFlags is added to and linkSpeed is read, so
// both must be set before the call. `reads` must come from the same drive, which may not change
// meanwhile.
void applyDriveDetail(const json& drive, const DriveInfoReads& reads, void* record) {
    using R = DriveInfoReads;
    _VX_PD_INFO* info = static_cast<_VX_PD_INFO*>(record);
    info->blockExponent = static_cast<uint8_t>(reads.num(R::kBlockExponent) & 0x1F);
    info->nvmeLaneWidth = static_cast<uint8_t>(reads.num(R::kLaneWidth));
    info->eraseFlags = static_cast<uint8_t>(reads.num(R::kEraseFlags));
    info->securityFlags = static_cast<uint16_t>(reads.num(R::kSecurityFlags));
    info->piFlags = static_cast<uint8_t>(info->piFlags | reads.num(R::kPiFlags));
    const std::string& media = reads.text(R::kMedia);
    info->mediaType = media == "SSD" ? 1 : (media == "flash" ? 2 : 0);
    // Having the member, whatever its value, makes the drive dual-ported. Without a passive link
    // speed of its own the second path takes that of the first.
    if (reads.has(R::kSasAddress2)) {
        info->pathCount = 2;
        info->sasAddr[1] = reads.num(R::kSasAddress2);
        info->connectorIndex[1] = 0;
        info->pathFlags = static_cast<uint8_t>(0x80 | reads.num(R::kPassivePaths));
        info->passiveLinkSpeed = static_cast<uint8_t>(reads.num(R::kPassiveLinkSpeed, info->linkSpeed));
    }
    // The device identification page as the drive reports it.
    bool known = false;
    std::vector<uint8_t> page = vpdPage(drive, 0x83, &known);
    // The 256-byte page is split over two fields of 64 bytes each. For an enclosure, which does
    // not know page 0x83, only the page code is set and the rest is zero.
    std::memcpy(info->vpd83, page.data(), 64);
    std::memcpy(info->vpd83Ext, page.data() + 64, 64);
    const json* bridge = reads.value(R::kBridge);
    if (bridge != nullptr && bridge->is_object()) {
        const json& b = *bridge;
        info->bridgePresent = 1;
        // Behind a bridge the host sees a SAS device, so this replaces whatever interface type the
        // record had.
        info->deviceInterfaceType = kPdIfSas;
        std::string v = text(b, "vendor"), p = text(b, "product"), r = text(b, "revision");
        // Spaces first, then as much text as fits: the fields are fixed in width and have no
        // terminator.
        std::memset(info->bridgeVendor, ' ', 8);
        std::memset(info->bridgeProductId, ' ', 8);
        std::memset(info->bridgeRevision, ' ', 4);
        std::memcpy(info->bridgeVendor, v.data(), std::min<size_t>(v.size(), 8));
        std::memcpy(info->bridgeProductId, p.data(), std::min<size_t>(p.size(), 8));
        std::memcpy(info->bridgeRevision, r.data(), std::min<size_t>(r.size(), 4));
    }
}

}  // namespace simfw
