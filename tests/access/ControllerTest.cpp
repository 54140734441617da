// Controller tree, type lists, execute's provider choice, detect registries and the factory.
#include <gtest/gtest.h>

#include <vector>

#include "access/CddpData.h"
#include "access/ControllerDetectMethodList.h"
#include "access/ControllerFactory.h"
#include "access/DataProvider.h"
#include "access/DcmdMfiDpParams.h"
#include "access/ITSasHwrController.h"
#include "access/QenSasHwrController.h"
#include "access/QxCtrlId.h"
#include "access/QxItController.h"
#include "access/QxItCtrlId.h"
#include "firmware/DcmdOpcodes.h"

namespace {

// These tests pin how a controller describes itself and routes commands. The helper copies a type
// list into a vector through getCount and get, so a whole list can be compared at once.
// Controllers are built over ids that live on the test's stack and keep a pointer to them, so an
// id must outlive its controller. Command tests pass a params object to execute, which attaches
// the id and then asks the providers in the order they were added. The later tests cover the
// detect registry and the factory on their own, where 255 stands for no claim.
std::vector<uint16_t> codes(const ControllerTypeList& list) {
    std::vector<uint16_t> v;
    for (uint16_t i = 0; i < list.getCount(); ++i) v.push_back(list.get(i));
    return v;
}

// A list keeps duplicates: ITSasHwrController expects 15 at index 2, inherited with the
// QxItController codes 0, 1, 15, and again at the end.
TEST(ControllerTree, TypeListsFollowTheConstructionOrder) {
    QxCtrlId id(5);
    QenSasHwrController raid(&id);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 4, 2, 5, 10, 11, 7}), codes(raid.getTypeList()));
    QxItCtrlId itId(1, 0, 0, 0, 0, 1);
    QxItController it(&itId);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 15}), codes(it.getTypeList()));
    ITSasHwrController itSas(&itId);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 15, 2, 5, 10, 11, 15}), codes(itSas.getTypeList()));
}

// One object is read through four base references, so a base that kept its own type code or failed
// to override would answer something other than 7.
TEST(ControllerTree, EveryViewAnswersTheMostDerivedClass) {
    QxCtrlId id(5);
    QenSasHwrController raid(&id);
    Controller& asController = raid;
    SasController& asSas = raid;
    HwrController& asHwr = raid;
    QenController& asQen = raid;
    EXPECT_EQ(7, asController.getTypeCode());
    EXPECT_EQ(7, asSas.getTypeCode());
    EXPECT_EQ(7, asHwr.getTypeCode());
    EXPECT_EQ(7, asQen.getTypeCode());
    EXPECT_STREQ("QEN Sas Controller", asController.getName());
    EXPECT_EQ("QEN", asController.getVendorName());
    EXPECT_EQ(0, asController.getBaseIndex());
    EXPECT_EQ(&id, asController.getControllerId());
    // The id was built with 5 and still answers index 255 and type 0, so its constructor argument
    // is not its index.
    EXPECT_EQ(255, id.getIndex());
    EXPECT_EQ(0u, id.getType());
}

TEST(ControllerTree, MatchTypeListFindsTheLastOwnCode) {
    QxCtrlId id(5);
    QenSasHwrController raid(&id);
    struct Case {
        std::vector<uint16_t> given;
        // The controller's own list is 0, 1, 4, 2, 5, 10, 11, 7. Given 10 and 11 both match and
        // the later, 11, is the answer; given only 3, or nothing, it is 255.
        uint16_t expected;
    } cases[] = {{{2, 7}, 7}, {{10, 11}, 11}, {{3}, 255}, {{}, 255}};
    for (const Case& c : cases) {
        ControllerTypeList list(32);
        for (uint16_t code : c.given) list.add(code);
        EXPECT_EQ(c.expected, raid.matchTypeList(list));
    }
    QxItCtrlId itId(1, 0, 0, 0, 0, 1);
    QxItController it(&itId);
    ControllerTypeList list(4);
    list.add(15);
    // Code 15 is in this controller's own list, yet the expected answer is 0, neither 15 nor the
    // 255 that means no match.
    EXPECT_EQ(0, it.matchTypeList(list));
}

