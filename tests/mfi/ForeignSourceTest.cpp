// The configuration source's foreign operations over the simulated controller: count, the
// two-step read, clear by index, orphan drives and the locked-drive counts.
#include <gtest/gtest.h>

#include <memory>

#include "firmware/ConfigData.h"
#include "firmware/DcmdOpcodes.h"
#include "mfi/SimSource.h"
#include "model/PhysicalDevice.h"
#include "model/RmCfg.h"
#include "model/VirtualDisk.h"

namespace simsrc {
namespace {

using ForeignSource = SimSource;

const uint16_t kLocked = 0x1D;  // FDE capable, secured, locked, locked by a foreign key
const uint16_t kEkmLocked = 0x3D;

// Own RAID 1 on 0, 1. Foreign: an array on 4, 5 with two LDs and three spares (6, 7, 8); a
// locked array on 9, 10 (10 also locked by the key manager).
json moved() {
    std::vector<json> drives = {drive(0, 0, "online"), drive(1, 1, "online")};
    for (uint16_t id = 4; id <= 10; ++id) drives.push_back(drive(id, static_cast<uint8_t>(id)));
    drives[7]["securityFlags"] = kLocked;
    drives[8]["securityFlags"] = kEkmLocked;
    json c = raidController(drives, {array(0, {0, 1})}, {ld(0, 1, {span(0, 0, 99840)})});
    c["foreignConfigs"] = {{{"arrays", {array(0, {4, 5})}},
                            {"logicalDrives", {ld(0, 1, {span(0, 0, 40000)}), ld(1, 1, {span(0, 40000, 40000)})}},
                            {"spares", {spare(6), spare(7), spare(8)}}},
                           {{"arrays", {array(2, {9, 10})}}, {"logicalDrives", {ld(4, 1, {span(2, 0, 99840)})}}}};
    c["profile"]["capabilities"] = {"supportEnhancedForeignImport"};
    return host(c);
}

TEST_F(ForeignSource, TheCountAndTheTwoStepReadOfAConfiguration) {
    start(moved());
    uint8_t status = 0xEE;
    EXPECT_EQ(2, source()->getFrnCfgCount(&status));
    EXPECT_EQ(0, status);
    clearTrace();
    RmCfg* read = nullptr;
    ASSERT_EQ(0, source()->getFrnRmCfg(&read, 0, 0));
    std::unique_ptr<RmCfg> cfg(read);
    EXPECT_TRUE(cfg->isForeign());
    // The second read has 32 + one array + 2 LDs + 3 spares bytes.
    EXPECT_EQ((std::vector<uint32_t>{kConfigFirstReadLength, 32 + 288 + 2 * 256 + 3 * 40}),
              lengths(VX_DCMD_CFG_FOREIGN_DISPLAY));
    ASSERT_NE(nullptr, cfg->getVdList());
    EXPECT_EQ(2, cfg->getVdList()->getCount());
    ASSERT_NE(nullptr, cfg->getSpareList());
    EXPECT_EQ(3, cfg->getSpareList()->getCount());
}

TEST_F(ForeignSource, ClearChecksTheIndexAgainstTheCount) {
    start(host(raidController({drive(0, 0)})));
    EXPECT_EQ(0, source()->getFrnCfgCount(nullptr));
    clearTrace();
    EXPECT_EQ(-1, source()->clearFrnCfg(0));
    EXPECT_EQ(0u, countSent(VX_DCMD_CFG_FOREIGN_CLEAR));
    // Index 255 always reaches the controller, which has nothing to clear.
    EXPECT_NE(0, source()->clearFrnCfg(255));
    EXPECT_EQ(1u, countSent(VX_DCMD_CFG_FOREIGN_CLEAR));
}

TEST_F(ForeignSource, OrphansAreForeignDrivesInNoForeignArray) {
    start(moved());
    ASSERT_EQ(0, model()->refresh());
    std::unique_ptr<ArrayList<PhysicalDevice*>> orphans(new ArrayList<PhysicalDevice*>(16));
    ArrayList<PhysicalDevice*>* list = orphans.get();
    ASSERT_EQ(0, source()->getOrphanPdList(&list));
    std::vector<uint16_t> ids;
    for (uint16_t i = 0; i < orphans->getCount(); ++i) {
        uint16_t id = 0;
        orphans->get(i)->getDeviceId(&id);
        ids.push_back(id);
    }
    // The foreign spares belong to no array; the array members are not orphans.
    EXPECT_EQ((std::vector<uint16_t>{6, 7, 8}), ids);
}

TEST_F(ForeignSource, LockedForeignDrivesAreCountedAndTheKeyManagersAmongThem) {
    start(moved());
    uint16_t locked = 0, ekm = 0;
    ASSERT_EQ(0, source()->getLockedForeignPDCount(&locked));
    ASSERT_EQ(0, source()->getEKMLockedFrgPDCnt(&ekm));
    EXPECT_EQ(2, locked);
    EXPECT_EQ(1, ekm);
}

}  // namespace
}  // namespace simsrc
