// Planning of new virtual drives: levels, sizes and span layouts.
#include <gtest/gtest.h>

#include <vector>

#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/FakeHost.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"
#include "model/UnCfgdVdOnFreeSpOnPd.h"
#include "model/UnCfgdVdOnFreshPd.h"

namespace {

using fake::DriveDesc;
using fake::HostDesc;

TEST(Planning, MinimumSizeHoldsOneFullStripe) {
    struct Case {
        uint64_t kb;
        uint8_t drives, level, strip, spans;
        int32_t result;
    };
    // The smallest size is one strip on each data drive. With 512-byte strips and three data
    // drives that is 1.5 KB, so 1 KB fails and 2 KB passes. RAID 50 over 8 drives in 2 spans has 6
    // data drives, so it needs 6 x 64 = 384 KB. The last row needs only 64 x 4096 KB, but its size
    // would become 0 if cut to 32 bits.
    const Case cases[] = {
        {191, 4, 5, 7, 1, -1},         {192, 4, 5, 7, 1, 0},                           // 64 KB x 3 data drives
        {1, 4, 5, 0, 1, -1},           {2, 4, 5, 0, 1, 0},                             // 512-byte strip: half-KB units
        {1, 4, 0, 0, 1, -1},           {2, 4, 0, 0, 1, 0},     {127, 4, 1, 7, 1, -1},  // RAID 1: half the drives
        {128, 4, 1, 7, 1, 0},          {383, 8, 33, 7, 2, -1},                         // RAID 50: drives - spans
        {384, 8, 33, 7, 2, 0},         {1, 4, 5, 14, 1, -1},                           // unknown strip code
        {1ULL << 32, 64, 0, 13, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, UnConfiguredVd::isGreaterThanMinVdSize(c.kb, c.drives, c.level, c.strip, c.spans))
            << c.kb << " KB, level " << int(c.level) << ", strip " << int(c.strip);
}

TEST(Planning, StripCodes) {
    // Codes from 1 up to 13 double each time, so 7 is 2^6 = 64 KB. Code 0 gives 0 because half a
    // KB has no whole number, and the unknown code 14 gives -1 while the call still returns 0.
    const std::pair<uint8_t, int32_t> cases[] = {{0, 0}, {1, 1}, {7, 64}, {13, 4096}, {14, -1}};
    for (const auto& c : cases) {
        int32_t kb = 99;
        EXPECT_EQ(0, UnConfiguredVd::getStripeSize(c.first, &kb));
        EXPECT_EQ(c.second, kb) << int(c.first);
    }
}

class PlanningTest : public ::testing::Test {
protected:
    void TearDown() override { fake::resetModels(); }
    RaidManager* model(HostDesc& desc) {
        RaidManager* m = fake::refreshedModel(&ctl.controller, &desc);
        return m;
    }
    // Unconfigured drives: interface and media of each.
    static HostDesc freshHost(std::vector<std::pair<uint8_t, uint8_t>> drives) {
        HostDesc host;
        uint16_t id = 0;
        for (const auto& d : drives) {
            DriveDesc desc;
            desc.id = id;
            // The slot takes the id before it is raised, so slot and id are equal for each drive.
            desc.slot = static_cast<uint8_t>(id++);
            desc.interface = d.first;
            desc.media = d.second;
            host.drives.push_back(desc);
        }
        return host;
    }
    fake::TestController ctl;
};

TEST_F(PlanningTest, LevelListCountsOnlyDrivesThatMayMix) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, uint8_t>> drives;
        uint8_t ssdInterfaceMix, ssdOnly;
        std::vector<uint8_t> levels;
    };
    // Without mixing, the two pairs count as 2 drives, which rules out levels 5, 6 and 32. With
    // mixing they count as 4 and all levels fit. With SSDs only, one drive is left, enough for
    // level 0. Three drives allow level 5 but not 6 or 32.
    const Case cases[] = {
        {"TwoSasTwoSataSsdsWithoutMixing", {{2, 1}, {2, 1}, {3, 1}, {3, 1}}, 0, 0, {0, 1, 36}},
        {"TwoSasTwoSataSsdsMixing", {{2, 1}, {2, 1}, {3, 1}, {3, 1}}, 1, 0, {0, 1, 5, 6, 36, 32}},
        {"SsdOnlyIgnoresHdds", {{2, 0}, {2, 0}, {2, 0}, {2, 1}}, 0, 1, {0}},
        {"NvmeCountsOnItsOwn", {{5, 1}, {5, 1}, {5, 1}}, 0, 0, {0, 1, 5, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostDesc host = freshHost(c.drives);
        host.adapter.ssdInterfaceMix = c.ssdInterfaceMix;
        // What the controller supports. The expected lists are picked from it and keep its order.
        host.adapter.levels = {0, 1, 5, 6, 36, 32};
        fake::TestController each;
        fake::refreshedModel(&each.controller, &host);
        std::unique_ptr<UnCfgdVdOnFreshPd> request(UnCfgdVdOnFreshPd::create(&each.controller));
        ASSERT_NE(nullptr, request);
        ASSERT_EQ(0, request->buildPdList());
        ArrayList<uint8_t>* levels = nullptr;
        ASSERT_EQ(0, request->getConfigurableRaidLevelList(&levels, c.ssdOnly));
        std::vector<uint8_t> got;
        for (uint16_t i = 0; i < levels->getCount(); ++i) got.push_back(levels->get(i));
        // The level list belongs to the caller.
        delete levels;
        EXPECT_EQ(c.levels, got);
        // The request was made from this controller's model, so it is destroyed before the model
        // is.
        request.reset();
        fake::resetModels();
    }
}

TEST_F(PlanningTest, FreshDrivesLayoutAndSizes) {
    HostDesc host = freshHost({{2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}});
    host.drives[4].size = 900;
    RaidManager* m = model(host);
    std::unique_ptr<UnCfgdVdOnFreshPd> request(UnCfgdVdOnFreshPd::create(&ctl.controller));
    ASSERT_NE(nullptr, request);
    ASSERT_EQ(0, request->buildPdList());
    request->setRaidLevel(32);
    request->setPdsPerSpan(5);
    uint8_t perSpan = 0;
    ASSERT_EQ(0, request->getPdsPerSpan(&perSpan));
    EXPECT_EQ(4, perSpan) << "RAID 10 keeps drives per span even";

    // The request is only lent these two locals. They are destroyed before it, being declared
    // later, so its pointer is set back to null at the end of the test.
    SpanPdLists spans(1);
    ArrayList<PhysicalDevice*> span(4);
    *request->getSpanPdLists() = &spans;
    // Level 32 is still set, so the even rounding turns 1 into 0 and the call fails.
    request->setPdsPerSpan(1);
    EXPECT_EQ(-1, request->getPdsPerSpan(&perSpan)) << "one drive per span rounds down to none";
    uint64_t available = 0;
    EXPECT_EQ(0, request->getAvailableSize(&available)) << "no drives per span yet: no size, no failure";
    EXPECT_EQ(0u, available);

    request->setRaidLevel(5);
    request->setPdsPerSpan(3);
    for (uint16_t id = 0; id < 3; ++id) span.add(m->getPd(id));
    spans.add(&span);
    *request->getSpanPdLists() = &spans;
    // The status says that the check ran, and the flag carries its verdict.
    uint8_t valid = 0;
    ASSERT_EQ(0, request->isSpanLayoutValid(&valid));
    EXPECT_EQ(1, valid);
    ASSERT_EQ(0, request->getAvailableSize(&available));
    EXPECT_EQ(1792u, available);  // 1000 aligned to 128 blocks = 896, x 2 data drives
    request->setSize(available);
    uint64_t size = 0;
    ASSERT_EQ(0, request->getValidVdSize(&size));
    EXPECT_EQ(1792u, size) << "the available size is taken as it is";
    request->setSize(1000);
    ASSERT_EQ(0, request->getValidVdSize(&size));
    EXPECT_EQ(768u, size) << "500 per data drive aligned down to 384";
    // Drive 3 is a fourth drive like the span's members and not yet in the span.
    EXPECT_EQ(1, request->canAddPdToSpan(m->getPd(3)));
    uint8_t possible = 0;
    ASSERT_EQ(0, request->getPossiblePdsPerSpan(&possible));
    EXPECT_EQ(5, possible) << "five candidates, one span";
    request->setRaidLevel(32);
    // 5 / 2 gives 2 whole drives for each span, which is already even.
    ASSERT_EQ(0, request->getPossiblePdsPerSpan(&possible));
    EXPECT_EQ(2, possible) << "five candidates over two spans, made even";
    *request->getSpanPdLists() = nullptr;
}

TEST_F(PlanningTest, FreeSpaceRequest) {
    // The virtual drive's 1000 blocks lie on two data drives, so it takes 500 of the 1500 on each
    // drive and leaves 1000.
    HostDesc host = fake::raid5Host(1500, 1000);  // VD extent 500, free extent (500, 1000)
    RaidManager* m = model(host);
    ArrayList<DiskGroup*>* groups = nullptr;
    ASSERT_EQ(0, m->getDiskGroupList(&groups));
    std::unique_ptr<UnCfgdVdOnFreeSpOnPd> request(UnCfgdVdOnFreeSpOnPd::create(&ctl.controller, groups->get(0)));
    ASSERT_NE(nullptr, request);
    ArrayList<uint8_t>* levels = nullptr;
    ASSERT_EQ(0, request->getConfigurableRaidLevelList(&levels, 0));
    ASSERT_EQ(1, levels->getCount());
    // The group already holds a RAID 5 drive, so only that level is offered for its free space.
    EXPECT_EQ(5, levels->get(0));
    delete levels;
    ArrayList<ArraySpaceInfo*>* free = nullptr;
    ASSERT_EQ(0, request->getFreeSpaceList(&free));
    ASSERT_EQ(1, free->getCount());
    EXPECT_EQ(500u, free->get(0)->getStartBlock());
    EXPECT_EQ(1000u, free->get(0)->getNumBlocks());
    // The extent is still the test's own, and deleteExtents releases it with the list at the end.
    ASSERT_EQ(0, request->setSpaceInfo(free->get(0)));
    request->setRaidLevel(5);
    uint64_t available = 0;
    ASSERT_EQ(0, request->getAvailableSize(&available));
    // 1000 blocks are aligned down to 896, times two data drives.
    EXPECT_EQ(1792u, available);
    request->setSize(available);
    uint64_t ok = 0;
    ASSERT_EQ(0, request->checkVdSize(&ok));
    EXPECT_EQ(1, ok);
    request->setSize(available + 1);
    // A size beyond the available one is reported by the return value, so ok must not be read
    // here.
    EXPECT_EQ(-1, request->checkVdSize(&ok));
    deleteExtents(free);
}

// A mirror over three drives (enhanced RAID 1E) holds half of each drive's blocks in all.
TEST_F(PlanningTest, FreeSpaceOfAnOddMirrorCountsHalfOfEveryDrive) {
    HostDesc host = fake::raid5Host(1500, 1500);  // VD extent 1500 x 2 / 3 = 1000, free extent (1000, 500)
    host.vds[0].prl = 1;
    host.adapter.r1e = 1;
    RaidManager* m = model(host);
    ArrayList<DiskGroup*>* groups = nullptr;
    ASSERT_EQ(0, m->getDiskGroupList(&groups));
    std::unique_ptr<UnCfgdVdOnFreeSpOnPd> request(UnCfgdVdOnFreeSpOnPd::create(&ctl.controller, groups->get(0)));
    ASSERT_NE(nullptr, request);
    ArrayList<ArraySpaceInfo*>* free = nullptr;
    ASSERT_EQ(0, request->getFreeSpaceList(&free));
    ASSERT_EQ(1, free->getCount());
    EXPECT_EQ(1000u, free->get(0)->getStartBlock());
    ASSERT_EQ(0, request->setSpaceInfo(free->get(0)));
    request->setRaidLevel(1);
    uint64_t available = 0;
    ASSERT_EQ(0, request->getAvailableSize(&available));
    // Halving the drives first would give 3 / 2 = 1 data drive and only 384 blocks. Multiplying by
    // 3 before halving gives 576.
    EXPECT_EQ(576u, available) << "500 aligned to 384 blocks, x 3 drives / 2";
    request->setSize(available);
    uint64_t ok = 0;
    ASSERT_EQ(0, request->checkVdSize(&ok));
    // Checking goes the other way: 576 x 2 / 3 is 384 per drive, which is aligned and fits the
    // extent of 500.
    EXPECT_EQ(1, ok) << "the whole extent is a valid size";
    request->setSize(500);
    uint64_t valid = 0;
    ASSERT_EQ(0, request->getValidVdSize(&valid));
    EXPECT_EQ(384u, valid) << "333 per drive aligned down to 256, x 3 / 2";
    deleteExtents(free);
}

TEST_F(PlanningTest, NoRequestWithSlicingAndSrl03Together) {
    HostDesc host = fake::raid5Host(1500, 1000);
    // With both settings on, neither kind of request can be created, even though the group has
    // free space.
    host.adapter.slicing = 1;
    host.adapter.srl03 = 1;
    RaidManager* m = model(host);
    ArrayList<DiskGroup*>* groups = nullptr;
    ASSERT_EQ(0, m->getDiskGroupList(&groups));
    EXPECT_EQ(nullptr, UnCfgdVdOnFreshPd::create(&ctl.controller));
    EXPECT_EQ(nullptr, UnCfgdVdOnFreeSpOnPd::create(&ctl.controller, groups->get(0)));
    EXPECT_EQ(nullptr, UnCfgdVdOnFreeSpOnPd::create(&ctl.controller, nullptr));
}

TEST_F(PlanningTest, NamesAndIds) {
    HostDesc host = fake::raid5Host(1500, 1000);
    model(host);
    std::unique_ptr<UnCfgdVdOnFreshPd> request(UnCfgdVdOnFreshPd::create(&ctl.controller));
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(0, request->setName("fifteen-chars.."));
    // The limit is 15 characters. A refused name leaves the earlier one in place, as the read
    // below shows.
    EXPECT_EQ(-1, request->setName("sixteen-chars..."));
    std::string name;
    request->getName(&name);
    EXPECT_EQ("fifteen-chars..", name);
    EXPECT_EQ(-1, request->setVdId(nullptr));
    EXPECT_EQ(0, request->setVdId(new fake::VdIdFake(3)));
    VdId* id = nullptr;
    ASSERT_EQ(0, request->getVdId(&id));
    EXPECT_EQ(3, id->getTargetId());
}

TEST_F(PlanningTest, TheOemWithoutWriteBackDefaultGetsWriteThroughOnceTheLevelIsSet) {
    for (uint32_t oem : {0u, 2u}) {
        HostDesc host = fake::raid5Host(1500, 1000);
        host.adapter.oem = oem;
        fake::TestController each;
        fake::refreshedModel(&each.controller, &host);
        std::unique_ptr<UnCfgdVdOnFreshPd> request(UnCfgdVdOnFreshPd::create(&each.controller));
        ASSERT_NE(nullptr, request);
        // A value that is neither policy, so a getter that writes nothing would be noticed.
        uint8_t policy = 9;
        request->getWritePolicy(&policy);
        EXPECT_EQ(1, policy) << "the controller's default";
        // The policy changes only at this point: for OEM 2 it goes from 1 to 0, while for OEM 0 it
        // stays at 1.
        request->setRaidLevel(5);
        request->getWritePolicy(&policy);
        EXPECT_EQ(oem == 2 ? 0 : 1, policy) << "OEM " << oem;
        request.reset();
        fake::resetModels();
    }
}

}  // namespace
