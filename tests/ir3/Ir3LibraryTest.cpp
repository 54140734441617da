// The IR3 library through its entry point over the simulated driver: the initialisation gate, the
// controller list, the command table's checks, the mode of an adapter whose IOC page 6 allows no
// volume, the controller information and properties records, the emulated page command; and the
// record helpers as tables.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>
#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ir3/Ir3TestHost.h"
#include "itadapters/FakePlatform.h"
#include "libs/quarrix_ir3/Ir3CtrlInfo.h"
#include "libs/quarrix_ir3/Ir3Dcmd.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3Dispatch.h"
#include "libs/quarrix_ir3/Ir3PdInfo.h"
#include "libs/quarrix_ir3/Ir3Scsi.h"
#include "libs/quarrix_ir3/Ir3SeqQueue.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "libs/quarrix_ir3/Ir3Transport.h"
#include "platform/iocsim/Driver.h"
#include "platform/simcore/StateFile.h"
#include "quarrix_ir3/QuarrixIr3.h"
#include "qxcore/QxIni.h"
#include "qxcore/QxRotate.h"

using namespace qxir3;
using json = nlohmann::json;
using iocsim::Driver;

namespace {

const uint32_t kIr = 0x04000000;
const uint32_t kItMode = 0x04000001;

// The library's platform over the simulated driver's control device and host files.
class SimDriverPlatform : public FakePlatform {
public:
    bool deviceExists(const char* path) override { return Driver::instance().exists(path); }
    int openDevice(const char* path) override { return Driver::instance().openDevice(path); }
    int ioctlDevice(int fd, uint32_t request, void* record) override {
        if (intercept) {
            int err = intercept(request, static_cast<uint8_t*>(record));
            if (err != 0) {
                errno = err;
                return -1;
            }
        }
        return Driver::instance().ioctl(fd, request, record);
    }
    // Sees every control request first; a non-zero errno refuses it.
    std::function<int(uint32_t request, uint8_t* record)> intercept;
    void closeDevice(int fd) override { Driver::instance().closeDevice(fd); }
    bool exists(const char* path) override { return Driver::instance().exists(path); }
    bool listDir(const char* path, std::vector<std::string>* names) override {
        char buffer[1024];
        int n = Driver::instance().listDir(path, buffer, sizeof(buffer));
        if (n < 0) return false;
        names->clear();
        for (const char* at = buffer; n-- > 0; at += std::strlen(at) + 1) names->push_back(at);
        return true;
    }
    int readFile(const char* path, char* buffer, uint32_t size) override {
        return Driver::instance().readFile(path, buffer, size);
    }

    // The host's programs by path: what each prints and its exit status; any other is not there.
    struct Tool {
        std::string output;
        int exitStatus;
    };
    std::map<std::string, Tool> tools;
    // The programs started: their words, and " (console)" for the console OS's popen.
    std::vector<std::string> runs;
    int inCosStatus = 0, inCosFlag = 0;

