// The IR3 library's logical drives, configuration records and drive operations over the simulated
// driver's RAID engine: adapter A holds a RAID 1, a RAID 0 and a hot spare with no room for another
// volume; adapter B one RAID 1 and a hot spare with room; adapter C is in IT mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ir3/Ir3SimDriver.h"
#include "ir3/Ir3TestHost.h"
#include "libs/quarrix_ir3/Ir3CtrlInfo.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3DriveChecks.h"
#include "libs/quarrix_ir3/Ir3Foreign.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3RaidConfig.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "platform/iocsim/Driver.h"
#include "platform/simcore/StateFile.h"
#include "quarrix_ir3/QuarrixIr3.h"

using namespace qxir3;
using json = nlohmann::json;
using iocsim::Driver;

namespace {

// The low byte is the adapter's place in the host's "adapters" array: kB ends in 01 and is built
// with ioc 1, and resyncRates indexes the same array with 3 for kD.
const uint32_t kA = 0x04000000, kB = 0x04000001, kC = 0x04000002, kD = 0x04000003;
// Volume handles count down from this value, and the distance is the target id: handle 0x13F is
// target 1. Every adapter reports it in its facts, so the expected handles and targets below hold
// for all of them.
const uint16_t kMaxDevHandle = 0x140;

using ir3test::page;

// Byte 22 alone differs between adapters. It is the number of volumes allowed, which decides
// whether command 4/9 reports room: A has two volumes of two, B one of three.
std::vector<uint8_t> iocPage6(uint8_t maxVolumes) {
    std::vector<uint8_t> p(60, 0);
    p[1] = 15, p[2] = 6, p[3] = 1, p[4] = 0x0E;
    p[8] = 10, p[9] = 2, p[10] = 10, p[12] = 2, p[13] = 2, p[14] = 3;
    p[20] = 2, p[21] = 8, p[22] = maxVolumes;
    return p;
}

// An enclosure with its processor (handle 0x0A, device id 0) and SAS drives 0x0B up (device ids 1 up).
json topology(uint32_t drives) {
    json devices = ir3test::shelf(drives);
    // Slot 1 starts at 0x101 so that the locate test can tell whether other status bits survive:
    // the value must go to 0x20101 and back, while slot 0 starts from 0.
    return {{"enclosures", json::array({{{"handle", 1},
                                         {"logicalId", 0x500A0000000000F0ull},
                                         {"flags", 1},
                                         {"sepHandle", 0x0A},
                                         {"numSlots", 12},
                                         {"slotStatus", {{"1", 0x101}}}}})},
            {"devices", devices}};
}

// The slot follows from the handle, so handles must start at 0x0B: 0x0B gives slot 0 and 0x0F slot
// 4. The device id the library reports is one above the slot. State 4 marks a hot spare, and the
// default 7 is used for volume members.
json disk(uint8_t number, uint16_t handle, uint8_t state = 7) {
    return {{"number", number}, {"handle", handle}, {"state", state}, {"slot", handle - 0x0B}};
}

json adapter(const json& base, uint32_t ioc, uint8_t maxVolumes, const json& raid, uint32_t drives) {
    // The base is copied, so the page pushed below lands on this adapter only and doesn't pile up
    // from one adapter to the next.
    json a = base;
    a["type"] = 6;
    a["ioc"] = ioc;
    a["hostNumber"] = 3 + ioc;
    a["facts"]["capabilities"] = 0x100C;
    a["facts"]["maxDevHandle"] = kMaxDevHandle;
    a["pages"].push_back(page(1, 6, iocPage6(maxVolumes)));
    a["topology"] = topology(drives);
    a["raid"] = raid;
    return a;
}

json host() {
    json h = ir3test::classicDriverHost();
    h["driver"]["managementRoad"] = false;
    // This has to be a copy: the whole "adapters" array is replaced at the end, and each new
    // adapter is built from this one.
    const json base = h["adapters"][0];
    // A: RAID 1 (target 1) over disks 0 and 1, RAID 0 (target 2) over 2 and 3, spare 4; drives 6, 7 free.
    json raidA = {
        {"volumes",
         json::array(
             {{{"handle", kMaxDevHandle - 1},
               {"type", 2},
               {"state", 5},
               {"flags", 1},
               {"settings", 2},
               {"maxLba", 999999},
               {"name", "mirror"},
               {"wwid", 0x600A0B8000112233ull},
               {"members", {0, 1}}},
              {{"handle", kMaxDevHandle - 2},
               {"type", 0},
               {"state", 5},
               {"flags", 1},
               {"maxLba", 3999999},
               {"members", {2, 3}},
               {"progress", {{"flags", 0x80000003u}, {"total", 1000}, {"remaining", 250}, {"elapsed", 70000}}}}})},
        {"disks", json::array({disk(0, 0x0B), disk(1, 0x0C), disk(2, 0x0D, 3), disk(3, 0x0E, 3), disk(4, 0x0F, 4)})}};
    // B: RAID 1 (target 1) over disks 0 and 1, spare 2; drives 4 and 5 free.
    json raidB = {
        {"volumes",
         json::array(
             {{{"handle", kMaxDevHandle - 1}, {"type", 2}, {"state", 5}, {"maxLba", 999999}, {"members", {0, 1}}}})},
        {"disks", json::array({disk(0, 0x0B), disk(1, 0x0C), disk(2, 0x0D, 4)})}};
    json c = adapter(base, 2, 0, json::object(), 2);
    // D: RAID 1 (target 1) over disks 0 and 1; drives from elsewhere brought two inactive RAID 1
    // volumes, target 3 (configuration 2, with a spare) and target 4 (configuration 3).
    json foreignVolume = {{"type", 2}, {"state", 5}, {"flags", 5}, {"inactiveStatus", 2}, {"maxLba", 999999}};
    json raidD = {
        {"volumes",
         json::array(
             {{{"handle", kMaxDevHandle - 1}, {"type", 2}, {"state", 5}, {"maxLba", 999999}, {"members", {0, 1}}}})},
        {"disks", json::array({disk(0, 0x0B), disk(1, 0x0C)})}};
    // Both foreign volumes share the template; update() then adds the handle, configuration number
    // and members of each. The handle offsets 3 and 4 become targets 3 and 4.
    json f2 = foreignVolume, f3 = foreignVolume;
    f2.update({{"handle", kMaxDevHandle - 3}, {"config", 2}, {"members", {2, 3}}});
    f3.update({{"handle", kMaxDevHandle - 4}, {"config", 3}, {"members", {5, 6}}});
    raidD["volumes"].push_back(f2);
    raidD["volumes"].push_back(f3);
    // Each pair is a disk number and its handle. Number 4 is left out because the foreign spare
    // takes it.
    for (const auto& d :
         {std::make_pair(2, 0x0D), std::make_pair(3, 0x0E), std::make_pair(5, 0x10), std::make_pair(6, 0x11)}) {
        json member = disk(static_cast<uint8_t>(d.first), static_cast<uint16_t>(d.second));
        // Disks 2 and 3 go with configuration 2 and target 3; disks 5 and 6 with configuration 3
        // and target 4. A member must carry the same number as its volume.
        member["config"] = d.first < 5 ? 2 : 3;
        raidD["disks"].push_back(member);
    }
    // Handle 0x0F is device id 5, the value the test later expects in the spare entry of the
    // foreign record for target 3.
    json foreignSpare = disk(4, 0x0F, 4);
    foreignSpare["config"] = 2;
    raidD["disks"].push_back(foreignSpare);
    // The order must follow the ioc numbers, since the controller ids and resyncRates both count
    // on it.
    h["adapters"] =
        json::array({adapter(base, 0, 2, raidA, 7), adapter(base, 1, 3, raidB, 5), c, adapter(base, 3, 4, raidD, 8)});
    return h;
}

// The library is given this object's address, so it must outlive the suite; namespace scope
// ensures that.
Ir3SimDriver platform;

// One library and one simulated host serve all tests here, so whatever a test changes is still
// there for the next. The tests that read A's two volumes therefore come before the one that
// clears its configuration, and the offline and rebuild test leaves drive 2 rebuilding. A new test
// that alters an adapter belongs after those that rely on its first state.
class Ir3Raid : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dir = ir3test::startLibrary("ir3raid", host(), &platform); }
    static void TearDownTestSuite() { ir3test::stopLibrary(dir); }
    static std::string dir;

    // The target comes before the device id, so a drive command passes 0 first: send(2, 8, kA,
    // nullptr, 0, 0, 2) is about drive 2. Array information takes its array reference in the
    // target, and the foreign commands take the index of the scanned configuration in the device
    // id.
    static uint32_t send(uint8_t type, uint8_t cmd, uint32_t ctrlId, void* data, uint32_t size, uint8_t target = 0,
                         uint16_t deviceId = 0) {
        return ir3test::send(type, cmd, ctrlId, data, size, target, deviceId);
    }
    static std::vector<uint8_t> config(uint32_t ctrlId) {
        std::vector<uint8_t> record;
        EXPECT_EQ(0u, ReadConfigData(ctrlId, &record));
        return record;
    }
    // One comparison checks both status and value: a failure with 0x800D comes back as 0xDEAD800D.
    // The 0xEE fill would show as 0xEEEEEEEE if a command succeeded without writing its answer.
    static uint32_t word(uint32_t ctrlId, uint8_t type, uint8_t cmd, uint8_t target = 0, uint16_t deviceId = 0) {
        uint8_t w[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        uint32_t rval = send(type, cmd, ctrlId, w, sizeof(w), target, deviceId);
        return rval != 0 ? 0xDEAD0000u | rval : rd32(w, 0);
    }
};

