// The simulated firmware through the stand-in library, with the program's own parameter objects:
// a configuration added, read back by a new process, refused whole when it names what is taken,
// an LD deleted, and the state file kept valid throughout.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "access/DcmdMfiDpParams.h"
#include "firmware/ConfigData.h"
#include "firmware/CtrlProps.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/Enclosure.h"
#include "firmware/FwStatus.h"
#include "firmware/LdRecords.h"
#include "firmware/PdInfo.h"
#include "firmware/Security.h"
#include "platform/LibraryFixture.h"

namespace {

// Controller 40 (standard layout): drives 0 and 1 unconfigured, drive 2 in array 0 under LD 0,
// drive 3 a JBOD, drive 4 a spare dedicated to array 0. Controller 41: the extended layout, one unconfigured drive.
const char kHost[] = R"({"controllers": [
  {"id": 40, "profile": {"arrayLayout": 288, "limits": {"maxLds": 64}},
   "enclosures": [{"deviceId": 252, "slots": 8}],
   "drives": [
     {"deviceId": 0, "seqNum": 4, "enclosure": 252, "slot": 0, "interface": "SAS", "media": "HDD",
      "state": "unconfiguredGood", "sizeBlocks": 1000000},
     {"deviceId": 1, "seqNum": 7, "enclosure": 252, "slot": 1, "interface": "SAS", "media": "HDD",
      "state": "unconfiguredGood", "sizeBlocks": 1000000},
     {"deviceId": 2, "seqNum": 1, "enclosure": 252, "slot": 2, "interface": "SAS", "media": "HDD",
      "state": "online", "sizeBlocks": 1000000},
     {"deviceId": 3, "seqNum": 1, "enclosure": 252, "slot": 3, "interface": "SATA", "media": "SSD",
      "state": "jbod", "sizeBlocks": 500000},
     {"deviceId": 4, "seqNum": 1, "enclosure": 252, "slot": 4, "interface": "SAS", "media": "HDD",
      "state": "hotSpare", "sizeBlocks": 1000000}],
   "arrays": [{"ref": 0, "sizeBlocks": 999424, "drives": [{"deviceId": 2}]}],
   "logicalDrives": [{"targetId": 0, "seqNum": 1, "name": "solo", "raid": {"primary": 0},
                      "spans": [{"array": 0, "startBlock": 0, "blocks": 999424}]}],
   "spares": [{"deviceId": 4, "dedicatedTo": [0]}]},
  {"id": 41, "profile": {"arrayLayout": 544},
   "drives": [{"deviceId": 5, "seqNum": 1, "slot": 5, "state": "unconfiguredGood", "sizeBlocks": 1000000},
              {"deviceId": 6, "seqNum": 1, "slot": 6, "state": "unconfiguredGood", "sizeBlocks": 1000000}],
   "arrays": [], "logicalDrives": [], "spares": []}],
 "faults": []})";

// Sends configuration, drive, spare, property and key commands to simulated controllers and checks
// both the returned status and what later reads report. SetUp starts the library on the kHost
// state for each test, and send wraps a command in the program's parameter object. addRecord turns
// the short NewLd form into the bytes of a configuration-add record, and readConfig fetches the
// configuration back in two reads. To check what was saved, tests stop the library, look at the
// state file or start a new process on it, and then start the library again.
struct NewLd {
    uint16_t arrayRef;
    std::vector<std::pair<uint16_t, uint16_t>> drives;  // device id, sequence number
    // The LD's number on the controller, separate from arrayRef, which names the array it lies on.
    uint8_t targetId;
    // The primary RAID level: 0, 1 or 5 in these tests.
    uint8_t prl;
    // Used twice by addRecord: as the array's size and as the length of the LD's only span.
    uint64_t blocks;
};

