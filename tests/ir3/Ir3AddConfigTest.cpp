// Volume creation from configuration records, capacity expansion, consistency checks and the
// configuration after an import, over the simulated driver's RAID engine. Adapter A has no volumes
// and ten free drives (device ids 1-6 and 10 of 512-byte blocks, 7 of 4096, 8 and 9 of 520); B
// holds a mirror with room for one volume and four disks, without RAID 1 capability; C holds a
// mirror that may grow (target 1), a RAID 0 (target 2) and a second mirror (target 3); D holds a
// mirror, with capacity expansion off, and a foreign mirror that came with its spare.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ir3/Ir3SimDriver.h"
#include "ir3/Ir3TestHost.h"
#include "libs/quarrix_ir3/Ir3AddConfig.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3RaidConfig.h"
#include "libs/quarrix_ir3/Ir3Recon.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "platform/iocsim/Driver.h"
#include "platform/simcore/StateFile.h"
#include "quarrix_ir3/QuarrixIr3.h"

using namespace qxir3;
using json = nlohmann::json;
using iocsim::Driver;

namespace {

const uint32_t kA = 0x04000000, kB = 0x04000001, kC = 0x04000002, kD = 0x04000003;
const uint16_t kMaxDevHandle = 0x140;

using ir3test::page;

std::vector<uint8_t> iocPage6(uint32_t capabilities, uint8_t maxVolumes, uint8_t maxPhysDisks) {
    std::vector<uint8_t> p(60, 0);
    p[1] = 15, p[2] = 6, p[3] = 1;
    wr32(p.data(), 4, capabilities);
    p[8] = 10, p[9] = 2, p[10] = 10, p[12] = 2, p[13] = 2, p[14] = 3;
    p[20] = 2, p[21] = maxPhysDisks, p[22] = maxVolumes;
    return p;
}

// Volume settings per RAID level, resync rate 0x40 and scrub duration 0x123.
std::vector<uint8_t> mfgPage4() {
    std::vector<uint8_t> p(108, 0);
    p[1] = 27, p[2] = 4, p[3] = 9;
    wr32(p.data(), 72, 0x10);
    wr32(p.data(), 76, 0x11);
    wr32(p.data(), 80, 0x12);
    p[101] = 0x40;
    wr16(p.data(), 102, 0x123);
    return p;
}

// An OEM page that turns capacity expansion off.
std::vector<uint8_t> mfgPage10() {
    std::vector<uint8_t> p(104, 0);
    p[1] = 26, p[2] = 10, p[3] = 9;
    p[4] = 1;
    wr32(p.data(), 12, 1);
    return p;
}

// An enclosure processor (handle 0x0A) and drives from handle 0x0B (device ids 1 up).
json topology(const std::vector<uint32_t>& blockSizes) {
    json devices = ir3test::shelf(static_cast<uint32_t>(blockSizes.size()));
    for (uint32_t i = 0; i < blockSizes.size(); ++i) devices[i + 1]["blockSize"] = blockSizes[i];
    return {{"enclosures", json::array({{{"handle", 1},
                                         {"logicalId", 0x500A0000000000F0ull},
                                         {"flags", 1},
                                         {"sepHandle", 0x0A},
                                         {"numSlots", 12},
                                         {"slotStatus", json::object()}}})},
            {"devices", devices}};
}

json disk(uint8_t number, uint16_t handle, uint8_t state = 7) {
    return {{"number", number}, {"handle", handle}, {"state", state}, {"slot", handle - 0x0B}};
}

json mirror(uint16_t target, uint32_t flags, std::vector<int> members) {
    return {{"handle", kMaxDevHandle - target},
            {"type", 2},
            {"state", 5},
            {"flags", flags},
            {"maxLba", 999999},
            {"name", "m"},
            {"members", members}};
}

json adapter(const json& base, uint32_t ioc, const std::vector<uint8_t>& page6, const json& raid,
             const std::vector<uint32_t>& blockSizes) {
    json a = base;
    a["type"] = 6;
    a["ioc"] = ioc;
    a["hostNumber"] = 3 + ioc;
    a["facts"]["capabilities"] = 0x100C;
    a["facts"]["maxDevHandle"] = kMaxDevHandle;
    a["pages"].push_back(page(1, 6, page6));
    a["pages"].push_back(page(9, 4, mfgPage4()));
    a["topology"] = topology(blockSizes);
    a["raid"] = raid;
    return a;
}

json host() {
    json h = ir3test::classicDriverHost();
    h["driver"]["managementRoad"] = false;
    const json base = h["adapters"][0];
    const std::vector<uint32_t> plain(6, 512);
    json a = adapter(base, 0, iocPage6(0x0E, 8, 16), {{"volumes", json::array()}, {"disks", json::array()}},
                     {512, 512, 512, 512, 512, 512, 4096, 520, 520, 512});
    json b = adapter(
        base, 1, iocPage6(0x06, 2, 4),
        {{"volumes", json::array({mirror(1, 1, {0, 1})})}, {"disks", json::array({disk(0, 0x0B), disk(1, 0x0C)})}},
        plain);
    json raidC = {{"volumes", json::array({mirror(1, 0x41, {0, 1}), mirror(3, 1, {4, 5})})},
                  {"disks", json::array({disk(0, 0x0B), disk(1, 0x0C), disk(2, 0x0D, 3), disk(3, 0x0E, 3),
                                         disk(4, 0x0F), disk(5, 0x10)})}};
    raidC["volumes"].push_back({{"handle", kMaxDevHandle - 2},
                                {"type", 0},
                                {"state", 5},
                                {"flags", 0x41},
                                {"maxLba", 999999},
                                {"members", {2, 3}}});
    json c = adapter(base, 2, iocPage6(0x0E, 8, 16), raidC, plain);
    json foreign = mirror(3, 5, {2, 3});
    foreign.update({{"inactiveStatus", 2}, {"config", 2}});
    json raidD = {{"volumes", json::array({mirror(1, 0x41, {0, 1}), foreign})},
                  {"disks", json::array({disk(0, 0x0B), disk(1, 0x0C)})}};
    for (int n : {2, 3}) {
        json member = disk(static_cast<uint8_t>(n), static_cast<uint16_t>(0x0B + n));
        member["config"] = 2;
        raidD["disks"].push_back(member);
    }
    json spare = disk(4, 0x0F, 4);
    spare["config"] = 2;
    raidD["disks"].push_back(spare);
    json d = adapter(base, 3, iocPage6(0x0E, 8, 16), raidD, plain);
    d["pages"].push_back(page(9, 10, mfgPage10()));
    h["adapters"] = json::array({a, b, c, d});
    return h;
}

struct Array {
    uint16_t ref;
    std::vector<uint16_t> devices;
    int claimed = -1;  // a drive count other than the list's
};
struct Ld {
    uint8_t level;
    uint16_t arrayRef;
    uint8_t depth = 1, code = 7, qualifier = 0, init = 0, noBgi = 0;
    uint64_t perDrive = 1000;
};

std::vector<uint8_t> record(const std::vector<Array>& arrays, const std::vector<Ld>& lds,
                            const std::vector<uint16_t>& spares = {}) {
    const uint32_t total = 32 + 288 * arrays.size() + 256 * lds.size() + 40 * spares.size();
    std::vector<uint8_t> r(total, 0);
    wr32(r.data(), 0, total);
    wr16(r.data(), 4, static_cast<uint16_t>(arrays.size()));
    wr16(r.data(), 6, 288);
    wr16(r.data(), 8, static_cast<uint16_t>(lds.size()));
    wr16(r.data(), 10, 256);
    wr16(r.data(), 12, static_cast<uint16_t>(spares.size()));
    wr16(r.data(), 14, 40);
    uint8_t* at = r.data() + 32;
    for (const Array& a : arrays) {
        at[8] = static_cast<uint8_t>(a.claimed >= 0 ? a.claimed : static_cast<int>(a.devices.size()));
        wr16(at, 10, a.ref);
        for (size_t d = 0; d < a.devices.size(); ++d) wr16(at, 32 + 8 * d, a.devices[d]);
        at += 288;
    }
    for (const Ld& l : lds) {
        at[0] = 0xEE;
        std::memcpy(at + 4, "new", 3);
        at[24] = l.noBgi;
        at[32] = l.level;
        at[33] = l.qualifier;
        at[35] = l.code;
        at[37] = l.depth;
        at[39] = l.init;
        wr64(at, 72, l.perDrive);
        wr16(at, 80, l.arrayRef);
        at += 256;
    }
    for (uint16_t s : spares) {
        wr16(at, 0, s);
        at += 40;
    }
    return r;
}

// The host's adapters answer a rescan; the test counts them.
class RescanPlatform : public Ir3SimDriver {
public:
    uint32_t rescans = 0;
    int mapBusSlotFunc(uint32_t, uint32_t, uint32_t, char* name, uint32_t size) override {
        std::snprintf(name, size, "vmhba3");
        return 0;
    }
    int rescanAdapter(const char*) override {
        ++rescans;
        return 0;
    }
};

RescanPlatform platform;

class Ir3AddConfig : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dir = ir3test::startLibrary("ir3addcfg", host(), &platform); }
    static void TearDownTestSuite() { ir3test::stopLibrary(dir); }
    static std::string dir;

    static uint32_t send(uint8_t type, uint8_t cmd, uint32_t ctrlId, void* data, uint32_t size, uint8_t target = 0,
                         uint8_t index = 0) {
        return ir3test::send(type, cmd, ctrlId, data, size, target, index);
    }
    static uint32_t add(uint32_t ctrlId, std::vector<uint8_t>* r) {
        return send(4, 1, ctrlId, r->data(), static_cast<uint32_t>(r->size()));
    }
    // The engine's volumes of an adapter, as the simulated firmware keeps them.
    static json volumes(uint32_t ctrlId) {
        Driver::instance().flush();
        json state = json::parse(std::ifstream(dir + "/driver.json"));
        return state["adapters"][ctrlId & 0xFF]["raid"]["volumes"];
    }
    static json volume(uint32_t ctrlId, uint8_t target) {
        for (const json& v : volumes(ctrlId))
            if (v["handle"] == kMaxDevHandle - target) return v;
        return json();
    }
    static std::vector<uint8_t> progress(uint32_t ctrlId, uint8_t target) {
        std::vector<uint8_t> p(kLdProgressSize, 0xEE);
        EXPECT_EQ(0u, send(3, 8, ctrlId, p.data(), kLdProgressSize, target));
        return p;
    }
};

