// The IR3 library's firmware event log over the simulated driver: log entries become event records
// with the catalogue's texts, the wanted entries within the caller's buffer and filter, the
// sequence numbers of the log, and clearing it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "firmware/FwClock.h"
#include "ir3/Ir3SimDriver.h"
#include "ir3/Ir3TestHost.h"
#include "itadapters/ScopedZone.h"
#include "libs/quarrix_ir3/Ir3AenRegistration.h"
#include "libs/quarrix_ir3/Ir3EventLog.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "platform/iocsim/Driver.h"
#include "platform/iocsim/Events.h"
#include "platform/simcore/StateFile.h"
#include "quarrix_ir3/QuarrixIr3.h"
#include "qxcore/QxSeqQueue.h"

using namespace qxir3;
using json = nlohmann::json;
using iocsim::Driver;

namespace {

const uint32_t kA = 0x04000000, kB = kA + 1, kC = kA + 2, kD = kA + 3, kE = kA + 4, kF = kA + 5, kG = kA + 6;
const int64_t kTo2000 = 946684800;

// Noon UTC of a date, in seconds since 2000-01-01.
int64_t noonUtc(int64_t y, unsigned m, unsigned d) { return fwclock::daysSince2000(y, m, d) * 86400 + 43200; }
const uint16_t kMaxDevHandle = 0x140;
const uint32_t kEveryEvent = 0xFF00FFFF;  // class -1 and up, every locale

json ioc6() {
    std::vector<uint8_t> p(60, 0);
    p[1] = 15, p[2] = 6, p[3] = 1, p[4] = 0x0E;
    p[8] = 10, p[9] = 2, p[10] = 10, p[12] = 2, p[13] = 2, p[14] = 3;
    p[20] = 2, p[21] = 8, p[22] = 2;
    std::string hex = simcore::toHex(p.data(), p.size());
    return {{"type", 1},      {"number", 6},  {"attributes", 0x20}, {"address", 0},
            {"current", hex}, {"nvram", hex}, {"default", hex}};
}

std::vector<uint8_t> bytes(std::initializer_list<uint8_t> b) { return b; }

// The firmware log of adapter A: one entry per way of mapping.
void mappingLog(json& a) {
    const uint8_t volLo = (kMaxDevHandle - 1) & 0xFF, volHi = (kMaxDevHandle - 1) >> 8;
    iocsim::appendLogEntry(a, 0x123, 0x01, bytes({0x34, 0x12, 0x11, 0x00, 0x78, 0x56, 0x22, 0x00}));
    iocsim::appendLogEntry(a, 0, 0x03, bytes({'i', 'r', '.', 'b', 'i', 'n'}));
    iocsim::appendLogEntry(a, 0, 0x0C, bytes({volLo, volHi, 0, 0, 5, 0, 0, 0, 4}));
    // Firmware device 0x0C (the library's device 2) in enclosure 1, slot 1.
    iocsim::appendLogEntry(a, 0, 0x15, bytes({0x0C, 0x00, 0x01, 0x01, 7, 0, 0, 0, 2, 0, 0, 0}));
    // Failed to missing has no state to show; an unknown code maps to nothing.
    iocsim::appendLogEntry(a, 0, 0x15, bytes({0x0C, 0x00, 0x01, 0x01, 1, 0, 0, 0, 1, 0, 0, 0}));
    iocsim::appendLogEntry(a, 0, 0x06, {});
    // A device the cache does not know.
    iocsim::appendLogEntry(a, 0, 0x5D, bytes({0x77, 0x00, 0x01, 0x05}));
    iocsim::appendLogEntry(a, 0, 0x22, bytes({0x0B, 0x00, 0x01, 0x00, 0x28, 0x03, 0x11, 0x00}));
    iocsim::appendLogEntry(a, 0, 0x08, bytes({0x05, 0x00}));  // no volume at that handle
}

// Adapter B: log sequences 1-3 "Flash of new firmware image(s)complete" (class 0), 4 "Flash error"
// (class 2).
void windowLog(json& a) {
    for (int i = 0; i < 4; ++i) iocsim::appendLogEntry(a, 0, 0x04, {});
    a["firmwareLog"]["entries"].erase(a["firmwareLog"]["entries"].begin());
    iocsim::appendLogEntry(a, 0, 0x02, {});
}

// Adapter D: four entries, the third written at boot (time stamp 0).
void bootLog(json& a) {
    for (uint64_t t : {0ull, 5000ull, 0ull, 7000ull}) iocsim::appendLogEntry(a, t, 0x04, {});
}

// One enclosure (processor 0x0A) with drives 0x0B-0x0D; a RAID 1 (target 1) over the first two.
json adapter(const json& base, uint32_t ioc, bool changeable) {
    json a = base;
    json devices = ir3test::shelf(3);
    a["type"] = 6;
    a["ioc"] = ioc;
    a["hostNumber"] = 3 + ioc;
    a["facts"]["capabilities"] = 0x100C;
    a["facts"]["maxDevHandle"] = kMaxDevHandle;
    a["pages"].push_back(ioc6());
    a["topology"] = {
        {"enclosures",
         json::array({{{"handle", 1}, {"logicalId", 0x500A0000000000F0ull}, {"flags", 1}, {"sepHandle", 0x0A}}})},
        {"devices", devices}};
    a["raid"] = {
        {"volumes",
         json::array(
             {{{"handle", kMaxDevHandle - 1}, {"type", 2}, {"state", 5}, {"maxLba", 999999}, {"members", {0, 1}}}})},
        {"disks", json::array({{{"number", 0}, {"handle", 0x0B}, {"state", 7}, {"slot", 0}},
                               {{"number", 1}, {"handle", 0x0C}, {"state", 7}, {"slot", 1}}})}};
    a["firmwareLog"] = {{"changeable", changeable}, {"entries", json::array()}};
    return a;
}

// A mapping, B window, C empty, D boot; E and F the same three entries, E's log not changeable;
// G two entries after 2038.
json host() {
    json h = ir3test::classicDriverHost();
    h["driver"]["managementRoad"] = false;
    const json base = h["adapters"][0];
    json list = json::array();
    for (uint32_t i = 0; i < 7; ++i) list.push_back(adapter(base, i, i != 4));
    mappingLog(list[0]);
    windowLog(list[1]);
    bootLog(list[3]);
    // C: its enclosure behind handle 2, the RAID 1's second member rebuilding.
    list[2]["topology"]["enclosures"][0]["handle"] = 2;
    for (json& d : list[2]["topology"]["devices"]) d["enclosure"] = 2;
    list[2]["raid"]["disks"][1]["state"] = 6;
    for (int i = 0; i < 3; ++i) {
        iocsim::appendLogEntry(list[4], 0, 0x04, {});
        iocsim::appendLogEntry(list[5], 0, 0x04, {});
    }
    // G: entries stamped at noon UTC of 2040-01-01 and 2040-04-20.
    for (int64_t at : {noonUtc(2040, 1, 1), noonUtc(2040, 4, 20)})
        iocsim::appendLogEntry(list[6], static_cast<uint64_t>(at + kTo2000) * 1000, 0x04, {});
    h["adapters"] = list;
    return h;
}

struct Record {
    uint32_t seq, time, code;
    uint16_t locale;
    int8_t cls;
    uint8_t argType;
    std::vector<uint8_t> args;
    std::string text;
};

// Counts the SAS device page reads (the device cache's walk) beside the simulated driver.
class CountingDriver : public Ir3SimDriver {
public:
    int ioctlDevice(int fd, uint32_t request, void* record) override {
        const uint8_t* frame = static_cast<const uint8_t*>(record) + kMpiFrameAt;
        if (request == kIoctlMpi && frame[3] == 0x04 && frame[6] == 0x12 && frame[0] == 1) ++devicePageReads;
        return Ir3SimDriver::ioctlDevice(fd, request, record);
    }
    static const size_t kMpiFrameAt = 52;  // the frame follows the request's header
    std::atomic<int> devicePageReads{0};
};

CountingDriver platform;

class Ir3EventLog : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int status = -1;
        dir = ir3test::startLibrary("ir3evlog", host(), &platform, &status);
        ASSERT_EQ(0, status);
    }
    static void TearDownTestSuite() { ir3test::stopLibrary(dir); }
    static std::vector<uint8_t> seqInfo(uint32_t ctrlId) {
        std::vector<uint8_t> info(kEventLogInfoSize, 0xEE);
        QxLibCmdParam p = makeLibPacket(7, 0, ctrlId, info.data(), kEventLogInfoSize);
        EXPECT_EQ(0, ProcessLibCommandIR3(&p));
        return info;
    }

    // Command 7.1 through the entry point.
    static uint32_t details(uint32_t ctrlId, uint32_t seq, uint32_t size, std::vector<Record>* out,
                            uint32_t filter = kEveryEvent) {
        std::vector<uint8_t> buffer(size, 0xEE);
        QxLibCmdParam p = makeLibPacket(7, 1, ctrlId, buffer.data(), size);
        wr32(p.cmdParam_1b, 0, seq);
        wr32(p.cmdParam_1b, 8, filter);
        uint32_t rval = static_cast<uint32_t>(ProcessLibCommandIR3(&p));
        out->clear();
        if (rval != 0) return rval;
        uint32_t n = rd32(buffer.data(), 0);
        EXPECT_LE(kEventDetailsHeader + n * kEventRecord, size);
        for (uint32_t i = 0; i < n && kEventDetailsHeader + (i + 1) * kEventRecord <= size; ++i) {
            const uint8_t* r = buffer.data() + kEventDetailsHeader + i * kEventRecord;
            out->push_back({rd32(r, 0), rd32(r, 4), rd32(r, 8), rd16(r, 12), static_cast<int8_t>(r[15]), r[16],
                            std::vector<uint8_t>(r + 32, r + 128), reinterpret_cast<const char*>(r + 128)});
        }
        return rval;
    }
    static std::string dir;
};