// A configuration-add record with one array and one LD on it, in the given layout.
std::vector<uint8_t> addRecord(ArrayLayout layout, const NewLd& n) {
    // Room for the header, one array, one LD and no spare, filled with zeros. In the standard
    // layout that is 32 + 288 + 256 = 576 bytes.
    std::vector<uint8_t> r(configRecordSize(layout, 1, 1, 0));
    VX_CONFIG_HEADER h{};
    h.size = static_cast<uint32_t>(r.size());
    h.arrayCount = 1;
    h.arraySize = static_cast<uint16_t>(arrayRecordSize(layout));
    h.logDrvCount = 1;
    h.logDrvSize = sizeof(VX_LD_CONFIG);
    h.sparesSize = sizeof(VX_SPARE);
    // Records are copied in and out with memcpy, since a byte vector gives no right to access it
    // through a struct pointer.
    std::memcpy(r.data(), &h, sizeof(h));
    // ConfigArray has the same form for both layouts; writeConfigArray below puts it into the
    // bytes of the chosen one.
    ConfigArray a{};
    a.size = n.blocks;
    a.arrayRef = n.arrayRef;
    for (auto& d : n.drives) {
        // numDrives serves as the write index and ends as the number of drives.
        a.pd[a.numDrives].deviceId = d.first;
        a.pd[a.numDrives].seqNum = d.second;
        ++a.numDrives;
    }
    writeConfigArray(r.data(), layout, 0, a);
    VX_LD_CONFIG ld{};
    ld.properties.targetId = n.targetId;
    std::strcpy(ld.properties.name, "mirror");
    ld.params.prl = n.prl;
    // One span, so only span[0] is filled; its remaining fields stay zero.
    ld.params.spanDepth = 1;
    ld.params.stripeSize = 7;
    ld.span[0].numBlocks = n.blocks;
    ld.span[0].arrayRef = n.arrayRef;
    // The place of the LD record depends on the number and size of the arrays, so the layout and
    // the array count 1 must match what the header says.
    std::memcpy(r.data() + configLdOffset(layout, 1, 0), &ld, sizeof(ld));
    return r;
}

// Adds to the library fixture a start on kHost and the helpers that send commands and read the
// configuration back.
class Firmware : public LibraryFixture {
public:
    void SetUp() override {
        LibraryFixture::SetUp();
        startWith(kHost);
    }

    // Returns 0 or the firmware's status. w0 and w1 carry the command's operands, such as a device
    // id, an LD reference or a new drive state. Many tests pass size 0 with a real buffer and
    // still expect a whole record, so 0 does not mean that no data is moved.
    int send(uint32_t ctrl, uint32_t opcode, void* data, uint32_t size, uint32_t w0 = 0, uint32_t w1 = 0) {
        QxCtrlId id(ctrl);
        DcmdMfiDpParams params(opcode, w0, w1, 0, data, size);
        // params gets a pointer to the local id, so both must live until Send_MfiFrame has
        // returned.
        params.setControllerId(&id);
        return dp->Send_MfiFrame(&params);
    }

    // The configuration as a reader takes it: the header first, then the whole record sized by
    // the header's counts, checked before it is walked.
    std::vector<uint8_t> readConfig(uint32_t ctrl, ArrayLayout layout, int* status) {
        std::vector<uint8_t> head(kConfigFirstReadLength);
        *status = send(ctrl, VX_DCMD_CFG_READ, head.data(), 0);
        // On failure the result is empty, so callers look at *status before they take a header
        // from it.
        if (*status != 0) return {};
        VX_CONFIG_HEADER h;
        std::memcpy(&h, head.data(), sizeof(h));
        std::vector<uint8_t> full(configSecondReadLength(h, layout));
        *status = send(ctrl, VX_DCMD_CFG_READ, full.data(), static_cast<uint32_t>(full.size()));
        // A record that was read but does not pass the check is reported as -1, so that callers
        // testing for 0 do not walk its arrays and LDs.
        if (*status == 0 && checkConfig(full.data(), static_cast<uint32_t>(full.size()), layout) != ConfigCheck::Ok)
            *status = -1;
        return full;
    }