std::string Ir3AddConfig::dir;

TEST_F(Ir3AddConfig, AStripedVolumeIsCreatedOverUnconfiguredDrivesAndNamedInTheRecord) {
    platform.slept.clear();
    platform.rescans = 0;
    std::vector<uint8_t> r = record({{4, {1, 2, 3}}}, {{0, 4, 1, 7, 0, 0, 1}});
    ASSERT_EQ(0u, add(kA, &r));
    EXPECT_EQ(1u, platform.rescans);
    EXPECT_EQ(1, r[32 + 288]);  // the new volume's target id
    const json v = volume(kA, 1);
    ASSERT_TRUE(v.is_object());
    EXPECT_EQ(0, v["type"]);
    EXPECT_EQ(2943u, v["maxLba"]);  // 3000 blocks rounded down to strips of 128
    EXPECT_EQ(128u, v["stripe"]);
    EXPECT_EQ(0x80000000u, v["creationFlags"]);
    EXPECT_EQ(0x10u, v["settings"]);
    EXPECT_EQ("new", v["name"]);
    // A settling wait after the creation and another before the cache refresh.
    EXPECT_EQ(2, std::count(platform.slept.begin(), platform.slept.end(), 5000u));

    std::vector<uint8_t> info(kLdInfoSize, 0);
    ASSERT_EQ(0u, send(3, 0, kA, info.data(), kLdInfoSize, 1));
    EXPECT_EQ(2944u, rd64(info.data(), 256));
    std::vector<uint8_t> config;
    ASSERT_EQ(0u, ReadConfigData(kA, &config));
    ConfigView view(config);
    ASSERT_EQ(1u, view.lds());
    ASSERT_EQ(3, view.array(0)[8]);
    for (uint16_t d = 0; d < 3; ++d) EXPECT_EQ(d + 1, rd16(view.array(0), 32 + 8 * d));
    ASSERT_EQ(0u, send(4, 2, kA, nullptr, 0));
}

