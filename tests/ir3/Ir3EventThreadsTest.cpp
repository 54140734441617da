// The IR3 library's event registrations over the simulated driver: delivery of firmware-log,
// driver and library events to a callback, registration ids and limits, unregistering, and the
// monitor thread's stop.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ir3/Ir3LogCapture.h"
#include "ir3/Ir3SimDriver.h"
#include "ir3/Ir3TestHost.h"
#include "libs/quarrix_ir3/Ir3AenRegistration.h"
#include "libs/quarrix_ir3/Ir3EventLog.h"
#include "libs/quarrix_ir3/Ir3EventThreads.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "platform/iocsim/Driver.h"
#include "platform/iocsim/Events.h"
#include "quarrix_ir3/QuarrixIr3.h"

using namespace qxir3;
using json = nlohmann::json;
using iocsim::Driver;

namespace {

// The one adapter's controller id as the library knows it. Adding 7 gives an id that no controller
// has, which the refusal test relies on.
const uint32_t kCtrl = 0x04000000;
// Default class and locale word, one that registration accepts. Changing only its top byte from
// 0xFE to 0xFD makes it invalid, as the mask cases below show.
const uint32_t kEverything = 0xFE00FFFF;

// The control device's descriptor waits for real, so the monitor sleeps in poll.
class PollingDriver : public Ir3SimDriver {
public:
    // Blocks for up to timeoutMs and hands back poll's own result: 0 on a timeout, -1 on an error.
    // The revents field starts at 0, so a wait without an event reports no stale bits.
    int pollDevice(int fd, int timeoutMs, short* revents) override {
        struct pollfd p = {fd, POLLIN, 0};
        int n = ::poll(&p, 1, timeoutMs);
        *revents = p.revents;
        return n;
    }
};

// One IR3 adapter with three drives, two log entries and one queued driver event; its events are
// already enabled, and enabling them again removes drive 0x0D (the test's way to raise an event).
json host() {
    // Starts from the shared classic host and replaces its adapter list, so slot lookups and log
    // numbers in the tests depend on this single adapter.
    json h = ir3test::classicDriverHost();
    h["driver"]["managementRoad"] = false;
    json a = h["adapters"][0];
    a["type"] = 6;
    a["ioc"] = 0;
    json devices = ir3test::shelf(3, false);
    a["topology"] = {{"enclosures", json::array({{{"handle", 1}, {"logicalId", 0x500A0000000000F0ull}, {"flags", 1}}})},
                     {"devices", devices}};
    a["firmwareLog"] = {{"changeable", true}, {"entries", json::array()}};
    // Two entries are the least that can tell "from the newest" (one delivery) from "from 0" (two
    // deliveries).
    iocsim::appendLogEntry(a, 0, 0x03, {'i', 'r', '.', 'b', 'i', 'n'});
    iocsim::appendLogEntry(a, 0, 0x03, {'b', '.', 'b', 'i', 'n'});
    iocsim::appendDriverEvent(a, 0x16, std::vector<uint8_t>(16, 0));
    a["eventMask"] = json::array({0x30508000, 0, 0, 0x4000});
    h["adapters"] = json::array({a});
    h["faults"] = json::array({{{"mutation", "removeDevice"}, {"request", "enable"}, {"handle", 0x0D}}});
    return h;
}

// Lives at file scope because both suites hand its address to the library at start, so it has to
// outlast every run.
PollingDriver platform;

// Guards gEvents, which event threads fill through collect while the test thread reads and empties
// it.
std::mutex gDelivered;
std::vector<std::vector<uint8_t>> gEvents;
// While true, collect spins before it takes the lock. The delivering thread then stays alive for
// as long as a test needs, and the event store remains usable.
std::atomic<bool> gHold{false};

// The callback given to the library. It copies kEventDataSize bytes out of the event, so a test
// can inspect them after the callback has returned.
int collect(void* event) {
    while (gHold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::lock_guard<std::mutex> hold(gDelivered);
    const uint8_t* e = static_cast<const uint8_t*>(event);
    gEvents.emplace_back(e, e + kEventDataSize);
    return 0;
}

// The registration input carries its callback as a 32-bit word, so the function's address has to
// fit in 32 bits to survive the cast.
uint32_t addressOf(int (*fn)(void*)) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(fn)); }

