// The support log's drive and logical-drive sections.
#include <cstring>
#include <vector>

#include "access/Controller.h"
#include "access/DcdbMfiDpParams.h"
#include "access/DcmdMbox.h"
#include "access/QuarrixMfiDp.h"
#include "commands/events/AliLogText.h"
#include "commands/events/EventMessages.h"
#include "commands/events/SwAliLogCp.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/LdRecords.h"
#include "mfi/VdIdMfi.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidLevelTable.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"
#include "output/CtMessage.h"

using alilog::fmt;
using alilog::newlines;
using alilog::say;
using alilog::u16;
using alilog::u32;
using alilog::u64;

namespace {

const uint8_t kFrameScsiIo = 4;
const uint8_t kDirRead = 2;
// The list size is an 8-byte head plus 256 entries of 16 bytes: 8 + 256 * 16 = 4104. The two
// record sizes cover every fixed offset read below (up to 409 in a drive record, up to 301 in a
// logical-drive record), so shrinking them would let those reads run past the buffer.
const size_t kPdInfoSize = 512, kLdInfoSize = 384, kLdListSize = 4104;
// The list entries the 4,104-byte LD list holds.
const uint32_t kMaxLdEntries = 256;
// Eight spans of 24 bytes from offset 64 end at 64 + 8 * 24 = 256, where the total size field
// starts. A ninth span would be read out of that size.
const uint32_t kMaxSpans = 8;

struct CodeText {
    uint32_t code;
    const char* text;
};

// Linear search in which the first matching row wins; N is deduced from the array, so a table can
// grow without a separate count. The caller gets a pointer to a literal or its own fallback, never
// a null.
template <size_t N>
const char* textOf(uint32_t code, const CodeText (&rows)[N], const char* otherwise) {
    for (const CodeText& row : rows)
        if (row.code == code) return row.text;
    return otherwise;
}

// Type 0 has no row because PrintPDInfo sends it to its disk branch before any lookup here.
const CodeText kDeviceTypes[] = {{1, "TAPE"}, {3, "PROCESSOR"}, {5, "CDROM"}, {13, "SES ENCLOSURE"}};
// State 0 has no row: PrintPDInfo words it itself, since that text also depends on the spun-down
// byte.
const CodeText kFirmwareStates[] = {{1, "Unconfigured(bad)"}, {2, "Hotspare"},  {0x10, "Offline"},  {0x11, "Failed"},
                                    {0x14, "Rebuild"},        {0x18, "Online"}, {0x20, "Copyback"}, {0x80, "UGShld"},
                                    {0x82, "HSPShld"},        {0x90, "CFShld"}};
const CodeText kSpeeds[] = {{1, "1.5Gb/s"},    {2, "3.0Gb/s"},    {3, "6.0Gb/s"},    {4, "12.0Gb/s"},
                            {0x80, "2.5GT/s"}, {0x81, "5.0GT/s"}, {0x82, "8.0GT/s"}, {0x83, "16.0GT/s"}};
// Looked up by the upper four bits of record byte 189, so 0x20 gives 2 and prints "SAS".
const CodeText kInterfaces[] = {{1, "Parallel SCSI"}, {2, "SAS"}, {3, "SATA"}, {4, "FC"}, {5, "NVMe"}, {6, "AHCI"}};

// Printable inquiry bytes, others as blanks.
std::string inquiryText(const uint8_t* pd, size_t from, size_t to) {
    // The bounds are SCSI inquiry offsets and both are included; the inquiry data starts at record
    // byte 4. A call with 8 and 15 therefore reads record bytes 12 to 19 and returns eight
    // characters. Blanking keeps zero bytes from cutting the text short when it is printed through
    // %s.
    std::string text;
    for (size_t i = from; i <= to; ++i) {
        uint8_t c = pd[4 + i];
        text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : ' ';
    }
    return text;
}

// Full scale is 65535, not 100, and the division truncates: 32768 gives 50, 65534 gives 99, and
// 100 appears only at 65535. Multiplying before dividing is needed, as the reverse order would
// give 0 for all but the full value.
int progress(uint16_t value) { return static_cast<int>(static_cast<uint32_t>(value) * 100 / 65535); }

// The row opens with a newline and ends without one, so rows chain and the caller closes the
// block. The widths are minimums: a longer left value pushes the right column along instead of
// being cut.
std::string gridLine(const char* left, const std::string& leftValue, const char* right, const std::string& rightValue) {
    return fmt("\n%-19s%-25s%-21s%s", left, leftValue.c_str(), right, rightValue.c_str());
}

// Both addresses share one row: the first is padded to 23 digits and the second piece has no
// leading newline.
void pathLine(const uint8_t* pd) {
    if (pd[192] == 0) return;
    // The record holds two path addresses, whatever count it names.
    say(fmt("\n%s %d%s0x%-23llx", "SAS Address", 0, ":     ", static_cast<unsigned long long>(u64(pd, 200))));
    say(fmt("%s %d%s0x%llx", "SAS Address", 1, ":       ", static_cast<unsigned long long>(u64(pd, 208))));
}

}  // namespace