// The mirror levels: RAID 1 takes no strip whatever code it asks for; RAID 1E halves the blocks
// before rounding them to its strip; a mirror over two spans becomes one over the first span's array.
TEST_F(Ir3AddConfig, MirrorsTakeTheirSizeAndFlagsFromTheLdRecord) {
    const struct {
        std::vector<Array> arrays;
        Ld ld;
        uint8_t type;
        uint64_t maxLba;
        uint32_t stripe, flags, settings;
    } rows[] = {
        {{{0, {1, 2}}}, {1, 0, 1, 7, 0, 2}, 2, 999, 0, 0x80000007, 0x12},
        {{{0, {1, 2, 3}}}, {17, 0, 1, 7, 0, 1}, 1, 1407, 128, 0x80000006, 0x11},
        {{{5, {4, 5}}, {6, {1, 2, 3}}}, {1, 5, 2, 3}, 2, 999, 0, 0x80000004, 0x12},
    };
    for (const auto& row : rows) {
        std::vector<uint8_t> r = record(row.arrays, {row.ld});
        ASSERT_EQ(0u, add(kA, &r)) << int(row.ld.level);
        const json v = volume(kA, 1);
        EXPECT_EQ(row.type, v["type"]);
        EXPECT_EQ(row.maxLba, v["maxLba"]);
        EXPECT_EQ(row.stripe, v["stripe"]);
        EXPECT_EQ(row.flags, v["creationFlags"]);
        EXPECT_EQ(row.settings, v["settings"]);
        EXPECT_EQ(row.arrays[0].devices.size(), v["members"].size());
        if (row.ld.level == 1) {
            EXPECT_EQ(0, r[32 + 288 * row.arrays.size() + 35]);  // the code forced to 0
        }
        ASSERT_EQ(0u, send(4, 2, kA, nullptr, 0));
    }
}

