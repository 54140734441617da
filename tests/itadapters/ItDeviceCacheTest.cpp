// The device cache over the simulated IOC's topology: SAS, SATA, dual-port, tape, expander, the
// enclosure's own device and an NVMe drive; removed devices; the device list and its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "itadapters/IocFixture.h"
#include "itadapters/LogCapture.h"
#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItDispatch.h"
#include "libs/quarrix_it/ItEnclList.h"
#include "libs/quarrix_it/ItEnclPages.h"
#include "libs/quarrix_it/ItLocate.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItPdInfo.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "platform/iocsim/Ioc.h"
#include "platform/simcore/StateFile.h"

using namespace qxit;
using json = nlohmann::json;

namespace {

// Runs the library's device cache, and the commands that read it, against a topology held as JSON.
// UpdateCtrlCache collects the topology through the fake ioctl into cache entries, whose index is
// the device id used by the device list, drive information, locate and enclosure list commands. A
// test that changes devices must therefore refresh the cache before it looks at them, while page
// and enclosure queries can see a change at once. The fixture also records the requests sent, so
// tests can check what was asked as well as what was answered.
const uint32_t kCtrl = 0x05000000;

uint32_t get(const uint8_t* p, size_t o) { return rd32(p, o); }
uint64_t get64(const uint8_t* p, size_t o) { return rd32(p, o) | (static_cast<uint64_t>(rd32(p, o + 4)) << 32); }

json disk(uint32_t handle, const char* kind, uint64_t address, uint32_t enclosure, uint32_t slot) {
    return {{"handle", handle}, {"kind", kind}, {"sasAddress", address}, {"enclosure", enclosure}, {"slot", slot}};
}

// sep is the handle of the device that speaks for the enclosure. Twelve slots are numbered 0 to
// 11, which is why that device itself is placed in slot 12.
json enclosure(uint32_t handle, uint64_t logicalId, uint32_t sep) {
    return {{"handle", handle}, {"logicalId", logicalId}, {"flags", 1}, {"sepHandle", sep}, {"numSlots", 12}};
}

// Tests reach into this array by index, so its order matters. The expander gets no device id, so
// index 3, the SATA drive, has id 2. Handles 0x0D and 0x0E are the two ports of one drive: they
// differ in address but share slot 2. The ids come out as 0 enclosure device, 1 SAS, 2 SATA, 3
// dual-port, 4 tape and 5 NVMe.
json mixedAdapter() {
    json devices = json::array({
        disk(0x09, "expander", 0x500A000000000001ull, 1, 0),
        disk(0x0A, "sep", 0x500A0000000000FEull, 1, 12),
        disk(0x0B, "sas", 0x5000C50000000001ull, 1, 0),
        disk(0x0C, "sata", 0x5000C50000000002ull, 1, 1),
        disk(0x0D, "sas", 0x5000C50000000003ull, 1, 2),
        disk(0x0E, "sas", 0x5000C50000000004ull, 1, 2),
        disk(0x0F, "tape", 0x5000C50000000005ull, 1, 3),
        disk(0x20, "nvme", 0x0025380000000006ull, 1, 4),
    });
    return {
        {"pages", json::array({ManPage7()})},
        {"topology", {{"enclosures", json::array({enclosure(1, 0x500A0000000000F0ull, 0x0A)})}, {"devices", devices}}}};
}

class ItDeviceCache : public iocfixture::IocFixture {
protected:
    void SetUp() override {
        adapter = mixedAdapter();
        IocFixture::SetUp();
        // Replaces the handler the base fixture has just installed, so it must come after the base
        // SetUp. It answers in the same way but also notes each request.
        fake.onIoctl = [this](uint32_t request, uint8_t* r) {
            if (request != kIoctlMpiCommand) return 0;
            return CarryMpiToIoc(adapter, r, [this](const iocsim::Exchange& x) {
                // Byte 3 of the frame is the MPI function. For function 0, a SCSI command, the
                // command block starts at byte 64, so its first byte is the opcode. Both are noted
                // before the IOC answers, so refused requests are counted too.
                functions.push_back(x.frame[3]);
                if (x.frame[3] == 0x00) opcodes.push_back(x.frame[64]);
            });
        };
    }

    // The device list (command 1.4) into a buffer of the given size.
    uint32_t pdList(std::vector<uint8_t>* out, uint32_t size = 6152) {
        // The default size, 6152, is an 8-byte head and 256 entries of 24 bytes. The 0xEE fill
        // shows which bytes the library left alone.
        out->assign(size, 0xEE);
        QxLibCmdParam p;
        std::memset(&p, 0, sizeof(p));
        p.ctrlId = kCtrl;
        p.dataSize = size;
        p.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(out->data()));
        return GetPDListIT(&p);
    }

