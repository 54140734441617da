// IT events over the simulated IOC: the event catalogue, driver events and firmware-log entries
// mapped to records, the event log commands, delivery to a callback and the enclosure-fault check.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "firmware/FwClock.h"
#include "itadapters/FakePlatform.h"
#include "itadapters/IocRoute.h"
#include "itadapters/LibraryState.h"
#include "itadapters/LogCapture.h"
#include "itadapters/ScopedZone.h"
#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItDispatch.h"
#include "libs/quarrix_it/ItEnclosureFault.h"
#include "libs/quarrix_it/ItEventCatalogue.h"
#include "libs/quarrix_it/ItEventLog.h"
#include "libs/quarrix_it/ItEventMap.h"
#include "libs/quarrix_it/ItEvents.h"
#include "libs/quarrix_it/ItInit.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItMonitor.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "platform/iocsim/Events.h"
#include "platform/iocsim/Ioc.h"
#include "platform/simcore/StateFile.h"

using namespace qxit;
using json = nlohmann::json;

namespace {

const uint32_t kCtrl = 0x05000000;
// The top byte is a signed minimum class and the low 16 bits are a mask of locales. 0x01000002,
// for example, asks for class 1 and up in locale 0x0002.
const uint32_t kEveryEvent = 0xFE00FFFF;  // class -2, every locale

uint32_t addressOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

json disk(uint32_t handle, const char* kind, uint64_t address, uint32_t slot) {
    return {{"handle", handle}, {"kind", kind}, {"sasAddress", address}, {"enclosure", 1}, {"slot", slot}};
}

// An enclosure (handle 1, its SEP 0x0A) with two SAS drives, a SATA drive and an NVMe drive.
json eventAdapter() {
    // The order and the slots matter to the expected texts. With this topology the cache gives the
    // SEP device id 0, the drive 0x0B id 1, 0x0C id 2 and the NVMe drive 0x20 id 4, so a record
    // for 0x0C reads "PD 02(e1/s1)". Inserting a device further up would shift the ids.
    json devices =
        json::array({disk(0x0A, "sep", 0x500A0000000000FEull, 12), disk(0x0B, "sas", 0x5000C50000000001ull, 0),
                     disk(0x0C, "sata", 0x5000C50000000002ull, 1), disk(0x0D, "sas", 0x5000C50000000003ull, 2),
                     disk(0x20, "nvme", 0x0025380000000006ull, 4)});
    json enclosure = {
        {"handle", 1}, {"logicalId", 0x500A0000000000F0ull}, {"flags", 1}, {"sepHandle", 0x0A}, {"numSlots", 12}};
    // The depth equals the gMaxDriverEvents value in SetUp and the 200 events that mapDriver makes
    // room for, so one fetch can take the whole simulated driver log.
    return {{"ioc", 0},
            {"eventDepth", 200},
            {"pages", json::array({ManPage7()})},
            {"firmwareLog", {{"changeable", true}, {"entries", json::array()}}},
            {"topology", {{"enclosures", json::array({enclosure})}, {"devices", devices}}}};
}

// SAS topology change list data: enclosure handle, first phy, then {handle, rate byte, status}.
std::vector<uint8_t> topologyList(uint16_t enclosure, uint8_t firstPhy,
                                  const std::vector<std::vector<uint16_t>>& phys) {
    // Event data is 192 bytes: a 12-byte head, then 4 bytes per phy, which leaves room for (192 -
    // 12) / 4 = 45 entries. An entry's phy number is firstPhy plus its index, so with firstPhy 5
    // the third entry is phy 7.
    std::vector<uint8_t> d(192, 0);
    wr16(d.data(), 0, enclosure);
    d[8] = static_cast<uint8_t>(phys.size());
    d[9] = firstPhy;
    // The port number, which the link records print: "SAS wide port 3 lost link on PHY 7".
    d[11] = 3;
    for (size_t k = 0; k < phys.size(); ++k) {
        wr16(d.data(), 12 + 4 * k, phys[k][0]);
        d[12 + 4 * k + 2] = static_cast<uint8_t>(phys[k][1]);
        d[12 + 4 * k + 3] = static_cast<uint8_t>(phys[k][2]);
    }
    return d;
}

// The first value of a pair is a byte offset in both forms; wide changes only how much is written
// there, four bytes instead of one. {{1, 1}} sets byte 1 to 1, which marks a discovery as started,
// and {{1, 2}} as completed.
std::vector<uint8_t> withBytes(std::initializer_list<std::pair<size_t, uint32_t>> fields, bool wide = false) {
    std::vector<uint8_t> d(192, 0);
    for (const auto& f : fields) {
        if (wide)
            wr32(d.data(), f.first, f.second);
        else
            d[f.first] = static_cast<uint8_t>(f.second);
    }
    return d;
}

// A decoded copy of an event record, so that it can be examined after the buffer it came from is
// gone.
struct Record {
    uint32_t seq, time, code;
    uint16_t locale;
    int8_t eventClass;
    uint8_t argType;
    uint16_t deviceId;
    uint8_t enclIndex, slot;
    std::string text;
};

// The class byte is read as signed, so 0xFE becomes -2. The first four argument bytes are taken as
// device id (16 bits), enclosure and slot, which has a meaning only for records about a drive. The
// text is read up to its NUL, so the record must hold a terminated description.
Record recordAt(const uint8_t* r) {
    return Record{rd32(r, kEvtSeqNum),
                  rd32(r, kEvtTimeStamp),
                  rd32(r, kEvtCode),
                  rd16(r, kEvtLocale),
                  static_cast<int8_t>(r[kEvtClass]),
                  r[kEvtArgType],
                  rd16(r, kEvtArgs),
                  r[kEvtArgs + 2],
                  r[kEvtArgs + 3],
                  std::string(reinterpret_cast<const char*>(r + kEvtDescription))};
}

// A platform whose sleeps may come from several threads: they add up without taking time.
class ThreadedFake : public FakePlatform {
public:
    void sleepMs(uint32_t ms) override { sleptMs += ms; }
    // Serves as the tests' clock: the waits of the retrieval and of the enclosure monitor are
    // checked by how much this sum grew.
    std::atomic<uint64_t> sleptMs{0};
};

class ItEvents : public ::testing::Test {
protected:
    // The counters, the quit flag and the registrations are globals that outlive a test, so they
    // are reset here; a leftover count would shift sequence numbers or deliver old records. The
    // ioctl hook has to be in place before UpdateCtrlCache, whose device reads go through it.
    void SetUp() override {
        previous = installItPlatform(&fake);
        DebugInit();
        ctrl = ResetWithOneController(kCtrl, 0);
        ASSERT_NE(nullptr, ctrl);
        ASSERT_EQ(QX_SUCCESS, CAenRegistration_Reset());
        std::memset(gQXEventCount, 0, sizeof(gQXEventCount));
        std::memset(gMaxQxitEvents, 0, sizeof(gMaxQxitEvents));
        gMaxDriverEvents = 200;
        gQuitAEN = 0;
        gQXSystemIT.initialised = 1;
        // MPI frames go to the simulated IOC, the event report to the simulated driver's log.
        fake.onIoctl = [this](uint32_t request, uint8_t* r) {
            // Event threads and the monitor issue requests while a test may be changing the
            // adapter, so both sides take this lock.
            std::lock_guard<std::mutex> hold(simMutex);
            if (request == kReqEventReport) {
                // The length at byte 8 includes the control header. What is left is divided by the
                // 200 bytes of an event: 40000 bytes after the header ask for 200 events.
                iocsim::reportDriverEvents(adapter, r + kControlHeader, (rd32(r, 8) - kControlHeader) / 200);
                return 0;
            }
            if (request != kIoctlMpiCommand) return 0;
            return CarryMpiToIoc(adapter, r, [this](const iocsim::Exchange& x) {
                // Counts the device page reads that a cache refresh causes. Tests compare the
                // counter before and after a call to tell whether the cache was refreshed, since
                // the mapped records alone would not show it.
                if (x.frame[3] == 0x04 && x.frame[6] == 0x12 && x.frame[0] == 1) ++devicePageReads;
            });
        };
        ASSERT_EQ(QX_SUCCESS, UpdateCtrlCache(ctrl));
    }
    // Registrations go first, because their event threads use the controllers and the platform.
    // The platform is exchanged last, when nothing set up by the test needs it any more.
    void TearDown() override {
        CAenRegistration_CleanUp(&gAenRegIT);
        CleanCtrls();
        gQXSystemIT.initialised = 0;
        installItPlatform(previous);
    }

