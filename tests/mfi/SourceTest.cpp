// The configuration source's smaller operations over the simulated controller: VD look-up by
// target id, delete, counts, VD order, target-id lists and LD-to-VF maps.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "mfi/SimSource.h"
#include "mfi/VdIdMfi.h"
#include "model/Array.h"
#include "model/EnclSlotId.h"
#include "model/PhysicalDevice.h"
#include "model/RmCfg.h"
#include "model/VirtualDisk.h"

namespace simsrc {
namespace {

using Source = SimSource;

// Target ids 5, 1, 3 on one array (not dense, not in order).
json sparseTargets() {
    // Each LD takes the next 1000 blocks of array 0, starting at 0, 1000 and 2000. Drive 1 stays
    // unconfigured.
    return host(raidController(
        {drive(0, 0, "online"), drive(1, 1)}, {array(0, {0})},
        {ld(5, 0, {span(0, 0, 1000)}), ld(1, 0, {span(0, 1000, 1000)}), ld(3, 0, {span(0, 2000, 1000)})}));
}

TEST_F(Source, VdsAreFoundByTargetIdAndSortedByIt) {
    start(sparseTargets());
    ASSERT_EQ(0, model()->refresh());
    // The look-up goes by target id alone: kNoSeqNum matches the VD, whose own sequence number is
    // 1 as the fixture sets it.
    VdIdMfi three(3, VdIdMfi::kNoSeqNum);
    VirtualDisk* vd = nullptr;
    ASSERT_EQ(0, source()->getVd(&three, &vd));
    // The VD found is handed over to the caller. It is taken into the smart pointer before vd is
    // passed to the next look-up.
    std::unique_ptr<VirtualDisk> owned(vd);
    EXPECT_EQ(3, dynamic_cast<VdIdMfi*>(vd->getId())->getTargetId());
    EXPECT_EQ(1, dynamic_cast<VdIdMfi*>(vd->getId())->getSeqNum());
    VdIdMfi absent(2, VdIdMfi::kNoSeqNum);
    EXPECT_EQ(-1, source()->getVd(&absent, &vd));

    ArrayList<VirtualDisk*>* list = nullptr;
    ASSERT_EQ(0, source()->getVdList(&list));
    std::unique_ptr<ArrayList<VirtualDisk*>> vds(list);
    ASSERT_EQ(0, source()->sortVdList(list));
    VirtualDisk* first = list->get(0);
    VirtualDisk* second = list->get(1);
    // The comparison takes the addresses of two list elements, not the VDs themselves. After
    // sorting, the first two are targets 1 and 3, so it gives -1 one way and 1 the other; equal
    // ids also give 1, so 0 does not mean equal here.
    EXPECT_EQ(-1, RmDataMfi::vdSortFunc(&first, &second));
    EXPECT_EQ(1, RmDataMfi::vdSortFunc(&second, &first));
    EXPECT_EQ(1, RmDataMfi::vdSortFunc(&first, &first));  // equal ids
    std::vector<uint16_t> order;
    for (uint16_t i = 0; i < list->getCount(); ++i) {
        order.push_back(dynamic_cast<VdIdMfi*>(list->get(i)->getId())->getTargetId());
        // The VDs are deleted one by one after their id is read; the list object itself is freed
        // by vds.
        delete list->get(i);
    }
    EXPECT_EQ((std::vector<uint16_t>{1, 3, 5}), order);
}

TEST_F(Source, DeleteSendsTheLdReferenceAndTheNextRefreshLosesTheVd) {
    start(sparseTargets());
    ASSERT_EQ(0, model()->refresh());
    VdIdMfi three(3, VdIdMfi::kNoSeqNum);
    EXPECT_EQ(0, source()->deleteVd(&three, 0, 0, 0));
    VdIdMfi absent(9, VdIdMfi::kNoSeqNum);
    EXPECT_EQ(-1, source()->deleteVd(&absent, 0, 0, 0));
    // The absent target 9 is turned down before anything is sent, so only the delete of target 3
    // reaches the controller.
    EXPECT_EQ(1u, countSent(VX_DCMD_LD_DELETE));
    ASSERT_EQ(0, model()->refresh());
    uint8_t count = 0;
    ASSERT_EQ(0, source()->getVdCount(&count));
    // Three VDs less the deleted one. The count is taken after a new refresh, and the id 3 is free
    // again while 5 remains taken.
    EXPECT_EQ(2, count);
    EXPECT_FALSE(source()->isTargetIdInUse(3, 1));
    EXPECT_TRUE(source()->isTargetIdInUse(5, 0));
}

// This controller has no LDs of its own, so 0 would be the first free id; the other node holds 0
// and 1, which makes 2 the answer. Both look-ups and the search for a free id share one read of
// that list.
TEST_F(Source, OtherNodeIdsAreAskedForOnce) {
    json c = raidController({drive(0, 0)});
    c["profile"]["limits"]["maxHANodes"] = 2;
    c["otherNodeTargetIds"] = {0, 1};
    start(host(c));
    ASSERT_EQ(0, model()->refresh());
    MfiData* mfi = source()->getMfiData();
    EXPECT_EQ(1, mfi->isTargetIdAlreadyUsedOnAnotherNode(0));
    EXPECT_EQ(0, mfi->isTargetIdAlreadyUsedOnAnotherNode(2));
    uint8_t id = 0;
    ASSERT_EQ(0, source()->getAvailableTargetId(&id));
    EXPECT_EQ(2, id);
    EXPECT_EQ(2u, countSent(VX_DCMD_LD_LIST_QUERY));  // head and list, once
}

TEST_F(Source, LdToVfMapsTravelWithTheirOwnLength) {
    start(sparseTargets());
    ASSERT_EQ(0, model()->refresh());
    uint8_t map[24] = {};
    uint32_t length = sizeof(map);
    // The first four bytes of a map hold its total length, 24 here. It is copied in before the
    // read as well as before the write, because getLdVfMap gets no length argument and takes the
    // buffer's size from there.
    std::memcpy(map, &length, sizeof(length));
    map[8] = 0x5A;
    EXPECT_EQ(0, source()->setLdVfMap(map, 5, 0x0102));
    uint8_t back[24] = {};
    std::memcpy(back, &length, sizeof(length));
    EXPECT_EQ(0, source()->getLdVfMap(back, 5));
    EXPECT_EQ(0x5A, back[8]);

    uint8_t* affiliation = nullptr;
    ASSERT_EQ(0, source()->getVxLDVFMapAffiliationList(&affiliation, 0));
    // This buffer is released with free, not delete[], unlike the lists read with getSnapshotInfo
    // and its kind.
    free(affiliation);
}

TEST_F(Source, HealthCodes) {
    struct Case {
        const char* capability;  // an info-record bit the controller reports, or none
        int missing;             // drives missing from the VD's array
        int faulty;              // the enclosure's fault state
        int32_t code;
    };
    // Safe mode outranks a degraded VD: with a drive missing as well the code stays 2, not 1. A
    // faulty enclosure gives 1 whichever enclosure list the controller offers.
    const Case cases[] = {
        {nullptr, 0, 0, 0},
        {nullptr, 1, 0, 1},
        {"safeModeBoot", 0, 0, 2},
        {"certProvisionMode", 0, 0, 3},
        {"safeModeBoot", 1, 0, 2},
        {nullptr, 0, 1, 1},                // the classic enclosure list
        {"supportExtEnclosure", 0, 1, 1},  // the extended one
        {"supportExtEnclosure", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.capability ? c.capability : "-") << " missing " << c.missing << " faulty "
                                        << c.faulty);
        json ctrl = raidController(
            {drive(0, 0, "online"), drive(1, 1, "online")},
            {array(0, c.missing ? std::vector<uint16_t>{0} : std::vector<uint16_t>{0, 1}, 99840, c.missing)},
            {ld(0, 1, {span(0, 0, 1000)})});
        if (c.capability != nullptr) ctrl["profile"]["capabilities"] = {c.capability};
        ctrl["enclosures"][0]["faulty"] = c.faulty;
        start(host(ctrl));
        ASSERT_EQ(0, model()->refresh());
        // Starts at a value no case expects, so a code of 0 must have been written by the call.
        uint8_t code = 0xFF;
        EXPECT_EQ(0, source()->getControllerStatus(&code));
        EXPECT_EQ(c.code, code);
        // Each case needs a new host, so the fixture is taken down and set up by hand. The last
        // SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(Source, HealthCodeFailureAnswersTheStatusOfItsRead) {
    json state = sparseTargets();
    // Status 1 must come back as the return value; it is not the health code 1, which would be
    // delivered through the out parameter with a return of 0. The refresh still succeeds because
    // it does not need the LD list.
    state["faults"].push_back(dcmdFault(VX_DCMD_LD_GET_LIST, 1));
    start(state);
    ASSERT_EQ(0, model()->refresh());
    uint8_t code = 0;
    EXPECT_EQ(1, source()->getControllerStatus(&code));
}

TEST_F(Source, DrivesByIdAndByEnclosureSlot) {
    // Enclosure 252 sits in the drive list too (slot 255, not a disk).
    start(host(raidController({drive(0, 0), drive(1, 1)})));
    ASSERT_EQ(0, model()->refresh());
    PhysicalDevice* first = source()->getPd(static_cast<uint16_t>(1));
    ASSERT_NE(nullptr, first);
    // A second look-up gives the same object, and so does the one by slot below, so these pointers
    // belong to the source and are not deleted here.
    EXPECT_EQ(first, source()->getPd(static_cast<uint16_t>(1)));
    EnclSlotId slot1(252, 1), enclosureSlot(252, 255), empty(252, 9);
    EXPECT_EQ(first, source()->getPd(&slot1));
    EXPECT_EQ(nullptr, source()->getPd(&enclosureSlot));
    EXPECT_EQ(nullptr, source()->getPd(&empty));
    uint16_t drives = 0;
    ASSERT_EQ(0, source()->getPdCount(&drives));
    // The enclosure's own entry is not counted: two drives, although the list has three entries.
    EXPECT_EQ(2, drives);
}

TEST_F(Source, ArraySizeKeptWhenTheControllerRefusesTheWrite) {
    // The drive's 100000 blocks would grow the array of 99840; the controller refuses the write.
    start(host(raidController({drive(0, 0, "online")}, {array(0, {0}, 99840)}, {ld(0, 0, {span(0, 0, 1000)})}),
               {dcmdFault(VX_DCMD_CFG_ARRAY_04060000, VX_STAT_INVALID_ARGUMENTS)}));
    ASSERT_EQ(0, model()->refresh());
    RmCfg* cfg = nullptr;
    ASSERT_EQ(0, model()->getRmCfg(&cfg));
    Array* a = cfg->getArrayList()->get(0);
    // The new size must not be kept before the controller accepts it, or the array would report a
    // size its record does not have.
    EXPECT_NE(0, a->updateSize());
    uint64_t size = 0;
    ASSERT_EQ(0, a->getSize(&size));
    EXPECT_EQ(99840u, size);
}

// Second reads are sized from the first read's counts; a record that fits the first read is
// not read again.
TEST_F(Source, SecondReadsAreSizedByTheCounts) {
    struct Case {
        const char* name;
        json controller;
        // The expected lengths of all reads, in order. The drive list is 8 bytes plus 24 per
        // entry, and the enclosure is an entry too: one drive gives 8 + 2 * 24 = 56. The
        // configuration is 32 bytes plus 288 (or 544 extended) per array, 256 per LD and 40 per
        // spare, so one array and one LD give 576, or 832 extended.
        std::vector<uint32_t> pdList, cfgRead;
    };
    json noDrives = raidController({});
    // The default enclosure would be an entry of its own, so it is removed to get a list with no
    // entries; the second read is then just the 8-byte head.
    noDrives["enclosures"] = json::array();
    const std::vector<json> three = {drive(0, 0, "hotSpare"), drive(1, 1, "hotSpare"), drive(2, 2, "hotSpare")};
    const Case cases[] = {
        {"no drives", noDrives, {32, 8}, {872}},
        {"one spare", raidController({drive(0, 0, "hotSpare")}, {}, {}, {spare(0)}), {32, 8 + 2 * 24}, {872}},
        {"three spares",
         raidController(three, {}, {}, {spare(0), spare(1), spare(2)}),
         {32, 8 + 4 * 24},
         {872, 32 + 3 * 40}},
        {"one LD",
         raidController({drive(0, 0, "online")}, {array(0, {0})}, {ld(0, 0, {span(0, 0, 1000)})}),
         {32, 8 + 2 * 24},
         {872, 32 + 288 + 256}},
        {"one LD, extended",
         raidController({drive(0, 0, "online")}, {array(0, {0})}, {ld(0, 0, {span(0, 0, 1000)})}, {}, 544),
         {32, 8 + 2 * 24},
         {872, 32 + 544 + 256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(host(c.controller));
        ASSERT_EQ(0, model()->refresh());
        EXPECT_EQ(c.pdList, lengths(VX_DCMD_PD_GET_LIST));
        EXPECT_EQ(c.cfgRead, lengths(VX_DCMD_CFG_READ));
        TearDown();
        SetUp();
    }
}

// Snapshot information, the view list and the pinned target ids: the head, then the whole record
// at the length the head gives (with no entries, the head's own; 16 bytes per pinned id).
TEST_F(Source, SnapshotViewAndPinnedListsAreReadAgainAtTheirFullLength) {
    json c = raidController({drive(0, 0)});
    start(host(c));
    uint8_t* raw = nullptr;
    ASSERT_EQ(0, source()->getSnapshotInfo(3, &raw));
    std::unique_ptr<uint8_t[]> snapshot(raw);
    EXPECT_EQ((std::vector<uint32_t>{288, 288}), lengths(VX_DCMD_LD_SNAPSHOT_INFO_GET));
    ASSERT_EQ(0, source()->getViewList(&raw));
    std::unique_ptr<uint8_t[]> views(raw);
    EXPECT_EQ((std::vector<uint32_t>{152, 152}), lengths(VX_DCMD_LD_VIEW_LIST_GET));
    ASSERT_EQ(0, source()->getPinnedTargetIdsList(&raw));
    std::unique_ptr<uint8_t[]> none(raw);
    // With no pinned ids the head is already the whole record, so no second read follows.
    EXPECT_EQ((std::vector<uint32_t>{16}), lengths(VX_DCMD_LD_LIST_QUERY));
    EXPECT_EQ(0, none[4]);

    // host took a copy of the controller, so this change has no effect until the fixture is
    // restarted. The restart also begins a new trace, so the lengths below show only the second
    // host's reads.
    c["pinnedTargetIds"] = {4, 9};
    TearDown();
    SetUp();
    start(host(c));
    ASSERT_EQ(0, source()->getPinnedTargetIdsList(&raw));
    std::unique_ptr<uint8_t[]> pinned(raw);
    // The 16-byte head comes first, then 2 * 16 = 32 bytes for the two ids. Byte 4 holds the
    // count, and the ids stand one byte each from byte 11.
    EXPECT_EQ((std::vector<uint32_t>{16, 32}), lengths(VX_DCMD_LD_LIST_QUERY));
    EXPECT_EQ(2, pinned[4]);
    EXPECT_EQ(4, pinned[11]);
    EXPECT_EQ(9, pinned[12]);
}

TEST_F(Source, StripMasksAndSpinUpOfNoDrives) {
    uint64_t mask = 0;
    // The mask clears as many low bits as the first argument says: 7 clears the low 7 bits, so a
    // block number is rounded down to a multiple of 128. With 40 the whole low word and 8 bits of
    // the high word are cleared, which needs a 64-bit shift.
    MfiData::getPdBlkSzMask(7, &mask);
    EXPECT_EQ(~0x7FULL, mask);
    MfiData::getPdBlkSzMask(40, &mask);
    EXPECT_EQ(0u, static_cast<uint32_t>(mask));
    EXPECT_EQ(0xFFFFFF00u, static_cast<uint32_t>(mask >> 32));
    start(host(raidController({drive(0, 0)})));
    // Preset to 7 so that a write to the count would show. With zero drives the call succeeds
    // without using the null list, changing the count or sending a command.
    uint32_t count = 7;
    EXPECT_EQ(0, source()->getMfiData()->SpinUpPds(0, nullptr, &count));
    EXPECT_EQ(7u, count);
    EXPECT_EQ(0u, countSent(VX_DCMD_PD_SPIN_UP));
}

}  // namespace
}  // namespace simsrc
