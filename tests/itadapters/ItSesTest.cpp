// Enclosure services of the IT library over the simulated enclosure: the configuration, status and
// extended status records, thresholds, shutdown, the slot count, snapshots and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "itadapters/IocFixture.h"
#include "itadapters/IocRoute.h"
#include "itadapters/SesFixture.h"
#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItEnclosureFault.h"
#include "libs/quarrix_it/ItEventMap.h"
#include "libs/quarrix_it/ItEvents.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItSes.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "platform/iocsim/Ioc.h"

using namespace qxit;
using json = nlohmann::json;

namespace {

// Runs the enclosure handlers and checks both their records and the SCSI commands they caused. A
// test calls cache() to build the device cache and get the enclosure's id, may change the
// simulated elements through ses(), then builds a request with packet() and calls a handler. The
// hook set in SetUp() notes the commands in `cdbs`, where sent() counts reads (0x1C) and writes
// (0x1D). Unless a test changes them, the elements are 12 slots, 2 power supplies, 3 fans, 3
// sensors, 1 alarm and 2 electronics, and the offsets below follow from those counts.
const uint32_t kCtrl = 0x05000000;

using sesfixture::device;
using sesfixture::sesAdapter;
using sesfixture::types;

class ItSes : public iocfixture::IocFixture {
protected:
    void SetUp() override {
        adapter = sesAdapter();
        IocFixture::SetUp();
        fake.onIoctl = [this](uint32_t request, uint8_t* r) {
            if (request != kIoctlMpiCommand) return 0;
            return CarryMpiToIoc(adapter, r, [this](const iocsim::Exchange& x) {
                // Function 0 is a SCSI IO request, whose CDB starts at offset 64 of the frame; the
                // opcode is its first byte.
                if (x.frame[3] == 0x00) cdbs.push_back(std::vector<uint8_t>(x.frame + 64, x.frame + 67));
            });
        };
    }

    // Builds the cache; the enclosure's own device id.
    uint16_t cache() {
        EXPECT_EQ(UpdateCtrlCache(ctrl), 0u);
        QX_IT_PD_INFO_S* e = FindPdByTarget(ctrl, 0x0A);
        // ASSERT cannot be used in a function that returns a value, so a missing enclosure is
        // reported here and yields 0xFFFF below.
        EXPECT_NE(e, nullptr);
        // Drops the commands sent while the cache was built, so that sent() counts the test's own.
        cdbs.clear();
        return e != nullptr ? e->deviceId : 0xFFFF;
    }

    // The packet points into `data`, so the vector must outlive it and must not be resized before
    // the call. Size 0 gives a null data pointer.
    QxLibCmdParam packet(uint16_t deviceId, std::vector<uint8_t>* data, uint32_t size) {
        data->assign(size, 0xEE);
        QxLibCmdParam p;
        std::memset(&p, 0, sizeof(p));
        p.ctrlId = kCtrl;
        wr16(p.cmdParam_1b, 0, deviceId);
        p.dataSize = size;
        p.pData = size != 0 ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data->data())) : 0;
        return p;
    }

    size_t sent(uint8_t opcode) {
        return std::count_if(cdbs.begin(), cdbs.end(),
                             [opcode](const std::vector<uint8_t>& c) { return c[0] == opcode; });
    }

    // Creates the settings when they are absent. The reference points into `adapter`, so fetch it
    // anew after the adapter changes.
    json& ses() {
        json& e = adapter["topology"]["enclosures"][0];
        if (!e.contains("ses")) e["ses"] = json::object();
        return e["ses"];
    }

    std::vector<std::vector<uint8_t>> cdbs;
};

