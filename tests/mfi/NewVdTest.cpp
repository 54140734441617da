// New VDs on the simulated controller: the configuration-add record for fresh drives against
// byte images built here from the level rules, accepted and shown by the next refresh; new VDs
// on the free space of optimal and degraded groups; refusals; target ids and array references.
#include <gtest/gtest.h>

#include <cstring>

#include "firmware/ConfigData.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/PdInfo.h"
#include "mfi/SimSource.h"
#include "mfi/VdCreateParams.h"
#include "mfi/VdIdMfi.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/EnclSlotId.h"
#include "model/PhysicalDevice.h"
#include "model/RmCfg.h"
#include "model/Spare.h"
#include "model/UnCfgdVdOnFreeSpOnPd.h"
#include "model/UnCfgdVdOnFreshPd.h"
#include "model/VirtualDisk.h"

namespace simsrc {
namespace {

// Also 768 whole strips of 128 blocks, so rounding to strips would not change it either: a VD over
// whole drives is expected to have exactly this many blocks per span.
const uint64_t kCoerced = 98304;  // the fresh drives' whole MiB, which coercion mode 0 leaves as they are

// The expected record: arrays of (reference, device ids, size), one LD, every drive at sequence 1.
struct Expected {
    // The order matters: the k-th id goes to drive position k of its array, and span s of the LD
    // refers to the s-th array by its reference, not by its index.
    std::vector<std::pair<uint16_t, std::vector<uint16_t>>> arrays;
    uint64_t arraySize;
    uint8_t targetId, prl, rlq, drivesPerSpan;
    // Blocks on one drive, the same in every span. For raid50, 200000 blocks over 2 spans of 2
    // data drives each give 50000; for raid5, 150000 over 2 data drives give 75000. Neither is a
    // multiple of 128: requests on fresh drives are not rounded to strips.
    uint64_t start, blocks;
};

// Builds the record without the code under test choosing any value: header, then one array record
// per entry, then the LD behind them. Only the offsets and sizes come from the shared layout
// helpers, so one function serves both the standard and the extended layout.
std::vector<uint8_t> image(ArrayLayout layout, const Expected& e) {
    uint16_t n = static_cast<uint16_t>(e.arrays.size());
    // Bytes that are not written below stay zero, and the tests compare whole records, so a stray
    // value in a reserved or unused field fails the comparison too.
    std::vector<uint8_t> r(configRecordSize(layout, n, 1, 0), 0);
    VX_CONFIG_HEADER h = {};
    h.size = static_cast<uint32_t>(r.size());
    h.arrayCount = n;
    h.arraySize = static_cast<uint16_t>(arrayRecordSize(layout));
    h.logDrvCount = 1;
    h.logDrvSize = 256;
    // The record size of a spare is filled in although the spare count stays 0; the header gives
    // the size whether or not such records follow.
    h.sparesSize = 40;
    std::memcpy(r.data(), &h, sizeof(h));
    for (uint16_t i = 0; i < n; ++i) {
        ConfigArray a = {};
        a.size = e.arraySize;
        a.arrayRef = e.arrays[i].first;
        a.numDrives = static_cast<uint16_t>(e.arrays[i].second.size());
        // Drives are written as online even when they are still unconfigured, because the record
        // describes the configuration as it will be after the add. The 1 is the sequence number
        // that the simulated drives start with.
        for (size_t k = 0; k < e.arrays[i].second.size(); ++k) a.pd[k] = {e.arrays[i].second[k], 1, kPdOnline, {}};
        writeConfigArray(r.data(), layout, i, a);
    }
    VX_LD_CONFIG ld = {};
    ld.properties.targetId = e.targetId;
    ld.params.prl = e.prl;
    ld.params.rlq = e.rlq;
    ld.params.stripeSize = 7;
    ld.params.numDrivesPerSpan = e.drivesPerSpan;
    ld.params.spanDepth = static_cast<uint8_t>(n);
    ld.params.state = 3;
    // The spans differ only in the array they name. The third member is the array's reference,
    // which need not match s: the free-space test has its only array at index 0 under reference 3.
    for (uint16_t s = 0; s < n; ++s) ld.span[s] = {e.start, e.blocks, e.arrays[s].first, {}};
    std::memcpy(r.data() + configLdOffset(layout, n, 0), &ld, sizeof(ld));
    return r;
}

// Device id and slot are the same number, so a test can name a drive by id through the model or by
// slot through its enclosure and mean the same drive.
std::vector<json> freshDrives(int count) {
    std::vector<json> drives;
    for (int i = 0; i < count; ++i)
        drives.push_back(drive(static_cast<uint16_t>(i), static_cast<uint8_t>(i), "unconfiguredGood", kCoerced));
    return drives;
}

// Span lists of the request, over the model's drive elements.
struct Spans {
    // Holds bare pointers to the lists that inner owns, and a request is given the address of this
    // member. The Spans object must therefore stay alive, and in place, for as long as the request
    // uses it.
    SpanPdLists outer{4};
    std::vector<std::unique_ptr<ArrayList<PhysicalDevice*>>> inner;
    // The drive elements belong to the model's current snapshot, so build this after a refresh,
    // and build a new one after the next refresh before using the drives again.
    Spans(RaidManager* model, std::vector<std::vector<uint16_t>> ids) {
        for (const auto& span : ids) {
            inner.emplace_back(new ArrayList<PhysicalDevice*>(4));
            for (uint16_t id : span) inner.back()->add(model->getPd(id));
            outer.add(inner.back().get());
        }
    }
};

// The requested level and the expected prl are different codes. Levels 32, 33, 34 and 36 ask for
// several spans and end up as prl 1, 5, 6 and 0 with a span depth of 2, while level 1 on four
// drives becomes prl 17 in a single span.
struct FreshCase {
    const char* name;
    uint8_t level;
    std::vector<std::vector<uint16_t>> spans;
    uint64_t size;  // 0: the whole available size
    Expected expected;
};

class FreshDrives : public SimSource, public testing::WithParamInterface<FreshCase> {};

// Checks the record twice over: byte by byte against the image, then by committing the same
// request and reading the VD back after a refresh. The first finds a wrong field, the second a
// record that the simulated controller would not accept or would show differently.
TEST_P(FreshDrives, RecordMatchesTheImageAndTheControllerTakesIt) {
    const FreshCase& c = GetParam();
    start(host(raidController(freshDrives(8))));
    ASSERT_EQ(0, model()->refresh());
    Spans spans(model(), c.spans);
    std::unique_ptr<UnCfgdVdOnFreshPd> request(UnCfgdVdOnFreshPd::create(controller.get()));
    ASSERT_NE(nullptr, request);
    request->setRaidLevel(c.level);
    request->setStripeSizeExp(7);
    *request->getSpanPdLists() = &spans.outer;
    // Taken from the first span alone, which is enough because the spans of each case in the table
    // have equal drive counts.
    request->setPdsPerSpan(static_cast<uint8_t>(c.spans[0].size()));
    uint64_t available = 0;
    // Asked for after level, strip size and spans are set and before the size is: the cases with
    // size 0 request exactly what is returned here.
    ASSERT_EQ(0, request->getAvailableSize(&available));
    request->setSize(c.size != 0 ? c.size : available);

    std::vector<uint8_t> record;
    ASSERT_EQ(0, source()->fillWrCfgStructForFreshPds(request.get(), &record));
    EXPECT_EQ(image(ArrayLayout::Standard, c.expected), record);

    ASSERT_EQ(0, source()->commitConfig(request.get()));
    ASSERT_EQ(0, model()->refresh());
    RmCfg* cfg = nullptr;
    ASSERT_EQ(0, model()->getRmCfg(&cfg));
    ASSERT_EQ(1, cfg->getVdList()->getCount());
    VirtualDisk* vd = cfg->getVdList()->get(0);
    uint8_t prl = 0, depth = 0;
    vd->getPrlR1E(&prl);
    vd->getSpanDepth(&depth);
    EXPECT_EQ(c.expected.prl, prl);
    EXPECT_EQ(c.spans.size(), depth);
    // One new array per span, so both counts follow from the request.
    EXPECT_EQ(c.spans.size(), cfg->getArrayList()->getCount());
}

// Sizes: drives of 98304 usable blocks, strips of 128 blocks.
INSTANTIATE_TEST_SUITE_P(
    Levels, FreshDrives,
    testing::Values(
        FreshCase{"raid0", 0, {{0, 1}}, 100000, {{{0, {0, 1}}}, kCoerced, 0, 0, 0, 2, 0, 50000}},
        FreshCase{"raid1", 1, {{0, 1}}, 90000, {{{0, {0, 1}}}, kCoerced, 0, 1, 0, 2, 0, 90000}},
        FreshCase{"raid1FourDrives", 1, {{0, 1, 2, 3}}, 100000, {{{0, {0, 1, 2, 3}}}, kCoerced, 0, 17, 0, 4, 0, 50000}},
        FreshCase{"raid5", 5, {{0, 1, 2}}, 150000, {{{0, {0, 1, 2}}}, kCoerced, 0, 5, 3, 3, 0, 75000}},
        FreshCase{"raid6", 6, {{0, 1, 2, 3}}, 150000, {{{0, {0, 1, 2, 3}}}, kCoerced, 0, 6, 3, 4, 0, 75000}},
        FreshCase{"raid10", 32, {{0, 1}, {2, 3}}, 0, {{{0, {0, 1}}, {1, {2, 3}}}, kCoerced, 0, 1, 0, 2, 0, kCoerced}},
        FreshCase{"raid50",
                  33,
                  {{0, 1, 2}, {3, 4, 5}},
                  200000,
                  {{{0, {0, 1, 2}}, {1, {3, 4, 5}}}, kCoerced, 0, 5, 3, 3, 0, 50000}},
        FreshCase{"raid60",
                  34,
                  {{0, 1, 2, 3}, {4, 5, 6, 7}},
                  0,
                  {{{0, {0, 1, 2, 3}}, {1, {4, 5, 6, 7}}}, kCoerced, 0, 6, 3, 4, 0, kCoerced}},
        FreshCase{
            "raid00", 36, {{0, 1}, {2, 3}}, 200000, {{{0, {0, 1}}, {1, {2, 3}}}, kCoerced, 0, 0, 0, 2, 0, 50000}}),
    [](const testing::TestParamInfo<FreshCase>& info) { return std::string(info.param.name); });

using NewVd = SimSource;

// The expected values are those of the raid10 case; only the layout passed to image() differs. The
// commit and the refresh then show that the larger array records are also understood on the way
// back, with one VD over two arrays.
TEST_F(NewVd, ExtendedArrayRecordsOnAControllerThatUsesThem) {
    start(host(raidController(freshDrives(4), {}, {}, {}, 544)));
    ASSERT_EQ(0, model()->refresh());
    Spans spans(model(), {{0, 1}, {2, 3}});
    std::unique_ptr<UnCfgdVdOnFreshPd> request(UnCfgdVdOnFreshPd::create(controller.get()));
    request->setRaidLevel(32);
    request->setStripeSizeExp(7);
    *request->getSpanPdLists() = &spans.outer;
    request->setPdsPerSpan(2);
    uint64_t available = 0;
    ASSERT_EQ(0, request->getAvailableSize(&available));
    request->setSize(available);
    std::vector<uint8_t> record;
    ASSERT_EQ(0, source()->fillWrCfgStructForFreshPds(request.get(), &record));
    EXPECT_EQ(image(ArrayLayout::Extended, {{{0, {0, 1}}, {1, {2, 3}}}, kCoerced, 0, 1, 0, 2, 0, kCoerced}), record);
    ASSERT_EQ(0, source()->commitConfig(request.get()));
    ASSERT_EQ(0, model()->refresh());
    RmCfg* cfg = nullptr;
    ASSERT_EQ(0, model()->getRmCfg(&cfg));
    EXPECT_EQ(1, cfg->getVdList()->getCount());
    EXPECT_EQ(2, cfg->getArrayList()->getCount());
}

// The request keeps a pointer to spans->outer, so the caller's Spans must outlive it. At least one
// span is needed, since the drives per span are read from the first; the test with no spans builds
// its request by hand for that reason.
std::unique_ptr<UnCfgdVdOnFreshPd> freshRequest(Controller* controller, uint8_t level, Spans* spans, uint64_t size) {
    std::unique_ptr<UnCfgdVdOnFreshPd> request(UnCfgdVdOnFreshPd::create(controller));
    request->setRaidLevel(level);
    request->setStripeSizeExp(7);
    *request->getSpanPdLists() = &spans->outer;
    request->setPdsPerSpan(static_cast<uint8_t>(spans->outer.get(0)->getCount()));
    request->setSize(size);
    return request;
}

TEST_F(NewVd, LevelsWithoutEnoughDrivesOrSpansAreRefused) {
    start(host(raidController(freshDrives(4))));
    ASSERT_EQ(0, model()->refresh());
    struct Case {
        uint8_t level;
        std::vector<std::vector<uint16_t>> spans;
    };
    // Levels 5 and 6 get one and two drives, and 33 and 34 get the same too small numbers in each
    // of two spans. Two drives are enough for levels 0 and 1, so in the last case it is level 7
    // itself that is refused.
    const Case cases[] = {{5, {{0}}}, {6, {{0, 1}}}, {33, {{0}, {1}}}, {34, {{0, 1}, {2, 3}}}, {7, {{0, 1}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        Spans spans(model(), c.spans);
        // The size fits on the drives, so a refusal comes from the level and the spans and not
        // from the space.
        auto request = freshRequest(controller.get(), c.level, &spans, 50000);
        std::vector<uint8_t> record;
        EXPECT_EQ(-1, source()->fillWrCfgStructForFreshPds(request.get(), &record));
    }
    Spans none(model(), {});
    std::unique_ptr<UnCfgdVdOnFreshPd> request(UnCfgdVdOnFreshPd::create(controller.get()));
    request->setRaidLevel(0);
    *request->getSpanPdLists() = &none.outer;
    std::vector<uint8_t> record;
    EXPECT_EQ(-1, source()->fillWrCfgStructForFreshPds(request.get(), &record));
    // The refusals happen while the record is being filled, before anything is sent to the
    // controller.
    EXPECT_EQ(0u, countSent(VX_DCMD_CFG_ADD));
}

TEST_F(NewVd, NewArraysAndTargetIdsAvoidThoseInUse) {
    // References 0 and 2 are taken (not dense), target ids 0 and 1 too; id 2 is pinned.
    json c =
        raidController({drive(0, 0, "online"), drive(1, 1, "online"), drive(2, 2), drive(3, 3)},
                       {array(0, {0}), array(2, {1})}, {ld(0, 0, {span(0, 0, 1000)}), ld(1, 0, {span(2, 0, 1000)})});
    c["profile"]["capabilities"] = {"snapshotEnabled"};
    c["pinnedTargetIds"] = {2};
    start(host(c));
    ASSERT_EQ(0, model()->refresh());
    Spans spans(model(), {{2, 3}});
    auto request = freshRequest(controller.get(), 1, &spans, 50000);
    std::vector<uint8_t> record;
    ASSERT_EQ(0, source()->fillWrCfgStructForFreshPds(request.get(), &record));
    // The lowest gap between references 0 and 2. Using the number of arrays as the next reference
    // would give 2, which is in use.
    EXPECT_EQ(1, readConfigArray(record.data(), ArrayLayout::Standard, 0).arrayRef);
    VX_LD_CONFIG ld;
    std::memcpy(&ld, record.data() + configLdOffset(ArrayLayout::Standard, 1, 0), sizeof(ld));
    // Ids 0 and 1 belong to LDs and 2 is pinned, although no LD carries it. Looking at the LDs
    // alone would give 2.
    EXPECT_EQ(3, ld.properties.targetId);
    EXPECT_EQ(1, ld.span[0].arrayRef);
    ASSERT_EQ(0, source()->commitConfig(request.get()));
    VdId* given = nullptr;
    // The commit puts the chosen id into the request, so the caller learns which VD it created
    // without reading the configuration again.
    ASSERT_EQ(0, request->getVdId(&given));
    EXPECT_EQ(3, dynamic_cast<VdIdMfi*>(given)->getTargetId());
}

// Dedicated spares: one record per spare the request counts, serving every new array.
TEST_F(NewVd, DedicatedSparesServeTheNewArrays) {
    // The spare drive is on the request's list in both rounds, so the option and not the list
    // decides whether a spare record is written.
    for (uint8_t option : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(option));
        start(host(raidController(freshDrives(5))));
        ASSERT_EQ(0, model()->refresh());
        Spans spans(model(), {{0, 1}, {2, 3}});
        // The size of 0 is only a placeholder; the available size replaces it once the request can
        // work it out from its level and spans.
        auto request = freshRequest(controller.get(), 32, &spans, 0);
        uint64_t available = 0;
        ASSERT_EQ(0, request->getAvailableSize(&available));
        request->setSize(available);
        ArrayList<PhysicalDevice*>* spareDrives = nullptr;
        ASSERT_EQ(0, request->getPdList(&spareDrives));
        // Drive 4 is the one fresh drive that is in neither span.
        spareDrives->add(model()->getPd(4));
        request->setHotSpareOption(option);
        std::vector<uint8_t> record;
        ASSERT_EQ(0, source()->fillWrCfgStructForFreshPds(request.get(), &record));
        VX_CONFIG_HEADER h;
        std::memcpy(&h, record.data(), sizeof(h));
        ASSERT_EQ(option, h.sparesCount);
        ASSERT_EQ(configRecordSize(ArrayLayout::Standard, 2, 1, option), record.size());
        if (option == 1) {
            VX_SPARE spare;
            std::memcpy(&spare, record.data() + configSpareOffset(ArrayLayout::Standard, 2, 1, 0), sizeof(spare));
            EXPECT_EQ(4, spare.deviceId);
            EXPECT_EQ(1, spare.seqNum);
            EXPECT_EQ(kSpareDedicated | kSpareRevertible, spare.spareType);
            // A single record names both new arrays, by the references they receive in this same
            // record.
            ASSERT_EQ(2, spare.arrayCount);
            EXPECT_EQ(0, spare.arrayRef[0]);
            EXPECT_EQ(1, spare.arrayRef[1]);
        }
        ASSERT_EQ(0, source()->commitConfig(request.get()));
        ASSERT_EQ(0, model()->refresh());
        RmCfg* cfg = nullptr;
        ASSERT_EQ(0, model()->getRmCfg(&cfg));
        ArrayList<Spare*>* dedicated = nullptr;
        // The second array is looked at on purpose: a spare tied to the first array alone would
        // not show up here. Without a spare the list may stay null, which counts as 0 below.
        cfg->getArrayList()->get(1)->getSpareList(&dedicated);
        EXPECT_EQ(option, dedicated != nullptr ? dedicated->getCount() : 0);
        // Each round needs a new simulated controller, as the drives are configured by now. SetUp
        // must follow, because the framework calls TearDown once more after the test body.
        TearDown();
        SetUp();
    }
}

// An SSD-cache VD over span lists, its level and policies from a template VD.
TEST_F(NewVd, CacheVdOverSpansFromATemplate) {
    struct Case {
        uint8_t prl;
        std::vector<std::vector<uint16_t>> spans;
        // Size 0 takes the whole drives. In the second case 200000 blocks over two spans of RAID 5
        // with two data drives each give 200000 / 2 / 2 = 50000 blocks per drive.
        uint64_t size, maxSize, blocks;
    };
    const Case cases[] = {
        {1, {{0, 1}, {2, 3}}, 0, 0, kCoerced},               // the whole drives
        {5, {{0, 1, 2}, {3, 4, 5}}, 200000, 400000, 50000},  // a requested size over the spans
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.prl));
        start(host(raidController(freshDrives(6))));
        ASSERT_EQ(0, model()->refresh());
        VirtualDisk* raw = nullptr;
        // The caller owns the VD that is returned, so it goes straight into a unique_ptr. It
        // supplies the level and the strip size, which the request parameters do not set here.
        ASSERT_EQ(0, source()->getEmptyVd(&raw, c.prl, 7, 0, 0, 0));
        std::unique_ptr<VirtualDisk> templateVd(raw);
        Spans spans(model(), c.spans);
        VdCreateParams params;
        params.size = c.size;
        params.maxSize = c.maxSize;
        params.sscdType = 1;
        // One entry per span, giving the usable size of its smallest drive; all the drives are
        // equal here.
        std::vector<uint64_t> minSizes(c.spans.size(), kCoerced);
        std::vector<uint8_t> record;
        ASSERT_EQ(0, source()->getMfiData()->fillWrConfigStructForSpan(templateVd.get(), &spans.outer, &params,
                                                                       minSizes, 0, &record));
        uint16_t n = static_cast<uint16_t>(c.spans.size());
        VX_LD_CONFIG ld;
        std::memcpy(&ld, record.data() + configLdOffset(ArrayLayout::Standard, n, 0), sizeof(ld));
        EXPECT_EQ(c.prl, ld.params.prl);
        EXPECT_EQ(n, ld.params.spanDepth);
        EXPECT_EQ(c.spans[0].size(), ld.params.numDrivesPerSpan);
        // The second span is checked because a fill that stopped after the first would leave zeros
        // here.
        EXPECT_EQ(c.blocks, ld.span[1].numBlocks);
        EXPECT_EQ(1, ld.span[1].arrayRef);
        EXPECT_EQ(1, ld.params.sscdType);
        // Filling the record already stores the chosen target id in the template VD, before
        // anything is sent.
        EXPECT_EQ(0, dynamic_cast<VdIdMfi*>(templateVd->getId())->getTargetId());
        // Takes no record: it builds its own from the same template, spans and parameters and
        // sends it.
        EXPECT_EQ(0, source()->getMfiData()->CreateSvd(templateVd.get(), &spans.outer, &params));
        TearDown();
        SetUp();
    }
}

// The source hands its SSD-cache request on: the controller keeps the VD, and a second add over
// the same drives comes back with the firmware's refusal, not a status of its own.
TEST_F(NewVd, CreateSvdThroughTheSourceReachesTheController) {
    start(host(raidController(freshDrives(4))));
    ASSERT_EQ(0, model()->refresh());
    VirtualDisk* raw = nullptr;
    ASSERT_EQ(0, source()->getEmptyVd(&raw, 1, 7, 0, 0, 0));
    std::unique_ptr<VirtualDisk> templateVd(raw);
    Spans spans(model(), {{0, 1}, {2, 3}});
    VdCreateParams params;
    params.sscdType = 1;
    ASSERT_EQ(0, source()->CreateSvd(templateVd.get(), &spans.outer, &params));
    EXPECT_EQ(0, dynamic_cast<VdIdMfi*>(templateVd->getId())->getTargetId());
    ASSERT_EQ(0, model()->refresh());
    uint8_t count = 0;
    ASSERT_EQ(0, source()->getVdCount(&count));
    EXPECT_EQ(1, count);

    // The refresh made new drive elements.
    Spans same(model(), {{0, 1}, {2, 3}});
    // A positive status is the firmware's answer, while the refusals made before sending are -1 in
    // these tests. The count of two adds confirms that the second request also got as far as the
    // controller.
    const int32_t again = source()->CreateSvd(templateVd.get(), &same.outer, &params);
    EXPECT_GT(again, 0);
    EXPECT_EQ(2u, countSent(VX_DCMD_CFG_ADD));
}

// A group with one RAID 5 VD on [0, 20000) and free space behind it.
json groupHost(int missing) {
    // With nothing missing the array has three online drives. Otherwise drive 2 does not exist at
    // all and the array is only told how many members it lacks, which leaves the RAID 5 group
    // degraded. Its reference is 3 at index 0, so mixing up the two shows in the tests.
    std::vector<json> drives = {drive(0, 0, "online"), drive(1, 1, "online")};
    std::vector<uint16_t> members = {0, 1};
    if (missing == 0) {
        drives.push_back(drive(2, 2, "online"));
        members.push_back(2);
    }
    return host(raidController(drives, {array(3, members, 98304, missing)}, {ld(0, 5, {span(3, 0, 20000)}, 3)}));
}

// A request on the first free extent of group 0, with the extents it was chosen from (they
// outlive the request, which points into them); no request when the group has no free extent.
struct FreeSpace {
    // Declared before request so that it is destroyed after it: members go in reverse order, and
    // the request points into these extents. The custom deleter is needed because the list holds
    // pointers to its entries.
    std::unique_ptr<ArrayList<ArraySpaceInfo*>, void (*)(ArrayList<ArraySpaceInfo*>*)> extents{nullptr, deleteExtents};
    std::unique_ptr<UnCfgdVdOnFreeSpOnPd> request;
    // Valid only when request is set, since otherwise the list may be null or empty.
    uint64_t start() const { return extents->get(0)->getStartBlock(); }
};

// Failures come back as a null request, not as a test failure, so each caller has to assert on it
// before going on.
FreeSpace freeSpaceRequest(RaidManager* model, Controller* controller, uint8_t level, uint64_t size) {
    FreeSpace f;
    RmCfg* cfg = nullptr;
    if (model->getRmCfg(&cfg) != 0) return f;
    DiskGroup* group = cfg->getDiskGroupList()->get(0);
    std::unique_ptr<UnCfgdVdOnFreeSpOnPd> request(UnCfgdVdOnFreeSpOnPd::create(controller, group));
    ArrayList<ArraySpaceInfo*>* extents = nullptr;
    if (!request || request->getFreeSpaceList(&extents) != 0) return f;
    // Ownership is taken before the count is checked, so an empty list is freed as well.
    f.extents.reset(extents);
    if (extents == nullptr || extents->getCount() == 0) return f;
    request->setRaidLevel(level);
    request->setStripeSizeExp(7);
    request->setSpaceInfo(extents->get(0));
    request->setSize(size);
    f.request = std::move(request);
    return f;
}

// The 39936 blocks over two data drives are 19968 on each, exactly 156 strips of 128, so no
// rounding is involved. The new VD starts at 20000, right behind the existing one, and gets target
// id 1 because 0 is in use.
TEST_F(NewVd, FreeSpaceOfAnOptimalGroupRepeatsTheArrayFromTheModel) {
    start(groupHost(0));
    ASSERT_EQ(0, model()->refresh());
    FreeSpace space = freeSpaceRequest(model(), controller.get(), 5, 39936);
    ASSERT_NE(nullptr, space.request);
    EXPECT_EQ(20000u, space.start());

    std::vector<uint8_t> record;
    ASSERT_EQ(0, source()->fillWrCfgStructForFreeSpOnPds(space.request.get(), &record));
    EXPECT_EQ(image(ArrayLayout::Standard, {{{3, {0, 1, 2}}}, 98304, 1, 5, 3, 3, 20000, 19968}), record);

    ASSERT_EQ(0, source()->commitConfig(space.request.get()));
    ASSERT_EQ(0, model()->refresh());
    RmCfg* cfg = nullptr;
    ASSERT_EQ(0, model()->getRmCfg(&cfg));
    ASSERT_EQ(2, cfg->getVdList()->getCount());
    // The new VD shares the existing array; the repeated array record must not create a second
    // one.
    EXPECT_EQ(1, cfg->getArrayList()->getCount());
    uint64_t start = 0;
    cfg->getVdList()->get(1)->getStartBlock(&start);
    EXPECT_EQ(20000u, start);
}

// The model has no drive element for the absent member, so the array cannot be rebuilt from its
// drives. The whole array record must equal the controller's own, including the third position
// with its missing-device id.
TEST_F(NewVd, FreeSpaceOfADegradedGroupCopiesTheControllersArrayRecord) {
    start(groupHost(1));
    ASSERT_EQ(0, model()->refresh());
    FreeSpace space = freeSpaceRequest(model(), controller.get(), 5, 39936);
    ASSERT_NE(nullptr, space.request);

    std::vector<uint8_t> record;
    ASSERT_EQ(0, source()->fillWrCfgStructForFreeSpOnPds(space.request.get(), &record));
    void* raw = nullptr;
    ASSERT_EQ(0, source()->getVxCfgData(&raw));
    CfgRecord* current = static_cast<CfgRecord*>(raw);
    // Looks up by reference and returns the index: reference 3 sits at index 0, which is the index
    // used for the comparison.
    ASSERT_EQ(0, current->findArray(3));
    EXPECT_EQ(0, std::memcmp(current->arrayRecord(0), record.data() + configArrayOffset(ArrayLayout::Standard, 0),
                             arrayRecordSize(ArrayLayout::Standard)));
    EXPECT_EQ(kMissingDeviceId, readConfigArray(record.data(), ArrayLayout::Standard, 0).pd[2].deviceId);

    ASSERT_EQ(0, source()->commitConfig(space.request.get()));
    ASSERT_EQ(0, model()->refresh());
    RmCfg* cfg = nullptr;
    ASSERT_EQ(0, model()->getRmCfg(&cfg));
    EXPECT_EQ(2, cfg->getVdList()->getCount());
}

// The request itself can be built; it is the fill that refuses level 17. On free space that prl is
// reached by asking for level 32 on a controller with uneven-span support.
TEST_F(NewVd, RaidOneEOnFreeSpaceIsRefused) {
    start(groupHost(0));
    ASSERT_EQ(0, model()->refresh());
    FreeSpace space = freeSpaceRequest(model(), controller.get(), 17, 40000);
    ASSERT_NE(nullptr, space.request);
    std::vector<uint8_t> record;
    EXPECT_EQ(-1, source()->fillWrCfgStructForFreeSpOnPds(space.request.get(), &record));
}

// A RAID 10 VD on the free space of a spanned group (one RAID 10 VD on the start of every
// array). With enhanced RAID 1E support (uneven spans) it is RAID 1E over the T drives with
// 2R / T blocks to the nearest strip, and 0 drives per span when the second array's count differs
// from the first's; without it RAID 1 with 2P / n blocks, P = R / arrays.
struct SpannedCase {
    const char* name;
    std::vector<uint16_t> arrayDrives;  // drives of each array
    bool uneven;
    // The start in the table is a placeholder that the test overwrites; all the other values are
    // compared as they stand.
    Expected expected;
};

class SpannedFreeSpace : public SimSource, public testing::WithParamInterface<SpannedCase> {};

TEST_P(SpannedFreeSpace, Raid10RecordFollowsTheSupportAndTheArrays) {
    const SpannedCase& c = GetParam();
    std::vector<json> drives, arrays, spans;
    uint16_t next = 0;
    for (uint16_t ref = 0; ref < c.arrayDrives.size(); ++ref) {
        std::vector<uint16_t> members;
        // The ids run on across the arrays, so {2, 2, 3} gives 0 1, 2 3 and 4 5 6, as the expected
        // records list them.
        for (uint16_t k = 0; k < c.arrayDrives[ref]; ++k, ++next) {
            drives.push_back(drive(next, static_cast<uint8_t>(next), "online"));
            members.push_back(next);
        }
        arrays.push_back(array(ref, members, 98304));
        spans.push_back(span(ref, 0, 20000));
    }
    json ctrl = raidController(drives, arrays, {ld(0, 1, spans)});
    if (c.uneven) ctrl["profile"]["capabilities"] = {"supportUnevenSpan"};
    start(host(ctrl));
    ASSERT_EQ(0, model()->refresh());
    // 40100 is not a whole number of strips, which makes the rounding visible. Without uneven-span
    // support nothing is rounded to strips: three arrays give 40100 / 3 = 13366 after the division
    // drops the rest, and 2 * 13366 / 2 is 13366 again.
    FreeSpace space = freeSpaceRequest(model(), controller.get(), 32, 40100);
    ASSERT_NE(nullptr, space.request);
    std::vector<uint8_t> record;
    ASSERT_EQ(0, source()->fillWrCfgStructForFreeSpOnPds(space.request.get(), &record));
    // The spans start where the model puts the group's free extent.
    Expected expected = c.expected;
    expected.start = space.start();
    EXPECT_EQ(image(ArrayLayout::Standard, expected), record);
}

// R = 40100 blocks, strips of 128: 2R / 4 = 20050 (82 over a strip: up), 2R / 7 = 11457 (65
// over: up), 2R / 5 = 16040 (40 over: down).
INSTANTIATE_TEST_SUITE_P(
    Spanned, SpannedFreeSpace,
    testing::Values(
        SpannedCase{"twoPairsUneven", {2, 2}, true, {{{0, {0, 1}}, {1, {2, 3}}}, 98304, 1, 17, 0, 2, 0, 20096}},
        SpannedCase{"twoPairs", {2, 2}, false, {{{0, {0, 1}}, {1, {2, 3}}}, 98304, 1, 1, 0, 2, 0, 20050}},
        // Only the second array is compared with the first: a larger third keeps D drives per span.
        SpannedCase{"largerThirdUneven",
                    {2, 2, 3},
                    true,
                    {{{0, {0, 1}}, {1, {2, 3}}, {2, {4, 5, 6}}}, 98304, 1, 17, 0, 2, 0, 11520}},
        SpannedCase{"largerSecondUneven", {2, 3}, true, {{{0, {0, 1}}, {1, {2, 3, 4}}}, 98304, 1, 17, 0, 0, 0, 16000}},
        SpannedCase{"largerThird",
                    {2, 2, 3},
                    false,
                    {{{0, {0, 1}}, {1, {2, 3}}, {2, {4, 5, 6}}}, 98304, 1, 1, 0, 2, 0, 13366}}),
    [](const testing::TestParamInfo<SpannedCase>& info) { return std::string(info.param.name); });

// A VD on drives given by enclosure and slot: the level's blocks per drive to whole strips.
TEST_F(NewVd, AddVdOnDrivesByEnclosureAndSlot) {
    // Unlike requests on fresh drives, this path rounds down to whole strips. RAID 1 on two drives
    // keeps all 3000 blocks per drive, cut to 23 strips or 2944; on four drives it is 1500, cut to
    // 11 strips or 1408. Level 32 is refused, as a plain list of drives carries no spans.
    struct Case {
        uint8_t level;
        std::vector<uint8_t> slots;
        uint64_t size;
        int32_t status;
        uint8_t prl, rlq;
        uint64_t blocks;
    };
    const Case cases[] = {
        {5, {0, 1, 2, 3}, 3000, 0, 5, 3, 896},  // 1000 per drive, down to 7 strips of 128
        {1, {0, 1, 2, 3}, 3000, 0, 17, 0, 1408}, {1, {0, 1}, 3000, 0, 1, 0, 2944}, {0, {0, 1}, 3000, 0, 0, 0, 1408},
        {6, {0, 1, 2, 3}, 3000, 0, 6, 3, 1408},  {5, {0}, 3000, -1, 0, 0, 0},      {6, {0, 1}, 3000, -1, 0, 0, 0},
        {32, {0, 1, 2, 3}, 3000, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.level) << " on " << c.slots.size());
        start(host(raidController(freshDrives(4))));
        ASSERT_EQ(0, model()->refresh());
        std::vector<std::unique_ptr<EnclSlotId>> at;
        ArrayList<EnclSlotId*> drives(4);
        for (uint8_t slot : c.slots) {
            // The list holds bare pointers, so the vector beside it owns the ids until the round
            // is over.
            at.emplace_back(new EnclSlotId(252, slot));
            drives.add(at.back().get());
        }
        VdCreateParams params;
        params.raidLevel = c.level;
        params.size = c.size;
        params.drives = &drives;
        std::vector<uint8_t> record;
        ASSERT_EQ(c.status, source()->getMfiData()->fillWrConfigStruct(&params, 0, &record));
        if (c.status == 0) {
            VX_LD_CONFIG ld;
            std::memcpy(&ld, record.data() + configLdOffset(ArrayLayout::Standard, 1, 0), sizeof(ld));
            EXPECT_EQ(c.prl, ld.params.prl);
            EXPECT_EQ(c.rlq, ld.params.rlq);
            EXPECT_EQ(c.slots.size(), ld.params.numDrivesPerSpan);
            EXPECT_EQ(c.blocks, ld.span[0].numBlocks);
            // Builds and sends its own record from the parameters, and leaves the id of the new VD
            // in them for the caller to delete.
            EXPECT_EQ(0, source()->addVd(&params));
            EXPECT_EQ(0, dynamic_cast<VdIdMfi*>(params.vdId)->getTargetId());
        }
        delete params.vdId;
        TearDown();
        SetUp();
    }
}