// Prints one row in two pieces, the primary and then the grown defect count, by sending the same
// SCSI command twice. If the primary read fails, both columns show dashes and the grown list is
// not asked for; if just the grown read fails, the primary count stays. Returns -1 when nothing
// could be sent, else the status of the last command sent.
int SwAliLogCp::SCSIReadDefect(CpController* controller, uint16_t deviceId) {
    Controller* ctrl = controller != nullptr ? controller->getController() : nullptr;
    if (QuarrixMfiDp::getInstanceForType(ctrltype::kAnyLibrary) == nullptr || ctrl == nullptr) {
        printMessage(evtmsg::kNoMfiInstance, static_cast<int>(raidcp::ctrlIndex(controller)));
        return -1;
    }
    const std::string none = fmt("\n%-19s%-25s%-21s---", "Primary Defect:", "---", "Grown Defect:");
    // The pass-through frame names an 8-bit target: a larger device id cannot be asked.
    if (deviceId > 0xFF) {
        say(none);
        return -1;
    }
    std::vector<uint8_t> reply(512, 0);
    uint8_t sense[32] = {};
    // READ DEFECT DATA (10). Byte 2 selects the list and the address format: 0x15 is the primary
    // list bit 0x10 plus format 5. Bytes 7 and 8 hold the allocation length, here 4, so just the
    // header with the list's length is requested and not the defects themselves.
    uint8_t cdb[10] = {0x37, 0x00, 0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00};
    DcdbMfiDpParams primary(kFrameScsiIo, static_cast<uint8_t>(deviceId), 0, sizeof(cdb), cdb, 512, reply.data(),
                            kDirRead, sizeof(sense), sense);
    int32_t status = ctrl->execute(primary);
    if (status != 0) {
        say(none);
        return status;
    }
    // Header bytes 2 and 3 hold the defect list's length in bytes, high byte first, and a
    // descriptor in this format takes 8 bytes. A length of 0x0140 is 320 bytes, so 40 defects.
    say(fmt("\n%-19s%-25d", "Primary Defect:", ((reply[2] << 8) | reply[3]) / 8));
    // The primary command has finished, so its buffer can serve again. Clearing it keeps a short
    // second reply from showing the primary count as the grown one.
    std::fill(reply.begin(), reply.end(), 0);
    // 0x0D is the grown list bit 0x08 with the same format 5, so the division by 8 below still
    // holds.
    cdb[2] = 0x0D;
    DcdbMfiDpParams grown(kFrameScsiIo, static_cast<uint8_t>(deviceId), 0, sizeof(cdb), cdb, 512, reply.data(),
                          kDirRead, sizeof(sense), sense);
    status = ctrl->execute(grown);
    if (status != 0)
        say(fmt("%-21s---", "Grown Defect:"));
    else
        say(fmt("%-21s%-25d", "Grown Defect:", ((reply[2] << 8) | reply[3]) / 8));
    return status;
}

