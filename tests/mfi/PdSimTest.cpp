// The drive data object on the simulated host, through the stand-in library: what the trace
// shows it send, and what it makes of the simulated drives' answers.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "firmware/DcmdOpcodes.h"
#include "firmware/PdInfo.h"
#include "mfi/PdDataMfi.h"
#include "mfi/PdIdMfi.h"
#include "mfi/SimSource.h"
#include "model/PhysicalDevice.h"

namespace simsrc {
namespace {

// Runs the drive data object against a simulated controller described in JSON and judges it by
// three things: the values it returns, the commands in the trace, and the state file left behind.
// A test builds the state, begin() starts the library and refreshes the model, and then queries go
// either through the model's own drive objects or through a separate object from data(). Counts of
// commands depend on the trace having been cleared after the refresh. Tests that look at saved
// state call exitLibrary() first, and tests that loop over cases call it at the end of a pass so
// that the next begin() starts from a new host.
class SimDrives : public SimSource {
protected:
    // Stays void because ASSERT_EQ returns from the function it stands in. The trace is cleared
    // last, so commands sent by the refresh do not enter the counts a test makes later.
    void begin(const json& state) {
        start(state);
        ASSERT_EQ(0, model()->refresh());
        clearTrace();
    }
    // Uses EXPECT_NE since a function that returns a value cannot hold an ASSERT. An unknown id is
    // recorded as a failure with its number, and the null pointer is still returned.
    PhysicalDevice* pd(uint16_t id) {
        PhysicalDevice* d = model()->getPd(id);
        EXPECT_NE(nullptr, d) << id;
        return d;
    }
    // A data object of its own over the fixture's controller, for the queries beyond the interface.
    // Its retries go on at once.
    std::unique_ptr<PdDataMfi> data(uint16_t id, uint8_t slot) {
        // The slot goes before the device id in PdIdMfi, the reverse of this helper's own
        // parameters. The controller is borrowed from the fixture, so the returned object must not
        // outlive it. 252 is also the device id programmeEnclosure() gives its enclosure.
        return std::unique_ptr<PdDataMfi>(new PdDataMfi(controller.get(), new PdIdMfi(0, slot, id, 252), {0, 0}));
    }
    // Matches on the start of a trace line, so the trailing space in a kind such as "6.0 "
    // matters: without it a longer number beginning with the same characters would be counted too.
    size_t passThroughs(const std::string& kind) {
        size_t n = 0;
        for (const std::string& line : trace())
            if (line.compare(0, kind.size(), kind) == 0) ++n;
        return n;
    }
};

// Turns a sparse list of offset and value pairs into the 1024 hexadecimal digits of one 512-byte
// sector. Offsets not listed are zero, a later pair wins over an earlier one at the same offset,
// and offsets must stay below 512 because nothing checks them.
std::string hexSector(const std::vector<std::pair<size_t, uint8_t>>& bytes) {
    std::vector<uint8_t> sector(512, 0);
    for (auto& b : bytes) sector[b.first] = b.second;
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (uint8_t v : sector) {
        // High half first: 0x83 becomes "8" and then "3", so byte n of the sector stands at
        // characters 2n and 2n + 1.
        text += digits[v >> 4];
        text += digits[v & 15];
    }
    return text;
}

// Fills just the first of the four MBR entries, which starts at 446: the boot flag at its byte 0,
// the type at byte 4, the first block at byte 8 and the block count at byte 12. The two bytes at
// 510 mark the sector as an MBR.
json mbrWith(uint8_t boot, uint8_t type, uint32_t first, uint32_t count) {
    std::vector<std::pair<size_t, uint8_t>> b = {{446, boot}, {450, type}, {510, 0x55}, {511, 0xAA}};
    for (int i = 0; i < 4; ++i) {
        // Little-endian, lowest byte first: a first block of 2048 (0x800) is stored as 00 08 00 00
        // at 454 to 457.
        b.push_back({454 + i, static_cast<uint8_t>(first >> (8 * i))});
        b.push_back({458 + i, static_cast<uint8_t>(count >> (8 * i))});
    }
    return hexSector(b);
}

TEST_F(SimDrives, TheRecordIsFetchedOnceAndStateChangesPersist) {
    begin(host(raidController({drive(0, 0), drive(1, 1, "online")}, {array(0, {1})}, {ld(0, 0, {span(0, 0, 99840)})})));
    PhysicalDevice* good = pd(0);
    uint16_t state = 0xFFFF;
    uint64_t size = 0;
    ASSERT_EQ(0, good->getFwState(&state));
    ASSERT_EQ(0, good->getCoercedSize(&size));
    // An upper bound, because the record may already have been fetched by the refresh, before the
    // trace was cleared.
    EXPECT_LE(countSent(VX_DCMD_PD_GET_INFO), 1u);
    // Taken as the base so that the slot query below can be shown to add no fetch of its own.
    size_t fetched = countSent(VX_DCMD_PD_GET_INFO);
    uint8_t slot = 0;
    ASSERT_EQ(0, good->getSlotNumber(&slot));
    EXPECT_EQ(fetched, countSent(VX_DCMD_PD_GET_INFO));

    // This change is refused on the host side: the result is -1 and the next check finds no state
    // command in the trace.
    EXPECT_EQ(-1, good->setState(kPdUnconfiguredGood));
    EXPECT_EQ(0u, countSent(VX_DCMD_PD_STATE_SET));
    EXPECT_EQ(0, good->setState(kPdSystem));
    // Reading the state again guards against a kept record that still shows the state from before
    // the change.
    ASSERT_EQ(0, good->getFwState(&state));
    EXPECT_EQ(kPdSystem, state);
    exitLibrary();
    json saved = json::parse(readFile(statePath));
    // The system state is saved under the name "jbod".
    EXPECT_EQ("jbod", saved["controllers"][0]["drives"][0]["state"]);
}

TEST_F(SimDrives, RebuildProgressAdvancesAndPersists) {
    json state = host(raidController({drive(0, 0, "offline"), drive(1, 1, "online"), drive(2, 2)}, {array(0, {0, 1})},
                                     {ld(0, 1, {span(0, 0, 99840)})}));
    // Each progress read of the rebuild moves the clock a quarter of the rebuild's time on.
    state["simClock"] = {{"step", 60}};
    // With the clock step of 60 seconds, 240 makes one progress read worth exactly 60 / 240 of the
    // rebuild.
    state["controllers"][0]["profile"]["operationSeconds"] = {{"rebuild", 240}};
    begin(state);
    PhysicalDevice* member = pd(0);
    ASSERT_EQ(0, member->startRebuild());
    uint8_t record[32];
    std::vector<uint16_t> seen;
    for (int run = 0; run < 4; ++run) {
        ASSERT_EQ(0, member->getProgress(record));
        EXPECT_EQ(1, record[0] & 1);
        // Progress is a 16-bit little-endian number at bytes 4 and 5, where 65535 stands for the
        // whole: one quarter is 16383.75, cut to 16383 (0x3FFF), which arrives as FF 3F. The first
        // read gives 0 because the clock moves on after the answer.
        seen.push_back(static_cast<uint16_t>(record[4] | (record[5] << 8)));
    }
    // A quarter of the time, rounded down, is no more than a quarter of the work.
    EXPECT_EQ((std::vector<uint16_t>{0, 16383, 32767, 49151}), seen);
    // An unconfigured drive takes an erase with the patterns it was sent.
    EXPECT_EQ(0, pd(2)->startSecureErase(1, 0, 0));
    exitLibrary();
    json saved = json::parse(readFile(statePath));
    // Four reads of 60 seconds add up to the full 240, so the rebuild has ended and the member is
    // saved as online although the last progress seen was 49151.
    EXPECT_EQ("online", saved["controllers"][0]["drives"][0]["state"]);
    // The call passed 1, 0 and 0, so the two pattern values come from the code beneath it and not
    // from the test.
    EXPECT_EQ(0xAA, saved["controllers"][0]["drives"][2]["erase"]["patternA"]);
    EXPECT_EQ(0x55, saved["controllers"][0]["drives"][2]["erase"]["patternB"]);
}

TEST_F(SimDrives, ScsiPagesOfASasDrive) {
    json sas = drive(2, 2);
    sas["serialNumber"] = "SASSER02";
    sas["writeCache"] = true;
    sas["firmwareRelease"] = "REL00002";
    sas["sasAddress"] = "0x5000C500AABBCC02";
    sas["powerOnHours"] = 256;
    sas["selfTestLength"] = 2;
    begin(host(raidController({sas})));
    // The local variable hides the fixture's method of the same name from this point on, even
    // inside its own initializer, so the call needs "this->".
    std::unique_ptr<PdDataMfi> data = this->data(2, 2);
    char serial[64];
    EXPECT_EQ(0, data->getVPDPage80SNo(serial));
    EXPECT_STREQ("SASSER02", serial);
    uint8_t cache = 0;
    EXPECT_EQ(0, data->getDiskCacheInfo(&cache));
    EXPECT_EQ(1, cache);
    char release[32];
    EXPECT_EQ(0, data->getSASDriveInqInfo(release, sizeof(release)));
    // Compares exactly eight characters and so does not depend on a terminator after the release
    // text.
    EXPECT_EQ(std::string("REL00002"), std::string(release, 8));
    // The state spells the address with a "0x" prefix, while the data object returns the bare
    // digits.
    EXPECT_EQ("5000C500AABBCC02", data->getPdWwn());
    EXPECT_EQ(1, data->isDriveLogPageSupported(0x10));

    // Power-on hours after a short self-test that reports "in progress" twice.
    clearTrace();
    // A value of 256 (0x0100) needs both bytes of a 16-bit field: reading one byte would give 0,
    // and swapping the two would give 1.
    uint64_t hours = 0;
    std::string error;
    EXPECT_EQ(0, data->getPDPowerOnHours(&hours, &error, 0));
    EXPECT_EQ(256u, hours);
    EXPECT_EQ(6u, passThroughs("6.0 "));  // self-test, three sense polls, supported pages, the log
}

TEST_F(SimDrives, AtaAndNvmeIdentity) {
    json sata = drive(3, 3);
    sata["interface"] = "SATA";
    sata["media"] = "SSD";
    sata["model"] = "MODELX-1234";
    sata["serialNumber"] = "ATA03";
    sata["powerOnHours"] = 16;
    json nvme = drive(4, 4);
    nvme["interface"] = "NVMe";
    nvme["model"] = "SIM NVME";
    begin(host(raidController({sata, nvme})));
    std::unique_ptr<PdDataMfi> ata = data(3, 3);
    char identity[68];
    uint8_t length = 0;
    ASSERT_EQ(0, ata->getSATAPDRevision(identity, sizeof(identity), &length));
    EXPECT_EQ(68, length);
    // The model text starts at byte 20 of the 68 returned, and 11 is the length of "MODELX-1234".
    EXPECT_EQ("MODELX-1234", std::string(identity + 20, 11));
    uint64_t hours = 0;
    // The error text is optional, so null is accepted here. The last argument is 1 for this SATA
    // drive, where the SAS test passes 0.
    EXPECT_EQ(0, ata->getPDPowerOnHours(&hours, nullptr, 1));
    EXPECT_EQ(16u, hours);

    std::unique_ptr<PdDataMfi> nv = data(4, 4);
    // An NVMe identify structure is 4096 bytes, and its model number begins at byte 24.
    std::vector<uint8_t> id(4096, 0);
    ASSERT_EQ(0, nv->getNVMeIdentityData(id.data()));
    EXPECT_EQ("SIM NVME", std::string(reinterpret_cast<char*>(id.data()) + 24, 8));
    // A SATA command to an NVMe drive is refused by the drive.
    EXPECT_NE(0, nv->getSATAIdentifyData(id.data()));
}

TEST_F(SimDrives, PartitionChecksOverTheSectorImages) {
    json blank = drive(5, 5), mbr = drive(6, 6), gpt = drive(7, 7);
    mbr["sectors"] = {{"0", mbrWith(0, 0x83, 2048, 4096)}};
    // The GPT header for block 1: the signature, then at 72 the block where the entry array starts
    // (2), and at 80 the number of entries (4).
    std::vector<std::pair<size_t, uint8_t>> header = {{0, 'E'}, {1, 'F'}, {2, 'I'}, {3, ' '}, {4, 'P'},
                                                      {5, 'A'}, {6, 'R'}, {7, 'T'}, {72, 2},  {80, 4}};
    const uint8_t esp[16] = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11,
                             0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};
    std::vector<std::pair<size_t, uint8_t>> entry;
    // Offset 128 is the second entry of the array. The first stays zero, so the scan has to go on
    // past an empty entry to find this one.
    for (int i = 0; i < 16; ++i) entry.push_back({128 + i, esp[i]});
    // Sectors are keyed by block number as text. The 0xEE entry in block 0 sends the scan on to
    // the header in block 1 and the entries in block 2.
    gpt["sectors"] = {{"0", mbrWith(0, 0xEE, 1, 99999)}, {"1", hexSector(header)}, {"2", hexSector(entry)}};
    begin(host(raidController({blank, mbr, gpt})));
    for (const auto& c : {std::make_pair(5, 0), std::make_pair(6, 1), std::make_pair(7, 1)}) {
        // Starts at a value that is neither answer, so the 0 expected for the blank drive must
        // really have been written.
        uint8_t found = 0xAA;
        EXPECT_EQ(0, pd(c.first)->scanPdPartitions(&found)) << c.first;
        EXPECT_EQ(c.second, found) << c.first;
    }
}

// The SCT transport: commands written to log 0xE0, answers read from log 0xE1 through STP.
TEST_F(SimDrives, SctActionsOfASataDrive) {
    json sata = drive(3, 3), sas = drive(2, 2);
    sata["interface"] = "SATA";
    sata["sctDiag"] = "DIAG-IDENT-03";
    begin(host(raidController({sata, sas})));
    std::unique_ptr<PdDataMfi> ata = data(3, 3);
    std::vector<uint8_t> diag(512, 0);
    ASSERT_EQ(0, ata->DiagIdentify(diag.data()));
    EXPECT_EQ("DIAG-IDENT-03", std::string(reinterpret_cast<char*>(diag.data()), 13));
    // Command, status, data read, status.
    EXPECT_EQ(4u, passThroughs("6.2 "));
    // Without a command sent first the drive has no SCT data; thresholds are plain SMART.
    std::vector<uint8_t> buffer(512, 0);
    EXPECT_EQ(0, ata->HandleSmartCommand(PdDataMfi::kSmartReadThresholds, 0, buffer.data(), 512));
    // A subcommand that is not handled gives 1 rather than -1.
    EXPECT_EQ(1, ata->HandleSmartCommand(7, 0, buffer.data(), 512));
    // A SAS drive refuses every SMART command through STP.
    std::unique_ptr<PdDataMfi> scsi = data(2, 2);
    EXPECT_EQ(1, scsi->DiagIdentify(diag.data()));
    EXPECT_EQ(1, scsi->SSDSmartReadData(buffer.data(), 512));
}

TEST_F(SimDrives, BlockInfoCodes) {
    // Address fields P, Q, R, S, T at 8, 10, 12, 14, 20; the block at 16.
    const uint16_t p = 1, q = 2, r = 1, s = 1, t = 3, block = 0x0123;
    // Packs the five fields into separate bits: 256 + 64 + 16 + 12 + 2 = 350 (0x15E). The mask
    // keeps bits 1 to 8. The number is the key under which the simulated drive's map holds the
    // replacement block 0x0456.
    const uint32_t index = ((r << 8) | (q << 5) | (p << 4) | (t << 2) | (s << 1)) & 0x1FE;
    // State 3 is the one whose code depends on the kind: kind 0 gives 0xA000, kinds 1 and 2 give
    // 0xA001, and kind 2 also replaces the block. State 0 gives 0xA000, and states 1 and 5 give
    // 0xA002, with the block left alone.
    struct Case {
        int state, kind;
        uint32_t code;
        uint16_t blockAfter;
    } cases[] = {
        {0, 2, 0xA000, block}, {1, 2, 0xA002, block}, {5, 0, 0xA002, block},
        {3, 0, 0xA000, block}, {3, 1, 0xA001, block}, {3, 2, 0xA001, 0x0456},
    };
    for (const Case& c : cases) {
        json sata = drive(3, 3);
        sata["interface"] = "SATA";
        sata["sctBlock"] = {{"state", c.state}, {"kind", c.kind}, {"map", {{std::to_string(index), 0x0456}}}};
        begin(host(raidController({sata})));
        uint8_t address[PdDataMfi::kBlockAddressSize] = {};
        const std::pair<size_t, uint16_t> fields[] = {{8, p}, {10, q}, {12, r}, {14, s}, {16, block}, {20, t}};
        for (auto& f : fields) {
            // Fields are little-endian, so the block 0x0123 is stored as 23 at byte 16 and 01 at
            // byte 17.
            address[f.first] = static_cast<uint8_t>(f.second);
            address[f.first + 1] = static_cast<uint8_t>(f.second >> 8);
        }
        uint32_t code = 0;
        std::unique_ptr<PdDataMfi> ata = data(3, 3);
        // The call returns 0 in these cases whatever the block's condition; the verdict travels in
        // the code.
        EXPECT_EQ(0, ata->GetBlockInfo(0, address, &code)) << c.state << "/" << c.kind;
        EXPECT_EQ(c.code, code) << c.state << "/" << c.kind;
        // The address buffer is input and output at once: a replaced block is written back over
        // bytes 16 and 17.
        EXPECT_EQ(c.blockAfter, address[16] | (address[17] << 8)) << c.state << "/" << c.kind;
        exitLibrary();
    }
}

// The enclosure that passes the check. Its product text has spaces at both ends and still matches,
// so the padding must not take part in the comparison. The failing cases are made by changing or
// erasing single fields of this one.
json programmeEnclosure() {
    return {{"deviceId", 252},
            {"slots", 16},
            {"vendor", "FRX"},
            {"product", " FRXE-24  "},
            {"firmware", "0102"},
            {"serialNumber", "ENCSN123"},
            {"fru", {{"partNumber", "PN0042AB"}, {"esmSerial", "ESM777"}, {"zoning", "Z2"}}}};
}

TEST_F(SimDrives, ProgrammeEnclosureChecks) {
    json plain = programmeEnclosure();
    plain["product"] = "OTHERBOX";
    plain.erase("fru");
    // Longer than the reply can carry: 256 bytes less a 4-byte head leave 252, which is the length
    // the third case expects.
    std::string longSerial(260, 'S');
    json longPlain = plain;
    longPlain["serialNumber"] = longSerial;
    json bare = plain;
    bare.erase("serialNumber");
    // Status and answer are separate: a product that differs is a successful check with answer 0,
    // while a missing serial number is a failure, -1. The serial text also depends on the road
    // taken: "0102ENCS" for a match, the enclosure's own serial number otherwise.
    struct Case {
        const char* name;
        json enclosure;
        int32_t status;
        uint8_t answer;
        std::string serial;
    } cases[] = {
        {"programme", programmeEnclosure(), 0, 1, "0102ENCS"},
        {"product differs: serial road", plain, 0, 0, "ENCSN123"},
        // What the 256-byte reply holds after its head.
        {"serial cut at the reply", longPlain, 0, 0, std::string(252, 'S')},
        {"no serial page", bare, -1, 0, ""},
    };
    for (const Case& c : cases) {
        json ctrl = raidController({});
        ctrl["enclosures"] = json::array({c.enclosure});
        begin(host(ctrl));
        std::unique_ptr<PdDataMfi> e = data(252, 0);
        // Starts at 9 so that the 0 must be written, even in the case that returns -1.
        uint8_t answer = 9;
        // The extra zero bytes end the text for the comparison below, even if the serial fills its
        // whole field.
        std::vector<uint8_t> serial(PdDataMfi::kEnclSerialSize + 8, 0);
        uint8_t vpd[3] = {}, part[8] = {}, esm[6] = {}, zoning[4] = {};
        EXPECT_EQ(c.status, e->checkifFERROWEnclosure(&answer, serial.data(), vpd, part, esm, zoning)) << c.name;
        EXPECT_EQ(c.answer, answer) << c.name;
        EXPECT_EQ(c.serial, std::string(reinterpret_cast<char*>(serial.data()))) << c.name;
        if (c.answer == 1) {
            EXPECT_EQ(0x01, vpd[0]);
            EXPECT_EQ("PN0042AB", std::string(reinterpret_cast<char*>(part), 8));
            EXPECT_EQ("ESM777", std::string(reinterpret_cast<char*>(esm), 6));
            // Two characters in a field of four: the rest is filled with spaces, not zeros.
            EXPECT_EQ("Z2  ", std::string(reinterpret_cast<char*>(zoning), 4));
        }
        exitLibrary();
    }
}

TEST_F(SimDrives, BridgeVersionKeepsTheWholeStatus) {
    json bridged = drive(2, 2);
    bridged["interface"] = "SATA";
    bridged["bridge"] = {{"vendor", "BRG"}, {"firmware", "FW000123"}};
    // A status whose low byte is 0 is still a failure.
    json fault = {{"type", 6}, {"cmd", 0}, {"status", 0x100}, {"count", 1}};
    begin(host(raidController({bridged}), {fault}));
    std::unique_ptr<PdDataMfi> d = data(2, 2);
    std::vector<uint8_t> page(158, 0);
    EXPECT_EQ(0x100, d->getSasSataBridgeVersion(page.data(), 2));
    // The fault has a count of 1 and was used up by the call before, so the same query now gets
    // through.
    EXPECT_EQ(0, d->getSasSataBridgeVersion(page.data(), 2));
    EXPECT_EQ("FW000123", std::string(reinterpret_cast<char*>(page.data()) + 126, 8));
}

}  // namespace
}  // namespace simsrc
