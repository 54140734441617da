// The IR3 library's device cache and drive records over the simulated driver: an enclosure with a
// degraded RAID 1 (one member rebuilding), a 4K drive, a hot spare, a drive seen on two paths, a
// free drive; and once a member of a volume whose handle lies above the largest device handle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ir3/Ir3SimDriver.h"
#include "ir3/Ir3TestHost.h"
#include "libs/quarrix_ir3/Ir3Dcmd.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3Membership.h"
#include "libs/quarrix_ir3/Ir3PdInfo.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "platform/iocsim/Driver.h"
#include "platform/simcore/StateFile.h"
#include "quarrix_ir3/QuarrixIr3.h"

using namespace qxir3;
using json = nlohmann::json;
using iocsim::Driver;
using ir3test::page;

namespace {

const uint32_t kCtrl = 0x04000000;
const uint16_t kMaxDevHandle = 0x140;
const uint64_t kEnclosureId = 0x500A0000000000F0ull;
const uint64_t kPathA = 0x5000C500000000A1ull, kPathB = 0x5000C500000000B1ull;

std::vector<uint8_t> iocPage6() {
    std::vector<uint8_t> p(60, 0);
    p[1] = 15, p[2] = 6, p[3] = 1, p[4] = 0x2E;  // 4K sectors supported
    p[8] = 10, p[9] = 2, p[10] = 10, p[12] = 2, p[13] = 2, p[14] = 3;
    p[20] = 2, p[21] = 8, p[22] = 2;
    return p;
}

// Manufacturing page 10 of a controller that supports protection information.
std::vector<uint8_t> mfgPage10() {
    std::vector<uint8_t> p(104, 0);
    p[1] = 26, p[2] = 10, p[3] = 9, p[4] = 1, p[13] = 1;
    return p;
}

// Manufacturing page 7: phys 0-3 on receptacle 1 (internal "C0"), phy 4 on receptacle 9, phys 5
// and 6 on receptacle 3 (external "C2").
std::vector<uint8_t> mfgPage7() {
    std::vector<uint8_t> p(36 + 28 * 7, 0);
    p[1] = static_cast<uint8_t>(p.size() / 4), p[2] = 7, p[3] = 9, p[32] = 7;
    const struct {
        uint8_t location, receptacle;
        const char* name;
    } phys[] = {{2, 1, "C0"}, {2, 1, "C0"}, {2, 1, "C0"}, {2, 1, "C0"}, {2, 9, "C9"}, {4, 3, "C2"}, {4, 3, "C2"}};
    for (size_t i = 0; i < 7; ++i) {
        uint8_t* e = p.data() + 36 + 28 * i;
        std::memcpy(e + 4, phys[i].name, 2);
        e[20] = phys[i].location;
        e[21] = phys[i].receptacle;
    }
    return p;
}

json device(uint16_t handle, uint64_t address, uint32_t slot, json extra = json::object()) {
    json d = {{"handle", handle}, {"kind", "sas"}, {"sasAddress", address},
              {"enclosure", 1},   {"slot", slot},  {"blocks", 2000000}};
    d.update(extra);
    return d;
}

json topology(uint32_t enclosureFlags) {
    json devices =
        json::array({device(0x0A, 0x500A0000000000FEull, 12, {{"kind", "sep"}}),
                     device(0x0B, 0x5000C50000000001ull, 0, {{"pi", 3}}), device(0x0C, 0x5000C50000000002ull, 1),
                     device(0x0D, 0x5000C50000000003ull, 2, {{"blockSize", 4096}, {"exponent", 3}}),
                     device(0x0E, 0x5000C50000000004ull, 3), device(0x0F, kPathA, 4), device(0x10, kPathB, 4),
                     device(0x11, 0x5000C50000000006ull, 5)});
    return {{"enclosures", json::array({{{"handle", 1},
                                         {"logicalId", kEnclosureId},
                                         {"flags", enclosureFlags},
                                         {"sepHandle", 0x0A},
                                         {"numSlots", 12},
                                         {"chassisSlot", 7},
                                         {"level", 3},
                                         {"oem", 9}}})},
            {"devices", devices}};
}

json disk(uint8_t number, uint16_t handle, uint8_t state) {
    return {{"number", number}, {"handle", handle}, {"state", state}, {"slot", handle - 0x0B}};
}

// RAID 1 (target 1) over 0x0B and 0x0C (rebuilding, 75 % done), its bad-block table full; spare
// 0x0E.
json raid() {
    json rebuild = {{"handle", kMaxDevHandle - 1}, {"type", 2},        {"state", 4},
                    {"flags", 0x00010009},         {"maxLba", 999999}, {"members", {0, 1}}};
    rebuild["progress"] = {{"flags", 0x80000000u}, {"total", 1000}, {"remaining", 250}, {"elapsed", 70}};
    return {{"volumes", json::array({rebuild})},
            {"disks", json::array({disk(0, 0x0B, 7), disk(1, 0x0C, 6), disk(4, 0x0E, 4)})}};
}

json host(uint32_t enclosureFlags = 1) {
    json h = ir3test::classicDriverHost();
    h["driver"]["managementRoad"] = false;
    json a = h["adapters"][0];
    a["type"] = 6;
    a["ioc"] = 0;
    a["hostNumber"] = 3;
    a["facts"]["capabilities"] = 0x100C;
    a["facts"]["maxDevHandle"] = kMaxDevHandle;
    a["pages"].push_back(page(1, 6, iocPage6()));
    a["pages"].push_back(page(9, 10, mfgPage10()));
    a["pages"].push_back(page(9, 7, mfgPage7()));
    a["topology"] = topology(enclosureFlags);
    a["raid"] = raid();
    h["adapters"] = json::array({a});
    return h;
}

// The host with a RAID 0 over 0x11 whose handle lies above the largest device handle.
json withUnnamedVolume() {
    json h = host();
    json& r = h["adapters"][0]["raid"];
    r["volumes"].push_back({{"handle", kMaxDevHandle + 0x10},
                            {"type", 0},
                            {"state", 5},
                            {"flags", 1},
                            {"maxLba", 999999},
                            {"members", {5}}});
    r["disks"].push_back(disk(5, 0x11, 7));
    return h;
}

Ir3SimDriver platform;

class Ir3Pd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int status = -1;
        dir = ir3test::startLibrary("ir3pd", host(), &platform, &status);
        statePath = dir + "/driver.json";
        ASSERT_EQ(0, status);
    }
    static void TearDownTestSuite() { ir3test::stopLibrary(dir); }
    void TearDown() override { setState(host()); }

    static void setState(const json& s) {
        Driver::instance().flush();
        std::ofstream(statePath) << s.dump();
        ASSERT_EQ(0u, UpdateCtrlCache(kCtrl));
    }
    static std::vector<uint8_t> record(uint16_t deviceId, uint32_t expected = 0) {
        std::vector<uint8_t> r(kPdInfoSize, 0xEE);
        QxLibCmdParam p = makeLibPacket(2, 0, kCtrl, r.data(), kPdInfoSize);
        p.cmdParam_1b[0] = static_cast<uint8_t>(deviceId);
        EXPECT_EQ(expected, static_cast<uint32_t>(ProcessLibCommandIR3(&p))) << deviceId;
        return r;
    }
    static QX_IR_PD_INFO_S entry(uint16_t deviceId) {
        QX_IR_PD_INFO_S e;
        EmptyEntry(&e);
        EXPECT_TRUE(GetPdByDeviceId(kCtrl, deviceId, &e)) << deviceId;
        return e;
    }
    static uint32_t dcmd(uint32_t opcode, uint8_t* data, uint32_t length) {
        QX_DCMD_INPUT_S input;
        std::memset(&input, 0, sizeof(input));
        input.opcode = opcode;
        input.dataLength = length;
        input.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
        QxLibCmdParam p = makeLibPacket(6, 3, kCtrl, &input, sizeof(input));
        return static_cast<uint32_t>(ProcessLibCommandIR3(&p));
    }

    static std::string dir, statePath;
};

