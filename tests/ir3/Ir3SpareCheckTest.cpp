// Hot-spare eligibility in the IR3 drive record (byte 360 bit 5) over the simulated driver and the
// host's storage view. Adapter A holds a RAID 1 over drives 1 and 2 and a RAID 0 over drives 3 and
// 4, with free drives 5 (fit), 6 (4096-byte blocks) and 7 (too small); adapter B only a RAID 0 and
// free drive 3; adapter C a RAID 1, its one allowed hot spare and free drive 4.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ir3/Ir3OsPlatform.h"
#include "ir3/Ir3TestHost.h"
#include "itadapters/DrivePage83.h"
#include "libs/quarrix_ir3/Ir3PdInfo.h"
#include "libs/quarrix_ir3/Ir3SpareCheck.h"
#include "libs/quarrix_ir3/Ir3System.h"

using namespace qxir3;
using ir3test::page;
using json = nlohmann::json;

namespace {

const uint32_t kA = 0x04000000, kB = 0x04000001, kC = 0x04000002;
const uint16_t kMaxDevHandle = 0x140;

// The drive counts from 0 here, one below the device id: A's device id 5 is drive 4 and gets
// 0x5000C50000000005. The 0x100 step keeps the adapters' addresses apart.
uint64_t sasAddress(uint32_t ioc, uint32_t drive) { return 0x5000C50000000001ull + 0x100 * ioc + drive; }

// An enclosure processor (device id 0) and SAS drives 0x0B up (device ids 1 up).
json topology(uint32_t ioc, const std::vector<json>& drives) {
    json devices = json::array(
        {{{"handle", 0x0A}, {"kind", "sep"}, {"sasAddress", 0x500A0000000000FEull}, {"enclosure", 1}, {"slot", 12}}});
    for (uint32_t i = 0; i < drives.size(); ++i) {
        json d = {{"handle", 0x0B + i}, {"kind", "sas"}, {"sasAddress", sasAddress(ioc, i)},
                  {"enclosure", 1},     {"slot", i},     {"blocks", 2000000}};
        // The given values win over the defaults: an empty object leaves a plain drive, while
        // {"blocks", 500000} replaces the 2000000. The place in the list sets the device id, so
        // the first entry is drive 1.
        d.update(drives[i]);
        devices.push_back(d);
    }
    return {{"enclosures",
             json::array({{{"handle", 1}, {"logicalId", 0x500A0000000000F0ull}, {"flags", 1}, {"sepHandle", 0x0A}}})},
            {"devices", devices}};
}

json disk(uint8_t number, uint16_t handle, uint8_t state = 7) {
    return {{"number", number}, {"handle", handle}, {"state", state}, {"slot", handle - 0x0B}};
}

// The first argument is the target id, as volume handles count down from the maximum. The size of
// 1000000 blocks is what makes A's drive 7 with 500000 too small.
json volume(uint16_t handleBelowMax, uint8_t type, const std::vector<uint8_t>& members) {
    return {{"handle", kMaxDevHandle - handleBelowMax},
            {"type", type},
            {"state", 5},
            {"maxLba", 999999},
            {"members", members}};
}

json adapter(const json& base, uint32_t ioc, uint8_t maxSpares, const json& raid, const std::vector<json>& drives) {
    json a = base;
    a["type"] = 6;
    a["ioc"] = ioc;
    a["hostNumber"] = 3 + ioc;
    // Each adapter needs its own bus, since view() describes the adapters to the host by their PCI
    // address.
    a["pci"]["bus"] = 6 + ioc;
    a["facts"]["capabilities"] = 0x100C;
    a["facts"]["maxDevHandle"] = kMaxDevHandle;
    a["pages"].push_back(page(1, 6, ir3test::iocPage6(2, maxSpares)));
    a["topology"] = topology(ioc, drives);
    a["raid"] = raid;
    return a;
}

json host() {
    json h = ir3test::classicDriverHost();
    h["driver"]["managementRoad"] = false;
    // A copy, because the array it comes from is replaced below.
    const json base = h["adapters"][0];
    json raidA = {{"volumes", json::array({volume(1, 2, {0, 1}), volume(2, 0, {2, 3})})},
                  {"disks", json::array({disk(0, 0x0B), disk(1, 0x0C), disk(2, 0x0D), disk(3, 0x0E)})}};
    json raidB = {{"volumes", json::array({volume(1, 0, {0, 1})})},
                  {"disks", json::array({disk(0, 0x0B), disk(1, 0x0C)})}};
    json raidC = {{"volumes", json::array({volume(1, 2, {0, 1})})},
                  {"disks", json::array({disk(0, 0x0B), disk(1, 0x0C), disk(2, 0x0D, 4)})}};
    const json plain = json::object();
    h["adapters"] = json::array(
        {adapter(base, 0, 2, raidA, {plain, plain, plain, plain, plain, {{"blockSize", 4096}}, {{"blocks", 500000}}}),
         adapter(base, 1, 2, raidB, {plain, plain, plain}), adapter(base, 2, 1, raidC, {plain, plain, plain, plain})});
    return h;
}

Ir3OsPlatform platform;

class Ir3SpareCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // An OS view has to be in place before the library starts; an empty one will do, as the
        // tests set their own.
        platform.os.reset(new iocsim::OsView(json::object()));
        dir = ir3test::startLibrary("ir3spare", host(), &platform);
        // view() reads through the GetCtrl pointers without a check, so the suite stops here if
        // the last adapter was not found.
        ASSERT_NE(nullptr, GetCtrl(kC));
    }
    static void TearDownTestSuite() { ir3test::stopLibrary(dir); }

    // The host sees adapters A to C; A's free drives 5 to 7 are OS devices, drive 5 with the given image.
    static void view(const char* image5) {
        json adapters = json::array();
        for (uint32_t ctrlId : {kA, kB, kC}) {
            const QX_CTRL_S* c = GetCtrl(ctrlId);
            adapters.push_back({{"bus", c->pciBus},
                                {"device", c->pciDevice},
                                {"function", c->pciFunction},
                                {"name", "vmhba" + std::to_string(3 + (ctrlId & 0xFF))},
                                {"devices", json::array()}});
        }
        for (uint32_t drive = 5; drive <= 7; ++drive)
            adapters[0]["devices"].push_back({{"uid", uid(drive)},
                                              {"vpd83", itadapters::sasDrivePage83(sasAddress(0, drive - 1))},
                                              {"paths", json::array({{0, drive, 0}})},
                                              {"image", drive == 5 ? image5 : "gpt"}});
        // Replacing the whole view also drops the previous trace, so traced() sees only the calls
        // made after this.
        platform.os.reset(new iocsim::OsView(json{{"adapters", adapters}}));
    }
    // The drive must be a single digit to give the sixteen-digit address: drive 5 ends in 05,
    // matching sasAddress(0, 4).
    static std::string uid(uint32_t drive) { return "naa.5000c5000000000" + std::to_string(drive); }
    // If the call fails the record stays zero and the answer is false, but the failed expectation
    // still marks the test, so an error can't pass for a refusal.
    static bool spareAllowed(uint32_t ctrlId, uint16_t deviceId) {
        std::vector<uint8_t> record(kPdInfoSize, 0);
        EXPECT_EQ(0u, GetPDInfoFunc(ctrlId, deviceId, record.data())) << deviceId;
        return (record[360] & 0x20) != 0;
    }
    static bool traced(const std::string& call) {
        for (const std::string& t : platform.os->trace())
            if (t == call) return true;
        return false;
    }

    static std::string dir;
};

