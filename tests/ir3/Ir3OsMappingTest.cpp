// The IR3 library's OS view over the simulated driver and the host's storage view: volumes and
// bare drives matched to OS devices, device names and nodes, rescans, and the partition tables
// of OS devices. The adapter holds a RAID 1 (target 1) over drives 1 and 2, a RAID 0 (target 2)
// over drives 3 and 4, and bare drives 5 and 6.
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

#include "ir3/Ir3LogCapture.h"
#include "ir3/Ir3OsPlatform.h"
#include "ir3/Ir3TestHost.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3OsMapping.h"
#include "libs/quarrix_ir3/Ir3Partitions.h"
#include "libs/quarrix_ir3/Ir3Scsi.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "platform/iocsim/Driver.h"
#include "platform/simcore/StateFile.h"
#include "quarrix_ir3/QuarrixIr3.h"

using namespace qxir3;
using json = nlohmann::json;

namespace {

const uint32_t kCtrl = 0x04000000;
const uint16_t kMaxDevHandle = 0x140;

using ir3test::page;

json host() {
    json h = ir3test::classicDriverHost();
    h["driver"]["managementRoad"] = false;
    json a = h["adapters"][0];
    std::vector<uint8_t> ioc6(60, 0);
    ioc6[1] = 15, ioc6[2] = 6, ioc6[3] = 1, ioc6[4] = 0x0E, ioc6[20] = 2, ioc6[21] = 8, ioc6[22] = 2;
    json devices = ir3test::shelf(6);
    auto disk = [](uint8_t number, uint16_t handle) {
        return json{{"number", number}, {"handle", handle}, {"state", 7}, {"slot", handle - 0x0B}};
    };
    a["type"] = 6;
    a["facts"]["capabilities"] = 0x100C;
    a["facts"]["maxDevHandle"] = kMaxDevHandle;
    a["pages"].push_back(page(1, 6, ioc6));
    a["topology"] = {
        {"enclosures",
         json::array({{{"handle", 1}, {"logicalId", 0x500A0000000000F0ull}, {"flags", 1}, {"sepHandle", 0x0A}}})},
        {"devices", devices}};
    a["raid"] = {{"volumes", json::array({{{"handle", kMaxDevHandle - 1},
                                           {"type", 2},
                                           {"state", 5},
                                           {"maxLba", 999999},
                                           {"wwid", 0x600A0B8000112233ull},
                                           {"members", {0, 1}}},
                                          {{"handle", kMaxDevHandle - 2},
                                           {"type", 0},
                                           {"state", 5},
                                           {"maxLba", 3999999},
                                           {"wwid", 0x600A0B80004455AAull},
                                           {"members", {2, 3}}}})},
                 {"disks", json::array({disk(0, 0x0B), disk(1, 0x0C), disk(2, 0x0D), disk(3, 0x0E)})}};
    h["adapters"] = json::array({a});
    return h;
}

Ir3OsPlatform platform;

std::string hexOf(const std::vector<uint8_t>& bytes) { return simcore::toHex(bytes.data(), bytes.size()); }

// A VPD page 0x83 with one designator of the given NAA type carrying the 8 WWID bytes last.
std::string naaPage(const uint8_t* wwid, uint8_t naa) {
    std::vector<uint8_t> p(24, 0);
    p[1] = 0x83, p[3] = 20, p[4] = 1, p[5] = 3, p[7] = 16;
    p[8] = static_cast<uint8_t>(naa << 4);
    std::memcpy(p.data() + 16, wwid, 8);
    return hexOf(p);
}

class Ir3OsMapping : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform.os.reset(new iocsim::OsView(json::object()));
        dir = ir3test::startLibrary("ir3osmap", host(), &platform);
        const QX_CTRL_S* c = GetCtrl(kCtrl);
        ASSERT_NE(nullptr, c);
        adapter = {{"bus", c->pciBus}, {"device", c->pciDevice}, {"function", c->pciFunction}, {"name", "vmhba3"}};
        for (uint8_t t = 1; t <= 2; ++t) {
            RaidPage page1(64);
            ASSERT_EQ(0u, GetVolumePage1(kCtrl, t, page1.slot()));
            std::memcpy(wwid[t - 1], page1.get() + 48, 8);
        }
        // What bare drives 5 and 6 report as their page 0x83.
        for (uint16_t id = 5; id <= 6; ++id) {
            QX_IR_PD_INFO_S pd;
            ASSERT_TRUE(GetPdByDeviceId(kCtrl, id, &pd));
            std::vector<uint8_t> vpd(kDriveVpdSize, 0);
            ASSERT_EQ(0u, FireSCSIInquiry(kCtrl, pd.devHandle, false, 0x83, kDriveVpdSize, vpd.data()));
            ASSERT_GT(vpd[3], 0);
            drivePage[id - 5] = hexOf(vpd);
        }
    }
    static void TearDownTestSuite() { ir3test::stopLibrary(dir); }
    void SetUp() override { platform.slept.clear(); }

    // The host view with these OS devices on the adapter.
    static void view(const json& devices, const json& extra = json::object()) {
        json a = adapter;
        a["devices"] = devices;
        json v = extra;
        v["adapters"] = json::array({a});
        platform.os.reset(new iocsim::OsView(v));
    }
    static json device(const std::string& uid, const std::string& vpd, const json& more = json::object()) {
        json d = {{"uid", uid}, {"vpd83", vpd}, {"paths", json::array({{2, 7, 0}})}};
        d.update(more);
        return d;
    }
    static uint32_t send(uint8_t type, uint8_t cmd, void* data, uint32_t size, uint16_t param = 0) {
        QxLibCmdParam p = makeLibPacket(type, cmd, kCtrl, data, size);
        p.cmdParam_1b[0] = static_cast<uint8_t>(param);
        p.cmdParam_1b[1] = static_cast<uint8_t>(param >> 8);
        return static_cast<uint32_t>(ProcessLibCommandIR3(&p));
    }
    static std::string tail(const std::vector<uint8_t>& map, uint32_t i) {
        return std::string(reinterpret_cast<const char*>(map.data() + 4 + 36 * i + 16), 16);
    }
    static bool traced(const std::string& call) {
        for (const std::string& t : platform.os->trace())
            if (t == call) return true;
        return false;
    }

    static std::string dir;
    static json adapter;
    static uint8_t wwid[2][8];
    static std::string drivePage[2];
};

