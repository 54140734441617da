// The spare record the configuration read shows for a copyback's target: the array it copies into
// as the only one it serves, while an add given the record back reads the role the spare has of its
// own, whatever arrays it serves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/simfw/Model.h"

namespace {

using simfw::json;

// A RAID 1 on array 0 (drives 0, 1) copying from drive 0 onto spare 9, which serves `own`.
json copyingOnto(const json& own) {
    json ctrl = json::parse(R"({"id": 0,
      "drives": [
        {"deviceId": 0, "enclosure": 252, "slot": 0, "state": "online", "sizeBlocks": 1000000,
         "ops": {"copyback": {"progress": 0, "seconds": 0, "target": 9}}},
        {"deviceId": 1, "enclosure": 252, "slot": 1, "state": "online", "sizeBlocks": 1000000},
        {"deviceId": 9, "enclosure": 252, "slot": 9, "state": "copyback", "sizeBlocks": 1000000}],
      "arrays": [{"ref": 0, "sizeBlocks": 999424, "drives": [{"deviceId": 0}, {"deviceId": 1}]}],
      "logicalDrives": [{"targetId": 0, "seqNum": 1, "raid": {"primary": 1}, "spans": [{"array": 0, "blocks": 999424}]}],
      "spares": [{"deviceId": 9, "revertible": true}]})");
    if (!own.empty()) ctrl["spares"][0]["dedicatedTo"] = own;
    return ctrl;
}

VX_SPARE spareShown(const json& ctrl) {
    const std::vector<uint8_t> r = simfw::buildConfig(ctrl);
    VX_CONFIG_HEADER h;
    std::memcpy(&h, r.data(), sizeof(h));
    VX_SPARE s;
    EXPECT_EQ(1u, h.sparesCount);
    std::memcpy(&s, r.data() + configSpareOffset(simfw::layoutOf(ctrl), h.arrayCount, h.logDrvCount, 0), sizeof(s));
    return s;
}

std::vector<uint16_t> refs(uint16_t from, uint16_t to) {
    std::vector<uint16_t> out;
    for (uint16_t r = from; r <= to; ++r) out.push_back(r);
    return out;
}

TEST(SpareRecord, ACopysTargetShowsItsArrayAndKeepsItsOwnRole) {
    std::vector<uint16_t> sixteen = refs(1, 15);
    sixteen.insert(sixteen.begin() + 7, 0);
    const std::vector<std::vector<uint16_t>> roles = {
        {}, {0}, {5, 0, 7}, {3, 4}, refs(1, 15), refs(0, 15), sixteen,
    };
    for (const std::vector<uint16_t>& own : roles) {
        SCOPED_TRACE(json(own).dump());
        const VX_SPARE s = spareShown(copyingOnto(json(own)));
        EXPECT_EQ(kSpareDedicated | kSpareRevertible, s.spareType);
        ASSERT_EQ(1u, s.arrayCount);
        EXPECT_EQ(0u, s.arrayRef[0]);
        const simfw::SpareRole role = simfw::spareRole(s);
        EXPECT_TRUE(role.spare);
        EXPECT_EQ(!own.empty(), role.dedicated);
        EXPECT_EQ(own, role.arrays);
    }
    // Sixteen arrays besides the one it copies into leave no slot for the last of them.
    EXPECT_EQ(refs(1, 15), simfw::spareRole(spareShown(copyingOnto(json(refs(1, 16))))).arrays);
}

TEST(SpareRecord, ARecordOfOlderRunsIsTheSpareItNames) {
    VX_SPARE s;
    std::memset(&s, 0, sizeof(s));
    s.spareType = kSpareDedicated;
    s.arrayCount = 2;
    s.arrayRef[0] = 4;
    s.arrayRef[1] = 2;
    simfw::SpareRole role = simfw::spareRole(s);
    EXPECT_TRUE(role.spare && role.dedicated);
    EXPECT_EQ((std::vector<uint16_t>{4, 2}), role.arrays);
    s.reserved5[0] = simfw::kSpareCopybackTarget;
    EXPECT_FALSE(simfw::spareRole(s).spare);
}

}  // namespace