// Builds a registration for one controller. Delivery begins with the log entry numbered seqNum
// itself: the newest number yields one event, one past it yields none. A null fn leaves pFunc at
// 0, a registration without a callback.
QX_REG_AEN_INPUT_S input(uint32_t seqNum, uint32_t classLocale = kEverything, int (*fn)(void*) = collect,
                         uint32_t ctrlId = kCtrl) {
    QX_REG_AEN_INPUT_S in;
    std::memset(&in, 0, sizeof(in));
    in.count = 1;
    in.regCtrl[0] = {ctrlId, classLocale, seqNum};
    in.pFunc = fn != nullptr ? addressOf(fn) : 0;
    return in;
}

// Command 0.1 through the entry point; the registration id, or ~0 on failure (*status).
uint32_t registerAen(const QX_REG_AEN_INPUT_S& in, uint32_t* status = nullptr, uint32_t askId = 0) {
    QX_REG_AEN_OUTPUT_S out;
    std::memset(&out, 0, sizeof(out));
    // The id field works both ways: a caller can ask for kInternalRegId here, and the assigned id
    // is read back from the same place.
    out.regId = askId;
    QxLibCmdParam p = makeLibPacket(0, 1, 0, &out, sizeof(out));
    // The packet carries the input's address, not a copy, so the input must stay alive until the
    // command returns.
    wr32(p.cmdParam_1b, 8, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&in)));
    uint32_t rval = static_cast<uint32_t>(ProcessLibCommandIR3(&p));
    if (status != nullptr) *status = rval;
    return rval == QX_SUCCESS ? out.regId : ~0u;
}

// Command 0.2, with the id as a plain word at offset 8 and no data buffer. Returns the library's
// status unchanged.
uint32_t unregisterAen(uint32_t id) {
    QxLibCmdParam p = makeLibPacket(0, 2, 0, nullptr, 0);
    wr32(p.cmdParam_1b, 8, id);
    return static_cast<uint32_t>(ProcessLibCommandIR3(&p));
}

// An empty table counts as idle, so waitFor(0) returns at once when nothing is registered.
bool idle() {
    for (uint32_t k = 0; k < gAenRegIR.m_count; ++k)
        if (gAenRegIR.m_pAenProcessor[k]->threadRunning()) return false;
    return true;
}

// Waits until at least n events arrived and every event thread ended.
void waitFor(size_t n) {
    // The limit turns a lost event into a failure instead of a hang. A fatal assertion here leaves
    // only this helper, so callers still check how many events they got.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        {
            // The lock is held only for the check. Keeping it through the sleep would block
            // collect and delay the very events being waited for.
            std::lock_guard<std::mutex> hold(gDelivered);
            if (gEvents.size() >= n && idle()) return;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Swapping under the lock empties the store in the same step, so the next waitFor(1) counts only
// events that arrive afterwards.
std::vector<std::vector<uint8_t>> takeEvents() {
    std::lock_guard<std::mutex> hold(gDelivered);
    std::vector<std::vector<uint8_t>> all;
    all.swap(gEvents);
    return all;
}

// The event's own data starts after a 12-byte header and its text 128 bytes further on, at byte
// 140. The text must end in a zero byte.
std::string text(const std::vector<uint8_t>& e) { return reinterpret_cast<const char*>(e.data() + 12 + 128); }

// The library starts once for the whole suite, so tests share gAenRegIR and the simulated adapter.
// TearDown brings the registration table back to empty between them.
class Ir3EventThreads : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Begins as a failure value, so a start that never reports a status does not pass the
        // check.
        int status = -1;
        dir = ir3test::startLibrary("ir3evthr", host(), &platform, &status);
        ASSERT_EQ(0, status);
        // Each test starts from an empty table: the library's own registration is taken away.
        ASSERT_EQ(QX_SUCCESS, gAenRegIR.UnRegister(kInternalRegId));
    }
    static void TearDownTestSuite() { ir3test::stopLibrary(dir); }
    void TearDown() override {
        // Must come before the unregistering: a registration whose thread is still delivering is
        // refused and stays in the table.
        waitFor(0);
        while (gAenRegIR.m_count > 0) ASSERT_EQ(QX_SUCCESS, unregisterAen(gAenRegIR.m_pAenProcessor[0]->m_regId));
        // Ids move on only when a registration is made: each test starts from a fresh table's.
        gAenRegIR.m_nextRegId = 0;
        // Drops whatever the test left unread, which would otherwise be counted by the next test's
        // waitFor.
        takeEvents();
    }
    static std::string dir;
};