// Reads the drive list twice, first into a 32-byte head to learn the count and then at full size,
// and prints a block per drive. A drive whose record can't be read ends the section with that
// status; the drives before it are already printed.
int SwAliLogCp::PrintPDInfo(CpController* controller, uint8_t) {
    uint8_t header[32] = {};
    const DcmdMbox zero(0, 0, 0);
    int32_t status = raidcp::sendDcmd(controller, VX_DCMD_PD_GET_LIST, zero, header, sizeof(header));
    if (status != 0) return status;
    // A count from the device is bounded by what a 16-bit list can describe.
    uint32_t count = std::min<uint32_t>(u32(header, 4), 0xFFFF);
    // An 8-byte head and 24 bytes per drive. With the count capped at 65535 this is at most
    // 1,572,848 bytes, and an empty list still has room for its head.
    std::vector<uint8_t> list(static_cast<size_t>(count) * 24 + 8, 0);
    status = raidcp::sendDcmd(controller, VX_DCMD_PD_GET_LIST, zero, list.data(), static_cast<uint32_t>(list.size()));
    if (status != 0) return status;
    // The count may change between the two requests. The smaller one keeps the loop inside the
    // buffer if drives were added and off the unfilled tail if some went away.
    count = std::min(count, u32(list.data(), 4));
    say("\n" + std::string(30, ' ') + "Device Information\n" + std::string(30, ' ') + std::string(18, '='));
    newlines();
    std::vector<uint8_t> pd(kPdInfoSize);
    for (uint32_t i = 0; i < count; ++i) {
        // An entry starts with the device id; entry 2, for example, lies at 8 + 24 * 2 = 56.
        const uint16_t id = u16(list.data(), 8 + 24 * static_cast<size_t>(i));
        // The buffer is shared by all drives, so it is cleared to keep a short reply from showing
        // the previous drive's values.
        std::fill(pd.begin(), pd.end(), 0);
        status = raidcp::sendDcmd(controller, VX_DCMD_PD_GET_INFO, DcmdMbox(id, 0, 0), pd.data(), kPdInfoSize);
        if (status != 0) return status;
        const uint8_t* p = pd.data();
        say(gridLine("Device Name:", inquiryText(p, 8, 15), "Product Id:", inquiryText(p, 16, 31)));
        say(gridLine("Rev:", inquiryText(p, 32, 35), "Vendor Specific:", inquiryText(p, 36, 55)));
        const uint8_t type = p[165];
        if (type != 0) {
            say(fmt("\n%-19s%-25d%-21s%d\n", "Device ID:", u16(p, 0), "Sequence Number:", u16(p, 2)));
            say(fmt("%-19s%-25d%-21s%d", "Enclosure's ID:", u16(p, 256), "Enclosure index:", p[258]));
            say(fmt("\n%-19s%-25s%-21s%d\n", "Device Type:", textOf(type, kDeviceTypes, "UNKNOWN"),
                    "Path Count:", p[192]));
            pathLine(p);
        } else {
            const uint16_t block = u16(p, 404);
            const uint16_t state = u16(p, 184);
            const char* stateText =
                state == 0 ? (p[358] == 0 ? "Unconfigured(good), Spun Up" : "Unconfigured(good), Spun down")
                           : textOf(state, kFirmwareStates, "Unknown");
            say(gridLine("Device Type:", "DISK", "Device ID:", fmt("%d ", u16(p, 0))));
            pathLine(p);
            say(gridLine("Media Error:", fmt("%d", u32(p, 168)), "Other Error:", fmt("%d", u32(p, 172))));
            say(gridLine("PredictiveFail:", fmt("%d", u32(p, 176)), "Firmware State:", stateText));
            say(gridLine("Speed:", textOf(p[167], kSpeeds, "Unknown"),
                         "DDF State:", textOf(p[189] >> 4, kInterfaces, "Unknown")));
            // The result is dropped on purpose of the layout: a drive that refuses the command
            // shows dashes and still gets its remaining rows. The call stands here because it
            // prints the row between speed and sizes.
            SCSIReadDefect(controller, u16(p, 0));
            say(gridLine(
                "Raw size:", fmt("%lld MB", static_cast<long long>(alilog::sizeMb(u64(p, 232), block))),
                "Non-coerced size:", fmt("%lld MB", static_cast<long long>(alilog::sizeMb(u64(p, 240), block)))));
            say(gridLine("Coerced size:", fmt("%lld MB", static_cast<long long>(alilog::sizeMb(u64(p, 248), block))),
                         "Enclosure index:", fmt("%d ", p[258])));
            say(gridLine("Path Count:", fmt("%d", p[192]), "Slot Number", fmt("%d ", p[259])));
            // Bits 0 to 2 flag the running operations, and bit b has its own pair of 16-bit
            // values: progress at 264 + 4b and elapsed seconds at 266 + 4b. For a clear, b is 2
            // and the pair lies at 272 and 274.
            const uint8_t bits = p[260];
            if (bits & 0x07) {
                say(fmt("\n%-35s :", "Drive Progress Information"));
                const char* labels[] = {"Rebuild in progress", "Patrol Read in progress", "Clear in progress"};
                for (int b = 0; b < 3; ++b)
                    if (bits & (1 << b))
                        say(fmt("%-35s : Progress = %d; Elapsed Seconds = %d\n", labels[b],
                                progress(u16(p, 264 + 4 * b)), u16(p, 266 + 4 * b)));
            }
            if (p[409] & 0x80) say("\nType:              JBOD");
        }
        newlines(2);
    }
    return 0;
}