    // The driver's events fetched and mapped from firstSeq on, into room records.
    std::vector<Record> mapDriver(uint32_t firstSeq, uint16_t room, uint32_t classLocale = kEveryEvent) {
        // Room for 200 events of 200 bytes, the whole depth of the log. Events older than firstSeq
        // are fetched too and stay in the queue, because the mapper looks for the event before the
        // wanted one to learn whether it fell behind.
        std::vector<uint8_t> batch(200 * 200, 0);
        EXPECT_EQ(QX_SUCCESS, GetEventsPageFunc(kCtrl, batch.data(), static_cast<uint32_t>(batch.size())));
        CCircularQueue* q = nullptr;
        EXPECT_EQ(QX_SUCCESS, CCircularQueue_Constructor(&q, kQueueDriver, batch.data(), 200));
        // One byte more than the records need: if the mapper writes past its room, this last 0xEE
        // changes. It also keeps the buffer from being empty when room is 0.
        std::vector<uint8_t> out(static_cast<size_t>(room) * kEventRecordSize + 1, 0xEE);
        // The last member goes in as the number of records there is room for and comes back as
        // numEntries, the number written.
        QX_MAP_EVT_S map = {q, kCtrl, classLocale, firstSeq, room};
        MapDriverEvents(&map, out.data());
        CCircularQueue_Destructor(q);
        EXPECT_EQ(0xEE, out.back()) << "written past the records";
        std::vector<Record> records;
        for (uint16_t i = 0; i < map.numEntries; ++i) records.push_back(recordAt(&out[i * kEventRecordSize]));
        return records;
    }
    // The sequence number that the next appended event will get; a log without events yet starts
    // at 1. Tests take it before appending, so that the mapping starts at their own event. After
    // removeDevice, which logs an event itself, this value minus one is the removal.
    uint32_t nextDriverSeq() { return static_cast<uint32_t>(adapter.value("nextEventSeq", 1)); }

    // Command 7.1 from firstSeq into dataSize bytes.
    uint32_t eventDetails(uint32_t firstSeq, uint32_t dataSize, std::vector<Record>* records,
                          uint32_t classLocale = kEveryEvent) {
        std::vector<uint8_t> out(dataSize, 0xEE);
        // The first wanted sequence number goes to parameter byte 0, the filter to byte 8. The
        // answer is a head of kEventDetailsHeader bytes beginning with the record count, then the
        // records.
        QxLibCmdParam p = makeLibPacket(kEvent, 1, kCtrl, out.data(), dataSize);
        wr32(p.cmdParam_1b, 0, firstSeq);
        wr32(p.cmdParam_1b, 8, classLocale);
        uint32_t rval = GetEventDetails(&p);
        // Cleared on failure too, so that a caller reusing its vector does not see the records of
        // an earlier call.
        records->clear();
        if (rval == QX_SUCCESS)
            for (uint32_t i = 0; i < rd32(out.data(), 0); ++i)
                records->push_back(recordAt(&out[kEventDetailsHeader + i * kEventRecordSize]));
        return rval;
    }