std::string Ir3EventThreads::dir;

TEST_F(Ir3EventThreads, LogEntriesFromTheGivenNumberComeAtOnceAndLaterDriverAndLibraryEventsFollow) {
    uint8_t info[kEventLogInfoSize];
    ASSERT_EQ(QX_SUCCESS, GetEventSequenceInfoFunc(kCtrl, info));
    // The first word of the sequence info is the number of the newest log entry.
    uint32_t newest = rd32(info, 0);
    // Starting at the newest number skips the older of the two entries in host().
    uint32_t id = registerAen(input(newest));
    ASSERT_EQ(0u, id);
    EXPECT_EQ(1u, gAenRegIR.m_initAenDOne);
    // The newest log entry only; the driver event queued before is not delivered.
    waitFor(1);
    std::vector<std::vector<uint8_t>> got = takeEvents();
    ASSERT_EQ(1u, got.size());
    // Header layout as checked here: the source at byte 2, the controller id at byte 4, and the
    // event's data from byte 12, which for a log entry opens with its sequence number.
    EXPECT_EQ(kSourceFirmwareLog, got[0][2]);
    EXPECT_EQ(kCtrl, rd32(got[0].data(), 4));
    EXPECT_EQ(0u, rd32(got[0].data(), 8));
    EXPECT_EQ(newest, rd32(got[0].data(), 12));

    // A drive removed: the driver signals, the monitor counts and the event thread delivers.
    uint8_t mask[16] = {0};
    // The call matters for its side effect: the enable request sets off the drive removal arranged
    // in host().
    ASSERT_EQ(QX_SUCCESS, EnableEvent(kCtrl, mask));
    waitFor(1);
    got = takeEvents();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(kSourceDriver, got[0][2]);
    EXPECT_EQ(0, rd16(got[0].data(), 0));
    EXPECT_NE(std::string::npos, text(got[0]).find("Removed")) << text(got[0]);

    // A library event of the controller's slot.
    int slot = SlotOf(kCtrl);
    // The slot indexes the library's event arrays below, so a negative one has to stop the test
    // here.
    ASSERT_GE(slot, 0);
    // Writes a library event by hand into the slot's first record. The record is filled before the
    // count is raised, so a monitor looking in between does not find a half-written event.
    std::memset(LibraryEvents(slot)[0], 0, 256);
    wr32(LibraryEvents(slot)[0], 0, 1);
    wr32(LibraryEvents(slot)[0], 8, 168);
    gQXEventCount[slot] = 1;
    gMaxQxirEvents[slot] = 2;
    // Looks for new events directly instead of waiting for the monitor's next round.
    gAenRegIR.RetrieveNewAens();
    waitFor(1);
    got = takeEvents();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(kSourceLibrary, got[0][2]);
    // The record follows the 12-byte header unchanged, so the 168 written at offset 8 turns up at
    // byte 20.
    EXPECT_EQ(168u, rd32(got[0].data(), 12 + 8));
    // Counted once: a second look finds nothing new.
    gAenRegIR.RetrieveNewAens();
    // Lets any thread started by the second look finish first; checking at once could miss a late
    // duplicate.
    waitFor(0);
    EXPECT_TRUE(takeEvents().empty());
    // Takes the hand-made event away again; the retrieval log checked in the next test expects no
    // new library entries.
    gQXEventCount[slot] = 0;
}

