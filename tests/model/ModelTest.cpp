// The model registry, the snapshot and its refresh, look-ups and element ownership.
#include <gtest/gtest.h>

#include <vector>

#include "access/DcmdMfiDpParams.h"
#include "access/SolError.h"
#include "firmware/DcmdOpcodes.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/EnclSlotId.h"
#include "model/FakeHost.h"
#include "model/PhysicalDevice.h"
#include "model/RaidElementFactory.h"
#include "model/RaidManager.h"
#include "model/RmCfg.h"
#include "model/RmDataFactory.h"
#include "model/Span.h"
#include "model/Spare.h"
#include "model/VirtualDisk.h"

namespace {

using fake::Calls;
using fake::HostDesc;

// Each test fills in a HostDesc, installs it as the source behind ctl.controller and gets the
// model from the registry. The source is given the description's address, so a test can change
// cfgStatus or frnCount later and the next read answers with the new value.
class ModelTest : public ::testing::Test {
protected:
    // The registry is shared by the whole process, so models left in it would reach the next test.
    // ctl and calls still exist here, because gtest destroys the fixture after TearDown.
    void TearDown() override { fake::resetModels(); }
    // The source has to be installed first, as getInstance gives no model for a controller without
    // one. The model is not refreshed yet, which several tests depend on.
    RaidManager* model(HostDesc& desc) {
        fake::installHost(&ctl.controller, &desc, &calls);
        return RaidManager::getInstance(&ctl.controller);
    }
    // A null list gives an empty vector. The read status is ignored, and a drive that leaves the
    // output alone shows up as 0.
    std::vector<uint16_t> ids(ArrayList<PhysicalDevice*>* list) {
        std::vector<uint16_t> v;
        for (uint16_t i = 0; list && i < list->getCount(); ++i) {
            uint16_t id = 0;
            list->get(i)->getDeviceId(&id);
            v.push_back(id);
        }
        return v;
    }
    fake::TestController ctl;
    // Counts the reads made of the source. Building a model already initializes once, so most
    // checks compare against a count taken just before the step under test.
    Calls calls;
};

TEST_F(ModelTest, OneModelPerControllerAndAFreshOneAfterRelease) {
    // The second controller gets its own copy, so the two models do not share a description.
    HostDesc a = fake::raid5Host(1500, 3000), b = a;
    fake::TestController other(1);
    RaidManager* first = model(a);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, RaidManager::getInstance(&ctl.controller));
    fake::installHost(&other.controller, &b, nullptr);
    RaidManager* second = RaidManager::getInstance(&other.controller);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(&other.controller, second->getController());
    RaidManager::releaseAll();
    // After releaseAll, first and second dangle. A new model may well land on an old address, so
    // the test checks the controller it belongs to and not that the pointers differ.
    RaidManager* again = RaidManager::getInstance(&ctl.controller);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(&ctl.controller, again->getController());
}

TEST_F(ModelTest, NoModelWithoutASourceAndNoneBeyondTheRegistry) {
    fake::TestController unknown(9);
    EXPECT_EQ(nullptr, RaidManager::getInstance(&unknown.controller));
    HostDesc desc = fake::raid5Host(1500, 3000);
    // The models are registered under the controllers' addresses. Holding each controller by
    // pointer keeps its address fixed while the vector grows.
    std::vector<std::unique_ptr<fake::TestController>> many;
    // Fills every slot, which needs a registry that starts empty. The failed look-up above must
    // not have used a slot, or the last of these would get no model.
    for (uint32_t i = 0; i < RaidManager::kRegistrySlots; ++i) {
        many.emplace_back(new fake::TestController(i));
        fake::installHost(&many.back()->controller, &desc, nullptr);
        ASSERT_NE(nullptr, RaidManager::getInstance(&many.back()->controller)) << i;
    }
    // This controller does have a source, so a null answer can only come from the full registry.
    fake::TestController extra(99);
    fake::installHost(&extra.controller, &desc, nullptr);
    EXPECT_EQ(nullptr, RaidManager::getInstance(&extra.controller));
    EXPECT_EQ(nullptr, RaidElementFactory::getInstance()->create(7, nullptr, nullptr));
    EXPECT_EQ(nullptr, RaidElementFactory::getInstance()->create(200, nullptr, nullptr));
}