    // The state file as Python's parser reads it.
    bool stateIsValidJson() {
        // The path goes in as an argument in single quotes, so it must not contain one itself. A
        // parse error makes Python exit with a nonzero code, which gives false.
        std::string cmd = "python3 -c 'import json,sys; json.load(open(sys.argv[1]))' '" + statePath + "'";
        return system(cmd.c_str()) == 0;
    }

    // Runs `check` in a child process that starts the library afresh on the saved state.
    bool inNewProcess(bool (Firmware::*check)()) {
        // Stopped before the fork, so the child does not inherit a running library and has to take
        // everything from the saved state.
        exitLibrary();
        pid_t pid = fork();
        if (pid == 0) {
            bool ok = initLibrary() == 0 && (this->*check)();
            // Only the exit code reaches the parent; a failed EXPECT in the child would not be
            // counted there, which is why the check returns a bool.
            exitLibrary();
            // _exit skips the exit handlers and the buffered output that the child copied from the
            // test program.
            _exit(ok ? 0 : 1);
        }
        // If fork or waitpid fails, -1 stays in place. On Linux that value is not a normal exit,
        // so the result is false.
        int status = -1;
        waitpid(pid, &status, 0);
        // Started again only after the child has ended, so the two processes do not run the
        // library on one state file together, and the test can go on sending commands.
        EXPECT_EQ(0, initLibrary());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Looks for the added mirror in three separate replies: the configuration record, the LD list
    // and the info of drive 1. They must agree, so an update that reached only one of them fails.
    bool mirrorIsThere() {
        int status;
        std::vector<uint8_t> cfg = readConfig(40, ArrayLayout::Standard, &status);
        if (status != 0) return false;
        VX_CONFIG_HEADER h;
        std::memcpy(&h, cfg.data(), sizeof(h));
        // Index 1, because array 0 and LD 0 of kHost come first.
        ConfigArray a = readConfigArray(cfg.data(), ArrayLayout::Standard, 1);
        VX_LD_CONFIG ld;
        std::memcpy(&ld, cfg.data() + configLdOffset(ArrayLayout::Standard, h.arrayCount, 1), sizeof(ld));
        bool record = h.arrayCount == 2 && h.logDrvCount == 2 && a.arrayRef == 1 && a.numDrives == 2 &&
                      a.pd[0].deviceId == 0 && a.pd[1].deviceId == 1 && a.pd[0].fwState == kPdOnline &&
                      ld.properties.targetId == 1 && ld.params.prl == 1 && ld.span[0].arrayRef == 1 &&
                      std::strcmp(ld.properties.name, "mirror") == 0;
        VX_LD_LIST list;
        bool listed = send(40, VX_DCMD_LD_GET_LIST, &list, 0) == 0 && list.ldCount == 2 && list.ld[1].targetId == 1 &&
                      list.ld[1].state == kLdOptimal;
        _VX_PD_INFO info;
        // w0 is the device id. The drive must still have sequence number 7, the one sent in the
        // record.
        bool drive = send(40, VX_DCMD_PD_GET_INFO, &info, 0, 1) == 0 && info.fwState == kPdOnline &&
                     (info.driveTypeFlags & kPdTypeVdMember) != 0 && info.seqNum == 7;
        return record && listed && drive;
    }
};

TEST_F(Firmware, AnAddedMirrorIsReadBackByANewProcess) {
    // In order: array reference 1, drives 0 and 1 with their current sequence numbers 4 and 7,
    // target id 1, RAID level 1, and 500000 blocks. Later records vary this one.
    std::vector<uint8_t> add = addRecord(ArrayLayout::Standard, {1, {{0, 4}, {1, 7}}, 1, 1, 500000});
    EXPECT_EQ(0, send(40, VX_DCMD_CFG_ADD, add.data(), static_cast<uint32_t>(add.size())));
    EXPECT_TRUE(inNewProcess(&Firmware::mirrorIsThere));
    EXPECT_TRUE(stateIsValidJson());
}

// Each record differs from an acceptable one in a single point, so the expected status can come
// from that point alone.
TEST_F(Firmware, AConfigurationNamingWhatIsTakenIsRefusedWhole) {
    int status;
    std::vector<uint8_t> before = readConfig(40, ArrayLayout::Standard, &status);
    ASSERT_EQ(0, status);
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        int status;
    };
    std::vector<uint8_t> countsBeyond = addRecord(ArrayLayout::Standard, {1, {{0, 4}, {1, 7}}, 1, 1, 500000});
    // The size and the bytes stay as they were. Two LDs would need 32 + 288 + 512 = 832 bytes, but
    // the record has 576.
    countsBeyond[8] = 2;  // two LDs in the bytes of one
    const Case cases[] = {
        {"a drive already in use", addRecord(ArrayLayout::Standard, {1, {{0, 4}, {2, 1}}, 1, 1, 500000}),
         VX_STAT_RESOURCE_IN_USE},
        {"a target id already taken", addRecord(ArrayLayout::Standard, {1, {{0, 4}, {1, 7}}, 0, 1, 500000}),
         VX_STAT_TARGET_IN_USE},
        {"a drive's stale sequence number", addRecord(ArrayLayout::Standard, {1, {{0, 4}, {1, 6}}, 1, 1, 500000}),
         VX_STAT_INVALID_ARGUMENTS},
        {"an array reference already used", addRecord(ArrayLayout::Standard, {0, {{0, 4}, {1, 7}}, 1, 1, 500000}),
         VX_STAT_INVALID_ARRAY},
        {"RAID 5 on two drives", addRecord(ArrayLayout::Standard, {1, {{0, 4}, {1, 7}}, 1, 5, 500000}),
         VX_STAT_WRONG_RAID_LEVEL},
        {"more blocks than the drives have", addRecord(ArrayLayout::Standard, {1, {{0, 4}, {1, 7}}, 1, 1, 2000000}),
         VX_STAT_NOT_ENOUGH_CAPACITY},
        {"counts beyond the record", countsBeyond, VX_STAT_INVALID_ARGUMENTS},
        {"the other array layout", addRecord(ArrayLayout::Extended, {1, {{0, 4}, {1, 7}}, 1, 1, 500000}),
         VX_STAT_INVALID_ARGUMENTS},
    };
    // Taken before the first refused command, for the comparison at the end.
    std::string file = readFile(statePath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy, because the case is const and send takes a pointer to writable data.
        std::vector<uint8_t> record = c.record;
        EXPECT_EQ(c.status, send(40, VX_DCMD_CFG_ADD, record.data(), static_cast<uint32_t>(record.size())));
        // Compared byte for byte after each case. A refused record that left its array or a drive
        // behind would show here and would also disturb the cases after it.
        EXPECT_EQ(before, readConfig(40, ArrayLayout::Standard, &status));
    }
    // The library is stopped first, so that a write made only on closing would be noticed too.
    exitLibrary();
    EXPECT_EQ(file, readFile(statePath));  // nothing changed, nothing written
    EXPECT_EQ(0, initLibrary());
}

