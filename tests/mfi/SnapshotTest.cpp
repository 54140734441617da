// The snapshot a refresh builds from the simulated controller's configuration: drive groups in
// the order LDs bring new arrays, spares where they belong, the unconfigured list, and every
// list read once per refresh; failed reads are failures, never an empty configuration.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "mfi/ArrayIdMfi.h"
#include "mfi/DiskGroupId.h"
#include "mfi/SimSource.h"
#include "mfi/VdIdMfi.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RmCfg.h"
#include "model/Span.h"
#include "model/Spare.h"
#include "model/VirtualDisk.h"

namespace simsrc {
namespace {

// The array's id must be an ArrayIdMfi; the cast result is used unchecked.
uint16_t refOf(Array* a) { return dynamic_cast<ArrayIdMfi*>(a->getId())->getArrayRef(); }

// Keeps list order, which the tests compare; a null list counts as empty.
std::vector<uint16_t> refsOf(ArrayList<Array*>* list) {
    std::vector<uint16_t> refs;
    for (uint16_t i = 0; list != nullptr && i < list->getCount(); ++i) refs.push_back(refOf(list->get(i)));
    return refs;
}

// A set drops order and repeats, so only membership is compared; several missing drives, which
// share the id 0xFFFF, would show as one entry.
std::set<uint16_t> idsOf(ArrayList<PhysicalDevice*>* list) {
    std::set<uint16_t> ids;
    for (uint16_t i = 0; list != nullptr && i < list->getCount(); ++i) {
        uint16_t id = 0;
        list->get(i)->getDeviceId(&id);
        ids.insert(id);
    }
    return ids;
}

// Array A (ref 4) on drives 0 and 1, array B (ref 9) on drives 2 and 3: LD 0 on A, LD 1 spanning
// A and B. Drive 4 a spare dedicated to B, drive 5 a global spare, drive 6 unconfigured, drive 7 a JBOD.
json twoGroupHost(uint16_t layout) {
    // The spans do not overlap: on A, LD 0 takes blocks 0 to 39999 and LD 1 blocks 40000 to 59999,
    // leaving 39840 of the 99840 free. LD 1 starts at block 0 on B. Tests below rely on these ids,
    // refs and offsets.
    return host(
        raidController({drive(0, 0, "online"), drive(1, 1, "online"), drive(2, 2, "online"), drive(3, 3, "online"),
                        drive(4, 4, "hotSpare"), drive(5, 5, "hotSpare"), drive(6, 6), drive(7, 7, "jbod")},
                       {array(4, {0, 1}), array(9, {2, 3})},
                       {ld(0, 1, {span(4, 0, 40000)}), ld(1, 1, {span(4, 40000, 20000), span(9, 0, 20000)})},
                       {spare(4, {9}), spare(5)}, layout));
}

// The parameter is the array layout of the simulated controller, so each test must hold for both
// record layouts.
class Snapshot : public SimSource, public testing::WithParamInterface<uint16_t> {};

// LD 0 brings array 4, which makes the first group. LD 1 spans 4 and 9, but 4 is already placed,
// so the second group holds 9 alone. The configuration's own array list then reads 4, 9.
TEST_P(Snapshot, GroupsFollowTheLdsThatBringNewArrays) {
    start(twoGroupHost(GetParam()));
    ASSERT_EQ(0, model()->refresh());
    RmCfg* cfg = nullptr;
    ASSERT_EQ(0, model()->getRmCfg(&cfg));

    ArrayList<DiskGroup*>* groups = cfg->getDiskGroupList();
    ASSERT_EQ(2, groups->getCount());
    ArrayList<Array*>* arrays = nullptr;
    ASSERT_EQ(0, groups->get(0)->getArrayList(&arrays));
    EXPECT_EQ((std::vector<uint16_t>{4}), refsOf(arrays));
    ASSERT_EQ(0, groups->get(1)->getArrayList(&arrays));
    EXPECT_EQ((std::vector<uint16_t>{9}), refsOf(arrays));
    EXPECT_EQ((std::vector<uint16_t>{4, 9}), refsOf(cfg->getArrayList()));

    // Array A carries both VDs; LD 1's spans name A then B.
    Array* a = cfg->getArrayList()->get(0);
    ArrayList<VirtualDisk*>* vds = nullptr;
    ASSERT_EQ(0, a->getVdList(&vds));
    EXPECT_EQ(2, vds->getCount());
    VirtualDisk* second = cfg->getVdList()->get(1);
    EXPECT_EQ(1, dynamic_cast<VdIdMfi*>(second->getId())->getTargetId());
    ArrayList<Span*>* spans = nullptr;
    ASSERT_EQ(0, second->getSpanList(&spans));
    ASSERT_EQ(2, spans->getCount());
    uint64_t start = 0;
    Array* spanArray = nullptr;
    EXPECT_EQ(0, spans->get(0)->getStartBlock(&start));
    // LD 1's first span starts where LD 0 ends on array A.
    EXPECT_EQ(40000u, start);
    ASSERT_EQ(0, spans->get(1)->getArray(&spanArray));
    EXPECT_EQ(9, refOf(spanArray));

    // Array records answer in either layout.
    uint64_t size = 0;
    uint16_t ref = 0;
    // Starts at 1 so that the 0 expected below must really have been written by the call.
    uint8_t missing = 1;
    EXPECT_EQ(0, a->getSize(&size));
    EXPECT_EQ(99840u, size);
    EXPECT_EQ(0, a->getArrayRef(&ref));
    EXPECT_EQ(4, ref);
    EXPECT_EQ(0, a->isMissing(&missing));
    EXPECT_EQ(0, missing);
    ArrayList<PhysicalDevice*>* pds = nullptr;
    ASSERT_EQ(0, a->getPdList(&pds));
    EXPECT_EQ((std::set<uint16_t>{0, 1}), idsOf(pds));
}

// Drive 4 is dedicated to ref 9, so it must show up under array B alone and not in the global
// list, where drive 5 is the only entry.
TEST_P(Snapshot, DedicatedSpareOnlyThroughItsArrays) {
    start(twoGroupHost(GetParam()));
    ASSERT_EQ(0, model()->refresh());
    RmCfg* cfg = nullptr;
    ASSERT_EQ(0, model()->getRmCfg(&cfg));
    ArrayList<Spare*>* global = cfg->getSpareList();
    ASSERT_EQ(1, global->getCount());
    PhysicalDevice* pd = nullptr;
    ASSERT_EQ(0, global->get(0)->getPd(&pd));
    uint16_t id = 0;
    pd->getDeviceId(&id);
    EXPECT_EQ(5, id);

    ArrayList<Spare*>* ofA = nullptr;
    ArrayList<Spare*>* ofB = nullptr;
    cfg->getArrayList()->get(0)->getSpareList(&ofA);
    cfg->getArrayList()->get(1)->getSpareList(&ofB);
    // An array without spares may answer with no list or with an empty one; both count as none.
    EXPECT_TRUE(ofA == nullptr || ofA->getCount() == 0);
    ASSERT_NE(nullptr, ofB);
    ASSERT_EQ(1, ofB->getCount());
    ASSERT_EQ(0, ofB->get(0)->getPd(&pd));
    pd->getDeviceId(&id);
    EXPECT_EQ(4, id);
    EXPECT_TRUE(ofB->get(0)->isDedicated());
}

TEST_P(Snapshot, UnconfiguredListLeavesOutArrayMembersAndJbods) {
    start(twoGroupHost(GetParam()));
    ASSERT_EQ(0, model()->refresh());
    ArrayList<PhysicalDevice*>* uncfg = nullptr;
    ASSERT_EQ(0, model()->getUncfgPdList(&uncfg));
    // Hot spares count as unconfigured here, the dedicated one included: 4 and 5 are listed beside
    // the plain drive 6. The members 0 to 3 and the JBOD 7 are left out.
    EXPECT_EQ((std::set<uint16_t>{4, 5, 6}), idsOf(uncfg));
    ArrayList<PhysicalDevice*>* jbods = nullptr;
    ASSERT_EQ(0, model()->getSystemPdList(&jbods));
    EXPECT_EQ((std::set<uint16_t>{7}), idsOf(jbods));
}

json threeArrayHost(uint16_t layout, std::vector<json> faults = {}) {
    // The records stand in the order 9, 4, 11, which is neither sorted nor the order of use, and
    // only 4 carries an LD. The three sizes differ so that an array answering from a neighbour's
    // record is noticed.
    json c = raidController({drive(0, 0, "online"), drive(1, 1, "online"), drive(2, 2, "online"), drive(3, 3, "online"),
                             drive(6, 6, "online")},
                            {array(9, {2, 3}, 88000), array(4, {0, 1}), array(11, {6}, 77000)},
                            {ld(0, 1, {span(4, 0, 40000)})}, {}, layout);
    return host(c, faults);
}

// Every array record in record order, also one no LD uses, each with its own record.
TEST_P(Snapshot, ArrayListHoldsEveryRecordInRecordOrder) {
    start(threeArrayHost(GetParam()));
    ArrayList<Array*>* arrays = nullptr;
    // Reads straight from the source, without a refresh. The caller owns both the list and the
    // arrays in it: the smart pointer frees the list, and the loop at the end deletes the arrays
    // while the list still exists.
    ASSERT_EQ(0, source()->getReArrayList(&arrays));
    std::unique_ptr<ArrayList<Array*>> owned(arrays);
    EXPECT_EQ((std::vector<uint16_t>{9, 4, 11}), refsOf(arrays));
    std::vector<uint64_t> sizes;
    for (uint16_t i = 0; i < arrays->getCount(); ++i) {
        uint64_t size = 0;
        EXPECT_EQ(0, arrays->get(i)->getSize(&size));
        sizes.push_back(size);
    }
    EXPECT_EQ((std::vector<uint64_t>{88000, 99840, 77000}), sizes);
    for (uint16_t i = 0; i < arrays->getCount(); ++i) delete arrays->get(i);
}

// The call appends: drive 7 is put in first and must stay in front. LD 1 spans A and then B, so 0,
// 1 and 2, 3 follow, giving 7, 0, 1, 2, 3. The second round repeats this after another refresh,
// when the answer must be the same.
TEST_P(Snapshot, DrivesOfAnLdInSpanOrderAfterWhatTheListHeld) {
    start(twoGroupHost(GetParam()));
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(0, model()->refresh());
        ArrayList<PhysicalDevice*> list(4);
        // getPd also has an overload taking a slot id; the cast selects the one by device id.
        list.add(source()->getPd(static_cast<uint16_t>(7)));
        ASSERT_EQ(0, source()->getPdListInLd(&list, 1));
        std::vector<uint16_t> ids;
        for (uint16_t i = 0; i < list.getCount(); ++i) {
            uint16_t id = 0;
            list.get(i)->getDeviceId(&id);
            ids.push_back(id);
        }
        EXPECT_EQ((std::vector<uint16_t>{7, 0, 1, 2, 3}), ids) << round;
        ArrayList<PhysicalDevice*> first(4);
        ASSERT_EQ(0, source()->getPdListInLd(&first, 0));
        EXPECT_EQ((std::set<uint16_t>{0, 1}), idsOf(&first));
        ArrayList<PhysicalDevice*> none(4);
        // No LD has target id 9; that is a success with nothing added, not a failure.
        ASSERT_EQ(0, source()->getPdListInLd(&none, 9));
        EXPECT_EQ(0, none.getCount());
    }
}

// 288 is the layout raidController uses by default and 544 the extended one; every Snapshot test
// runs once with each.
INSTANTIATE_TEST_SUITE_P(Layouts, Snapshot, testing::Values(288, 544));

using SnapshotSource = SimSource;

TEST_F(SnapshotSource, ArrayListOfAnUnreadableConfigurationIsItsStatus) {
    // The fault has no count, so every configuration read is refused. The status must come through
    // unchanged and the out pointer must stay null, leaving the caller nothing to free.
    start(threeArrayHost(288, {dcmdFault(VX_DCMD_CFG_READ, VX_STAT_INVALID_ARGUMENTS)}));
    ArrayList<Array*>* none = nullptr;
    EXPECT_EQ(VX_STAT_INVALID_ARGUMENTS, source()->getReArrayList(&none));
    EXPECT_EQ(nullptr, none);
}

TEST_F(SnapshotSource, MissingDriveAndMissingArray) {
    // Array 0 lost a drive; LD 1 names an array no record carries.
    json c = raidController({drive(0, 0, "online"), drive(1, 1, "online")}, {array(0, {0, 1}, 99840, 1)},
                            {ld(0, 5, {span(0, 0, 20000)}, 3)});
    start(host(c));
    ASSERT_EQ(0, model()->refresh());
    RmCfg* cfg = nullptr;
    ASSERT_EQ(0, model()->getRmCfg(&cfg));
    ArrayList<PhysicalDevice*>* pds = nullptr;
    ASSERT_EQ(0, cfg->getArrayList()->get(0)->getPdList(&pds));
    // The missing drive is not dropped from the array: it stands in the list as an entry with
    // device id 0xFFFF.
    EXPECT_EQ((std::set<uint16_t>{0, 1, 0xFFFF}), idsOf(pds));
    // The arguments are the array ref and the row. Rows 0 and 1 hold drives and row 2 is the
    // missing one; array 7 has no record, and that answers 0 as well.
    EXPECT_EQ(1, source()->isDriveMissing(0, 2));
    EXPECT_EQ(0, source()->isDriveMissing(0, 1));
    EXPECT_EQ(0, source()->isDriveMissing(7, 0));
    uint8_t state = 0;
    EXPECT_EQ(0, cfg->getVdList()->get(0)->getState(&state));
    EXPECT_NE(3, state);
}

TEST_F(SnapshotSource, EachRecordFetchedOncePerRefresh) {
    start(twoGroupHost(288));
    // The trace is not cleared between rounds, so the expected counts grow with the round: a
    // two-step list stands at 2 commands after the first and 4 after the second.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_EQ(0, model()->refresh());
        RmCfg* cfg = nullptr;
        ArrayList<PhysicalDevice*>* list = nullptr;
        uint8_t vds = 0;
        uint16_t pds = 0;
        // Every getter is called within the round because they must share the refresh's reads; one
        // that fetched for itself would push a count above its limit.
        ASSERT_EQ(0, model()->getRmCfg(&cfg));
        ASSERT_EQ(0, model()->getUncfgPdList(&list));
        ASSERT_EQ(0, model()->getSystemPdList(&list));
        ASSERT_EQ(0, source()->getVdCount(&vds));
        ASSERT_EQ(0, source()->getPdCount(&pds));
        EXPECT_EQ(2, vds);
        EXPECT_EQ(8, pds);
        // Two-step reads: a head, then the whole list.
        EXPECT_EQ(2u * round, countSent(VX_DCMD_PD_GET_LIST));
        EXPECT_EQ(2u * round, countSent(VX_DCMD_PD_LIST_QUERY));
        EXPECT_EQ(2u * round, countSent(VX_DCMD_CFG_READ));
        // The LD list takes a single read, unlike the two-step lists.
        EXPECT_EQ(1u * round, countSent(VX_DCMD_LD_GET_LIST));
        // Drive info once per drive of the refresh at most.
        EXPECT_LE(countSent(VX_DCMD_PD_GET_INFO), 8u * round);
    }
}