// Refusals found before anything is sent or by the firmware: nothing is left on the adapter.
TEST_F(Ir3AddConfig, RefusedRecordsCreateNothing) {
    std::vector<uint8_t> tooShort = record({{0, {1, 2}}}, {{0, 0}});
    tooShort.pop_back();
    const struct {
        uint32_t ctrlId;
        std::vector<uint8_t> r;
        uint32_t status;
    } rows[] = {
        {kA, record({{0, {1, 2}}}, {{0, 0, 3}}), 0x8101},                            // span depth 3
        {kA, record({{0, {1, 2}}}, {{0, 0, 2}}), 0x821E},                            // two spans on RAID 0
        {kA, record({{0, {1, 2, 3}}}, {{1, 0}}), 0x8019},                            // RAID 1 over 3
        {kA, record({{0, {1, 2, 3}}}, {{17, 0, 1, 7, 1}}), 0x8019},                  // 1E with a qualifier
        {kA, record({{0, {1, 2}}}, {{5, 0}}), 0x821E},                               // no such level
        {kA, record({{0, {1}}}, {{0, 0}}), 0x821E},                                  // below MinDrivesRAID0
        {kA, record({{0, {1, 7}}}, {{0, 0}}), 0x8117},                               // 512 and 4096
        {kA, record({{0, {8, 9}}}, {{0, 0}}), 0x8117},                               // 520 and 520
        {kA, record({{0, {1, 40}}}, {{0, 0}}), 0x820C},                              // not cached
        {kA, record({{0, {1, 2}}}, {{0, 3}}), 0x8019},                               // no array 3
        {kA, record({{0, {1, 2}}, {1, {3, 4}}}, {{0, 0}, {0, 1}}, {5, 5}), 0x4008},  // spare taken twice
        {kA, record({{0, {1, 2}}}, {{0, 0, 1, 7, 0, 0, 0, 3000000}}), 0x4004},       // more than the drives hold
        {kA, tooShort, 0x800C},                                                      // the record overruns the data
        {kA, record({{0, {1, 2}, 33}}, {{0, 0}}), 0x8019},                           // 33 drives claimed
        {kA, record({{0, {1}}}, {{1, 0}}), 0x8019},                                  // a mirror of one
        {kA, record({{0, {1, 2}}}, {{0, 0, 1, 0}}), 0x8019},                         // stripe code 0
        {kA, record({{0, {}}}, {{17, 0}}), 0x8019},                                  // no drives
        {kA, record({{0, {7, 7}}}, {{17, 0, 1, 1}}), 0x8019},                        // a 1 KiB strip of 4 KiB blocks
        {kB, record({{0, {3, 4}}, {1, {5, 6}}}, {{0, 0}, {0, 1}}), 0x821A},          // one volume and room for one
        {kB, record({{0, {3, 4}}}, {{0, 0}}, {5}), 0x8103},                          // 2 + 2 + 1 disks of 4
        {kB, record({{0, {3, 4}}}, {{1, 0}}), 0x821E},                               // no RAID 1 on B
        {kB, record({{0, {1, 3}}}, {{0, 0}}), 0x8232},                               // a mirror member
    };
    for (const auto& row : rows) {
        const size_t before = volumes(row.ctrlId).size();
        std::vector<uint8_t> r = row.r;
        platform.rescans = 0;
        EXPECT_EQ(row.status, add(row.ctrlId, &r)) << &row - rows;
        EXPECT_EQ(before, volumes(row.ctrlId).size()) << &row - rows;
        EXPECT_EQ(1u, platform.rescans) << &row - rows;  // whatever the outcome
    }
    std::vector<uint8_t> config;
    ASSERT_EQ(0u, ReadConfigData(kA, &config));
    EXPECT_EQ(32u, rd32(config.data(), 0));  // no spare either
    EXPECT_EQ(0x800Bu, send(4, 1, kA, nullptr, 616));
}