// ldReference joins a target id with a sequence number, and the two failures differ: the right
// target with the wrong number is an invalid argument, an unknown target is a device not found.
// Neither may delete anything, as the third call still finds LD 0.
TEST_F(Firmware, DeletingAnLdFreesItsArrayAndDrives) {
    // A stale sequence number names no LD.
    EXPECT_EQ(static_cast<int>(VX_STAT_INVALID_ARGUMENTS), send(40, VX_DCMD_LD_DELETE, nullptr, 0, ldReference(0, 2)));
    EXPECT_EQ(static_cast<int>(VX_STAT_DEVICE_NOT_FOUND), send(40, VX_DCMD_LD_DELETE, nullptr, 0, ldReference(9, 1)));
    EXPECT_EQ(0, send(40, VX_DCMD_LD_DELETE, nullptr, 0, ldReference(0, 1)));
    VX_LD_LIST list;
    EXPECT_EQ(0, send(40, VX_DCMD_LD_GET_LIST, &list, 0));
    EXPECT_EQ(0u, list.ldCount);
    // The member and the spare that served only this array are unconfigured good again.
    for (uint16_t device : {2, 4}) {
        _VX_PD_INFO info;
        EXPECT_EQ(0, send(40, VX_DCMD_PD_GET_INFO, &info, 0, device));
        EXPECT_EQ(kPdUnconfiguredGood, info.fwState) << device;
        // No flag may remain, neither that of an array member nor that of a spare.
        EXPECT_EQ(0, info.driveTypeFlags) << device;
    }
    int status;
    std::vector<uint8_t> cfg = readConfig(40, ArrayLayout::Standard, &status);
    ASSERT_EQ(0, status);
    // 32 bytes are the header alone: the array and the spare are gone along with the LD.
    EXPECT_EQ(32u, cfg.size());
    exitLibrary();
    EXPECT_TRUE(stateIsValidJson());
    EXPECT_EQ(0, initLibrary());
}