    uint32_t locate(uint16_t deviceId, bool stop) {
        QxLibCmdParam p;
        std::memset(&p, 0, sizeof(p));
        p.ctrlId = kCtrl;
        wr16(p.cmdParam_1b, 0, deviceId);
        return stop ? StopLocatePD(&p) : StartLocatePD(&p);
    }
    // Reads the simulated enclosure's state directly, not through the library. A slot that was
    // never written has no key and counts as 0; the contains tests keep the lookup from creating
    // one.
    uint64_t slotStatus(uint32_t slot) {
        json& e = adapter["topology"]["enclosures"][0];
        std::string key = std::to_string(slot);
        return e.contains("slotStatus") && e["slotStatus"].contains(key) ? e["slotStatus"][key].get<uint64_t>() : 0;
    }
    // Function 0x18 is the SCSI enclosure processor request, which carries slot status reads and
    // writes.
    size_t sepRequests() { return std::count(functions.begin(), functions.end(), 0x18); }

    QX_IT_PD_INFO_S* entries() { return PdCacheOfSlot(0)->m_pdInfo; }

    std::vector<uint8_t> functions;
    std::vector<uint8_t> opcodes;
};

// The drive information record of a device, by command 2.0.
uint32_t pdInfo(uint16_t deviceId, uint8_t* record, uint32_t size = kPdInfoSize) {
    QxLibCmdParam p;
    std::memset(&p, 0, sizeof(p));
    p.ctrlId = kCtrl;
    wr16(p.cmdParam_1b, 0, deviceId);
    p.dataSize = size;
    p.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record));
    return GetPDInfo(&p);
}

TEST_F(ItDeviceCache, MixedTopologyFoldsPathsAndSkipsNonEndDevices) {
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    // The expander is no end device; the second port of the dual-port drive folds into its entry.
    ASSERT_EQ(ctrl->m_count, 6u);
    // Entries follow the topology's order, except that PCIe devices are collected after all SAS
    // ones. The dual-port drive keeps its first handle, 0x0D, and counts two paths.
    struct Row {
        uint16_t handle;
        uint8_t slot;
        uint8_t type;
        uint8_t paths;
    } rows[] = {{0x0A, 12, 0x0D, 1}, {0x0B, 0, 0, 1}, {0x0C, 1, 0, 1},
                {0x0D, 2, 0, 2},     {0x0F, 3, 1, 1}, {0x20, 4, 0, 1}};
    for (uint16_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const QX_IT_PD_INFO_S& e = entries()[i];
        EXPECT_EQ(e.deviceId, i);
        EXPECT_EQ(e.devHandle, rows[i].handle);
        EXPECT_EQ(e.slotNumber, rows[i].slot);
        EXPECT_EQ(e.peripheralDeviceType, rows[i].type);
        EXPECT_EQ(e.pathCount, rows[i].paths);
        // Every device takes the enclosure's own device as its enclosure device.
        EXPECT_EQ(e.enclDeviceId, 0);
        EXPECT_EQ(e.enclIndex, 1);
        EXPECT_EQ(e.enclMgmtKind, 1);
    }
    // The second port is kept as the entry's alternate handle and second address instead of
    // becoming a device of its own.
    EXPECT_EQ(entries()[3].altDevHandle, 0x0E);
    EXPECT_EQ(entries()[3].sasAddr[1], 0x5000C50000000004ull);
    EXPECT_EQ(entries()[5].deviceInfo, 3u);
    EXPECT_EQ(ctrl->m_pdRmvdCount, 0u);
}

TEST_F(ItDeviceCache, DeviceListCarriesEveryPresentDevice) {
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    std::vector<uint8_t> list;
    ASSERT_EQ(pdList(&list), 0u);
    // The size word counts one 24-byte entry more than the list holds: 8 + 24 * 6 is 152, but 176
    // is reported.
    EXPECT_EQ(get(list.data(), 0), 32u + 24u * 6);
    ASSERT_EQ(get(list.data(), 4), 6u);
    // Entry 3, the dual-port drive, starts at byte 80 and carries both port addresses.
    const uint8_t* dual = list.data() + 8 + 24 * 3;
    EXPECT_EQ(rd16(dual, 0), 3);
    EXPECT_EQ(rd16(dual, 2), 0);
    EXPECT_EQ(dual[5], 2);
    EXPECT_EQ(get64(dual, 8), 0x5000C50000000003ull);
    EXPECT_EQ(get64(dual, 16), 0x5000C50000000004ull);
    // The enclosure's own device, connectors valid: its level and slot 0.
    EXPECT_EQ(list[8 + 5], 0);
    EXPECT_EQ(list[8 + 24 * 4 + 6], 1);
}

// Manufacturing page 7 of `bytes` bytes: the phy count at 32, connector entries of 28 bytes from 36
// with the receptacle ids given.
json manPage7(uint32_t bytes, uint8_t count, const std::vector<uint8_t>& receptacles) {
    std::vector<uint8_t> p(bytes, 0);
    p[1] = static_cast<uint8_t>(bytes / 4);
    p[2] = 7;
    p[3] = 9;
    // A 32-byte page ends just before the count, so there is no byte 32 to set.
    if (bytes > 32) p[32] = count;
    // The page must be long enough for the ids given: one entry needs 36 + 28 = 64 bytes and two
    // need 92. The second id is written at byte 85.
    for (size_t i = 0; i < receptacles.size(); ++i) p[36 + 28 * i + 21] = receptacles[i];
    return {{"type", 9}, {"number", 7}, {"current", simcore::toHex(p.data(), p.size())}};
}