TEST(ControllerTypeList, ThirtyThirdCodeIsIgnoredAndOutOfRangeAnswers255) {
    ControllerTypeList list(32);
    EXPECT_EQ(255, list.get(0));
    // The loop offers 0 to 32, one more than the 32 the list was built for. The last is dropped
    // without an error, so index 31 holds 31 and index 32 answers 255.
    for (uint16_t i = 0; i < 33; ++i) list.add(i);
    EXPECT_EQ(32, list.getCount());
    EXPECT_EQ(31, list.get(31));
    EXPECT_EQ(255, list.get(32));
}

// Accepts a single kind, gives a fixed answer and notes the id found in the params at the moment
// of the call. That note is what proves execute attaches the id before it calls a provider, not
// after.
class RecordingProvider : public DataProvider {
public:
    RecordingProvider(uint8_t kind, int32_t answer) : kind(kind), answer(answer) {}
    int32_t process(DpParams& params) override {
        seen = params.getControllerId();
        ++calls;
        return answer;
    }
    bool canHandle(uint8_t k) override { return k == kind; }
    uint8_t kind;
    int32_t answer;
    ControllerId* seen = nullptr;
    int calls = 0;
};

class LibraryPacketParams : public DpParams {
public:
    LibraryPacketParams() : DpParams(nullptr) {}
    uint8_t getKind() const override { return kLibPacket; }
};

TEST(ControllerExecute, FirstAcceptingProviderAnswersAndTheIdIsAttachedFirst) {
    QxCtrlId id(3);
    QenSasHwrController raid(&id);
    uint8_t buffer[24];
    DcmdMfiDpParams dcmd(VX_DCMD_CTRL_OEM_INFO_GET, 0, 0, 0, buffer);
    EXPECT_EQ(-1, raid.execute(dcmd));  // no provider
    // The id is attached even when nobody can answer the command.
    EXPECT_EQ(&id, dcmd.getControllerId());

    RecordingProvider scsiOnly(DpParams::kDcdb, 9), dcmdFirst(DpParams::kDcmd, 4), dcmdSecond(DpParams::kDcmd, 5);
    raid.addDataProvider(&scsiOnly);
    raid.addDataProvider(&dcmdFirst);
    raid.addDataProvider(&dcmdSecond);
    EXPECT_EQ(4, raid.execute(dcmd));
    EXPECT_EQ(1, dcmdFirst.calls);
    // Neither counter can go below 0, so a sum of 0 means that neither provider was called: one
    // refuses the kind, the other stands behind the first that accepts.
    EXPECT_EQ(0, dcmdSecond.calls + scsiOnly.calls);
    EXPECT_EQ(&id, dcmdFirst.seen);

    LibraryPacketParams packet;
    // The providers accept only kDcdb and kDcmd, so this kind falls through to the same -1 as an
    // empty provider list.
    EXPECT_EQ(-1, raid.execute(packet));
}