std::string Ir3Raid::dir;

TEST_F(Ir3Raid, TargetIdsConvertWithinRange) {
    const struct {
        // With the maximum at 320, handles 320 down to 65 map to targets 0 to 255. The rows sit on
        // both edges: 321 and 64 are refused, as is handle 0.
        uint16_t handle;
        uint32_t status;
        uint8_t target;
    } rows[] = {{kMaxDevHandle - 1, 0, 1},        {kMaxDevHandle, 0, 0},         {kMaxDevHandle + 1, 0x8019, 0},
                {kMaxDevHandle - 256, 0x8019, 0}, {kMaxDevHandle - 255, 0, 255}, {0, 0x8019, 0}};
    for (const auto& r : rows) {
        uint8_t target = 0xAA;
        EXPECT_EQ(r.status, VolumeHandleToLdTargetId(kA, r.handle, &target)) << r.handle;
        // The target is compared only on success; nothing is asserted about the output of a
        // refused handle.
        if (r.status == 0) {
            EXPECT_EQ(r.target, target) << r.handle;
        }
    }
    uint16_t handle = 0;
    EXPECT_EQ(0u, LdTargetIdToHandle(kA, 2, &handle));
    EXPECT_EQ(kMaxDevHandle - 2, handle);
    // Target 256 is one past the range the handles can express, while the next call fails earlier,
    // on an id that belongs to no adapter.
    EXPECT_EQ(0x8019u, LdTargetIdToHandle(kA, 256, &handle));
    EXPECT_EQ(0x800Au, LdTargetIdToHandle(0x04000030, 1, &handle));
}

