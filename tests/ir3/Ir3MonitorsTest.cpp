// The IR3 library's own event registration and its monitors over the simulated driver: the
// registration and first snapshots made at initialisation, an enclosure's failed fan and hot
// sensor found by a monitor pass, a drive's new firmware revision, and a bounded exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ir3/Ir3SimDriver.h"
#include "ir3/Ir3TestHost.h"
#include "libs/quarrix_ir3/Ir3AenRegistration.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3EventThreads.h"
#include "libs/quarrix_ir3/Ir3Monitors.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "platform/iocsim/Driver.h"
#include "platform/simcore/StateFile.h"
#include "quarrix_ir3/QuarrixIr3.h"

using namespace qxir3;
using json = nlohmann::json;
using iocsim::Driver;

namespace {

const uint32_t kCtrl = 0x04000000;
// Both positions index the types array built in host(), so reordering that array means changing
// them too.
const uint32_t kFansAt = 2;  // position of the fan type in the fixture's "ses" types
const uint32_t kSensorAt = 3;
const uint32_t kOk = 0x01000000;
const uint32_t kFanFailed = 0x02000040;
const uint32_t kAboveWarning = 0x03004604;
const uint32_t kNormalTemperature = 0x01002D00;

// The RAID volume takes the handle just below this limit, 0x13F, well away from the drives' low
// handles.
const uint16_t kMaxDevHandle = 0x140;

// IOC page 6 of an adapter that runs volumes.
json iocPage6() {
    // Only the bytes set below differ from zero, and the same 60 bytes serve as both the current
    // and the nvram copy.
    std::vector<uint8_t> p(60, 0);
    p[1] = 15, p[2] = 6, p[3] = 1, p[4] = 0x0E;
    p[20] = 2, p[21] = 8, p[22] = 2;
    std::string hex = simcore::toHex(p.data(), p.size());
    return {{"type", 1}, {"number", 6}, {"attributes", 0x20}, {"address", 0}, {"current", hex}, {"nvram", hex}};
}

// One enclosure (handle 1: its index) with 12 slots, two power supplies, three fans and a
// temperature sensor; three drives in slots 0 to 2, the first two a RAID 1.
json host() {
    json h = ir3test::classicDriverHost();
    h["driver"]["managementRoad"] = false;
    // This is a copy of the adapter, so the changes below count only once it is put back into h at
    // the end.
    json a = h["adapters"][0];
    a["type"] = 6;
    a["ioc"] = 0;
    a["facts"]["capabilities"] = 0x100C;
    json devices = ir3test::shelf(3);
    // Entry 0 of the shelf is the enclosure's own device, so the drives are entries 1 to 3. All
    // start from the same revision, which lets a test change one and have it stand out.
    for (uint32_t i = 1; i <= 3; ++i) devices[i]["revision"] = "0001";
    json types = json::array({{{"type", 23}, {"count", 12}},
                              {{"type", 2}, {"count", 2}},
                              {{"type", 3}, {"count", 3}, {"status", {kOk, kOk, kOk}}},
                              {{"type", 4}, {"count", 1}, {"status", {kNormalTemperature}}}});
    a["topology"] = {{"enclosures", json::array({{{"handle", 1},
                                                  {"logicalId", 0x500A0000000000F0ull},
                                                  {"flags", 1},
                                                  {"sepHandle", 0x0A},
                                                  {"numSlots", 12},
                                                  {"ses", {{"types", types}}}}})},
                     {"devices", devices}};
    a["facts"]["maxDevHandle"] = kMaxDevHandle;
    a["pages"].push_back(iocPage6());
    // The volume's members 0 and 1 are disk numbers from the list below, which leads to handles
    // 0x0B and 0x0C. The drive in slot 2 stays outside the volume.
    a["raid"] = {
        {"volumes",
         json::array(
             {{{"handle", kMaxDevHandle - 1}, {"type", 2}, {"state", 5}, {"maxLba", 999999}, {"members", {0, 1}}}})},
        {"disks", json::array({{{"number", 0}, {"handle", 0x0B}, {"state", 7}, {"slot", 0}},
                               {{"number", 1}, {"handle", 0x0C}, {"state", 7}, {"slot", 1}}})}};
    a["firmwareLog"] = {{"changeable", true}, {"entries", json::array()}};
    a["eventMask"] = json::array({0x30508000, 0, 0, 0x4000});
    // The single adapter replaces whatever the base host had, so index 0 is the right one
    // throughout the tests.
    h["adapters"] = json::array({a});
    return h;
}

Ir3SimDriver platform;
// Guards gEvents, which event threads fill through collect() while the test thread reads and
// clears it.
std::mutex gDelivered;
std::vector<std::vector<uint8_t>> gEvents;

// Copies the whole event, so that pass() can look at it after the callback has returned.
int collect(void* event) {
    std::lock_guard<std::mutex> hold(gDelivered);
    const uint8_t* e = static_cast<const uint8_t*>(event);
    gEvents.emplace_back(e, e + kEventDataSize);
    return 0;
}

struct Seen {
    uint32_t code;
    int8_t eventClass;
    uint32_t element;
    std::string text;
    bool operator==(const Seen& o) const {
        return code == o.code && eventClass == o.eventClass && element == o.element && text == o.text;
    }
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    // The class is an int8_t, which a stream would print as a character without the conversion to
    // int.
    return os << "{" << s.code << ", " << int(s.eventClass) << ", " << s.element << ", \"" << s.text << "\"}";
}

// The library starts once for the whole suite, so the tests build on each other in the order
// written: state edited by one, such as the failed fan, is still there for the next.
class Ir3Monitors : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Starts as a failure, so a start that never sets the status does not pass for a success.
        int status = -1;
        dir = ir3test::startLibrary("ir3mon", host(), &platform, &status);
        ASSERT_EQ(0, status);
    }
    static void TearDownTestSuite() {
        // The last test exits the library itself; this covers a run that leaves that test out,
        // without exiting twice.
        if (gExitLib == 0) exitLibrary();
        std::filesystem::remove_all(dir);
    }
    static void exitLibrary() {
        QxLibCmdParam p = makeLibPacket(0, 9, 0, nullptr, 0);
        ProcessLibCommandIR3(&p);
        Driver::instance().flush();
    }

    // Rewrites the adapter's state between two passes (the driver reads its file again).
    template <class Fn>
    static void edit(Fn fn) {
        // Flushed first, so that the file read next is up to date. Each stream is a temporary that
        // closes at the end of its statement, so reading is over before the file is truncated for
        // writing.
        Driver::instance().flush();
        json state;
        std::ifstream(dir + "/driver.json") >> state;
        fn(state["adapters"][0]["topology"]);
        std::ofstream(dir + "/driver.json") << state.dump();
    }

    static bool busy() {
        for (uint32_t k = 0; k < gAenRegIR.m_count; ++k)
            if (gAenRegIR.m_pAenProcessor[k]->threadRunning()) return true;
        return false;
    }

    // One monitor pass with an application registration; the library events it delivered.
    static std::vector<Seen> pass() {
        QX_REG_AEN_INPUT_S in;
        std::memset(&in, 0, sizeof(in));
        in.count = 1;
        in.regCtrl[0] = {kCtrl, 0xFE00FFFF, 0};
        // The callback travels as a 32-bit number, so the address of collect has to fit in 32
        // bits.
        in.pFunc = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(collect));
        QX_REG_AEN_OUTPUT_S out;
        std::memset(&out, 0, sizeof(out));
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_EQ(QX_SUCCESS, gAenRegIR.Register(&in, &out));
        monitorEnclosureFaultPass();
        // Every event thread, the library's own included, ends before the next edit of the state.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The deadline keeps a stuck thread from hanging the test; the check after the loop turns
        // it into a failure.
        while (busy() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(busy());
        EXPECT_EQ(QX_SUCCESS, gAenRegIR.UnRegister(out.regId));
        std::lock_guard<std::mutex> hold(gDelivered);
        std::vector<Seen> seen;
        for (const std::vector<uint8_t>& e : gEvents) {
            if (e[2] != kSourceLibrary) continue;
            // The event's detail begins 12 bytes in, and the offsets below count from there: the
            // text at 128 is byte 140 of the event. It is read up to its terminating zero.
            const uint8_t* d = e.data() + 12;
            seen.push_back(
                {rd32(d, 8), static_cast<int8_t>(d[15]), rd32(d, 36), reinterpret_cast<const char*>(d + 128)});
        }
        // Also drops the events skipped above, so the next pass starts from an empty list.
        gEvents.clear();
        return seen;
    }
    static std::string dir;
};