// A later failure deletes the volumes this command made, and the spares with them.
TEST_F(Ir3AddConfig, AFailedStepUndoesTheCommand) {
    // The second LD shares a drive with the first: the refreshed cache names it a member.
    std::vector<uint8_t> r = record({{0, {1, 2}}, {1, {2, 3}}, {2, {4, 5}}}, {{1, 0}, {1, 1}, {1, 2}});
    EXPECT_EQ(0x8232u, add(kA, &r));
    EXPECT_EQ(0u, volumes(kA).size());
    // The second spare is unknown: the volume and the first spare go again.
    r = record({{0, {1, 2}}}, {{1, 0}}, {3, 44});
    EXPECT_EQ(0x820Cu, add(kA, &r));
    EXPECT_EQ(0u, volumes(kA).size());
    std::vector<uint8_t> config;
    ASSERT_EQ(0u, ReadConfigData(kA, &config));
    EXPECT_EQ(32u, rd32(config.data(), 0));
    // The same drives make a volume and a spare once the record is sound.
    r = record({{0, {1, 2}}}, {{1, 0}}, {3});
    ASSERT_EQ(0u, add(kA, &r));
    ASSERT_EQ(0u, ReadConfigData(kA, &config));
    EXPECT_EQ(1u, ConfigView(config).spares());
    EXPECT_EQ(3, rd16(ConfigView(config).spare(0), 0));
    ASSERT_EQ(0u, send(4, 2, kA, nullptr, 0));
}

TEST_F(Ir3AddConfig, AConsistencyCheckRunsToItsEndOrIsStopped) {
    EXPECT_EQ(0x4008u, send(3, 6, kC, nullptr, 0, 2));  // RAID 0
    EXPECT_EQ(0x4008u, send(3, 7, kC, nullptr, 0, 3));  // nothing to stop
    EXPECT_EQ(0x4004u, send(3, 6, kC, nullptr, 0, 9));  // no such volume
    ASSERT_EQ(0u, send(3, 6, kC, nullptr, 0, 3));
    EXPECT_EQ(0x4008u, send(3, 6, kC, nullptr, 0, 3));
    uint8_t ops[4];
    ASSERT_EQ(0u, send(3, 14, kC, ops, 4, 3));
    EXPECT_EQ(0x28u, rd32(ops, 0));  // running, so not allowed again
    ASSERT_EQ(0u, send(3, 14, kC, ops, 4, 1));
    EXPECT_EQ(0x30u, rd32(ops, 0) & 0x3C);  // one check at a time on the adapter
    // A million blocks checked a quarter per indicator read.
    for (uint16_t value : {0, 16383, 32767, 49151}) {
        std::vector<uint8_t> p = progress(kC, 3);
        EXPECT_EQ(0x01u, rd32(p.data(), 0));
        EXPECT_EQ(value, rd16(p.data(), 4));
    }
    EXPECT_EQ(0u, volume(kC, 3)["flags"].get<uint32_t>() & 0x80000u);
    ASSERT_EQ(0u, send(3, 14, kC, ops, 4, 3));
    EXPECT_EQ(0x24u, rd32(ops, 0));

    ASSERT_EQ(0u, send(3, 6, kC, nullptr, 0, 3));
    ASSERT_EQ(0u, send(3, 7, kC, nullptr, 0, 3));
    EXPECT_EQ(0x4008u, send(3, 7, kC, nullptr, 0, 3));
    EXPECT_FALSE(volume(kC, 3).contains("progress"));
}