TEST_F(Ir3Raid, TheLdListAndInformationComeFromTheVolumePages) {
    // The list has its count at 0 and entries of 16 bytes from 8: target at +0, state at +4, size
    // at +8. The second LD is therefore at 24 and its size at 32. Sizes are maxLba + 1, so 999999
    // gives 1000000.
    std::vector<uint8_t> list(kLdListSize, 0xEE);
    ASSERT_EQ(0u, send(1, 13, kA, list.data(), kLdListSize));
    ASSERT_EQ(2u, rd32(list.data(), 0));
    EXPECT_EQ(1u, rd32(list.data(), 8));
    EXPECT_EQ(3, list[12]);  // optimal
    EXPECT_EQ(1000000u, rd64(list.data(), 16));
    EXPECT_EQ(2u, rd32(list.data(), 24));
    EXPECT_EQ(4000000u, rd64(list.data(), 32));

    const struct {
        // The columns show how the RAID level matters: a mirror uses its full 1000000 blocks on
        // each drive, the RAID 0 splits 4000000 over two drives into 2000000. The host gives the
        // RAID 0 no WWID, so its string is sixteen zeros.
        uint8_t target, level, drives, ops, cachePolicy, noBgi;
        uint64_t perDrive;
        const char* wwid;
    } rows[] = {{1, 1, 2, 0x24, 1, 0, 1000000, "600a0b8000112233"}, {2, 0, 2, 0x20, 0, 1, 2000000, "0000000000000000"}};
    for (const auto& r : rows) {
        std::vector<uint8_t> info(kLdInfoSize, 0xEE);
        ASSERT_EQ(0u, send(3, 0, kA, info.data(), kLdInfoSize, r.target)) << int(r.target);
        EXPECT_EQ(r.target, info[0]);
        EXPECT_EQ(r.level, info[32]);
        EXPECT_EQ(7, info[35]);
        EXPECT_EQ(r.drives, info[36]);
        EXPECT_EQ(1, info[37]);
        EXPECT_EQ(3, info[38]);
        EXPECT_EQ(r.cachePolicy, info[22]);
        EXPECT_EQ(r.noBgi, info[24]);
        EXPECT_EQ(r.perDrive, rd64(info.data(), 72));
        EXPECT_EQ(r.target - 1, rd16(info.data(), 80));  // drive index
        EXPECT_STREQ(r.wwid, reinterpret_cast<const char*>(info.data() + 304));
        EXPECT_EQ(r.ops, info[368]);
        // The allowed operations can be had in two ways, inside the information and by a command
        // of their own, and both must agree.
        EXPECT_EQ(r.ops, word(kA, 3, 14, r.target));
    }
    std::vector<uint8_t> props(kLdPropSize, 0);
    ASSERT_EQ(0u, send(3, 1, kA, props.data(), kLdPropSize, 1));
    EXPECT_STREQ("mirror", reinterpret_cast<const char*>(props.data() + 4));

    // Here the entries are 8 bytes long from offset 8, so the operations of the second LD are at
    // 16.
    std::vector<uint8_t> all(kAllLdOpsSize, 0xEE);
    ASSERT_EQ(0u, send(1, 23, kA, all.data(), kAllLdOpsSize));
    ASSERT_EQ(2u, rd32(all.data(), 0));
    EXPECT_EQ(0x24u, rd32(all.data(), 8));
    EXPECT_EQ(0x20u, rd32(all.data(), 16));
    // A target with no volume behind it.
    std::vector<uint8_t> info(kLdInfoSize, 0);
    // Only the failure itself is checked, not a particular status.
    EXPECT_NE(0u, send(3, 0, kA, info.data(), kLdInfoSize, 9));
}