TEST_F(ItDeviceCache, TheEnclosuresOwnDeviceTakesItsLevelWhenAConnectorHasAValidReceptacle) {
    adapter["topology"]["enclosures"][0]["level"] = 5;
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    // With a valid receptacle the enclosure's own device is listed with the level 5 set above and
    // slot 0; otherwise it keeps enclosure index 1 and its slot 12. In the case with count 3, the
    // 64-byte page holds a single entry, and the single message expected shows that reading stops
    // at the page's end.
    struct Case {
        const char* name;
        json page;
        uint32_t status;
        uint8_t enclIndex, slot;  // of the enclosure's own device, the first entry
        std::vector<std::string> logged;
    } cases[] = {
        {"one valid receptacle", manPage7(64, 1, {1}), 0, 5, 0, {}},
        {"none valid",
         manPage7(92, 2, {0, 9}),
         0,
         1,
         12,
         {"GetPDListIT:  Error Invalid ReceptacleID 0x0 for Ph 0x0 in Man Page 7 must be between (1..8)",
          "GetPDListIT:  Error Invalid ReceptacleID 0x9 for Ph 0x1 in Man Page 7 must be between (1..8)"}},
        {"one valid among invalid",
         manPage7(92, 2, {9, 8}),
         0,
         5,
         0,
         {"GetPDListIT:  Error Invalid ReceptacleID 0x9 for Ph 0x0 in Man Page 7 must be between (1..8)"}},
        {"a count above the entries held",
         manPage7(64, 3, {9}),
         0,
         1,
         12,
         {"GetPDListIT:  Error Invalid ReceptacleID 0x9 for Ph 0x0 in Man Page 7 must be between (1..8)"}},
        {"no connector entry", manPage7(36, 0, {}), 0, 1, 12, {}},
        // A page without its phy count is refused; the list is still written.
        {"shorter than the count", manPage7(32, 0, {}), 0x4045, 1, 12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adapter["pages"] = json::array({c.page});
        std::memset(ctrl->pageLengthCache, 0, sizeof(ctrl->pageLengthCache));  // each page its own length
        LogCapture log;
        std::vector<uint8_t> list;
        EXPECT_EQ(pdList(&list), c.status);
        // The number of devices does not depend on the page, not even when the command returns an
        // error.
        ASSERT_EQ(get(list.data(), 4), 6u);
        // The first entry is its own enclosure: device id and enclosure device id are the same.
        EXPECT_EQ(rd16(list.data(), 8), rd16(list.data(), 10));
        EXPECT_EQ(list[8 + 4], c.enclIndex);
        EXPECT_EQ(list[8 + 5], c.slot);
        EXPECT_EQ(log.lines("GetPDListIT:  Error Invalid"), c.logged);
    }
}

TEST_F(ItDeviceCache, DeviceListWithoutDevicesOrManufacturingPage) {
    std::vector<uint8_t> list;
    // The cache has not been filled yet. That counts as success, but the buffer is left untouched,
    // so a caller cannot rely on a zero count being there.
    ASSERT_EQ(pdList(&list), 0u);
    EXPECT_EQ(list[0], 0xEE);  // nothing written
    adapter["pages"] = json::array();
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    // The list is still written; the page's status is the answer.
    EXPECT_EQ(pdList(&list), 0x4022u);
    EXPECT_EQ(get(list.data(), 4), 6u);
}

TEST_F(ItDeviceCache, DepartedDeviceIsKeptAndReturningOneLeavesTheRemovedList) {
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    json saved = adapter["topology"]["devices"][3];
    adapter["topology"]["devices"].erase(3);
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    EXPECT_EQ(ctrl->m_count, 5u);
    ASSERT_EQ(ctrl->m_pdRmvdCount, 1u);
    EXPECT_EQ(PdCacheOfSlot(0)->m_removed_pdInfo[0].sasAddr[0], 0x5000C50000000002ull);
    // The drive comes back at the end of the array, so it has to be recognised by what it is and
    // not by its position.
    adapter["topology"]["devices"].push_back(saved);
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    EXPECT_EQ(ctrl->m_count, 6u);
    EXPECT_EQ(ctrl->m_pdRmvdCount, 0u);
}

TEST_F(ItDeviceCache, RemovedListStartsOverPastItsBound) {
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    // Sets the count past the 256 entries the list is bounded at; the next refresh must bring it
    // back within the bound.
    ctrl->m_pdRmvdCount = 300;
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    EXPECT_LE(ctrl->m_pdRmvdCount, 256u);
}

TEST_F(ItDeviceCache, HostileTopologyIsCutAtTheCacheSize) {
    json devices = json::array();
    json enclosures = json::array();
    for (uint32_t e = 0; e < 3; ++e) enclosures.push_back(enclosure(e + 1, 0x500A000000000000ull + e, 0xF00 + e));
    // A hundred drives for each enclosure: drive 255, the last one kept, is in enclosure 3, slot
    // 55.
    for (uint32_t i = 0; i < 300; ++i)
        devices.push_back(disk(0x100 + i, "sas", 0x5000C50000100000ull + i, 1 + i / 100, i % 100));
    adapter["topology"] = {{"enclosures", enclosures}, {"devices", devices}};
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    EXPECT_EQ(ctrl->m_count, 256u);
    std::vector<uint8_t> list;
    ASSERT_EQ(pdList(&list), 0u);
    // 6176 bytes built, 6152 copied: the header and all 256 entries.
    EXPECT_EQ(get(list.data(), 0), 6176u);
    EXPECT_EQ(get(list.data(), 4), 256u);
    // The last entry starts at 8 + 24 * 255 = 6128 and ends exactly at the buffer's 6152 bytes.
    EXPECT_EQ(rd16(list.data(), 8 + 24 * 255), 255);
}

TEST_F(ItDeviceCache, DeviceWithoutEnclosureHandleEndsTheCollection) {
    // This is the first SAS drive, right after the enclosure's own device. It ends the SAS pass,
    // but the PCIe pass is separate and still adds the NVMe drive as entry 1.
    adapter["topology"]["devices"][2]["enclosure"] = 0;
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    // The enclosure's own device was collected before; nothing after; PCIe still collected.
    EXPECT_EQ(ctrl->m_count, 2u);
    EXPECT_EQ(entries()[1].devHandle, 0x20);
}

// The level a drive takes from its enclosure's flags: the chassis slot (0x20), the enclosure level,
// or the enclosure's own level byte (0x80); with 0x80 and 0x40 the page is asked again after a
// wait, and what it says then decides.
TEST_F(ItDeviceCache, EnclosureLevelByTheEnclosureFlags) {
    struct Row {
        const char* name;
        uint16_t flags;
        int flagsAfterWait;  // -1: the enclosure no longer answers
        uint8_t level, kind;
        size_t waits;
        const char* line;
    } rows[] = {
        {"chassis slot", 0x21, 0x21, 4, 2, 0, "AddPd: pSasEnclPg0->ChassisSlot = 0x4"},
        {"both levels, still so after the wait", 0xC1, 0xC1, 3, 0, 1, "AddPd: pSasEnclPg0->EnclosureLevel = 0x3"},
        {"both levels, own level after the wait", 0xC1, 0x81, 9, 0, 1, "AddPd: pSasEnclPg0->OEMRD = 0x9"},
        {"both levels, no answer after the wait", 0xC1, -1, 0, 0, 1,
         "AddPd: GetSasEnclosurePage0 failed returned rval: 16418"},
        {"own level", 0x81, 0x81, 9, 5, 0, "AddPd: 2 pSasEnclPg0->OEMRD = 0x9"},
        {"enclosure level, method 6", 0x06, 0x06, 3, 7, 0, "AddPd: 2 pSasEnclPg0->EnclosureLevel = 0x3"},
        {"enclosure level, method 2", 0x02, 0x02, 3, 0, 0, "AddPd: 2 pSasEnclPg0->EnclosureLevel = 0x3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        json shelf = enclosure(1, 0x500A0000000000F0ull, 0x0A);
        // Three different numbers, 3, 4 and 9, are given to the three possible sources, so the
        // level that ends up in the entry shows which one was used.
        shelf.update({{"flags", row.flags}, {"level", 3}, {"chassisSlot", 4}, {"oem", 9}});
        adapter["topology"] = {{"enclosures", json::array({shelf})},
                               {"devices", json::array({disk(0x0B, "sas", 0x5000C50000000001ull, 1, 0)})}};
        // The handler below takes a non-empty list as "the library has waited", so the waits of
        // the previous row must be gone before the refresh.
        fake.slept.clear();
        // What the enclosure says once the library has waited.
        fake.onIoctl = [this, &row](uint32_t request, uint8_t* r) {
            json& e = adapter["topology"]["enclosures"][0];
            // Renaming the enclosure's handle leaves the drive pointing at an enclosure that no
            // longer exists. The expected 16418 is 0x4022, the status a missing page also gives in
            // the device list test.
            if (!fake.slept.empty() && row.flagsAfterWait < 0) e["handle"] = 7;
            if (!fake.slept.empty() && row.flagsAfterWait >= 0) e["flags"] = row.flagsAfterWait;
            return request == kIoctlMpiCommand ? CarryMpiToIoc(adapter, r) : 0;
        };
        LogCapture log;
        ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
        ASSERT_EQ(ctrl->m_count, 1u);
        EXPECT_EQ(entries()[0].enclLevel, row.level);
        EXPECT_EQ(entries()[0].enclLevelKind, row.kind);
        // Built by count and value: one wait gives a list with a single 5000, and no waits an
        // empty list.
        EXPECT_EQ(fake.slept, std::vector<uint32_t>(row.waits, 5000));
        const std::vector<std::string> lines = log.lines("AddPd: ");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), row.line), 1) << row.line;
    }
}