    ThreadedFake fake;
    ItPlatform* previous = nullptr;
    QX_IT_CTRL_S* ctrl = nullptr;
    json adapter = eventAdapter();
    // Guards adapter once other threads can issue requests: the ioctl hook takes it, and so do the
    // tests that remove a device while a registration is active.
    std::mutex simMutex;
    std::atomic<int> devicePageReads{0};
};

// The table is indexed by event code, so a row missing or out of place would give all later codes
// the wrong text. Reserved codes keep their row, with an empty text. The second table pins class,
// locale and argument type, on which filtering and formatting depend.
TEST(ItEventCatalogue, EveryCodeHasItsRowAndTheProducedRowsTheirClassLocaleAndArgumentType) {
    const uint32_t reserved[] = {254, 256, 379, 383, 384, 385, 441, 474, 573};
    for (uint32_t c = 0; c < kEventCodes; ++c) {
        SCOPED_TRACE(c);
        ASSERT_EQ(c, EventDescription[c].code);
        bool isReserved = std::find(std::begin(reserved), std::end(reserved), c) != std::end(reserved);
        EXPECT_EQ(isReserved, EventDescription[c].text[0] == '\0');
        EXPECT_GE(EventDescription[c].eventClass, -2);
        EXPECT_LE(EventDescription[c].eventClass, 4);
    }
    // The first code past the table gives a null row instead of a read beyond its end.
    EXPECT_EQ(nullptr, EventRow(kEventCodes));
    struct Produced {
        uint32_t code;
        uint16_t locale;
        int8_t eventClass;
        uint32_t argType;
    } produced[] = {{0, 0x20, 0, 16},   {20, 0x20, 2, 0}, {21, 0x20, 0, 18}, {22, 0x20, 0, 0},  {91, 2, 0, 10},
                    {96, 2, 1, 10},     {112, 2, 1, 10},  {119, 0x10, 2, 0}, {130, 0x10, 2, 0}, {164, 4, 0, 10},
                    {166, 4, 2, 10},    {167, 4, 0, 10},  {168, 4, 2, 23},   {169, 4, 0, 23},   {170, 4, 1, 23},
                    {171, 4, 2, 23},    {172, 4, 0, 23},  {173, 4, 1, 23},   {177, 4, 1, 23},   {178, 4, 2, 23},
                    {179, 4, 1, 23},    {180, 4, 2, 23},  {189, 6, 1, 10},   {204, 4, 1, 23},   {205, 4, 0, 23},
                    {206, 4, 1, 23},    {207, 4, 0, 23},  {208, 4, 0, 23},   {222, 0x20, 1, 0}, {223, 0x10, 1, 27},
                    {224, 0x10, 0, 27}, {233, 4, 0, 23},  {243, 4, 0, 23},   {268, 2, 1, 11},   {299, 2, 0, 10},
                    {300, 2, 0, 10}};
    for (const Produced& p : produced) {
        SCOPED_TRACE(p.code);
        EXPECT_EQ(p.locale, EventDescription[p.code].locale);
        EXPECT_EQ(p.eventClass, EventDescription[p.code].eventClass);
        EXPECT_EQ(p.argType, EventDescription[p.code].argType);
    }
    EXPECT_STREQ("Enclosure %s fan %d failed", EventDescription[168].text);
    EXPECT_STREQ("Enclosure %s lost a cable. Functionality of the firmware may be impacted with missing cables",
                 EventDescription[632].text);
}

TEST(ItEventCatalogue, DescriptionsPrintTheirArgumentsAndNothingForAMissingOne) {
    char text[kDescriptionWork];
    // The drive argument is packed into 32 bits: device id in the low half, then enclosure, then
    // slot. 0x0302000B is therefore device 0x0b, enclosure 2, slot 3, and all bits set print as
    // ffff, 255 and 255.
    GenerateDescStr(text, kArgPd, EventDescription[91].text, 1, 0x0302000Bu);
    EXPECT_STREQ("Inserted: PD 0b(e2/s3)", text);
    GenerateDescStr(text, kArgPd, EventDescription[112].text, 1, 0xFFFFFFFFu);
    EXPECT_STREQ("Removed: PD ffff(e255/s255)", text);
    GenerateDescStr(text, kArgEnclElement, EventDescription[168].text, 2, 0x1A, 2);
    EXPECT_STREQ("Enclosure 1a fan 2 failed", text);
    GenerateDescStr(text, kArgPortPhy, EventDescription[223].text, 2, 1, 2);
    EXPECT_STREQ("", text);
    // One argument for four conversions: the first takes the 80, the other three print nothing,
    // and the plain text between them stays, as does the doubled percent sign as a single one.
    FormatEventText(text, sizeof(text), "%d%% of %s at %lx, %04x", {EventArg::num(80)});
    EXPECT_STREQ("80% of  at , ", text);
    // The size includes the terminating NUL, so 8 bytes keep 7 of the 40 characters.
    FormatEventText(text, 8, "%s", {EventArg::str(std::string(40, 'a'))});
    EXPECT_EQ(7u, std::strlen(text));
}

// Whether the expected lines come in the log in their order (other lines between them).
::testing::AssertionResult loggedInOrder(const std::vector<std::string>& log,
                                         const std::vector<std::string>& expected) {
    // Walks the log once and moves on to the next expected line only when the current one is met,
    // so a line that comes too early does not count. On failure the index stays on the first line
    // not found, which is the one reported.
    size_t at = 0;
    for (const std::string& line : log)
        if (at < expected.size() && line == expected[at]) ++at;
    if (at == expected.size()) return ::testing::AssertionSuccess();
    std::string all;
    for (const std::string& line : log) all += "\n  " + line;
    return ::testing::AssertionFailure() << "\"" << expected[at] << "\" not logged in its place:" << all;
}

TEST_F(ItEvents, EachLookupRoadLogsItsLines) {
    // A reset (reason 8 in byte 2) of the device with handle 0x20, the NVMe drive. The lambda
    // below takes it by reference, which holds because all roads run inside this test.
    std::vector<uint8_t> reset(192, 0);
    reset[2] = 8;
    wr16(reset.data(), 6, 0x20);
    const struct {
        const char* road;
        std::function<void()> run;
        std::vector<std::string> lines;
    } roads[] = {
        {"an event of a device that left, by its target id",
         [this] {
             // The device has to leave before the event is mapped: that puts it on the removed
             // list, where the lookup by target id is expected to find it.
             ASSERT_TRUE(iocsim::removeDevice(adapter, 0x0D));
             uint32_t seq = nextDriverSeq();
             iocsim::appendDriverEvent(adapter, kMpiSasTopologyList, topologyList(1, 5, {{0x0D, 0x99, 2}}));
             mapDriver(seq, 2);
         },
         {"GetPdInfoForEventByTargetId: Match m_removed_pdInfo targetId:0xd"}},
        {"an event of a present device, by its target id",
         [this] {
             uint32_t seq = nextDriverSeq();
             iocsim::appendDriverEvent(adapter, kMpiSasTopologyList, topologyList(1, 5, {{0x0C, 0x99, 2}}));
             mapDriver(seq, 2);
         },
         {"GetPdInfoForEventByTargetId: Match m_pdInfo DeviceHandle:0xc  targetId:0xc"}},
        {"an NVMe drive's event, by its handle",
         [this, &reset] {
             uint32_t seq = nextDriverSeq();
             iocsim::appendDriverEvent(adapter, kMpiPcieDeviceStatus, reset);
             mapDriver(seq, 2);
         },
         {"GetPdInfoByDeviceHandle: Enter: Find [deviceHandle] 0x20",
          "GetPdInfoByDeviceHandle: Found: DeviceHandle: 0x20  DeviceId: 0x4"}},
        {"a count of new log entries from one that is there",
         [this] {
             // Three entries get the numbers 0 to 2. Reading from 1, the entry before it (0) is
             // found at index 0, so two are new and no refresh is needed.
             for (int i = 0; i < 3; ++i) iocsim::appendLogEntry(adapter, 0, 4, {});
             std::vector<Record> r;
             eventDetails(1, 8 + 4 * 256, &r);
         },
         {"GetQueueCount: Entry", "GetQueueCount: currIndex 0x0  m_seqQueue[0x0]:0x0",
          "GetQueueCount: Exit count 0x2"}},
        {"a count of new log entries from one that is gone",
         [this] {
             // Reading from 0 there is no entry before the wanted one. The search ends with index
             // 0xffff, the cache is refreshed as if entries had been lost, and all three count as
             // new.
             for (int i = 0; i < 3; ++i) iocsim::appendLogEntry(adapter, 0, 4, {});
             std::vector<Record> r;
             eventDetails(0, 8 + 4 * 256, &r);
         },
         {"GetQueueCount: Entry", "GetQueueCount: currIndex 0xffff  m_seqQueue[0xffff]:0x0",
          "GetQueueCount: BUFFER OVERFLOW CASE hence updating cache", "UpdateCtrlCache: Entry",
          "GetQueueCount: Exit count 0x3"}},
        {"unregistering the last registration, then an unknown one",
         [this] {
             // Marks the monitors as already started, so that registering does not start them.
             gAenRegIT.m_initAenDOne = 1;
             QX_REG_AEN_INPUT_S input;
             std::memset(&input, 0, sizeof(input));
             input.count = 1;
             input.regCtrl[0] = {kCtrl, 0x0000FFFF, 0};
             QX_REG_AEN_OUTPUT_S out;
             std::memset(&out, 0, sizeof(out));
             ASSERT_EQ(QX_SUCCESS, CAenRegistration_Register(&gAenRegIT, &input, &out));
             EXPECT_EQ(QX_SUCCESS, CAenRegistration_UnRegister(&gAenRegIT, out.regId));
             EXPECT_EQ(QX_ERR_REGISTRATION_NOT_FOUND, CAenRegistration_UnRegister(&gAenRegIT, 9));
         },
         {"CAenRegistration_UnRegister: Entry: event Id 0x0", "CleanupAenHandler: Entry", "CleanupAenHandler: Exit",
          "CAenRegistration_UnRegister: After CleanupAenHandler()", "CAenRegistration_UnRegister: Exit nResult 0x0",
          "CAenRegistration_UnRegister: Entry: event Id 0x9",
          "CAenRegistration_UnRegister: Could not find the registration id 0x9",
          "CAenRegistration_UnRegister: Exit nResult 0x8005"}},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        // Each road gets a fresh adapter and cache, because the first one removes a device and
        // others add log entries. The capture starts after this refresh, so that the lines it logs
        // are not mistaken for those of the road.
        adapter = eventAdapter();
        ASSERT_EQ(QX_SUCCESS, UpdateCtrlCache(ctrl));
        LogCapture log;
        r.run();
        EXPECT_TRUE(loggedInOrder(log.lines(), r.lines));
    }
}

TEST_F(ItEvents, ATopologyListGivesOneRecordPerQualifyingPhyInPhyOrder) {
    // 0x0B arrives again, 0x0D leaves (taken from the topology first), and phy 7 loses its link.
    ASSERT_TRUE(iocsim::removeDevice(adapter, 0x0D));
    // removeDevice logged an event of its own, the last one so far. Its number is kept to compare
    // that record with the one from the list below.
    uint32_t removal = nextDriverSeq() - 1;
    uint32_t seq = nextDriverSeq();
    // The entries are phys 5, 6 and 7. The third has no device, and its rate byte 0x1A means new
    // rate 1 after previous rate A: the link went down.
    iocsim::appendDriverEvent(adapter, kMpiSasTopologyList,
                              topologyList(1, 5, {{0x0B, 0xA9, 1}, {0x0D, 0x99, 2}, {0x00, 0x1A, 3}}));
    std::vector<Record> r = mapDriver(seq, 8);
    ASSERT_EQ(3u, r.size());
    EXPECT_EQ(91u, r[0].code);
    EXPECT_EQ("Inserted: PD 01(e1/s0)", r[0].text);
    EXPECT_EQ(112u, r[1].code);
    // A device that left is named by its enclosure and slot from the removed list.
    EXPECT_EQ("Removed: PD ffff(e1/s2)", r[1].text);
    EXPECT_EQ(223u, r[2].code);
    EXPECT_EQ("SAS wide port 3 lost link on PHY 7", r[2].text);
    for (const Record& x : r) {
        // All three records come from one driver event, so they share its sequence number.
        EXPECT_EQ(seq, x.seq);
        EXPECT_NE(0u, x.time);
    }
    EXPECT_EQ(1, r[1].eventClass);
    EXPECT_EQ(2u, r[1].locale);
    EXPECT_EQ(10u, r[1].argType);
    // The removal event the simulated driver logged names the same device.
    std::vector<Record> removed = mapDriver(removal, 1);
    ASSERT_EQ(1u, removed.size());
    EXPECT_EQ("Removed: PD ffff(e1/s2)", removed[0].text);
}

TEST_F(ItEvents, ListsLongerThanTheirRecordsOrTablesAreCutAtTheirBounds) {
    // A topology change list claiming 255 phy entries holds 45 in its event data; a PCIe list 22.
    uint32_t seq = nextDriverSeq();
    // Built without entries, then the count is raised to 255. The data can hold 45, and each is
    // filled with a link loss, so that every entry read gives one record.
    std::vector<uint8_t> sas = topologyList(0, 0, {});
    sas[8] = 255;
    for (uint32_t k = 0; k < 45; ++k) {
        sas[12 + 4 * k + 2] = 0x1A;
        sas[12 + 4 * k + 3] = 3;
    }
    iocsim::appendDriverEvent(adapter, kMpiSasTopologyList, sas);
    std::vector<uint8_t> pcie(192, 0);
    pcie[8] = 255;
    // PCIe entries take 8 bytes: (192 - 12) / 8 gives 22 whole ones. Status 2, not responding,
    // makes each of them a removal record.
    for (uint32_t k = 0; k < 22; ++k) {
        wr16(pcie.data(), 12 + 8 * k, 0x7000);
        pcie[12 + 8 * k + 2] = 2;
    }
    iocsim::appendDriverEvent(adapter, kMpiPcieTopologyList, pcie);
    // There is room for 300 records, so the total of 67 comes from the bounds of the lists and not
    // from the output buffer.
    EXPECT_EQ(45u + 22u, mapDriver(seq, 300).size());
    // A removed-device count beyond the table's 256 entries starts the list over: nothing past it is read.
    ctrl->m_pdRmvdCount = 100000;
    seq = nextDriverSeq();
    // Handle 0x7777 is known neither as present nor as removed, so the slot falls back to 255
    // while the enclosure comes from the list itself.
    iocsim::appendDriverEvent(adapter, kMpiSasTopologyList, topologyList(1, 0, {{0x7777, 0, 2}}));
    std::vector<Record> r = mapDriver(seq, 4);
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ("Removed: PD ffff(e1/s255)", r[0].text);
}

TEST_F(ItEvents, LinkRateChangesCountOnlyAcrossTheLinkUpBoundary) {
    // Rates 1 and 2 count as down, 9 and A as up. 0xA9 goes from 9 to A and 0x21 from 1 to 2, so
    // neither crosses the boundary; 0x91 comes up (224) and 0x1A goes down (223).
    struct Case {
        uint8_t rates;  // new rate in the upper nibble, previous in the lower
        uint32_t code;
    } cases[] = {{0xA9, 0}, {0x21, 0}, {0x91, 224}, {0x1A, 223}, {0x99, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rates));
        uint32_t seq = nextDriverSeq();
        iocsim::appendDriverEvent(adapter, kMpiSasTopologyList, topologyList(0, 0, {{0, c.rates, 3}}));
        std::vector<Record> r = mapDriver(seq, 4);
        ASSERT_EQ(c.code == 0 ? 0u : 1u, r.size());
        if (c.code != 0) {
            EXPECT_EQ(c.code, r[0].code);
        }
    }
}