TEST_F(Ir3EventThreads, RegistrationsAndRetrievalsLogTheirStepsAndLocks) {
    // The monitor is not part of this test: no retrieval of its own comes between.
    gAenRegIR.m_initAenDOne = 1;
    uint8_t info[kEventLogInfoSize];
    ASSERT_EQ(QX_SUCCESS, GetEventSequenceInfoFunc(kCtrl, info));
    // One past the newest entry, so the registration delivers nothing and the retrieval reports
    // this number with 0 new entries.
    const uint32_t logNext = rd32(info, 0) + 1;
    // Set by the first road and used by the last, hence declared outside the table.
    uint32_t id = ~0u;
    auto line = [](const char* format, uint32_t a, uint32_t b) {
        char text[160];
        std::snprintf(text, sizeof(text), format, a, b);
        return std::string(text);
    };
    // The roads run in order and build on each other: the first makes the registration that the
    // retrieval examines and the last removes. The expected lines are functions because some hold
    // numbers that exist only once the road has run.
    const struct {
        const char* road;
        std::function<void()> run;
        std::function<std::vector<std::string>()> lines;
    } roads[] = {
        {"a registration", [&] { id = registerAen(input(logNext)); },
         [&] {
             const uint32_t drv = gAenRegIR.m_pAenProcessor[0]->m_drvEvtSeqNum[0];
             return std::vector<std::string>{
                 "Entering Register function",
                 "Register: m_mutex acquired",
                 line("CAenRegistration: pRegAenOutput->regCtrlCount %d m_drvEvtSeqNum[cno] %d", 0, drv),
                 "Register: count 1, nextRegId 1",
                 "Register: Mutex released",
                 "Register exit nReturn 0"};
         }},
        {"a registration refused", [&] { registerAen(input(logNext, 0x05000000 | 0xFFFF)); },
         [] {
             // The log prints the status in decimal: 32778 is 0x800A. The mutex is released on
             // this refused path too.
             return std::vector<std::string>{"Entering Register function", "Register: m_mutex acquired",
                                             "Register: Mutex released", "Register exit nReturn 32778"};
         }},
        {"a retrieval", [] { gAenRegIR.RetrieveNewAens(); },
         [&] {
             const uint32_t drv = gAenRegIR.m_pAenProcessor[0]->m_drvEvtSeqNum[0];
             // Driver events come first, then firmware log entries, then library events. The
             // processor's mutex is taken and released inside the table's. Lines are compared
             // exactly, spelling included.
             return std::vector<std::string>{"RetrieveNewAens: Entry",
                                             "RetrieveNewAens:QXAcquireMutex() aquired",
                                             "RetrieveNewAens : retrieving driver events",
                                             line("RetrieveNewAens: seq# = %d, #new driver entries = %d", drv, 0),
                                             "RetrieveNewAens : retrieving fw events",
                                             line("RetrieveNewAens: seq# = %d, #new fw entries = %d", logNext, 0),
                                             line("RetrieveNewAens: seq# = %d, #new quarrix event entries = %d", 0, 0),
                                             "RetrieveNewAens: pAenProcessor mutex acquired",
                                             "RetrieveNewAens: pAenProcessor mutex released",
                                             "RetrieveNewAens: QXReleaseMutex released",
                                             "RetrieveNewAens: Exit"};
         }},
        {"an unknown registration unregistered", [] { unregisterAen(9); },
         [] {
             // The closing line is the same for a found and an unknown id; only the returned
             // status tells them apart.
             return std::vector<std::string>{"Entering UnRegisterAEN function for event Id 0x9",
                                             "Could not find the registration id 0x9", "UnRegister: m_mutex released",
                                             "UnRegister exiting with Success"};
         }},
        {"the last registration unregistered", [&] { EXPECT_EQ(QX_SUCCESS, unregisterAen(id)); },
         [] {
             // Cleanup appears here because the table becomes empty; it runs before the table's
             // mutex is released.
             return std::vector<std::string>{"Entering UnRegisterAEN function for event Id 0x0",
                                             "UnRegister: Before CleanupAenHandler()",
                                             "CleanupAenHandler: Entry",
                                             "UnRegister: After CleanupAenHandler()",
                                             "UnRegister: m_mutex released",
                                             "UnRegister exiting with Success"};
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        // A fresh capture for each road, so a line logged by an earlier road cannot satisfy a
        // later one.
        Ir3LogCapture log;
        r.run();
        std::vector<std::string> logged;
        for (std::string text : log.lines()) {
            while (!text.empty() && text.back() == '\n') text.pop_back();
            logged.push_back(text);
        }
        // The road's lines in their order, other lines between them.
        const std::vector<std::string> expected = r.lines();
        // Index of the next expected line, moved on only by a match. If the fourth of the
        // registration's six lines is missing, it stops at 3 and the failure message names that
        // line.
        size_t at = 0;
        for (const std::string& text : logged)
            if (at < expected.size() && text == expected[at]) ++at;
        EXPECT_EQ(expected.size(), at) << (at < expected.size() ? expected[at] : "") << " not logged in its place";
    }
}

TEST_F(Ir3EventThreads, EventMasksAndControllersOutsideTheTableRegisterNothing) {
    struct Case {
        uint32_t word;
        bool valid;
    } cases[] = {{0x00FFFFFF, true},  {0xFE0000FF, true},  {0x0400FFFF, true},
                 {0x0500FFFF, false}, {0x00000100, false}, {0xFD00FFFF, false}};
    // Both parts of the word count: top byte 0x04 passes and 0x05 fails, while top byte 0 passes
    // with 0xFFFFFF below it but fails with 0x000100.
    for (const Case& c : cases) EXPECT_EQ(c.valid, IsEventMaskValid(c.word)) << std::hex << c.word;
    uint32_t status = 0;
    EXPECT_EQ(~0u, registerAen(input(0, 0x0500FFFF), &status));
    EXPECT_EQ(QX_ERR_INVALID_CTRL, status);
    // The mask is valid here, so the refusal comes from the controller id alone.
    EXPECT_EQ(~0u, registerAen(input(0, kEverything, collect, kCtrl + 7), &status));
    EXPECT_EQ(QX_ERR_INVALID_CTRL, status);
    EXPECT_EQ(0u, gAenRegIR.m_count);
    // A registration input without room for its output.
    QX_REG_AEN_INPUT_S in = input(0);
    uint8_t small[100];
    QxLibCmdParam p = makeLibPacket(0, 1, 0, small, sizeof(small));
    wr32(p.cmdParam_1b, 8, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&in)));
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_SIZE, static_cast<uint32_t>(ProcessLibCommandIR3(&p)));
}