TEST_F(ItDeviceCache, LocateSetsAndClearsTheSlotIdentifyBitKeepingTheOthers) {
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    // Slot 1 starts with another bit already set. Locate must merge its own bit into it, 0x1 |
    // 0x20000 = 0x20001, and stopping must bring back exactly 0x1.
    adapter["topology"]["enclosures"][0]["slotStatus"] = {{"1", 0x1}};
    ASSERT_EQ(locate(2, false), 0u);  // the SATA drive in slot 1
    EXPECT_EQ(slotStatus(1), 0x20001u);
    EXPECT_EQ(sepRequests(), 2u);  // read, then write
    ASSERT_EQ(locate(2, true), 0u);
    EXPECT_EQ(slotStatus(1), 0x1u);
    EXPECT_EQ(slotStatus(0), 0u);
}

TEST_F(ItDeviceCache, LocateRefusals) {
    // A drive in an enclosure without a management method, beside the managed one.
    json plain = enclosure(2, 0x500A0000000000E0ull, 0);
    plain["flags"] = 0;
    adapter["topology"]["enclosures"].push_back(plain);
    // Added SAS drives come before the NVMe drive in the cache, so this one gets id 5, the next
    // one id 6, and the NVMe drive moves to id 7.
    adapter["topology"]["devices"].push_back(disk(0x30, "sas", 0x5000C50000000007ull, 2, 0));
    // A slot the enclosure does not have.
    adapter["topology"]["devices"].push_back(disk(0x31, "sas", 0x5000C50000000008ull, 1, 40));
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    ASSERT_EQ(ctrl->m_count, 8u);
    // Requests sent while the cache was filled must not count as locate traffic.
    functions.clear();
    EXPECT_EQ(locate(5, false), kErrNotInEnclosure);
    EXPECT_EQ(sepRequests(), 0u);
    EXPECT_EQ(locate(200, false), kErrDeviceNotFound);
    EXPECT_EQ(sepRequests(), 0u);
    // Slot 40 of a 12-slot enclosure is turned down by the IOC, so the answer is its status 0x04
    // on top of the library's base. The two refusals above are decided before any enclosure
    // request is sent.
    EXPECT_EQ(locate(6, false), QX_IOC_STATUS_BASE + 0x04u);
    EXPECT_FALSE(adapter["topology"]["enclosures"][0].contains("slotStatus"));
}