TEST_F(ItSes, StatusTellsTheSizeFirstAndThenFillsEveryEntry) {
    uint16_t encl = cache();
    ses()["types"] = types(23, json::array({0x01000000u, 0x02000000u}));
    std::vector<uint8_t> data;
    // 28 bytes hold just the seven header words. The call still succeeds and puts the size of the
    // full record in dataSize: 28 + 8 * 23 = 212.
    QxLibCmdParam p = packet(encl, &data, 28);
    ASSERT_EQ(GetEnclStatus(&p), 0u);
    // 12 slots, 2 power supplies, 3 fans, 3 sensors, 1 alarm, 2 electronics: 23 entries.
    EXPECT_EQ(p.dataSize, 212u);
    const uint32_t header[7] = {212, 12, 2, 3, 3, 1, 2};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rd32(data.data(), 4 * i), header[i]) << i;
    EXPECT_EQ(sent(0x1C), 1u);

    p = packet(encl, &data, 212);
    ASSERT_EQ(GetEnclStatus(&p), 0u);
    EXPECT_EQ(p.dataSize, 212u);
    // Each entry takes 8 bytes, with the status code as a word at offset 4. The code comes from
    // the top byte of the element's status: 0x02000000 gives 2.
    auto code = [&](int entry) { return rd32(data.data(), 28 + 8 * entry + 4); };
    for (int i = 0; i < 12; ++i) EXPECT_EQ(code(i), 1u) << i;
    EXPECT_EQ(code(12), 1u);
    EXPECT_EQ(code(14), 1u);
    EXPECT_EQ(code(15), 2u) << "the critical fan";
    // The sensors are entries 17 to 19, so this is the second one.
    EXPECT_EQ(data[28 + 8 * 18 + 2], 45) << "a sensor's temperature byte";
    EXPECT_EQ(code(22), 1u);
}

TEST_F(ItSes, ConfigurationRecordIsTheHeaderOrTheWholePage) {
    uint16_t encl = cache();
    std::vector<uint8_t> data;
    QxLibCmdParam p = packet(encl, &data, 100);
    ASSERT_EQ(GetEnclConfig(&p), 0u);
    EXPECT_EQ(rd32(data.data(), 4), 0u) << "vendor length";
    EXPECT_EQ(rd32(data.data(), 8), 24u) << "six type headers";
    EXPECT_EQ(data[16], 0xEE) << "the page stays out of a short buffer";

    p = packet(encl, &data, 2048);
    ASSERT_EQ(GetEnclConfig(&p), 0u);
    EXPECT_EQ(data[16], 1);
    // The page begins at 16, and its first type header follows an 8-byte page header and a 40-byte
    // enclosure descriptor: 16 + 48 = 64.
    EXPECT_EQ(data[64], 23) << "the first header: array device slots";
    EXPECT_EQ(data[65], 12);
    EXPECT_EQ(SESEnclGetElemOffset(data.data(), 23, 0), 12);
    // Offsets count within the status page: 8 header bytes, then an overall word before the
    // elements of each type. Ahead of the second supply lie 13 slot words, the supplies' overall
    // word and the first supply: 8 + 4 * 15 = 68.
    EXPECT_EQ(SESEnclGetElemOffset(data.data(), 2, 1), 4 * (1 + 12 + 1 + 3));
    EXPECT_EQ(SESEnclGetElemOffset(data.data(), 18, 0), 0) << "no voltage sensors";
}

TEST_F(ItSes, ExtendedStatusCountsArraySlotsButLeavesTheirEntries) {
    uint16_t encl = cache();
    std::vector<uint8_t> data;
    QxLibCmdParam p = packet(encl, &data, 4096);
    ASSERT_EQ(GetEnclStatusEx(&p), 0u);
    EXPECT_EQ(p.dataSize, 132u + 8 * 23);
    // The count of a type is the byte at 5 + type: type 1 at 6, type 2 at 7, type 23 at 28.
    EXPECT_EQ(data[6], 0) << "no device slots";
    EXPECT_EQ(data[28], 12) << "array device slots";
    EXPECT_EQ(data[7], 2);
    // Power supplies take the first entries; the slots' entries at the end stay unwritten.
    EXPECT_EQ(rd32(data.data(), 132 + 4), 1u);
    // The other types fill 2 + 3 + 3 + 1 + 2 = 11 entries, 0 to 10, so entry 11 is the first one
    // reserved for a slot.
    EXPECT_EQ(rd32(data.data(), 132 + 8 * 11), 0xEEEEEEEEu) << "not written";
}

TEST_F(ItSes, ExtendedStatusFillsDeviceSlotsFirst) {
    ses()["types"] = types(1, json::array({0x01000000u, 0x04000000u}));
    ses()["types"].push_back({{"type", 18}, {"count", 1}, {"status", json::array({0x01000123u})}});
    uint16_t encl = cache();
    std::vector<uint8_t> data;
    QxLibCmdParam p = packet(encl, &data, 4096);
    ASSERT_EQ(GetEnclStatusEx(&p), 0u);
    EXPECT_EQ(data[6], 12);
    EXPECT_EQ(rd32(data.data(), 132 + 4), 1u) << "the first slot";
    EXPECT_EQ(rd32(data.data(), 132 + 8 * 12 + 4), 1u) << "the first power supply";
    // Slots of type 1 take entries 0 to 11 and the supplies 12 and 13, so the fans start at 14.
    EXPECT_EQ(rd32(data.data(), 132 + 8 * 15 + 4), 4u) << "the second fan";
    // The voltage sensor after every lower type, its big-endian voltage in host order.
    EXPECT_EQ(data[5 + 18], 1);
    EXPECT_EQ(rd16(data.data(), 132 + 8 * 23 + 2), 0x0123);
}