std::string Ir3OsMapping::dir;
json Ir3OsMapping::adapter;
uint8_t Ir3OsMapping::wwid[2][8];
std::string Ir3OsMapping::drivePage[2];

TEST_F(Ir3OsMapping, VolumesMatchTheirNaa6DevicesOnly) {
    // Target 2 shows up only under an NAA 5 designator: one match, retried once a second later.
    view(json::array({device("naa.600a0b80001122330000000000000001", naaPage(wwid[0], 6)),
                      device("naa.5short", naaPage(wwid[1], 5))}));
    std::vector<uint8_t> map(kDriveMapSize, 0xEE);
    EXPECT_EQ(QX_ERR_OS_DRIVE_COUNT, send(1, 12, map.data(), kDriveMapSize));
    EXPECT_EQ(std::vector<uint32_t>({1000}), platform.slept);
    ASSERT_EQ(1u, rd32(map.data(), 0));
    EXPECT_EQ(1u, rd32(map.data(), 4));
    EXPECT_EQ(0u, rd32(map.data(), 8));   // UID index
    EXPECT_EQ(2u, rd32(map.data(), 12));  // channel
    EXPECT_EQ(7u, rd32(map.data(), 16));  // target
    EXPECT_EQ("0000000000000001", tail(map, 0));

    view(json::array({device("naa.5short", naaPage(wwid[1], 5)), device("mpx.v1", naaPage(wwid[0], 6)),
                      device("naa.6x", naaPage(wwid[1], 6))}));
    EXPECT_EQ(0u, send(1, 12, map.data(), kDriveMapSize));
    ASSERT_EQ(2u, rd32(map.data(), 0));
    EXPECT_EQ(std::string("mpx.v1\0\0\0\0\0\0\0\0\0\0", 16), tail(map, 0));
    EXPECT_EQ(2u, rd32(map.data(), 4 + 36));
    EXPECT_EQ(2u, rd32(map.data(), 4 + 36 + 4));
}