TEST_F(ModelTest, RefreshListsUnconfiguredThenSystemThenArrayDrives) {
    // The host brings array members 0, 1 and 2. The two drives added below are pushed as 7 and
    // then 9, yet 9 is expected first, so the list follows the drives' states and not the order of
    // the description.
    HostDesc desc = fake::raid5Host(1500, 3000);
    fake::DriveDesc jbod;
    jbod.id = 7;
    jbod.state = 64;
    fake::DriveDesc fresh;
    fresh.id = 9;
    desc.drives.push_back(jbod);
    desc.drives.push_back(fresh);
    RaidManager* m = model(desc);
    ASSERT_EQ(0, m->refresh());
    ArrayList<PhysicalDevice*>* all = nullptr;
    ASSERT_EQ(0, m->getPdList(&all));
    EXPECT_EQ((std::vector<uint16_t>{9, 7, 0, 1, 2}), ids(all));
    ArrayList<PhysicalDevice*>* uncfg = nullptr;
    ASSERT_EQ(0, m->getUncfgPdList(&uncfg));
    EXPECT_EQ((std::vector<uint16_t>{9}), ids(uncfg));
}

// What lies between a refresh and the next one, and whether that one keeps the snapshot.
struct BetweenRefreshes {
    const char* name;
    // Passed to keepSnapshotForNextRefresh before the second refresh of a row.
    bool keepAsked;
    uint32_t sent;  // a DCMD sent in between, 0 for none
    // Whether the second refresh is expected to leave the source unread.
    bool kept;
};

TEST_F(ModelTest, ARefreshKeepsTheSnapshotOnlyWhenAskedAndTheControllerIsAsItWas) {
    // A plain read changes nothing on the controller and so does not cost the snapshot. A write
    // does, and so does a command that carries no data, since it may have started something.
    const BetweenRefreshes cases[] = {
        {"asked, nothing sent", true, 0, true},
        {"asked, a plain read", true, VX_DCMD_CTRL_GET_INFO, true},
        {"asked, a write", true, VX_DCMD_LD_DELETE, false},
        {"asked, a command without data", true, VX_DCMD_CTRL_PR_START, false},
        {"not asked", false, 0, false},
    };
    HostDesc desc = fake::raid5Host(1500, 3000);
    RaidManager* m = model(desc);
    uint8_t buffer[2464] = {};
    for (const BetweenRefreshes& c : cases) {
        // All rows share one model, so each starts from a snapshot read anew. That works because
        // the row before has used up its request with its last refresh.
        ASSERT_EQ(0, m->refresh()) << c.name;
        RmCfg* before = nullptr;
        ASSERT_EQ(0, m->getRmCfg(&before));
        const int reads = calls.initialize;
        m->keepSnapshotForNextRefresh(c.keepAsked);
        if (c.sent != 0) {
            DcmdMfiDpParams dcmd(c.sent, 0, 0, 0, buffer);
            // The command goes straight to the controller and not through the model, so the model
            // can only learn of it from the controller.
            ctl.controller.execute(dcmd);
        }
        ASSERT_EQ(0, m->refresh()) << c.name;
        EXPECT_EQ(c.kept ? reads : reads + 1, calls.initialize) << c.name;
        RmCfg* after = nullptr;
        ASSERT_EQ(0, m->getRmCfg(&after));
        if (c.kept) {
            // Only a kept snapshot is compared by address. For a rebuilt one the count of reads
            // above is the evidence.
            EXPECT_EQ(before, after) << c.name;
        }
        // The request served one refresh.
        ASSERT_EQ(0, m->refresh()) << c.name;
        // With 5 reads after the first refresh, a kept row stays at 5 and then goes to 6, while
        // the others go to 6 and then 7.
        EXPECT_EQ(c.kept ? reads + 1 : reads + 2, calls.initialize) << c.name;
    }
}

