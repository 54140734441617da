// Extents of an array's space, usable sizes and the drive group's capacities.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/FakeHost.h"
#include "model/RaidManager.h"
#include "model/VirtualDisk.h"

namespace {

using fake::HostDesc;
using fake::VdDesc;

// (start, blocks, occupied)
typedef std::tuple<uint64_t, uint64_t, bool> Extent;

// Checks how an array's space splits into occupied and free extents, and the sizes computed from
// it. The table cases build a four-drive host around hand-placed virtual disks, load it into a
// model and compare the first array's extents with the expected tuples. Extents count blocks on
// each drive, while a virtual disk's dataSize counts data across the drives, so the expected
// numbers are converted by RAID level. There is no fixture here, so each test that builds a model
// resets the models itself.
struct SpaceCase {
    const char* name;
    HostDesc host;
    int32_t status;
    std::vector<Extent> extents;
    int32_t freeStatus;
};

// The start goes into both the disk and its single span entry, which have to agree. There is one
// entry, on the first array, even when depth is 2.
VdDesc vd(uint16_t target, uint8_t prl, uint64_t start, uint64_t data, uint8_t depth = 1, uint8_t srl = 0) {
    VdDesc v;
    v.target = target;
    v.prl = prl;
    v.start = start;
    v.dataSize = data;
    v.depth = depth;
    v.srl = srl;
    v.drivesPerSpan = 4;
    v.spans = {fake::SpanDesc{0, start, 0}};
    return v;
}

// Widens the three-drive host by a copy of drive 0 and replaces its virtual disk with the given
// ones. The four members match the drivesPerSpan that vd sets.
HostDesc fourDrives(uint64_t arraySize, std::vector<VdDesc> vds, uint8_t srl03 = 0) {
    HostDesc host = fake::raid5Host(arraySize, 0);
    fake::DriveDesc d = host.drives[0];
    d.id = 3;
    d.slot = 3;
    host.drives.push_back(d);
    host.arrays[0].drives = {0, 1, 2, 3};
    host.vds = vds;
    host.adapter.srl03 = srl03;
    return host;
}

// In Raid5ThenFree, 3000 data blocks over three data drives take 1000 per drive and leave 500 of
// 1500. The two stripes of the gap case take 800 / 4 = 200 and 400 / 4 = 100, and the disk given
// second comes first by start block. The mirror in ExactFill stores 2000 blocks twice over four
// drives, 1000 each. With secondary level 3 the extent is the full 3000 data blocks, undivided,
// and no free extent follows although the array has 5000.
std::vector<SpaceCase> spaceCases() {
    return {
        {"Raid5ThenFree",
         fourDrives(1500, {vd(0, 5, 0, 3000)}),
         0,
         {Extent{0, 1000, true}, Extent{1000, 500, false}},
         0},
        {"GapFirstAndOutOfOrder",
         fourDrives(2000, {vd(1, 0, 1400, 800), vd(0, 0, 200, 400)}),
         0,
         {Extent{0, 200, false}, Extent{200, 100, true}, Extent{300, 1100, false}, Extent{1400, 200, true},
          Extent{1600, 400, false}},
         0},
        {"ExactFill", fourDrives(1000, {vd(0, 1, 0, 2000)}), 0, {Extent{0, 1000, true}}, 13},
        {"SecondaryLevelThreeIsOneExtent", fourDrives(5000, {vd(0, 1, 0, 3000, 2, 3)}), 0, {Extent{0, 3000, true}}, 13},
        {"SpannedVdTakesTheWholeArrayWithSrl03",
         fourDrives(1200, {vd(0, 0, 0, 800, 2), vd(1, 0, 1200, 400)}, 1),
         0,
         {Extent{0, 1200, true}, Extent{1200, 100, true}},
         13},
        {"UnhandledLevelFails", fourDrives(1500, {vd(0, 17, 0, 3000)}), -1, {}, -1},
    };
}

TEST(ArraySpace, ExtentsFollowTheVdsInBlockOrder) {
    for (SpaceCase& c : spaceCases()) {
        SCOPED_TRACE(c.name);
        fake::TestController ctl;
        RaidManager* m = fake::refreshedModel(&ctl.controller, &c.host);
        ArrayList<Array*>* arrays = nullptr;
        ASSERT_EQ(0, m->getArrayList(&arrays));
        ArrayList<ArraySpaceInfo*>* usage = nullptr;
        ASSERT_EQ(c.status, arrays->get(0)->getSpaceUsageInfo(&usage));
        if (c.status == 0) {
            std::vector<Extent> got;
            for (uint16_t i = 0; i < usage->getCount(); ++i)
                got.emplace_back(usage->get(i)->getStartBlock(), usage->get(i)->getNumBlocks(),
                                 usage->get(i)->getVd() != nullptr);
            EXPECT_EQ(c.extents, got);
            // The caller owns the list and its extents, and there is nothing to free when the call
            // fails.
            deleteExtents(usage);
        }
        ArrayList<ArraySpaceInfo*>* free = nullptr;
        EXPECT_EQ(c.freeStatus, arrays->get(0)->getFreeSpaceList(&free));
        if (c.freeStatus == 0) deleteExtents(free);
        fake::resetModels();
    }
}

TEST(ArraySpace, UsableSizeAndGroupCapacities) {
    HostDesc host = fake::raid5Host(1500, 2000);  // 3-drive RAID 5: 1000 blocks per drive
    fake::TestController ctl;
    RaidManager* m = fake::refreshedModel(&ctl.controller, &host);
    ArrayList<Array*>* arrays = nullptr;
    m->getArrayList(&arrays);
    ArraySpaceInfo extent(0, 1000, nullptr);
    uint64_t usable = 0;
    ASSERT_EQ(0, arrays->get(0)->getUsableSize(&extent, &usable));
    EXPECT_EQ(2000u, usable);
    ArrayList<DiskGroup*>* groups = nullptr;
    ASSERT_EQ(0, m->getDiskGroupList(&groups));
    DiskGroup* group = groups->get(0);
    uint64_t capacity = 0;
    ASSERT_EQ(0, group->getDataCapacity(&capacity));
    EXPECT_EQ(3000u, capacity);               // 1500 x 2 data drives
    EXPECT_EQ(1000u, group->getFreeSpace());  // 500 free blocks per drive x 2
    fake::resetModels();
}

// Missing arrays are not an error: the status stays 0 and the sizes become 0. Both values start at
// 1 to show that the calls write them.
TEST(ArraySpace, AnAllMissingGroupHasNoCapacity) {
    HostDesc host = fake::raid5Host(1500, 2000);
    host.arrays[0].missing = 1;
    fake::TestController ctl;
    RaidManager* m = fake::refreshedModel(&ctl.controller, &host);
    ArrayList<DiskGroup*>* groups = nullptr;
    ASSERT_EQ(0, m->getDiskGroupList(&groups));
    uint64_t capacity = 1, minimum = 1;
    EXPECT_EQ(0, groups->get(0)->getDataCapacity(&capacity));
    EXPECT_EQ(0u, capacity);
    EXPECT_EQ(0, groups->get(0)->getMinArraySize(&minimum));
    EXPECT_EQ(0u, minimum);
    EXPECT_EQ(nullptr, groups->get(0)->getFirstPresentArray());
    fake::resetModels();
}

TEST(ArraySpace, ExtentsCompareByStartAndSizeOnly) {
    ArraySpaceInfo free(10, 20, nullptr);
    // The address serves only as a non-null owner and must not be dereferenced, since no
    // VirtualDisk lives there.
    ArraySpaceInfo taken(10, 20, reinterpret_cast<VirtualDisk*>(&free));
    ArraySpaceInfo other(10, 21, nullptr);
    EXPECT_TRUE(free.isEqual(&taken));
    EXPECT_FALSE(free.isEqual(&other));
}

}  // namespace
