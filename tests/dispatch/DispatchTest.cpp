/*
 * Runs command wrappers through process() with the console captured, and checks both the returned
 * code and the printed text. A wrapper looks up a processor by the command's verb and processor
 * id, so the fixture registers the processors once for the suite and resets the output settings
 * before each test. The registries, the output format and the counters below are shared by the
 * whole process, which is why tests set what they depend on before they run a wrapper. The wrapper
 * types, their factory, the help word check and the version text helpers are tested directly,
 * without that fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "access/Controller.h"
#include "access/QxCtrlId.h"
#include "app/CmdToolManager.h"
#include "app/ProcessorBindings.h"
#include "command/CmdObject.h"
#include "command/TokenIds.h"
#include "dispatch/AppVersionCp.h"
#include "dispatch/CpController.h"
#include "dispatch/CpControllerFactory.h"
#include "dispatch/CpFactory.h"
#include "dispatch/CpSubFactory.h"
#include "dispatch/ProcessorRegistrations.h"
#include "dispatch/QenSasHwrCpController.h"
#include "dispatch/VWCliRootCp.h"
#include "dispatch/VersionInfo.h"
#include "output/CtPrint.h"
#include "output/OutputFlags.h"
#include "output/OutputSink.h"

namespace {

// Raised by each CountedCmd destructor, so a test that reads it has to set it to 0 first.
int commandsDeleted = 0;
// A new-syntax command whose deletion can be observed. The verb selects the creator in the first
// lookup and the processor id the one in the second.
struct CountedCmd : CmdObject {
    CountedCmd(uint16_t verb, uint16_t processorId) {
        setTokenId(verb);
        setSubTokenId(processorId);
        setNewSyntax(1);
    }
    ~CountedCmd() override { ++commandsDeleted; }
};

// Processor ids no registration of the program uses.
const uint16_t kReturnsCodeId = 254;
// Must stay unregistered: the suite setup binds 254 and leaves this id without a creator.
const uint16_t kNoCreatorId = 253;
// Read when process() runs, not when the processor is created, so a test may set it at any point
// before run().
int processorResult = 0;
// Ignores the type it is asked for, so it is created for a wrapper without a controller as well as
// for a RAID wrapper.
struct FixedResultCp : VWCliRootCp {
    int process(CpController*, CmdObject*) override { return processorResult; }
    static CommandProcessor* createCp(uint16_t) { return new FixedResultCp(); }
};

// Takes the wrapper by reference and leaves its lifetime to the caller. Text printed before the
// call or by the wrapper's destructor is not part of the returned string.
std::string run(CpController& wrapper, int* result) {
    testing::internal::CaptureStdout();
    *result = wrapper.process();
    return testing::internal::GetCapturedStdout();
}

// Needed by the tests that go through the registries; the tests declared with plain TEST do
// without these registrations.
class Dispatch : public ::testing::Test {
protected:
    // googletest calls this once before the first test of the suite. The registrations land in
    // singletons and stay there for all its tests.
    static void SetUpTestSuite() {
        installProcessorBindings();
        initOutput();
        CtPrint::getInstance()->setPrintFlags(CtPrint::kConsole);
        registerAppVersionProcessor();
        registerRaidFamilyProcessors();
        CpSubFactory::getInstance()->registerCreator(kReturnsCodeId, bindFunction<CpCreator>(&FixedResultCp::createCp));
    }
    // These settings outlive a test. The failed-check test switches to JSON, and without this
    // reset a later test searching for "Status = Failure" would not find the text form.
    void SetUp() override {
        setGlobalOutputFormat(kOutputText);
        setLogOpenFailed(false);
        setDriveFull(false);
    }
};

}  // namespace

// Each reference is a different base of the same object, and all must reach the same getType(). A
// base that missed the override could answer 0, as the plain wrapper does.
TEST(Wrappers, EveryViewOfARaidWrapperAnswersSeven) {
    QenSasHwrCpController w(nullptr, nullptr);
    EXPECT_EQ(static_cast<CpController&>(w).getType(), 7);
    EXPECT_EQ(static_cast<OemCpController&>(w).getType(), 7);
    EXPECT_EQ(static_cast<QenCpController&>(w).getType(), 7);
    EXPECT_EQ(static_cast<ProtocolCpController&>(w).getType(), 7);
    EXPECT_EQ(static_cast<SasCpController&>(w).getType(), 7);
    EXPECT_EQ(static_cast<RAIDCpController&>(w).getType(), 7);
    EXPECT_EQ(static_cast<HwrCpController&>(w).getType(), 7);
    CpController plain(nullptr, nullptr);
    EXPECT_EQ(plain.getType(), 0);
    EXPECT_TRUE(plain.isDone());
}

// The second registration call is deliberate: repeating it must leave type 7 working. Types 3 and
// 32 have no wrapper and yield null, not a plain one, so callers of the factory have to check the
// result.
TEST(Wrappers, FactoryMakesRegisteredTypesOnlyAndRegistersOnce) {
    registerControllerWrappers();
    registerControllerWrappers();
    CpControllerFactory* f = CpControllerFactory::getInstance();
    CpController* w = f->createForType(7, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getType(), 7);
    // The factory hands over ownership, so the caller deletes the wrapper.
    delete w;
    EXPECT_EQ(f->createForType(3, nullptr, nullptr), nullptr);
    EXPECT_EQ(f->createForType(32, nullptr, nullptr), nullptr);
}

// The wrapper owns its command from construction on, even if process() is never called. That is
// why the tests pass a fresh command and never delete it.
TEST(Wrappers, DeletingAWrapperThatNeverRanDeletesItsCommand) {
    commandsDeleted = 0;
    delete new CpController(nullptr, new CountedCmd(TOKEN_SHOW, kNoCreatorId));
    EXPECT_EQ(commandsDeleted, 1);
}

// Here the verb itself has no creator, so nothing can build a status block: the whole output is
// one line. The -1 comes back unchanged, unlike a processor's -1, which becomes 255.
TEST_F(Dispatch, AVerbWithoutCreatorPrintsUnsupportedWithoutStatusObject) {
    CpController w(nullptr, new CountedCmd(TOKEN_LUNRESET, kNoCreatorId));
    int result = 0;
    std::string out = run(w, &result);
    EXPECT_EQ(out, "Un-supported command\n");
    EXPECT_EQ(result, -1);
}

// The verb is known and the processor id is not, so a full status block is printed. The wrapper
// has no controller, and the block must then leave out the Controller line.
TEST_F(Dispatch, AProcessorIdWithoutCreatorAnswersUnsupportedAndFails) {
    for (uint16_t verb : {uint16_t(TOKEN_SHOW), uint16_t(TOKEN_EXPORT)}) {
        CpController w(nullptr, new CountedCmd(verb, kNoCreatorId));
        int result = 0;
        std::string out = run(w, &result);
        EXPECT_NE(out.find("Status = Failure\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Description = Un-supported command\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("Controller ="), std::string::npos) << out;
        EXPECT_NE(result, 0);
    }
}

// Zero and positive codes are returned as they are, while -9 and -1 both become 255. The status
// text follows the same split: 0 is Success, everything else in the table is Failure.
TEST_F(Dispatch, ProcessorResultsPassThroughAndNegativesBecome255) {
    struct Case {
        int processor;
        int expected;
        const char* status;
    };
    for (const Case& c :
         {Case{0, 0, "Success"}, Case{4, 4, "Failure"}, Case{-9, 255, "Failure"}, Case{-1, 255, "Failure"}}) {
        processorResult = c.processor;
        CpController w(nullptr, new CountedCmd(TOKEN_SHOW, kReturnsCodeId));
        int result = 0;
        std::string out = run(w, &result);
        EXPECT_EQ(result, c.expected) << c.processor;
        EXPECT_NE(out.find(std::string("Status = ") + c.status + "\n"), std::string::npos) << out;
    }
}

// All three verbs carry processor id 0 and are answered by the verb lookup alone. The banner is
// printed bare, so no Command Status may appear around it.
TEST_F(Dispatch, VersionVerbAndHelpWordsPrintTheBannerThroughAppVersion) {
    for (uint16_t verb : {uint16_t(TOKEN_APPVERSION), uint16_t(TOKEN_HELP), uint16_t(TOKEN_Q_MARK)}) {
        CpController w(nullptr, new CountedCmd(verb, 0));
        int result = -5;
        std::string out = run(w, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(out.rfind("\n      RavCli ", 0), 0u) << out;
        EXPECT_NE(out.find(" Ver 007.1705.0000.0000 Mar 31, 2021\n\n    "), std::string::npos) << out;
        EXPECT_NE(out.find("2021"), std::string::npos);
        EXPECT_EQ(out.find("Command Status"), std::string::npos);
    }
}

// Reporting does not change the return value, which is 0 for every argument. "-abcd" loses its
// dash and is printed in capitals. "default" is accepted despite its seven letters, and null and
// empty text print nothing.
TEST(AppVersion, HelpWordArgumentsLongerThanThreeLettersAreReported) {
    initOutput();
    CtPrint::getInstance()->setPrintFlags(CtPrint::kConsole);
    struct Case {
        const char* argument;
        const char* printed;
    };
    const Case cases[] = {
        {"-abcd", "Invalid input at or near token     ABCD\nUse -help to know command name\n"},
        {"default", ""},
        {"-a1", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(AppVersionCp::checkHelpArgument(c.argument), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << (c.argument ? c.argument : "null");
    }
    // An argument beyond the 52-byte work buffer is cut, not overrun.
    std::string longWord(80, 'q');
    // 52 bytes hold 51 characters and the terminating zero, so 80 letters come out as 51 capitals.
    testing::internal::CaptureStdout();
    AppVersionCp::checkHelpArgument(longWord.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("token     " + std::string(51, 'Q') + "\n"), std::string::npos) << out;
}

// Parts compare as numbers: 10 is greater than 9, although the text "5.10" sorts before "5.9". If
// one text runs out first, as "5.1" against "5.1.2", the shorter one is lower.
TEST(VersionText, DottedTextsCompareNumberByNumber) {
    EXPECT_GT(compareVersionText("5.10", "5.9"), 0);
    EXPECT_LT(compareVersionText("5.9", "5.10"), 0);
    EXPECT_EQ(compareVersionText("5.1", "5.1.2"), -1);
    EXPECT_EQ(compareVersionText("5.1.2", "5.1"), 1);
    EXPECT_EQ(compareVersionText("7.26.0", "7.26.0"), 0);
    // Exactly fits "0.0.0": five characters and the terminating zero.
    char buffer[6];
    copyDefaultVersion(buffer);
    EXPECT_STREQ(buffer, "0.0.0");
    EXPECT_STREQ(getProgramName(false), "ravcli");
    EXPECT_STREQ(getProgramName(true), "RavCli");
}

namespace {

// A RAID-family controller without data providers: every firmware command fails with -1.
struct NoProviderController : Controller {
    // The base is constructed before the member id, so at that moment it receives just the
    // address. The 3 is the number expected in the answer's Controller member.
    NoProviderController() : Controller(&id), id(0, 3) {}
    int getTypeCode() override { return 7; }
    const char* getName() override { return "none"; }
    uint8_t getBaseIndex() override { return 0; }
    std::string getVendorName() override { return ""; }
    QxCtrlId id;
};

}  // namespace

// The registered processor is reachable here, but the check of the controller fails first and its
// text must be the description. 250 is excluded because it is the busy code, which is handled
// separately.
TEST_F(Dispatch, AFailedControllerCheckIsAnsweredOnceWithItsOwnText) {
    NoProviderController controller;
    QenSasHwrCpController w(&controller, new CountedCmd(TOKEN_SHOW, kReturnsCodeId));
    setGlobalOutputFormat(kOutputJson);
    setControllerEntries(1);
    int result = 0;
    std::string out = run(w, &result);
    EXPECT_GT(result, 0);
    EXPECT_NE(result, 250);
    EXPECT_NE(out.find("\"Controller\" : 3,"), std::string::npos) << out;
    EXPECT_NE(out.find("\"Description\" : \"Failed to read the controller information\""), std::string::npos) << out;
    // The inner search finds the first status and the outer one starts a character later, so a
    // second block would be found.
    EXPECT_EQ(out.find("Command Status", out.find("Command Status") + 1), std::string::npos) << out;
}