TEST_F(ItDeviceCache, DriveInformationByInterface) {
    // Indexes here are positions in the topology, one above the device id: devices[3] is the SATA
    // drive, id 2, and devices[2] the SAS drive, id 1.
    json& devices = adapter["topology"]["devices"];
    devices[3]["media"] = "ssd";
    devices[2]["blockSize"] = 4160;
    devices[2]["blocks"] = 1000;
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    struct Case {
        uint16_t id;
        uint8_t interfaceNibble, interfaceType, media;
        // The number of the last block, not the number of blocks: 1000 blocks give 999.
        uint64_t size;
        uint16_t blockLength;
        // The tape's word lacks 0x800, the bit for locate: 0x2800 - 0x800 = 0x2000.
        uint32_t allowed;
    } cases[] = {
        {1, 2, 2, 0, 999, 4160, 0x2800},           // SAS, 4160-byte sectors
        {2, 3, 3, 1, 1953525167ull, 512, 0x2800},  // SATA solid state
        {3, 2, 2, 0, 1953525167ull, 512, 0x2800},  // dual-port SAS
        {4, 2, 2, 0xFF, 0, 0, 0x2000},             // tape: no sizes, no locate
        {5, 5, 5, 0, 1953525167ull, 512, 0x2800},  // NVMe
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        uint8_t r[kPdInfoSize];
        ASSERT_EQ(pdInfo(c.id, r), 0u);
        EXPECT_EQ(rd16(r, 0), c.id);
        EXPECT_EQ(r[189] >> 4, c.interfaceNibble);
        EXPECT_EQ(r[401], c.interfaceType);
        EXPECT_EQ(r[370], c.media);
        EXPECT_EQ(get64(r, 248), c.size);
        EXPECT_EQ(rd16(r, 404), c.blockLength);
        EXPECT_EQ(rd32(r, 360), c.allowed);
        EXPECT_EQ(rd16(r, 256), 0);
        EXPECT_EQ(rd16(r, 184), 64);
    }
    // The NVMe drive and the tape are asked again for fields that differ by kind of device and
    // have no column in the table.
    uint8_t r[kPdInfoSize];
    ASSERT_EQ(pdInfo(5, r), 0u);
    EXPECT_EQ(r[406], 0x33);
    EXPECT_EQ(r[187], 130);
    EXPECT_EQ(r[167], 131);
    ASSERT_EQ(pdInfo(4, r), 0u);
    EXPECT_EQ(r[165], 1);
}

TEST_F(ItDeviceCache, DriveInformationRefusals) {
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    uint8_t r[kPdInfoSize];
    EXPECT_EQ(pdInfo(1, r, 511), QX_ERR_INCORRECT_DATA_SIZE);
    EXPECT_EQ(pdInfo(77, r), kErrDeviceNotFound);
    // The enclosure's own device has no allowed operations.
    QxLibCmdParam p;
    // The cleared parameters also select device id 0, the enclosure's own device.
    std::memset(&p, 0, sizeof(p));
    p.ctrlId = kCtrl;
    // Starts as all ones so that the 0 expected below proves the word is cleared even though the
    // call fails.
    uint32_t word = 0xFFFFFFFF;
    p.dataSize = 4;
    p.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&word));
    EXPECT_EQ(GetPDAllowedOperation(&p), QX_ERR_INVALID_PARAMETER);
    EXPECT_EQ(word, 0u);
    wr16(p.cmdParam_1b, 0, 1);
    EXPECT_EQ(GetPDAllowedOperation(&p), 0u);
    EXPECT_EQ(word, 0x2800u);
}

