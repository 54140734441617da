// Controller settings through the real controller access and the simulated host: lock keys leave
// no key in the debug log or the state, schedule writes persist, the phy page reaches its phy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "access/Controller.h"
#include "access/ControllerId.h"
#include "access/ControllerMgmt.h"
#include "access/QuarrixMfiDp.h"
#include "log/DebugLogger.h"
#include "mfi/AdapterDataMfi.h"

namespace {

// A file that cannot be opened gives an empty string, not an error. A search for absent text would
// then succeed for nothing, so the lock key test also looks for text that must be present in each
// file it reads.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One simulated host in a directory of its own, the debug log at level 4 in it. The library is
// brought up once per process: `run` is called once, and its body makes as many data objects over
// the discovered controller as it needs; the state is saved when the library exits.
class SimHost {
public:
    // The order matters: the simulator's paths are in the environment before run() brings the
    // library up, and the relative log name is set once the working directory is the new one. A
    // failure of mkdtemp or chdir leaves dir empty, which each test asserts against before going
    // on.
    explicit SimHost(const std::string& stateJson) {
        // mkdtemp replaces the X's in place, so the template has to be a writable array.
        char templ[] = "/tmp/ravcli-ctrldata-XXXXXX";
        dir = mkdtemp(templ) != nullptr ? templ : "";
        state = dir + "/state.json";
        trace = dir + "/trace.txt";
        std::ofstream(state) << stateJson;
        setenv("QUARRIX_SIM_STATE", state.c_str(), 1);
        setenv("QUARRIX_SIM_TRACE", trace.c_str(), 1);
        // No IT adapter beside the RAID controller.
        std::ofstream(dir + "/driver.json") << R"({"adapters": []})";
        setenv("QXDRV_SIM_STATE", (dir + "/driver.json").c_str(), 1);
        // An empty oldDir marks a working directory that could not be read; the destructor then
        // does not try to go back to it.
        if (getcwd(oldDir, sizeof(oldDir)) == nullptr) oldDir[0] = '\0';
        if (chdir(dir.c_str()) != 0) dir.clear();
        DebugLogger::release();
        DebugLogger::setDebugLevel(4);
        DebugLogger::setLogFileName("ravcli.log");
    }
    // Leaves the temporary directory before removing it. If the way back fails, the directory
    // stays on disk, and neither that nor a failed removal fails the test.
    ~SimHost() {
        DebugLogger::release();
        DebugLogger::setDebugLevel(0);
        if (oldDir[0] != '\0' && chdir(oldDir) != 0) return;
        std::string cmd = "rm -rf '" + dir + "'";
        if (system(cmd.c_str()) != 0) return;
    }

    using Fresh = std::function<std::unique_ptr<AdapterDataMfi>()>;
    // An ASSERT inside the body returns from the body only: the releases, the library exit and the
    // checks after run() still happen. An ASSERT in run() itself returns before the body is called
    // or anything is released.
    void run(const std::function<void(const Fresh&)>& body) {
        ControllerMgmt* mgmt = ControllerMgmt::getInstance();
        registerControllerMgmts();
        ArrayList<ControllerId*>* ids = mgmt->discoverControllers();
        ASSERT_NE(nullptr, ids);
        ArrayList<Controller*>* controllers = mgmt->createControllers(ids);
        ASSERT_NE(nullptr, controllers);
        ASSERT_EQ(1, controllers->getCount());
        Controller* controller = controllers->get(0);
        // Each call builds a new data object over the same controller, so whatever a second object
        // reads did not come from fields of the first. The objects must not outlive the body,
        // because the controller is released right after it; holding them in locals of the body
        // ensures that.
        body([controller] { return std::unique_ptr<AdapterDataMfi>(new AdapterDataMfi(controller, nullptr)); });
        // The lists do not free their elements here: controllers go through release(), ids through
        // delete, and each list is deleted after its elements.
        for (uint16_t i = 0; i < controllers->getCount(); ++i) controllers->get(i)->release();
        delete controllers;
        for (uint16_t i = 0; i < ids->getCount(); ++i) delete ids->get(i);
        delete ids;
        // The exit is what saves the state, so tests read host.state only after run() has
        // returned.
        EXPECT_EQ(0, QuarrixMfiDp::getInstance()->exitLibrary());
    }
    // Releases the logger before reading its file, so call it once run() is over.
    std::string log() {
        DebugLogger::release();
        return readAll(dir + "/ravcli.log");
    }