TEST_F(Ir3OsMapping, TheVolumeMapRefusesWhatItCannotCarry) {
    view(json::array());
    std::vector<uint8_t> map(kDriveMapSize, 0);
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, send(1, 12, map.data(), kDriveMapSize - 1));
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_POINTER, send(1, 12, nullptr, kDriveMapSize));
    // An OS device whose page cannot be read ends the walk.
    view(json::array({device("naa.bad", naaPage(wwid[0], 6), {{"vpdFails", true}})}));
    EXPECT_EQ(0xFFFFFFFFu, send(1, 12, map.data(), kDriveMapSize));
    EXPECT_EQ(0u, rd32(map.data(), 0));
}

TEST_F(Ir3OsMapping, BareDrivesMatchTheirOwnPage) {
    view(json::array({device("naa.vol", naaPage(wwid[0], 6)),
                      device("naa.5000c50000000006", drivePage[1], {{"paths", json::array({{0, 6, 3}})}}),
                      device("naa.5000c50000000005", drivePage[0])}));
    std::vector<uint8_t> map(kDriveMapSize, 0);
    EXPECT_EQ(0u, send(1, 21, map.data(), kDriveMapSize));
    ASSERT_EQ(2u, rd32(map.data(), 0));
    EXPECT_EQ(6u, rd32(map.data(), 4));
    EXPECT_EQ(3u, rd32(map.data(), 8));  // LUN of the first path
    EXPECT_EQ(5u, rd32(map.data(), 4 + 36));
    EXPECT_EQ("5000c50000000005", tail(map, 1));
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, send(1, 21, map.data(), kDriveMapSize - 1));
}

TEST_F(Ir3OsMapping, EachDriveMapRoadLogsItsLines) {
    const QX_CTRL_S* c = GetCtrl(kCtrl);
    ASSERT_NE(nullptr, c);
    char address[64];
    std::snprintf(address, sizeof(address), "Bus: %u, Slot: %u, Func: %u", c->pciBus, c->pciDevice, c->pciFunction);
    json elsewhere = adapter;
    elsewhere["bus"] = c->pciBus + 1;
    const json matching =
        json::array({device("naa.vol", naaPage(wwid[0], 6)), device("naa.5000c50000000006", drivePage[1]),
                     device("naa.5000c50000000005", drivePage[0])});
    const struct {
        const char* road;
        uint8_t command;
        json devices;
        bool adapterThere;
        std::vector<std::string> lines;
    } roads[] = {
        // The pages kept are those of the enclosure processor and drives 5 and 6, in that order.
        {"bare drives matched",
         21,
         matching,
         true,
         {address, "NumDeviceUIDs = 3", "GetDriveMapInfoFunc:Matched 2", "GetDriveMapInfoFunc:Matched 1",
          "Freeing up deviceUIDs for k=0", "Freeing up deviceUIDs for k=1", "Freeing up deviceUIDs for k=2",
          "Returning status=0"}},
        {"an OS device whose page cannot be read",
         21,
         json::array({device("naa.bad", drivePage[0], {{"vpdFails", true}})}),
         true,
         {address, "NumDeviceUIDs = 1", "GetDriveMapInfoFunc:Problem gathering vpd83 info for path: naa.bad",
          "Freeing up deviceUIDs for k=0", "Returning status=-1"}},
        {"no adapter at the controller's address, drives",
         21,
         matching,
         false,
         {address, "GetDriveMapInfoFunc: Problem gathering bus, slot and function information from OS",
          "Returning status=-1"}},
        {"no adapter at the controller's address, volumes",
         12,
         matching,
         false,
         {"Problem gathering bus, slot and function information from OS", address}},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        json a = r.adapterThere ? adapter : elsewhere;
        a["devices"] = r.devices;
        platform.os.reset(new iocsim::OsView(json{{"adapters", json::array({a})}}));
        Ir3LogCapture log;
        std::vector<uint8_t> map(kDriveMapSize, 0);
        send(1, r.command, map.data(), kDriveMapSize);
        // The map's own lines, in their order (the volume map retries once: its first walk only).
        std::vector<std::string> seen;
        for (const std::string& line : log.lines()) {
            std::string text = line;
            while (!text.empty() && text.back() == '\n') text.pop_back();
            if (std::find(r.lines.begin(), r.lines.end(), text) != r.lines.end() && seen.size() < r.lines.size())
                seen.push_back(text);
        }
        EXPECT_EQ(r.lines, seen);
    }
}