std::string Ir3Pd::dir, Ir3Pd::statePath;

TEST_F(Ir3Pd, ADriveOnTwoPathsIsOneEntryWithBothAddresses) {
    // Device ids: processor 0, drives 0x0B-0x0F 1-5, 0x11 6; 0x10 is the second path of 0x0F.
    uint32_t disks = 0;
    EXPECT_EQ(7u, CountValidPds(kCtrl, &disks));
    EXPECT_EQ(6u, disks);
    const QX_IR_PD_INFO_S dual = entry(5);
    EXPECT_EQ(0x0F, dual.targetId);
    EXPECT_EQ(2, dual.numPaths);
    EXPECT_EQ(kPathA, dual.sasAddr[0]);
    EXPECT_EQ(kPathB, dual.sasAddr[1]);
    EXPECT_EQ(0x10, dual.secondPathTargetId);
    EXPECT_EQ(0xFFFF, entry(1).secondPathTargetId);

    std::vector<uint8_t> list(8 + kPdListEntry * 8 + kPdListEntry, 0xEE);
    ASSERT_EQ(0u, GetPDListForCtrl(kCtrl, static_cast<uint32_t>(list.size()), list.data()));
    ASSERT_EQ(7u, rd32(list.data(), 4));
    const uint8_t* e = list.data() + 8 + kPdListEntry * 5;
    EXPECT_EQ(5, rd16(e, 0));
    EXPECT_EQ(kPathA, rd64(e, 8));
    EXPECT_EQ(kPathB, rd64(e, 16));
    // A 4-byte buffer learns the full size only.
    uint8_t size[8] = {0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_EQ(0u, GetPDListForCtrl(kCtrl, 4, size));
    EXPECT_EQ(8 + kPdListEntry * 7 + kPdListEntry, rd32(size, 0));
    EXPECT_EQ(0xEE, size[4]);

    const std::vector<uint8_t> r = record(5);
    EXPECT_EQ(2, r[192]);
    EXPECT_EQ(kPathA, rd64(r.data(), 200));
    EXPECT_EQ(kPathB, rd64(r.data(), 208));
}

TEST_F(Ir3Pd, ARemovedDriveIsRememberedUntilItComesBack) {
    json h = host();
    json& devices = h["adapters"][0]["topology"]["devices"];
    json gone = devices[3];  // 0x0D
    devices.erase(3);
    setState(h);
    CQXIRPDInfo* cache = CacheOf(kCtrl);
    ASSERT_NE(nullptr, cache);
    const auto removed = [cache](uint64_t address) {
        for (uint32_t i = 0; i < cache->m_pdRmvdCount; ++i)
            if (cache->m_removed_pdInfo[i].sasAddr[0] == address)
                return static_cast<int>(cache->m_removed_pdInfo[i].targetId);
        return -1;
    };
    EXPECT_EQ(1u, cache->m_pdRmvdCount);
    EXPECT_EQ(0x0D, removed(0x5000C50000000003ull));
    EXPECT_EQ(6u, CountValidPds(kCtrl, nullptr));
    devices.push_back(gone);
    setState(h);
    EXPECT_EQ(0u, cache->m_pdRmvdCount);
    EXPECT_EQ(7u, CountValidPds(kCtrl, nullptr));

    // A drive that loses one of its two paths is still present, and remembered with both.
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i]["handle"] == 0x10) devices.erase(i);
    setState(h);
    EXPECT_EQ(7u, CountValidPds(kCtrl, nullptr));
    ASSERT_EQ(1u, cache->m_pdRmvdCount);
    EXPECT_EQ(kPathB, cache->m_removed_pdInfo[0].sasAddr[1]);
    EXPECT_EQ(1, entry(5).numPaths);
}