    std::string dir, state, trace;
    char oldDir[4096];
};

TEST(CtrlDataSim, LockKeysLeaveNoKeyInTheLogOrTheState) {
    SimHost host(R"({"controllers": [{"id": 10}]})");
    ASSERT_FALSE(host.dir.empty());
    const std::string key = "Sim-Key-4711!", phrase = "Pass-Phrase-0815", other = "Wrong-Key-2222";
    host.run([&](const SimHost::Fresh& fresh) {
        std::unique_ptr<AdapterDataMfi> data = fresh();
        AdapterDataMfi& d = *data;
        ASSERT_EQ(0, d.createLockKey(key, phrase, "key-id-1", 0));
        uint8_t assigned = 0;
        ASSERT_EQ(0, d.islockKeyRebootRequired(&assigned));  // fetches the info afresh
        ASSERT_EQ(0, d.isLockKeyAssigned(&assigned));
        EXPECT_EQ(1, assigned);
        EXPECT_EQ(0, d.verifyLockKey(key, 0));
        // A key that differs from the assigned one gives status 72, and the calls after it still
        // work with the right key.
        EXPECT_EQ(72, d.verifyLockKey(other, 0));
        EXPECT_EQ(0, d.rekeyLock(key));
        EXPECT_EQ(0, d.lockKeyFromEscrow(key));
        EXPECT_EQ(67, d.createLockKey(other, "", "", 0));  // one key at a time
        std::string suggested;
        ASSERT_EQ(0, d.getSuggestedSecurityKey(&suggested));
        EXPECT_EQ(24u, suggested.size());
        // With one key at a time, the local key has to go before the EKMS one can be created;
        // while it was assigned, a second create gave 67.
        ASSERT_EQ(0, d.destroyLockKey());
        ASSERT_EQ(0, d.createLockKeyUseEKMS(16));
        EXPECT_EQ(0, d.RekeyLockKeyinEKMS());
    });
    std::string traced = readAll(host.trace);
    EXPECT_NE(std::string::npos, traced.find("opcode=0x01150100 mbox=00000000:00000000:00000000 len=364")) << traced;
    // Same opcode and length as the local key's create; the first mailbox word tells them apart,
    // 0x10 being the 16 passed to createLockKeyUseEKMS.
    EXPECT_NE(std::string::npos, traced.find("opcode=0x01150100 mbox=00000010:00000000:00000000 len=364")) << traced;
    std::string saved = readAll(host.state);
    EXPECT_NE(std::string::npos, saved.find("\"ekm\"")) << saved;
    std::string logged = host.log();
    // Shows that the log was written at all, without which the searches for absent keys below
    // would prove nothing.
    EXPECT_NE(std::string::npos, logged.find("Entering AdapterDataMfi::createLockKey"));
    // The refused key is searched for as well: a failed create or verify must not leave its key
    // behind either.
    for (const std::string& secret : {key, phrase, other}) {
        EXPECT_EQ(std::string::npos, saved.find(secret)) << secret;
        EXPECT_EQ(std::string::npos, logged.find(secret)) << secret;
        EXPECT_EQ(std::string::npos, traced.find(secret)) << secret;
    }
}

TEST(CtrlDataSim, ScheduleWritesPersistAndBadFormsAreRefused) {
    // Extended LD support: byte 2024 bit 0x20.
    SimHost host(R"({"controllers": [{"id": 10, "profile": {"infoBytes": {"2024": "20"}}}]})");
    ASSERT_FALSE(host.dir.empty());
    host.run([](const SimHost::Fresh& fresh) {
        std::unique_ptr<AdapterDataMfi> first = fresh();
        AdapterDataMfi& d = *first;
        ArrayList<uint16_t> ids;
        ids.add(3);
        ids.add(200);
        ASSERT_EQ(0, d.setPRSchedExcludedLdList(&ids));
        ASSERT_EQ(0, d.setPrMode(1));
        ASSERT_EQ(0, d.setCcSchedMode(2, &ids, nullptr, 7200));
        ASSERT_EQ(0, d.startPr());
        // Resume is valid only from the paused state, so it gives 50 while patrol read runs. The
        // refusal changes nothing, and the suspend that follows succeeds and leaves state 3.
        EXPECT_EQ(50, d.resumePr());  // not paused
        ASSERT_EQ(0, d.suspendPr());
        EXPECT_EQ(3, d.getPrState());
        // A second object reads what the firmware kept.
        std::unique_ptr<AdapterDataMfi> second = fresh();
        AdapterDataMfi& e = *second;
        ArrayList<uint16_t> pr, cc;
        ASSERT_EQ(0, e.getPRSchedExcludedLdList(&pr));
        ASSERT_EQ(0, e.getCcSchedExcludedLdList(&cc));
        ASSERT_EQ(2, pr.listCount());
        EXPECT_EQ(3, pr.get(0));
        EXPECT_EQ(200, pr.get(1));
        ASSERT_EQ(2, cc.listCount());
        EXPECT_EQ(1, e.getPrMode());
        uint8_t mode = 0;
        uint32_t delay = 0;
        ASSERT_EQ(0, e.getCcSchedMode(&mode));
        ASSERT_EQ(0, e.getCcSchedExecDelay(&delay));
        EXPECT_EQ(2, mode);
        EXPECT_EQ(7200u, delay);
    });
    std::string saved = readAll(host.state);
    EXPECT_NE(std::string::npos, saved.find("\"patrolReadRecord\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("\"ccScheduleRecord\"")) << saved;
}

TEST(CtrlDataSim, PhyPageReachesItsPhyAndMuxModesPersist) {
    // Phy 9 counts errors of its own; the others none.
    std::string phys;
    // i / 4 spreads twelve phys over three connectors: 0 to 3 on connector 0, 4 to 7 on 1, 8 to 11
    // on 2. Phy 9 is therefore on connector 2, and the comma precedes every entry but the first.
    for (int i = 0; i < 12; ++i)
        phys += std::string(i ? "," : "") + "{\"connector\": " + std::to_string(i / 4) +
                (i == 9 ? R"(, "invalidDwords": 300, "disparity": 2, "lossOfSync": 1, "resetProblems": 70000)" : "") +
                "}";
    SimHost host(R"({"controllers": [{"id": 10, "profile": {"muxModes": [1, 0], "phys": [)" + phys + "]}}]}");
    ASSERT_FALSE(host.dir.empty());
    host.run([](const SimHost::Fresh& fresh) {
        std::unique_ptr<AdapterDataMfi> first = fresh();
        AdapterDataMfi& d = *first;
        // The cast makes the top byte unsigned before the shift, as a value of 0x80 or more would
        // not fit a signed int. For 70000 the bytes are 70 11 01 00 in hex: 112 + 17 * 256 +
        // 65536.
        auto le32 = [](const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; };
        // 12 bytes of header and four counters of 4 bytes each.
        uint8_t page[28] = {};
        ASSERT_EQ(0, d.getConfigPageInfo(9, page));
        // 70000 does not fit 16 bits, so a counter cut to two bytes would show as 4464.
        EXPECT_EQ(std::vector<uint32_t>({300, 2, 1, 70000}),
                  std::vector<uint32_t>({le32(page + 12), le32(page + 16), le32(page + 20), le32(page + 24)}));
        // Before the counters the page's header, no count of the phy.
        EXPECT_EQ(std::vector<uint8_t>({0, 28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), std::vector<uint8_t>(page, page + 12));
        // The buffer still holds phy 9's counts, so zeros here mean that the call wrote the page
        // again.
        ASSERT_EQ(0, d.getConfigPageInfo(3, page));
        EXPECT_EQ(0u, le32(page + 12) + le32(page + 16) + le32(page + 20) + le32(page + 24));
        // Phys run from 0 to 11, so 12 is the first number out of range.
        EXPECT_EQ(-1, d.getConfigPageInfo(12, page));
        ASSERT_EQ(0, d.beginMuxModeUpdate());
        ASSERT_EQ(0, d.setMuxMode(3, 0));
        // The mode comes first and the index second, the reverse of setLinkSpeed, which takes the
        // phy first. A refused mode does not spoil the update: it still ends with 0 and keeps the
        // mode 3 set before.
        EXPECT_EQ(-1, d.setMuxMode(2, 1));
        ASSERT_EQ(0, d.endMuxModeUpdate());
        ASSERT_EQ(0, d.setLinkSpeed(2, 4));
        EXPECT_EQ(3, d.setLinkSpeed(12, 4));
        std::unique_ptr<AdapterDataMfi> second = fresh();
        uint8_t mode = 0;
        uint32_t speed = 0;
        ASSERT_EQ(0, second->getMuxMode(&mode, 0));
        // The profile started this entry at 1, so 3 can only come from the update.
        EXPECT_EQ(3, mode);
        ASSERT_EQ(0, second->getLinkSpeed(2, &speed));
        EXPECT_EQ(4u, speed);
    });
}

TEST(CtrlDataSim, PagesMonitoringAndNvmeErrorsThroughTheFirmware) {
    SimHost host(R"({"controllers": [{"id": 10, "profile": {"nvmeInitErrors": [
        {"enclosure": 252, "slot": 3, "flags": 2, "type": 16},
        {"enclosure": 252, "slot": 4, "flags": 0, "type": 1}]}}]})");
    ASSERT_FALSE(host.dir.empty());
    host.run([](const SimHost::Fresh& fresh) {
        std::unique_ptr<AdapterDataMfi> d = fresh();
        std::vector<uint8_t> security(4264);
        ASSERT_EQ(0, d->getSecurityPage0(1, 2, static_cast<uint32_t>(security.size()), security.data()));
        // The page returns the two arguments in reverse: the second in byte 0, the first in byte
        // 1.
        EXPECT_EQ(2, security[0]);
        EXPECT_EQ(1, security[1]);
        uint8_t page[176] = {};
        ASSERT_EQ(0, d->getMfgExtPage(page, 50, sizeof(page)));
        EXPECT_EQ(50, page[0]);
        EXPECT_EQ(3, d->getMfgExtPage(page, 50, 175));  // not a whole number of words

        std::vector<uint8_t> list;
        ASSERT_EQ(0, d->getNVMEErrorList(&list));
        // 16 bytes of header and two entries of 16 bytes; byte 2 of the header equals the number
        // of entries, and byte 5 of an entry is its type.
        ASSERT_EQ(48u, list.size());
        EXPECT_EQ(2, list[2]);
        EXPECT_EQ(16, list[16 + 5]);
        EXPECT_EQ(0, d->sendNVMeRepairRequest(252, 3, 1));
        EXPECT_EQ(162, d->sendNVMeRepairRequest(252, 3, 1));  // already in repair
        EXPECT_EQ(50, d->sendNVMeRepairRequest(252, 4, 1));   // not correctable
        // No error is listed for slot 9, which gives another status than a listed error that
        // cannot be corrected.
        EXPECT_EQ(12, d->sendNVMeRepairRequest(252, 9, 1));

        ASSERT_EQ(0, d->setDPMState(1, 0));
        uint8_t state = 0;
        ASSERT_EQ(0, d->getDPMCfg(&state, nullptr));
        EXPECT_EQ(1, state);
        EXPECT_EQ(0, d->setDPMState(2, 30));
        // The second argument is checked together with the state: 30 is accepted with state 2 and
        // 1 is not, while state 1 was accepted with 0 above.
        EXPECT_EQ(3, d->setDPMState(2, 1));
    });
    std::string traced = readAll(host.trace);
    EXPECT_NE(std::string::npos, traced.find("opcode=0x01400100 mbox=00000000:00000000:00000000 len=207")) << traced;
}