TEST_F(Ir3Raid, ProgressOfARunningOperation) {
    // The bit set in the first word selects the entry: bit n has its progress at 4 + 4n and
    // elapsed time two bytes later. Bit 3 leads to 16 and 18, bit 1 to 8. The host has 250 of 1000
    // remaining, so 750 are done, and 49151.25 is cut to 49151.
    std::vector<uint8_t> progress(kLdProgressSize, 0xEE);
    ASSERT_EQ(0u, send(3, 8, kA, progress.data(), kLdProgressSize, 2));
    EXPECT_EQ(0x08u, rd32(progress.data(), 0));    // resync counts as reconstruction
    EXPECT_EQ(49151, rd16(progress.data(), 16));   // 750 x 65535 / 1000
    EXPECT_EQ(0xFFFF, rd16(progress.data(), 18));  // elapsed capped
    // The buffer still holds the RAID 0's answer, so the mask changing from 0x08 to 0x02 shows
    // that it was written anew.
    ASSERT_EQ(0u, send(3, 8, kA, progress.data(), kLdProgressSize, 1));
    EXPECT_EQ(0x02u, rd32(progress.data(), 0));  // an indicator of zeros reads as initialisation
    EXPECT_EQ(0, rd16(progress.data(), 8));
}

TEST_F(Ir3Raid, TheConfigurationRecordHoldsArraysLdsAndSpares) {
    // Sixteen bytes are enough to learn the full size and the counts of arrays, LDs and spares.
    // The size is a 32-byte header, 288 for each array, 256 for each LD and 40 for each spare:
    // 1160 here.
    uint8_t head[16];
    ASSERT_EQ(0u, send(4, 0, kA, head, sizeof(head)));
    EXPECT_EQ(32u + 2 * 288 + 2 * 256 + 40, rd32(head, 0));
    EXPECT_EQ(2, rd16(head, 4));
    EXPECT_EQ(2, rd16(head, 8));
    EXPECT_EQ(1, rd16(head, 12));

    std::vector<uint8_t> record = config(kA);
    ConfigView view(record);
    ASSERT_EQ(2u, view.arrays());
    // Device ids and slots follow from the handles: 0x0D is id 3 in slot 2. Disk states 7 and 3 in
    // the host both come out as firmware state 24.
    const struct {
        uint16_t deviceId, fwState;
        uint8_t slot;
    } members[2][2] = {{{1, 24, 0}, {2, 24, 1}}, {{3, 24, 2}, {4, 24, 3}}};
    for (uint32_t a = 0; a < 2; ++a) {
        const uint8_t* array = view.array(a);
        EXPECT_EQ(a, rd16(array, 10));
        ASSERT_EQ(2, array[8]);
        for (uint32_t d = 0; d < 2; ++d) {
            // Member entries are 8 bytes each from offset 32, with the device id at +0, the state
            // at +4 and the slot at +7.
            EXPECT_EQ(members[a][d].deviceId, rd16(array, 32 + 8 * d)) << a << d;
            EXPECT_EQ(members[a][d].fwState, rd16(array, 36 + 8 * d)) << a << d;
            EXPECT_EQ(members[a][d].slot, array[39 + 8 * d]) << a << d;
        }
        EXPECT_EQ(a + 1, view.ld(a)[0]);
    }
    ASSERT_EQ(1u, view.spares());
    EXPECT_EQ(5, rd16(view.spare(0), 0));

    std::vector<uint8_t> members1(kPdInLdSize, 0);
    ASSERT_EQ(0u, send(3, 11, kA, members1.data(), kPdInLdSize, 2));
    ASSERT_EQ(2u, rd32(members1.data(), 0));
    EXPECT_EQ(3, rd16(members1.data(), 4));
    EXPECT_EQ(4, rd16(members1.data(), 6));
    // Target 7 has no volume. This is an error, unlike the drive query below, where a drive in no
    // LD succeeds with a count of zero.
    EXPECT_EQ(0x8019u, send(3, 11, kA, members1.data(), kPdInLdSize, 7));
    std::vector<uint8_t> lds(kArraysOfPdSize, 0);
    ASSERT_EQ(0u, send(2, 16, kA, lds.data(), kArraysOfPdSize, 0, 2));
    ASSERT_EQ(1u, rd32(lds.data(), 0));
    EXPECT_EQ(1, lds[4]);
    ASSERT_EQ(0u, send(2, 16, kA, lds.data(), kArraysOfPdSize, 0, 6));
    EXPECT_EQ(0u, rd32(lds.data(), 0));

    // Array information: size, used space and the LDs on it; an unknown reference gives none.
    const struct {
        // The size counts the space on all members, not what the LD offers: the mirror of 1000000
        // blocks takes 2 x 1000000. Used equals size, so neither array has space left.
        uint16_t ref;
        uint64_t size, used;
        uint32_t lds;
        uint8_t target, level;
    } arrays[] = {{0, 2000000, 2000000, 1, 1, 1}, {1, 4000000, 4000000, 1, 2, 0}, {5, 0, 0, 0, 0, 0}};
    for (const auto& a : arrays) {
        // The 0xEE fill gives the last row its worth: zeros for reference 5 mean the fields were
        // written, not left alone.
        std::vector<uint8_t> info(kArrayInfoSize, 0xEE);
        ASSERT_EQ(0u, send(4, 8, kA, info.data(), kArrayInfoSize, static_cast<uint8_t>(a.ref)));
        EXPECT_EQ(a.size, rd64(info.data(), 288)) << a.ref;
        EXPECT_EQ(a.used, rd64(info.data(), 296)) << a.ref;
        EXPECT_EQ(a.lds, rd32(info.data(), 828)) << a.ref;
        EXPECT_EQ(a.target, info[832]) << a.ref;
        EXPECT_EQ(a.level, info[833]) << a.ref;
    }
}