TEST_F(Ir3OsMapping, OverThreeHundredUidsFillTheMapAndNoMore) {
    json devices = json::array();
    for (int i = 0; i < 320; ++i) devices.push_back(device("naa.uid" + std::to_string(i), drivePage[i % 2]));
    devices.push_back(device(std::string(300, 'x'), drivePage[0]));
    view(devices);
    std::vector<uint8_t> map(kDriveMapSize, 0);
    EXPECT_EQ(0u, send(1, 21, map.data(), kDriveMapSize));
    EXPECT_EQ(kDriveMapEntries, rd32(map.data(), 0));
    EXPECT_EQ(std::string("naa.uid299\0\0\0\0\0\0", 16), tail(map, 299));
    char name[kOsDeviceNameSize];
    EXPECT_EQ(0u, get_vm_os_device_name_from_device_number(kCtrl, 319, name));
    EXPECT_STREQ("naa.uid319", name);
    // A UID longer than the caller's name buffer is not copied.
    EXPECT_EQ(0xFFFFFFFFu, get_vm_os_device_name_from_device_number(kCtrl, 320, name));
    EXPECT_EQ(0xFFFFFFFFu, get_vm_os_device_name_from_device_number(kCtrl, 321, name));
}

TEST_F(Ir3OsMapping, DeviceNodesComeFromByIdLinks) {
    const char uid[] = "naa.600a0b8000112233";
    view(json::array(), {{"byId", json::array({{{"name", "naa.600a0b8000112233:1-part1"}, {"link", "../../sdb1"}},
                                               {{"name", "vml.0200000000600a0b8000112233"}, {"link", "../../sdb"}}})}});
    char node[kDeviceNodeLinkSize + 1];
    EXPECT_EQ(0u, map_deviceUID_to_device_node(uid, node));
    EXPECT_STREQ("sdb", node);
    EXPECT_FALSE(traced("readlink /dev/disk/by-id/naa.600a0b8000112233:1-part1"));
    // A link text longer than the read keeps the first 15 characters, terminated.
    view(json::array(),
         {{"byId", json::array({{{"name", "naa.600a0b8000112233"}, {"link", "../../abcdefghijklmnop"}}})}});
    EXPECT_EQ(0u, map_deviceUID_to_device_node(uid, node));
    EXPECT_STREQ("abcdefghi", node);
    view(json::array(), {{"byId", json::array()}});
    EXPECT_EQ(0xFFFFFFFFu, map_deviceUID_to_device_node(uid, node));
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_POINTER, map_deviceUID_to_device_node(nullptr, node));
}

TEST_F(Ir3OsMapping, ARescanSucceedsAtTheThirdTry) {
    view(json::array(), {{"rescanFailures", 2}});
    EXPECT_EQ(0u, qx_vmware_rescan(kCtrl));
    EXPECT_EQ(std::vector<uint32_t>({3000, 3000, 3000}), platform.slept);
    EXPECT_EQ(1u, platform.os->rescans());
    view(json::array(), {{"rescanFailures", 20}});
    EXPECT_EQ(QX_ERR_INVALID_PARAMETER, qx_vmware_rescan(kCtrl));
    EXPECT_EQ(0u, platform.os->rescans());
}