TEST(CtrlDataSim, ImmediateSettingsAreValidatedAndPersist) {
    SimHost host(R"({"controllers": [{"id": 10, "sscFlush": {"forceFlushCount": 4, "dirtyWindows": 9}}]})");
    ASSERT_FALSE(host.dir.empty());
    host.run([](const SimHost::Fresh& fresh) {
        std::unique_ptr<AdapterDataMfi> d = fresh();
        EXPECT_EQ(0, d->setControllerHA(1));
        EXPECT_EQ(3, d->setControllerHA(7));
        // Starts at a value the controller was never given, so a getter that returned 0 without
        // writing would be noticed. Reading 1 also shows that the refused 7 left the setting
        // alone.
        uint8_t ha = 9;
        ASSERT_EQ(0, d->getControllerHA(&ha));
        EXPECT_EQ(1, ha);
        EXPECT_EQ(3, d->setMaintenanceMode(4));
        ASSERT_EQ(0, d->setMaintenanceMode(2));
        uint8_t maintenance = 0;
        ASSERT_EQ(0, fresh()->getMaintenanceMode(&maintenance));
        EXPECT_EQ(2, maintenance);
        // 116 is not a refusal: the choice is stored as pending, which the state file shows after
        // the run.
        EXPECT_EQ(116, d->setPersonality(2, 1));  // after the next boot
        EXPECT_EQ(3, d->setPersonality(3));

        uint8_t epd = 5, bad = 7, behaviour = 0;
        ASSERT_EQ(0, d->setAutoPDCache(&epd, 1));
        EXPECT_EQ(3, d->setAutoPDCache(&bad, 0));
        ASSERT_EQ(0, d->getAutoPDCache(&behaviour));
        EXPECT_EQ(5, behaviour);

        ASSERT_EQ(0, d->setOOBInfo(2, 512, 64));
        EXPECT_EQ(3, d->setOOBInfo(1, 512, 64));
        uint8_t mode = 0;
        uint16_t payload = 0, packet = 0;
        // Read after the refused call, so mode 2 shows that the refused mode 1 was not stored.
        ASSERT_EQ(0, d->getOOBInfo(&mode, &payload, &packet, 0));
        EXPECT_EQ(2, mode);
        EXPECT_EQ(512, payload);
        EXPECT_EQ(64, packet);

        ASSERT_EQ(0, d->setSnapDumpInfo(3, 20, 1));
        EXPECT_EQ(3, d->setSnapDumpInfo(3, 61, 1));
        uint8_t snap[16] = {};
        ASSERT_EQ(0, d->getSnapDumpInfo(snap));
        EXPECT_EQ(3, snap[0]);
        // Still 20, not the 61 that was refused; 20 sits in byte 3 of the answer and the first
        // argument in byte 0.
        EXPECT_EQ(20, snap[3]);
        EXPECT_EQ(0x04, snap[4]);
        EXPECT_EQ(0, d->setFirmwareDebug(1, 2, 3));
    });
    std::string state = readAll(host.state);
    EXPECT_NE(std::string::npos, state.find("\"pendingPersonality\"")) << state;
    EXPECT_NE(std::string::npos, state.find("\"ha\"")) << state;
}