TEST_F(Ir3AddConfig, ACapacityExpansionGrowsTheVolumeWhileItsStateIsReported) {
    std::vector<uint8_t> info(kReconInfoSize, 0xEE);
    EXPECT_EQ(50u, send(3, 13, kC, info.data(), kReconInfoSize, 1));
    EXPECT_EQ(std::vector<uint8_t>(kReconInfoSize, 0), info);
    EXPECT_EQ(0x800Cu, send(3, 13, kC, info.data(), kReconInfoSize - 1, 1));

    const struct {
        uint32_t ctrlId;
        uint8_t target, operation;
        uint32_t size, status;
    } refused[] = {
        {kC, 1, 1, 5, 0x8019},  // operation 1
        {kC, 3, 0, 5, 0x8019},  // the volume does not allow it
        {kD, 1, 0, 5, 0x8019},  // the controller does not
        {kC, 1, 0, 4, 0x800C},  // no operation byte
        {kC, 7, 0, 5, 0x4022},  // no such volume
    };
    for (const auto& r : refused) {
        uint8_t data[8] = {r.target, 0, 0, 0, r.operation};
        EXPECT_EQ(r.status, send(3, 12, r.ctrlId, data, r.size)) << &r - refused;
    }
    EXPECT_EQ(0x800Bu, send(3, 12, kC, nullptr, 5));

    uint8_t data[5] = {2, 0, 0, 0, 0};
    ASSERT_EQ(0u, send(3, 12, kC, data, sizeof(data)));
    EXPECT_EQ(0x4008u, send(3, 12, kC, data, sizeof(data)));  // already growing
    ASSERT_EQ(0u, send(3, 13, kC, info.data(), kReconInfoSize, 2));
    EXPECT_EQ(2, info[0]);
    EXPECT_EQ(0, info[4]);
    EXPECT_EQ(0, info[5]);  // RAID 0
    // 1,000,000 blocks grow to 2 x 1,998,848 in quarters, with the elapsed time; the information
    // read above was the first quarter.
    for (int tick = 1; tick <= 3; ++tick) {
        std::vector<uint8_t> p = progress(kC, 2);
        EXPECT_EQ(0x08u, rd32(p.data(), 0));
        EXPECT_EQ(30 * tick, rd16(p.data(), 18));
    }
    std::vector<uint8_t> list(kLdListSize, 0);
    ASSERT_EQ(0u, send(1, 13, kC, list.data(), kLdListSize));
    uint64_t size = 0;
    for (uint32_t i = 0; i < rd32(list.data(), 0); ++i)
        if (rd32(list.data(), 8 + 16 * i) == 2) size = rd64(list.data(), 16 + 16 * i);
    EXPECT_EQ(3997696u, size);
    EXPECT_EQ(50u, send(3, 13, kC, info.data(), kReconInfoSize, 2));
    EXPECT_EQ(0x4008u, send(3, 12, kC, data, sizeof(data)));  // nothing left to grow into
}

TEST_F(Ir3AddConfig, TheConfigurationAfterAnImportAppendsTheForeignVolume) {
    uint32_t foreign = 0;
    ASSERT_EQ(0u, GetNumberOfForeignVolumes(kD, &foreign));
    EXPECT_EQ(1u, foreign);
    std::vector<uint8_t> head(16, 0);
    EXPECT_EQ(0x8019u, send(4, 5, kD, head.data(), 16));  // nothing scanned yet
    std::vector<uint8_t> list(196, 0);
    ASSERT_EQ(0u, send(4, 3, kD, list.data(), 196));
    ASSERT_EQ(1u, rd32(list.data(), 0));
    EXPECT_EQ(0x8019u, send(4, 5, kD, head.data(), 16, 0, 1));

    ASSERT_EQ(0u, send(4, 5, kD, head.data(), 16));
    const uint32_t total = 32 + 2 * 288 + 2 * 256 + 40;
    EXPECT_EQ(total, rd32(head.data(), 0));
    EXPECT_EQ(2, rd16(head.data(), 4));
    EXPECT_EQ(2, rd16(head.data(), 8));
    EXPECT_EQ(1, rd16(head.data(), 12));

    std::vector<uint8_t> record(total + 8, 0xEE);
    ASSERT_EQ(0u, send(4, 5, kD, record.data(), static_cast<uint32_t>(record.size())));
    record.resize(total);
    ConfigView view(record);
    ASSERT_EQ(2u, view.arrays());
    EXPECT_EQ(0, rd16(view.array(0), 10));
    EXPECT_EQ(1, rd16(view.array(1), 10));  // the foreign array follows the active one
    EXPECT_EQ(2, view.array(1)[8]);
    EXPECT_EQ(1, view.ld(0)[0]);
    EXPECT_EQ(3, view.ld(1)[0]);
    EXPECT_EQ(1, rd16(view.ld(1), 80));
    ASSERT_EQ(1u, view.spares());
    EXPECT_EQ(5, rd16(view.spare(0), 0));
    // Reading changes nothing: the foreign volume is still inactive.
    EXPECT_EQ(5u, volume(kD, 3)["flags"]);
}

}  // namespace