TEST_F(NewVd, AddVdOnAConfiguredArrayNamesItsReference) {
    // The only array carries reference 2 (its index is 0); LD 0 uses its first 20000 blocks.
    start(host(raidController({drive(0, 0, "online"), drive(1, 1, "online")}, {array(2, {0, 1}, 98304)},
                              {ld(0, 1, {span(2, 0, 20000)})})));
    ASSERT_EQ(0, model()->refresh());
    EnclSlotId first(252, 0), second(252, 1);
    ArrayList<EnclSlotId*> drives(2);
    drives.add(&first);
    drives.add(&second);
    VdCreateParams params;
    params.raidLevel = 1;
    params.size = 10240;
    // Behind the 20000 blocks in use and on a strip boundary (160 strips of 128). With 80 strips
    // of size the VD ends at block 30720, well inside the array.
    params.startBlock = 20480;
    params.drives = &drives;
    std::vector<uint8_t> record;
    ASSERT_EQ(0, source()->getMfiData()->fillWrConfigStruct(&params, 0, &record));
    ConfigArray a = readConfigArray(record.data(), ArrayLayout::Standard, 0);
    // The drives already belong to an array, so the record must name that array by its reference.
    // Its index, 0, would point to an array that does not exist.
    EXPECT_EQ(2, a.arrayRef);
    EXPECT_EQ(98304u, a.size);
    EXPECT_EQ(kPdOnline, a.pd[0].fwState);
    EXPECT_EQ(kPdOnline, a.pd[1].fwState);
    EXPECT_EQ(0, source()->addVd(&params));
    EXPECT_EQ(1, dynamic_cast<VdIdMfi*>(params.vdId)->getTargetId());
    delete params.vdId;
    ASSERT_EQ(0, model()->refresh());
    uint8_t count = 0;
    ASSERT_EQ(0, source()->getVdCount(&count));
    EXPECT_EQ(2, count);
}