TEST_F(Firmware, LdPropertiesAndClearingTheConfiguration) {
    VX_LD_PROPERTIES p;
    ASSERT_EQ(0, send(40, VX_DCMD_LD_GET_PROPERTIES, &p, 0, 0));
    std::strcpy(p.name, "renamed");
    p.defaultCachePolicy = kLdCacheWriteBack | kLdCacheReadAhead;
    // The read above takes the bare target id, while the write takes a reference with the sequence
    // number 1 in it.
    EXPECT_EQ(0, send(40, VX_DCMD_LD_SET_PROPERTIES, &p, 0, ldReference(0, 1)));
    VX_LD_INFO info;
    ASSERT_EQ(0, send(40, VX_DCMD_LD_GET_INFO, &info, 0, 0));
    EXPECT_STREQ("renamed", info.properties.name);
    // The default policy keeps both requested bits; what is in force is reported separately in the
    // current policy.
    EXPECT_EQ(kLdCacheWriteBack | kLdCacheReadAhead, info.properties.defaultCachePolicy);
    // No battery: write-back is not in force unless asked for always.
    EXPECT_EQ(kLdCacheReadAhead, info.properties.currentCachePolicy);
    // Writing properties must leave the LD's size as it was.
    EXPECT_EQ(999424u, info.size);

    EXPECT_EQ(0, send(40, VX_DCMD_CFG_CLEAR, nullptr, 0));
    VX_LD_LIST list;
    ASSERT_EQ(0, send(40, VX_DCMD_LD_GET_LIST, &list, 0));
    EXPECT_EQ(0u, list.ldCount);
    // Drive 2 was the array's member and drive 4 its spare; clearing releases both.
    for (uint16_t device : {2, 4}) {
        _VX_PD_INFO pd;
        ASSERT_EQ(0, send(40, VX_DCMD_PD_GET_INFO, &pd, 0, device));
        EXPECT_EQ(kPdUnconfiguredGood, pd.fwState) << device;
    }
    _VX_PD_INFO jbod;
    ASSERT_EQ(0, send(40, VX_DCMD_PD_GET_INFO, &jbod, 0, 3));
    EXPECT_EQ(kPdSystem, jbod.fwState);  // a JBOD is no part of the configuration
}