TEST_F(ItDeviceCache, CapacityUnknownToBothReadsIsReadOnce) {
    // READ CAPACITY (16) refused, READ CAPACITY (10) answering all ones.
    adapter["topology"]["devices"][3]["readCap16Fails"] = 1;
    // More blocks than 32 bits can count, so the 10-byte command can only answer 0xFFFFFFFF, which
    // means that the capacity does not fit.
    adapter["topology"]["devices"][3]["blocks"] = 0x200000000ull;
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    uint8_t r[kPdInfoSize];
    ASSERT_EQ(pdInfo(2, r), 0u);
    EXPECT_EQ(get64(r, 248), 0u);
    EXPECT_EQ(rd16(r, 184), 1);
    // 0x25 is READ CAPACITY (10) and 0x9E the opcode that carries the 16-byte form. After the
    // second query each count is still 1: the failed result is remembered and the drive is not
    // asked again.
    EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), 0x25), 1);
    ASSERT_EQ(pdInfo(2, r), 0u);
    EXPECT_EQ(rd16(r, 184), 64);
    EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), 0x25), 1);
    EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), 0x9E), 1);
}

TEST_F(ItDeviceCache, SizeAddsTheLogicalUnitsOfASasDevice) {
    adapter["topology"]["devices"][2]["luns"] = json::array({0, 1});
    adapter["topology"]["devices"][2]["blocks"] = 1001;
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    uint8_t r[kPdInfoSize];
    ASSERT_EQ(pdInfo(1, r), 0u);
    // Each of the two units ends at block 1000, and the drive's size is their sum.
    EXPECT_EQ(get64(r, 248), 2000u);
    // A list longer than the room for it is cut, not overrun.
    json luns = json::array();
    // With 2 blocks each unit adds exactly 1, so the size below is the number of units the library
    // took from the list: 255 of the 300.
    for (int i = 0; i < 300; ++i) luns.push_back(i % 256);
    adapter["topology"]["devices"][2]["luns"] = luns;
    adapter["topology"]["devices"][2]["blocks"] = 2;
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    ASSERT_EQ(pdInfo(1, r), 0u);
    // Reached only through the refresh above, since the sizes read earlier belong to the cached
    // entry.
    EXPECT_EQ(get64(r, 248), 255u);
}

}  // namespace

// Enclosure lists (command 1.5) over an enclosure with SES elements, reached through the
// expander on connector "C1" (receptacle 2).
namespace {

// Adds what the enclosure lists report to the mixed topology. The connector is found in steps: the
// enclosure's device has the expander 0x09 as its parent, the expander names connector "C1", and
// the connector page ties that name to receptacle 2. The name is padded with blanks to four
// characters. The page is 36 + 2 * 28 = 92 bytes, so its second entry starts at 64.
json sesEnclosureAdapter() {
    json a = mixedAdapter();
    std::vector<uint8_t> p(36 + 28 * 2, 0);
    p[0] = 1;
    p[3] = static_cast<uint8_t>(p.size() / 4);
    p[32] = 2;
    std::memcpy(&p[36 + 4], "C0", 2);
    p[36 + 21] = 1;
    std::memcpy(&p[64 + 4], "C1", 2);
    p[64 + 21] = 2;
    a["pages"] =
        json::array({{{"type", 9}, {"number", 7}, {"address", 0}, {"current", simcore::toHex(p.data(), p.size())}}});
    json& e = a["topology"]["enclosures"][0];
    e["powerSupplies"] = 2;
    e["fans"] = 3;
    e["temperatureSensors"] = 3;
    e["alarms"] = 1;
    e["sims"] = 2;
    e["level"] = 1;
    a["topology"]["devices"][0]["connector"] = "C1  ";
    a["topology"]["devices"][1]["parent"] = 0x09;
    return a;
}

uint32_t enclList(std::vector<uint8_t>* out, uint32_t size, bool extended) {
    out->assign(size, 0xEE);
    QxLibCmdParam p = makeLibPacket(1, 5, kCtrl, out->data(), size);
    // The first parameter byte chooses between the fixed-size basic list and the extended list of
    // variable length.
    p.cmdParam_1b[0] = extended ? 1 : 0;
    return GetEnclList(&p);
}

}  // namespace

TEST_F(ItDeviceCache, BasicEnclosureListCarriesCountsConnectorAndSlotTable) {
    adapter = sesEnclosureAdapter();
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    std::vector<uint8_t> list;
    ASSERT_EQ(enclList(&list, kEnclListSize, false), 0u);
    ASSERT_EQ(get(list.data(), 0), 1u);
    const uint8_t* e = list.data() + 8;
    EXPECT_EQ(rd16(e, 0), 0);
    // Bytes 3 to 15 of the entry, starting with 12 slots, 2 power supplies, 3 fans, 3 temperature
    // sensors, 1 alarm and 2 SIMs. The last two are the first slot number, 0, and the number of
    // drives placed, 5.
    const uint8_t expected[] = {12, 2, 3, 3, 1, 2, 0, 2, 0, 1, 1, 0, 5};
    EXPECT_EQ(std::vector<uint8_t>(e + 3, e + 16), std::vector<uint8_t>(expected, expected + sizeof(expected)));
    // Devices by slot: the dual-port drive once; the tape is in slot 3.
    for (uint16_t s = 0; s < 64; ++s) EXPECT_EQ(rd16(e, 16 + 2 * s), s < 5 ? s + 1 : 0xFFFF) << s;
    // An entry takes 16 + 2 * 64 = 144 bytes; the rest of the list must be zeroed.
    EXPECT_EQ(std::count(list.begin() + 8 + 144, list.end(), 0), static_cast<long>(kEnclListSize - 8 - 144));
}