std::string Ir3Monitors::dir;

TEST_F(Ir3Monitors, InitialisationRegistersTheLibraryAndSnapshotsEnclosureAndDrives) {
    ASSERT_EQ(1u, gAenRegIR.m_count);
    EXPECT_EQ(kInternalRegId, gAenRegIR.m_pAenProcessor[0]->m_regId);
    EXPECT_EQ(0u, gAenRegIR.m_pAenProcessor[0]->m_pCallback);
    EXPECT_EQ(1u, gAenRegIR.m_initAenDOne);
    // The internal id leaves the application ids alone.
    EXPECT_EQ(0u, gAenRegIR.m_nextRegId);
    const uint8_t* snapshot = EnclSnapshotOf(0, 1);
    ASSERT_NE(nullptr, snapshot);
    // Counts are stored from byte 5 on, indexed by element type: type 2 is at byte 7 and type 3 at
    // byte 8, matching the counts given in host().
    EXPECT_EQ(2, snapshot[5 + 2]);  // power supplies
    EXPECT_EQ(3, snapshot[5 + 3]);  // fans
    EXPECT_EQ(3u, FwRevCount(0));
    // An enclosure index without a snapshot is not compared.
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_POINTER, getEnclosureFault(kCtrl, 0, 5));
    EXPECT_EQ(QX_ERR_INCORRECT_DATA_POINTER, getEnclosureFault(kCtrl + 7, 0, 1));
}

