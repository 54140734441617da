// Parameter objects: opcode tables and the frames they build.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "access/DcdbMfiDpParams.h"
#include "access/DcmdMfiDpParams.h"
#include "access/DcmdMfiDpPrvParams.h"
#include "access/DcmdTables.h"
#include "access/DriverMfiDPParams.h"
#include "access/MfiFrame.h"
#include "access/NvmeMfiDpParams.h"
#include "access/SMPMfiDpParams.h"
#include "access/StpMfiDpParams.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/DcmdVocabulary.h"

namespace {

// These tests build parameter objects and read back, by byte offset, the frame each constructor
// fills; no command is executed. For the DCMD kinds the opcode is looked up in a vocabulary table
// that settles length, direction and a forced mailbox byte, and the first tests check that table
// itself. Frames hold addresses in 32-bit fields, so this helper cuts a pointer to its low 32 bits
// before it is compared. The last test covers the frame's own alignment and its bounds checks.
uint32_t address(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

TEST(DcmdTables, EveryOpcodeOnceAndTheExpectedCounts) {
    std::set<std::pair<int, uint32_t>> opcodes;
    std::set<std::string> names;
    unsigned fixed = 0, caller = 0, writes = 0, both = 0, none = 0, forced = 0, prv = 0, driver = 0;
    for (uint32_t i = 0; i < dcmdVocabularyCount; ++i) {
        const DcmdOpcodeRow& row = dcmdVocabulary[i];
        // The key is the table and the opcode together, so an opcode may stand in several tables
        // but only once in each. Names must be unique across all of them.
        EXPECT_TRUE(opcodes.insert({static_cast<int>(row.table), row.opcode}).second) << std::hex << row.opcode;
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // A negative value means that no byte is forced; the upper bound is the 12 bytes of the
        // mailbox.
        EXPECT_LT(row.forcedByte, 12);
        if (row.table == DcmdTable::Private) ++prv;
        if (row.table == DcmdTable::Driver) ++driver;
        // The counts below cover the Dcmd table only.
        if (row.table != DcmdTable::Dcmd) continue;
        fixed += row.rule == DcmdLengthRule::Fixed;
        caller += row.rule == DcmdLengthRule::Caller;
        writes += row.direction == DcmdDirection::Write;
        both += row.direction == DcmdDirection::Both;
        none += row.direction == DcmdDirection::None;
        forced += row.forcedByte >= 0;
    }
    EXPECT_EQ(151u, fixed);
    EXPECT_EQ(88u, caller);
    EXPECT_EQ(39u, writes);
    EXPECT_EQ(8u, both);
    EXPECT_EQ(92u, none);
    EXPECT_EQ(25u, forced);
    EXPECT_EQ(18u, prv);
    EXPECT_EQ(10u, driver);
}

TEST(DcmdTables, EveryRowIsFoundUnderItsOwnTableOnly) {
    for (uint32_t i = 0; i < dcmdVocabularyCount; ++i) {
        const DcmdOpcodeRow& row = dcmdVocabulary[i];
        // Comparing addresses rather than contents makes sure the lookup returns this very row,
        // not one with the same opcode from another table.
        EXPECT_EQ(&row, findDcmdOpcode(row.table, row.opcode)) << row.name;
    }
    EXPECT_NE(nullptr, findDcmdOpcode(DcmdTable::Dcmd, VX_DCMD_CTRL_GET_INFO));
    EXPECT_EQ(nullptr, findDcmdOpcode(DcmdTable::Driver, VX_DCMD_CTRL_GET_INFO));
    EXPECT_EQ(nullptr, findDcmdOpcode(DcmdTable::Dcmd, 0xFFFFFFFF));
    EXPECT_EQ(nullptr, findDcmdOpcode(DcmdTable::Dcmd, 0));
}

// One opcode with the size the caller gives, 0 for none, and what must come out. A forcedByte of
// -1 means that the mailbox stays all zero.
struct DcmdCase {
    uint32_t opcode;
    uint32_t callerSize;
    uint32_t length;
    uint16_t flags;
    int forcedByte;
};

TEST(DcmdMfiDpParams, LengthDirectionAndForcedMailboxByte) {
    // A caller's size counts only where the row allows it: 0x01020100 takes 128 when given and
    // falls back to 64, while VX_DCMD_CTRL_GET_INFO stays at 2464 against a given 100. An unlisted
    // opcode gets 0xFFFF even with 512 given.
    const DcmdCase cases[] = {
        {VX_DCMD_CTRL_GET_INFO, 100, 2464, 0x11, 0},  // a fixed length wins over the caller's
        {0x01020100, 128, 128, 0x11, -1},             // the caller's size wins
        {0x01020100, 0, 64, 0x11, -1},
        {0x010E0384, 0, 256, 0x11, -1},
        {0x7F7F7F7F, 512, 0xFFFF, 0x11, -1},  // unlisted
        {0x01020200, 0, 64, 0x09, -1},
        {0x04070100, 0, 16, 0x19, -1},
        {0x01030200, 0, 0, 0x01, -1},
        {VX_DCMD_LD_DELETE, 0, 0, 0x01, 5},
        {VX_DCMD_CFG_CLEAR, 0, 0, 0x01, 1},
        {VX_DCMD_LD_RECON_START, 0, 136, 0x09, 4},
        {VX_DCMD_CTRL_01170600, 0, 8472, 0x11, 2},
    };
    for (const DcmdCase& c : cases) {
        // Sixteen bytes are enough for lengths up to 0xFFFF, because the constructor needs only
        // the address and nothing is transferred.
        uint8_t buffer[16];
        DcmdMfiDpParams p(c.opcode, 0, 0, 0, buffer, c.callerSize);
        SCOPED_TRACE(testing::Message() << std::hex << c.opcode);
        EXPECT_EQ(c.length, p.getDataLength());
        EXPECT_EQ(c.flags, p.getFrameFlags());
        // The mailbox is passed in as zeros, so a 1 can only come from the table. For
        // VX_DCMD_LD_DELETE byte 5 must be 1 and the other eleven 0.
        for (int b = 0; b < 12; ++b) EXPECT_EQ(b == c.forcedByte ? 1 : 0, p.getMbox().b[b]) << b;
        // The length stands in the frame twice, at 20 and at 44 beside the buffer address, and the
        // two must agree.
        EXPECT_EQ(c.length, p.getFrame().getU32(20));
        EXPECT_EQ(c.length, p.getFrame().getU32(44));
        EXPECT_EQ(c.flags, p.getFrame().getU16(16));
    }
}

TEST(DcmdMfiDpParams, FrameLayout) {
    uint8_t buffer[24];
    DcmdMfiDpParams p(VX_DCMD_CTRL_OEM_INFO_GET, DcmdMbox(0x11223344, 0x55667788, 0x99AABBCC), buffer);
    const MfiFrame& f = p.getFrame();
    EXPECT_EQ(5, f.getU8(0));
    EXPECT_EQ(0xFF, f.getU8(2));
    EXPECT_EQ(1, f.getU8(7));
    // The frame carries the low 32 bits of its own address.
    EXPECT_EQ(address(f.getFrame()), f.getU32(8));
    EXPECT_EQ(0u, f.getU32(12));
    EXPECT_EQ(0x11, f.getU16(16));
    EXPECT_EQ(0, f.getU16(18));
    EXPECT_EQ(24u, f.getU32(20));
    EXPECT_EQ(VX_DCMD_CTRL_OEM_INFO_GET, f.getU32(24));
    // The three mailbox words fill 28 to 39, between the opcode at 24 and the buffer address at
    // 40.
    EXPECT_EQ(0x11223344u, f.getU32(28));
    EXPECT_EQ(0x55667788u, f.getU32(32));
    EXPECT_EQ(0x99AABBCCu, f.getU32(36));
    EXPECT_EQ(address(buffer), f.getU32(40));
    EXPECT_EQ(DpParams::kDcmd, p.getKind());
    EXPECT_EQ(2, p.getDirection());
}

TEST(DcmdMfiDpPrvParams, OwnTableGovernsLengthAndDirectionWhileTheFrameFlagsStay) {
    uint8_t buffer[32];
    DcmdMfiDpPrvParams oem(VX_DCMD_CTRL_OEM_INFO_GET, 0, 0, 0, buffer);
    EXPECT_EQ(24u, oem.getFrame().getU32(20));
    EXPECT_EQ(24u, oem.getFrame().getU32(44));
    EXPECT_EQ(2, oem.getDirection());

    // Absent from the base tables: the frame keeps 0x11 and 0xFFFF's place is rewritten.
    DcmdMfiDpPrvParams write(0x010E0182, 0, 0, 0, buffer);
    // The object's flags and the frame's differ here: the private table changes what getFrameFlags
    // answers, while the frame keeps the 0x11 it was first built with. Only the length is written
    // again, as 8.
    EXPECT_EQ(0x09, write.getFrameFlags());
    EXPECT_EQ(0x11, write.getFrame().getU16(16));
    EXPECT_EQ(8u, write.getFrame().getU32(20));

    DcmdMfiDpPrvParams callerSized(0x010EE100, 0, 0, 0, buffer, 32);
    EXPECT_EQ(32u, callerSized.getDataLength());
    DcmdMfiDpPrvParams other(0x01234567, 0, 0, 0, buffer, 32);
    // An opcode missing from the private table too ignores the caller's 32 and keeps the defaults,
    // 0xFFFF and 0x11.
    EXPECT_EQ(0xFFFFu, other.getDataLength());
    EXPECT_EQ(0x11, other.getFrameFlags());
}

TEST(DriverMfiDPParams, TableAndFrame) {
    // VX_DRIVER_CTRL_RTT_DUMP takes the caller's 40 but has 12 to fall back on, 0xF0990000 has no
    // such default and gives 0xFFFF, and 0xF0020200 stays at 4 against a given 9.
    struct Case {
        uint32_t opcode, callerSize, length;
        uint16_t flags;
    } cases[] = {
        {VX_DRIVER_CTRL_INFO_GET, 64, 112, 0x11},
        {0xF0990000, 64, 64, 0x01},
        {0xF0990000, 0, 0xFFFF, 0x01},
        {VX_DRIVER_CTRL_RTT_DUMP, 0, 12, 0x19},
        {VX_DRIVER_CTRL_RTT_DUMP, 40, 40, 0x19},
        {0xF0040500, 0, 0xFFFF, 0x11},
        {0xF0020200, 9, 4, 0x01},
    };
    uint8_t buffer[128];
    for (const Case& c : cases) {
        DriverMfiDPParams p(c.opcode, 1, 2, 3, buffer, c.callerSize);
        SCOPED_TRACE(testing::Message() << std::hex << c.opcode << " " << c.callerSize);
        EXPECT_EQ(c.length, p.getDataLength());
        EXPECT_EQ(c.flags, p.getFrameFlags());
        EXPECT_EQ(0, p.getFrame().getU8(7));
        EXPECT_EQ(c.opcode, p.getFrame().getU32(24));
        // The library word is the opcode with its low 16 bits cleared, so 0xF0040500 gives
        // 0xF0040000.
        EXPECT_EQ(c.opcode & 0xFFFF0000u, p.getLibWord());
        EXPECT_EQ(180, p.getLibShort());
        EXPECT_EQ(DpParams::kDriver, p.getKind());
    }
}

TEST(DcdbMfiDpParams, LongCdbIsCutAndTheFrameCarriesIt) {
    uint8_t cdb[20];
    for (int i = 0; i < 20; ++i) cdb[i] = static_cast<uint8_t>(0xA0 + i);
    uint8_t data[8], sense[32];
    DcdbMfiDpParams p(4, 7, 2, 20, cdb, sizeof(data), data, 2, sizeof(sense), sense, 0x1234, 0x55);
    const MfiFrame& f = p.getFrame();
    EXPECT_EQ(16, p.getCdbLength());
    EXPECT_EQ(4, f.getU8(0));
    EXPECT_EQ(32, f.getU8(1));
    EXPECT_EQ(0xFF, f.getU8(2));
    EXPECT_EQ(7, f.getU8(4));
    EXPECT_EQ(2, f.getU8(5));
    EXPECT_EQ(16, f.getU8(6));
    EXPECT_EQ(1, f.getU8(7));
    EXPECT_EQ(0x11, f.getU16(16));
    EXPECT_EQ(30, f.getU16(18));
    EXPECT_EQ(address(sense), f.getU32(24));
    // The CDB starts at 32 and its 16 bytes end right before the data address at 48; all 20 would
    // run over that address and the length after it.
    EXPECT_EQ(0, std::memcmp(f.getFrame() + 32, cdb, 16));
    EXPECT_EQ(address(data), f.getU32(48));
    EXPECT_EQ(8u, f.getU32(52));
    EXPECT_EQ(0x1234, p.getLibShort());
}

TEST(StpSmpNvmeParams, FrameLayouts) {
    uint8_t fis[24] = {0x27, 0x80, 0xEC};
    uint8_t response[20], data[512];
    StpMfiDpParams stp(8, 9, 0, fis, 24, response, sizeof(data), data, 2, 17);
    const MfiFrame& s = stp.getFrame();
    EXPECT_EQ(8, s.getU8(0));
    EXPECT_EQ(9, s.getU8(4));
    EXPECT_EQ(2, s.getU8(7));
    EXPECT_EQ(0x11, s.getU16(16));
    EXPECT_EQ(30, s.getU16(18));
    // The FIS is copied to offset 24, so its byte 2, 0xEC, is found at 26. Cut to 20 bytes it ends
    // at 43, just before the word at 44.
    EXPECT_EQ(0xEC, s.getU8(26));
    EXPECT_EQ(17u, s.getU32(44));
    EXPECT_EQ(20u, s.getU32(52));  // the FIS length, cut to 20
    EXPECT_EQ(512u, s.getU32(60));

    uint8_t request[8], reply[64];
    SMPMfiDpParams smp(7, 0x500605B00000ABFFull, 3, request, reply, sizeof(request), sizeof(reply), 0, 0, 0, 0, 0, 5,
                       1);
    const MfiFrame& m = smp.getFrame();
    EXPECT_EQ(0, m.getU8(2));
    // Bit 0 says that a port is given and the port number sits above it, so port 5 makes 11. With
    // the last argument 0, as in noPort below, the whole byte is 0 although 5 is still passed.
    EXPECT_EQ(1 | (5 << 1), m.getU8(4));
    EXPECT_EQ(0u, m.getU32(8));
    EXPECT_EQ(0x18, m.getU16(16));  // bit 0 clear
    EXPECT_EQ(180, m.getU16(18));
    EXPECT_EQ(64u, m.getU32(20));
    EXPECT_EQ(0x500605B00000ABFFull, m.getU64(24));
    EXPECT_EQ(64u, m.getU32(36));
    // The reply's 64 bytes are given at 20 and 36, the request's 8 at 44.
    EXPECT_EQ(8u, m.getU32(44));
    SMPMfiDpParams noPort(7, 1, 2, request, reply, 8, 64, 0, 0, 0, 0, 0, 5, 0);
    EXPECT_EQ(0, noPort.getFrame().getU8(4));

    uint8_t command[68] = {};
    NvmeMfiDpParams nvme(9, 0xAB, 68, command, 4096, data, 2, 50);
    const MfiFrame& n = nvme.getFrame();
    EXPECT_EQ(9, n.getU8(0));
    EXPECT_EQ(0, n.getU8(2));
    EXPECT_EQ(0xAB, n.getU16(4));
    // Bit 0 is clear here, as in the SMP frame and unlike the 0x11 of the others.
    EXPECT_EQ(0x10, n.getU16(16));
    EXPECT_EQ(50u, n.getU32(20));
    EXPECT_EQ(4096u, n.getU32(24));
    EXPECT_EQ(4096u, n.getU32(32));
}

TEST(MfiFrame, SitsOnA64KiBBoundaryAndIgnoresBadWrites) {
    MfiFrame f;
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(f.getFrame()) % 65536);
    // Offset 60 is the last whole word of the 64-byte frame.
    f.setU32(60, 0xDEADBEEF);
    EXPECT_EQ(0xDEADBEEFu, f.getU32(60));
    f.setU32(62, 1);  // not a multiple of 4
    f.setU32(64, 1);  // past the frame
    // Eight bytes from 60 would end at 68, so the write is dropped whole rather than cut to the
    // half that fits.
    f.setU64(60, 1);  // would run past it
    f.setU16(3, 1);
    EXPECT_EQ(0xDEADBEEFu, f.getU32(60));
    // Bytes 3 and 4 are where the odd 16-bit write would have landed, so a stray write would show
    // in word 0.
    EXPECT_EQ(0u, f.getU32(0));
    f.clear();
    EXPECT_EQ(0u, f.getU32(60));
}

}  // namespace