TEST_F(ItDeviceCache, ExtendedEnclosureListIsSizedByAFirstShortRequest) {
    adapter = sesEnclosureAdapter();
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    std::vector<uint8_t> list;
    // Forty bytes are too few for the 62-byte list, yet the call succeeds and gives the size
    // needed, so a caller can ask again with enough room.
    ASSERT_EQ(enclList(&list, 40, true), 0u);
    // An 8-byte head, 30 fixed bytes for the enclosure and one word for each of its 12 slots: 62.
    const uint32_t total = 8 + 30 + 2 * 12;
    EXPECT_EQ(get(list.data(), 0), total);
    EXPECT_EQ(get(list.data(), 4), 1u);
    ASSERT_EQ(enclList(&list, 100, true), 0u);
    // The buffer is larger than the list; the byte right after the list must stay as it was.
    EXPECT_EQ(list[total], 0xEE);
    const uint8_t* e = list.data() + 8;
    EXPECT_EQ(get(e, 0), 30u + 24);
    EXPECT_EQ(rd16(e, 6), 0);
    EXPECT_EQ(rd16(e, 8), 12);
    const uint8_t expected[] = {2, 3, 3, 1, 2, 0, 2, 0, 1, 1, 1};
    EXPECT_EQ(std::vector<uint8_t>(e + 11, e + 22), std::vector<uint8_t>(expected, expected + sizeof(expected)));
    EXPECT_EQ(rd16(e, 28), 5);
    for (uint16_t s = 0; s < 12; ++s) EXPECT_EQ(rd16(e, 30 + 2 * s), s < 5 ? s + 1 : 0xFFFF) << s;
}

TEST_F(ItDeviceCache, EnclosureListsWithoutEnclosures) {
    adapter["topology"]["devices"] = json::array({disk(0x0B, "sas", 0x5000C50000000001ull, 0, 0)});
    adapter["topology"]["devices"][0].erase("enclosure");
    // No enclosure has handle 2. Enclosure 1 is still in the topology, but none of the devices
    // belongs to it, so both lists come out empty.
    adapter["topology"]["devices"][0]["enclosure"] = 2;
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    std::vector<uint8_t> list;
    ASSERT_EQ(enclList(&list, kEnclListSize, false), 0u);
    EXPECT_EQ(std::count(list.begin(), list.end(), 0), static_cast<long>(kEnclListSize));
    ASSERT_EQ(enclList(&list, 100, true), 0u);
    std::vector<uint8_t> empty(40, 0);
    // An empty extended list is 40 bytes long: its own size in the first word and zeros after it,
    // the count of enclosures among them.
    empty[0] = 40;
    EXPECT_EQ(std::vector<uint8_t>(list.begin(), list.begin() + 40), empty);
    EXPECT_EQ(list[40], 0xEE);
}

TEST_F(ItDeviceCache, EnclosureListRefusals) {
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    std::vector<uint8_t> list;
    EXPECT_EQ(enclList(&list, kEnclListSize - 1, false), 0x800Cu);
    // 40 bytes is the least the extended list accepts, enough for a caller to learn the real size.
    EXPECT_EQ(enclList(&list, 39, true), 0x800Cu);
    QxLibCmdParam p = makeLibPacket(1, 5, kCtrl, nullptr, kEnclListSize);
    EXPECT_EQ(GetEnclList(&p), 0x800Bu);
    // An enclosure without slots gives the extended list no size.
    adapter["topology"]["enclosures"][0]["numSlots"] = 0;
    // The cache is not refreshed after the change, so the slot count is asked of the enclosure at
    // the time of the call.
    EXPECT_EQ(enclList(&list, 100, true), 0x8042u);
}

