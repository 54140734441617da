// The VD data object over the simulated controller: what it caches and sends, staged writes,
// the operations' commands, the validity and progress tests, block reads and the partition scan.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "mfi/SimSource.h"
#include "mfi/VdDataMfi.h"
#include "mfi/VdIdMfi.h"
#include "model/PhysicalDevice.h"
#include "model/Span.h"
#include "model/VirtualDisk.h"
#include "tests/model/RaidLevelCases.h"

namespace simsrc {
namespace {

// Drives 0 to 2 under a RAID 5 (LD 0), drives 3 and 4 under a RAID 1 (LD 1, 4096 blocks).
json vdHost(json ld1Extra = json::object(), std::vector<json> faults = {}) {
    // LD 1 sits on array 2 and is 4096 blocks long, so its blocks run from 0 to 4095. The
    // partition scan and block read cases choose their out-of-range numbers from this size.
    json ld1 = ld(1, 1, {span(2, 0, 4096)});
    // The extra members are laid over the defaults, so a key a test passes replaces the fixture's
    // value and the rest of LD 1 stays as it was. It has to happen before the LD goes into the
    // host.
    ld1.update(ld1Extra);
    // Drive 5 is given no "online" state and belongs to no array. That leaves it as the
    // unconfigured drive which the reconstruction test takes from the model.
    return host(raidController({drive(0, 0, "online"), drive(1, 1, "online"), drive(2, 2, "online"),
                                drive(3, 3, "online"), drive(4, 4, "online"), drive(5, 5)},
                               {array(1, {0, 1, 2}), array(2, {3, 4}, 8192)}, {ld(0, 5, {span(1, 0, 40000)}), ld1}),
                faults);
}

// Tests call start() with a host, take an LD with vd(), act on it, then look at the trace through
// countSent(), mbox() or trace(). Since vd() empties the trace, what a test counts is what was
// sent after its latest vd() call.
class VdData : public SimSource {
protected:
    // Looks an LD up by target id in a newly refreshed model. Calling it a second time is how a
    // test gets an object that has to read the controller again instead of answering from staged
    // or cached values. It gives null when the refresh or the list fails, or when no LD has the
    // id.
    VirtualDisk* vd(uint16_t targetId) {
        ArrayList<VirtualDisk*>* list = nullptr;
        if (model()->refresh() != 0 || model()->getVdList(&list) != 0) return nullptr;
        // The refresh sends commands of its own. Clearing after it, and before the caller gets the
        // object, lets tests expect exact counts such as 0 or 1.
        clearTrace();
        for (uint16_t i = 0; i < list->getCount(); ++i)
            if (dynamic_cast<VdIdMfi*>(list->get(i)->getId())->getTargetId() == targetId) return list->get(i);
        return nullptr;
    }
    // The three mailbox words of the last command of an opcode.
    std::vector<uint32_t> mbox(uint32_t opcode) {
        // The tag takes 17 characters and a terminator, so 32 bytes are enough. The opcode is
        // matched as text, so its eight digits and their upper case must agree with the way the
        // trace prints them.
        char tag[32];
        std::snprintf(tag, sizeof(tag), "opcode=0x%08X", opcode);
        std::vector<uint32_t> words;
        for (const std::string& line : trace()) {
            // The key " mbox=" is 6 characters long, followed by three words of 8 hex digits with
            // one separator between them. The words therefore start at offsets 6, 6 + 9 = 15 and
            // 15 + 9 = 24. Lines without the key are skipped before any offset is used.
            size_t at = line.find(" mbox=");
            if (line.find(tag) == std::string::npos || at == std::string::npos) continue;
            words = {static_cast<uint32_t>(std::stoul(line.substr(at + 6, 8), nullptr, 16)),
                     static_cast<uint32_t>(std::stoul(line.substr(at + 15, 8), nullptr, 16)),
                     static_cast<uint32_t>(std::stoul(line.substr(at + 24, 8), nullptr, 16))};
        }
        // Each matching line overwrites the words of the one before, so the last command wins. The
        // result is empty if the opcode was not sent, so callers check a count or the size before
        // they index it.
        return words;
    }
};

// Strip size and level come from the configuration already read, so they cost no LD info command.
// The first fetch happens in beginUpdate(), which a staged change needs as its starting point.
TEST_F(VdData, GettersAnswerFromTheConfigurationUntilAnUpdateFetches) {
    start(vdHost());
    VirtualDisk* v = vd(1);
    ASSERT_NE(nullptr, v);
    uint8_t strip = 0, prl = 0;
    EXPECT_EQ(0, v->getStripeSize(&strip));
    EXPECT_EQ(0, v->getPrl(&prl));
    EXPECT_EQ(7, strip);
    EXPECT_EQ(1, prl);
    EXPECT_EQ(0u, countSent(VX_DCMD_LD_GET_INFO));
    // Nothing staged: nothing written.
    EXPECT_EQ(0, v->endUpdate());
    // An endUpdate() without staged changes succeeds and sends nothing, so callers may end an
    // update without knowing whether a setter ran.
    EXPECT_EQ(0u, countSent(VX_DCMD_LD_SET_PROPERTIES));

    ASSERT_EQ(0, v->beginUpdate());
    EXPECT_EQ(1u, countSent(VX_DCMD_LD_GET_INFO));
    // Fifteen characters is the longest name accepted here and sixteen is refused with -1. The
    // refused call must not disturb the name already staged, which the fresh object below reads
    // back.
    EXPECT_EQ(0, v->setName("fifteen-chars-x"));
    EXPECT_EQ(-1, v->setName("sixteen-chars-xx"));
    EXPECT_EQ(0, v->setDiskCachePolicy(2));
    EXPECT_EQ(0, v->endUpdate());
    // Two setters are staged but one command goes out. This is an ASSERT because the next line
    // indexes the mailbox words, which exist only if the command was sent.
    ASSERT_EQ(1u, countSent(VX_DCMD_LD_SET_PROPERTIES));
    EXPECT_EQ(ldReference(1, 1), mbox(VX_DCMD_LD_SET_PROPERTIES)[0]);

    // A fresh object reads what the controller kept.
    VirtualDisk* again = vd(1);
    // The fresh object starts an update merely to fetch the properties, so the name and the disk
    // cache policy below come from the simulated controller and not from the first object's
    // staging.
    ASSERT_EQ(0, again->beginUpdate());
    std::string name;
    uint8_t disk = 0;
    EXPECT_EQ(0, again->getName(&name));
    EXPECT_EQ(0, again->getDiskCachePolicy(&disk));
    EXPECT_EQ("fifteen-chars-x", name);
    EXPECT_EQ(2, disk);
}

TEST_F(VdData, ARefusedWriteLeavesTheControllersValuesInTheCache) {
    // The fault makes the controller refuse just the properties write. Fetching still works, so
    // the setters have something to stage on.
    start(vdHost(json::object(), {dcmdFault(VX_DCMD_LD_SET_PROPERTIES, VX_STAT_WRONG_STATE)}));
    VirtualDisk* v = vd(1);
    ASSERT_EQ(0, v->beginUpdate());
    ASSERT_EQ(0, v->setName("renamed"));
    ASSERT_EQ(0, v->setCachebypass(2, 7));
    EXPECT_EQ(VX_STAT_WRONG_STATE, v->endUpdate());
    std::string name;
    // Both start at 9, a value the controller does not hold, so the zeros expected below show that
    // the getter really wrote its outputs.
    uint8_t size = 9, mode = 9;
    // After the refusal the getters must show what the controller has, the name "vd1" and cache
    // bypass 0 and 0. Keeping "renamed" would report a change that never took place.
    EXPECT_EQ(0, v->getName(&name));
    EXPECT_EQ("vd1", name);
    EXPECT_EQ(0, v->getCachebypassType(&size, &mode));
    EXPECT_EQ(0, size);
    EXPECT_EQ(0, mode);
    // Nothing is left staged for a second write.
    EXPECT_EQ(0, v->endUpdate());
}

// A VD marked as having a foreign drive turns a failed fetch into success with a size of 0, and
// remembers that it asked. Two size queries therefore leave one LD info command in the trace.
TEST_F(VdData, ForeignDriveVdFetchesOnceAndHidesAFailure) {
    start(vdHost(json::object(), {dcmdFault(VX_DCMD_LD_GET_INFO, VX_STAT_DEVICE_NOT_FOUND)}));
    VirtualDisk* v = vd(1);
    ASSERT_EQ(0, v->markHasFrnCfgDrive());
    // Starts at 7 so that the 0 expected after the hidden failure must have been written by the
    // getter.
    uint64_t blocks = 7;
    EXPECT_EQ(0, v->getLdSizeInBlocks(&blocks));
    EXPECT_EQ(0u, blocks);
    EXPECT_EQ(0, v->getLdSizeInBlocks(&blocks));
    EXPECT_EQ(1u, countSent(VX_DCMD_LD_GET_INFO));

    // An ordinary VD passes the failure on, and its bool getters answer "no".
    VirtualDisk* other = vd(0);
    // Without the mark the same fault reaches the caller as the status. The two getters after it
    // have no status to return, so the failure shows as 0.
    EXPECT_EQ(VX_STAT_DEVICE_NOT_FOUND, other->getLdSizeInBlocks(&blocks));
    EXPECT_EQ(0, other->isSSCDld());
    EXPECT_EQ(0, other->getLdInfoFlagC());
}

TEST_F(VdData, PlannedVdAnswersFromItsOwnBlocks) {
    // The planned VD is built from values instead of a controller's record: level 5 and strip size
    // 8 come straight back from the constructor's arguments. The empty trace shows that no command
    // is needed for them.
    start(vdHost());
    VdDataMfi planned(controller.get(), new VdIdMfi(VdIdMfi::kPlannedTargetId, VdIdMfi::kNoSeqNum), 5, 8, 0x61, 0x01, 0,
                      0);
    uint8_t prl = 0, strip = 0, cache = 0, emulation = 0;
    EXPECT_EQ(0, planned.getPrl(&prl));
    EXPECT_EQ(0, planned.getStripeSize(&strip));
    EXPECT_EQ(0, planned.getDefaultCachePolicy(&cache));
    EXPECT_EQ(5, prl);
    EXPECT_EQ(8, strip);
    EXPECT_EQ(1, cache);
    EXPECT_TRUE(sent().empty());
    // This object has a real target id but no record behind it. The emulation type answers -1 and
    // sends nothing, unlike the block size getter of the foreign drive test, which fetches by
    // itself.
    VdDataMfi unfetched(controller.get(), new VdIdMfi(1, 1));
    EXPECT_EQ(-1, unfetched.getEmulationType(&emulation));
    EXPECT_TRUE(sent().empty());
}

// A span of a fixed length, for capacity without a controller.
class FixedSpan : public SpanData {
public:
    // The base gets two null pointers, which is enough because both getters the capacity code
    // needs are overridden below and touch neither. In the initializer the outer name is the
    // member and the inner one the parameter.
    explicit FixedSpan(uint64_t blocks) : SpanData(nullptr, nullptr), blocks(blocks) {}
    int32_t getStartBlock(uint64_t* out) override {
        *out = 0;
        return 0;
    }
    int32_t getNumBlocks(uint64_t* out) override {
        *out = blocks;
        return 0;
    }

private:
    uint64_t blocks;
};

// Each span is 1000 blocks on every drive. RAID 5 with 4 drives and 2 spans gives (4 - 1) x 1000 x
// 2 = 6000 data and 1 x 1000 x 2 = 2000 parity; RAID 6 with 5 drives gives 3000 and 2000. The rows
// with status -1 are an unhandled level and drive counts too small for their level.
TEST(VdCapacity, LevelsAndSpans) {
    struct Case {
        uint8_t prl, rlq, sscd, drives, spans;
        int32_t status;
        uint64_t data, parity;
    } cases[] = {
        {0, 0, 0, 3, 1, 0, 3000, 0},    {1, 0, 0, 2, 1, 0, 1000, 1000},    {1, 0, 0, 2, 2, 0, 2000, 2000},
        {5, 3, 0, 4, 2, 0, 6000, 2000}, {6, 3, 0, 4, 1, 0, 2000, 2000},    {6, 3, 0, 5, 1, 0, 3000, 2000},
        {0x11, 1, 2, 2, 1, 0, 2000, 0}, {0x11, 0, 0, 2, 1, 0, 1000, 1000}, {2, 0, 0, 3, 1, -1, 0, 0},
        {5, 3, 0, 0, 1, -1, 0, 0},      {6, 3, 0, 1, 1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "prl " << int(c.prl) << " drives " << int(c.drives) << " spans "
                                        << int(c.spans));
        // The VD is given a pointer to this record, so the record is declared before the VD and
        // outlives it. Zeroing it first leaves the fields a case does not name at 0.
        VX_LD_PARAMETERS p = {};
        p.prl = c.prl;
        p.rlq = c.rlq;
        p.sscdType = c.sscd;
        p.numDrivesPerSpan = c.drives;
        p.spanDepth = c.spans;
        // No controller is passed: the sizes must come from the record and the added spans alone.
        VdDataMfi vd(nullptr, new VdIdMfi(3, 1));
        vd.setLdParametersEntry(&p);
        // As many spans are added as spanDepth says, so the record and the span list describe the
        // same VD.
        for (uint8_t s = 0; s < c.spans; ++s) vd.addSpan(new Span(new FixedSpan(1000), nullptr));
        uint64_t data = 0, parity = 0;
        EXPECT_EQ(c.status, vd.getDataSizeInBlocks(&data));
        if (c.status == 0) {
            EXPECT_EQ(c.data, data);
        }
        // The 0x11 rows set an expectation for the data size only. The combined size of that level
        // follows another rule, which Raid1ESpansCountTheirArraysDrives checks on a real
        // configuration.
        if (c.prl == 0x11) continue;
        EXPECT_EQ(c.status, vd.getDataAndParitySize(&data, &parity));
        if (c.status == 0) {
            EXPECT_EQ(c.data, data);
            EXPECT_EQ(c.parity, parity);
        }
    }
}

// One span of 1000 blocks on each drive, for every level the record can store but RAID 1E and
// every drive count: the level table's configured column.
TEST(VdCapacity, EveryLevelAndDriveCountOfOneSpan) {
    for (uint8_t level : raidcases::kLevels) {
        if (level == 17) continue;  // read back as 0 or 1
        // The expected row holds one entry per drive count, so the table needs entries 0 to 4 for
        // the loop below.
        const raidcases::ShapeCase& want = raidcases::of(level, RaidLevelTable::kConfigured);
        for (uint8_t n = 0; n <= 4; ++n) {
            SCOPED_TRACE(testing::Message() << "prl " << int(level) << " drives " << int(n));
            VX_LD_PARAMETERS p = {};
            p.prl = level;
            p.numDrivesPerSpan = n;
            p.spanDepth = 1;
            VdDataMfi vd(nullptr, new VdIdMfi(3, 1));
            vd.setLdParametersEntry(&p);
            vd.addSpan(new Span(new FixedSpan(raidcases::kDriveBlocks), nullptr));
            uint64_t data = 0, parity = 0;
            // A negative capacity in the table marks a drive count the level cannot have. Both
            // size methods must then return -1, and the outputs are not compared.
            const int32_t status = want.capacity[n] < 0 ? -1 : 0;
            EXPECT_EQ(status, vd.getDataSizeInBlocks(&data));
            if (status == 0) {
                // The table is signed because of its negative marks, so the unsigned result is
                // converted before the comparison.
                EXPECT_EQ(want.capacity[n], int64_t(data));
            }
            EXPECT_EQ(status, vd.getDataAndParitySize(&data, &parity));
            if (status == 0) {
                EXPECT_EQ(want.capacity[n], int64_t(data));
                EXPECT_EQ(want.redundancy[n], int64_t(parity));
            }
        }
    }
}

// RAID 1E over arrays of two and three drives: the data size counts each span's own drives
// (2 x 1000 / 2 + 3 x 1000 / 2), the data and parity size the drives per span of the record
// (2 x 1000 / 2 twice).
TEST_F(VdData, Raid1ESpansCountTheirArraysDrives) {
    start(host(raidController({drive(0, 0, "online"), drive(1, 1, "online"), drive(2, 2, "online"),
                               drive(3, 3, "online"), drive(4, 4, "online")},
                              {array(1, {0, 1}), array(2, {2, 3, 4})},
                              {ld(0, 17, {span(1, 0, 1000), span(2, 0, 1000)})})));
    VirtualDisk* v = vd(0);
    ASSERT_NE(nullptr, v);
    uint8_t n = 0;
    ASSERT_EQ(0, v->getNumDrivesPerSpan(&n));
    // The record has one drives-per-span number for the whole LD, here 2, although the second
    // array has three drives. The two sizes below differ only because of that, so the test stops
    // if the number is another.
    ASSERT_EQ(2, n);
    uint64_t data = 0, parity = 0;
    ASSERT_EQ(0, v->getDataSizeInBlocks(&data));
    EXPECT_EQ(2500u, data);
    ASSERT_EQ(0, v->getDataAndParitySize(&data, &parity));
    EXPECT_EQ(2000u, data);
    EXPECT_EQ(2000u, parity);
}

// The new byte is built from mode 7 shifted by 5 (0xE0), size 2 shifted by 2 (0x08) and the two
// low bits already there (0x03), together 0xEB.
TEST(VdSetters, CachebypassKeepsTheLowBitsAndNeverWritesTheRecord) {
    VX_LD_PROPERTIES entry = {};
    entry.cacheBypass = 0x03;
    VdDataMfi vd(nullptr, new VdIdMfi(3, 1));
    vd.setLdPropertiesEntry(&entry);
    EXPECT_EQ(0, vd.setCachebypass(2, 7));
    EXPECT_EQ(0xEB, vd.currentProperties()->cacheBypass);
    // The caller's record keeps 0x03: the setter changes the object's own current properties,
    // which is what lets a refused write fall back to the old values.
    EXPECT_EQ(0x03, entry.cacheBypass);
    VdDataMfi none(nullptr, new VdIdMfi(4, 1));
    // Without a properties record there is nothing to stage on, so the setter and endUpdate() both
    // return -1.
    EXPECT_EQ(-1, none.setCachebypass(2, 7));
    EXPECT_EQ(-1, none.endUpdate());
}

// The year 2000 has 366 days, so day 365 is still 31 December and day 366 is 1 January 2001. The
// last row adds 365 days for 2001 and 31 + 28 = 59 for January and February, which lands on 1
// March 2002.
TEST(VdCalendar, SecondsSince2000) {
    struct Case {
        uint32_t seconds;
        int year, month, day, hour, minute, second;
    } cases[] = {
        {0, 2000, 1, 1, 0, 0, 0},
        {86400, 2000, 1, 2, 0, 0, 0},
        {365 * 86400, 2000, 12, 31, 0, 0, 0},
        {366 * 86400 + 13 * 3600 + 61, 2001, 1, 1, 13, 1, 1},
        {(366 + 365 + 59) * 86400, 2002, 3, 1, 0, 0, 0},
    };
    VdDataMfi vd(nullptr, new VdIdMfi(3, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        std::tm t;
        EXPECT_EQ(0, vd.convertSecondsToDate(c.seconds, &t));
        // std::tm counts years from 1900 and months from 0, so both are shifted back before
        // comparing. Day, hour, minute and second need no shift.
        EXPECT_EQ(c.year, t.tm_year + 1900);
        EXPECT_EQ(c.month, t.tm_mon + 1);
        EXPECT_EQ(c.day, t.tm_mday);
        EXPECT_EQ(c.hour, t.tm_hour);
        EXPECT_EQ(c.minute, t.tm_min);
        EXPECT_EQ(c.second, t.tm_sec);
    }
}

// Dates print day first and times on a 12-hour clock: midnight is 12:00:00 AM, and 13:05:09 is
// 01:05:09 PM. The value 0xFF000000 succeeds with "N/A" in both texts, while 0 fails with -1 and
// leaves the caller's strings empty.
TEST_F(VdData, CreationTimeTexts) {
    struct Case {
        json createdAt;
        int32_t status;
        const char* date;
        const char* time;
    } cases[] = {
        {86400, 0, "02-01-2000", "12:00:00 AM"},
        {365 * 86400 + 13 * 3600 + 5 * 60 + 9, 0, "31-12-2000", "01:05:09 PM"},
        {0xFF000000u, 0, "N/A", "N/A"},
        {0, -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.createdAt.dump());
        start(vdHost({{"createdAt", c.createdAt}}));
        std::string date, time;
        EXPECT_EQ(c.status, vd(1)->getVdCreatedDateTime(&date, &time));
        EXPECT_EQ(c.date, date);
        EXPECT_EQ(c.time, time);
        // Every case needs its own host, so the fixture is taken down and set up by hand. SetUp
        // comes last because the framework runs its own TearDown after the final case.
        TearDown();
        SetUp();
    }
}

TEST_F(VdData, SettersChangeOnlyTheirBits) {
    start(vdHost({{"cacheBypass", 0x03}, {"ldFlags", 0x41}}));
    VirtualDisk* v = vd(1);
    ASSERT_EQ(0, v->beginUpdate());
    ASSERT_EQ(0, v->setCachebypass(2, 7));
    ASSERT_EQ(0, v->setNonShared(1));
    // The argument 3 reads back as 1 below, so the setting does not keep the number it was given.
    ASSERT_EQ(0, v->setScsiUnmap(3));
    uint8_t size = 0, mode = 0, shared = 0, unmap = 0;
    // These getters run before endUpdate(), so they show that staged values are visible through
    // the object before anything is written.
    v->getCachebypassType(&size, &mode);
    v->getNonShared(&shared);
    v->getScsiUnmapConfig(&unmap);
    EXPECT_EQ(2, size);
    EXPECT_EQ(7, mode);
    EXPECT_EQ(1, shared);
    EXPECT_EQ(1, unmap);
    ASSERT_EQ(0, v->endUpdate());
    VirtualDisk* again = vd(1);
    ASSERT_EQ(0, again->beginUpdate());
    ASSERT_EQ(0, again->getCachebypassType(&size, &mode));
    // 0x03 with size 2 and mode 7: 0xEB.
    EXPECT_EQ(2, size);
    EXPECT_EQ(7, mode);
}

// ---- operations ----

TEST_F(VdData, OperationsSendTheirOpcodeAndMailbox) {
    // The table holds lambdas without captures, which convert to plain function pointers. Full and
    // fast initialization share one opcode and differ in the second word, 1 against 0.
    struct Case {
        const char* name;
        int32_t (*run)(VirtualDisk*);
        uint32_t opcode;
        uint32_t word0, word1;
    } cases[] = {
        {"startCC", [](VirtualDisk* v) { return v->startCC(); }, VX_DCMD_LD_CC_START, ldReference(1, 1), 0},
        {"stopCC", [](VirtualDisk* v) { return v->stopCC(); }, VX_DCMD_LD_CC_ABORT, ldReference(1, 1), 0},
        {"startFullInit", [](VirtualDisk* v) { return v->startFullInit(); }, VX_DCMD_LD_INIT_START, ldReference(1, 1),
         1},
        {"suspendCCBGI", [](VirtualDisk* v) { return v->suspendCCBGI(); }, VX_DCMD_LD_BGOP_SUSPEND_RESUME,
         ldReference(1, 1), 0},
        {"stopInit", [](VirtualDisk* v) { return v->stopInit(); }, VX_DCMD_LD_INIT_ABORT, ldReference(1, 1), 0},
        {"startFastInit", [](VirtualDisk* v) { return v->startFastInit(); }, VX_DCMD_LD_INIT_START, ldReference(1, 1),
         0},
        {"startSecureErase", [](VirtualDisk* v) { return v->startSecureErase(1, 0, 0, 0); },
         VX_DCMD_LD_SECURE_ERASE_START, ldReference(1, 1), 0x0055AA01},
        {"stopSecureErase", [](VirtualDisk* v) { return v->stopSecureErase(); }, VX_DCMD_LD_SECURE_ERASE_ABORT,
         ldReference(1, 1), 0},
        {"hideDg", [](VirtualDisk* v) { return v->hideDg(); }, VX_DCMD_LD_HIDE, ldReference(1, 1), 1},
        {"setRemoveBlockedAccess", [](VirtualDisk* v) { return v->setRemoveBlockedAccess(1); },
         VX_DCMD_LD_REMOVE_BLOCKED_ACCESS, ldReference(0xFF, 1), 1},
        {"VdJoinMirror", [](VirtualDisk* v) { return v->VdJoinMirror(3); }, VX_DCMD_LD_MIRROR_JOIN, ldReference(1, 1),
         3},
    };
    start(vdHost());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taking the VD again clears the trace, so the words found below belong to this case even
        // where an earlier case used the same opcode.
        VirtualDisk* v = vd(1);
        // The status is ignored on purpose of the check: all cases share one host, and the test
        // looks at the command that was sent, not at whether the controller's state let it
        // succeed.
        c.run(v);
        std::vector<uint32_t> words = mbox(c.opcode);
        ASSERT_EQ(3u, words.size());
        EXPECT_EQ(c.word0, words[0]);
        EXPECT_EQ(c.word1, words[1]);
    }
}

TEST_F(VdData, BackgroundOperationsRunAndAdvance) {
    start(vdHost());
    VirtualDisk* v = vd(1);
    uint8_t running = 0;
    ASSERT_EQ(0, v->startCC());
    // One operation excludes another: while the check runs, an initialization is refused with the
    // controller's status passed through unchanged.
    EXPECT_EQ(VX_STAT_RESOURCE_IN_USE, v->startFullInit());
    ASSERT_EQ(0, v->isCCInProgress(&running));
    EXPECT_EQ(1, running);
    // A paused check still counts as in progress.
    ASSERT_EQ(0, v->suspendCCBGI());
    ASSERT_EQ(0, v->isCCInProgress(&running));
    EXPECT_EQ(1, running);
    ASSERT_EQ(0, v->resumeCCBGI());
    // The check goes on once per run, not once per query.
    for (int i = 0; i < 4; ++i) v->isCCInProgress(&running);
    EXPECT_EQ(1, running);
    ASSERT_EQ(0, v->stopCC());
    ASSERT_EQ(0, v->isCCInProgress(&running));
    EXPECT_EQ(0, running);
    // Stopping a check that no longer runs is an error from the controller, not a silent success.
    EXPECT_EQ(VX_STAT_WRONG_STATE, v->stopCC());
}

TEST_F(VdData, ReconstructionRecordAndItsBound) {
    start(vdHost());
    VirtualDisk* v = vd(1);
    ArrayList<PhysicalDevice*>* drives = nullptr;
    ASSERT_EQ(0, model()->getUncfgPdList(&drives));
    ASSERT_NE(nullptr, drives);
    // The list holds one unconfigured drive, the one that joins LD 1 when it is rebuilt as RAID 5.
    ArrayList<PhysicalDevice*> one(1);
    one.add(drives->get(0));
    ASSERT_EQ(0, v->startRecons(5, 1, &one, 30));
    EXPECT_EQ(1u, countSent(VX_DCMD_LD_RECON_START));

    ArrayList<PhysicalDevice*> many(40);
    // The same drive is added 33 times, so it is the length of the list that is refused. The call
    // returns -1 before a command goes out, and the trace was cleared so that the accepted start
    // above is not counted.
    for (int i = 0; i < 33; ++i) many.add(drives->get(0));
    clearTrace();
    EXPECT_EQ(-1, v->startRecons(5, 1, &many, 0));
    EXPECT_EQ(0u, countSent(VX_DCMD_LD_RECON_START));
}

// While the controller does not validate, the answers are permissive and the caller's words keep
// their 7s. Once it validates, the allowed-operations word decides, and a failed read of it means
// "not allowed".
TEST_F(VdData, ValidityTestsFailClosed) {
    start(vdHost({{"allowedOps", 0x01000001}}));
    VirtualDisk* v = vd(1);
    uint8_t valid = 9;
    // A controller that does not validate: every test allows, nothing is fetched.
    EXPECT_EQ(0, v->isVdValidToDelete(&valid));
    EXPECT_EQ(1, valid);
    EXPECT_TRUE(v->isJoinMirrorSet());
    EXPECT_FALSE(v->isDisablePIAllowed());
    uint8_t words[4] = {7, 7, 7, 7};
    EXPECT_EQ(0, v->getVdAllowedOps(words));
    EXPECT_EQ(7, words[0]);
    EXPECT_EQ(0u, countSent(VX_DCMD_LD_ALLOWED_OPS_GET));

    // With validation on, the value 0x01000001 allows starting an initialization but neither the
    // full foreground one nor stopping one.
    adapterAnswers.validates = 1;
    EXPECT_EQ(0, v->isVdValidToStartInit(&valid));
    EXPECT_EQ(1, valid);
    EXPECT_EQ(0, v->isVdValidToFullFGInit(&valid));
    EXPECT_EQ(0, valid);
    EXPECT_EQ(0, v->isVdValidToStopInit(&valid));
    EXPECT_EQ(0, valid);

    // The allowed-operations read fails: nothing is allowed and the status comes back.
    TearDown();
    SetUp();
    start(vdHost(json::object(), {dcmdFault(VX_DCMD_LD_ALLOWED_OPS_GET, VX_STAT_BUSY)}));
    adapterAnswers.validates = 1;
    v = vd(1);
    EXPECT_EQ(VX_STAT_BUSY, v->isVdValidToDelete(&valid));
    EXPECT_EQ(0, valid);
    // These tests return a plain bool and cannot report the busy status, so the failure has to
    // come out as false. isJoinMirrorSet() answered true above, when nothing was validated.
    EXPECT_FALSE(v->isStartSecureEraseAllowed());
    EXPECT_FALSE(v->isJoinMirrorSet());
    EXPECT_FALSE(v->isBreakMirrorSet());
    // If the question whether the controller validates fails, the answer is again false, and not
    // the permissive one given when validation is off.
    adapterAnswers.validationStatus = VX_STAT_BUSY;
    EXPECT_FALSE(v->isStartSecureEraseAllowed());
}

// ---- block reads and the partition scan ----

TEST_F(VdData, PartitionScanFlags) {
    // LD 1 ends at block 4095. An MBR partition starting at 5000 or a GPT whose last block is 4096
    // lies outside it and counts for neither flag. An EFI system partition sets both flags, and a
    // reserved one sets none.
    struct Case {
        json image;
        int boot, user;
    } cases[] = {
        {{{"image", "blank"}}, 0, 0},
        {{{"image", "mbr"}}, 1, 1},
        {{{"image", "mbr"}, {"mbrStart", 5000}}, 0, 0},
        {{{"image", "gpt"}}, 0, 1},
        {{{"image", "gptEsp"}}, 1, 1},
        {{{"image", "gptReserved"}}, 0, 0},
        {{{"image", "gpt"}, {"gptLast", 4096}}, 0, 0},
        // A header claiming more entries than are read looks only at the bytes read.
        {{{"image", "gptEsp"}, {"gptEntries", 0xFFFFFFFFu}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image.dump());
        start(vdHost(c.image));
        VirtualDisk* v = vd(1);
        // Starts at 0xAA so that an expected 0 must have been written by the scan.
        uint8_t user = 0xAA;
        EXPECT_EQ(0, v->hasOsOrFs(&user));
        EXPECT_EQ(c.user, user);
        // A blank disk costs one block read besides the LD info.
        if (c.image["image"] == "blank") {
            // Controller commands are traced with "opcode=", so the lines without it are the block
            // reads. Each comparison adds 0 or 1.
            size_t reads = 0;
            for (const std::string& line : trace()) reads += line.find("opcode=") == std::string::npos;
            EXPECT_EQ(1u, reads);
        }
        // Asked after the reads are counted, because this call may read blocks itself and would
        // raise the count.
        EXPECT_EQ(c.boot, v->hasBootPartition());
        TearDown();
        SetUp();
    }
}

TEST_F(VdData, BlockReadsStayInsideTheVdAndTheBuffer) {
    start(vdHost({{"image", "mbr"}}));
    VirtualDisk* v = vd(1);
    // Room for exactly two blocks of 512 bytes. The boot signature 0x55 0xAA ends the first one,
    // at offsets 510 and 511.
    uint8_t block[1024] = {};
    EXPECT_EQ(0, v->readVdBlocks(block, sizeof(block), 0, 2));
    EXPECT_EQ(0x55, block[510]);
    EXPECT_EQ(0xAA, block[511]);
    size_t reads = trace().size();
    // The refused reads are one starting just past the last block, one whose second block is past
    // it (4095 + 1), one of 3 x 512 = 1536 bytes for a 1024-byte buffer, and one with a negative
    // start.
    EXPECT_EQ(-1, v->readVdBlocks(block, sizeof(block), 4096, 1));
    EXPECT_EQ(-1, v->readVdBlocks(block, sizeof(block), 4095, 2));
    EXPECT_EQ(-1, v->readVdBlocks(block, sizeof(block), 0, 3));
    EXPECT_EQ(-1, v->readVdBlocks(block, sizeof(block), -1, 1));
    // The trace has not grown, so the four bad reads were turned down before anything was sent to
    // the controller.
    EXPECT_EQ(reads, trace().size());
}

}  // namespace
}  // namespace simsrc
