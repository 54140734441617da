// The controller data's immediate settings, capability flags, snapdump and OOB records and the
// write-policy rules, against a table-driven fake firmware.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/json/Json.h"
#include "firmware/DcmdOpcodes.h"
#include "mfi/AdapterDataMfi.h"
#include "mfi/FakeFirmware.h"
#include "model/RaidElementId.h"

namespace {

// Each test edits the zeroed info and props images, or puts raw records and failure codes into the
// fake firmware, then asks a newly built adapter object and checks both the answer and the command
// the firmware recorded. The images reach the firmware only through fresh(), so an edit to them
// has no effect until it is called again, while changes to records and failures act directly on
// the fake. A new object also starts without the data an earlier one had fetched, which lets one
// test run many independent cases.
class CtrlSettingsTest : public ::testing::Test {
protected:
    CtrlSettingsTest() {
        std::memset(&info, 0, sizeof(info));
        std::memset(&props, 0, sizeof(props));
        fresh();
    }
    // Publishes both images and replaces the adapter object. The old object is destroyed here, so
    // a reference kept from an earlier call must not be used afterwards.
    AdapterDataMfi& fresh() {
        fw().set(VX_DCMD_CTRL_GET_INFO, info);
        fw().set(VX_DCMD_CTRL_PROPERTIES_GET, props);
        data.reset(new AdapterDataMfi(&fake.controller, nullptr));
        return *data;
    }
    FakeFirmware& fw() { return fake.firmware; }
    uint8_t* infoBytes() { return reinterpret_cast<uint8_t*>(&info); }
    // Dereferences the recorded call directly, so the opcode must already have been issued in the
    // test.
    const DcmdCall& last(uint32_t opcode) { return *fw().last(opcode); }
    // Answers the target-id list query with a reply of `size` bytes holding `ids`.
    void ldList(uint32_t size, uint32_t count, std::vector<uint8_t> ids) {
        // The buffer is clamped to 16..512 bytes while the size field below keeps the raw value,
        // so a reply can claim a length it does not have: 0x7FFFFFFF gets 512 real bytes, and 8
        // gets 16.
        std::vector<uint8_t> reply(std::max<size_t>(std::min<size_t>(size, 512), 16), 0);
        std::memcpy(reply.data(), &size, sizeof(size));
        std::memcpy(reply.data() + 4, &count, sizeof(count));
        // Ids are one byte each from offset 11. Those that would fall past the buffer are dropped.
        for (size_t i = 0; i < ids.size() && 11 + i < reply.size(); ++i) reply[11 + i] = ids[i];
        fw().records[VX_DCMD_LD_LIST_QUERY] = reply;
    }