std::string Ir3EventLog::dir;

TEST_F(Ir3EventLog, LogEntriesBecomeRecordsWithTheCatalogueTexts) {
    std::vector<Record> r;
    ASSERT_EQ(QX_SUCCESS, details(kA, 0, 8 + 16 * 256, &r));
    ASSERT_EQ(6u, r.size());
    EXPECT_EQ("Firmware initialization started (PCI ID 0011/1234/0022/5678)", r[0].text);
    EXPECT_EQ(0xFF000123u, r[0].time);
    EXPECT_EQ(16u, r[0].argType);
    EXPECT_EQ(0x1234u, rd16(r[0].args.data(), 0));
    EXPECT_EQ("Flashing image: ir.bin", r[1].text);
    EXPECT_EQ(0u, r[1].time);
    EXPECT_EQ("State change on LD 01 from OPTIMAL(3) to DEGRADED(2)", r[2].text);
    EXPECT_EQ(81u, r[2].code);
    EXPECT_EQ(0x0001, r[2].locale);
    EXPECT_EQ(3u, rd32(r[2].args.data(), 4));
    EXPECT_EQ("State change on PD 02(e1/s1) from ONLINE(18) to OFFLINE(10)", r[3].text);
    EXPECT_EQ(3u, r[3].seq);
    EXPECT_EQ("Microcode update started on PD ffff(e1/s5)", r[4].text);
    EXPECT_EQ(6u, r[4].seq);
    EXPECT_EQ(113u, r[5].code);
    // The description is cut to 127 characters.
    const std::string sense =
        "Unexpected sense: PD 01(e1/s0), CDB: 28 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00, Sense: 70 00 03 00 00 "
        "00 00 00 00 00 00 00 11 00";
    EXPECT_EQ(sense.substr(0, 127), r[5].text);
}

