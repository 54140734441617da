// Drive-mix rules and the checks the model answers before configuration changes.
#include <gtest/gtest.h>

#include <vector>

#include "access/SolError.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/DriveMixMatrix.h"
#include "model/FakeHost.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/SnapShotRaidManager.h"

namespace {

using fake::DriveDesc;
using fake::HostDesc;

// Puts configuration questions to the model and compares the answers with expected ones: which
// drives may be mixed, whether a new virtual disk is allowed, which drive may replace another and
// which disk group a set of spans forms. Apart from the drive mix matrix, which is tested alone, a
// test edits a fake host description, has fake::refreshedModel build a model from it for a test
// controller, and looks up drives by id. The fixtures drop the models after each test, and a test
// that builds a second model on the same controller drops the first one before that.
struct MixCase {
    uint8_t hddSsd, ssdInterface, hddInterface;
    // Expected cells, rows and columns in class order SAS HDD, other HDD, SAS SSD, other SSD.
    uint8_t cells[4][4];
};

// Each flag opens one kind of pair: the first HDD with SSD, the second SAS with other SSDs, the
// third SAS with other HDDs. With 1, 0, 0 a SAS HDD goes with both SSD classes but not with the
// other HDD class.
TEST(DriveMix, MatrixOverTheFlagCombinations) {
    const MixCase cases[] = {
        {0, 0, 0, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {1, 0, 0, {{1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 0}, {1, 1, 0, 1}}},
        {0, 1, 0, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 1}}},
        {0, 0, 1, {{1, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {1, 1, 1, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
    };
    for (const MixCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.hddSsd) << int(c.ssdInterface) << int(c.hddInterface));
        DriveMixMatrix matrix;
        for (uint8_t a = 0; a < 4; ++a)
            for (uint8_t b = 0; b < 4; ++b) EXPECT_EQ(0, matrix.isAllowed(a, b)) << "empty before set";
        matrix.set(c.hddSsd, c.ssdInterface, c.hddInterface);
        for (uint8_t a = 0; a < 4; ++a)
            for (uint8_t b = 0; b < 4; ++b) EXPECT_EQ(c.cells[a][b], matrix.isAllowed(a, b)) << int(a) << "," << int(b);
        EXPECT_EQ(0, matrix.isAllowed(4, 0));
        // In these cases cell 0,2 equals the first flag, so inverting the flags would turn it over
        // if the second call took effect.
        matrix.set(!c.hddSsd, !c.ssdInterface, !c.hddInterface);
        EXPECT_EQ(c.cells[0][2], matrix.isAllowed(0, 2)) << "a second set changes nothing";
    }
}

class RulesTest : public ::testing::Test {
protected:
    void TearDown() override { fake::resetModels(); }
    SnapShotRaidManager* model(HostDesc& desc, fake::TestController& ctl) {
        RaidManager* m = fake::refreshedModel(&ctl.controller, &desc);
        return static_cast<SnapShotRaidManager*>(m);
    }
    PhysicalDevice* pd(RaidManager* m, uint16_t id) { return m->getPd(id); }
    fake::TestController ctl;
};

// Both models are alive at once and their hosts differ only in hddSsdMix. Because a DriveMixMatrix
// keeps the rules of its first set, one matrix shared by both controllers would answer 0 for the
// second model too.
TEST_F(RulesTest, DriveMixRulesArePerController) {
    HostDesc strict = fake::raid5Host(1500, 3000), loose = strict;
    DriveDesc ssd;
    ssd.id = 9;
    ssd.media = 1;
    strict.drives.push_back(ssd);
    loose.drives.push_back(ssd);
    loose.adapter.hddSsdMix = 1;
    fake::TestController other(1);
    SnapShotRaidManager* first = model(strict, ctl);
    SnapShotRaidManager* second = model(loose, other);
    EXPECT_EQ(0, first->isDriveMixAllowed(pd(first, 0), pd(first, 9)));
    EXPECT_EQ(1, second->isDriveMixAllowed(pd(second, 0), pd(second, 9)));
}

// Missing members put no demand on the candidate, so with drives 1 and 2 alone even the 4096-byte
// drive 10 is accepted. Once the present drive 0 joins the list, drive 10 fails on block size and
// drive 11 on class.
TEST_F(RulesTest, CompatibilityIgnoresMissingMembersAndChecksBlockSize) {
    HostDesc desc = fake::raid5Host(1500, 3000);
    DriveDesc fresh;
    fresh.id = 9;
    desc.drives.push_back(fresh);
    fresh.id = 10;
    fresh.block = 4096;
    desc.drives.push_back(fresh);
    fresh.id = 11;
    fresh.block = 512;
    fresh.interface = 3;  // SATA HDD: another class
    desc.drives.push_back(fresh);
    desc.drives[1].missing = 1;
    desc.drives[2].missing = 1;
    SnapShotRaidManager* m = model(desc, ctl);
    ArrayList<PhysicalDevice*> members(4);
    members.add(pd(m, 1));
    members.add(pd(m, 2));
    EXPECT_EQ(1, m->isPdCompatibleWithPdList(pd(m, 10), &members)) << "only missing members";
    members.add(pd(m, 0));
    EXPECT_EQ(1, m->isPdCompatibleWithPdList(pd(m, 9), &members));
    EXPECT_EQ(0, m->isPdCompatibleWithPdList(pd(m, 10), &members));
    EXPECT_EQ(0, m->isPdCompatibleWithPdList(pd(m, 11), &members));
}

// Each row gives the status for fresh drives and for the group's free space. The controller's
// limit stops both with 26, while the array's own limit and a rebuilding member stop only the
// free-space path. In NoFreeExtent, 3000 data blocks over two data drives take 1500 per drive, the
// whole array, hence 13. NoConfigurableDrive changes position 3, the added drive 9, so only the
// fresh-drive path fails.
TEST_F(RulesTest, NewVdRefusals) {
    struct Case {
        const char* name;
        void (*shape)(HostDesc&);
        int32_t fresh;
        int32_t freeSpace;
        int32_t lastError;
    };
    const Case cases[] = {
        {"VdLimitReached", [](HostDesc& h) { h.adapter.maxAllowedVd = 1; }, 26, 26, 0x0201001A},
        {"ArrayVdLimitReached", [](HostDesc& h) { h.arrays[0].maxLdPerArray = 1; }, 0, 26, 0x0201001A},
        {"RebuildingDrive", [](HostDesc& h) { h.drives[1].state = 20; }, 0, 28, 0},
        {"NoFreeExtent", [](HostDesc& h) { h.vds[0].dataSize = 3000; }, 0, 13, 0},
        {"NoConfigurableDrive", [](HostDesc& h) { h.drives[3].configurable = 0; }, 11, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostDesc desc = fake::raid5Host(1500, 2000);
        DriveDesc fresh;
        fresh.id = 9;
        desc.drives.push_back(fresh);
        c.shape(desc);
        fake::TestController each;
        SnapShotRaidManager* m = model(desc, each);
        getLastErrorValue();
        uint8_t answer = 9, pi = 9;
        EXPECT_EQ(c.fresh, m->isNewVdOnFreshPdAllowed(&answer, &pi));
        EXPECT_EQ(c.fresh == 0 ? 1 : 0, answer);
        EXPECT_EQ(0, pi);
        EXPECT_EQ(0, m->getLastError()) << "only the free-space check records the limit";
        ArrayList<DiskGroup*>* groups = nullptr;
        ASSERT_EQ(0, m->getDiskGroupList(&groups));
        answer = 9;
        EXPECT_EQ(c.freeSpace, m->isNewVdOnFreeSpaceAllowed(groups->get(0), &answer));
        EXPECT_EQ(c.lastError, m->getLastError());
        fake::resetModels();
    }
}

TEST_F(RulesTest, ConfigurableDrivesSortedBySizeAndSataOnly) {
    HostDesc desc = fake::raid5Host(1500, 3000);
    DriveDesc fresh;
    fresh.id = 9;
    fresh.size = 3000;
    desc.drives.push_back(fresh);
    fresh.id = 10;
    fresh.size = 2000;
    fresh.interface = 3;
    desc.drives.push_back(fresh);
    // Drive 11 keeps the size and SATA interface of drive 10, so the configurable flag alone must
    // keep it out of both lists.
    fresh.id = 11;
    fresh.configurable = 0;
    desc.drives.push_back(fresh);
    SnapShotRaidManager* m = model(desc, ctl);
    ArrayList<PhysicalDevice*>* list = nullptr;
    ASSERT_EQ(0, m->getConfigurablePdList(&list, 0));
    ASSERT_EQ(2, list->getCount());
    EXPECT_EQ(pd(m, 10), list->get(0));
    EXPECT_EQ(pd(m, 9), list->get(1));
    // The caller owns the list but not the drives in it, which stay with the model.
    delete list;
    ASSERT_EQ(0, m->getConfigurablePdList(&list, 1));
    ASSERT_EQ(1, list->getCount());
    EXPECT_EQ(pd(m, 10), list->get(0));
    delete list;
    HostDesc none = fake::raid5Host(1500, 3000);
    fake::TestController other(1);
    SnapShotRaidManager* empty = model(none, other);
    list = nullptr;
    EXPECT_EQ(12, empty->getConfigurablePdList(&list, 0));
    EXPECT_EQ(nullptr, list);
}

// In a case, second is the candidate to take the place of first. Online member 0 accepts the
// unconfigured drive and the spares listed in the configuration, but not another online drive.
// Member 2, in hot-spare state, accepts online drive 14 and refuses unconfigured drive 9. A
// refusal is delivered in answer, and the status stays 0.
TEST_F(RulesTest, ReplacingADrive) {
    HostDesc desc = fake::raid5Host(1500, 3000);
    DriveDesc d;
    d.id = 9;  // unconfigured good
    desc.drives.push_back(d);
    d.id = 10;  // a global spare
    d.state = 2;
    desc.drives.push_back(d);
    d.id = 11;  // a dedicated spare of the array
    desc.drives.push_back(d);
    d.id = 12;  // a hot spare the configuration does not know
    desc.drives.push_back(d);
    d.id = 13;  // online in another array, bigger
    d.state = 24;
    d.size = 2000;
    d.copyBack = 1;
    desc.drives.push_back(d);
    d.id = 14;  // online, same size, copyback allowed
    d.size = 1000;
    desc.drives.push_back(d);
    // An empty array list makes a global spare, and {0} dedicates drive 11 to the first array.
    // Drive 12 has the same state but no entry here, hence its refusal.
    desc.spares = {fake::SpareDesc{10, {}, 0, 0}, fake::SpareDesc{11, {0}, 0, 0}};
    desc.drives[2].state = 2;  // a member of the array in hot-spare state
    struct Case {
        uint16_t first, second;
        uint8_t answer;
    };
    const Case cases[] = {
        {0, 9, 1}, {0, 10, 1}, {0, 11, 1}, {0, 12, 0}, {0, 14, 0}, {2, 14, 1}, {2, 13, 0}, {2, 9, 0}, {9, 0, 0},
    };
    SnapShotRaidManager* m = model(desc, ctl);
    for (const Case& c : cases) {
        uint8_t answer = 9;
        EXPECT_EQ(0, m->canPdReplacePd(pd(m, c.first), pd(m, c.second), &answer)) << c.first << "->" << c.second;
        EXPECT_EQ(c.answer, answer) << c.first << "->" << c.second;
    }
}

// Status 0 has two outcomes: a null group when the drives are all unused, or the group whose array
// members they match, in any order. Other values tell the reason: 1 for unused drives mixed with
// members, 2 for a bad drive, 5 for only part of an array, 6 for no list, 7 for an empty span.
TEST_F(RulesTest, DiskGroupOfSpans) {
    HostDesc desc = fake::raid5Host(1500, 2000);
    DriveDesc d;
    d.id = 9;
    d.slot = 9;
    desc.drives.push_back(d);
    d.id = 10;
    d.slot = 10;
    desc.drives.push_back(d);
    d.id = 11;
    d.slot = 11;
    d.state = 1;  // unconfigured bad
    desc.drives.push_back(d);
    SnapShotRaidManager* m = model(desc, ctl);
    // The returned pointer frees the inner lists, then the outer one. Used as a temporary, it
    // lives until the whole expression ends, so the lists are still valid during the call.
    auto spans = [&](std::vector<std::vector<uint16_t>> ids) {
        SpanPdLists* lists = new SpanPdLists(4);
        for (auto& span : ids) {
            ArrayList<PhysicalDevice*>* list = new ArrayList<PhysicalDevice*>(4);
            for (uint16_t id : span) list->add(pd(m, id));
            lists->add(list);
        }
        return std::unique_ptr<SpanPdLists, void (*)(SpanPdLists*)>(lists, [](SpanPdLists* l) {
            for (uint16_t i = 0; i < l->getCount(); ++i) delete l->get(i);
            delete l;
        });
    };
    ArrayList<DiskGroup*>* groups = nullptr;
    m->getDiskGroupList(&groups);
    DiskGroup* out = reinterpret_cast<DiskGroup*>(1);
    EXPECT_EQ(0, m->getDiskGroupOfSpans(spans({{9, 10}}).get(), &out, 0));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(1, m->getDiskGroupOfSpans(spans({{9, 0}}).get(), &out, 0));
    EXPECT_EQ(2, m->getDiskGroupOfSpans(spans({{9, 11}}).get(), &out, 0));
    EXPECT_EQ(3, m->getDiskGroupOfSpans(spans({{9, 10}, {9}}).get(), &out, 0));
    EXPECT_EQ(7, m->getDiskGroupOfSpans(spans({{}}).get(), &out, 0));
    EXPECT_EQ(6, m->getDiskGroupOfSpans(nullptr, &out, 0));
    EXPECT_EQ(5, m->getDiskGroupOfSpans(spans({{0, 1}}).get(), &out, 0));
    EXPECT_EQ(0, m->getDiskGroupOfSpans(spans({{2, 0, 1}}).get(), &out, 0));
    EXPECT_EQ(groups->get(0), out);
}

}  // namespace

namespace {

class SpanGroups : public ::testing::Test {
protected:
    void TearDown() override { fake::resetModels(); }
    // The span lists last only for this call, but the group written to out belongs to the model,
    // so use it before fake::resetModels.
    int32_t groupOf(HostDesc& desc, std::vector<std::vector<uint16_t>> ids, DiskGroup** out) {
        RaidManager* m = fake::refreshedModel(&ctl.controller, &desc);
        SpanPdLists lists(4);
        std::vector<std::unique_ptr<ArrayList<PhysicalDevice*>>> owned;
        for (auto& span : ids) {
            owned.emplace_back(new ArrayList<PhysicalDevice*>(4));
            for (uint16_t id : span) owned.back()->add(m->getPd(id));
            lists.add(owned.back().get());
        }
        return m->getDiskGroupOfSpans(&lists, out, 0);
    }
    fake::TestController ctl;
};

TEST_F(SpanGroups, TwoArraysWithMatchingFreeSpaceGiveTheirGroup) {
    HostDesc desc = fake::twoArrayHost(4000);  // 1,000 blocks used, 500 free on each array
    DiskGroup* group = nullptr;
    EXPECT_EQ(0, groupOf(desc, {{0, 1, 2}, {3, 4, 5}}, &group));
    EXPECT_NE(nullptr, group);
}

// 6000 data blocks over two spans of two data drives come to 1500 per drive, the whole of each
// array. The span lookup then ends with 11, and a new virtual disk in free space with 13.
TEST_F(SpanGroups, TwoFullArraysHaveNoComparableFreeSpace) {
    HostDesc desc = fake::twoArrayHost(6000);  // each array filled
    DiskGroup* group = nullptr;
    EXPECT_EQ(11, groupOf(desc, {{0, 1, 2}, {3, 4, 5}}, &group));
    fake::resetModels();
    uint8_t answer = 9;
    RaidManager* m = fake::refreshedModel(&ctl.controller, &desc);
    ArrayList<DiskGroup*>* groups = nullptr;
    ASSERT_EQ(0, m->getDiskGroupList(&groups));
    EXPECT_EQ(13, m->isNewVdOnFreeSpaceAllowed(groups->get(0), &answer));
}

// While the VD's state is 2, spans may name fewer drives than the arrays hold: the first leaves
// out the missing member, the second leaves out drive 5. With state 3 the same spans give 5, as a
// partial array does.
TEST_F(SpanGroups, ADegradedArrayAcceptsSpansWithoutItsMissingDrive) {
    HostDesc desc = fake::twoArrayHost(4000);
    desc.drives[2].id = 0xFFFF;  // a missing member
    desc.arrays[0].drives = {0, 1, 0xFFFF};
    desc.vds[0].state = 2;  // not optimal
    DiskGroup* group = nullptr;
    EXPECT_EQ(0, groupOf(desc, {{0, 1}, {3, 4}}, &group));
    EXPECT_NE(nullptr, group);
    fake::resetModels();
    desc.vds[0].state = 3;
    EXPECT_EQ(5, groupOf(desc, {{0, 1}, {3, 4}}, &group)) << "an optimal VD does not relax the match";
}

}  // namespace