// Partition tables.

std::string mbr(const std::vector<std::vector<uint32_t>>& entries) {
    std::vector<uint8_t> s(512, 0);
    for (const auto& e : entries) {
        uint8_t* p = s.data() + 446 + 16 * e[0];
        p[0] = static_cast<uint8_t>(e[1]);
        p[4] = static_cast<uint8_t>(e[2]);
        wr32(p, 12, e[3]);
    }
    s[510] = 0x55, s[511] = 0xAA;
    return hexOf(s);
}

TEST_F(Ir3OsMapping, MbrPartitionsInTableOrder) {
    view(json::array(
        {device("naa.d0", drivePage[0], {{"sectors", {{"0", mbr({{1, 0x80, 7, 100}, {3, 0, 0x83, 0xFFFFFFFF}})}}}})}));
    std::vector<uint8_t> info(kPartitionInfoSize, 0xEE);
    ASSERT_EQ(0u, send(0, 8, info.data(), kPartitionInfoSize, 0));
    EXPECT_EQ(0u, rd32(info.data(), 0));
    EXPECT_EQ(2u, rd32(info.data(), 4));
    EXPECT_EQ(1, info[8]);
    EXPECT_EQ(7, info[9]);
    EXPECT_EQ(100u, rd64(info.data(), 16));
    EXPECT_EQ(0, info[120]);
    EXPECT_EQ(0x83, info[121]);
    EXPECT_EQ(4294967295ull, rd64(info.data(), 120 + 8));
    EXPECT_EQ(4294967295ull >> 11, rd64(info.data(), 120 + 16));
    EXPECT_TRUE(traced("read /dev/disks/naa.d0 @0"));
    // Room for one entry; the count still gives both.
    std::vector<uint8_t> small(120, 0);
    ASSERT_EQ(0u, send(0, 11, small.data(), 120, 0));
    EXPECT_EQ(2u, rd32(small.data(), 4));
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, send(0, 8, small.data(), 7, 0));
    EXPECT_EQ(0xFFFFFFFFu, send(0, 8, info.data(), kPartitionInfoSize, 1));
}

TEST_F(Ir3OsMapping, GptEntriesAndTheEfiSystemPartition) {
    view(json::array({device("naa.d0", drivePage[0], {{"image", "gptEsp"}})}));
    std::vector<uint8_t> info(kPartitionInfoSize, 0);
    ASSERT_EQ(0u, send(0, 11, info.data(), kPartitionInfoSize, 0));
    EXPECT_EQ(1u, rd32(info.data(), 0));
    uint32_t n = rd32(info.data(), 4);
    ASSERT_GE(n, 1u);
    uint32_t boot = 0;
    for (uint32_t i = 0; i < n; ++i) {
        EXPECT_EQ(0xEE, info[8 + 112 * i + 1]);
        boot += info[8 + 112 * i];
    }
    EXPECT_EQ(1u, boot);
    // 128 entries are 32 sectors of entries after the header.
    EXPECT_TRUE(traced("read /dev/disks/naa.d0 @" + std::to_string(512 * 33)));
    EXPECT_FALSE(traced("read /dev/disks/naa.d0 @" + std::to_string(512 * 34)));
}