TEST_F(ItEvents, DiscoveryStatusNamesTheFirstListedErrorAndRefreshesOnlyAfterATopologyChange) {
    // A status can have several bits set, yet gives at most one record. 0x6 holds 0x2 and 0x4 and
    // is reported as 120 alone, 0x3000 holds two bits and is reported as 129, and 0x8 has no event
    // at all.
    struct Case {
        uint32_t status;
        uint32_t code;
    } cases[] = {{0x6, 120}, {0x8, 0}, {0x3000, 129}, {0x1, 119}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        uint32_t seq = nextDriverSeq();
        std::vector<uint8_t> d(192, 0);
        wr32(d.data(), 4, c.status);
        iocsim::appendDriverEvent(adapter, kMpiSasDiscovery, d);
        std::vector<Record> r = mapDriver(seq, 4);
        ASSERT_EQ(c.code == 0 ? 0u : 1u, r.size());
        if (c.code != 0) {
            EXPECT_EQ(EventDescription[c.code].text, r[0].text);
        }
    }
    // Started, completed: no device moved, no refresh.
    int reads = devicePageReads;
    uint32_t seq = nextDriverSeq();
    iocsim::appendDriverEvent(adapter, kMpiSasDiscovery, withBytes({{1, 1}}));
    iocsim::appendDriverEvent(adapter, kMpiSasDiscovery, withBytes({{1, 2}}));
    mapDriver(seq, 4);
    EXPECT_EQ(reads, devicePageReads);
    // A device left between start and completion: the completion refreshes.
    seq = nextDriverSeq();
    iocsim::appendDriverEvent(adapter, kMpiSasDiscovery, withBytes({{1, 1}}));
    iocsim::removeDevice(adapter, 0x0C);
    iocsim::appendDriverEvent(adapter, kMpiSasDiscovery, withBytes({{1, 2}}));
    // Read after the removal and just before the mapping, so that the difference belongs to the
    // mapping of the three events: start, removal and completion.
    reads = devicePageReads;
    mapDriver(seq, 4);
    int afterRemoval = devicePageReads - reads;
    EXPECT_GT(afterRemoval, 0);
    ctrl->topologyChanged = 0;
}

TEST_F(ItEvents, OneDriverEventRefreshesTheCacheOnceAndPredictiveFailuresNameTheDrive) {
    std::vector<uint8_t> d(192, 0);
    // An event before it, so that the queue holds the one before the wanted one (a reader whose
    // wanted event is the queue's oldest fell behind it, and refreshes the cache for that).
    iocsim::appendDriverEvent(adapter, 0x21, d);
    uint32_t seq = nextDriverSeq();
    // Byte 2 is the reason, here 5 for a predictive failure, and the 16 bits at byte 6 name the
    // device, 0x0C.
    d[2] = 5;
    wr16(d.data(), 6, 0x0C);
    iocsim::appendDriverEvent(adapter, kMpiSasDeviceStatus, d);
    int reads = devicePageReads;
    std::vector<Record> r = mapDriver(seq, 4);
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ("Predictive failure: PD 02(e1/s1)", r[0].text);
    int once = devicePageReads - reads;
    EXPECT_GT(once, 0);
    // The same event is mapped a second time. It has been handled once, so it must not cost
    // another refresh.
    reads = devicePageReads;
    mapDriver(seq, 4);
    EXPECT_EQ(reads, devicePageReads);
    // An unknown reason gives nothing; so does an event type without a mapping.
    d[2] = 7;
    iocsim::appendDriverEvent(adapter, kMpiSasDeviceStatus, d);
    // Both events are read from the one after seq on; the first has reason 7, the second type
    // 0x21, and neither may leave a record.
    iocsim::appendDriverEvent(adapter, 0x21, d);
    EXPECT_TRUE(mapDriver(seq + 1, 4).empty());
}

TEST_F(ItEvents, PcieEventsNameTheDriveByItsHandleAndResetsPrintTheReason) {
    uint32_t seq = nextDriverSeq();
    std::vector<uint8_t> d(192, 0);
    d[2] = 8;
    wr16(d.data(), 6, 0x20);
    iocsim::appendDriverEvent(adapter, kMpiPcieDeviceStatus, d);
    std::vector<uint8_t> list(192, 0);
    wr16(list.data(), 0, 1);
    // Two entries of 8 bytes, at 12 and 20, each with its handle first and its status two bytes
    // later. The entry with status 4 gives nothing, so the two records expected are the reset and
    // the departure.
    list[8] = 2;
    wr16(list.data(), 12, 0x20);
    list[14] = 4;  // no change
    wr16(list.data(), 20, 0x20);
    list[22] = 2;  // not responding
    iocsim::appendDriverEvent(adapter, kMpiPcieTopologyList, list);
    std::vector<Record> r = mapDriver(seq, 4);
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ(268u, r[0].code);
    EXPECT_EQ("PD 04(e1/s4) reset (Type 08)", r[0].text);
    EXPECT_EQ(112u, r[1].code);
    // The device id is ffff although 0x20 is still in the simulated topology: a departure names
    // the drive by enclosure and slot, while the reset record before it carries the id 04.
    EXPECT_EQ("Removed: PD ffff(e1/s4)", r[1].text);
}