TEST_F(ModelTest, NothingIsKeptAfterAFailedOrWithdrawnRefresh) {
    HostDesc desc = fake::raid5Host(1500, 3000);
    RaidManager* m = model(desc);
    // Set after the model was built, which works because the source reads the description at each
    // refresh.
    desc.cfgStatus = 4;
    EXPECT_EQ(4, m->refresh());
    int reads = calls.initialize;
    // Asking to keep has no effect here: the last refresh failed, so there is no good snapshot and
    // the source must be read again.
    m->keepSnapshotForNextRefresh(true);
    EXPECT_EQ(4, m->refresh());
    EXPECT_EQ(reads + 1, calls.initialize);
    desc.cfgStatus = 0;
    ASSERT_EQ(0, m->refresh());
    reads = calls.initialize;
    m->keepSnapshotForNextRefresh(true);
    // The last call counts, so this takes back the request of the line before.
    m->keepSnapshotForNextRefresh(false);
    ASSERT_EQ(0, m->refresh());
    EXPECT_EQ(reads + 1, calls.initialize);
}

TEST_F(ModelTest, WithoutASnapshotTheDriveListsComeFromTheSource) {
    HostDesc desc = fake::raid5Host(1500, 3000);
    // No refresh has been made, which is a different state from a refresh that failed: here the
    // source may answer, there the failure's status is returned.
    RaidManager* m = model(desc);
    ArrayList<PhysicalDevice*>* all = nullptr;
    ASSERT_EQ(0, m->getPdList(&all));  // a new list from the source, kept by the model
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), ids(all));
}

// The source's drive list would show the members outside the groups the refresh could not read.
TEST_F(ModelTest, AfterARefreshThatFailedEveryListAnswersItsStatus) {
    HostDesc desc = fake::raid5Host(1500, 3000);
    desc.cfgStatus = 4;
    RaidManager* m = model(desc);
    EXPECT_EQ(4, m->refresh());
    ArrayList<DiskGroup*>* groups = nullptr;
    EXPECT_EQ(4, m->getDiskGroupList(&groups));
    ArrayList<VirtualDisk*>* vds = nullptr;
    EXPECT_EQ(4, m->getVdList(&vds));
    ArrayList<PhysicalDevice*>*all = nullptr, *uncfg = nullptr, *jbods = nullptr;
    EXPECT_EQ(4, m->getPdList(&all));
    EXPECT_EQ(4, m->getUncfgPdList(&uncfg));
    EXPECT_EQ(4, m->getSystemPdList(&jbods));
    // The failing call left the output as it was, so a caller must go by the status and not by the
    // pointer.
    EXPECT_EQ(nullptr, all);
    desc.cfgStatus = 0;
    // One successful refresh clears the remembered status, and the lists answer again.
    ASSERT_EQ(0, m->refresh());
    ASSERT_EQ(0, m->getPdList(&all));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), ids(all));
}

TEST_F(ModelTest, GetPdByAddressSkipsOtherDeviceTypes) {
    HostDesc desc = fake::raid5Host(1500, 3000);
    desc.drives[1].deviceType = 13;  // an enclosure device at e8/s1
    RaidManager* m = model(desc);
    ASSERT_EQ(0, m->refresh());
    // The arguments are enclosure and slot, so these are slots 0, 1 and 9 of enclosure 8. No drive
    // sits in slot 9, and neither the walk nor the source may make one up.
    EnclSlotId s0(8, 0), s1(8, 1), none(8, 9);
    ArrayList<PhysicalDevice*>* all = nullptr;
    m->getPdList(&all);
    EXPECT_EQ(all->get(0), m->getPd(&s0));
    EXPECT_EQ(all->get(1), m->getPd(&s1));  // answered by the source after the walk
    EXPECT_EQ(nullptr, m->getPd(&none));
    // The cast picks the overload that looks up by device id instead of by address.
    EXPECT_EQ(all->get(2), m->getPd(static_cast<uint16_t>(2)));
}

