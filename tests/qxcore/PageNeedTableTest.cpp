// The bytes each caller of the adapter libraries takes from a configuration page, against the
// fields the pages' layouts give that caller: a need short of a field lets a short page through.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qxcore/QxPageNeeds.h"

namespace {

// A field the caller reads: its offset from the page's first header byte and its width.
struct Field {
    uint32_t at;
    uint32_t width;
};

// Per row, the fields of the page's layout its caller reads. A head stands for the bytes before a
// list's first entry (the entries themselves are judged against the page's own length).
const std::map<std::string, std::vector<Field>> kFieldsRead = {
    // IOC page 0: vendor, device, revision, class code and subsystem ids (the reader logs them all).
    {"kItSetUpIocPage0", {{12, 2}, {14, 2}, {16, 1}, {20, 4}, {24, 2}, {26, 2}}},
    {"kItCtrlInfoIocPage0", {{12, 2}, {14, 2}, {16, 1}, {24, 2}, {26, 2}}},
    {"kIr3CtrlInfoIocPage0", {{12, 2}, {14, 2}, {16, 1}, {24, 2}, {26, 2}}},
    // Manufacturing page 9: the flags word (PCIe present).
    {"kItCtrlInfoMfgPage9", {{14, 2}}},
    // Manufacturing page 0: board name, board tracer number.
    {"kItCtrlInfoMfgPage0", {{28, 16}, {60, 16}}},
    {"kIr3CtrlInfoMfgPage0", {{28, 16}, {60, 16}}},
    // Manufacturing page 5: the SAS address of phy 0.
    {"kItCtrlInfoMfgPage5", {{16, 8}}},
    {"kIr3CtrlInfoMfgPage5", {{16, 8}}},
    {"kIr3SaveNameMfgPage5", {{16, 8}}},
    // IO unit page 0: the default and persistent NVDATA versions.
    {"kItCtrlInfoIoUnitPage0", {{12, 4}, {16, 4}}},
    {"kIr3CtrlInfoIoUnitPage0", {{12, 4}, {16, 4}}},
    // IO unit page 7: PCIe speed code (IT), IOC and board temperatures with their units.
    {"kItCtrlInfoIoUnitPage7", {{7, 1}, {16, 2}, {18, 1}, {20, 2}, {22, 1}}},
    {"kIr3CtrlInfoIoUnitPage7", {{16, 2}, {18, 1}, {20, 2}, {22, 1}}},
    // IO unit page 11: spin-up drive count and delay.
    {"kItSpinUpIoUnitPage11", {{8, 1}, {9, 1}}},
    // IO unit page 12: byte 5 and the secure-boot flags.
    {"kItCtrlInfoIoUnitPage12", {{5, 1}, {8, 4}}},
    // SAS IO unit page 1: the control flags.
    {"kItCtrlInfoSasIoUnitPage1", {{8, 2}}},
    {"kIr3CtrlInfoSasIoUnitPage1", {{8, 2}}},
    // Manufacturing page 7: the number of phys, the head before the connector entries at 36.
    {"kItCtrlInfoMfgPage7", {{32, 4}}},
    {"kIr3CtrlInfoMfgPage7", {{32, 4}}},
    // Extended manufacturing page 49: the flags (SPDM).
    {"kItCtrlInfoMfgExtPage49", {{8, 2}}},
    // IOC page 6: RAID capability flags, drive counts, hot spares, maximum drives and volumes,
    // the stripe maps of RAID 0 and 1E.
    {"kIr3DiscoveryIocPage6",
     {{4, 4}, {8, 1}, {9, 1}, {10, 1}, {12, 1}, {13, 1}, {14, 1}, {20, 1}, {21, 1}, {22, 1}, {28, 4}, {32, 4}}},
    // SAS IO unit page 0: the number of phys; the head before the 20-byte phy records at 16, or
    // the number alone.
    {"kIr3DiscoverySasIoUnitPage0", {{12, 4}}},
    {"kIr3PhyConnSasIoUnitPage0", {{12, 1}}},
    // SAS phy page 0: the attached device handle, and its attached phy.
    {"kIr3DiscoverySasPhyPage0", {{12, 2}}},
    {"kIr3PhyConnSasPhyPage0", {{12, 2}, {14, 1}}},
    // SAS device page 0: the SAS address; the device-info word; slot, enclosure handle, access
    // status and device handle for the cache.
    {"kIr3DiscoverySasDevicePage0", {{12, 8}}},
    {"kIr3PhyConnSasDevicePage0", {{12, 8}, {28, 4}}},
    {"kIr3CacheSasDevicePage0", {{8, 2}, {10, 2}, {12, 8}, {23, 1}, {24, 2}, {28, 4}}},
    {"kItCacheSasDevicePage0", {{8, 2}, {10, 2}, {12, 8}, {23, 1}, {24, 2}, {28, 4}}},
    // PCIe device page 0: slot, enclosure handle, WWID, device handle and device-info word.
    {"kItCachePcieDevicePage0", {{8, 2}, {10, 2}, {12, 8}, {24, 2}, {28, 4}}},
    // RAID volume page 0: the state, the number of members, the head before the members at 40.
    {"kIr3CtrlInfoVolumePage0", {{6, 1}, {36, 4}}},
    // Manufacturing page 4: the flags; the rates, the volume settings words.
    {"kIr3CtrlInfoMfgPage4", {{8, 4}}},
    {"kIr3CtrlPropMfgPage4", {{8, 4}, {76, 4}, {80, 4}, {101, 1}}},
    // Manufacturing page 10: the flags word and its valid byte; protection information.
    {"kIr3CtrlInfoMfgPage10", {{4, 1}, {12, 4}, {13, 1}}},
    {"kIr3CtrlPropMfgPage10", {{13, 1}}},
    {"kIr3MfcDefaultsMfgPage10", {{4, 1}, {12, 4}}},
    // RAID physical disk page 1: the number of paths.
    {"kIr3CachePhysDiskPage1", {{4, 1}}},
    // SAS enclosure page 0: logical id, flags, enclosure index, the enclosure processor's handle.
    {"kIr3CacheEnclosurePage0", {{12, 8}, {20, 2}, {22, 2}, {30, 2}}},
    // The same, and the chassis slot, the enclosure level and the OEM level byte.
    {"kItCacheEnclosurePage0", {{12, 8}, {20, 2}, {22, 2}, {28, 1}, {29, 1}, {30, 2}, {32, 1}}},
};

uint32_t endOf(const std::vector<Field>& fields) {
    uint32_t end = 0;
    for (const Field& f : fields) end = std::max(end, f.at + f.width);
    return end;
}

TEST(PageNeedTable, EachNeedEndsWithTheLastFieldItsCallerReads) {
    std::set<std::string> rows;
    for (size_t i = 0; i < qxcore::kPageNeedRowCount; ++i) {
        const qxcore::PageNeedRow& row = qxcore::kPageNeedRows[i];
        EXPECT_TRUE(rows.insert(row.name).second) << row.name << " twice";
        auto fields = kFieldsRead.find(row.name);
        if (fields == kFieldsRead.end()) {
            ADD_FAILURE() << row.name << " has no layout";
            continue;
        }
        EXPECT_EQ(endOf(fields->second), row.bytes) << row.name;
    }
    for (const auto& layout : kFieldsRead) EXPECT_EQ(1u, rows.count(layout.first)) << layout.first << " has no row";
}

}  // namespace