TEST_F(Ir3Pd, ThreeHundredDevicesFillTheCacheTo256) {
    json h = host();
    json& t = h["adapters"][0]["topology"];
    t["enclosures"] = json::array();
    t["devices"] = json::array();
    for (uint32_t k = 0; k < 3; ++k) {
        t["enclosures"].push_back({{"handle", k + 1},
                                   {"logicalId", kEnclosureId + k},
                                   {"flags", 1},
                                   {"sepHandle", 0x100 + k},
                                   {"numSlots", 100}});
        t["devices"].push_back(device(static_cast<uint16_t>(0x100 + k), 0x500A000000000100ull + k, 200,
                                      {{"kind", "sep"}, {"enclosure", k + 1}}));
        for (uint32_t i = 0; i < 100; ++i)
            t["devices"].push_back(device(static_cast<uint16_t>(0x200 + 100 * k + i),
                                          0x5000C50000100000ull + 100 * k + i, i, {{"enclosure", k + 1}}));
    }
    h["adapters"][0]["raid"] = {{"volumes", json::array()}, {"disks", json::array()}};
    setState(h);
    CQXIRPDInfo* cache = CacheOf(kCtrl);
    ASSERT_NE(nullptr, cache);
    EXPECT_EQ(kMaxPds, cache->m_count);
    EXPECT_EQ(kMaxPds, CountValidPds(kCtrl, nullptr));
    EXPECT_EQ(kMaxPds - 1, entry(kMaxPds - 1).deviceId);
}