TEST_F(ModelTest, ForeignCountIsKeptUntilTheForeignConfigurationChanges) {
    HostDesc desc = fake::raid5Host(1500, 3000);
    // A failed count of -1 must not be remembered, or the model would go on reporting the failure
    // after the source has recovered.
    desc.frnCount = -1;
    RaidManager* m = model(desc);
    uint8_t status = 0;
    EXPECT_EQ(-1, m->getFrnCfgCount(&status));
    desc.frnCount = 2;
    EXPECT_EQ(2, m->getFrnCfgCount(&status));
    EXPECT_EQ(2, m->getFrnCfgCount(&status));
    // Three calls but two reads: the failed one and the first that gave 2. The third was answered
    // from the kept value.
    EXPECT_EQ(2, calls.frnCfgCount);
    ASSERT_EQ(0, m->importFrnCfg(0));
    // The import has to drop the kept count. If it did not, the next call would still say 2.
    // Clearing has to do the same further down.
    desc.frnCount = 1;
    EXPECT_EQ(1, m->getFrnCfgCount(&status));
    ASSERT_EQ(0, m->clearFrnCfg(0));
    desc.frnCount = 0;
    EXPECT_EQ(0, m->getFrnCfgCount(&status));
    // The reads are the failure, the first 2, one after the import and one after the clear.
    EXPECT_EQ(4, calls.frnCfgCount);
}

TEST_F(ModelTest, AllForeignConfigurationsNeedTheNewerInterface) {
    HostDesc desc = fake::raid5Host(1500, 3000);
    desc.adapter.newFrnApi = 0;
    RaidManager* m = model(desc);
    RmCfg* cfg = nullptr;
    // Index 255 asks for all foreign configurations at once, which the model refuses with -1 when
    // newFrnApi is 0. A single index such as 0 still works below.
    EXPECT_EQ(-1, m->getFrnRmCfg(&cfg, 255, 1));
    EXPECT_EQ(-1, m->importFrnCfg(255));
    EXPECT_EQ(0, m->importFrnCfg(0));
}

TEST_F(ModelTest, LastErrorKeepsOnlyFrameworkCodes) {
    HostDesc desc = fake::raid5Host(1500, 3000);
    RaidManager* m = model(desc);
    // reportSolError names no controller, so the code reaches the model through shared state.
    reportSolError(0x0201001A);
    EXPECT_EQ(0x0201001A, m->getLastError());
    // Reading the error also clears it, so a second read gives 0.
    EXPECT_EQ(0, m->getLastError());
    // Has the same low half as the code above, 0x001A. The high half decides: 0x0201 is kept and
    // 0x0202 is dropped.
    reportSolError(0x0202001A);
    EXPECT_EQ(0, m->getLastError());
}