TEST(CtrlDataSim, APropertiesWriteTheControllerRefusedIsNotReadBack) {
    // The controller keeps a rebuild rate of 30 (byte 8) and a BGI rate of 20 (byte 10); it refuses
    // the first properties write (status 12).
    SimHost host(
        R"({"controllers": [{"id": 10, "profile": {"properties": "00000000000000001e00140000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"}}],
                     "faults": [{"type": 6, "cmd": 3, "opcode": "0x01020200", "status": 12, "count": 1}]})");
    ASSERT_FALSE(host.dir.empty());
    host.run([](const SimHost::Fresh& fresh) {
        std::unique_ptr<AdapterDataMfi> d = fresh();
        // All rates differ from the kept 30 and 20, so each value read below tells which write it
        // came from: 33 only from the refused one, 40 only from the accepted one.
        uint8_t rebuild = 33, bgi = 40, read = 0;
        ASSERT_EQ(0, d->beginCtlrPropUpdate());
        ASSERT_EQ(0, d->setRebuildRate(&rebuild));
        // The setter only changes the pending properties and returns 0; the write goes out here,
        // so this is where the controller's status 12 appears. The fault has a count of 1 and is
        // used up by it.
        EXPECT_EQ(12, d->endCtlrPropUpdate());
        // Later in the same run: the rate reads as kept, and the next write does not carry the refused one.
        ASSERT_EQ(0, d->getRebuildRate(&read));
        EXPECT_EQ(30, read);
        ASSERT_EQ(0, d->setbgiRate(&bgi));
        EXPECT_EQ(0, d->endCtlrPropUpdate());
        // A fresh read, as the next run makes.
        std::unique_ptr<AdapterDataMfi> next = fresh();
        ASSERT_EQ(0, next->getRebuildRate(&read));
        // The second write succeeded, so had it still carried the refused 33, that value would be
        // read here.
        EXPECT_EQ(30, read);
        ASSERT_EQ(0, next->getbgiRate(&read));
        EXPECT_EQ(40, read);
    });
}

}  // namespace