TEST_F(Ir3EventLog, DetailsAnswerFromTheWantedEntryWithinBufferAndFilter) {
    std::vector<Record> r;
    ASSERT_EQ(QX_SUCCESS, details(kB, 0, 8 + 8 * 256, &r));
    ASSERT_EQ(4u, r.size());
    EXPECT_EQ(1u, r[0].seq);
    EXPECT_EQ("Flash of new firmware image(s)complete", r[0].text);
    ASSERT_EQ(QX_SUCCESS, details(kB, 2, 8 + 8 * 256, &r));
    ASSERT_EQ(3u, r.size());
    EXPECT_EQ(2u, r[0].seq);
    ASSERT_EQ(QX_SUCCESS, details(kB, 9, 8 + 8 * 256, &r));
    EXPECT_TRUE(r.empty());
    ASSERT_EQ(QX_SUCCESS, details(kB, 1, 264, &r));
    EXPECT_EQ(1u, r.size());
    ASSERT_EQ(QX_SUCCESS, details(kB, 1, 776, &r));
    EXPECT_EQ(3u, r.size());
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, details(kB, 1, 263, &r));
    // Class 2 and up keeps only the class-2 row; a locale without the controller bit keeps none.
    ASSERT_EQ(QX_SUCCESS, details(kB, 1, 8 + 8 * 256, &r, 0x0200FFFF));
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ("Flash error", r[0].text);
    EXPECT_EQ(2, r[0].cls);
    EXPECT_EQ(4u, r[0].seq);
    ASSERT_EQ(QX_SUCCESS, details(kB, 1, 8 + 8 * 256, &r, 0xFF000002));
    EXPECT_TRUE(r.empty());
    // An empty log answers no records.
    ASSERT_EQ(QX_SUCCESS, details(kC, 0, 264, &r));
    EXPECT_TRUE(r.empty());
}