// A warning must lie strictly inside the critical values, here 90 and 20. Those have to be read
// first, hence two reads even for a refused warning, while a wrong element type is refused without
// any.
TEST_F(ItSes, ThresholdsAreCheckedBeforeAnythingIsSent) {
    uint16_t encl = cache();
    struct Case {
        uint8_t type, highWarning, lowWarning;
        uint32_t status;
        size_t reads, writes;
    } cases[] = {
        {3, 70, 30, 0x8019, 0, 0},  // only temperature sensors
        {4, 90, 30, 0x8019, 2, 0},  // high warning at the high critical value
        {4, 70, 20, 0x8019, 2, 0},  // low warning at the low critical value
        {4, 70, 30, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highWarning);
        cdbs.clear();
        std::vector<uint8_t> data;
        QxLibCmdParam p = packet(encl, &data, 32);
        p.cmdParam_1b[8] = c.type;
        data[0] = c.highWarning;
        data[1] = c.lowWarning;
        EXPECT_EQ(SetEnclElement(&p), c.status);
        EXPECT_EQ(sent(0x1C), c.reads);
        EXPECT_EQ(sent(0x1D), c.writes);
    }
    // The overall threshold of the sensors: critical values kept, the new warnings between them.
    EXPECT_EQ(ses()["thresholds"]["4.overall"], 0x5A461E14u);
}

TEST_F(ItSes, ShutdownTurnsThePowerSuppliesOff) {
    uint16_t encl = cache();
    std::vector<uint8_t> data;
    QxLibCmdParam p = packet(encl, &data, 0);
    ASSERT_EQ(ShutdownEncl(&p), 0u);
    // Index 1 of the types is the power supplies. The top byte stays 1, so a supply that is off
    // shows in the 0x10 bit and not in its status code.
    EXPECT_EQ(ses()["types"][1]["status"], json::array({0x01000010, 0x01000010}));
    std::vector<uint8_t> status;
    QxLibCmdParam s = packet(encl, &status, 212);
    ASSERT_EQ(GetEnclStatus(&s), 0u);
    EXPECT_EQ(status[28 + 8 * 12 + 3], 0x10) << "off";

    // The settings list two supplies by now, so they are removed for the count of 0 to take
    // effect.
    adapter["topology"]["enclosures"][0].erase("ses");
    adapter["topology"]["enclosures"][0]["powerSupplies"] = 0;
    cdbs.clear();
    EXPECT_EQ(ShutdownEncl(&p), 0x8019u);
    EXPECT_EQ(sent(0x1D), 0u);
}

TEST_F(ItSes, ShutdownSendsTheGenerationItRead) {
    uint16_t encl = cache();
    std::vector<uint8_t> data;
    QxLibCmdParam p = packet(encl, &data, 0);
    // Set after the cache was built, so shutdown has to read the current generation for its page
    // to be accepted.
    ses()["generation"] = 7;
    EXPECT_EQ(ShutdownEncl(&p), 0u);
    EXPECT_EQ(ses()["types"][1]["status"][0], 0x01000010u);
    // A page of another generation is refused.
    std::vector<uint8_t> page(8 + 4 * (6 + 23), 0);
    page[0] = 2;
    // The page has 8 + 4 * 29 = 124 bytes and its length leaves out the first 4, giving 120, which
    // fits the low byte. The generation in bytes 4 to 7 stays 0 against the enclosure's 7.
    page[3] = static_cast<uint8_t>(page.size() - 4);
    EXPECT_EQ(SetEnclosurePages(kCtrl, encl, static_cast<uint32_t>(page.size()), page.data()), QX_IOC_STATUS_BASE + 2);
}