TEST_F(ItDeviceCache, SlotNumbersFromTheAdditionalElementStatus) {
    adapter = sesEnclosureAdapter();
    json& e = adapter["topology"]["enclosures"][0];
    e["additionalStatus"] = true;
    e["aesSlots"] = json::array();
    // Twelve elements report slot numbers 4 to 15, so the first slot becomes 4 and the count stays
    // 12.
    for (int s = 4; s < 16; ++s) e["aesSlots"].push_back(s);
    // Drives in slots 4 and 5; one below the first slot.
    json& devices = adapter["topology"]["devices"];
    devices[2]["slot"] = 4;
    devices[3]["slot"] = 5;
    devices[7]["slot"] = 6;
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    uint8_t has = 0;
    uint16_t first = 0;
    EXPECT_EQ(GetEnclSlotCount(kCtrl, 0, nullptr, &has, &first, nullptr, 0, nullptr), 12);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(first, 4);
    std::vector<uint8_t> list;
    ASSERT_EQ(enclList(&list, kEnclListSize, false), 0u);
    const uint8_t* b = list.data() + 8;
    EXPECT_EQ(b[14], 4);
    // A word's place is the slot minus the first slot: slots 4, 5 and 6 fill words 0, 1 and 2,
    // with the SAS, SATA and NVMe drives.
    EXPECT_EQ(rd16(b, 16), 1);
    EXPECT_EQ(rd16(b, 18), 2);
    EXPECT_EQ(rd16(b, 20), 5);
    // Slots 2 and 3 lie below the first slot: their devices are not placed.
    EXPECT_EQ(b[15], 3);
    ASSERT_EQ(enclList(&list, 200, true), 0u);
    const uint8_t* x = list.data() + 8;
    EXPECT_EQ(rd16(x, 26), 4);
    // The slot map lists the drives of the occupied slots it reports.
    EXPECT_EQ(rd16(x, 30), 1);
    EXPECT_EQ(rd16(x, 32), 2);
    EXPECT_EQ(rd16(x, 34), 5);
    EXPECT_EQ(rd16(x, 28), 3);
}

TEST_F(ItDeviceCache, HostileEnclosuresAreCutAtTheListsBounds) {
    json devices = json::array();
    json enclosures = json::array();
    // 33 enclosures, the first with 70 slots and drives in slots 0 and 68.
    for (uint32_t k = 0; k < 33; ++k) {
        json e = enclosure(k + 1, 0x500A000000000000ull + k, 0x200 + k);
        e["numSlots"] = k == 0 ? 70 : 2;
        enclosures.push_back(e);
        // The 33 enclosure devices take ids 0 to 32, so the two drives added after the loop get
        // ids 33 and 34.
        devices.push_back(disk(0x200 + k, "sep", 0x500A0000000F0000ull + k, k + 1, k == 0 ? 70 : 2));
    }
    devices.push_back(disk(0x300, "sas", 0x5000C50000200000ull, 1, 0));
    devices.push_back(disk(0x301, "sas", 0x5000C50000200001ull, 1, 68));
    adapter["topology"] = {{"enclosures", enclosures}, {"devices", devices}};
    ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
    std::vector<uint8_t> list;
    ASSERT_EQ(enclList(&list, kEnclListSize, false), 0u);
    // The basic list stops at 32 enclosures and 64 slots for each. The drive in slot 68 is then
    // not placed, so byte 15 counts one drive instead of two.
    EXPECT_EQ(get(list.data(), 0), 32u);
    const uint8_t* e = list.data() + 8;
    EXPECT_EQ(e[3], 64);
    EXPECT_EQ(e[15], 1);
    EXPECT_EQ(rd16(e, 16), 33);
    // The next entry starts right after the 64 slot words.
    EXPECT_EQ(rd16(e + 144, 0), 1);
    // The extended list keeps every enclosure and all 70 slots.
    ASSERT_EQ(enclList(&list, 40, true), 0u);
    const uint32_t total = get(list.data(), 0);
    // The first enclosure takes 30 + 2 * 70 = 170 bytes and each of the other 32 takes 34, which
    // with the head makes 1266.
    EXPECT_EQ(total, 8u + 30 + 140 + 32 * (30 + 4));
    ASSERT_EQ(enclList(&list, total, true), 0u);
    EXPECT_EQ(get(list.data(), 4), 33u);
    // The word of slot 68 is at 8 + 30 + 136 = 174 and holds id 34, the drive the basic list left
    // out.
    EXPECT_EQ(rd16(list.data(), 8 + 30 + 2 * 68), 34);
}

namespace {

TEST_F(ItDeviceCache, SlotCountByEnclosureManagementMethod) {
    // The SES configuration lists 10 array device slots; the enclosure page says 12.
    const struct {
        uint32_t method;
        uint16_t slots;
        // Opcode 0x1C, RECEIVE DIAGNOSTIC RESULTS, shows whether the enclosure itself was asked.
        // Method 1 asks it but still reports the page's 12 slots; only method 4 takes the 10 from
        // the SES configuration.
        bool sesTraffic;
    } cases[] = {{0, 12, false}, {2, 12, false}, {3, 12, false}, {5, 12, false}, {1, 12, true}, {4, 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        adapter = mixedAdapter();
        adapter["topology"]["enclosures"][0]["slots"] = 10;
        ASSERT_EQ(UpdateCtrlCache(ctrl), 0u);
        // The method is changed after the refresh, so the cache is built the same way in each case
        // and the slot count must follow the enclosure's present flags.
        adapter["topology"]["enclosures"][0]["flags"] = c.method;
        // Forgets the commands sent during the refresh, which would otherwise be taken for the
        // slot count's own.
        opcodes.clear();
        // Both outputs start with values other than the expected 0 and 0xFFFF, so the call has to
        // write them even when it finds no slot numbers.
        uint8_t has = 1;
        uint16_t first = 0;
        EXPECT_EQ(GetEnclSlotCount(kCtrl, 0, nullptr, &has, &first, nullptr, 0, nullptr), c.slots);
        EXPECT_EQ(has, 0);
        EXPECT_EQ(first, 0xFFFF);
        EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), 0x1C) != 0, c.sesTraffic);
    }
}

}  // namespace