// A failed read of a list or of the configuration is the caller's failure: no operation answers
// as if the controller had an empty configuration.
struct FaultCase {
    uint32_t opcode;
    int count;  // calls the fault applies to; -1 every call
};

class FailedRead : public SimSource, public testing::WithParamInterface<FaultCase> {};

TEST_P(FailedRead, IsAFailureNotAnEmptyConfiguration) {
    const FaultCase c = GetParam();
    json state = twoGroupHost(288);
    // Only a controller with JBOD support has JBODs a failed JBOD list would hide.
    if (c.opcode == VX_DCMD_PD_LIST_QUERY) state["controllers"][0]["profile"]["capabilities"] = {"supportJbod"};
    // A fault with count 1 hits only the first matching command, so it is used up by the refresh
    // below; -1 keeps failing for the calls after it as well.
    state["faults"].push_back(dcmdFault(c.opcode, VX_STAT_INVALID_ARGUMENTS, c.count));
    start(state);
    const int32_t fault = static_cast<int32_t>(VX_STAT_INVALID_ARGUMENTS);
    int32_t refresh = model()->refresh();
    // A configuration taken from the source belongs to the caller, so it is held here for
    // deletion. It is filled only in the branch where the second read succeeds.
    std::unique_ptr<RmCfg> cfg;
    RmCfg* raw = nullptr;
    ArrayList<PhysicalDevice*>* list = nullptr;
    uint8_t vds = 0;
    switch (c.opcode) {
        case VX_DCMD_PD_GET_LIST:
            EXPECT_EQ(fault, refresh);
            // Only a lasting fault is still there for this second read; the single one was spent
            // on the refresh.
            if (c.count < 0) {
                EXPECT_EQ(fault, source()->getPdList(&list));
            }
            break;
        case VX_DCMD_CFG_READ:
            EXPECT_EQ(fault, refresh);
            if (c.count < 0) {
                EXPECT_EQ(fault, source()->getRmCfg(&raw));
                // No LD has target id 2, yet with the configuration unreadable the answer is "in
                // use", so an id that cannot be checked is not taken for a free one.
                EXPECT_TRUE(source()->isTargetIdInUse(2, 0));
            } else {
                // The next call reads again and finds the configuration.
                EXPECT_EQ(0, source()->getRmCfg(&raw));
                cfg.reset(raw);
                EXPECT_EQ(2, cfg->getVdList()->getCount());
            }
            break;
        case VX_DCMD_LD_GET_LIST:
            // The refresh does not depend on the LD list, so it succeeds and the fault shows only
            // when the count is asked for.
            EXPECT_EQ(0, refresh);
            EXPECT_EQ(fault, source()->getVdCount(&vds));
            // Asked twice on purpose: the first failure must not be remembered as a count of zero.
            EXPECT_EQ(fault, source()->getVdCount(&vds));
            break;
        case VX_DCMD_PD_LIST_QUERY:
            // Without the JBOD list the JBODs would be in no list: the refresh fails.
            EXPECT_EQ(fault, refresh);
            EXPECT_EQ(fault, source()->getSystemPdList(&list));
            break;
    }
}

// The two opcodes with a single-failure case are those whose branch above tells a passing fault
// from a lasting one; the others are checked with a lasting fault only.
INSTANTIATE_TEST_SUITE_P(Lists, FailedRead,
                         testing::Values(FaultCase{VX_DCMD_PD_GET_LIST, 1}, FaultCase{VX_DCMD_PD_GET_LIST, -1},
                                         FaultCase{VX_DCMD_CFG_READ, 1}, FaultCase{VX_DCMD_CFG_READ, -1},
                                         FaultCase{VX_DCMD_LD_GET_LIST, -1}, FaultCase{VX_DCMD_PD_LIST_QUERY, -1}));

}  // namespace
}  // namespace simsrc