    // Declared before data, so it is destroyed after it. The adapter object holds a pointer to
    // this controller.
    FakeController fake;
    VX_CTRL_INFO info;
    VX_CTLR_PROP props;
    std::unique_ptr<AdapterDataMfi> data;
};

TEST_F(CtrlSettingsTest, CapabilityFlagTable) {
    using Question = int32_t (AdapterDataMfi::*)();
    // One flag: the byte offset and bit inside the controller info, and the answer expected when
    // the info can't be read.
    struct Row {
        const char* name;
        Question ask;
        uint16_t byte;
        uint8_t mask;
        int32_t unreadable;
    } rows[] = {
        {"isExtMfgVPDFlashSupported", &AdapterDataMfi::isExtMfgVPDFlashSupported, 2120, 0x20, 0},
        {"isEncryptAlgorithmAES", &AdapterDataMfi::isEncryptAlgorithmAES, 2044, 0x04, 0},
        {"isIbuttonLessSupported", &AdapterDataMfi::isIbuttonLessSupported, 2044, 0x02, 0},
        {"isEncryptedMfcSupported", &AdapterDataMfi::isEncryptedMfcSupported, 2044, 0x08, 0},
        {"isImageUploadSupported", &AdapterDataMfi::isImageUploadSupported, 2044, 0x10, 0},
        {"isParallelPDFwUpdateSupported", &AdapterDataMfi::isParallelPDFwUpdateSupported, 1518, 0x02, 0},
        {"isSnapDumpSupported", &AdapterDataMfi::isSnapDumpSupported, 2121, 0x01, 0},
        {"isOnDemandSnapDumpSupported", &AdapterDataMfi::isOnDemandSnapDumpSupported, 2121, 0x20, 0},
        {"isClearSnapDumpSupported", &AdapterDataMfi::isClearSnapDumpSupported, 2121, 0x40, 0},
        {"isSnapDumpPTBToggleSupported", &AdapterDataMfi::isSnapDumpPTBToggleSupported, 2124, 0x01, 0},
        {"isCurSpeedSASSupported", &AdapterDataMfi::isCurSpeedSASSupported, 2123, 0x01, 0},
        {"isCurSpeedAndClkModeNVMeSupported", &AdapterDataMfi::isCurSpeedAndClkModeNVMeSupported, 2123, 0x02, 0},
        {"isNvmeWidthsSupported", &AdapterDataMfi::isNvmeWidthsSupported, 2123, 0x04, 0},
        {"isNVMeRepairSupported", &AdapterDataMfi::isNVMeRepairSupported, 2123, 0x20, 0},
        {"isTransportReadySupported (any value)", &AdapterDataMfi::isTransportReadySupported, 1998, 0x02, 0},
    };
    for (const Row& r : rows) {
        // Rows share bytes, so the previous probe must be wiped. After the 0x04 row byte 2044
        // holds 0xFB, which would already set the 0x02 flag of the next row.
        std::memset(&info, 0, sizeof(info));
        EXPECT_EQ(0, (fresh().*r.ask)()) << r.name;
        infoBytes()[r.byte] = r.mask;
        EXPECT_EQ(1, (fresh().*r.ask)()) << r.name;
        // The third probe sets every bit but the flag's own, to catch a wrong mask. The row at
        // byte 1998 is left out: it is labelled as taking any value, and ~0x02 is 0xFD, which is
        // non-zero too.
        if (r.mask != 0x02 || r.byte != 1998) {
            infoBytes()[r.byte] = static_cast<uint8_t>(~r.mask);
            EXPECT_EQ(0, (fresh().*r.ask)()) << r.name;
        }
    }
    // These questions have no way to return an error code, so a failed fetch has to come out as
    // the row's unreadable answer, 0.
    fw().failures[VX_DCMD_CTRL_GET_INFO] = 4;
    for (const Row& r : rows) EXPECT_EQ(r.unreadable, (fresh().*r.ask)()) << r.name;

    // Two flags look at the cache only: nothing is fetched for them.
    fw().failures.clear();
    // With every bit set, a 0 below can only mean that the cache was empty, not that the flag was
    // clear.
    std::memset(&info, 0xFF, sizeof(info));
    AdapterDataMfi& d = fresh();
    size_t fetches = fw().count(VX_DCMD_CTRL_GET_INFO);
    EXPECT_EQ(0, d.isPointInTimeProgressSupported());
    EXPECT_EQ(0, d.isSupportEnclExt());
    EXPECT_EQ(fetches, fw().count(VX_DCMD_CTRL_GET_INFO));
    // Fills the cache explicitly. The same object then answers 1 to both questions.
    ASSERT_EQ(0, d.getCtlrInfo());
    EXPECT_EQ(1, d.isPointInTimeProgressSupported());
    EXPECT_EQ(1, d.isSupportEnclExt());
}

TEST_F(CtrlSettingsTest, InfoFieldsAndRaidLevelsForBv) {
    // The mode is the two bits under 0x18, so 0x1C must read as 3. The extra 0x04 is a neighbour
    // that has to be masked off.
    infoBytes()[1529] = 0x18 | 0x04;
    infoBytes()[1488] = 0x00;
    // The memory size is little-endian: 0x00 at 1488 and 0x10 at 1489 give 0x1000.
    infoBytes()[1489] = 0x10;
    infoBytes()[2021] = 7;
    infoBytes()[2024] = 0x03;
    AdapterDataMfi& d = fresh();
    uint8_t mode = 0, vfs = 0, change = 0;
    uint16_t memory = 0;
    ASSERT_EQ(0, d.getMaintenanceMode(&mode));
    EXPECT_EQ(3, mode);
    ASSERT_EQ(0, d.getCtrlMemorySize(&memory));
    EXPECT_EQ(0x1000, memory);
    ASSERT_EQ(0, d.getNumVFsEnabled(&vfs));
    EXPECT_EQ(7, vfs);
    ASSERT_EQ(0, d.getsupportPersonalityChange(&change));
    EXPECT_EQ(3, change);

    // Levels 1, 5 and 35 pair a bit in byte 1500 with one in byte 1501: 0x02 with 0x20, 0x04 with
    // 0x40, 0x08 with 0x80. Level 0 works the other way round in byte 1501, where 0x10 forbids it.
    // Levels 6 and 10 are refused even with those bits set; 0xEF leaves 0x10 clear, so level 6
    // can't pass by being treated as level 0.
    struct Case {
        uint8_t b1500, b1501, level;
        int32_t allowed;
    } cases[] = {
        {0x01, 0x00, 0, 1}, {0x01, 0x10, 0, 0},  {0x02, 0x20, 1, 1}, {0x02, 0x00, 1, 0},  {0x04, 0x40, 5, 1},
        {0x00, 0x40, 5, 0}, {0x08, 0x80, 35, 1}, {0xFF, 0xEF, 6, 0}, {0xFF, 0xFF, 10, 0},
    };
    for (const Case& c : cases) {
        infoBytes()[1500] = c.b1500;
        infoBytes()[1501] = c.b1501;
        EXPECT_EQ(c.allowed, fresh().getSupportedRaidLevelsForBV(c.level)) << int(c.level) << " " << int(c.b1501);
    }
    fw().failures[VX_DCMD_CTRL_GET_INFO] = 4;
    uint8_t untouched = 9;
    // The firmware's status is handed back and the output is left as it was. The RAID level
    // question below has no status to return and answers 0.
    EXPECT_EQ(4, fresh().getMaintenanceMode(&untouched));
    EXPECT_EQ(9, untouched);
    EXPECT_EQ(0, fresh().getSupportedRaidLevelsForBV(0));
}

TEST_F(CtrlSettingsTest, PropertyByte36FlagsKeepTheirNeighbours) {
    using Get = int32_t (AdapterDataMfi::*)(uint8_t*);
    using Set = int32_t (AdapterDataMfi::*)(uint8_t);
    struct Row {
        const char* name;
        Get get;
        Set set;
        uint8_t mask;
    } rows[] = {
        {"LargeQDepth", &AdapterDataMfi::getLargeQDepth, &AdapterDataMfi::setLargeQDepth, 0x02},
        {"EnableSnapDump", &AdapterDataMfi::getEnableSnapDump, &AdapterDataMfi::setEnableSnapDump, 0x10},
        {"FirmwareBasedDeviceOrdering", &AdapterDataMfi::getFirmwareBasedDeviceOrdering,
         &AdapterDataMfi::setFirmwareBasedDeviceOrdering, 0x40},
    };
    for (const Row& r : rows) {
        // Starts with only the tested bit clear, for example 0xFD for mask 0x02. Setting it must
        // give exactly 0xFF, so a setter that dropped a neighbour would show up.
        reinterpret_cast<uint8_t*>(&props)[36] = static_cast<uint8_t>(~r.mask);
        AdapterDataMfi& d = fresh();
        uint8_t v = 9;
        ASSERT_EQ(0, (d.*r.get)(&v)) << r.name;
        EXPECT_EQ(0, v) << r.name;
        ASSERT_EQ(0, (d.*r.set)(3)) << r.name;  // bit 0 counts
        // The written record is looked at only after this call, which ends the property update
        // begun by the setter.
        ASSERT_EQ(0, d.endCtlrPropUpdate()) << r.name;
        EXPECT_EQ(0xFF, last(VX_DCMD_CTRL_PROPERTIES_SET).data[36]) << r.name;
        ASSERT_EQ(0, (d.*r.get)(&v)) << r.name;
        EXPECT_EQ(1, v) << r.name;
    }
    // Unmap is the inverse of the record's "disabled" bit.
    reinterpret_cast<uint8_t*>(&props)[36] = 0xFF;
    AdapterDataMfi& d = fresh();
    uint8_t unmap = 9;
    ASSERT_EQ(0, d.getScsiUnmap(&unmap));
    EXPECT_EQ(0, unmap);
    ASSERT_EQ(0, d.setScsiUnmap(1));
    // Read before the update is ended: the getter already sees the pending value.
    ASSERT_EQ(0, d.getScsiUnmap(&unmap));
    EXPECT_EQ(1, unmap);
    ASSERT_EQ(0, d.endCtlrPropUpdate());
    // Enabling unmap clears 0x20 and nothing else: 0xFF becomes 0xDF.
    EXPECT_EQ(0xDF, last(VX_DCMD_CTRL_PROPERTIES_SET).data[36]);

    fw().failures[VX_DCMD_CTRL_PROPERTIES_GET] = 4;
    uint8_t untouched = 9;
    EXPECT_EQ(4, fresh().getLargeQDepth(&untouched));
    EXPECT_EQ(9, untouched);
}

TEST_F(CtrlSettingsTest, ImmediateCommandsCarryTheirMailboxes) {
    AdapterDataMfi& d = fresh();
    // The mailbox lists only the leading bytes of interest. Multi-byte arguments are
    // little-endian, so a snapdump offset of 0x01020304 appears as 4, 3, 2, 1 from byte 4. The
    // flush carries just the low byte of its id, 0x34 out of 0x1234.
    struct Case {
        const char* name;
        std::function<int32_t()> run;
        uint32_t opcode;
        std::vector<uint8_t> mbox;
    } cases[] = {
        {"flush all", [&] { return d.sscForceFlush(1, 0x1234); }, VX_DCMD_CTRL_CACHE_FLUSH, {0x07, 0x34}},
        {"flush one", [&] { return d.sscForceFlush(0, 5); }, VX_DCMD_CTRL_CACHE_FLUSH, {0x04, 0x05}},
        {"HA", [&] { return d.setControllerHA(2); }, VX_DCMD_CTRL_HA_SET, {2}},
        {"maintenance", [&] { return d.setMaintenanceMode(1); }, VX_DCMD_CTRL_MAINTENANCE_MODE_SET, {1}},
        {"personality", [&] { return d.setPersonality(0x0102); }, VX_DCMD_CTRL_PERSONALITY_SET, {2, 1, 0, 0}},
        {"profile", [&] { return d.setPersonality(8, 0x0304); }, VX_DCMD_CTRL_PERSONALITY_SET, {8, 0, 4, 3}},
        {"learn", [&] { return d.startManualLearnCycle(); }, VX_DCMD_BBU_START_LEARN, {}},
        {"auto params supported",
         [&] {
             uint8_t r[16];
             return d.getAutoConfigParam(r, 1, 6, 9);
         },
         VX_DCMD_CFG_AUTO_PARAMS,
         {3, 0, 0, 0, 6, 9}},
        {"auto params plain",
         [&] {
             uint8_t r[16];
             return d.getAutoConfigParam(r, 0, 6, 9);
         },
         VX_DCMD_CFG_AUTO_PARAMS,
         {0, 0, 0, 0, 6, 9}},
        {"auto params write now",
         [&] {
             uint8_t r[16] = {};
             return d.setAutoConfigParam(r, 1);
         },
         VX_DCMD_CFG_AUTO_PARAMS,
         {2}},
        {"snapdump data",
         [&] {
             uint8_t r[64];
             return d.getSnapDumpData(r, 3, 0x01020304, sizeof(r));
         },
         VX_DCMD_CTRL_SNAPDUMP_GET,
         {2, 3, 0, 0, 4, 3, 2, 1}},
        {"snapdump header",
         [&] {
             uint8_t r[64];
             return d.getSnapDumpHDR(r, sizeof(r));
         },
         VX_DCMD_CTRL_SNAPDUMP_GET,
         {1}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(0, c.run()) << c.name;
        std::vector<uint8_t> want(c.mbox);
        // Padding to the full 12 bytes makes stray values after the listed ones fail as well.
        want.resize(12, 0);
        // Several cases share an opcode, so the call must be checked before the next case runs.
        const DcmdCall& call = last(c.opcode);
        EXPECT_EQ(want, std::vector<uint8_t>(call.mbox, call.mbox + 12)) << c.name;
    }

    ASSERT_EQ(0, d.setFirmwareDebug(0x0A0B, 0x0C, 0x1122334455667788ull));
    std::vector<uint8_t> debug(80, 0);
    // Goes in at offset 4: the 16-bit argument, the 8-bit one, a constant 1 that no argument
    // supplies, then the 64-bit value, little-endian. The first four bytes and everything from
    // offset 16 must stay zero.
    const uint8_t head[] = {0x0B, 0x0A, 0x0C, 1, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    std::memcpy(debug.data() + 4, head, sizeof(head));
    EXPECT_EQ(debug, last(VX_DCMD_CTRL_FW_DEBUG_SET).data);

    ASSERT_EQ(0, d.setOOBInfo(2, 0x0100, 0x0040));
    // The record order differs from the argument order: the two 16-bit sizes come first and the
    // mode follows at byte 4.
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x01, 0x40, 0x00, 2, 0, 0, 0}), last(VX_DCMD_OOB_INFO_SET).data);
}