// The same condition is met at three depths, each with its own status: 0x800E from the list
// commands, 0x8111 from the page reader and 0x800D from the dispatcher.
TEST_F(Ir3Raid, AnAdapterInItModeHasNoLogicalDrives) {
    std::vector<uint8_t> list(kLdListSize, 0);
    EXPECT_EQ(0x800Eu, send(1, 13, kC, list.data(), kLdListSize));
    std::vector<uint8_t> all(kAllLdOpsSize, 0);
    EXPECT_EQ(0x800Eu, send(1, 23, kC, all.data(), kAllLdOpsSize));
    // ReadVolumePage0 takes the address of the pointer, so the buffer comes from the C allocator
    // and whatever the pointer holds afterwards is freed. The name hides the page() helper inside
    // this test.
    uint8_t* page = static_cast<uint8_t*>(std::calloc(1, kVolPage0Size));
    EXPECT_EQ(0x8111u, ReadVolumePage0(kC, kMaxDevHandle - 1, &page));
    std::free(page);
    EXPECT_EQ(0xDEAD800Du, word(kC, 4, 9));  // configuration commands stop at the dispatcher
}

// The resync rate each volume of an adapter (by its place in the host) holds in the engine.
std::vector<uint64_t> resyncRates(const std::string& dir, uint32_t adapter) {
    // The rates are read from the state file, so the driver must write out its changes first or
    // the file would show older values.
    Driver::instance().flush();
    json state = json::parse(std::ifstream(dir + "/driver.json"));
    std::vector<uint64_t> rates;
    // A volume that was never given a rate has no such key and counts as 0, which is how D's
    // foreign volumes show up as {45, 0, 0}.
    for (const json& v : state["adapters"][adapter]["raid"]["volumes"]) rates.push_back(v.value("resyncRate", 0u));
    return rates;
}