TEST_F(Ir3EventLog, AReaderBehindTheLogRebuildsTheDeviceCacheAndReadsFromTheOldestEntry) {
    // B holds entries 1 to 4: from 0 or 1 the entry before the one wanted is gone; from 2 and 5
    // it is there; from 9 nothing is new.
    const struct {
        uint32_t from;
        size_t records;
        bool rebuilt;
    } cases[] = {{0, 4, true}, {1, 4, true}, {2, 3, false}, {5, 0, false}, {9, 0, false}};
    for (const auto& c : cases) {
        const int before = platform.devicePageReads;
        std::vector<Record> r;
        ASSERT_EQ(QX_SUCCESS, details(kB, c.from, 8 + 8 * 256, &r)) << c.from;
        EXPECT_EQ(c.records, r.size()) << c.from;
        if (!r.empty()) {
            EXPECT_EQ(5u - c.records, r[0].seq) << c.from;
        }
        EXPECT_EQ(c.rebuilt, platform.devicePageReads > before) << c.from;
    }
}

TEST_F(Ir3EventLog, LogTimesAfter2038KeepTheirDateAndTheirDaylightSaving) {
    std::vector<Record> r;
    {
        ScopedZone zone(ScopedZone::kCentralEurope);
        ASSERT_EQ(QX_SUCCESS, details(kG, 0, 8 + 4 * 256, &r));
    }
    ASSERT_EQ(2u, r.size());
    // Winter: an hour on; summer: two.
    EXPECT_EQ(static_cast<uint32_t>(noonUtc(2040, 1, 1) + 3600), r[0].time);
    EXPECT_EQ(static_cast<uint32_t>(noonUtc(2040, 4, 20) + 7200), r[1].time);
    struct tm shown;
    fwclock::toTm(r[0].time, &shown);
    EXPECT_EQ(2040, shown.tm_year + 1900);
}