// The first drive stands for the whole logical drive. A missing manager, a failed lookup, an empty
// list or a null first entry all leave the 512 set at the start.
uint16_t SwAliLogCp::ldBlockSize(uint8_t targetId) {
    ArrayList<PhysicalDevice*> drives(32);
    uint16_t block = 512;
    if (raidManager != nullptr && raidManager->getPdListInLd(&drives, targetId) == 0 && drives.getCount() != 0 &&
        drives.get(0) != nullptr)
        drives.get(0)->getBlockSize(&block);
    return block;
}

int SwAliLogCp::PrintLDDataReduSpaceInfo(CpController*, const uint8_t* ld) {
    const uint64_t size = u64(ld, 256);
    const uint64_t perSpan = ld[36], spans = ld[37];
    // A level without a rule, or a span without a data drive, has none.
    uint64_t redundant = 0;
    // The output counts only when the rule returns true; otherwise it is reset, so the line still
    // appears, with 0.
    if (RaidLevelTable::rule(ld[32], RaidLevelTable::kStoredLevel).redundancyOfSize(size, perSpan, &redundant))
        redundant *= spans;
    else
        redundant = 0;
    say(fmt("\n%s %llu\n", "Total Redundant space(MB)       :",
            static_cast<unsigned long long>(alilog::sizeMb(redundant, ldBlockSize(ld[0])))));
    return 0;
}