// SetCtrlProp with properties whose rebuild rate is rate.
uint32_t setCtrlProp(uint32_t ctrlId, uint8_t rate, uint32_t size = kCtrlPropSize, bool null = false) {
    std::vector<uint8_t> props(kCtrlPropSize, 0);
    props[8] = rate;
    QxLibCmdParam p = makeLibPacket(1, 0, ctrlId, null ? nullptr : props.data(), size);
    return SetCtrlProp(&p);
}

TEST_F(Ir3Raid, SetCtrlPropGivesEveryActiveVolumeTheRebuildRate) {
    ASSERT_EQ(0u, setCtrlProp(kA, 30));
    EXPECT_EQ((std::vector<uint64_t>{30, 30}), resyncRates(dir, 0));
    // D's two foreign volumes belong to no active configuration.
    ASSERT_EQ(0u, setCtrlProp(kD, 45));
    EXPECT_EQ((std::vector<uint64_t>{45, 0, 0}), resyncRates(dir, 3));
    // The engine refuses a rate above 100 %: the status of the last action, and nothing kept.
    EXPECT_EQ(0x4004u, setCtrlProp(kA, 101));
    EXPECT_EQ((std::vector<uint64_t>{30, 30}), resyncRates(dir, 0));
    // The first two rows fix the order of the checks: with both a short size and a null pointer
    // the size is reported, and null only once the size is right.
    const struct {
        uint32_t ctrl, size;
        bool null;
        uint32_t status;
    } refusals[] = {{kA, 63, true, 0x800C}, {kA, 64, true, 0x800B}, {kC, 64, false, 0x800E}};
    for (const auto& r : refusals)
        EXPECT_EQ(r.status, setCtrlProp(r.ctrl, 30, r.size, r.null)) << r.ctrl << " " << r.size << " " << r.null;
}

TEST_F(Ir3Raid, UnconfiguredDrivesAndRoomForAVolume) {
    // Bit 0 says that another volume is possible. Bit 1 goes with having a volume, not with free
    // drives: B gives 0x3 here, but 0x1 later when its only volume is gone and its drives are
    // free.
    EXPECT_EQ(0x2u, word(kA, 4, 9));  // two volumes of two allowed: no new one
    EXPECT_EQ(0x3u, word(kB, 4, 9));
    uint8_t small[2];
    EXPECT_EQ(0x800Cu, send(4, 9, kB, small, sizeof(small)));
}

// The enclosure processor is asked directly, so the locate test sees what reached the enclosure
// and not what the library believes. The reply lands in the request buffer, with the status at 12.
// The 1 at offset 30 is the handle of the enclosure in topology().
uint32_t slotStatus(uint32_t ctrlId, uint16_t slot) {
    uint8_t request[32] = {0};
    request[4] = 1;  // read status
    request[5] = 1;
    wr16(request, 28, slot);
    wr16(request, 30, 1);
    EXPECT_EQ(0u, FireSEPRequest(ctrlId, request));
    return rd32(request, 12);
}

TEST_F(Ir3Raid, LocateSetsAndClearsOnlyTheIdentifyBit) {
    ASSERT_EQ(0u, send(2, 8, kA, nullptr, 0, 0, 2));
    // The identify bit is 0x20000. Drive 2 sits in slot 1, so 0x101 becomes 0x20101, and clearing
    // must give exactly 0x101 again.
    EXPECT_EQ(0x20101u, slotStatus(kA, 1));
    ASSERT_EQ(0u, send(2, 9, kA, nullptr, 0, 0, 2));
    EXPECT_EQ(0x101u, slotStatus(kA, 1));
    EXPECT_EQ(0x820Cu, send(2, 8, kA, nullptr, 0, 0, 40));

    ASSERT_EQ(0u, send(3, 4, kA, nullptr, 0, 1));  // both members of the mirror
    EXPECT_EQ(0x20000u, slotStatus(kA, 0));
    EXPECT_EQ(0x20101u, slotStatus(kA, 1));
    ASSERT_EQ(0u, send(3, 5, kA, nullptr, 0, 1));
    EXPECT_EQ(0u, slotStatus(kA, 0));
    EXPECT_EQ(0x8019u, send(3, 4, kA, nullptr, 0, 7));  // no such LD

    // The slot bits a physical disk page gives when the processor cannot be read.
    const struct {
        // The bits come from the disk's state: members in state 7 or 3 give 0x1, the spare in
        // state 4 gives 0x100, and a number with no disk gives 0.
        uint8_t physDiskNum;
        uint32_t bits;
    } rows[] = {{0, 0x1}, {2, 0x1}, {4, 0x100}, {9, 0}};
    for (const auto& r : rows) EXPECT_EQ(r.bits, GetSlotStatus(kA, r.physDiskNum)) << int(r.physDiskNum);
}