TEST_F(Ir3Pd, AShelfReachedOverASecondPathPartnersItsProcessors) {
    // The enclosure again as handle 2 with its own processor 0x30; drive 0x0B seen there as 0x31.
    json h = host();
    json& t = h["adapters"][0]["topology"];
    json second = t["enclosures"][0];
    second["handle"] = 2;
    second["sepHandle"] = 0x30;
    t["enclosures"].push_back(second);
    t["devices"].push_back(device(0x30, 0x500A0000000000FFull, 12, {{"kind", "sep"}, {"enclosure", 2}}));
    t["devices"].push_back(device(0x31, 0x5000C500000000C1ull, 0, {{"enclosure", 2}}));
    setState(h);
    EXPECT_EQ(8u, CountValidPds(kCtrl, nullptr));
    const QX_IR_PD_INFO_S first = entry(0), partner = entry(7);
    EXPECT_EQ(0x30, partner.targetId);
    EXPECT_EQ(7, partner.enclDeviceId);
    EXPECT_EQ(0, partner.partnerEnclDeviceId);
    EXPECT_EQ(7, first.partnerEnclDeviceId);
    EXPECT_EQ(2, first.numPaths);
    EXPECT_EQ(0x30, first.secondPathTargetId);
    EXPECT_EQ(0x500A0000000000FFull, first.sasAddr[1]);
    EXPECT_EQ(2, partner.numPaths);
    EXPECT_EQ(0x0A, partner.secondPathTargetId);
    EXPECT_EQ(0x500A0000000000FEull, partner.sasAddr[1]);

    const QX_IR_PD_INFO_S drive = entry(1);
    EXPECT_EQ(0x31, drive.secondPathTargetId);
    EXPECT_EQ(0x5000C500000000C1ull, drive.sasAddr[1]);
    EXPECT_EQ(0, drive.enclDeviceId);
    const std::vector<uint8_t> r = record(1);
    EXPECT_EQ(7, rd16(r.data(), 366));
    EXPECT_EQ(2, r[192]);
    EXPECT_EQ(0x5000C500000000C1ull, rd64(r.data(), 208));
}