    int inCos(int* value) override {
        *value = inCosFlag;
        return inCosStatus;
    }
    int pOpen(const std::vector<std::string>& words, bool console, int* fd, int* child) override {
        std::string line;
        for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
        runs.push_back(line + (console ? " (console)" : ""));
        auto it = tools.find(words[0]);
        if (it == tools.end()) {
            errno = ENOENT;
            return -1;
        }
        running = &it->second;
        printed = 0;
        *fd = 5;
        *child = 6;
        return 0;
    }
    int readFd(int, void* buffer, uint32_t size) override {
        const size_t n = std::min<size_t>(size, running->output.size() - printed);
        std::memcpy(buffer, running->output.data() + printed, n);
        printed += n;
        return static_cast<int>(n);
    }
    int pClose(int, int) override { return running->exitStatus; }

private:
    const Tool* running = nullptr;
    size_t printed = 0;
};

json page(uint8_t type, uint8_t number, const std::vector<uint8_t>& bytes, uint32_t address = 0, int ext = -1) {
    std::string hex = simcore::toHex(bytes.data(), bytes.size());
    json p = {{"type", type},   {"number", number}, {"attributes", 0x20}, {"address", address},
              {"current", hex}, {"nvram", hex},     {"default", hex}};
    if (ext >= 0) p["extType"] = ext;
    return p;
}

std::vector<uint8_t> iocPage6(uint8_t maxVolumes) {
    std::vector<uint8_t> p(60, 0);
    p[1] = 15;
    p[2] = 6;
    p[3] = 1;
    p[4] = 0x0E;
    p[8] = 10, p[9] = 2, p[10] = 10, p[12] = 2, p[13] = 2, p[14] = 3;
    p[20] = 2, p[21] = 8, p[22] = maxVolumes;
    p[28] = 0x30;
    return p;
}

// The active configuration: volumes 0x140 (optimal, members 0 and 1) and 0x141 (degraded, 2 and 3).
std::vector<json> volumePages() {
    std::vector<uint8_t> config(64, 0);
    config[3] = 15;
    config[4] = 16;
    config[6] = 22;
    config[10] = 2;
    config[44] = 2;
    config[50] = 0x40, config[51] = 0x01;
    config[58] = 0x41, config[59] = 0x01;
    std::vector<json> pages = {page(15, 0, config, 0x20000000, 22)};
    const struct {
        uint16_t handle;
        uint8_t state;
        uint8_t members[2];
    } volumes[] = {{0x140, 5, {0, 1}}, {0x141, 4, {2, 3}}};
    for (const auto& v : volumes) {
        std::vector<uint8_t> p(48, 0);
        p[1] = 12, p[3] = 8, p[6] = v.state, p[36] = 2;
        p[42] = v.members[0], p[46] = v.members[1];
        pages.push_back(page(8, 0, p, 0x10000000u | v.handle));
    }
    // Disk 3 is failed (state 2); disk 2 has no page and counts as failed too.
    const uint8_t disks[][2] = {{0, 7}, {1, 3}, {3, 2}};
    for (const auto& d : disks) {
        std::vector<uint8_t> p(120, 0);
        p[1] = 30, p[3] = 10, p[80] = d[1];
        pages.push_back(page(10, 0, p, 0x10000000u | d[0]));
    }
    return pages;
}

json host() {
    json h = ir3test::classicDriverHost();
    h["driver"]["managementRoad"] = false;
    json it = h["adapters"][0];
    it["ioc"] = 2;
    it["hostNumber"] = 4;
    json ir = h["adapters"][0];
    ir["type"] = 6;
    ir["facts"]["capabilities"] = 0x100C;
    ir["pages"].push_back(page(1, 6, iocPage6(2)));
    for (const json& p : volumePages()) ir["pages"].push_back(p);
    ir["topology"] = {
        {"enclosures",
         json::array({{{"handle", 1}, {"logicalId", 0x500A0000000000F0ull}, {"flags", 1}, {"sepHandle", 0x0A}}})},
        {"devices",
         json::array(
             {{{"handle", 0x0A},
               {"kind", "sep"},
               {"sasAddress", 0x500A0000000000FEull},
               {"enclosure", 1},
               {"slot", 12}},
              {{"handle", 0x0B}, {"kind", "sas"}, {"sasAddress", 0x5000C50000000001ull}, {"enclosure", 1}, {"slot", 0}},
              {{"handle", 0x0C},
               {"kind", "sata"},
               {"sasAddress", 0x5000C50000000002ull},
               {"enclosure", 1},
               {"slot", 1}}})}};
    json itMode = ir;
    itMode.erase("topology");
    itMode["ioc"] = 1;
    itMode["hostNumber"] = 3;
    itMode["pages"] = h["adapters"][0]["pages"];
    itMode["pages"].push_back(page(1, 6, iocPage6(0)));
    h["adapters"] = json::array({ir, itMode, it});
    return h;
}

SimDriverPlatform platform;

class Ir3Library : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dir = ir3test::writeHost("ir3lib", host(), &platform); }
    static void TearDownTestSuite() { ir3test::stopLibrary(dir); }
    static std::string dir;

    static int send(uint8_t type, uint8_t cmd, uint32_t ctrlId, void* data, uint32_t size) {
        QxLibCmdParam p = makeLibPacket(type, cmd, ctrlId, data, size);
        return ProcessLibCommandIR3(&p);
    }
    static void init() {
        uint8_t list[260];
        ASSERT_EQ(0, send(0, 0, 0, list, sizeof(list)));
    }
};

std::string Ir3Library::dir;

// The library starts once per process, so the checks run in a process of their own (the binary
// started again for this test alone), whatever ran before them.
TEST_F(Ir3Library, BeforeInitialisationOnlyTheVersionAndTheInitPass) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int failed = gQXSystemIR.initialised != 0 ? 1 : 0;
            uint8_t version[15] = {};
            if (send(0, 4, 0, version, sizeof(version)) != 0) failed |= 2;
            if (std::strcmp("14-0", reinterpret_cast<char*>(version)) != 0) failed |= 4;
            if (std::strcmp("16", reinterpret_cast<char*>(version + 7)) != 0) failed |= 8;
            uint8_t list[260];
            if (send(0, 3, 0, list, sizeof(list)) != 0x801A) failed |= 16;
            if (send(1, 0, kIr, list, sizeof(list)) != 0x801A) failed |= 32;
            if (send(0, 9, 0, nullptr, 0) != 0x801A) failed |= 64;
            std::fprintf(stderr, "failed checks: 0x%x\n", failed);
            std::filesystem::remove_all(dir);
            std::_Exit(failed);
        },
        ::testing::ExitedWithCode(0), "failed checks: 0x0");
}