// Walks disk groups, their arrays and each array's virtual disks, and lists the drives of every
// array that holds the target id. A logical drive spread over several arrays gets one list per
// array. Finding no match is not an error and returns 0.
int SwAliLogCp::PrintPdInLdInfo(CpController*, uint8_t targetId) {
    if (raidManager == nullptr) return -1;
    // This runs once per logical drive printed. PrintLDInfo has finished with its own virtual disk
    // list before the first call, so no list obtained before a refresh is used after it; keep that
    // order.
    if (raidManager->refresh() != 0) return -1;
    ArrayList<DiskGroup*>* groups = nullptr;
    int32_t status = raidManager->getDiskGroupList(&groups);
    // A null list with status 0 is turned into -1, so the caller doesn't take it for success. The
    // array, virtual disk and drive lists below follow the same rule.
    if (status != 0 || groups == nullptr) {
        printMessage(evtmsg::kNoDiskGroups);
        return status != 0 ? status : -1;
    }
    for (uint32_t g = 0; g < groups->getCount(); ++g) {
        ArrayList<Array*>* arrays = nullptr;
        status = groups->get(static_cast<uint16_t>(g))->getArrayList(&arrays);
        if (status != 0 || arrays == nullptr) {
            printMessage(evtmsg::kFailedToGet, "Array List");
            return status != 0 ? status : -1;
        }
        for (uint32_t a = 0; a < arrays->getCount(); ++a) {
            Array* array = arrays->get(static_cast<uint16_t>(a));
            if (array == nullptr) {
                printMessage(evtmsg::kFailedToGet, "Array");
                return -1;
            }
            ArrayList<VirtualDisk*>* vds = nullptr;
            status = array->getVdList(&vds);
            if (status != 0 || vds == nullptr) {
                printMessage(evtmsg::kFailedToGet, "VD");
                return status != 0 ? status : -1;
            }
            bool ours = false;
            // Stops at the first match, so an array is listed once. An id that is not a VdIdMfi
            // makes the cast return null and counts as no match.
            for (uint32_t v = 0; v < vds->getCount() && !ours; ++v) {
                VirtualDisk* vd = vds->get(static_cast<uint16_t>(v));
                VdIdMfi* id = vd != nullptr ? dynamic_cast<VdIdMfi*>(vd->getId()) : nullptr;
                ours = id != nullptr && id->getTargetId() == targetId;
            }
            if (!ours) continue;
            ArrayList<PhysicalDevice*>* drives = nullptr;
            status = array->getPdList(&drives);
            if (status != 0 || drives == nullptr) {
                printMessage(evtmsg::kFailedToGet, "PD");
                return status != 0 ? status : -1;
            }
            // The number is the length of the array's list, missing drives included, so it can
            // exceed the count of ids printed below.
            say("Number of Physical Devices  : ");
            printMessage(evtmsg::kNumber, static_cast<int>(drives->getCount()));
            newlines();
            for (uint32_t l = 0; l < drives->getCount(); ++l) {
                PhysicalDevice* pd = drives->get(static_cast<uint16_t>(l));
                // Starts as missing, so a drive whose state isn't filled in is skipped. The comma
                // expression makes the call only for a non-null drive and then tests the value it
                // stored.
                uint8_t missing = 1;
                if (pd == nullptr || (pd->isPdMissing(&missing), missing != 0)) continue;
                if (l % 16 != 0) newlines();
                uint16_t id = 0;
                pd->getDeviceId(&id);
                say("Device IDs:     ");
                printMessage(evtmsg::kNumber, static_cast<int>(id));
            }
        }
    }
    return 0;
}

