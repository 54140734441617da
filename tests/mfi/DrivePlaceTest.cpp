// A drive's place in the configuration (drive group, span, arm) over a fake model: the answers
// of a walk from the first group whatever the order of the look-ups, and the drives' flags read
// once for all the look-ups of one snapshot.
#include <gtest/gtest.h>

#include <vector>

#include "mfi/PdDataMfi.h"
#include "mfi/PdIdMfi.h"
#include "model/FakeHost.h"
#include "model/RaidManager.h"

namespace {

using fake::HostDesc;

const uint8_t kUntouched = 9;

struct Expected {
    uint16_t id;
    int32_t status;
    uint8_t dg, span, arm, valid;  // kUntouched where the look-up leaves the caller's value
};

class DrivePlace : public ::testing::Test {
protected:
    DrivePlace() { host.keepsLdDrives = true; }
    ~DrivePlace() override { fake::resetModels(); }

    // A drive group per entry, one VD over its arrays (each a list of device ids).
    void addGroup(const std::vector<std::vector<uint16_t>>& arrays, uint8_t prl = 5) {
        fake::VdDesc vd;
        vd.target = static_cast<uint16_t>(host.vds.size());
        vd.prl = prl;
        std::vector<int> group;
        for (const std::vector<uint16_t>& ids : arrays) {
            for (uint16_t id : ids) addDrive(id);
            fake::ArrayDesc array;
            array.drives = ids;
            array.ref = static_cast<uint16_t>(host.arrays.size());
            vd.spans.push_back(fake::SpanDesc{static_cast<int>(host.arrays.size()), 0, 1000});
            group.push_back(static_cast<int>(host.arrays.size()));
            host.arrays.push_back(array);
        }
        host.vds.push_back(vd);
        host.groups.push_back(group);
    }
    fake::DriveDesc& addDrive(uint16_t id) {
        fake::DriveDesc drive;
        drive.id = id;
        drive.slot = static_cast<uint8_t>(host.drives.size());
        host.drives.push_back(drive);
        return host.drives.back();
    }
    fake::DriveDesc& drive(uint16_t id) {
        for (fake::DriveDesc& d : host.drives)
            if (d.id == id) return d;
        ADD_FAILURE() << "no drive " << id;
        return host.drives.front();
    }
    RaidManager* start() {
        RaidManager* model = fake::refreshedModel(&tc.controller, &host, &calls);
        calls.isPdEpd = 0;
        return model;
    }
    void check(const Expected& e) {
        PdDataMfi pd(&tc.controller, new PdIdMfi(0, 0, e.id, 8), {0, 0});
        uint8_t dg = kUntouched, span = kUntouched, arm = kUntouched, valid = kUntouched;
        EXPECT_EQ(e.status, pd.getPdConfigInfo(&dg, &span, &arm, &valid)) << e.id;
        EXPECT_EQ(e.dg, dg) << e.id;
        EXPECT_EQ(e.span, span) << e.id;
        EXPECT_EQ(e.arm, arm) << e.id;
        EXPECT_EQ(e.valid, valid) << e.id;
    }

    fake::TestController tc;
    fake::Calls calls;
    HostDesc host;
};

// Group 0: {10 11 12}; group 1: {20 21*} with 21 an EPD; group 2: {30 31} {32 33}; 40 unconfigured.
TEST_F(DrivePlace, EveryOrderOfLookUpsGetsTheAnswersOfAWalkFromTheStart) {
    addGroup({{10, 11, 12}});
    addGroup({{20, 21}});
    addGroup({{30, 31}, {32, 33}});
    drive(21).epd = 1;
    addDrive(40);
    const std::vector<Expected> table = {
        {10, 0, 0, 0, 0, 1},
        {12, 0, 0, 0, 2, 1},
        {20, 0, 1, 0, 0, 1},
        // An EPD is never placed; its group is not counted, so the next one is group 1.
        {21, -1, kUntouched, kUntouched, kUntouched, kUntouched},
        {30, 0, 1, 0, 0, 1},
        {31, 0, 1, 0, 1, 1},
        {33, 0, 1, 1, 1, 1},
        {40, -1, kUntouched, kUntouched, kUntouched, kUntouched},
    };
    const std::vector<std::vector<size_t>> orders = {
        {0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {4, 0, 7, 2, 2, 6, 1, 3, 5, 0}};
    // Members met by one walk to the end: the EPD ends its array's walk.
    const int members = 3 + 2 + 4;
    for (const std::vector<size_t>& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        start();
        for (size_t i : order) check(table[i]);
        EXPECT_EQ(members, calls.isPdEpd);
        fake::resetModels();
    }
}

TEST_F(DrivePlace, EnhancedRaid1eMirrorLeavesSpanAndArmAndTheModelsRefreshStartsAgain) {
    host.adapter.r1e = 1;
    addGroup({{1, 2}}, 1);
    addGroup({{10, 11, 12, 13}}, 1);
    addGroup({{20, 21, 22}});
    RaidManager* model = start();
    ASSERT_NE(nullptr, model);
    for (int round = 0; round < 2; ++round) {
        check({1, 0, 0, 0, 0, 1});
        check({12, 0, 1, kUntouched, kUntouched, 0});
        // Span and arm stay unknown for the groups after it.
        check({21, 0, 2, kUntouched, kUntouched, 0});
        check({99, -1, kUntouched, kUntouched, kUntouched, kUntouched});
    }
    EXPECT_EQ(2 + 4 + 3, calls.isPdEpd);

    // A drive added to the configuration is found after the refresh.
    addGroup({{99}});
    ASSERT_EQ(0, model->refresh());
    calls.isPdEpd = 0;
    check({99, 0, 3, kUntouched, kUntouched, 0});
    EXPECT_EQ(2 + 4 + 3 + 1, calls.isPdEpd);
}

// A drive whose flag cannot be read is read again by every look-up that walks past it, as a
// walk from the start would; what lies before it is still answered from the first walk.
TEST_F(DrivePlace, AnUnreadFlagIsReadAgainByEachLookUpPastIt) {
    addGroup({{10, 11, 12}});
    addGroup({{20}});
    drive(11).epdStatus = -1;
    start();
    check({10, 0, 0, 0, 0, 1});
    EXPECT_EQ(1, calls.isPdEpd);
    check({20, 0, 1, 0, 0, 1});
    EXPECT_EQ(1 + 3, calls.isPdEpd);
    check({20, 0, 1, 0, 0, 1});
    EXPECT_EQ(1 + 3 + 3, calls.isPdEpd);
    check({10, 0, 0, 0, 0, 1});
    check({12, 0, 0, 0, 2, 1});
    EXPECT_EQ(1 + 3 + 3 + 2, calls.isPdEpd);
}

}  // namespace