// Uses every element of the snapshot; run before and after a refresh under ASan.
void walkSnapshot(RaidManager* m) {
    // A failed ASSERT returns from this helper only, so the calling test carries on after it.
    ArrayList<DiskGroup*>* groups = nullptr;
    ASSERT_EQ(0, m->getDiskGroupList(&groups));
    for (uint16_t g = 0; g < groups->getCount(); ++g) {
        uint64_t capacity = 0;
        // The results do not matter here. The calls make each element follow its own links, so
        // that a freed one is touched.
        groups->get(g)->getDataCapacity(&capacity);
        groups->get(g)->getFreeSpace();
    }
    ArrayList<Array*>* arrays = nullptr;
    ASSERT_EQ(0, m->getArrayList(&arrays));
    for (uint16_t a = 0; a < arrays->getCount(); ++a) {
        ArrayList<PhysicalDevice*>* pds = nullptr;
        ASSERT_EQ(0, arrays->get(a)->getPdList(&pds));
        for (uint16_t p = 0; p < pds->getCount(); ++p) {
            Array* back = nullptr;
            pds->get(p)->getArray(&back);
            // The link must hold in both directions: a member drive names the very array that
            // lists it.
            EXPECT_EQ(arrays->get(a), back);
        }
        ArrayList<Spare*>* spares = nullptr;
        arrays->get(a)->getSpareList(&spares);
        // An array without dedicated spares may leave the list null, hence the check in the loop
        // condition.
        for (uint16_t s = 0; spares && s < spares->getCount(); ++s) {
            PhysicalDevice* pd = nullptr;
            ASSERT_EQ(0, spares->get(s)->getPd(&pd));
            // The drive's link back to its spare has to lead to this element and not to one from
            // an earlier snapshot.
            EXPECT_EQ(spares->get(s), pd->getSpare());
            spares->get(s)->showSpareInfoLegacy();
        }
    }
    ArrayList<VirtualDisk*>* vds = nullptr;
    ASSERT_EQ(0, m->getVdList(&vds));
    for (uint16_t v = 0; v < vds->getCount(); ++v) {
        ArrayList<Spare*>* dedicated = nullptr;
        vds->get(v)->getDedicatedSpares(&dedicated);
        uint8_t foreign = 0;
        EXPECT_EQ(0, vds->get(v)->hasDriveWithFrnCfg(&foreign));
    }
    ArrayList<Spare*>* global = nullptr;
    ASSERT_EQ(0, m->getSpareList(&global));
    for (uint16_t s = 0; global && s < global->getCount(); ++s) global->get(s)->showSpareInfoLegacy();
    ArrayList<PhysicalDevice*>* all = nullptr;
    ASSERT_EQ(0, m->getPdList(&all));
    for (uint16_t p = 0; p < all->getCount(); ++p) {
        uint16_t id = 0;
        all->get(p)->getDeviceId(&id);
    }
}

TEST_F(ModelTest, RefreshAndReplacedSnapshotsLeaveNoDanglingLinks) {
    HostDesc desc = fake::raid5Host(1500, 3000);
    fake::DriveDesc spareDrive;
    spareDrive.id = 5;
    spareDrive.state = 2;
    fake::DriveDesc globalDrive = spareDrive;
    globalDrive.id = 6;
    desc.drives.push_back(spareDrive);
    desc.drives.push_back(globalDrive);
    // The first spare names array 0 and so is dedicated to it. The second has an empty array list,
    // which makes it global. Together they exercise both spare loops of the walk.
    desc.spares = {fake::SpareDesc{5, {0}, 1, 0}, fake::SpareDesc{6, {}, 0, 1}};
    RaidManager* m = model(desc);
    ASSERT_EQ(0, m->refresh());
    walkSnapshot(m);
    // The second refresh replaces arrays and spares that drives were linked to, so the walk after
    // it would run into any link left over from the first.
    ASSERT_EQ(0, m->refresh());
    walkSnapshot(m);
    // A snapshot built from a block replaces the old one; the source's drives stay and
    // no longer point at the freed arrays and spares.
    ASSERT_EQ(0, m->createRmCfgFromData(nullptr));
    walkSnapshot(m);
    RmCfg* cfg = nullptr;
    ASSERT_EQ(0, m->getRmCfg(&cfg));
    ArrayList<PhysicalDevice*>* all = nullptr;
    m->getPdList(&all);
    // Two refreshes and the explicit build make three. That build does not initialize the source
    // again, which is why the other count also stands at 3 with the model's construction included.
    EXPECT_EQ(3, calls.createRmCfg);
    EXPECT_EQ(3, calls.initialize);  // construction and two refreshes
}