TEST_F(Ir3Monitors, FailedFanOnceAndHotSensorAtEveryPassUntilItCools) {
    edit([](json& t) {
        json& types = t["enclosures"][0]["ses"]["types"];
        // Status entries count from zero, as do the element number and the text of the event:
        // entry 1 is reported as "fan 1".
        types[kFansAt]["status"][1] = kFanFailed;
        types[kSensorAt]["status"][0] = kAboveWarning;
    });
    EXPECT_EQ((std::vector<Seen>{{168, 2, 1, "Enclosure 1 fan 1 failed"},
                                 {179, 1, 0, "Enclosure 1 temperature sensor 0 above warning threshold"}}),
              pass());
    // The fan stays failed here, so its absence from the second pass shows that a known failure is
    // not raised again.
    edit([](json& t) { t["enclosures"][0]["ses"]["types"][kSensorAt]["status"][0] = kNormalTemperature; });
    EXPECT_EQ((std::vector<Seen>{{233, 0, 0, "Enclosure 1 temperature sensor 0 returned to normal"}}), pass());
}

TEST_F(Ir3Monitors, NewDriveFirmwareRevisionGivesOneEventAndARemovedDriveLeavesTheList) {
    // The volume member in slot 0 and the bare drive in slot 2 take new firmware, slot 1 leaves.
    edit([](json& t) {
        t["devices"][1]["revision"] = "0002";
        t["devices"][3]["revision"] = "0002";
        // Erased last, because removing entry 2 moves the drive of slot 2 from entry 3 to entry 2.
        t["devices"].erase(2);
    });
    ASSERT_EQ(QX_SUCCESS, UpdateCtrlCache(kCtrl));
    std::vector<Seen> seen = pass();
    // Two drives changed revision but only the bare one in slot 2 is reported; the volume member
    // gives no event.
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(kEvtPdFwDownloadComplete, seen[0].code);
    EXPECT_EQ(0, seen[0].eventClass);
    EXPECT_EQ(0u, seen[0].text.find("Microcode update completed on PD ")) << seen[0].text;
    EXPECT_NE(std::string::npos, seen[0].text.find("(e1/s2)")) << seen[0].text;
    EXPECT_EQ(2u, FwRevCount(0));
    // Nothing changed since the last pass, so the new revision must already be the recorded one.
    EXPECT_EQ((std::vector<Seen>{}), pass());
}

TEST_F(Ir3Monitors, AnEnclosureThatCannotBeReadKeepsItsSnapshotAndRaisesNothingWhenItAnswersAgain) {
    const uint8_t* snapshot = EnclSnapshotOf(0, 1);
    ASSERT_NE(nullptr, snapshot);
    // A copy of the contents, since the pointer itself is read again after the pass to compare.
    const std::vector<uint8_t> before(snapshot, snapshot + kEnclSnapshotSize);
    json sep;
    edit([&](json& t) {
        sep = t["devices"][0];
        t["devices"].erase(0);
    });
    EXPECT_EQ((std::vector<Seen>{}), pass());
    EXPECT_EQ(before, std::vector<uint8_t>(snapshot, snapshot + kEnclSnapshotSize));
    // Back at the front, so the drives regain their positions. The fan is still failed from an
    // earlier test, and the kept snapshot is what stops it from being reported as new.
    edit([&](json& t) { t["devices"].insert(t["devices"].begin(), sep); });
    EXPECT_EQ((std::vector<Seen>{}), pass());
}

// Last: the library ends with its registration and both monitors live.
TEST_F(Ir3Monitors, ExitStopsTheRegistrationAndBothMonitorsInBoundedTime) {
    auto start = std::chrono::steady_clock::now();
    exitLibrary();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(0u, gAenRegIR.m_count);
    EXPECT_EQ(0u, gAenRegIR.m_initAenDOne);
    // False because the exit has already stopped this monitor and nothing is left to stop.
    EXPECT_FALSE(StopEnclosureFaultMonitor());
    EXPECT_EQ(nullptr, EnclSnapshotOf(0, 1));
}

}  // namespace