TEST_F(ItEvents, TheFilterKeepsClassAndLocaleAndTheRoomBoundsTheRecords) {
    ASSERT_TRUE(iocsim::removeDevice(adapter, 0x0D));
    // Minus one takes in the event that removeDevice has just logged, so the removal is the first
    // candidate of the three.
    uint32_t seq = nextDriverSeq() - 1;
    std::vector<uint8_t> d(192, 0);
    d[2] = 5;
    wr16(d.data(), 6, 0x0B);
    iocsim::appendDriverEvent(adapter, kMpiSasDeviceStatus, d);
    iocsim::appendDriverEvent(adapter, kMpiSasTopologyList, topologyList(1, 0, {{0x0B, 0xAA, 1}}));
    // Class 1, locale 0x0002: the removal (112) and the predictive failure (96), not the insertion (91).
    std::vector<Record> r = mapDriver(seq, 8, 0x01000002);
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ(112u, r[0].code);
    EXPECT_EQ(96u, r[1].code);
    // Class 0 would let every one of them pass, but none has locale 0x0010: the locale alone
    // rejects them.
    EXPECT_TRUE(mapDriver(seq, 8, 0x00000010).empty());
    // Five qualifying entries, room for two.
    seq = nextDriverSeq();
    for (int i = 0; i < 5; ++i)
        iocsim::appendDriverEvent(adapter, kMpiSasTopologyList, topologyList(0, 0, {{0, 0x1A, 3}}));
    EXPECT_EQ(2u, mapDriver(seq, 2).size());
    // The same events are mapped again with more room, and all five come back: the earlier call
    // that stopped at two did not use any of them up.
    EXPECT_EQ(5u, mapDriver(seq, 8).size());
    EXPECT_TRUE(mapDriver(nextDriverSeq(), 8).empty());
    // The library's exit ends the mapping at the next entry.
    gQuitAEN = 1;
    EXPECT_TRUE(mapDriver(seq, 8).empty());
    gQuitAEN = 0;
}

TEST_F(ItEvents, FirmwareLogEntriesMapByLogCodeWithTheirTimes) {
    // Four little-endian words: 0x1234, 0x0011, 0x5678, 0x0022. The text prints each pair swapped,
    // as 0011/1234/0022/5678.
    std::vector<uint8_t> ids = {0x34, 0x12, 0x11, 0x00, 0x78, 0x56, 0x22, 0x00};
    iocsim::appendLogEntry(adapter, 0x123, 1, ids);
    std::vector<uint8_t> name = {'q', 'x', 'f', 'w', '.', 'b', 'i', 'n'};
    iocsim::appendLogEntry(adapter, 0, 3, name);
    iocsim::appendLogEntry(adapter, 1700000000000ull, 2, {});
    // Firmware device 0x0C in enclosure 1, slot 1; then an enclosure the cache does not know.
    iocsim::appendLogEntry(adapter, 0, 27, {0x0C, 0x00, 0x01, 0x01});
    // Enclosure 9 is not in the cache: the record keeps slot 5 from the entry, but shows device
    // ffff and enclosure 0.
    iocsim::appendLogEntry(adapter, 0, 93, {0x77, 0x00, 0x09, 0x05});
    // A log code without a mapping. Six entries were appended and five records are expected; as it
    // comes last, the other sequence numbers still run from 0 to 4.
    iocsim::appendLogEntry(adapter, 0, 55, {});
    std::vector<Record> r;
    ASSERT_EQ(QX_SUCCESS, eventDetails(0, 8 + 8 * 256, &r));
    ASSERT_EQ(5u, r.size());
    EXPECT_EQ(0u, r[0].code);
    EXPECT_EQ("Firmware initialization started (PCI ID 0011/1234/0022/5678)", r[0].text);
    // A small time such as 0x123 is no calendar date. It is kept in the low bits, with 0xFF in the
    // top byte to tell it from a date, and an entry with time 0 stays 0.
    EXPECT_EQ(0xFF000123u, r[0].time);
    EXPECT_EQ("Flashing image: qxfw.bin", r[1].text);
    EXPECT_EQ(0u, r[1].time);
    EXPECT_EQ("Flash error", r[2].text);
    EXPECT_NE(0u, r[2].time);
    // The entry of 1700000000000 ms has a real date, so its record must not carry the 0xFF mark.
    EXPECT_NE(0xFFu, r[2].time >> 24);
    EXPECT_EQ("SAS/SATA mixing not supported in enclosure; PD 02(e1/s1) disabled", r[3].text);
    EXPECT_EQ("Microcode update started on PD ffff(e0/s5)", r[4].text);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(i, r[i].seq);
}

TEST_F(ItEvents, AReaderBehindTheLogRefreshesTheDeviceCacheAndReadsFromTheOldestEntry) {
    for (int i = 0; i < 5; ++i) iocsim::appendLogEntry(adapter, 0, 4, {});
    json& entries = adapter["firmwareLog"]["entries"];
    entries.erase(entries.begin(), entries.begin() + 2);  // entries 2 to 4 left
    // From 0 or 2 the entry before the one wanted is gone; from 3 and 5 it is there; from 9
    // nothing is new.
    const struct {
        // What decides the refresh is the entry before the wanted one. From 2 nothing is lost, but
        // entry 1 is gone, so the reader cannot tell and refreshes; from 3 it finds entry 2 and
        // does not.
        uint32_t from;
        size_t records;
        bool refreshed;
    } cases[] = {{0, 3, true}, {2, 3, true}, {3, 2, false}, {5, 0, false}, {9, 0, false}};
    for (const auto& c : cases) {
        const int before = devicePageReads;
        std::vector<Record> r;
        ASSERT_EQ(QX_SUCCESS, eventDetails(c.from, 8 + 8 * 256, &r)) << c.from;
        EXPECT_EQ(c.records, r.size()) << c.from;
        if (!r.empty()) {
            // The newest entry is 4, so the first record's number follows from the count: three
            // records start at 2, two at 3.
            EXPECT_EQ(5u - c.records, r[0].seq) << c.from;
        }
        EXPECT_EQ(c.refreshed, devicePageReads > before) << c.from;
    }
}

TEST_F(ItEvents, LogTimesAfter2038KeepTheirDateAndTheirDaylightSaving) {
    // Seconds from 1970 to 2000. Log entries carry milliseconds since 1970 and records carry
    // seconds since 2000. Noon on 1 January 2040 is 2209032000 in seconds since 1970, more than a
    // signed 32-bit value holds, but 1262347200 since 2000.
    const int64_t kTo2000 = 946684800;
    auto noonUtc = [](int64_t y, unsigned m, unsigned d) { return fwclock::daysSince2000(y, m, d) * 86400 + 43200; };
    iocsim::appendLogEntry(adapter, static_cast<uint64_t>(noonUtc(2040, 1, 1) + kTo2000) * 1000, 4, {});
    iocsim::appendLogEntry(adapter, static_cast<uint64_t>(noonUtc(2040, 4, 20) + kTo2000) * 1000, 4, {});
    std::vector<Record> r;
    {
        // The zone is set just for the call that converts the times; the expected values below are
        // computed from UTC and do not depend on it.
        ScopedZone zone(ScopedZone::kCentralEurope);
        ASSERT_EQ(QX_SUCCESS, eventDetails(0, 8 + 4 * 256, &r));
    }
    ASSERT_EQ(2u, r.size());
    // Winter: an hour on; summer: two.
    EXPECT_EQ(static_cast<uint32_t>(noonUtc(2040, 1, 1) + 3600), r[0].time);
    EXPECT_EQ(static_cast<uint32_t>(noonUtc(2040, 4, 20) + 7200), r[1].time);
    struct tm shown;
    fwclock::toTm(r[0].time, &shown);
    EXPECT_EQ(2040, shown.tm_year + 1900);
}