// A caller holding what the snapshot handed out reads it after refreshes that failed at the
// configuration, and the look-up after them makes no other while the controller is as it was;
// under ASan a freed element shows.
TEST_F(ModelTest, ElementsHandedOutOutliveTheRefreshesAfterThem) {
    HostDesc desc = fake::raid5Host(1500, 3000);
    RaidManager* m = model(desc);
    ASSERT_EQ(0, m->refresh());
    Adapter* adapter = nullptr;
    ASSERT_EQ(0, m->getAdapter(&adapter));
    ArrayList<VirtualDisk*>* vds = nullptr;
    ASSERT_EQ(0, m->getVdList(&vds));
    ArrayList<PhysicalDevice*>* all = nullptr;
    ASSERT_EQ(0, m->getPdList(&all));
    // Only the configuration fails from here on. The adapter can still be read, so getAdapter
    // succeeds below while the group list answers with this status.
    desc.cfgStatus = 0x8046;
    EXPECT_EQ(0x8046, m->refresh());
    // A second failure in a row, because elements that last through only one further refresh would
    // not be enough for the caller.
    EXPECT_EQ(0x8046, m->refresh());
    const int refreshes = calls.initialize;
    Adapter* again = nullptr;
    ASSERT_EQ(0, m->getAdapter(&again));
    ArrayList<DiskGroup*>* groups = nullptr;
    EXPECT_EQ(0x8046, m->getDiskGroupList(&groups));
    // The look-ups after the failure must not start a refresh of their own, since that could free
    // what the caller still holds.
    EXPECT_EQ(refreshes, calls.initialize);
    uint32_t oem = 1;
    EXPECT_EQ(0, adapter->getOem(&oem));
    EXPECT_EQ(0, again->getOem(&oem));
    // These pointers date from before both failed refreshes. Their contents are read, not just
    // compared, so that ASan can catch a freed element.
    ASSERT_EQ(1, vds->getCount());
    EXPECT_NE(nullptr, vds->get(0)->getId());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2}), ids(all));
    desc.cfgStatus = 0;
    ASSERT_EQ(0, m->refresh());
    walkSnapshot(m);
}

TEST_F(ModelTest, DeletingASnapshotUnlinksItsDrives) {
    HostDesc desc = fake::raid5Host(1500, 3000);
    fake::DriveDesc spareDrive;
    spareDrive.id = 5;
    spareDrive.state = 2;
    desc.drives.push_back(spareDrive);
    desc.spares = {fake::SpareDesc{5, {0}, 0, 0}};
    RaidManager* m = model(desc);
    ASSERT_EQ(0, m->refresh());
    ArrayList<PhysicalDevice*>* all = nullptr;
    m->getPdList(&all);
    std::vector<PhysicalDevice*> drives;
    // Keeps the element pointers apart from the model's list, so the checks after the delete do
    // not depend on that list.
    for (uint16_t i = 0; i < all->getCount(); ++i) drives.push_back(all->get(i));
    PhysicalDevice* spareDriveElement = m->getPd(static_cast<uint16_t>(5));
    ASSERT_NE(nullptr, spareDriveElement);
    ASSERT_NE(nullptr, spareDriveElement->getSpare());
    RmCfg* separate = nullptr;
    // A second snapshot over the same drives, deleted on its own.
    ASSERT_EQ(0, m->getFrnRmCfg(&separate, 0, 0));
    // This snapshot belongs to the caller. Deleting it must reset the links in the drives it
    // shares with the model, or they would point at freed arrays and spares.
    delete separate;
    for (PhysicalDevice* pd : drives) {
        // A marker that is not null. A getArray that left the output untouched would otherwise
        // pass as having answered null.
        Array* array = reinterpret_cast<Array*>(1);
        pd->getArray(&array);
        EXPECT_EQ(nullptr, array);
    }
    EXPECT_EQ(nullptr, spareDriveElement->getSpare());
}