TEST_F(Ir3Pd, MembershipAndHotSpareTests) {
    QX_PD_VOL_MEMBERSHIP_S m;
    ASSERT_EQ(0u, IsPdInVol(kCtrl, 0x0C, &m));
    EXPECT_EQ(1, m.ldTargetId);
    EXPECT_EQ(1, m.physDiskPage0[7]);
    EXPECT_EQ(6, m.physDiskPage0[80]);
    EXPECT_EQ(4, m.volumeState);
    EXPECT_EQ(2, m.volumeType);
    EXPECT_EQ(1u, m.badBlockTableFull);
    EXPECT_EQ(1u, m.activity);
    EXPECT_EQ(999999u, m.maxLba);
    for (uint16_t target : {0x0D, 0x0E}) {
        EXPECT_NE(0u, IsPdInVol(kCtrl, target, &m)) << target;
        EXPECT_EQ(0xFFFF, m.ldTargetId) << target;
        EXPECT_EQ(0xFF, m.volumeType) << target;
    }

    const struct {
        uint16_t deviceId;
        uint32_t answer;
        uint16_t out;
    } rows[] = {{4, 1, 4}, {3, 0, 0x0D}, {1, 0, 0x0B}, {200, 0x8019, 255}};
    for (const auto& row : rows) {
        uint16_t out = 0xAAAA;
        EXPECT_EQ(row.answer, IsPdHSP(kCtrl, row.deviceId, &out)) << row.deviceId;
        EXPECT_EQ(row.out, out) << row.deviceId;
    }
    uint16_t out = 0;
    EXPECT_EQ(0x8019u, IsPdHSPByTargetId(kCtrl, 0xFFFF, &out));

    // The cache: members and the spare are hidden with their numbers.
    const struct {
        uint16_t deviceId, ldTargetId;
        uint8_t physDiskNum;
    } cached[] = {{1, 1, 0}, {2, 1, 1}, {3, 0xFFFF, 255}, {4, 0xFFFF, 4}, {6, 0xFFFF, 255}};
    for (const auto& c : cached) {
        const QX_IR_PD_INFO_S e = entry(c.deviceId);
        EXPECT_EQ(c.ldTargetId, e.ldTargetId) << c.deviceId;
        EXPECT_EQ(c.physDiskNum, e.physDiskNum) << c.deviceId;
    }
}

TEST_F(Ir3Pd, AVolumeWhoseHandleNamesNoTargetIdHoldsNoMember) {
    setState(withUnnamedVolume());
    QX_PD_VOL_MEMBERSHIP_S m;
    EXPECT_NE(0u, IsPdInVol(kCtrl, 0x11, &m));
    EXPECT_EQ(0xFFFF, m.ldTargetId);
    // Not a wrapped volume target id: the drive stays addressed as a free drive.
    const QX_IR_PD_INFO_S e = entry(6);
    EXPECT_EQ(0xFFFF, e.ldTargetId);
    EXPECT_EQ(255, e.physDiskNum);
    EXPECT_EQ(0x18, rd16(record(1).data(), 184));
}