TEST_F(Firmware, TheExtendedLayoutSteps544BytesPerArray) {
    // Reference 3 and target id 4 differ from the position 0 that both records get on this empty
    // controller, so a mix-up of number and position would show.
    std::vector<uint8_t> add = addRecord(ArrayLayout::Extended, {3, {{5, 1}, {6, 1}}, 4, 1, 500000});
    EXPECT_EQ(0, send(41, VX_DCMD_CFG_ADD, add.data(), static_cast<uint32_t>(add.size())));
    int status;
    std::vector<uint8_t> cfg = readConfig(41, ArrayLayout::Extended, &status);
    ASSERT_EQ(0, status);
    VX_CONFIG_HEADER h;
    std::memcpy(&h, cfg.data(), sizeof(h));
    EXPECT_EQ(544, h.arraySize);
    // Header 32, one array 544 and one LD 256, together 832 bytes.
    EXPECT_EQ(32u + 544 + 256, cfg.size());
    EXPECT_EQ(3, readConfigArray(cfg.data(), ArrayLayout::Extended, 0).arrayRef);
    // The first byte of an LD record is its target id.
    EXPECT_EQ(4, cfg[configLdOffset(ArrayLayout::Extended, 1, 0)]);
}

TEST_F(Firmware, RepliesStopAtTheLengthAndEachPacketIsTracedOnce) {
    // A read shorter than the record writes only its length.
    std::vector<uint8_t> big(2000, 0xEE);
    // 40 bytes end 8 bytes into the first array record, so the reply is cut in the middle of a
    // record.
    EXPECT_EQ(0, dcmd(40, VX_DCMD_CFG_READ, big.data(), 40));
    for (size_t i = 40; i < big.size(); ++i) ASSERT_EQ(0xEE, big[i]) << i;
    // A write with fewer bytes than its record, a read sent as a write: refused.
    uint8_t props[16] = {};
    // The last argument 1 marks the packet as a write.
    EXPECT_EQ(static_cast<int>(VX_STAT_INVALID_ARGUMENTS), dcmd(40, VX_DCMD_CTRL_PROPERTIES_SET, props, 16, 1));
    EXPECT_EQ(static_cast<int>(VX_STAT_INVALID_ARGUMENTS), dcmd(40, VX_DCMD_LD_GET_LIST, props, 16, 1));
    std::vector<std::string> lines = trace();
    size_t reads = 0;
    // find gives npos on lines without this opcode, so each matching line adds 1.
    for (const std::string& line : lines) reads += line.find("opcode=0x04010000") != std::string::npos;
    EXPECT_EQ(1u, reads);
    // The last packet was refused, yet it has its line in the trace.
    EXPECT_NE(std::string::npos, lines.back().find("opcode=0x03010000"));
}

TEST_F(Firmware, DriveStatesFollowTheFirmwaresTransitions) {
    struct Case {
        uint16_t device;
        uint16_t state;
        int status;
    };
    // The rows run in order on one controller and build on each other: drive 2 must be back online
    // before its move to unconfigured good is tried.
    const Case cases[] = {
        {0, kPdSystem, 0},                                                // unconfigured good to JBOD
        {0, kPdUnconfiguredGood, 0},                                      // and back
        {2, kPdOffline, 0},                                               // a member goes offline
        {2, kPdOnline, 0},                                                // and online again
        {2, kPdUnconfiguredGood, static_cast<int>(VX_STAT_WRONG_STATE)},  // a member cannot leave its array
        {3, kPdOnline, static_cast<int>(VX_STAT_WRONG_STATE)},            // a JBOD is in no array
        {9, kPdOnline, static_cast<int>(VX_STAT_DEVICE_NOT_FOUND)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " to " << c.state);
        _VX_PD_INFO info{};
        // Drive 9 does not exist, so there is nothing to read and its reference keeps sequence
        // number 0.
        if (c.status != static_cast<int>(VX_STAT_DEVICE_NOT_FOUND)) {
            ASSERT_EQ(0, send(40, VX_DCMD_PD_GET_INFO, &info, 0, c.device));
        }
        // The device id fills the low 16 bits and the sequence number the high 16: drive 2 with
        // number 1 gives 0x00010002. The number is read anew for each row, so the reference is not
        // stale after an earlier change.
        uint32_t ref = c.device | (static_cast<uint32_t>(info.seqNum) << 16);
        EXPECT_EQ(c.status, send(40, VX_DCMD_PD_STATE_SET, nullptr, 0, ref, c.state));
        if (c.status != 0) continue;
        ASSERT_EQ(0, send(40, VX_DCMD_PD_GET_INFO, &info, 0, c.device));
        EXPECT_EQ(c.state, info.fwState);
    }
}