TEST_F(ModelTest, BootDriveMatchesOnlyADriveThatNamesItself) {
    HostDesc desc = fake::raid5Host(1500, 3000);
    // If a failed id read were taken for 255, this drive would match the boot id below, and as the
    // first in the list it would win over the real one.
    desc.drives[0].idStatus = -1;  // cannot read its id
    desc.drives[1].id = 255;
    // The member list must follow the changed id, or drive 255 would no longer be part of the
    // array.
    desc.arrays[0].drives = {0, 255, 2};
    desc.adapter.bootPd = 255;
    RaidManager* m = model(desc);
    ASSERT_EQ(0, m->refresh());
    Adapter* adapter = nullptr;
    ASSERT_EQ(0, m->getAdapter(&adapter));
    PhysicalDevice* boot = nullptr;
    EXPECT_EQ(0, adapter->getBootPd(&boot));
    ArrayList<PhysicalDevice*>* all = nullptr;
    m->getPdList(&all);
    EXPECT_EQ(all->get(1), boot);
}

TEST_F(ModelTest, VdIdKeepsTheWholeTargetId) {
    // 300 is 0x12C, whose low byte is 44. An id cut to eight bits would equal the 44 below, and
    // isEqual would wrongly be true.
    fake::VdIdFake id(300);
    EXPECT_EQ(300, id.getId());
    EXPECT_EQ(300, id.getTargetId());
    fake::VdIdFake low(44);
    EXPECT_FALSE(id.isEqual(&low));
    // The largest 16-bit value, which would come back as 255 if the enclosure id were held in one
    // byte.
    EnclSlotId address(65535, 7);
    EXPECT_EQ(65535, address.getEnclId());
    EXPECT_EQ(7, address.getSlotId());
}

TEST_F(ModelTest, GetVdFindsTheSnapshotDriveOrMakesANewOne) {
    HostDesc desc = fake::raid5Host(1500, 3000);
    RaidManager* m = model(desc);
    ASSERT_EQ(0, m->refresh());
    fake::VdIdFake known(0), unknown(77);
    VirtualDisk* vd = nullptr;
    ASSERT_EQ(0, m->getVd(&known, &vd));
    ASSERT_NE(nullptr, vd);
    delete vd;  // the source's element is new
    // vd still holds the deleted element here, so only the status may be looked at.
    EXPECT_EQ(-1, m->getVd(&unknown, &vd));
}

TEST(SpareText, GlobalAndDedicatedDescriptions) {
    fake::HostDesc desc = fake::raid5Host(1500, 3000);
    // Two arrays with refs 0 and 2. The spare names them by position, 0 and 1, while its text
    // shows the refs, so the expected string reads "0, 2".
    desc.arrays.push_back(desc.arrays[0]);
    desc.arrays[0].ref = 0;
    desc.arrays[1].ref = 2;
    // Emptied so that the copied array does not claim the same member drives as the first.
    desc.arrays[1].drives = {};
    fake::DriveDesc d;
    d.id = 5;
    d.state = 2;
    desc.drives.push_back(d);
    d.id = 6;
    desc.drives.push_back(d);
    desc.spares = {fake::SpareDesc{5, {0, 1}, 1, 1}, fake::SpareDesc{6, {}, 0, 0}};
    fake::TestController ctl;
    RaidManager* m = fake::refreshedModel(&ctl.controller, &desc);
    ArrayList<Spare*>* global = nullptr;
    ASSERT_EQ(0, m->getSpareList(&global));
    // Only drive 6 counts as global. Drive 5 names arrays and is found in their spare lists
    // instead.
    ASSERT_EQ(1, global->getCount());
    EXPECT_EQ("Hotspare Information: \nType: Global\n\n", global->get(0)->showSpareInfoLegacy());
    ArrayList<Array*>* arrays = nullptr;
    m->getArrayList(&arrays);
    ArrayList<Spare*>* dedicated = nullptr;
    arrays->get(0)->getSpareList(&dedicated);
    ASSERT_EQ(1, dedicated->getCount());
    EXPECT_EQ("Hotspare Information: \nType: Dedicated, with enclosure affinity, is revertible\nArray #: 0, 2\n",
              dedicated->get(0)->showSpareInfoLegacy());
    fake::resetModels();
}

}  // namespace