TEST_F(Ir3EventLog, SequenceInfoOfTheLog) {
    EXPECT_EQ(std::vector<uint8_t>(kEventLogInfoSize, 0), seqInfo(kC));
    std::vector<uint8_t> info = seqInfo(kD);
    EXPECT_EQ(3u, rd32(info.data(), 0));   // newest
    EXPECT_EQ(0u, rd32(info.data(), 4));   // oldest
    EXPECT_EQ(0u, rd32(info.data(), 8));   // clear
    EXPECT_EQ(2u, rd32(info.data(), 12));  // shutdown
    EXPECT_EQ(2u, rd32(info.data(), 16));  // boot
}

int noDelivery(void*) { return 0; }

// The firmware-log position of each registration's entry of the controller, in table order.
std::vector<uint32_t> logPositions(uint32_t ctrlId) {
    std::vector<uint32_t> at;
    for (uint32_t r = 0; r < gAenRegIR.m_count; ++r)
        for (uint32_t k = 0; k < gAenRegIR.m_pAenProcessor[r]->m_ctrlCount; ++k)
            if (gAenRegIR.m_pAenProcessor[r]->m_regCtrl[k].ctrlId == ctrlId)
                at.push_back(gAenRegIR.m_pAenProcessor[r]->m_regCtrl[k].fwLogSeqNum);
    return at;
}

TEST_F(Ir3EventLog, ClearingEmptiesAChangeableLogOnlyAndRestartsEveryRegistrationsReading) {
    // A registration through command 0.1 that reads the logs of E, F and A from entry 50.
    QX_REG_AEN_INPUT_S in;
    std::memset(&in, 0, sizeof(in));
    in.count = 3;
    in.regCtrl[0] = {kE, kEveryEvent, 50};
    in.regCtrl[1] = {kF, kEveryEvent, 50};
    in.regCtrl[2] = {kA, kEveryEvent, 50};
    in.pFunc = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&noDelivery));
    QX_REG_AEN_OUTPUT_S out;
    std::memset(&out, 0, sizeof(out));
    QxLibCmdParam reg = makeLibPacket(0, 1, 0, &out, sizeof(out));
    wr32(reg.cmdParam_1b, 8, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&in)));
    ASSERT_EQ(0, ProcessLibCommandIR3(&reg));
    // The library's own registration reads from after each log's newest entry (3), this one from 50.
    EXPECT_EQ((std::vector<uint32_t>{3, 50}), logPositions(kE));

    for (uint32_t ctrlId : {kE, kF}) {
        QxLibCmdParam clear = makeLibPacket(7, 2, ctrlId, nullptr, 0);
        EXPECT_EQ(0, ProcessLibCommandIR3(&clear));
    }
    EXPECT_EQ(2u, rd32(seqInfo(kE).data(), 0));
    EXPECT_EQ(std::vector<uint8_t>(kEventLogInfoSize, 0), seqInfo(kF));
    // Both logs are read from their start again, the one that could not be emptied too; another
    // controller's position stays.
    EXPECT_EQ((std::vector<uint32_t>{0, 0}), logPositions(kE));
    EXPECT_EQ((std::vector<uint32_t>{0, 0}), logPositions(kF));
    EXPECT_EQ(50u, logPositions(kA).back());

    QxLibCmdParam unreg = makeLibPacket(0, 2, 0, nullptr, 0);
    wr32(unreg.cmdParam_1b, 8, out.regId);
    EXPECT_EQ(0, ProcessLibCommandIR3(&unreg));
}

// A driver event: MPI event type, sequence number, 192 bytes of event data.
std::vector<uint8_t> driverEvent(uint32_t type, uint32_t seq, std::initializer_list<std::pair<size_t, uint32_t>> bytes,
                                 std::initializer_list<std::pair<size_t, uint32_t>> words = {}) {
    std::vector<uint8_t> e(200, 0);
    wr32(e.data(), 0, type);
    wr32(e.data(), 4, seq);
    for (const auto& b : bytes) e[8 + b.first] = static_cast<uint8_t>(b.second);
    for (const auto& w : words) wr32(e.data(), 8 + w.first, w.second);
    return e;
}