TEST_F(Firmware, HotSparesAreMadeAndRemovedByTheirDrivesState) {
    // Drive 0 with its current sequence number 4. The same record is then sent as a dedicated
    // spare, as a global one and once more as a repeat.
    VX_SPARE spare{};
    spare.deviceId = 0;
    spare.seqNum = 4;
    spare.spareType = kSpareDedicated;
    spare.arrayCount = 1;
    spare.arrayRef[0] = 0;
    // Array 0 carries a RAID 0: a spare dedicated to it could never stand in.
    EXPECT_EQ(static_cast<int>(VX_STAT_WRONG_RAID_LEVEL), send(40, VX_DCMD_CFG_MAKE_SPARE, &spare, 0));
    // Type 0 with no arrays asks for a global spare, as the flag checked below confirms.
    spare.spareType = 0;
    spare.arrayCount = 0;
    EXPECT_EQ(0, send(40, VX_DCMD_CFG_MAKE_SPARE, &spare, 0));
    _VX_PD_INFO info;
    ASSERT_EQ(0, send(40, VX_DCMD_PD_GET_INFO, &info, 0, 0));
    EXPECT_EQ(kPdHotSpare, info.fwState);
    EXPECT_EQ(kPdTypeGlobalSpare, info.driveTypeFlags);
    // Already a spare and a member, drives in use; an array that is not there.
    EXPECT_EQ(static_cast<int>(VX_STAT_RESOURCE_IN_USE), send(40, VX_DCMD_CFG_MAKE_SPARE, &spare, 0));
    VX_SPARE member{};
    member.deviceId = 2;
    member.seqNum = 1;
    EXPECT_EQ(static_cast<int>(VX_STAT_RESOURCE_IN_USE), send(40, VX_DCMD_CFG_MAKE_SPARE, &member, 0));
    // Drive 1 is still free and its sequence number 7 is current, so the missing array 9 is the
    // only reason left for a refusal.
    VX_SPARE nowhere = spare;
    nowhere.spareType = kSpareDedicated;
    nowhere.arrayCount = 1;
    nowhere.deviceId = 1;
    nowhere.seqNum = 7;
    nowhere.arrayRef[0] = 9;
    EXPECT_EQ(static_cast<int>(VX_STAT_INVALID_ARRAY), send(40, VX_DCMD_CFG_MAKE_SPARE, &nowhere, 0));
    // The reference is drive 0 with sequence number 4 in the high 16 bits, so making the spare
    // must not have changed that number.
    EXPECT_EQ(0, send(40, VX_DCMD_CFG_REMOVE_SPARE, nullptr, 0, 0 | (4u << 16)));
    ASSERT_EQ(0, send(40, VX_DCMD_PD_GET_INFO, &info, 0, 0));
    EXPECT_EQ(kPdUnconfiguredGood, info.fwState);
    EXPECT_EQ(0, info.driveTypeFlags);
}

