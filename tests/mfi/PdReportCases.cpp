// The drives of the report fixtures and what each answers to pass-through commands.
#include "mfi/PdReportCases.h"

#include <cstring>
#include <map>

namespace pdtest {

namespace {

// What one drive answers through pass-through.
struct DriveIo {
    std::string serial;             // VPD page 0x80
    std::string release;            // VPD page 0xC0
    std::vector<uint8_t> vpdPages;  // the supported-pages list
    uint8_t logTemperature = 0;     // byte 9 of the temperature log page
    std::string ataModel, ataSerial, ataFirmware;
    std::string nvmeModel, nvmeSerial, nvmeFirmware;
    std::string bridgeFirmware;
};

// The table is shared by the whole process and outlives a bench, so script() empties it before a
// case fills it.
std::map<uint8_t, DriveIo>& io() {
    static std::map<uint8_t, DriveIo> table;
    return table;
}

// Fixed-width field: padded with spaces, cut at n, and never given a terminating NUL. "NV10" in 8
// bytes becomes "NV10" and four spaces.
void putText(uint8_t* at, const std::string& text, size_t n) {
    std::memset(at, ' ', n);
    std::memcpy(at, text.data(), std::min(text.size(), n));
}

// ATA texts are stored with the two bytes of each word swapped.
void putAta(uint8_t* at, const std::string& text, size_t n) {
    std::vector<uint8_t> plain(n, ' ');
    std::memcpy(plain.data(), text.data(), std::min(text.size(), n));
    // Padding comes before the swap, so the odd last character of a text trades places with a
    // space. "FW09" is stored as "WF90", and the final word of "MODELX-1234" as a space followed
    // by "4". The widths used here are even; an odd n would leave its last byte unwritten.
    for (size_t i = 0; i + 1 < n; i += 2) {
        at[i] = plain[i + 1];
        at[i + 1] = plain[i];
    }
}

// Needs both the drive's record in the provider and its entry in io(); without either one the
// status is 12. A command or page that is not scripted gives 45. Replies are built in a zeroed
// buffer, so fields left unset read as zero.
int32_t answerScsi(PdBench& bench, uint8_t target, const std::vector<uint8_t>& cdb, uint8_t* data, uint32_t length) {
    auto drive = bench.provider.drives.find(target);
    auto it = io().find(target);
    if (drive == bench.provider.drives.end() || it == io().end()) return 12;
    const DriveIo& d = it->second;
    const _VX_PD_INFO& r = drive->second;
    std::vector<uint8_t> reply(512, 0);
    switch (cdb[0]) {
        case 0x12:
            // With the EVPD bit clear this is a standard inquiry. Its 28 bytes from offset 8
            // (vendor 8, product 16, revision 4) come from the drive record, so both sources
            // agree.
            if ((cdb[1] & 1) == 0) {
                std::memcpy(reply.data() + 8, r.inquiry + 8, 28);
                // The additional length counts the bytes after byte 4, so 91 announces 96 bytes in
                // total.
                reply[4] = 91;
                putText(reply.data() + 36, d.serial, 20);
            } else if (cdb[2] == 0x00) {
                reply[3] = static_cast<uint8_t>(d.vpdPages.size());
                if (!d.vpdPages.empty()) std::memcpy(reply.data() + 4, d.vpdPages.data(), d.vpdPages.size());
            } else if (cdb[2] == 0x80) {
                reply[1] = 0x80;
                // The page length leaves out the 4-byte header: "SIMSER0008" gives 10. It is a
                // single byte, so a serial must stay below 256 characters.
                reply[3] = static_cast<uint8_t>(d.serial.size());
                std::memcpy(reply.data() + 4, d.serial.data(), d.serial.size());
            } else if (cdb[2] == 0xC0) {
                reply[1] = 0xC0;
                reply[3] = 8;
                putText(reply.data() + 4, d.release, 8);
            } else {
                return 45;
            }
            break;
        case 0x4D:
            // The low six bits of CDB byte 2 hold the log page code; the mask drops the
            // page-control bits, so a request for 0x4D is answered as page 0x0D.
            if ((cdb[2] & 0x3F) == 0x0D) {
                reply[9] = d.logTemperature;
            } else if ((cdb[2] & 0x3F) == 0x35) {
                putText(reply.data() + 126, d.bridgeFirmware, 12);
            } else {
                return 45;
            }
            break;
        case 0xA1:
            // Byte 9 is the ATA command of a 12-byte pass-through, and 0xEC is IDENTIFY DEVICE. A
            // drive with no ATA model refuses it, as a drive that is not ATA would.
            if (cdb[9] != 0xEC || d.ataModel.empty()) return 45;
            // Identify data counts in 16-bit words: serial at word 10, firmware at 23 and model at
            // 27, hence byte offsets 20, 46 and 54.
            putAta(reply.data() + 20, d.ataSerial, 20);
            putAta(reply.data() + 46, d.ataFirmware, 8);
            putAta(reply.data() + 54, d.ataModel, 40);
            break;
        default:
            return 45;
    }
    std::memcpy(data, reply.data(), std::min<size_t>(length, reply.size()));
    return 0;
}

int32_t answerNvme(uint8_t target, const std::vector<uint8_t>& command, uint8_t* data, uint32_t length) {
    auto it = io().find(target);
    if (it == io().end() || it->second.nvmeModel.empty()) return 45;
    // The NVMe command starts 4 bytes into the buffer: byte 4 is its opcode (0x06, Identify) and
    // byte 44 the low byte of dword 10, where 1 asks for the controller structure. The firmware
    // field ends at byte 72, so a shorter buffer is refused before anything is written.
    if (command[4] != 0x06 || command[4 + 40] != 1 || length < 72) return 45;
    putText(data + 4, it->second.nvmeSerial, 20);
    putText(data + 24, it->second.nvmeModel, 40);
    putText(data + 64, it->second.nvmeFirmware, 8);
    return 0;
}

// A dedicated spare of drive groups 0 and 2 (the configuration look-up is the model's).
class SpareOfTwoGroups : public PdDataMfi {
public:
    using PdDataMfi::PdDataMfi;
    int32_t getDedicatedDGList(std::vector<uint8_t>* out) override {
        *out = {0, 2};
        return 0;
    }
};

// Must run before a case adds its io() entries, since it clears them. The SCSI handler holds the
// bench by reference, so the bench has to outlive the provider's use of it.
void script(PdBench& bench) {
    io().clear();
    bench.provider.scsi = [&bench](uint8_t target, const std::vector<uint8_t>& cdb, uint8_t* data, uint32_t length) {
        return answerScsi(bench, target, cdb, data, length);
    };
    bench.provider.nvme = answerNvme;
}

// Turns each row into a record, puts a drive over it on the bench and appends that drive's summary
// block. Array positions follow the order of the rows, not the ids: there is no drive 4, so drive
// 5 sits at position 4.
void buildRows(PdBench& bench, json::Object* answer) {
    struct Row {
        uint16_t id;
        uint16_t encl;
        uint8_t slot;
        uint16_t state;
        uint8_t interface, media;
        uint16_t block;
        uint64_t blocks;
        uint8_t flags;  // drive-type flags
        uint8_t notSupported;
    } rows[] = {
        {0, 252, 0, kPdOnline, kPdIfSas, 0, 0, 1953525168, kPdTypeVdMember, 0},
        {1, 252, 1, kPdHotSpare, kPdIfSas, 0, 0, 1953525168, kPdTypeDedicatedSpare, 0},
        {2, 252, 2, kPdHotSpare, kPdIfSas, 1, 0, 937703088, kPdTypeGlobalSpare, 0},
        {3, 0xFFFF, 4, kPdUnconfiguredGood, kPdIfSas, 0, 0, 1953525168, 0, 0},
        {5, 252, 5, kPdUnconfiguredBad, kPdIfSas, 0, 4096, 244190646, 0, 1},
        {6, 252, 6, kPdFailed, kPdIfSas, 2, 0, 1953525168, 0, 0},
        {7, 252, 7, kPdRebuild, kPdIfSas, 0, 0, 1953525168, kPdTypeVdMember, 0},
        {8, 252, 8, 0x05, kPdIfSas, 0, 0, 1953525168, 0, 0},
    };
    json::Array table;
    for (const Row& row : rows) {
        _VX_PD_INFO r = PdBench::record(row.id, row.slot);
        r.enclDeviceId = row.encl;
        r.fwState = row.state;
        r.interfaceType = static_cast<uint8_t>(row.interface << 4);
        r.deviceInterfaceType = row.interface;
        r.mediaType = row.media;
        r.blockSize = row.block;
        // The three sizes differ on purpose of the comparison: a report that picks the raw or
        // non-coerced size gives a different block count from the coerced one.
        r.rawSize = row.blocks + 4096;
        r.nonCoercedSize = row.blocks + 2048;
        r.coercedSize = row.blocks;
        r.driveTypeFlags = row.flags;
        r.notSupported = row.notSupported;
        if (row.id == 2) r.securityFlags = 0x0001;
        if (row.id == 0) r.piFlags = 0x10;
        if (row.id == 5) r.powerState = 1;
        PdDataMfi* pd;
        if (row.id == 1) {
            // This drive needs its own data class, so addDrive() cannot build it. The same two
            // steps are done by hand, with the record entered in the script before the element is
            // added.
            bench.provider.drives[r.deviceId] = r;
            pd = new SpareOfTwoGroups(&bench.controller, new PdIdMfi(0, row.slot, row.id, row.encl));
            bench.addElement(row.id, pd);
        } else {
            pd = bench.addDrive(r);
        }
        json::Object block;
        pd->PdInfo(block);
        table.append(block);
    }
    (*answer)["Drive Information"] = table;
    // The map is ordered by id, so the legend comes from drive 0. The rows have been added by now,
    // which is why begin() can be dereferenced.
    answer->insert(json::Object::Member(json::kLegacyMessage, json::String(bench.pds.begin()->second->getPdLegend())));
}

// The id doubles as the slot number. The raw size of 2097152 blocks is exactly 1 GB at 512 bytes
// per block, with the other two sizes a little below it.
_VX_PD_INFO detailRecord(uint16_t id, uint8_t interface) {
    _VX_PD_INFO r = PdBench::record(id, static_cast<uint8_t>(id));
    r.fwState = kPdOnline;
    r.interfaceType = static_cast<uint8_t>(interface << 4);
    r.deviceInterfaceType = interface;
    r.rawSize = 2097152;
    r.nonCoercedSize = 2097152 - 2048;
    r.coercedSize = 2097152 - 4096;
    r.deviceSpeed = 4;
    r.linkSpeed = 4;
    // The id is added to the address, so each case gets its own: drive 8 has 0x5000C50012345609,
    // the same digits as the name string in its page 0x83 copy.
    r.sasAddr[0] = 0x5000C50012345601ull + id;
    return r;
}

// The record and the io() entry of a case must use the same id, because answerScsi() and
// answerNvme() look up by target. An unknown name adds nothing and returns null.
PdDataMfi* detailDrive(PdBench& bench, const std::string& name) {
    if (name == "sas") {
        _VX_PD_INFO r = detailRecord(8, kPdIfSas);
        r.pathCount = 2;
        r.pathFlags = 0x82;  // wide-port capable, path 1 passive
        r.sasAddr[1] = 0x5000C50012345680ull;
        r.passiveLinkSpeed = 3;
        r.eraseFlags = 0x0E;
        r.piFlags = 0x1A;
        r.securityFlags = 0x0041;
        r.mediaErrCount = 2;
        r.predFailCount = 0;
        r.bbmErrorCount = 11;
        // The year is stored low byte first: 0xE8 and 0x07 make 0x07E8.
        r.lastDiagnostics[0] = 0xE8;  // 2024
        r.lastDiagnostics[1] = 0x07;
        r.lastDiagnostics[2] = 3;
        r.lastDiagnostics[3] = 14;
        r.lastDiagnostics[4] = 10;
        r.lastDiagnostics[5] = 5;
        r.lastDiagnostics[6] = 7;
        // VPD page 0x83 copy: a SCSI name string designator.
        const char name83[] = "naa.5000C50012345609";
        // The page length is a 4-byte designator header plus 20 characters ("naa." and 16 digits).
        // The array's terminating NUL is not copied.
        r.vpd83[3] = static_cast<uint8_t>(4 + 20);
        // Code set 3 is UTF-8 and designator type 8 is the SCSI name string.
        r.vpd83[4] = 0x03;
        r.vpd83[5] = 0x08;
        r.vpd83[7] = 20;
        std::memcpy(r.vpd83 + 8, name83, 20);
        DriveIo& d = io()[8];
        d.serial = "SIMSER0008";
        d.release = "RLS00001";
        // The list names page 0x83, but answerScsi() refuses it with 45; its content is available
        // through the record's copy.
        d.vpdPages = {0x00, 0x80, 0x83, 0xC0};
        return bench.addDrive(r);
    }
    if (name == "sata") {
        _VX_PD_INFO r = detailRecord(9, kPdIfSata);
        r.mediaType = 1;
        r.temperature = 0xFF;  // not reported: the log page gives it
        r.blockExponent = 3;
        r.piFlags = 0x60;  // NCQ and write cache enabled
        r.deviceSpeed = 3;
        r.linkSpeed = 3;
        r.eraseFlags = 0x04;
        std::memcpy(r.vpd83 + 8, "\x50\x01\x4E\xE0\x00\x00\x00\x09", 8);
        DriveIo& d = io()[9];
        d.logTemperature = 41;
        d.ataModel = "MODELX-1234";
        d.ataSerial = "ATASER0009";
        d.ataFirmware = "FW09";
        return bench.addDrive(r);
    }
    if (name == "nvme") {
        _VX_PD_INFO r = detailRecord(10, kPdIfNvme);
        r.mediaType = 1;
        r.blockSize = 4096;
        r.rawSize = 2097152;
        r.deviceSpeed = 0x83;
        r.linkSpeed = 0x83;
        r.nvmeLaneWidth = 0x33;
        r.eraseFlags = 0x00;
        // Same layout as in the SAS case, with a binary designator (code set 1, type 3 for NAA) of
        // 8 bytes: 4 + 8 = 12.
        r.vpd83[3] = 12;
        r.vpd83[4] = 0x01;
        r.vpd83[5] = 0x03;
        r.vpd83[7] = 8;
        std::memcpy(r.vpd83 + 8, "\x36\x25\x38\x00\x12\x34\x56\x78", 8);
        DriveIo& d = io()[10];
        d.nvmeModel = "SIM NVME 1920GB";
        d.nvmeSerial = "NVSER0010";
        d.nvmeFirmware = "NV10";
        return bench.addDrive(r);
    }
    if (name == "bridged") {
        _VX_PD_INFO r = detailRecord(11, kPdIfSata);
        // detailRecord() set both interface fields to SATA. This one is changed to SAS afterwards,
        // so the two differ for the bridged drive.
        r.deviceInterfaceType = kPdIfSas;
        r.bridgePresent = 1;
        std::memcpy(r.bridgeVendor, "BRDGVEND", 8);
        std::memcpy(r.bridgeProductId, "SATBRDG1", 8);
        std::memcpy(r.bridgeRevision, "B001", 4);
        DriveIo& d = io()[11];
        d.serial = "BRSER0011";
        d.vpdPages = {0x00, 0x80};
        // Answered at byte 126 of log page 0x35. With no ATA model set, this drive refuses
        // IDENTIFY through the SCSI pass-through.
        d.bridgeFirmware = "BFW1.02";
        return bench.addDrive(r);
    }
    return nullptr;
}

}  // namespace

// Each name needs a branch in buildReportCase() or detailDrive(); a name added here alone makes
// the build return false.
std::vector<std::string> reportCaseNames() { return {"rows", "sas", "sata", "nvme", "bridged"}; }

// script() goes first, as it would otherwise wipe the entries that detailDrive() makes. Apart from
// an unknown name, a detail report that returns a non-zero status also gives false.
bool buildReportCase(PdBench& bench, const std::string& name, json::Object* answer) {
    script(bench);
    if (name == "rows") {
        buildRows(bench, answer);
        return true;
    }
    PdDataMfi* pd = detailDrive(bench, name);
    if (pd == nullptr) return false;
    return pd->PdInfoDetail(*answer) == 0;
}

}  // namespace pdtest