TEST_F(ItEvents, EventDetailsAnswerFromTheWantedEntryWithinTheirBuffer) {
    for (int i = 0; i < 4; ++i) iocsim::appendLogEntry(adapter, 0, 4, {});
    adapter["firmwareLog"]["entries"].erase(adapter["firmwareLog"]["entries"].begin());  // oldest kept: 1
    std::vector<Record> r;
    ASSERT_EQ(QX_SUCCESS, eventDetails(0, 8 + 4 * 256, &r));
    ASSERT_EQ(3u, r.size());
    EXPECT_EQ(1u, r[0].seq);
    // The entries left are 1, 2 and 3. From 2 on there are two, and from 9 on there are none,
    // which is a success with a count of 0 and not an error.
    ASSERT_EQ(QX_SUCCESS, eventDetails(2, 8 + 4 * 256, &r));
    EXPECT_EQ(2u, r.size());
    ASSERT_EQ(QX_SUCCESS, eventDetails(9, 8 + 4 * 256, &r));
    EXPECT_TRUE(r.empty());
    // A record takes 256 bytes after an 8-byte head: 520 bytes hold two records, 264 hold one, and
    // 263 are refused because not even one fits. A buffer smaller than the log cuts the answer
    // short without an error.
    ASSERT_EQ(QX_SUCCESS, eventDetails(1, 520, &r));
    EXPECT_EQ(2u, r.size());
    ASSERT_EQ(QX_SUCCESS, eventDetails(1, 264, &r));
    EXPECT_EQ(1u, r.size());
    // Class 1 and up: "Flash of new firmware image(s)complete" (class 0) is filtered out.
    ASSERT_EQ(QX_SUCCESS, eventDetails(1, 520, &r, 0x0100FFFF));
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, eventDetails(1, 263, &r));
    QxLibCmdParam p = makeLibPacket(kEvent, 1, kCtrl, nullptr, 1024);
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_POINTER, GetEventDetails(&p));
    // Through the dispatcher, an empty log answers a count of 0.
    adapter["firmwareLog"]["entries"] = json::array();
    // Filled with 0xEE first, so a count of 0 must have been written by the command.
    std::vector<uint8_t> out(264, 0xEE);
    p = makeLibPacket(kEvent, 1, kCtrl, out.data(), 264);
    EXPECT_EQ(QX_SUCCESS, ProcessLibCommandIT(&p));
    EXPECT_EQ(0u, rd32(out.data(), 0));
}

TEST_F(ItEvents, ClearingTheLogEmptiesAChangeablePageAndRestartsEveryRegistrationsReading) {
    // A registration of this controller that has read the log up to 7.
    CAenProcessor* p = new CAenProcessor();
    std::memset(static_cast<void*>(p), 0, sizeof(*p));
    // Comes after the memset, which would otherwise wipe the initialised mutex. The processor is
    // entered into the registry by hand, without a registration call, so that its sequence numbers
    // can be set freely.
    QXInitMutex(&p->m_mutex);
    p->m_regAenInput.count = 2;
    p->m_regAenInput.regCtrl[0] = {kCtrl, 0xFFFF, 7};
    p->m_regAenInput.regCtrl[1] = {kCtrl + 1, 0xFFFF, 7};
    p->m_regId = 3;
    gAenRegIT.m_aenProcessor[gAenRegIT.m_count++] = p;
    for (int i = 0; i < 3; ++i) iocsim::appendLogEntry(adapter, 0, 4, {});
    // With a log page that cannot be changed the command still succeeds: the three entries stay,
    // but the registration's reading restarts at 0. The second entry belongs to another controller
    // and must keep its 7.
    adapter["firmwareLog"]["changeable"] = false;
    QxLibCmdParam clear = makeLibPacket(kEvent, 2, kCtrl, nullptr, 0);
    EXPECT_EQ(QX_SUCCESS, ProcessLibCommandIT(&clear));
    EXPECT_EQ(3u, adapter["firmwareLog"]["entries"].size());
    EXPECT_EQ(0u, p->m_regAenInput.regCtrl[0].seqNum);
    EXPECT_EQ(7u, p->m_regAenInput.regCtrl[1].seqNum);
    adapter["firmwareLog"]["changeable"] = true;
    EXPECT_EQ(QX_SUCCESS, ProcessLibCommandIT(&clear));
    EXPECT_TRUE(adapter["firmwareLog"]["entries"].empty());
    uint8_t info[20];
    QxLibCmdParam seq = makeLibPacket(kEvent, 0, kCtrl, info, sizeof(info));
    EXPECT_EQ(QX_SUCCESS, ProcessLibCommandIT(&seq));
    EXPECT_EQ(std::vector<uint8_t>(20, 0), std::vector<uint8_t>(info, info + 20));
    // No log page at all: the read's status comes back.
    adapter.erase("firmwareLog");
    EXPECT_EQ(QX_IOC_STATUS_BASE | 0x22, ProcessLibCommandIT(&clear));
    // The processor was made by this test, so it is taken out of the registry before it is
    // deleted; the clean-up in TearDown would otherwise find it there.
    gAenRegIT.m_count = 0;
    QXDestroyMutex(&p->m_mutex);
    delete p;
}

// Guards gEvents, which the callback fills from an event thread while the test reads it.
std::mutex gDelivered;
std::vector<std::vector<uint8_t>> gEvents;

// The callback given to the library. It copies the whole event of 268 bytes, a 12-byte head and a
// 256-byte record, so that the test can look at it after the callback has returned.
int collect(void* event) {
    std::lock_guard<std::mutex> hold(gDelivered);
    const uint8_t* e = static_cast<const uint8_t*>(event);
    gEvents.emplace_back(e, e + 268);
    return 0;
}