// Both system records stay the loader's zero bytes until the first packet, which builds them
// empty: every slot free (id 255, mode 2), the retry count 20.
TEST_F(Ir3Library, TheSystemRecordsAreBuiltByTheFirstPacket) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int failed = 0;
            for (const CQXSystem* s : {&gQXSystemIR, &gQXSystemVirtIR})
                if (s->ctrl[0].ctrlId != 0 || s->ctrl[QX_MAX_CONTROLLERS - 1].mode != 0 ||
                    s->scsiCommandRetryCount != 0)
                    failed |= 1;
            uint8_t version[15] = {};
            if (send(0, 4, 0, version, sizeof(version)) != 0) failed |= 2;
            for (const CQXSystem* s : {&gQXSystemIR, &gQXSystemVirtIR}) {
                for (const QX_CTRL_S& slot : s->ctrl)
                    if (slot.ctrlId != 255 || slot.mode != 2) failed |= 4;
                if (s->scsiCommandRetryCount != 20 || s->count != 0 || s->initialised != 0) failed |= 8;
            }
            std::fprintf(stderr, "failed checks: 0x%x\n", failed);
            std::filesystem::remove_all(dir);
            std::_Exit(failed);
        },
        ::testing::ExitedWithCode(0), "failed checks: 0x0");
}

TEST_F(Ir3Library, InitialisationListsTheIr3AdaptersOnceWithTheLibraryTag) {
    uint8_t first[260], second[260];
    ASSERT_EQ(0, send(0, 0, 0, first, sizeof(first)));
    ASSERT_EQ(0, send(0, 0, 0, second, sizeof(second)));
    EXPECT_EQ(0, std::memcmp(first, second, sizeof(first)));
    // The type-7 adapter at IOC 2 belongs to the IT library.
    EXPECT_EQ(2, rd16(first, 0));
    EXPECT_EQ(kIr, rd32(first, 4));
    EXPECT_EQ(kItMode, rd32(first, 8));
    EXPECT_EQ(0u, rd32(first, 12));
    EXPECT_EQ(1u, GetCtrl(kItMode)->iocNumber);
    EXPECT_EQ(kModeIr, GetCtrl(kIr)->mode);
    EXPECT_EQ(kModeIt, GetCtrl(kItMode)->mode);
    EXPECT_EQ(2, GetCtrl(kIr)->maxVolumes);
}

TEST_F(Ir3Library, TheCommandTableHasOneRowPerCommandAndTheDispatcherItsOwnAnswers) {
    uint32_t count = 0;
    const Ir3CommandRow* rows = ir3CommandTable(&count);
    std::set<uint32_t> ids;
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_TRUE(ids.insert(rows[i].type << 8 | rows[i].cmd).second) << rows[i].name;
        EXPECT_NE(5, rows[i].type) << rows[i].name;
        EXPECT_LE(rows[i].nullCheck, 2) << rows[i].name;
    }
    EXPECT_EQ(78u, count);
    init();
    uint8_t buffer[4096] = {0};
    const struct {
        uint8_t type, cmd;
        uint32_t ctrl;
        uint32_t size;
        bool null;
        int status;
    } cases[] = {
        {1, 0, 0x04000009, sizeof(buffer), false, 0x800A},  // unknown controller
        {0, 10, 0x04000009, 0, false, 0x800E},              // system commands take any id
        {1, 32, kIr, 0, false, 0x8119},
        {1, 43, kIr, 0, false, 0x8119},
        {1, 2, kIr, 0, false, 0x800E},
        {1, 45, kIr, 0, false, 0x800E},
        {5, 0, kIr, 0, false, 0x800E},
        {8, 3, kIr, 0, false, 0x800E},
        {3, 0, kItMode, 384, false, 0x800D},  // volumes on an IT-mode controller
        {4, 0, kItMode, 16, false, 0x800D},
        {2, 1, kItMode, 0, false, 0x800E},  // IT mode serves 2.0, 2.8, 2.9 and 2.20 only
        {0, 4, 0, 14, false, 0x800C},
        {0, 4, 0, 15, true, 0x800B},
        {1, 1, kIr, 63, true, 0x800B},  // the pointer is checked before the size
        {1, 1, kIr, 63, false, 0x800C},
        {6, 3, kIr, 31, false, 0x800C},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.status, send(c.type, c.cmd, c.ctrl, c.null ? nullptr : buffer, c.size))
            << int(c.type) << "." << int(c.cmd);
}

TEST_F(Ir3Library, ControllerInformationOfAnIrAndAnItModeAdapter) {
    init();
    std::vector<uint8_t> ir(2464, 0xEE), it(2464, 0xEE);
    ASSERT_EQ(0, send(1, 0, kIr, ir.data(), static_cast<uint32_t>(ir.size())));
    ASSERT_EQ(0, send(1, 0, kItMode, it.data(), static_cast<uint32_t>(it.size())));
    for (size_t i = 2384; i < ir.size(); ++i) ASSERT_EQ(0, ir[i]) << i;
    EXPECT_EQ(0x1E81, rd16(ir.data(), 0));
    EXPECT_STREQ("QX 9600-16i", reinterpret_cast<char*>(ir.data() + 1344));
    EXPECT_STREQ("SP12345678", reinterpret_cast<char*>(ir.data() + 1424));
    EXPECT_EQ(0x500605B012345600ull, rd64(ir.data(), 40));
    EXPECT_EQ(2, ir[1343]);
    // Present: the optimal and the degraded volume; failed: disk 3 and disk 2 without a page.
    EXPECT_EQ(2, rd16(ir.data(), 1472));
    EXPECT_EQ(1, rd16(ir.data(), 1474));
    EXPECT_EQ(0, rd16(ir.data(), 1476));
    EXPECT_EQ(2, rd16(ir.data(), 1484));
    EXPECT_EQ(0x13, ir[1507]);
    EXPECT_EQ(0x0B, ir[1500]);  // RAID 0, 1 and 1E
    EXPECT_EQ(4, ir[1512]);     // the lowest stripe size of the map 0x30
    EXPECT_EQ(2 | (10 << 4), rd16(ir.data(), 1888));
    EXPECT_EQ(10, ir[1340]);

    EXPECT_EQ(0, it[1343]);
    EXPECT_EQ(0x01, it[1507]);
    EXPECT_EQ(0, it[1500]);
    EXPECT_EQ(0, rd16(it.data(), 1888));
    EXPECT_EQ(0, it[1340]);
    EXPECT_EQ(0, rd16(it.data(), 1472));

    std::vector<uint8_t> shortBuffer(100, 0xEE);
    ASSERT_EQ(0, send(1, 0, kIr, shortBuffer.data(), 100));
    EXPECT_EQ(0, std::memcmp(shortBuffer.data(), ir.data(), 100));
}