TEST_F(ItSes, SlotCountFromTheAdditionalElementStatus) {
    uint16_t encl = cache();
    // Room for 8 header bytes and 256 entries of 24; the count at offset 4 makes three of them
    // valid.
    std::vector<uint8_t> list(6152, 0);
    wr32(list.data(), 4, 3);
    const uint16_t ids[3][2] = {{1, 4}, {2, 5}, {3, 9}};
    for (int i = 0; i < 3; ++i) {
        uint8_t* e = list.data() + 8 + 24 * i;
        wr16(e, 0, ids[i][0]);
        wr16(e, 2, encl);
        e[5] = static_cast<uint8_t>(ids[i][1]);
    }
    // Starts as neither 0 nor 1, so the 1 expected below must have been written.
    uint8_t has = 9;
    uint16_t first = 0;
    uint16_t found[12];
    std::fill(found, found + 12, 0xFFFF);
    EXPECT_EQ(GetEnclSlotCount(kCtrl, encl, nullptr, &has, &first, found, 12, list.data()), 12u);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(found[0], 1);
    EXPECT_EQ(found[1], 2);
    EXPECT_EQ(found[2], 3);
    EXPECT_EQ(found[3], 0xFFFF);
    // Room for one id only.
    std::fill(found, found + 12, 0xFFFF);
    // The limit bounds the ids stored, while the returned slot count stays 12.
    EXPECT_EQ(GetEnclSlotCount(kCtrl, encl, nullptr, &has, &first, found, 1, list.data()), 12u);
    EXPECT_EQ(found[1], 0xFFFF);
}

TEST_F(ItSes, RefusalsBeforeAnyEnclosureTraffic) {
    uint16_t encl = cache();
    // A drive is in the cache without being an enclosure, while the id 0x77 below is not found at
    // all; the two get different statuses.
    uint16_t drive = FindPdByTarget(ctrl, 0x0B)->deviceId;
    struct Case {
        const char* name;
        uint32_t (*handler)(QxLibCmdParam*);
        uint16_t device;
        uint32_t size;
        uint32_t status;
    } cases[] = {
        {"config short", GetEnclConfig, encl, 15, 0x800C},        {"status short", GetEnclStatus, encl, 27, 0x800C},
        {"status ex short", GetEnclStatusEx, encl, 131, 0x800C},  {"set short", SetEnclElement, encl, 31, 0x800C},
        {"config no data", GetEnclConfig, encl, 0, 0x800B},       {"set no data", SetEnclElement, encl, 0, 0x800B},
        {"not an enclosure", GetEnclConfig, drive, 2048, 0x800E}, {"unknown device", GetEnclStatus, 0x77, 212, 0x820C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data;
        QxLibCmdParam p = packet(c.device, &data, c.size);
        // packet() passed a null pointer for size 0. The large dataSize rules out the size as the
        // reason, so the missing pointer is what gets refused.
        if (c.size == 0) p.dataSize = 2048;
        EXPECT_EQ(c.handler(&p), c.status);
    }
    EXPECT_EQ(sent(0x1C) + sent(0x1D), 0u);
}

TEST_F(ItSes, SnapshotsTakenAtDiscoveryHaveThirtyTwoPlaces) {
    uint16_t encl = cache();
    InitEnclSnapshots(kCtrl);
    const uint8_t* s = EnclSnapshot(0, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(rd32(s, 0), 132u + 8 * 23);
    EXPECT_EQ(s[28], 12);
    // Places run from 0 to 31, so 32 is the first one refused.
    EXPECT_EQ(initEnclosureStatus(kCtrl, encl, 32), 0x8019u);
    EXPECT_EQ(EnclSnapshot(0, 32), nullptr);
    // A failed read leaves an all-zero snapshot.
    EXPECT_NE(initEnclosureStatus(kCtrl, FindPdByTarget(ctrl, 0x0B)->deviceId, 3), 0u);
    ASSERT_NE(EnclSnapshot(0, 3), nullptr);
    EXPECT_EQ(rd32(EnclSnapshot(0, 3), 0), 0u);
}

TEST_F(ItSes, TheFaultCheckSeesAFanFailAgainstTheDiscoverySnapshot) {
    ses()["types"] = types(23);
    uint16_t encl = cache();
    InitEnclSnapshots(kCtrl);
    // This must follow the snapshot, or there would be no difference to find. The second fan's
    // status code is still 1; the fail bit 0x40 alone marks it.
    ses()["types"][2]["status"] = json::array({0x01000000u, 0x01000040u});
    // Clears earlier events from the count, so that event 0 below is the one this check raised.
    gQXEventCount[0] = 0;
    ASSERT_EQ(getEnclosureFault(kCtrl, encl, 1), 0u);
    ASSERT_EQ(gQXEventCount[0], 1u);
    EXPECT_EQ(rd32(LibraryEvents(0)[0], kEvtCode), 168u) << "fan failed";
}

}  // namespace