// Offline and online act on the adapter; the engine refuses a drive already offline.
TEST_F(Ir3Raid, OfflineOnlineAndRebuildOfAMirrorMember) {
    EXPECT_EQ(0x8108u, send(2, 2, kA, nullptr, 0, 0, 6));  // in no volume
    ASSERT_EQ(0u, send(2, 2, kA, nullptr, 0, 0, 2));
    std::vector<uint8_t> list(kLdListSize, 0);
    ASSERT_EQ(0u, send(1, 13, kA, list.data(), kLdListSize));
    EXPECT_EQ(2, list[12]);  // degraded
    EXPECT_EQ(0x4008u, send(2, 2, kA, nullptr, 0, 0, 2));
    // Rebuild: the offline step is refused, the online step answers.
    ASSERT_EQ(0u, send(2, 1, kA, nullptr, 0, 0, 2));
    UpdateCtrlCache(kA);
    std::vector<uint8_t> record = config(kA);
    // Offset 44 is the state of the second member, 36 + 8 x 1, which is drive 2.
    EXPECT_EQ(20, rd16(ConfigView(record).array(0), 44));  // rebuilding
    uint8_t progress[32] = {0};
    ASSERT_EQ(0u, send(2, 7, kA, progress, sizeof(progress), 0, 2));
    EXPECT_EQ(1u, rd32(progress, 0) & 1);
    uint8_t none[32] = {0};
    // Drive 1 is the healthy half of the same mirror: asking for its progress succeeds, with no
    // operation flagged.
    ASSERT_EQ(0u, send(2, 7, kA, none, sizeof(none), 0, 1));
    EXPECT_EQ(0u, rd32(none, 0));
}

TEST_F(Ir3Raid, SparesComeAndGoAndTheLastVolumeTakesThemAlong) {
    ASSERT_EQ(0u, send(2, 10, kB, nullptr, 0, 0, 4));
    // The record is a temporary, which lives until the end of the full expression. Where a record
    // is looked at more than once, it is kept in a variable.
    EXPECT_EQ(2u, ConfigView(config(kB)).spares());
    EXPECT_EQ(0x4008u, send(2, 10, kB, nullptr, 0, 0, 1));  // a member is no spare
    ASSERT_EQ(0u, send(2, 13, kB, nullptr, 0, 0, 4));
    std::vector<uint8_t> record = config(kB);
    ASSERT_EQ(1u, ConfigView(record).spares());
    // Device id 3 is the spare the host started with, so removing drive 4 took away only the one
    // added above.
    EXPECT_EQ(3, rd16(ConfigView(record).spare(0), 0));
    EXPECT_EQ(0x820Cu, send(2, 13, kB, nullptr, 0, 0, 40));

    ASSERT_EQ(0u, send(3, 3, kB, nullptr, 0, 1));
    record = config(kB);
    // The bare 32-byte header means no array, LD or spare is left: deleting the only volume
    // removed the remaining spare too, with no command sent for it.
    EXPECT_EQ(32u, rd32(record.data(), 0));
    EXPECT_EQ(0u, ConfigView(record).spares());
    EXPECT_EQ(0x1u, word(kB, 4, 9));  // no volume, five free drives
}

TEST_F(Ir3Raid, ClearingTheConfigurationDeletesEveryVolumeAndSpare) {
    ASSERT_EQ(0u, send(4, 2, kA, nullptr, 0));
    std::vector<uint8_t> record = config(kA);
    EXPECT_EQ(32u, rd32(record.data(), 0));
    std::vector<uint8_t> list(kLdListSize, 0xEE);
    // An adapter that supports RAID but has no volume answers with success and a count of zero,
    // whereas C in IT mode refuses the same command.
    ASSERT_EQ(0u, send(1, 13, kA, list.data(), kLdListSize));
    EXPECT_EQ(0u, rd32(list.data(), 0));
    EXPECT_EQ(0u, CacheReaderCount());
}