TEST_F(Ir3Pd, TheDriveRecordCarriesStateSizesProgressAndProtectionInformation) {
    const struct {
        uint16_t deviceId;
        uint16_t state;
        uint8_t flags188, byte292, byte360, byte403, byte408;
        uint16_t blockSize;
    } rows[] = {
        {1, 0x18, 0x02, 1, 0x00, 0, 0x1A, 512},   // member, protection information, bad-block table full
        {2, 0x14, 0x02, 1, 0x00, 0, 0x00, 512},   // rebuilding member
        {3, 0x00, 0x00, 0, 0x00, 3, 0x00, 4096},  // free 4K drive
        {4, 0x02, 0x04, 0, 0x40, 0, 0x00, 512},   // hot spare
        {6, 0x00, 0x00, 0, 0x00, 0, 0x00, 512},   // free drive
    };
    for (const auto& row : rows) {
        const std::vector<uint8_t> r = record(row.deviceId);
        EXPECT_EQ(row.deviceId, rd16(r.data(), 0));
        EXPECT_EQ(row.state, rd16(r.data(), 184)) << row.deviceId;
        EXPECT_EQ(row.flags188, r[188]) << row.deviceId;
        EXPECT_EQ(0x20, r[189]) << row.deviceId;
        EXPECT_EQ(row.byte292, r[292]) << row.deviceId;
        EXPECT_EQ(row.byte360, r[360]) << row.deviceId;
        EXPECT_EQ(0x08, r[361]) << row.deviceId;  // managed through the enclosure processor
        EXPECT_EQ(row.byte403, r[403]) << row.deviceId;
        EXPECT_EQ(row.blockSize, rd16(r.data(), 404)) << row.deviceId;
        EXPECT_EQ(row.byte408, r[408]) << row.deviceId;
        EXPECT_EQ(3, r[359]) << row.deviceId;  // enclosure level
        EXPECT_EQ(0, r[166]) << row.deviceId;
        EXPECT_NE(0u, rd64(r.data(), 248)) << row.deviceId;
    }
    // Only the rebuilding member reports progress: 750 of 1000 blocks, 70 seconds.
    const std::vector<uint8_t> rebuilding = record(2);
    EXPECT_EQ(1u, rd32(rebuilding.data(), 260));
    EXPECT_EQ(49151, rd16(rebuilding.data(), 264));
    EXPECT_EQ(70, rd16(rebuilding.data(), 266));
    EXPECT_EQ(0u, rd32(record(1).data(), 260));

    // The enclosure processor: its INQUIRY type and cache fields, no sizes.
    const std::vector<uint8_t> sep = record(0);
    EXPECT_EQ(0x0D, sep[165]);
    EXPECT_EQ(0, rd16(sep.data(), 256));
    EXPECT_EQ(0u, rd64(sep.data(), 232));
    EXPECT_EQ(0, rd16(sep.data(), 404));
    EXPECT_EQ(0, rd16(sep.data(), 184));

    const std::vector<uint8_t> none = record(100, 0x820C);
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(Ir3Pd, TheEnclosurePositionFollowsTheEnclosureFlags) {
    const struct {
        uint32_t flags;
        uint8_t position;
        bool waited;
    } rows[] = {{0x21, 7, false}, {0x01, 3, false}, {0x81, 9, false}, {0xC1, 3, true}};
    for (const auto& row : rows) {
        setState(host(row.flags));
        platform.slept.clear();
        const std::vector<uint8_t> r = record(1);
        EXPECT_EQ(row.position, r[359]) << row.flags;
        EXPECT_EQ(row.waited, std::count(platform.slept.begin(), platform.slept.end(), 5000u) == 1) << row.flags;
    }
}

TEST_F(Ir3Pd, OutOfSyncCorrectsACachedPhysicalDiskNumber) {
    // The firmware renumbers the rebuilding member from 1 to 9 after the cache was built.
    CQXIRPDInfo* cache = CacheOf(kCtrl);
    ASSERT_NE(nullptr, cache);
    json h = host();
    json& r = h["adapters"][0]["raid"];
    r["volumes"][0]["members"] = {0, 9};
    r["disks"][1]["number"] = 9;
    Driver::instance().flush();
    std::ofstream(statePath) << h.dump();
    EXPECT_EQ(1, entry(2).physDiskNum);
    uint8_t out = 0;
    EXPECT_EQ(0u, IsPdOutOfSync(kCtrl, 1, 0x0C, &out));
    EXPECT_EQ(1, out);
    EXPECT_EQ(9, entry(2).physDiskNum);
    EXPECT_EQ(0, entry(1).physDiskNum);
}

TEST_F(Ir3Pd, TheConnectorTableHasOneEntryPerReceptacleInUse) {
    std::vector<uint8_t> table(168, 0xEE);
    ASSERT_EQ(0u, dcmd(VX_DCMD_SAS_CONFIG_GET_CONNECTORS, table.data(), 168));
    EXPECT_EQ(2u, rd32(table.data(), 0));
    const uint8_t* first = table.data() + 8;
    const uint8_t* second = table.data() + 28;
    EXPECT_EQ(2, first[0]);
    EXPECT_EQ(0x0F, first[1]);
    EXPECT_STREQ("C0", reinterpret_cast<const char*>(first + 4));
    EXPECT_EQ(3, second[0]);
    EXPECT_EQ(0x60, second[1]);
    EXPECT_STREQ("C2", reinterpret_cast<const char*>(second + 4));
    // Receptacle 3's old slot is cleared; receptacle 9 is nowhere.
    EXPECT_TRUE(std::all_of(table.begin() + 48, table.end(), [](uint8_t b) { return b == 0; }));

    EXPECT_EQ(0x800Cu, dcmd(VX_DCMD_SAS_CONFIG_GET_CONNECTORS, table.data(), 167));
    EXPECT_EQ(0x800Bu, dcmd(VX_DCMD_SAS_CONFIG_GET_CONNECTORS, nullptr, 168));
}

}  // namespace