TEST_F(Ir3Library, PropertiesOfAnItModeAdapterReadNoPage) {
    init();
    uint8_t props[64];
    std::memset(props, 0xEE, sizeof(props));
    ASSERT_EQ(0, send(1, 1, kItMode, props, sizeof(props)));
    EXPECT_EQ(1, props[19]);
    EXPECT_EQ(1, props[20]);
    EXPECT_EQ(1, props[29]);
    EXPECT_EQ(1, props[32]);
    EXPECT_EQ(0, props[8]);
}

TEST_F(Ir3Library, ThePageCommandReadsTheExpectedLengthOrAsksTheAdapter) {
    init();
    auto request = [&](uint8_t type, uint8_t number, uint8_t action, uint8_t full, std::vector<uint8_t>* rec) {
        rec->assign(31 + 120, 0);
        (*rec)[0] = action;
        (*rec)[1] = 1;
        (*rec)[22] = number;
        (*rec)[23] = type;
        QX_DCMD_INPUT_S input = {};
        input.dataLength = static_cast<uint32_t>(rec->size());
        input.opcode = VX_DCMD_SAS_CONFIG_PAGE;
        input.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rec->data()));
        QxLibCmdParam p = makeLibPacket(6, 3, kIr, &input, sizeof(input));
        p.cmdParam_1b[8] = full;
        return ProcessLibCommandIR3(&p);
    };
    std::vector<uint8_t> rec;
    EXPECT_EQ(0, request(2, 2, 1, 0, &rec));       // BIOS page 2 is in the table
    EXPECT_EQ(0x8111, request(1, 2, 1, 0, &rec));  // IOC page 2 is not
    EXPECT_EQ(0x8111, request(1, 2, 0, 1, &rec));  // the adapter has no such page
    ASSERT_EQ(0, request(9, 0, 1, 0, &rec));
    EXPECT_STREQ("QX 9600-16i", reinterpret_cast<char*>(rec.data() + 31 + 28));
    ASSERT_EQ(0, request(9, 0, 0, 1, &rec));
    EXPECT_EQ(76 / 4, rec[21]);
    EXPECT_EQ(0x8111, request(1, 7, 1, 1, &rec));
}

TEST_F(Ir3Library, RefusedLogDirectoryLeavesTheParametersAsTheyWere) {
    init();
    std::vector<uint8_t> before(2569), params(2569, 0);
    ASSERT_EQ(0, send(0, 6, 0, before.data(), 2569));
    params[0] = 2;
    params[1] = 1;
    std::strcpy(reinterpret_cast<char*>(params.data() + 9), "/nonexistent/ir3/logs");
    EXPECT_EQ(0x8019, send(0, 7, 0, params.data(), 2569));
    std::vector<uint8_t> after(2569);
    ASSERT_EQ(0, send(0, 6, 0, after.data(), 2569));
    EXPECT_EQ(before, after);
    EXPECT_EQ(before[0], gQXDebugIR.level);
}

