// The logical-drive processors' frame: creation for RAID-family controllers only, one processor
// id each.
#include <gtest/gtest.h>

#include <memory>

#include "command/TokenIds.h"
#include "commands/vd/ExpandVdCp.h"
#include "commands/vd/ResumeVdOpCp.h"
#include "commands/vd/ShowEpdInfoCp.h"
#include "commands/vd/ShowVdInfoCp.h"
#include "commands/vd/StartVdOpCp.h"
#include "commands/vd/StopVdOpCp.h"
#include "commands/vd/SuspendVdOpCp.h"
#include "tests/model/RaidLevelCases.h"

namespace {

// Puts seven command processors through the same checks by reducing each class to two static
// function pointers and its expected id. Creation depends on the type number: 7 yields a new
// object, 15 and 0 yield null. Objects and id lists belong to the caller, so the test holds them
// in unique_ptr. The expansion tests then check the capacity, percentage and kilobyte arithmetic,
// first with fixed numbers and then against the shared level table.
struct FrameRow {
    const char* name;
    VWCliRootCp* (*create)(uint16_t);
    ArrayList<unsigned short>* (*ids)();
    uint16_t id;
};

// Cp cannot be deduced from the arguments, so each call names it.
template <class Cp>
FrameRow row(const char* name, uint16_t id) {
    return {name, &Cp::createCp, &Cp::getTokenIdList, id};
}

TEST(LdFrame, EveryProcessorServesTypeSevenUnderItsOwnId) {
    const FrameRow rows[] = {
        row<ShowVdInfoCp>("ShowVdInfoCp", 26),   row<StartVdOpCp>("StartVdOpCp", 38),
        row<StopVdOpCp>("StopVdOpCp", 39),       row<SuspendVdOpCp>("SuspendVdOpCp", 40),
        row<ResumeVdOpCp>("ResumeVdOpCp", 41),   row<ExpandVdCp>("ExpandVdCp", 45),
        row<ShowEpdInfoCp>("ShowEpdInfoCp", 79),
    };
    EXPECT_EQ(26, TOKEN_CPID_SHOW_VD_INFO);
    EXPECT_EQ(79, TOKEN_CPID_SHOW_EPD_INFO);
    for (const FrameRow& r : rows) {
        SCOPED_TRACE(r.name);
        // Both objects live at the same time, so different addresses prove that each call builds a
        // new one; a shared one would also be deleted twice.
        std::unique_ptr<VWCliRootCp> first(r.create(7)), second(r.create(7));
        EXPECT_NE(nullptr, first);
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(nullptr, std::unique_ptr<VWCliRootCp>(r.create(15)));
        EXPECT_EQ(nullptr, std::unique_ptr<VWCliRootCp>(r.create(0)));
        std::unique_ptr<ArrayList<unsigned short>> ids(r.ids()), again(r.ids());
        // Must be an ASSERT, because get(0) below needs an entry.
        ASSERT_EQ(1, ids->getCount());
        EXPECT_EQ(r.id, ids->get(0));
        EXPECT_NE(ids.get(), again.get());
    }
}

TEST(Expansion, ArithmeticStaysInsideItsRange) {
    uint64_t c = 0;
    // Level 5 gives one drive to parity: (3 - 1) * 100 = 200.
    EXPECT_TRUE(ExpandVdCp::arrayExpansionCapacity(5, 3, 100, &c));
    EXPECT_EQ(200u, c);
    EXPECT_TRUE(ExpandVdCp::arrayExpansionCapacity(1, 2, 100, &c));
    EXPECT_EQ(100u, c);
    // Level 6 needs two drives for parity, so one drive leaves 0, yet the call succeeds; only the
    // level decides between true and false, as 0x11 shows below.
    EXPECT_TRUE(ExpandVdCp::arrayExpansionCapacity(6, 1, 100, &c));
    EXPECT_EQ(0u, c);
    EXPECT_FALSE(ExpandVdCp::arrayExpansionCapacity(0x11, 3, 100, &c));
    // Rounded up to the next whole percent, at most 100.
    EXPECT_EQ(10, ExpandVdCp::percentOf(20971520, 209715200));
    // 30408704 of 209715200 is 14.5 percent, hence 15.
    EXPECT_EQ(15, ExpandVdCp::percentOf(30408704, 209715200));
    EXPECT_EQ(1, ExpandVdCp::percentOf(1, 209715200));
    EXPECT_EQ(100, ExpandVdCp::percentOf(209715200, 209715200));
    // Multiplying this value by 100 would overflow 64 bits, so the ratio has to be formed without
    // that wrap.
    EXPECT_EQ(100, ExpandVdCp::percentOf(~uint64_t(0), ~uint64_t(0)));
    EXPECT_EQ(4u, ExpandVdCp::toKb(1, 4096));
    EXPECT_EQ(1u, ExpandVdCp::toKb(2, 512));
    // A block size of 0 counts as 512, so two blocks are 1 KB.
    EXPECT_EQ(1u, ExpandVdCp::toKb(2, 0));
}

// The capacity of the level table's configured column; a span with fewer drives than its parity
// offers nothing, a level outside the column has no rule.
TEST(Expansion, CapacityOfEveryLevelAndDriveCount) {
    for (uint8_t level : raidcases::kLevels) {
        const raidcases::ShapeCase& want = raidcases::of(level, RaidLevelTable::kConfigured);
        for (uint8_t n = 0; n <= 4; ++n) {
            // A start value other than 0 keeps an unwritten result from passing as "offers
            // nothing".
            uint64_t c = 99;
            const bool taken = ExpandVdCp::arrayExpansionCapacity(level, n, raidcases::kDriveBlocks, &c);
            // The four-drive entry tells whether the level has a rule at all, and that answer
            // holds for smaller counts too.
            EXPECT_EQ(want.dataDrives[4] >= 0, taken) << "level " << int(level);
            if (taken) {
                EXPECT_EQ(want.capacity[n] < 0 ? 0 : want.capacity[n], int64_t(c))
                    << "level " << int(level) << ", " << int(n) << " drives";
            }
        }
    }
}

}  // namespace