namespace {

class VdLinks : public ::testing::Test {
protected:
    void TearDown() override { fake::resetModels(); }
    // Builds and refreshes a model and returns its first virtual drive, so the description needs
    // at least one. It uses EXPECT because ASSERT cannot be used in a function that returns a
    // value. The result lives only until the next resetModels.
    VirtualDisk* firstVd(HostDesc& desc) {
        RaidManager* m = fake::refreshedModel(&ctl.controller, &desc);
        ArrayList<VirtualDisk*>* vds = nullptr;
        EXPECT_EQ(0, m->getVdList(&vds));
        return vds->get(0);
    }
    fake::TestController ctl;
};

TEST_F(VdLinks, ForeignConfigurationOnAPresentDriveOnly) {
    struct Case {
        const char* name;
        bool foreignDrive, driveMissing, arrayMissing, noSpans;
        uint8_t expected;
    };
    // A foreign configuration counts only on a drive that can be reached through span and array.
    // Each of the last three rows breaks one link of that path and expects 0, with a successful
    // status.
    const Case cases[] = {
        {"plain", false, false, false, false, 0},       {"foreign drive", true, false, false, false, 1},
        {"missing drive", true, true, false, false, 0}, {"missing array", true, false, true, false, 0},
        {"no spans", true, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostDesc desc = fake::raid5Host(1500, 2000);
        desc.drives[1].foreignCfg = c.foreignDrive;
        desc.drives[1].missing = c.driveMissing;
        desc.arrays[0].missing = c.arrayMissing;
        if (c.noSpans) desc.vds[0].spans.clear();
        // Neither 0 nor 1, so a call that succeeds without writing the flag fails the check.
        uint8_t flag = 9;
        EXPECT_EQ(0, firstVd(desc)->hasDriveWithFrnCfg(&flag));
        EXPECT_EQ(c.expected, flag);
        // desc ends with this pass of the loop and the next row uses the same controller, so the
        // model must go first.
        fake::resetModels();
    }
}

TEST_F(VdLinks, DedicatedSparesOncePerDrive) {
    HostDesc desc = fake::raid5Host(1500, 4000);
    fake::ArrayDesc second = desc.arrays[0];
    second.drives = {};
    desc.arrays.push_back(second);
    // The virtual drive now spans arrays 0 and 1. The second array has no members, as only its
    // spares matter here.
    desc.vds[0].depth = 2;
    desc.vds[0].spans.push_back(fake::SpanDesc{1, 0, 1500});
    VirtualDisk* plain = firstVd(desc);
    // A marker that is not null: without spares the call must set the output to null and not just
    // leave it alone.
    ArrayList<Spare*>* spares = reinterpret_cast<ArrayList<Spare*>*>(1);
    EXPECT_EQ(0, plain->getDedicatedSpares(&spares));
    EXPECT_EQ(nullptr, spares);
    // Drops the first model before the description changes. plain must not be used after this.
    fake::resetModels();

    fake::DriveDesc d = desc.drives[0];
    d.id = 9;
    d.state = 2;
    desc.drives.push_back(d);
    // One spare for both arrays. Going through the two spans meets drive 9 twice, yet the list
    // must hold it once.
    desc.spares = {fake::SpareDesc{9, {0, 1}, 0, 0}};
    VirtualDisk* vd = firstVd(desc);
    ASSERT_EQ(0, vd->getDedicatedSpares(&spares));
    ASSERT_NE(nullptr, spares);
    EXPECT_EQ(1, spares->getCount());
}

}  // namespace