// Combines two sources: the heading's count comes from the RAID manager's model, while the blocks
// come from the controller's list and one record request per entry. raidManager must be set before
// the call. The first failing request ends the section with its status.
int SwAliLogCp::PrintLDInfo(CpController* controller, uint8_t) {
    std::vector<uint8_t> list(kLdListSize, 0);
    const DcmdMbox zero(0, 0, 0);
    int32_t status = raidcp::sendDcmd(controller, VX_DCMD_LD_GET_LIST, zero, list.data(), kLdListSize);
    if (status != 0) return status;
    ArrayList<VirtualDisk*>* vds = nullptr;
    status = raidManager->getVdList(&vds);
    if (status != 0) return status;
    int shown = 0;
    for (uint32_t i = 0; vds != nullptr && i < vds->getCount(); ++i)
        if (vds->get(static_cast<uint16_t>(i)) != nullptr && !vds->get(static_cast<uint16_t>(i))->isVolumeEPD())
            ++shown;
    say("\n\n# of Logical Drives :");
    printMessage(evtmsg::kNumber, shown);
    newlines();
    // With this cap the last entry starts at 8 + 16 * 255 = 4088 and ends exactly at the buffer's
    // 4,104 bytes.
    const uint32_t entries = std::min(u32(list.data(), 0), kMaxLdEntries);
    std::vector<uint8_t> ld(kLdInfoSize);
    int block = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* entry = list.data() + 8 + 16 * static_cast<size_t>(i);
        std::fill(ld.begin(), ld.end(), 0);
        status = raidcp::sendDcmd(controller, VX_DCMD_LD_GET_INFO, DcmdMbox(entry[0], 0, 0), ld.data(), kLdInfoSize);
        if (status != 0) return status;
        const uint8_t* l = ld.data();
        // Skipped before the number below is taken, so printed drives are numbered without gaps:
        // of three entries with the middle one skipped, the others show as 0 and 1.
        if (l[52] & 0x04) continue;
        const uint16_t blockSize = ldBlockSize(l[0]);
        say("\nLogical Drive# ");
        printMessage(evtmsg::kNumber, block++);
        say("\n" + std::string(16, '='));
        say(fmt("\n        %-29s: ", "Target ID"));
        printMessage(evtmsg::kNumber, static_cast<int>(entry[0]));
        say(fmt("\n        %-29s: ", "Sequence Number"));
        printMessage(evtmsg::kNumber, static_cast<int>(u16(entry, 2)));
        say(fmt("\n        Size                 : %lld MB",
                static_cast<long long>(alilog::sizeMb(u64(entry, 8), blockSize))));
        say("\n\nDetail Logical Drive Information\n" + std::string(32, '-'));
        newlines();
        say(fmt("\n%-31s: ", "Target ID"));
        printMessage(evtmsg::kNumber, static_cast<int>(l[0]));
        say(fmt("\n%-31s: ", "Sequence Number"));
        printMessage(evtmsg::kNumber, static_cast<int>(u16(l, 2)));
        say(fmt("\n%-31s: %s", "Logical Drive name", alilog::field(l, 4, 16).c_str()));
        PrintLDDataReduSpaceInfo(controller, l);

        // The two-bit test must come first, because 0x0C also contains 0x04. So 0x0C is adaptive,
        // 0x04 is plain read ahead, and 0x08 alone falls to the caller's text.
        auto readPolicy = [](uint8_t b, const char* none) {
            return (b & 0x0C) == 0x0C ? "Adaptive Read Ahead" : (b & 0x04) ? "Read Ahead" : none;
        };
        auto cachePolicy = [](uint8_t b) { return (b & 0x60) == 0x60 ? "Cached IO" : "Direct IO"; };
        const uint8_t def = l[20], cur = l[23];
        std::string policy;
        policy += fmt("\n%-31s: %s", "Default Read Policy", readPolicy(def, "No Read Ahead"));
        // Same order as for reading: 0x11 needs both bits and is tested before bit 0. 0x01 alone
        // is write back, and 0x10 alone still prints write through.
        policy += fmt("\n%-31s: %s", "Default Write Policy",
                      (def & 0x11) == 0x11 ? "Write caching ok if bad BBU"
                      : (def & 1)          ? "WriteBack "
                                           : "Write through");
        policy += fmt("\n%-31s: %s", "Default Cache Policy", cachePolicy(def));
        policy += fmt("\n%-31s: %s", "Current Read Policy", readPolicy(cur, "No Read Ahead "));
        policy += fmt("\n%-31s: %s", "Current Write Policy",
                      (cur & 0x11) == 0x11 ? "Write caching ok if bad BBU\n"
                      : (cur & 1)          ? "Write Back"
                                           : "Write through");
        policy += fmt("\n%-31s: %s", "Current Cache Policy", cachePolicy(cur));
        // Values without a text of their own take the last choice: DISABLED here, Read/Write for
        // the access policy.
        policy += fmt("\n%-31s: %s", "PD Cache Policy", l[22] == 0 ? "UNCHANGED" : l[22] == 1 ? "ENABLED" : "DISABLED");
        policy += fmt("\n%-31s: %s", "Access Policy", l[21] == 3 ? "Blocked" : l[21] == 2 ? "Read Only" : "Read/Write");
        // Caps the block at 1,024 characters; policy lines added beyond that would be cut off.
        say(policy.substr(0, 1024));

        static const char* const inits[] = {"No init in progress", "Quick init in progress", "Full init in progress"};
        static const char* const states[] = {"OFFLINE", "PARTIALLY DEGRADED", "DEGRADED", "OPTIMAL"};
        std::string settings;
        settings += fmt("\nBackground Initialization      : %s", l[24] != 0 ? "Disabled" : "Enabled");
        settings += fmt("\nPrimary RAID Level             : %d", l[32]);
        settings += fmt("\nRAID Level Qualifier           : %d", l[33]);
        settings += fmt("\nSecondary RAID Level           : %d", l[34]);
        // The code is a power of two in half-kilobyte units: 7 gives 128 / 2 = 64K, and 0 rounds
        // down to 0K. Codes from 31 up print 0K, since the shift would not fit an int.
        settings += fmt("\nStrip Size per DDF            : %d (%dK)", l[35], l[35] < 31 ? (1 << l[35]) / 2 : 0);
        settings += fmt("\n# of drivers per span          : %d", l[36]);
        settings += fmt("\n# of spans                     : %d", l[37]);
        if (l[43] != 0) settings += "\nPreserved Cache Data\t\t   : Yes";
        // The fallback text is a temporary that lives until the end of this statement, so its
        // c_str() must be used inside the same call and not kept in a pointer. The two settings
        // below rely on this too.
        settings += fmt("\nInit Progress State            : %s",
                        l[39] < 3 ? inits[l[39]] : fmt("Unknown Init State : %d", l[39]).c_str());
        settings += fmt("\nState                          : %s",
                        l[38] < 4 ? states[l[38]] : fmt("Undefined; val = 0x%X\n", l[38]).c_str());
        settings +=
            fmt("\nConsistentcy                   : %s", l[40] == 0   ? "Not Consistent or Not Applicable"
                                                         : l[40] == 1 ? "Consistent"
                                                                      : fmt("Unknown State : %d", l[40]).c_str());
        say(settings.substr(0, 1024));

        // The record holds eight spans, whatever count it names.
        const uint32_t spans = std::min<uint32_t>(l[37], kMaxSpans);
        for (uint32_t s = 0; s < spans; ++s) {
            // Span 1, for example, starts at 88, with its start block there, its block count at 96
            // and its array index at 104.
            const size_t at = 64 + 24 * static_cast<size_t>(s);
            say(fmt("\nSpan# %d                        :", s) +
                fmt("\n Start Block     : %lldMB", static_cast<long long>(alilog::sizeMb(u64(l, at), blockSize))) +
                fmt("\n # blocks        : %lldMB", static_cast<long long>(alilog::sizeMb(u64(l, at + 8), blockSize))) +
                fmt("\n Array Index     : %d", u16(l, at + 16)));
        }
        say(fmt("\n\nTotal size of the logical drive: %lldMB",
                static_cast<long long>(alilog::sizeMb(u64(l, 256), blockSize))));
        // Four flags laid out like the drive record's: bit b has its progress at 268 + 4b and its
        // seconds at 270 + 4b, so a reconstruction (b = 3) reads 280 and 282.
        const uint8_t bits = l[264];
        if (bits & 0x0F) {
            say("Progress Information\n");
            const char* labels[] = {"Check Consistency", "Background Initialization", "Foreground Initialization",
                                    "Reconstruction"};
            for (int b = 0; b < 4; ++b)
                if (bits & (1 << b))
                    say(fmt("\t%s in progress : Progress = %d; Elapsed Secs = %d\n", labels[b],
                            progress(u16(l, 268 + 4 * b)), u16(l, 270 + 4 * b)));
        }
        say(fmt("\n%-30s: %d\n", "Logical Drive owner's Device ID", u16(l, 300)));
        status = PrintPdInLdInfo(controller, l[0]);
        // A failed drive listing ends the whole section, and the logical drives after this one are
        // not printed.
        if (status != 0) return status;
        newlines(2);
    }
    return 0;
}