// Drives 0 and 300 spun down; drive 0 answers "not ready" once.
json spinUpHost(bool required) {
    json d0 = drive(0, 0);
    d0["powerState"] = 1;
    d0["spinUpStatus"] = 85;
    // The id 300 does not fit in 8 bits, so a request that cut ids to one byte would address
    // another drive.
    json d1 = drive(300, 1);
    d1["powerState"] = 1;
    json c = raidController({d0, d1, drive(2, 2)});
    if (required) c["profile"]["capabilities"] = {"pdSetPowerStateForCfg"};
    return host(c);
}

TEST_F(NewVd, SpinUpOnceAndResendAfterAFailure) {
    start(spinUpHost(true));
    ASSERT_EQ(0, model()->refresh());
    Spans spans(model(), {{0, 300, 2}});
    uint32_t firmwareCount = 0, collected = 0;
    // The firmware's status is passed on as it is. Two of the three drives are collected, as drive
    // 2 has no spun-down state set.
    EXPECT_EQ(85, source()->SpinUpPds(&spans.outer, &firmwareCount, &collected));
    EXPECT_EQ(2u, collected);
    EXPECT_EQ(1u, countSent(VX_DCMD_PD_SPIN_UP));
    // Each request is followed by the 5-second pause, a failed one too.
    EXPECT_EQ((std::vector<uint32_t>{5000}), platformSleeps());

    // The same drives again, without collecting them anew.
    clearTrace();
    // Set back so that the 0 expected below cannot be confused with the 2 left by the first call.
    collected = 0;
    EXPECT_EQ(0, source()->SpinUpPds(&spans.outer, &firmwareCount, &collected));
    EXPECT_EQ(0u, collected);
    EXPECT_EQ(2u, firmwareCount);
    EXPECT_EQ((std::vector<uint32_t>{VX_DCMD_PD_SPIN_UP}), sent());
    // The list of pauses is not emptied by clearTrace, so it holds the pauses of both calls.
    EXPECT_EQ((std::vector<uint32_t>{5000, 5000}), platformSleeps());

    // Both drives, the one beyond 8 bits included, run at full power now.
    ASSERT_EQ(0, model()->refresh());
    Spans again(model(), {{0, 300, 2}});
    clearTrace();
    EXPECT_EQ(0, source()->SpinUpPds(&again.outer, &firmwareCount, &collected));
    EXPECT_EQ(0u, countSent(VX_DCMD_PD_SPIN_UP));
    // Still the two earlier pauses: without a request there is nothing to wait for.
    EXPECT_EQ(2u, platformSleeps().size());
}

// Both drives are spun down here as well, so the absent capability is the only reason why no
// command is sent; the call still reports success.
TEST_F(NewVd, NoSpinUpWhenTheControllerDoesNotAskForIt) {
    start(spinUpHost(false));
    ASSERT_EQ(0, model()->refresh());
    Spans spans(model(), {{0, 300}});
    uint32_t firmwareCount = 0, collected = 0;
    EXPECT_EQ(0, source()->SpinUpPds(&spans.outer, &firmwareCount, &collected));
    EXPECT_EQ(0u, countSent(VX_DCMD_PD_SPIN_UP));
}

}  // namespace
}  // namespace simsrc