std::vector<Record> mapDriver(const std::vector<std::vector<uint8_t>>& events, uint32_t seq, uint16_t room,
                              uint32_t filter = kEveryEvent, uint32_t ctrlId = kA) {
    std::vector<uint8_t> batch;
    for (const auto& e : events) batch.insert(batch.end(), e.begin(), e.end());
    CCircularQueue q(qxcore::kSeqDriverEvents, batch.data(), static_cast<uint32_t>(events.size()));
    std::vector<uint8_t> out(room * kEventRecord, 0xEE);
    QX_MAP_EVT_S map = {&q, ctrlId, filter, seq, room};
    EXPECT_EQ(QX_SUCCESS, MapDriverEventsWithMutex(ctrlId, &map, out.data()));
    std::vector<Record> r;
    for (uint32_t i = 0; i < map.numEntries && i < room; ++i) {
        const uint8_t* p = out.data() + i * kEventRecord;
        r.push_back({rd32(p, 0), rd32(p, 4), rd32(p, 8), rd16(p, 12), static_cast<int8_t>(p[15]), p[16],
                     std::vector<uint8_t>(p + 32, p + 128), reinterpret_cast<const char*>(p + 128)});
    }
    return r;
}

TEST_F(Ir3EventLog, DriverEventsBecomeRecords) {
    const uint16_t volume = kMaxDevHandle - 1;
    // One topology list: drive 0x0D added, 0x0E not responding, a phy from 6 Gb/s (0xA) to none; a phy
    // between two link rates shows nothing.
    std::vector<uint8_t> list = driverEvent(0x1C, 5,
                                            {{0, 1},
                                             {8, 4},
                                             {9, 2},
                                             {11, 7},
                                             {12, 0x0D},
                                             {15, 1},
                                             {16, 0x0E},
                                             {19, 2},
                                             {22, 0x0A},
                                             {23, 3},
                                             {26, 0xA9},
                                             {27, 3}});
    std::vector<std::vector<uint8_t>> events = {
        list,
        driverEvent(0x14, 6, {{0, volume & 0xFF}, {1, volume >> 8}, {4, 2}, {5, 50}}, {{8, 70000}}),
        driverEvent(0x16, 7, {}, {{4, 0x30}}),
        driverEvent(0x0F, 8, {{2, 5}, {6, 0x0B}}),
        driverEvent(0x0F, 9, {{2, 6}, {6, 0x0B}}),
        driverEvent(0x6E, 10, {}, {{0, 3}, {4, 1}}),
        driverEvent(0x99, 11, {}),
    };
    std::vector<Record> r = mapDriver(events, 5, 16);
    ASSERT_EQ(7u, r.size());
    EXPECT_EQ(0u, r[0].text.rfind("Inserted: PD 03(", 0)) << r[0].text;
    EXPECT_EQ("Removed: PD ffff(e255/s255)", r[1].text);
    EXPECT_EQ("SAS wide port 7 lost link on PHY 4", r[2].text);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(5u, r[i].seq);
    EXPECT_EQ(223u, r[2].code);
    EXPECT_EQ(4u, rd32(r[2].args.data(), 4));
    EXPECT_EQ(65u, r[3].code);
    EXPECT_EQ(32767u, rd16(r[3].args.data(), 4));
    EXPECT_EQ(0xFFFFu, rd16(r[3].args.data(), 6));
    EXPECT_EQ("Consistency Check progress on LD 01 is 49.99%(65535s)", r[3].text);
    EXPECT_EQ("SAS topology error: SMP timeout", r[4].text);
    EXPECT_EQ(0u, r[5].text.rfind("Predictive failure: PD 01(", 0)) << r[5].text;
    EXPECT_EQ(0xFFFFu, r[6].code);
    EXPECT_EQ("Diagnostic trigger fired", r[6].text);
    EXPECT_EQ(3u, rd32(r[6].args.data(), 0));

    // The room bounds the records; class 2 and up drops "Inserted" (class 0) and keeps the topology
    // error; the SAS locale alone drops the drive records.
    EXPECT_EQ(2u, mapDriver(events, 5, 2).size());
    r = mapDriver(events, 5, 16, 0x0200FFFF);
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ("SAS topology error: SMP timeout", r[0].text);
    r = mapDriver(events, 5, 16, 0xFF000010);
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ(223u, r[0].code);
    EXPECT_EQ(123u, r[1].code);
    // The library's exit ends the mapping.
    gQuitAEN = 1;
    EXPECT_TRUE(mapDriver(events, 5, 16).empty());
    gQuitAEN = 0;
}