TEST_F(Ir3Raid, SetCtrlPropWithoutAVolumeSendsNoAction) {
    // Clearing again keeps this test independent of the one before it; a configuration that is
    // already empty is cleared with status 0 as well.
    ASSERT_EQ(0u, send(4, 2, kA, nullptr, 0));  // A's configuration cleared
    const std::string trace = dir + "/trace.txt";
    // The trace is on for the one call only, so the commands around it can't put a RAID action
    // into the file.
    setenv("QXDRV_SIM_TRACE", trace.c_str(), 1);
    EXPECT_EQ(0u, setCtrlProp(kA, 30));
    unsetenv("QXDRV_SIM_TRACE");
    std::ifstream in(trace);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // This line gives the next one its meaning: an empty or absent trace would also lack the
    // action, but it fails here first.
    EXPECT_NE(std::string::npos, text.find("page=15.0 ext=22")) << text;  // the configuration was read
    EXPECT_EQ(std::string::npos, text.find("function=0x15")) << text;
}

TEST_F(Ir3Raid, ForeignVolumesAreScannedReadImportedAndCleared) {
    std::vector<uint8_t> record(16, 0);
    // Reading by index depends on an earlier scan, so this must come before the first 4/3 command
    // for D.
    EXPECT_EQ(0x8019u, send(4, 4, kD, record.data(), 16));  // nothing scanned yet
    std::vector<uint8_t> list(kForeignListSize, 0xEE);
    ASSERT_EQ(0u, send(4, 3, kD, list.data(), kForeignListSize));
    ASSERT_EQ(2u, rd32(list.data(), 0));
    // Entries are 24 bytes from offset 4. Index 0 is target 4 and index 1 target 3, the reverse of
    // the order in the host, because the lower handle comes first.
    EXPECT_EQ(kMaxDevHandle - 4, rd16(list.data(), 4));  // handle order
    EXPECT_EQ(kMaxDevHandle - 3, rd16(list.data(), 28));

    // The short read gives the header only, enough to learn the size: 32 + 288 + 256 + 40 = 616.
    // The second read then has room for everything.
    ASSERT_EQ(0u, send(4, 4, kD, record.data(), 16, 0, 1));
    EXPECT_EQ(616u, rd32(record.data(), 0));  // one array, one LD and the configuration's spare
    EXPECT_EQ(1, rd16(record.data(), 12));
    record.assign(616, 0);
    ASSERT_EQ(0u, send(4, 4, kD, record.data(), 616, 0, 1));
    ConfigView view(record);
    ASSERT_EQ(1u, view.lds());
    EXPECT_EQ(3, view.ld(0)[0]);
    EXPECT_EQ(2, view.array(0)[8]);
    EXPECT_EQ(5, rd16(view.spare(0), 0));
    EXPECT_EQ(0x8019u, send(4, 4, kD, record.data(), 616, 0, 2));

    // The active configuration does not see them.
    std::vector<uint8_t> lds(kLdListSize, 0);
    ASSERT_EQ(0u, send(1, 13, kD, lds.data(), kLdListSize));
    EXPECT_EQ(1u, rd32(lds.data(), 0));

    // Indexes keep the meaning they had at the last scan: after index 0 is cleared, index 1 is
    // still target 3, and it still is after its import, when clearing it is refused with 0x8232.
    // Only the new scan below empties the list, after which index 0 is unknown.
    ASSERT_EQ(0u, send(4, 7, kD, nullptr, 0, 0, 0));  // clears target 4
    ASSERT_EQ(0u, send(4, 6, kD, nullptr, 0, 0, 1));  // imports target 3
    ASSERT_EQ(0u, send(1, 13, kD, lds.data(), kLdListSize));
    ASSERT_EQ(2u, rd32(lds.data(), 0));
    EXPECT_EQ(3u, rd32(lds.data(), 24));
    EXPECT_EQ(0x8232u, send(4, 7, kD, nullptr, 0, 0, 1));  // active now
    ASSERT_EQ(0u, send(4, 3, kD, list.data(), kForeignListSize));
    EXPECT_EQ(0u, rd32(list.data(), 0));
    EXPECT_EQ(0x8019u, send(4, 6, kD, nullptr, 0, 0, 0));
}

}  // namespace