TEST_F(CtrlSettingsTest, RecordsReadBackAndKeptOnFailure) {
    fw().records[VX_DCMD_OOB_INFO_GET] = {0x00, 0x02, 0x80, 0x00, 2, 0, 0, 0};
    // Two little-endian 32-bit counters at offsets 4 and 8; 0x10, 0x27 is 0x2710, or 10000.
    fw().records[VX_DCMD_CTRL_SSC_FLUSH_STATUS_GET] = {0, 0, 0, 0, 5, 0, 0, 0, 0x10, 0x27, 0, 0};
    // Byte 0 is the save count, byte 3 the delay and byte 4 the flags, with the trace-buffer bit
    // at 0x04.
    fw().records[VX_DCMD_CTRL_SNAPDUMP_PROP_GET] = {4, 0, 0, 30, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    AdapterDataMfi& d = fresh();
    uint8_t mode = 9;
    uint16_t payload = 0, packet = 0;
    ASSERT_EQ(0, d.getOOBInfo(&mode, &payload, &packet, 1));
    EXPECT_EQ(1, last(VX_DCMD_OOB_INFO_GET).mbox[0]);
    EXPECT_EQ(2, mode);
    EXPECT_EQ(0x200, payload);
    EXPECT_EQ(0x80, packet);

    json::Array rows;
    ASSERT_EQ(0, d.showSSCDFlush(rows));
    ASSERT_EQ(1u, rows.size());
    const json::Object& row = rows[0];
    EXPECT_EQ(5, static_cast<const json::Integer&>(row["ForceFlushCount"]).getValue());
    EXPECT_EQ(10000, static_cast<const json::Integer&>(row["CurrentDirtyWindows"]).getValue());

    // The save count, delay and trace-buffer bit change; read-only and offload bits stay.
    ASSERT_EQ(0, d.setSnapDumpInfo(8, 45, 1));
    std::vector<uint8_t> sent = last(VX_DCMD_CTRL_SNAPDUMP_PROP_SET).data;
    EXPECT_EQ(8, sent[0]);
    EXPECT_EQ(45, sent[3]);
    EXPECT_EQ(0x07, sent[4]);
    fw().records[VX_DCMD_CTRL_SNAPDUMP_PROP_GET][4] = 0x07;
    ASSERT_EQ(0, d.setSnapDumpInfo(8, 45, 2));
    EXPECT_EQ(0x03, last(VX_DCMD_CTRL_SNAPDUMP_PROP_SET).data[4]);

    fw().failures[VX_DCMD_OOB_INFO_GET] = 4;
    fw().failures[VX_DCMD_CTRL_SSC_FLUSH_STATUS_GET] = 4;
    fw().failures[VX_DCMD_CTRL_SNAPDUMP_PROP_GET] = 4;
    fw().failures[VX_DCMD_CTRL_HA_GET] = 4;
    mode = 9;
    EXPECT_EQ(4, d.getOOBInfo(&mode, &payload, &packet, 0));
    EXPECT_EQ(9, mode);
    EXPECT_EQ(4, d.showSSCDFlush(rows));
    // The row from the earlier success is still there and the failed call has added none.
    EXPECT_EQ(1u, rows.size());
    size_t sets = fw().count(VX_DCMD_CTRL_SNAPDUMP_PROP_SET);
    // The properties are read again before each write, even on an object that has done so before.
    // When that read fails nothing may be sent, since the bits to preserve are unknown.
    EXPECT_EQ(4, d.setSnapDumpInfo(1, 15, 0));
    EXPECT_EQ(sets, fw().count(VX_DCMD_CTRL_SNAPDUMP_PROP_SET));
    uint8_t ha = 9;
    EXPECT_EQ(4, d.getControllerHA(&ha));
    // Unlike getOOBInfo, this getter overwrites its output with 0 when the command fails.
    EXPECT_EQ(0, ha);
}

TEST_F(CtrlSettingsTest, AutoPdCacheRewritesOnlyTheBehaviour) {
    // A uniform non-zero fill makes any byte the setter changes by mistake visible in the
    // comparison below.
    std::vector<uint8_t> record(16, 0xAA);
    fw().records[VX_DCMD_CFG_AUTO_PARAMS] = record;
    AdapterDataMfi& d = fresh();
    uint8_t behaviour = 0;
    ASSERT_EQ(0, d.getAutoPDCache(&behaviour));
    EXPECT_EQ(0xAA, behaviour);
    uint8_t epd = 5;
    ASSERT_EQ(0, d.setAutoPDCache(&epd, 1));
    // Reads and writes share this opcode, and the first mailbox byte tells them apart. The setter
    // reads first, so the last call recorded is its write.
    const DcmdCall& write = last(VX_DCMD_CFG_AUTO_PARAMS);
    EXPECT_EQ(2, write.mbox[0]);
    // The write is the record as read, with the new behaviour in byte 6 and byte 7 cleared. All
    // other bytes must still be 0xAA.
    record[6] = 5;
    record[7] = 0;
    EXPECT_EQ(record, write.data);
    ASSERT_EQ(0, d.setAutoPDCache(&epd, 0));
    // The second argument picks the mailbox value: 1 sends 2 and 0 sends 1.
    EXPECT_EQ(1, last(VX_DCMD_CFG_AUTO_PARAMS).mbox[0]);
}

TEST_F(CtrlSettingsTest, VdLimitProbeIsBoundedByItsReply) {
    // The answer is 1 if an id of 64 or more is listed, and also if the reply can't be used. Ids
    // start at byte 11, so a size of 12 has room for one: a count of 200 must not carry the scan
    // past it. A size of 8 ends before the first id and counts as limited.
    struct Case {
        const char* name;
        uint32_t size, count;
        std::vector<uint8_t> ids;
        int32_t limited;
    } cases[] = {
        {"empty list", 16, 0, {}, 0},
        {"ids below 64", 16, 3, {0, 5, 63}, 0},
        {"id 64", 16, 2, {3, 64}, 1},
        {"count beyond the reply", 12, 200, {1}, 0},
        {"reply shorter than its head", 8, 0, {}, 1},
        {"absurd size", 0x7FFFFFFF, 1, {}, 1},
    };
    for (const Case& c : cases) {
        ldList(c.size, c.count, c.ids);
        EXPECT_EQ(c.limited, fresh().isCtrlhas64VDLimit()) << c.name;
        EXPECT_EQ(1, last(VX_DCMD_LD_LIST_QUERY).mbox[2]) << c.name;
    }
    fw().failures[VX_DCMD_LD_LIST_QUERY] = 4;
    // A failed query is treated like an unusable reply, so the limit is assumed.
    EXPECT_EQ(1, fresh().isCtrlhas64VDLimit());
}

TEST_F(CtrlSettingsTest, WritePolicyDefaultsAndValidLists) {
    // The default follows bytes 12 and 14 of the factory defaults. Byte 12 at 0 gives 1 and at 2
    // gives 3; at 1 the result is 3 if byte 14 is set, otherwise 0 with a battery and 1 without.
    // The valid list holds 1 in every row and gains 0 and 3, in that order, only when battery and
    // selectable are both set. The default isn't limited to that list: the fourth row has default
    // 3 but only 1 as valid.
    struct Case {
        uint8_t m, n, battery, selectable, code;
        std::vector<uint8_t> valid;
    } cases[] = {
        {0, 0, 1, 1, 1, {1, 0, 3}}, {1, 0, 0, 1, 1, {1}}, {1, 0, 1, 1, 0, {1, 0, 3}},
        {1, 1, 0, 1, 3, {1}},       {1, 1, 1, 0, 3, {1}}, {2, 0, 1, 1, 3, {1, 0, 3}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> mfc(sizeof(VX_MFC_DEFAULTS), 0);
        mfc[12] = c.m;
        mfc[14] = c.n;
        fw().records[VX_DCMD_CTRL_MFC_DEFAULTS_GET] = mfc;
        std::memset(&info, 0, sizeof(info));
        infoBytes()[1504] = c.battery ? 0x80 : 0;
        infoBytes()[1508] = c.selectable ? 0x02 : 0;
        AdapterDataMfi& d = fresh();
        uint8_t code = 9;
        ASSERT_EQ(0, d.getWrPolicyDefaultChng(&code));
        EXPECT_EQ(c.code, code) << int(c.m) << int(c.n) << int(c.battery);
        ArrayList<uint8_t>* raw = nullptr;
        ASSERT_EQ(0, d.getValidWrPolicyLstChng(&raw));
        // The caller owns the returned list and has to delete it.
        std::unique_ptr<ArrayList<uint8_t>> list(raw);
        std::vector<uint8_t> got;
        for (uint16_t i = 0; i < list->listCount(); ++i) got.push_back(list->get(i));
        EXPECT_EQ(c.valid, got) << int(c.battery) << int(c.selectable);
    }
    fw().failures[VX_DCMD_CTRL_MFC_DEFAULTS_GET] = 4;
    uint8_t code = 9;
    EXPECT_EQ(4, fresh().getWrPolicyDefaultChng(&code));
    EXPECT_EQ(9, code);
}

TEST_F(CtrlSettingsTest, PersonalityBitsSasAddressAndBootVd) {
    fw().records[VX_DCMD_CTRL_PERSONALITY_GET] = std::vector<uint8_t>(24, 0);
    fw().records[VX_DCMD_CTRL_PERSONALITY_GET][0] = 0x04;
    std::vector<uint8_t> mfc(sizeof(VX_MFC_DEFAULTS), 0);
    const uint64_t address = 0x500605B001234567ull;
    // The address takes up the first eight bytes of the defaults, in host byte order.
    std::memcpy(mfc.data(), &address, sizeof(address));
    fw().records[VX_DCMD_CTRL_MFC_DEFAULTS_GET] = mfc;
    VX_BIOS_DATA bios;
    std::memset(&bios, 0, sizeof(bios));
    bios.bootTargetId = 7;
    fw().set(VX_DCMD_CTRL_BIOS_DATA_GET, bios);
    AdapterDataMfi& d = fresh();
    EXPECT_EQ(1, d.isSDSsupported());
    EXPECT_EQ(0, d.isJBODPersonalitysupported());
    uint64_t sas = 0;
    ASSERT_EQ(0, d.getAdpSASAddress(&sas));
    EXPECT_EQ(address, sas);
    VdId* raw = nullptr;
    ASSERT_EQ(0, d.getBootVdId(&raw));
    std::unique_ptr<VdId> boot(raw);
    ASSERT_TRUE(boot);
    EXPECT_EQ(7, boot->getTargetId());

    // A drive or no device at all gives none.
    for (uint8_t isPd : {1, 0}) {
        // Two ways to have no boot volume: id 7 flagged as a drive, and id 0xFFFF without the
        // flag.
        bios.bootTargetIsPd = isPd;
        bios.bootTargetId = isPd ? 7 : 0xFFFF;
        fw().set(VX_DCMD_CTRL_BIOS_DATA_GET, bios);
        // A non-null marker that is never dereferenced. It proves that the call stores nullptr
        // itself and does not just leave the output alone.
        raw = reinterpret_cast<VdId*>(1);
        ASSERT_EQ(0, fresh().getBootVdId(&raw));
        EXPECT_EQ(nullptr, raw);
    }
    fw().failures[VX_DCMD_CTRL_PERSONALITY_GET] = 4;
    // Every bit is set, so the 0 below comes from the failed command and not from the record's
    // content.
    fw().records[VX_DCMD_CTRL_PERSONALITY_GET][0] = 0xFF;
    EXPECT_EQ(0, fresh().isSDSsupported());
}

TEST_F(CtrlSettingsTest, EpdPatrolReadWritesTheHeldForm) {
    AdapterDataMfi& plain = fresh();
    // The setter changes properties already held by the object and does not fetch them itself, so
    // getPrProperties must come first.
    EXPECT_EQ(-1, plain.setEPDPrStatus(2));  // nothing fetched yet
    for (bool shortForm : {true, false}) {
        // Bit 0x20 of info byte 2024 selects the 120-byte form; without it the record has 208
        // bytes. The write must go out in the form that was read, with mailbox byte 0 telling
        // which.
        infoBytes()[2024] = shortForm ? 0x20 : 0;
        fw().records[VX_DCMD_CTRL_PR_GET_PROPERTIES] = std::vector<uint8_t>(shortForm ? 120 : 208, 0x11);
        AdapterDataMfi& d = fresh();
        ASSERT_EQ(0, d.getPrProperties());
        ASSERT_EQ(0, d.setEPDPrStatus(0x03));
        const DcmdCall& set = last(VX_DCMD_CTRL_PR_SET_PROPERTIES);
        EXPECT_EQ(shortForm ? 1 : 0, set.mbox[0]);
        EXPECT_EQ(shortForm ? 120u : 208u, set.length);
        EXPECT_EQ(0x03, set.data[2]);
        // The byte after the changed one keeps its fetched value, so the rest of the record is
        // carried over.
        EXPECT_EQ(0x11, set.data[3]);
    }
}

TEST_F(CtrlSettingsTest, PatrolReadStartTimeFromEitherForm) {
    const char* old = std::getenv("TZ");
    // Copied before setenv, which may invalidate the string that getenv returned.
    std::string previous = old != nullptr ? old : "";
    // The expected day and hour hold only in UTC, so the zone is fixed for the test and tzset
    // makes the C library pick it up.
    setenv("TZ", "UTC", 1);
    tzset();
    for (bool shortForm : {true, false}) {
        infoBytes()[2024] = shortForm ? 0x20 : 0;
        std::vector<uint8_t> pr(shortForm ? 120 : 208, 0);
        // Seconds counted from the start of 2000: one day, one hour and one minute. The field sits
        // at offset 104 in the short form and 196 in the long one.
        const uint32_t next = 86400 + 3600 + 60;  // 2000-01-02 01:01
        std::memcpy(pr.data() + (shortForm ? 104 : 196), &next, sizeof(next));
        fw().records[VX_DCMD_CTRL_PR_GET_PROPERTIES] = pr;
        struct tm start = {};
        ASSERT_EQ(0, fresh().getPatrolReadSchedStartTime(&start));
        // tm_year counts from 1900, so 2000 is 100.
        EXPECT_EQ(100, start.tm_year);
        EXPECT_EQ(2, start.tm_mday);
        EXPECT_EQ(1, start.tm_hour);
        EXPECT_EQ(1, start.tm_min);
    }
    fw().failures[VX_DCMD_CTRL_PR_GET_PROPERTIES] = 4;
    struct tm untouched = {};
    untouched.tm_year = 77;
    EXPECT_EQ(4, fresh().getPatrolReadSchedStartTime(&untouched));
    EXPECT_EQ(77, untouched.tm_year);
    // The pointer is only compared with null here, which tells a variable that was unset from one
    // that was set but empty. Restoring it keeps later tests in the process in their own zone.
    if (old != nullptr)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