TEST_F(Ir3EventLog, RebuildProgressAndEnclosureStatusChangesBecomeRecords) {
    const uint16_t volume = kMaxDevHandle - 1;
    const std::vector<uint8_t> rebuild =
        driverEvent(0x14, 20, {{0, volume & 0xFF}, {1, volume >> 8}, {4, 0}, {5, 25}}, {{8, 30}});
    std::vector<std::vector<uint8_t>> events = {
        rebuild,
        driverEvent(0x1D, 21, {{0, 2}, {2, 1}}),  // the SES enclosure added
        driverEvent(0x1D, 22, {{0, 2}, {2, 2}}),  // no longer responding
        driverEvent(0x1D, 23, {{0, 2}, {2, 3}}),  // a reason without record
        driverEvent(0x1D, 24, {{0, 1}, {2, 1}}),  // the adapter's own handle
    };
    std::vector<Record> r = mapDriver(events, 20, 16, kEveryEvent, kC);
    ASSERT_EQ(3u, r.size());
    EXPECT_EQ(103u, r[0].code);
    EXPECT_EQ(14u, r[0].argType);
    EXPECT_EQ(2u, r[0].args[2]);  // the rebuilding drive's enclosure index
    EXPECT_EQ(1u, r[0].args[3]);  // and slot
    EXPECT_EQ(16383u, rd16(r[0].args.data(), 4));
    EXPECT_EQ(30u, rd16(r[0].args.data(), 6));
    EXPECT_EQ(0u, r[0].text.rfind("Rebuild progress on PD ", 0)) << r[0].text;
    EXPECT_NE(std::string::npos, r[0].text.find("(e2/s1) is 24.99%(30s)")) << r[0].text;
    EXPECT_EQ(164u, r[1].code);
    EXPECT_NE(std::string::npos, r[1].text.find("Enclosure (SES) discovered on PD ")) << r[1].text;
    EXPECT_EQ(166u, r[2].code);
    EXPECT_EQ(2u, r[2].args[2]);
    EXPECT_EQ(12u, r[2].args[3]);
    for (int i = 1; i < 3; ++i) EXPECT_EQ(21u + i - 1, r[i].seq);
    // Without a rebuilding member the volume's rebuild progress has no drive to name.
    EXPECT_TRUE(mapDriver({rebuild}, 20, 4).empty());
    // A controller outside the table.
    CCircularQueue q(qxcore::kSeqDriverEvents, rebuild.data(), 1);
    std::vector<uint8_t> out(kEventRecord, 0);
    QX_MAP_EVT_S map = {&q, kA + 40, kEveryEvent, 20, 1};
    EXPECT_EQ(QX_ERR_INVALID_CTRL, MapDriverEventsWithMutex(kA + 40, &map, out.data()));
    EXPECT_EQ(QX_ERR_INVALID_CTRL, MapFirmwareLogWithMutex(kA + 40, &map, out.data()));
}

}  // namespace