TEST_F(Ir3EventThreads, IdsAreTheSmallestFreeAndTheLibrarysOwnKeepsItsMinusTwo) {
    // Registrations without a callback, from past the newest log entry: nothing to deliver.
    const QX_REG_AEN_INPUT_S quiet = input(0xFFFF, kEverything, nullptr);
    EXPECT_EQ(kInternalRegId, registerAen(quiet, nullptr, kInternalRegId));
    // The library's own id is taken as asked and does not use up a number, so the next ordinary
    // registration still gets 0.
    EXPECT_EQ(0u, gAenRegIR.m_nextRegId);
    EXPECT_EQ(0u, registerAen(quiet));
    EXPECT_EQ(1u, registerAen(quiet));
    EXPECT_EQ(2u, registerAen(quiet));
    EXPECT_EQ(QX_SUCCESS, unregisterAen(1));
    EXPECT_EQ(QX_ERR_REGISTRATION_NOT_FOUND, unregisterAen(1));
    // The next id is chosen when a registration is made, so 3 was already set aside before 1
    // became free. Making this registration picks the smallest free id again, which is now 1.
    EXPECT_EQ(3u, registerAen(quiet));
    EXPECT_EQ(1u, registerAen(quiet));
    while (gAenRegIR.m_count < kMaxRegistrations) ASSERT_NE(~0u, registerAen(quiet));
    uint32_t status = 0;
    // The table is full, counting the library's own registration, and one more is refused.
    EXPECT_EQ(~0u, registerAen(quiet, &status));
    EXPECT_EQ(QX_ERR_MAX_REGISTRATIONS, status);
    waitFor(0);
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(Ir3EventThreads, ARegistrationIsKeptWhileItsThreadDeliversAndTheLastOneStopsTheMonitor) {
    // Set before registering, so the first delivery is certain to be held inside the callback.
    gHold = true;
    uint32_t id = registerAen(input(0));
    ASSERT_EQ(0u, id);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!gAenRegIR.m_pAenProcessor[0]->threadRunning()) ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    // A registration in use is answered with the same status as an unknown id; the count below
    // shows that it was kept.
    EXPECT_EQ(QX_ERR_REGISTRATION_NOT_FOUND, unregisterAen(id));
    EXPECT_EQ(1u, gAenRegIR.m_count);
    // Has to be released before waitFor, which needs the event thread to end.
    gHold = false;
    waitFor(2);
    EXPECT_EQ(2u, takeEvents().size());
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(QX_SUCCESS, unregisterAen(id));
    // The monitor may be asleep in poll at this moment; the bound shows that stopping it does not
    // wait out a long sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    // Both flags are back at 0, the state from which a later registration can start the monitor
    // again.
    EXPECT_EQ(0u, gAenRegIR.m_initAenDOne);
    EXPECT_EQ(0u, gQuitAEN);
}