TEST_F(ItEvents, ARegistrationsCallbackReceivesMappedDriverEventsAndLibraryEvents) {
    {
        std::lock_guard<std::mutex> hold(gDelivered);
        gEvents.clear();
    }
    gAenRegIT.m_initAenDOne = 1;  // the monitors are not part of this test
    QX_REG_AEN_INPUT_S input;
    std::memset(&input, 0, sizeof(input));
    input.count = 1;
    input.regCtrl[0] = {kCtrl, 0x0000FFFF, 0};
    input.pFunc = addressOf(reinterpret_cast<void*>(&collect));
    QX_REG_AEN_OUTPUT_S out;
    std::memset(&out, 0, sizeof(out));
    ASSERT_EQ(QX_SUCCESS, CAenRegistration_Register(&gAenRegIT, &input, &out));
    ASSERT_EQ(1u, out.regCtrlCount);
    EXPECT_EQ(0u, out.regId);
    {
        std::lock_guard<std::mutex> hold(simMutex);
        iocsim::removeDevice(adapter, 0x0B);
    }
    // A library event stored by the enclosure check.
    std::memset(LibraryEvents(0)[0], 0, kEventRecordSize);
    // A stored library record of which the code alone is set; the test recognises it by that. The
    // count below makes it visible to the retrieval.
    wr32(LibraryEvents(0)[0], kEvtCode, 168);
    gQXEventCount[0] = 1;
    gMaxQxitEvents[0] = 1;
    RetrieveNewAens();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        {
            // The lock is held for the look at the vector and released before the sleep. Held
            // across the sleep, it would keep the callback from adding the events waited for.
            std::lock_guard<std::mutex> hold(gDelivered);
            if (gEvents.size() >= 2) break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The second event can be in the vector while its callback is still returning. The test waits
    // for the flag to clear, so that no event thread is at work when the registration is cleaned
    // up.
    while (gAenRegIT.m_aenProcessor[0]->m_callbackInProgress != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard<std::mutex> hold(gDelivered);
    ASSERT_EQ(2u, gEvents.size());
    // Layout of a delivered event: status in bytes 0 and 1, source in byte 2, controller at 4,
    // registration id at 8, the record from 12 on. Driver events are delivered before the
    // library's own.
    EXPECT_EQ(kEventSourceDriver, gEvents[0][2]);
    EXPECT_EQ(kCtrl, rd32(gEvents[0].data(), 4));
    EXPECT_EQ(0u, rd32(gEvents[0].data(), 8));
    Record removed = recordAt(gEvents[0].data() + 12);
    EXPECT_EQ(112u, removed.code);
    EXPECT_EQ("Removed: PD ffff(e1/s0)", removed.text);
    EXPECT_EQ(kEventSourceLibrary, gEvents[1][2]);
    EXPECT_EQ(168u, rd32(gEvents[1].data(), 12 + kEvtCode));
}

TEST_F(ItEvents, TheLibrarysEndTakesTheStoredCountsWithTheRecords) {
    std::memset(LibraryEvents(0)[0], 0, kEventRecordSize);
    wr32(LibraryEvents(0)[0], kEvtCode, 168);
    gQXEventCount[0] = 1;
    // The last controller's count is set too, so that clearing just the first one would be
    // noticed.
    gQXEventCount[63] = kLibraryEventsPerCtrl;
    CleanLibrary();
    // The exit flag is global and is put back, so that it does not carry over into the tests that
    // follow.
    gExitLib = 0;
    // A count left would deliver the fresh store's zeroed records after a restart.
    for (uint32_t count : gQXEventCount) EXPECT_EQ(0u, count);
}

std::atomic<bool> gHold{false};

// Keeps its event thread inside the callback for as long as gHold is set, which lets a test
// observe a registration whose delivery is in progress. A test using it has to clear gHold before
// it waits for the events.
int collectHeld(void* event) {
    while (gHold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return collect(event);
}

// Registers for kCtrl with class 0 and up in every locale, reading from 0, and returns the id
// given. The output is zeroed first, so a failed registration also returns 0; the expectation is
// what reports it.
uint32_t registerWith(int (*callback)(void*)) {
    QX_REG_AEN_INPUT_S input;
    std::memset(&input, 0, sizeof(input));
    input.count = 1;
    input.regCtrl[0] = {kCtrl, 0x0000FFFF, 0};
    input.pFunc = addressOf(reinterpret_cast<void*>(callback));
    QX_REG_AEN_OUTPUT_S out;
    std::memset(&out, 0, sizeof(out));
    EXPECT_EQ(QX_SUCCESS, CAenRegistration_Register(&gAenRegIT, &input, &out));
    return out.regId;
}

// True when no registration has a callback running. It looks at the registry as it is now, so a
// delivery that starts later is not excluded.
bool idle() {
    for (uint32_t k = 0; k < gAenRegIT.m_count; ++k)
        if (gAenRegIT.m_aenProcessor[k]->m_callbackInProgress != 0) return false;
    return true;
}

// Waits until enough events have arrived and no callback is running, for at most 20 seconds of
// real time. The assertion leaves this function alone and not the calling test, so callers still
// check the size before they index gEvents.
void waitFor(size_t events) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(gDelivered);
            if (gEvents.size() >= events && idle()) return;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST_F(ItEvents, AFailedDriverFetchIsReportedInARecordOfZerosWithItsStatus) {
    {
        std::lock_guard<std::mutex> hold(gDelivered);
        gEvents.clear();
    }
    gAenRegIT.m_initAenDOne = 1;
    const uint32_t id = registerWith(collect);
    // The retrieval counts the new event; the event thread's own fetch then fails.
    static std::atomic<int> reports;
    // A static, so the lambda uses it without a capture; it has to be set back because it keeps
    // its value when the test is repeated.
    reports = 0;
    auto sim = fake.onIoctl;
    fake.onIoctl = [sim](uint32_t request, uint8_t* r) {
        // Event reports alone are counted, since the comparison comes first. Report 1 is the
        // retrieval's own and goes through; report 2, from the event thread, fails with EIO, and
        // later ones work again.
        if (request == kReqEventReport && ++reports == 2) return EIO;
        return sim(request, r);
    };
    {
        std::lock_guard<std::mutex> hold(simMutex);
        iocsim::removeDevice(adapter, 0x0B);
    }
    RetrieveNewAens();
    waitFor(1);
    fake.onIoctl = sim;
    std::lock_guard<std::mutex> hold(gDelivered);
    ASSERT_FALSE(gEvents.empty());
    const std::vector<uint8_t>& failed = gEvents[0];
    EXPECT_EQ(QX_ERR_IOCTL_FAILED, rd16(failed.data(), 0));
    EXPECT_EQ(0, failed[2]) << "no source: nothing was delivered";
    EXPECT_EQ(0, failed[3]);
    EXPECT_EQ(kCtrl, rd32(failed.data(), 4));
    // The head is filled in even for a failure, so the receiver can tell which registration and
    // controller it concerns.
    EXPECT_EQ(id, rd32(failed.data(), 8));
    EXPECT_EQ(std::vector<uint8_t>(256, 0), std::vector<uint8_t>(failed.begin() + 12, failed.end()));
}

TEST_F(ItEvents, AControllerOfTwoRegistrationsIsExaminedOnceAndServesBoth) {
    {
        std::lock_guard<std::mutex> hold(gDelivered);
        gEvents.clear();
    }
    gAenRegIT.m_initAenDOne = 1;
    EXPECT_EQ(0u, registerWith(collect));
    gHold = true;
    EXPECT_EQ(1u, registerWith(collectHeld));
    {
        std::lock_guard<std::mutex> hold(simMutex);
        iocsim::removeDevice(adapter, 0x0C);
    }
    // Taken after the registrations, so that the difference covers the retrieval alone: one
    // controller examined once waits 2000 ms, although two registrations ask for it.
    uint64_t slept = fake.sleptMs;
    RetrieveNewAens();
    EXPECT_EQ(2000u, fake.sleptMs - slept);
    // The held callback's event thread keeps its registration.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (gAenRegIT.m_aenProcessor[1]->m_callbackInProgress == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // While the callback is held, unregistering is refused with the same code as for an unknown
    // id. Once released and idle, the same call succeeds below, and a second one finds nothing.
    EXPECT_EQ(QX_ERR_REGISTRATION_NOT_FOUND, CAenRegistration_UnRegister(&gAenRegIT, 1));
    gHold = false;
    waitFor(2);
    std::lock_guard<std::mutex> hold(gDelivered);
    ASSERT_EQ(2u, gEvents.size());
    // The two registrations deliver from their own threads, in no fixed order, so the ids are
    // sorted before they are compared.
    std::vector<uint32_t> ids = {rd32(gEvents[0].data(), 8), rd32(gEvents[1].data(), 8)};
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), ids);
    for (const auto& e : gEvents) EXPECT_EQ("Removed: PD ffff(e1/s1)", recordAt(e.data() + 12).text);
    EXPECT_EQ(QX_SUCCESS, CAenRegistration_UnRegister(&gAenRegIT, 1));
    EXPECT_EQ(QX_ERR_REGISTRATION_NOT_FOUND, CAenRegistration_UnRegister(&gAenRegIT, 1));
}

// Extended status records the fake enclosure services answer, one per read; a failure status
// when the list runs out.
std::vector<std::vector<uint8_t>> gStatus;
// Index of the next record to serve; it also tells a test how many reads succeeded.
size_t gReads = 0;
uint16_t gReadDevice = 0xFFFF;

// Stands in for the read of an enclosure's status. It remembers the device asked, for the sweep
// test, and copies no more than the caller's length. Once the list runs out it returns 0x4004 and
// leaves the buffer alone.
uint32_t fakeReader(uint32_t, uint16_t device, uint8_t* buffer, uint32_t length) {
    gReadDevice = device;
    if (gReads >= gStatus.size()) return 0x4004;
    std::memcpy(buffer, gStatus[gReads++].data(), std::min<size_t>(length, kEnclStatusExSize));
    return QX_SUCCESS;
}

// An extended status record: counts per element type, status byte 3 of each element.
std::vector<uint8_t> statusEx(const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& types) {
    // The count of type t is at byte 5 + t, and the elements follow from byte 132 in order of
    // type, 8 bytes each, whatever order the argument has. 12 slots, 2 supplies, 4 fans, 1 sensor
    // and 1 port are 20 elements, so the length at byte 0 is 132 + 160 = 292.
    std::vector<uint8_t> r(kEnclStatusExSize, 0);
    uint32_t entry = 0;
    for (uint8_t t = 1; t <= 25; ++t)
        for (const auto& tt : types)
            if (tt.first == t) {
                r[5 + t] = static_cast<uint8_t>(tt.second.size());
                for (uint8_t s : tt.second) r[132 + 8 * entry++ + 3] = s;
            }
    wr32(r.data(), 0, 132 + 8 * entry);
    return r;
}

// The codes stored for a controller, in the order they were stored; the count, not the contents,
// decides how many are valid.
std::vector<uint32_t> storedCodes(uint32_t ci = 0) {
    std::vector<uint32_t> codes;
    for (uint32_t i = 0; i < gQXEventCount[ci]; ++i) codes.push_back(rd32(LibraryEvents(ci)[i], kEvtCode));
    return codes;
}

TEST_F(ItEvents, EnclosureChecksStoreOneRecordPerChangeAndRepeatOnlyTemperatureConditions) {
    const std::vector<uint8_t> slots(12, 0), twoPs = {0, 0}, fans = {0, 0, 0, 0};
    auto record = [&](std::vector<uint8_t> ps, std::vector<uint8_t> f, std::vector<uint8_t> temps,
                      std::vector<uint8_t> ports = {0}) {
        return statusEx({{1, slots}, {2, ps}, {3, f}, {4, temps}, {17, ports}});
    };
    // Each step is compared with the one before it, so a status stays in the list until it is
    // meant to change: fan 2 keeps its 0x40 to the end and is reported once. A sensor above its
    // warning level is reported at every check.
    struct Step {
        const char* name;
        std::vector<uint8_t> status;
        std::vector<uint32_t> codes;
    } steps[] = {
        {"fan 2 fails", record(twoPs, {0, 0, 0x40, 0}, {0}), {168}},
        {"nothing more for it", record(twoPs, {0, 0, 0x40, 0}, {0}), {}},
        {"sensor above warning", record(twoPs, {0, 0, 0x40, 0}, {0x04}), {179}},
        {"still above warning", record(twoPs, {0, 0, 0x40, 0}, {0x04}), {179}},
        {"back to normal", record(twoPs, {0, 0, 0x40, 0}, {0}), {233}},
        {"power supply 1 pulled", record({0}, {0, 0, 0x40, 0}, {0}), {173}},
        {"put back", record(twoPs, {0, 0, 0x40, 0}, {0}), {172}},
        {"off, AC fail, port disabled", record({0x12, 0}, {0, 0, 0x40, 0x03}, {0}, {0x01}), {204, 206, 243, 166}},
        {"on again", record({0, 0}, {0, 0, 0x40, 0x03}, {0}, {0}), {205, 207, 167}},
    };
    // One record ahead of the steps, for the snapshot that the first check compares against.
    gStatus = {record(twoPs, fans, {0})};
    for (const Step& s : steps) gStatus.push_back(s.status);
    gReads = 0;
    // The first check reads twice (snapshot and current) and finds no change between them.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Emptied before each check, so that the codes are those of this step. The sequence
        // counter is left alone and goes on counting.
        gQXEventCount[0] = 0;
        ASSERT_EQ(QX_SUCCESS, getEnclosureFault(kCtrl, 0, 1, fakeReader));
        EXPECT_EQ(s.codes, storedCodes());
    }
    // Nine steps and ten reads: the first check read twice, all others once.
    EXPECT_EQ(1u + sizeof(steps) / sizeof(steps[0]), gReads);
    Record fan = recordAt(LibraryEvents(0)[0]);  // the last step's first record: power supply 0 switched on
    EXPECT_EQ("Enclosure 1 Power supply 0 switched on", fan.text);
    EXPECT_EQ(23u, fan.argType);
    EXPECT_EQ(4u, fan.locale);
    // A failed read keeps the snapshot; numbering goes on from the controller's counter.
    uint32_t next = gMaxQxitEvents[0];
    // The list has run out, so the reader fails. Its status is passed on unchanged, and no
    // sequence number is used up.
    EXPECT_EQ(0x4004u, getEnclosureFault(kCtrl, 0, 1, fakeReader));
    EXPECT_EQ(next, gMaxQxitEvents[0]);
    // An enclosure index beyond the snapshot table is not checked.
    EXPECT_EQ(QX_ERR_INVALID_PARAMETER, getEnclosureFault(kCtrl, 0, 32, fakeReader));
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_POINTER, getEnclosureFault(kCtrl + 9, 0, 1, fakeReader));
}