TEST_F(Ir3Library, RequestHeadersRaiseTheTimeoutAndABusyDriverIsAskedAgain) {
    init();
    std::vector<std::vector<uint8_t>> headers;
    uint32_t busy = 0;
    platform.intercept = [&](uint32_t request, uint8_t* record) {
        if (request != kIoctlMpi) return 0;
        headers.emplace_back(record, record + 52 + 44);  // the header and the inline frame
        return busy > 0 && busy-- > 0 ? EAGAIN : 0;
    };
    auto facts = [&](uint32_t timeout) {
        uint8_t frame[44] = {0}, reply[68] = {0};
        frame[3] = 3;
        QX_MPI_IOCTL_S io = {};
        io.ctrlId = kIr;
        io.pMessageFrame = frame;
        io.messageFrameSize = sizeof(frame);
        io.pReplyFrame = reply;
        io.replyFrameSize = sizeof(reply);
        io.timeout = timeout;
        return SendMpiIoctl(&io);
    };
    const struct { uint32_t timeout, sent; } timeouts[] = {{10, 180}, {600, 600}};
    for (const auto& t : timeouts) {
        headers.clear();
        ASSERT_EQ(0u, facts(t.timeout));
        ASSERT_EQ(1u, headers.size());
        EXPECT_EQ(t.sent, rd32(headers[0].data(), 12));
        EXPECT_EQ(11u, rd32(headers[0].data(), 48));  // a 44-byte frame: 11 words
        EXPECT_EQ(0u, rd32(headers[0].data(), 0));    // the adapter's IOC number
        EXPECT_EQ(3, headers[0][52 + 3]);             // the frame follows the header
    }
    headers.clear();
    busy = 3;
    platform.slept.clear();
    ASSERT_EQ(0u, facts(0));
    EXPECT_EQ(4u, headers.size());
    EXPECT_EQ(std::vector<uint32_t>(3, 2000), platform.slept);
    headers.clear();
    busy = 1000;
    EXPECT_EQ(0x8046u, facts(0));  // busy after the last attempt
    EXPECT_EQ(181u, headers.size());
    platform.intercept = nullptr;
    EXPECT_EQ(0x800Au, DriverPassThru(0x04000009, kIoctlIocInfo, nullptr, 0, nullptr));
}

TEST_F(Ir3Library, TheIniFileOfTheEnvironmentFolderSetsTheLogAndTheLimits) {
    std::string conf = dir + "/conf";
    mkdir(conf.c_str(), 0700);
    setenv("QUARRIX_INI_FILE_PATH", conf.c_str(), 1);
    const struct {
        const char* text;
        uint8_t level;
        uint8_t retries;
        uint8_t maxManPages;
    } cases[] = {
        {"DEBUGLEVEL=3\n", 0, 20, 11},
        {"DEBUGLEVEL=258\nSCSI_COMMAND_RETRY_COUNT=5\n", 2, 5, 11},
        {"MAXMANPAGECOUNT=100\n", 0, 20, 64},
        {"MAXMANPAGECOUNT=300\n", 0, 20, 44},
        {" DEBUGLEVEL=1\n", 0, 20, 11},  // a blank before the key: not the key
        {"#DEBUGLEVEL=1\n==\nDEBUGLEVEL=1\n", 0, 20, 11},
    };
    for (const auto& c : cases) {
        std::ofstream(conf + "/quarrixconf.ini") << c.text << "DEBUGDIR=" << dir << "\n";
        gQXSystemIR.scsiCommandRetryCount = 20;
        gMaxManPage = 11;
        ReadIniFile();
        EXPECT_EQ(c.level, gQXDebugIR.level) << c.text;
        EXPECT_EQ(c.retries, gQXSystemIR.scsiCommandRetryCount) << c.text;
        EXPECT_EQ(c.maxManPages, gMaxManPage) << c.text;
    }
    // A directory that does not exist switches logging off.
    std::ofstream(conf + "/quarrixconf.ini") << "DEBUGLEVEL=1\nDEBUGDIR=" << dir << "/missing\n";
    ReadIniFile();
    EXPECT_EQ(0, gQXDebugIR.level);
    // With or without a final slash the log file is the same.
    ASSERT_EQ(0u, SetDebugDir((dir + "/").c_str()));
    std::string withSlash = gQXDebugIR.logPath;
    ASSERT_EQ(0u, SetDebugDir(dir.c_str()));
    EXPECT_EQ(withSlash, gQXDebugIR.logPath);
    EXPECT_EQ(dir + "/quarrixdebugir-3.txt", withSlash);

    // A long message is cut to 1023 characters.
    init();
    ASSERT_EQ(0u, SetDebugLevel(1));
    QXDebugLog("%s", std::string(2000, 'x').c_str());
    std::ifstream log(withSlash);
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find(":" + std::string(1023, 'x') + "\n"));
    EXPECT_EQ(std::string::npos, text.find(std::string(1024, 'x')));
    SetDebugLevel(0);
    unsetenv("QUARRIX_INI_FILE_PATH");
}