std::string Ir3SpareCheck::dir;

TEST_F(Ir3SpareCheck, AFreeDriveIsEligibleOnlyWhereAMirrorTakesItAndItHoldsNoBootPartition) {
    const struct {
        uint32_t ctrlId;
        uint16_t deviceId;
        const char* image5;
        bool allowed;
        const char* why;
    } cases[] = {
        {kA, 5, "gpt", true, "fits the RAID 1, no boot partition"},
        {kA, 5, "blank", true, "no partition table"},
        {kA, 5, "gptEsp", false, "a GPT with an EFI system partition"},
        {kA, 5, "mbr", false, "an active MBR partition"},
        {kA, 6, "gpt", false, "4096-byte blocks for a 512-byte volume"},
        {kA, 7, "gpt", false, "smaller than a mirror member"},
        {kA, 1, "gpt", false, "already a volume member"},
        {kB, 3, "gpt", false, "only a RAID 0"},
        {kC, 4, "gpt", false, "the one allowed hot spare exists"},
    };
    for (const auto& c : cases) {
        // The view is rebuilt for every case, since the partition image of drive 5 is part of it.
        view(c.image5);
        EXPECT_EQ(c.allowed, spareAllowed(c.ctrlId, c.deviceId)) << c.why;
    }
}

TEST_F(Ir3SpareCheck, TheBootTestReadsTheDrivesOsDeviceThroughTheStorageCalls) {
    view("gptEsp");
    EXPECT_FALSE(spareAllowed(kA, 5));
    // Each call must appear in full somewhere in the trace, but the order isn't checked. The
    // adapter name is vmhba3 because the names start at 3 for adapter A, and the last two entries
    // are reads at byte offsets 0 and 512.
    for (const std::string& call :
         {std::string("GetActiveDeviceUIDs vmhba3"), "GetVPD83 " + uid(5), "GetAllChannelsTargetsLuns " + uid(5),
          "read /dev/disks/" + uid(5) + " @0", "read /dev/disks/" + uid(5) + " @512"})
        EXPECT_TRUE(traced(call)) << call;
}

TEST_F(Ir3SpareCheck, AnUnreadableDriveMapCountsAsBootable) {
    // With no adapter in the host's view the drive can't be matched to an OS device. Drive 5 fits
    // the mirror and was accepted with a plain GPT, so the missing map alone turns the answer to
    // no.
    platform.os.reset(new iocsim::OsView(json::object()));
    EXPECT_FALSE(spareAllowed(kA, 5));
    view("gpt");
    std::vector<uint8_t> record(kPdInfoSize, 0);
    ASSERT_EQ(0u, GetPDInfoFunc(kA, 5, record.data()));
    // The same record goes into both calls, so the interface argument alone decides: 0x400 is
    // accepted, 0 is not.
    EXPECT_TRUE(IsSpareAllowed(kA, record.data(), 0x400));
    // A drive that shares no interface with the volume's members is refused.
    EXPECT_FALSE(IsSpareAllowed(kA, record.data(), 0));
}

}  // namespace