TEST_F(Ir3OsMapping, MalformedGptsAreBoundedOrRefused) {
    std::vector<uint8_t> header(512, 0);
    std::memcpy(header.data(), "EFI PART", 8);
    wr32(header.data(), 80, 0xFFFFFFFFu);
    wr32(header.data(), 84, 128);
    std::vector<uint8_t> wrongSize = header, noSignature = header;
    wr32(wrongSize.data(), 84, 256);
    noSignature[0] = 'X';
    std::vector<uint8_t> info(kPartitionInfoSize, 0);
    struct Case {
        std::vector<uint8_t> header;
        uint32_t status;
    } cases[] = {{header, 0}, {wrongSize, QX_ERR_PARTITION_READ}, {noSignature, QX_ERR_PARTITION_READ}};
    for (const Case& c : cases) {
        view(json::array({device("naa.d0", drivePage[0], {{"image", "gpt"}, {"sectors", {{"1", hexOf(c.header)}}}})}));
        EXPECT_EQ(c.status, send(0, 8, info.data(), kPartitionInfoSize, 0));
    }
    // The huge count reads a bounded number of entry sectors.
    uint32_t reads = 0;
    view(json::array({device("naa.d0", drivePage[0], {{"image", "gpt"}, {"sectors", {{"1", hexOf(header)}}}})}));
    EXPECT_EQ(0u, send(0, 8, info.data(), kPartitionInfoSize, 0));
    for (const std::string& t : platform.os->trace()) reads += t.compare(0, 5, "read ") == 0;
    EXPECT_EQ(2 + kMaxGptEntries / 4, reads);
    EXPECT_EQ(1u, rd32(info.data(), 4));
}

TEST_F(Ir3OsMapping, TheConsoleOsReadsTheLinkedNode) {
    view(json::array({device("naa.600a0b8000000005", drivePage[0], {{"node", "sdc"}, {"image", "mbr"}})}),
         {{"byId", json::array({{{"name", "vml.02000600a0b8000000005"}, {"link", "../../sdc"}}})}});
    platform.inCosFlag = 1;
    std::vector<uint8_t> info(kPartitionInfoSize, 0);
    EXPECT_EQ(0u, send(0, 8, info.data(), kPartitionInfoSize, 0));
    platform.inCosFlag = 0;
    EXPECT_TRUE(traced("read /dev/sdc @0"));
    EXPECT_EQ(1u, rd32(info.data(), 4));
}

TEST_F(Ir3OsMapping, ADriveWithAnEfiSystemPartitionIsBootable) {
    struct Case {
        const char* image;
        bool bootable;
    } cases[] = {{"gptEsp", true}, {"gpt", false}, {"mbr", true}, {"blank", false}};
    for (const Case& c : cases) {
        view(json::array({device("naa.vol", naaPage(wwid[0], 6)),
                          device("naa.5000c50000000005", drivePage[0], {{"image", c.image}})}));
        EXPECT_EQ(c.bootable, IsDiskBootable(kCtrl, 5)) << c.image;
        EXPECT_TRUE(traced("GetVPD83 naa.5000c50000000005"));
        EXPECT_TRUE(traced("read /dev/disks/naa.5000c50000000005 @0"));
    }
    // Drive 6 has no OS device: not bootable. No map at all: bootable.
    EXPECT_FALSE(IsDiskBootable(kCtrl, 6));
    view(json::array({device("naa.5000c50000000005", drivePage[0], {{"vpdFails", true}})}));
    EXPECT_TRUE(IsDiskBootable(kCtrl, 5));
}

// Changes the configuration: kept last.
TEST_F(Ir3OsMapping, DeletingAVolumeOrTheConfigurationRescansTheAdapter) {
    view(json::array());
    uint8_t none = 0;
    QxLibCmdParam p = makeLibPacket(3, 3, kCtrl, &none, 0);
    p.cmdParam_1b[2] = 2;
    EXPECT_EQ(0, ProcessLibCommandIR3(&p));
    EXPECT_TRUE(traced("RescanVmkernelHba vmhba3"));
    EXPECT_EQ(std::vector<uint32_t>({3000}), platform.slept);
    // The rescan's failure leaves the command's own status.
    view(json::array(), {{"rescanFailures", 20}});
    EXPECT_EQ(0u, send(4, 2, &none, 0));
    EXPECT_EQ(0u, platform.os->rescans());
    EXPECT_EQ(21u, platform.slept.size());
    std::vector<uint8_t> map(kDriveMapSize, 0xEE);
    EXPECT_EQ(0u, send(1, 12, map.data(), kDriveMapSize));
    EXPECT_EQ(0u, rd32(map.data(), 0));
}

}  // namespace