TEST(QxCoreRotate, TheOldestOfEightGenerationsGoesAndTheOthersMoveUp) {
    char pattern[] = "/tmp/ir3rotate-XXXXXX";
    std::string d = mkdtemp(pattern);
    std::string log = d + "/quarrixdebugir-3.txt";
    std::ofstream(log) << "current";
    for (int g = 1; g <= 7; ++g) std::ofstream(log + "." + std::to_string(g)) << g;
    EXPECT_EQ(0, qxcore::RotateLog(log.c_str(), 8, nullptr));
    auto content = [](const std::string& path) {
        std::ifstream f(path);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ("current", content(log + ".1"));
    for (int g = 2; g <= 7; ++g) EXPECT_EQ(std::to_string(g - 1), content(log + "." + std::to_string(g))) << g;
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_FALSE(std::filesystem::exists(log + ".8"));
    EXPECT_EQ(1, qxcore::RotateLog(nullptr, 8, nullptr));
    EXPECT_EQ(1, qxcore::RotateLog(log.c_str(), 100, nullptr));
    EXPECT_EQ(2, qxcore::RotateLog(log.c_str(), 8, nullptr));  // no current file to move
    std::filesystem::remove_all(d);
}

TEST_F(Ir3Library, TheDeviceListAndDriveRecordsComeFromTheCache) {
    init();
    uint8_t size[4] = {0};
    ASSERT_EQ(0, send(1, 4, kIr, size, sizeof(size)));
    EXPECT_EQ(8u + 3 * 24 + 24, rd32(size, 0));  // a 4-byte buffer gets the full size only
    std::vector<uint8_t> list(6152, 0);
    ASSERT_EQ(0, send(1, 4, kIr, list.data(), static_cast<uint32_t>(list.size())));
    ASSERT_EQ(3u, rd32(list.data(), 4));
    const struct {
        uint16_t deviceId, enclDeviceId;
        uint8_t slot, type;
        uint64_t address;
    } rows[] = {{0, 0, 12, 0x0D, 0x500A0000000000FEull},
                {1, 0, 0, 0, 0x5000C50000000001ull},
                {2, 0, 1, 0, 0x5000C50000000002ull}};
    for (uint32_t i = 0; i < 3; ++i) {
        const uint8_t* e = list.data() + 8 + 24 * i;
        EXPECT_EQ(rows[i].deviceId, rd16(e, 0)) << i;
        EXPECT_EQ(rows[i].enclDeviceId, rd16(e, 2)) << i;
        EXPECT_EQ(rows[i].slot, e[5]) << i;
        EXPECT_EQ(rows[i].type, e[6]) << i;
        EXPECT_EQ(rows[i].address, rd64(e, 8)) << i;
    }
    // The adapter in IT mode has no topology: an empty list.
    ASSERT_EQ(0, send(1, 4, kItMode, list.data(), static_cast<uint32_t>(list.size())));
    EXPECT_EQ(0u, rd32(list.data(), 4));

    std::vector<uint8_t> record(512, 0xEE);
    QxLibCmdParam p = makeLibPacket(2, 0, kIr, record.data(), 512);
    wr16(p.cmdParam_1b, 0, 2);
    ASSERT_EQ(0, ProcessLibCommandIR3(&p));
    EXPECT_EQ(2, rd16(record.data(), 0));
    EXPECT_EQ(0x30, record[189]);  // SATA
    EXPECT_EQ(0x5000C50000000002ull, rd64(record.data(), 200));
    EXPECT_EQ(1, record[259]);
    EXPECT_EQ(0, rd16(record.data(), 184));  // unconfigured good: the page by handle gives its size
    EXPECT_NE(0u, rd64(record.data(), 248));
    wr16(p.cmdParam_1b, 0, 7);
    EXPECT_EQ(0x820C, ProcessLibCommandIR3(&p));
    EXPECT_EQ(std::vector<uint8_t>(512, 0), record);
    EXPECT_EQ(0u, CacheReaderCount());
    uint8_t health[2070];
    ASSERT_EQ(0, send(1, 20, kIr, health, sizeof(health)));
    EXPECT_EQ(2, rd16(health, 8));  // the two disks
}

TEST_F(Ir3Library, ScsiPassThroughStaysInsideTheCallersBlock) {
    init();
    auto block = [](uint16_t deviceId, uint8_t direction, uint8_t cdbLength, uint32_t length) {
        std::vector<uint8_t> b(64 + 96, 0);
        wr16(b.data(), 0, deviceId);
        b[4] = direction;
        wr16(b.data(), 8, 10);
        b[11] = cdbLength;
        b[12] = 0x12;  // INQUIRY
        b[16] = 96;
        wr32(b.data(), 60, length);
        return b;
    };
    auto send = [](std::vector<uint8_t>* b, uint32_t size) {
        QxLibCmdParam p = makeLibPacket(6, 0, kIr, b->data(), size);
        return ProcessLibCommandIR3(&p);
    };
    std::vector<uint8_t> b = block(1, 2, 6, 96);
    ASSERT_EQ(0, send(&b, static_cast<uint32_t>(b.size())));
    EXPECT_EQ(0x0B, rd16(b.data(), 0));  // rewritten to the drive's target id
    EXPECT_EQ(0, b[10]);
    EXPECT_EQ(0, std::memcmp("SIMVEND", b.data() + 64 + 8, 7));
    const struct {
        uint16_t deviceId;
        uint8_t direction, cdbLength;
        uint32_t length, size;
        int status;
    } refused[] = {
        {1, 3, 6, 96, 160, 0x8104},   // direction 3
        {1, 2, 17, 96, 160, 0x8019},  // a CDB longer than 16 bytes
        {1, 2, 6, 97, 160, 0x8019},   // more data than the block holds
        {9, 2, 6, 96, 160, 0x820C},   // no such device
        {1, 2, 6, 96, 63, 0x800C},
    };
    for (const auto& r : refused) {
        std::vector<uint8_t> x = block(r.deviceId, r.direction, r.cdbLength, r.length);
        EXPECT_EQ(r.status, send(&x, r.size)) << r.status;
    }
}

TEST(Ir3Helpers, PhysicalDiskStatesMapToFirmwareStates) {
    const struct {
        uint8_t state, reason;
        uint16_t fw;
    } cases[] = {{0, 0, 0},    {1, 0, 0x11}, {2, 5, 0x10}, {2, 3, 0x11}, {2, 1, 0x11}, {3, 0, 0x18},
                 {7, 0, 0x18}, {4, 0, 0x02}, {5, 0, 0x14}, {6, 0, 0x14}, {8, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(c.fw, PhysDiskStateToFwState(c.state, c.reason)) << int(c.state);
}

TEST(Ir3Helpers, VersionStripeAndTemperatureRules) {
    char text[16];
    VersionText(0x07390000, text, sizeof(text));
    EXPECT_STREQ("07.57.00.00", text);
    const struct {
        uint32_t map;
        uint8_t code;
    } stripes[] = {{0x80, 7}, {0x10, 4}, {0x30, 4}, {0, 7}, {1, 0}};
    for (const auto& s : stripes) EXPECT_EQ(s.code, GetStripeSizeCode(s.map)) << s.map;
    const struct {
        uint16_t value;
        uint8_t units;
        bool reported;
        uint8_t celsius;
    } temps[] = {{212, 1, true, 100}, {0, 1, true, 0},         {490, 1, true, 254},
                 {489, 1, true, 253}, {0x1234, 2, true, 0x34}, {50, 0, false, 0}};
    for (const auto& t : temps) {
        uint8_t c = 0;
        EXPECT_EQ(t.reported, TemperatureCelsius(t.value, t.units, &c)) << t.value;
        if (t.reported) {
            EXPECT_EQ(t.celsius, c) << t.value;
        }
    }
    char chip[2];
    GetChipName(0x00E6, 2, chip);
    EXPECT_EQ(0, std::memcmp("B0", chip, 2));
    GetChipName(0x1234, 0xAB, chip);
    EXPECT_EQ(0, std::memcmp("Xa", chip, 2));
}

TEST(Ir3Helpers, BusTypeWalkStopsAtTheEndOrACycle) {
    uint8_t space[256] = {0};
    EXPECT_EQ(1u, PciBusTypeOf(space));
    space[0x34] = 0x40;
    space[0x40] = 0x01, space[0x41] = 0x50;
    space[0x50] = 0x10;
    EXPECT_EQ(2u, PciBusTypeOf(space));
    space[0x50] = 0x07;
    EXPECT_EQ(3u, PciBusTypeOf(space));
    // A list that points back at itself ends without a bus type.
    space[0x50] = 0x05, space[0x51] = 0x40;
    EXPECT_EQ(1u, PciBusTypeOf(space));
}

// IOC log entries (48 bytes, sequence number u16 at 12) in the order given.
std::vector<uint8_t> logEntries(const std::vector<uint16_t>& numbers) {
    std::vector<uint8_t> batch(48 * numbers.size(), 0);
    for (size_t i = 0; i < numbers.size(); ++i) wr16(batch.data(), 48 * i + 12, numbers[i]);
    return batch;
}

TEST_F(Ir3Library, TheSequenceQueueFindsTheNewestEntryAcrossTheWrap) {
    const struct {
        std::vector<uint16_t> numbers;
        int newest, oldest;
    } cases[] = {
        {{5, 6, 7, 8}, 3, 0},
        {{65535, 1, 0, 65534, 2}, 2, 3},  // sorted 0, 1, 2, 65534, 65535: wrapped after 2
        {{}, -1, -1},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> batch = logEntries(c.numbers);
        CCircularQueue q(1, batch.data(), static_cast<uint32_t>(c.numbers.size()));
        EXPECT_EQ(c.newest, q.newestIndex()) << c.numbers.size();
        EXPECT_EQ(c.oldest, q.oldestIndex()) << c.numbers.size();
    }
    std::vector<uint8_t> batch = logEntries({65535, 1, 0, 65534, 2});
    CCircularQueue wrapped(1, batch.data(), 5);
    EXPECT_EQ(65534, rd16(wrapped.record(3), 12));
    EXPECT_EQ(1, wrapped.indexOf(1));
    EXPECT_EQ(-1, wrapped.indexOf(3));

    init();
    std::vector<uint8_t> numbers = logEntries({5, 6, 7, 8});
    CCircularQueue q(1, numbers.data(), 4);
    uint32_t next = 9;
    EXPECT_EQ(0, q.GetCount(&next, kIr));
    next = 6;
    EXPECT_EQ(3, q.GetCount(&next, kIr));
    // A reader behind the queue counts from its oldest entry.
    next = 2;
    EXPECT_EQ(4, q.GetCount(&next, kIr));
    EXPECT_EQ(5u, next);
    EXPECT_EQ(static_cast<int32_t>(0xFFFF800Au), q.GetCount(&next, 0x04000009));

    // Driver events end at the first record whose first word is 0.
    std::vector<uint8_t> events(200 * 3, 0);
    for (int i = 0; i < 3; ++i) wr32(events.data(), 200 * i + 4, 30 - i);
    wr32(events.data(), 0, 1);
    wr32(events.data(), 200, 1);
    CCircularQueue driver(0, events.data(), 3);
    EXPECT_EQ(2, driver.count());
    EXPECT_EQ(29u, driver.sequenceNumbers()[0]);
}

// Without the driver's configuration space the PCI information comes from the PCI tool, which
// "which" finds, run in the console OS through popen, else through the user world's POpen.
TEST_F(Ir3Library, PciInformationFallsBackToThePciTool) {
    init();
    const QX_CTRL_S* ctrl = GetCtrl(kIr);
    ASSERT_NE(nullptr, ctrl);
    const std::string where = " -b " + std::to_string(ctrl->pciBus) + " -s " + std::to_string(ctrl->pciDevice) +
                              " -f " + std::to_string(ctrl->pciFunction) + " -c";
    std::string space(256, '\0');
    for (size_t i = 0; i < space.size(); ++i) space[i] = static_cast<char>(i ^ 0x5A);
    const std::string found = "/usr/lib/vmware/bin/pci-info";
    const std::string which = "/bin/which pci-info";
    const struct {
        const char* name;
        int inCosStatus, inCos;
        std::map<std::string, SimDriverPlatform::Tool> tools;
        uint32_t status;
        std::vector<std::string> runs;
    } cases[] = {
        {"found in the user world",
         0,
         0,
         {{"/bin/which", {found + "\n", 0}}, {found, {space, 0}}},
         0,
         {which, found + where}},
        {"found in the console OS",
         0,
         1,
         {{"/bin/which", {found + "\n", 0}}, {found, {space, 0}}},
         0,
         {which + " (console)", found + where + " (console)"}},
        {"which finds nothing",
         0,
         0,
         {{"/bin/which", {"", 1}}, {"/usr/libexec/pci-info", {space, 0}}},
         0,
         {which, "/usr/libexec/pci-info" + where}},
        {"which names a program outside the tool folders",
         0,
         0,
         {{"/bin/which", {"/tmp/x/pci-info\n", 0}}, {"/usr/libexec/pci-info", {space, 0}}},
         0,
         {which, "/usr/libexec/pci-info" + where}},
        {"which fails with a path",
         0,
         0,
         {{"/bin/which", {found + "\n", 2}}, {"/usr/libexec/pci-info", {space, 0}}},
         0,
         {which, "/usr/libexec/pci-info" + where}},
        {"the tool exits non-zero after the whole space",
         0,
         1,
         {{"/bin/which", {found + "\n", 0}}, {found, {space, 3}}},
         0,
         {which + " (console)", found + where + " (console)"}},
        {"the tool prints a short space",
         0,
         0,
         {{"/bin/which", {found + "\n", 0}}, {found, {space.substr(0, 100), 0}}},
         0x8017,
         {which, found + where}},
        {"the user world runs no tool", 0, 0, {}, 0x8017, {which, "/usr/libexec/pci-info" + where}},
        {"the console OS runs no tool",
         0,
         1,
         {},
         0x8017,
         {which + " (console)", "/usr/libexec/pci-info" + where + " (console)"}},
        {"InCOS cannot be asked", -1, 0, {{"/bin/which", {found + "\n", 0}}, {found, {space, 0}}}, 0x8017, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform.tools = c.tools;
        platform.runs.clear();
        platform.inCosStatus = c.inCosStatus;
        platform.inCosFlag = c.inCos;
        platform.intercept = [](uint32_t request, uint8_t*) { return request == kIoctlPciConfig ? EIO : 0; };
        std::vector<uint8_t> record(112, 0xEE);
        EXPECT_EQ(c.status, static_cast<uint32_t>(send(1, 11, kIr, record.data(), 112)));
        platform.intercept = nullptr;
        EXPECT_EQ(c.runs, platform.runs);
        if (c.status != 0) continue;
        EXPECT_EQ(0, std::memcmp(record.data() + 8, space.data(), 64));
        EXPECT_EQ(static_cast<uint8_t>(space[60]), record[6]);
        EXPECT_EQ(0xEE, record[72]);
    }
    platform.tools.clear();
    platform.inCosStatus = platform.inCosFlag = 0;
}

TEST(QxCoreIni, LinesSplitIntoKeyAndFirstValueRun) {
    const struct {
        const char* line;
        qxcore::IniLine kind;
        const char* key;
        const char* value;
    } cases[] = {
        {"# DEBUGLEVEL=2\n", qxcore::kIniComment, "", ""},
        {"DEBUGLEVEL=2\n", qxcore::kIniSetting, "DEBUGLEVEL", "2"},
        {"DEBUGDIR= /var/tmp/x y\r\n", qxcore::kIniSetting, "DEBUGDIR", "/var/tmp/x"},
        {" DEBUGLEVEL=1\n", qxcore::kIniSetting, " DEBUGLEVEL", "1"},
        {"===\n", qxcore::kIniEnd, "", ""},
        {"no key here\n", qxcore::kIniNoKey, "", ""},
    };
    for (const auto& c : cases) {
        char key[100], value[100];
        EXPECT_EQ(c.kind, qxcore::ParseIniLine(c.line, key, sizeof(key), value, sizeof(value))) << c.line;
        EXPECT_STREQ(c.key, key) << c.line;
        EXPECT_STREQ(c.value, value) << c.line;
    }
}

}  // namespace