// No provider is added here, so the commands go unanswered and the count depends on what is asked,
// not on the result.
TEST(ControllerExecute, OnlyCommandsThatMayChangeTheControllerAreCounted) {
    QxCtrlId id(3);
    QenSasHwrController raid(&id);
    uint8_t buffer[4104] = {};
    for (uint32_t read : {VX_DCMD_CTRL_GET_INFO, VX_DCMD_CTRL_OEM_INFO_GET, VX_DCMD_PD_GET_LIST, VX_DCMD_PD_GET_INFO,
                          VX_DCMD_LD_GET_LIST, VX_DCMD_CFG_READ}) {
        DcmdMfiDpParams dcmd(read, 0, 0, 0, buffer);
        raid.execute(dcmd);
    }
    EXPECT_EQ(0u, raid.getChangeCount());
    // Writes, commands without data and reads of unknown effect, answered or not.
    for (uint32_t other : {VX_DCMD_LD_DELETE, VX_DCMD_CFG_ADD, VX_DCMD_CTRL_DIAG_START, VX_DCMD_CFG_FOREIGN_SCAN}) {
        DcmdMfiDpParams dcmd(other, 0, 0, 0, buffer);
        raid.execute(dcmd);
    }
    EXPECT_EQ(4u, raid.getChangeCount());
    LibraryPacketParams packet;
    raid.execute(packet);
    // The count is a running total: four from the loop above and one for the packet, whose effect
    // cannot be told from an opcode.
    EXPECT_EQ(5u, raid.getChangeCount());
}

TEST(ControllerExecute, TtyReadIsRefusedOnlyForIdType1) {
    RecordingProvider provider(DpParams::kDcmd, 0);
    uint8_t buffer[1024];
    DcmdMfiDpParams tty(VX_DCMD_CTRL_TTY_READ, 0, 0, 0, buffer);
    QxCtrlId id(3);
    QenSasHwrController raid(&id);
    raid.addDataProvider(&provider);
    EXPECT_EQ(0, raid.execute(tty));
    EXPECT_EQ(1, provider.calls);
    // The controller holds a pointer to the id, so the new type counts from the next execute. The
    // refusal answers 2 before any provider is asked, which is why calls stays at 1.
    id.setType(1);
    EXPECT_EQ(2, raid.execute(tty));
    EXPECT_EQ(1, provider.calls);
    EXPECT_EQ(&id, tty.getControllerId());
}

TEST(ControllerPciInfo, NullIdCopiesTheStoredRecordWithoutACommand) {
    QenSasHwrController raid(nullptr);
    uint8_t out[112];
    // The filler differs from the expected zeros, so a copy shorter than 112 bytes would leave
    // 0xEE behind and fail.
    std::memset(out, 0xEE, sizeof(out));
    EXPECT_EQ(0, raid.getPciInfo(out));
    for (uint8_t b : out) EXPECT_EQ(0, b);
}

uint16_t answer255(CddpData*) { return 255; }
uint16_t answer9(CddpData*) { return 9; }
uint16_t answer3(CddpData*) { return 3; }

TEST(ControllerDetectMethodList, FirstClaimWinsAndThe33rdMethodIsDropped) {
    ControllerDetectMethodList list;
    CddpData data(1, 2, 3, 4);
    EXPECT_EQ(255, list.detect(&data));
    list.add(bindFunction<DetectMethod>(&answer255));
    list.add(bindFunction<DetectMethod>(&answer9));
    list.add(bindFunction<DetectMethod>(&answer3));
    // The method answering 255 is passed over, the one answering 9 claims the data, and the one
    // answering 3 is not reached.
    EXPECT_EQ(9, list.detect(&data));
    // This offers 37 more methods to the 3 already there, 40 in all, of which 32 are kept.
    for (int i = 3; i < 40; ++i) list.add(bindFunction<DetectMethod>(&answer255));
    EXPECT_EQ(32, list.getCount());
    EXPECT_EQ(6, list.getMethod(32)(&data));  // the default method
}

TEST(ControllerFactory, CreatesBySlotAndRefusesEmptyOrOutOfRangeCodes) {
    ControllerFactory* factory = ControllerFactory::getInstance();
    QxCtrlId id(1);
    EXPECT_EQ(nullptr, factory->create(32, &id));
    // Slot 3 is within range but has no creator, while 32 is the first code out of range; both
    // give null.
    EXPECT_EQ(nullptr, factory->create(3, &id));
    factory->setCreator(7, bindFunction<ControllerCreator>(&QenSasHwrController::create));
    Controller* c = factory->create(7, &id);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(7, c->getTypeCode());
    c->release();
}

}  // namespace