TEST_F(Ir3EventThreads, ExitWithRegistrationsStopsTheThreadsPromptly) {
    // One registration with a callback and one without, so the exit has to clear both kinds.
    ASSERT_EQ(0u, registerAen(input(0xFFFF)));
    ASSERT_EQ(1u, registerAen(input(0xFFFF, kEverything, nullptr)));
    auto before = std::chrono::steady_clock::now();
    // Command 0.9 ends the library while registrations are still present. TearDown then finds the
    // table already empty.
    QxLibCmdParam exitLib = makeLibPacket(0, 9, 0, nullptr, 0);
    EXPECT_EQ(0, ProcessLibCommandIR3(&exitLib));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(0u, gAenRegIR.m_count);
    EXPECT_EQ(0u, gAenRegIR.m_initAenDOne);
}

// A restart in the same process: the library's own events of the first run are gone, counts too.
TEST(Ir3LibraryRestart, StoresLibraryEventsFromNone) {
    std::string dir = ir3test::startLibrary("ir3restart", host(), &platform);
    const int slot = SlotOf(kCtrl);
    ASSERT_GE(slot, 0);
    std::memset(LibraryEvents(slot)[0], 0, 256);
    wr32(LibraryEvents(slot)[0], 8, 168);
    // The counter is a global of the process, so it would carry over into the second run unless
    // the library clears it.
    gQXEventCount[slot] = 1;
    ir3test::stopLibrary(dir);
    dir = ir3test::startLibrary("ir3restart", host(), &platform);
    EXPECT_EQ(0u, gQXEventCount[slot]);
    // Asks from sequence number 0, so even the first stored event would be counted if it had
    // survived.
    EXPECT_EQ(0, CountLibraryEvents(static_cast<uint32_t>(slot), 0, kCtrl));
    ir3test::stopLibrary(dir);
}

}  // namespace
