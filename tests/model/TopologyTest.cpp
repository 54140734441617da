// Rows and legends of the topology table over fake drive groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/OemTerminology.h"
#include "document/SizeFormat.h"
#include "document/json/Array.h"
#include "document/json/Object.h"
#include "model/DiskGroup.h"
#include "model/FakeHost.h"
#include "model/RaidManager.h"

namespace {

using fake::HostDesc;

// Checks the rows a disk group writes into its topology table, and the legend that explains the
// columns. The fixture loads a fake host, takes the first group and renders each row as one
// string, which the tests compare whole or in part. The order of the names here fixes the place of
// each cell in those strings. The legend tests need no host, only a choice of terminology.
const char* const kColumns[] = {"DG",   "Arr", "Row", "EID:Slot", "DID", "Type",   "State", "BT",
                                "Size", "PDC", "PI",  "SED",      "DS3", "FSpace", "TR"};

// A row as its cells joined by "|"; numbers are marked with '#'.
std::string render(const json::Object& row) {
    std::string out;
    for (const char* column : kColumns) {
        json::Object::const_iterator it = row.find(column);
        json::UnknownElement::const_toStringVisitor cell;
        if (it != row.end()) it->element.accept(cell);
        if (!out.empty()) out += "|";
        // The mark keeps the number 0 apart from the text "0", which would otherwise look the
        // same.
        out += (cell.kind == json::UnknownElement::kCellNumber ? "#" : "") + cell.text;
    }
    return out;
}

// Uses the real size formatter, so expected cells follow its units and rounding.
std::string kb(uint64_t kilobytes) {
    char text[kSizeTextMax] = {};
    formatSizeKB(kilobytes, text);
    return text;
}

class Topology : public ::testing::Test {
protected:
    void TearDown() override { fake::resetModels(); }
    std::vector<std::string> rows(HostDesc& desc, bool foreign = false, bool ssdView = false) {
        RaidManager* m = fake::refreshedModel(&ctl.controller, &desc);
        ArrayList<DiskGroup*>* groups = nullptr;
        // An ASSERT cannot be used here, because it returns without a value and this method
        // returns one.
        EXPECT_EQ(0, m->getDiskGroupList(&groups));
        json::Array table;
        groups->get(0)->getTopologyInfo(table, 0, ssdView, 0, foreign);
        std::vector<std::string> out;
        for (size_t i = 0; i < table.size(); ++i) out.push_back(render(table[i]));
        return out;
    }
    fake::TestController ctl;
};

TEST_F(Topology, Raid5GroupOfOneArray) {
    HostDesc host = fake::raid5Host(1500, 2000);
    const std::string size = kb(1500);  // 1,500 blocks x 2 data drives of 512 bytes
    EXPECT_EQ((std::vector<std::string>{
                  "#0|-|-|-|-|RAID5|Optl|N|" + size + "|dflt|N|N|dflt|Y|N",
                  "#0|#0|-|-|-|RAID5|Optl|N|" + size + "|dflt|N|N|dflt|Y|N",
                  "#0|#0|#0|8:0|#0|DRIVE|Onln|N|1 GB|dflt|N|N|dflt|-|N",
                  "#0|#0|#1|8:1|#1|DRIVE|Onln|N|1 GB|dflt|N|N|dflt|-|N",
                  "#0|#0|#2|8:2|#2|DRIVE|Onln|N|1 GB|dflt|N|N|dflt|-|N",
              }),
              rows(host));
}

// Nine rows come out: the group, then for each array its own row and three drives. Drive 2, the
// last one before the second array's row, is missing, and its dashes under BT, PDC, PI, SED and
// DS3 reappear in that row. Its size is the array's share of a drive: 1500 blocks of 512 bytes, or
// 750 KB.
TEST_F(Topology, SecondArrayRowCarriesTheLastDriveRowsCells) {
    HostDesc host = fake::twoArrayHost(4000);
    host.drives[2].missing = 1;
    host.vds[0].diskCache = 1;
    host.vds[0].pi = 1;
    host.vds[0].progress = 1;
    std::vector<std::string> table = rows(host);
    ASSERT_EQ(9u, table.size());
    EXPECT_EQ("#0|#0|#2|-|-|DRIVE|Msng|-|" + kb(750) + "|-|-|-|-|-|N", table[4]);
    EXPECT_EQ("#0|#1|-|-|-|RAID5|Optl|-|" + kb(1500) + "|-|-|-|-|Y|N", table[5]);
    EXPECT_EQ("#0|#1|#0|8:3|#3|DRIVE|Onln|N|1 GB|enbl|Y|N|dflt|-|N", table[6]);
}

// With r1e set, the two mirrored pairs share one array row, so there are six rows, and the drives
// count 0 to 3 across both arrays instead of starting again.
TEST_F(Topology, EnhancedRaid1GroupHasOneArrayRowAndARunningDriveCount) {
    HostDesc host = fake::twoArrayHost(4000);
    host.adapter.r1e = 1;
    host.vds[0].prl = 1;
    host.vds[0].type = "RAID1";
    host.arrays[0].drives = {0, 1};
    host.arrays[1].drives = {3, 4};
    // The higher position goes first, since erasing position 2 would move drive 5 down.
    host.drives.erase(host.drives.begin() + 5);
    host.drives.erase(host.drives.begin() + 2);
    std::vector<std::string> table = rows(host);
    ASSERT_EQ(6u, table.size());
    EXPECT_EQ(0u, table[1].find("#0|#0|-|-|-|RAID1|"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0u, table[2 + i].find("#0|#0|#" + std::to_string(i) + "|")) << table[2 + i];
}

// The foreign view replaces the state of present items with Frgn, while missing ones keep Msng or
// Misng. The missing second array yields a row but no drive rows: the group, one array with three
// drives, the other array and the spare make seven. The spare comes last, without array or row
// number, and its Y under TR goes with disabledForRemoval.
TEST_F(Topology, ForeignViewAndDedicatedSpare) {
    HostDesc host = fake::twoArrayHost(4000);
    host.drives[1].missing = 1;
    host.arrays[1].missing = 1;
    fake::DriveDesc spare = host.drives[0];
    spare.id = 9;
    spare.slot = 9;
    spare.state = 2;
    spare.disabledForRemoval = 1;
    host.drives.push_back(spare);
    host.spares = {fake::SpareDesc{9, {0}, 0, 0}};
    for (bool foreign : {true, false}) {
        SCOPED_TRACE(foreign ? "foreign" : "own");
        std::vector<std::string> table = rows(host, foreign);
        ASSERT_EQ(7u, table.size());
        const std::string state = foreign ? "Frgn" : "Optl";
        EXPECT_NE(std::string::npos, table[0].find("|RAID5|" + state + "|"));
        EXPECT_NE(std::string::npos, table[1].find("|RAID5|" + state + "|"));
        EXPECT_NE(std::string::npos, table[2].find("|DRIVE|" + std::string(foreign ? "Frgn" : "Onln") + "|"));
        EXPECT_NE(std::string::npos, table[3].find("|DRIVE|Msng|"));
        EXPECT_NE(std::string::npos, table[5].find("|RAID5|Misng|"));
        EXPECT_EQ("#0|-|-|8:9|#9|DRIVE|" + std::string(foreign ? "Frgn" : "DHS") + "|-|1 GB|-|-|-|-|-|Y", table[6]);
        fake::resetModels();
    }
}

TEST_F(Topology, NoRowsForAnExposedDriveOrOutsideTheCacheView) {
    HostDesc host = fake::raid5Host(1500, 2000);
    EXPECT_TRUE(rows(host, false, true).empty()) << "not an SSD-cache drive";
    fake::resetModels();
    host.vds[0].epd = 1;
    EXPECT_TRUE(rows(host).empty());
    fake::resetModels();
    // Cleared again so that the missing array is the only reason left for an empty table.
    host.vds[0].epd = 0;
    host.arrays[0].missing = 1;
    EXPECT_TRUE(rows(host).empty()) << "no present array";
}

// One striped drive of 1000 blocks at 4096 bytes is 4000 KB; counting 512-byte blocks would give
// 500 KB.
TEST_F(Topology, SizesFollowTheDrivesBlockSize) {
    HostDesc host = fake::raid5Host(1000, 1000);
    host.vds[0].prl = 0;
    host.vds[0].drivesPerSpan = 1;
    host.arrays[0].drives = {0};
    host.drives.resize(1);
    host.drives[0].block = 4096;
    std::vector<std::string> table = rows(host);
    ASSERT_FALSE(table.empty());
    EXPECT_NE(std::string::npos, table[0].find("|" + kb(4000) + "|"));
}

TEST(TopologyLegend, TwoWordings) {
    useControllerTerminology(3);
    const std::string oem = DiskGroup::getLegend();
    useControllerTerminology(0);
    const std::string plain = DiskGroup::getLegend();
    // The wording is shared state, so it is put back once both legends have been copied into
    // strings.
    useRunTerminology();
    EXPECT_EQ(0u, oem.find("DG=Array|VD=Logical Drive|Slot=Drive Bay No|"));
    EXPECT_NE(std::string::npos, oem.find("PDC=Drive Cache|PI=Data Integrity Info|"));
    EXPECT_EQ(0u, plain.find("DG=Disk Group Index|Arr=Array Index|Row=Row Index|"));
    EXPECT_NE(std::string::npos, plain.find("PDC=PD Cache|PI=Protection Info|"));
    for (const std::string& legend : {oem, plain}) {
        EXPECT_EQ(6, std::count(legend.begin(), legend.end(), '\n'));
        // The last entry is 19 characters long with its newline, so this position means the legend
        // ends with it.
        EXPECT_EQ(legend.size() - 19, legend.rfind("TR=Transport Ready\n"));
    }
    EXPECT_STREQ("dflt", DiskGroup::getCachePolicyText(3));
    EXPECT_STREQ("maxnchc", DiskGroup::getCachePolicyText(6));
}

}  // namespace