TEST_F(ItEvents, ASweepChecksEachEnclosuresOwnDeviceAndStoresAtMost128Records) {
    // 255 sensors over every threshold: far more changes than the store holds.
    std::vector<uint8_t> hot(255, 0x0F);
    // The first record becomes the snapshot with all sensors normal, the second the current state.
    gStatus = {statusEx({{4, std::vector<uint8_t>(255, 0)}}), statusEx({{4, hot}})};
    gReads = 0;
    gReadDevice = 0xFFFF;
    gQXEventCount[0] = 77;  // the sweep starts the controller's store afresh
    EnclosureFaultSweep(fakeReader);
    EXPECT_EQ(0, gReadDevice);  // the SEP's device id
    EXPECT_EQ(2u, gReads);
    EXPECT_EQ(kLibraryEventsPerCtrl, gQXEventCount[0]);
    EXPECT_EQ(kLibraryEventsPerCtrl, gMaxQxitEvents[0]);
    // With 0x0F a sensor gives four records, so the 128 kept cover sensors 0 to 31. The last one,
    // number 127, belongs to sensor 31, and the changes of the remaining sensors are dropped.
    Record last = recordAt(LibraryEvents(0)[kLibraryEventsPerCtrl - 1]);
    EXPECT_EQ(kLibraryEventsPerCtrl - 1, last.seq);
    EXPECT_EQ("Enclosure 1 temperature sensor 31 above error threshold", last.text);
}

TEST_F(ItEvents, TheEnclosureMonitorSweepsAfterThreeHundredSecondsAndStopsAtItsFlag) {
    // The sweep's first request to the adapter (its drive list) marks the sweep.
    auto firstReadAt = std::make_shared<std::atomic<uint64_t>>(0);
    // The former handler is copied into route before the assignment replaces it, so requests still
    // reach the simulated IOC.
    fake.onIoctl = [this, firstReadAt, route = fake.onIoctl](uint32_t request, uint8_t* r) {
        uint64_t zero = 0;
        // Stores the simulated time of the first request alone: the exchange works while the value
        // is still 0. The expected 0 is a fresh local each time, because a failed exchange
        // overwrites it with the value found.
        firstReadAt->compare_exchange_strong(zero, fake.sleptMs.load());
        return route(request, r);
    };
    fake.sleptMs = 0;
    ASSERT_EQ(QX_SUCCESS, setupEnclosureFaultMonitor());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (*firstReadAt == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Real time, unlike the simulated sleeps: the clean-up has to end the monitor promptly and not
    // wait for another round of 300 seconds.
    auto start = std::chrono::steady_clock::now();
    CleanupAenHandler();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // A hundred 3-second steps before the first sweep.
    EXPECT_EQ(300000u, firstReadAt->load());
    EXPECT_EQ(1u, gQXExitEnclosureMonitor);
}

TEST(ItEventSim, TheDriversLogKeepsItsDepthAndAResetReportsTheTopologyAgain) {
    json adapter = eventAdapter();
    adapter["eventDepth"] = 3;
    // The events get numbers 1 to 5. With a depth of 3 the oldest two are dropped, so the log
    // starts at 3.
    for (int i = 0; i < 5; ++i) iocsim::appendDriverEvent(adapter, 0x0F, {});
    ASSERT_EQ(3u, adapter["events"].size());
    EXPECT_EQ(3u, adapter["events"][0]["seq"].get<uint32_t>());
    adapter["eventDepth"] = 200;
    adapter.erase("events");
    iocsim::Ioc(adapter).hardReset();
    std::vector<uint8_t> page(10 * 200, 0);
    iocsim::reportDriverEvents(adapter, page.data(), 10);
    // Discovery started, the SAS devices of enclosure 1, the NVMe drive, discovery completed.
    std::vector<uint32_t> types;
    // The type is the first word of each 200-byte event; the page was zeroed, so a type of 0 marks
    // the end of what was reported.
    for (int i = 0; i < 10 && rd32(page.data(), 200 * i) != 0; ++i) types.push_back(rd32(page.data(), 200 * i));
    EXPECT_EQ((std::vector<uint32_t>{0x16, 0x1C, 0x32, 0x16}), types);
    // Event data starts 8 bytes into an event. Byte 8 of the second event's data is its entry
    // count: the SEP, two SAS drives and the SATA drive make 4. Byte 1 of the first and fourth
    // event tells discovery started (1) from completed (2).
    EXPECT_EQ(4, page[200 + 8 + 8]);
    EXPECT_EQ(1, page[8 + 1]);
    EXPECT_EQ(2, page[600 + 8 + 1]);
    EXPECT_EQ(1u, adapter["firmwareLog"]["entries"].size());
    EXPECT_EQ(1u, adapter["firmwareLog"]["entries"][0]["code"].get<uint32_t>());
    // A handle that is not in the topology is reported as false, which the tests that remove a
    // device rely on when they assert the result.
    EXPECT_FALSE(iocsim::removeDevice(adapter, 0x99));
}

}  // namespace