TEST_F(Firmware, ControllerRecordsKeepWhatWasWritten) {
    VX_CTLR_PROP prop;
    ASSERT_EQ(0, send(40, VX_DCMD_CTRL_PROPERTIES_GET, &prop, 0));
    // Kept because a successful write raises the number by one.
    uint16_t seq = prop.seqNum;
    prop.rebuildRate = 60;
    EXPECT_EQ(0, send(40, VX_DCMD_CTRL_PROPERTIES_SET, &prop, 0));
    VX_CTLR_PROP after;
    ASSERT_EQ(0, send(40, VX_DCMD_CTRL_PROPERTIES_GET, &after, 0));
    EXPECT_EQ(60, after.rebuildRate);
    EXPECT_EQ(seq + 1, after.seqNum);
    // The 128-byte form only where the controller reports it.
    VX_CTLR_PROP_EXT ext;
    // w0 = 1 asks for the longer form, which controller 40 does not report.
    EXPECT_EQ(static_cast<int>(VX_STAT_INVALID_OPCODE), send(40, VX_DCMD_CTRL_PROPERTIES_GET, &ext, sizeof(ext), 1));

    VX_BIOS_DATA bios;
    ASSERT_EQ(0, send(40, VX_DCMD_CTRL_BIOS_DATA_GET, &bios, 0));
    bios.bootTargetId = 0x0102;
    // The boot target was changed but the checksum was not, so the record is refused.
    EXPECT_EQ(static_cast<int>(VX_STAT_INVALID_ARGUMENTS), send(40, VX_DCMD_CTRL_BIOS_DATA_SET, &bios, 0));
    // Calculated after the last change to the record; a field changed later would make it wrong
    // again.
    bios.checksum = biosChecksum(bios);
    EXPECT_EQ(0, send(40, VX_DCMD_CTRL_BIOS_DATA_SET, &bios, 0));
    VX_BIOS_DATA read;
    ASSERT_EQ(0, send(40, VX_DCMD_CTRL_BIOS_DATA_GET, &read, 0));
    EXPECT_EQ(0x0102, read.bootTargetId);

    VX_ENCL_LIST encl;
    ASSERT_EQ(0, send(40, VX_DCMD_ENCL_GET_LIST, &encl, 0));
    EXPECT_EQ(1u, encl.count);
    EXPECT_EQ(252, encl.encl[0].deviceId);
    // All five drives of controller 40 sit in enclosure 252.
    EXPECT_EQ(5, encl.encl[0].driveCount);
    uint8_t head[kEnclExtFirstReadLength];
    EXPECT_EQ(static_cast<int>(VX_STAT_INVALID_OPCODE), send(40, VX_DCMD_ENCL_GET_LIST, head, sizeof(head), 1));
    uint8_t status[64];
    // The controller has no battery, and that is reported as not present and not as an unknown
    // command.
    EXPECT_EQ(static_cast<int>(VX_STAT_NOT_PRESENT), send(40, VX_DCMD_BBU_GET_STATUS, status, 0));
}

TEST_F(Firmware, ASecurityKeyIsKeptOnlyAsAVerifier) {
    VX_LOCK_KEY_CREATE create{};
    std::strcpy(create.securityKey, "Dummy-Key-1");
    std::strcpy(create.passPhrase, "dummy phrase");
    std::strcpy(create.keyId, "dummy-id");
    EXPECT_EQ(0, send(40, VX_DCMD_CTRL_LOCK_KEY_CREATE, &create, 0));
    // A second create is refused even with the same content, so an existing key is not replaced
    // this way.
    EXPECT_NE(0, send(40, VX_DCMD_CTRL_LOCK_KEY_CREATE, &create, 0));  // a key is already there
    VX_LOCK_KEY_VERIFY verify{};
    std::strcpy(verify.securityKey, "Dummy-Key-1");
    EXPECT_EQ(0, send(40, VX_DCMD_CTRL_LOCK_KEY_VERIFY, &verify, 0));
    std::strcpy(verify.securityKey, "Dummy-Key-2");
    EXPECT_EQ(static_cast<int>(VX_STAT_KEY_INVALID), send(40, VX_DCMD_CTRL_LOCK_KEY_VERIFY, &verify, 0));
    // Stopped before the file is read, so the search covers what is left on disk.
    exitLibrary();
    std::string file = readFile(statePath);
    EXPECT_EQ(std::string::npos, file.find("Dummy-Key-1"));
    EXPECT_EQ(std::string::npos, file.find("dummy phrase"));
    // The key id must be in the file. That shows the new key was saved at all, without which the
    // two searches above would prove nothing.
    EXPECT_NE(std::string::npos, file.find("dummy-id"));
    EXPECT_EQ(0, initLibrary());
}

}  // namespace
