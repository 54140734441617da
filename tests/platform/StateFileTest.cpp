// The simulated host's state file through the stand-in library: the temporary file's one name,
// links and modes kept, links refused for the lock, data the parser would change refused, a
// change the file cannot keep undone and failed, and a bounded wait for the lock, silent unless it
// is long.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "firmware/QxLibCmd.h"
#include "platform/LibraryFixture.h"

namespace {

// A host whose one fault rule is consumed by the first DCMD, so that the run writes back.
const char kHost[] = R"({"controllers": [{"id": 7, "drives": []}],
 "faults": [{"type": 6, "cmd": 3, "status": 4, "count": 1}]})";

class StateFile : public LibraryFixture {
protected:
    // Initialises over the state, sends one DCMD (consuming the rule) and ends the run.
    void changeOnce() {
        ASSERT_EQ(0, initLibrary());
        uint8_t oem[24];
        EXPECT_EQ(4, dcmd(7, 0x010E8481, oem, sizeof(oem)));
        exitLibrary();
    }
    bool exists(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }
};

TEST_F(StateFile, TheTemporaryFileHasOneNameAndIsNeverWrittenThrough) {
    std::ofstream(statePath) << kHost;
    std::string victim = dir + "/victim";
    std::ofstream(victim) << "keep";
    // A leftover of a killed run, planted as a link: replaced, not followed.
    ASSERT_EQ(0, symlink(victim.c_str(), (statePath + ".tmp").c_str()));
    changeOnce();
    EXPECT_EQ("keep", readFile(victim));
    EXPECT_FALSE(exists(statePath + ".tmp"));
    EXPECT_NE(std::string::npos, readFile(statePath).find("\"count\": 0"));
}

TEST_F(StateFile, ALinkedStateIsWrittenToItsTargetWithItsMode) {
    std::string target = dir + "/real.json";
    std::ofstream(target) << kHost;
    ASSERT_EQ(0, chmod(target.c_str(), 0600));
    ASSERT_EQ(0, symlink("real.json", statePath.c_str()));
    changeOnce();
    struct stat st;
    ASSERT_EQ(0, lstat(statePath.c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(0, stat(target.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_NE(std::string::npos, readFile(target).find("\"count\": 0"));
}

TEST_F(StateFile, TheLockIsNeverTakenThroughALink) {
    std::ofstream(statePath) << kHost;
    std::string victim = dir + "/elsewhere";
    ASSERT_EQ(0, symlink(victim.c_str(), (statePath + ".lock").c_str()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(static_cast<int>(QX_STATUS_NOT_INITIALISED), initLibrary());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find(".lock")) << err;
    EXPECT_FALSE(exists(victim));
}

TEST_F(StateFile, DataTheParserWouldChangeIsRefusedAndKept) {
    const char* cases[] = {
        R"({"controllers": [{"id": 7, "id": 8}], "faults": [{"type": 6, "count": 1}]})",
        R"({"controllers": [{"id": 7, "drives": [{"deviceId": 1, "sizeBlocks": 18446744073709551616}]}]})",
        R"({"controllers": [{"id": 7, "drives": [{"deviceId": 1, "sizeBlocks": 1.5}]}]})",
        R"({"controllers": [{"id": 7, "drives": [{"deviceId": 1, "slot": 300}]}]})",
        R"({"controllers": [{"id": 7, "drives": [{"deviceId": 1}, {"deviceId": 1}]}]})",
        R"({"controllers": [{"id": 7, "arrays": [{"ref": 0, "drives": [{"deviceId": 4}]}]}]})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::ofstream(statePath) << text;
        testing::internal::CaptureStderr();
        EXPECT_EQ(0, initLibrary());
        uint8_t list[260] = {};
        QxLibCmdParam p = packet(0, 3, 0, list, sizeof(list));
        // No controllers, and the list refused: the program numbers none.
        EXPECT_EQ(static_cast<int>(QX_STATUS_NOT_INITIALISED), entry(&p));
        EXPECT_EQ(0, list[0]);
        exitLibrary();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
        EXPECT_EQ(text, readFile(statePath));
    }
}

TEST_F(StateFile, AChangeTheFileCannotKeepIsUndoneAndFails) {
    const std::string text = R"({"controllers": [{"id": 7, "drives": []}]})";
    std::ofstream(statePath) << text;
    // The temporary file's name taken by a folder: no write can go through.
    ASSERT_EQ(0, mkdir((statePath + ".tmp").c_str(), 0755));
    testing::internal::CaptureStderr();
    ASSERT_EQ(0, initLibrary());
    uint8_t set[64];
    std::memset(set, 0x5A, sizeof(set));
    EXPECT_EQ(16, dcmd(7, 0x01020200, set, sizeof(set), QX_DIR_TO_DEVICE));
    // The run goes on with the controller as it was.
    uint8_t got[64];
    std::memset(got, 0xFF, sizeof(got));
    EXPECT_EQ(0, dcmd(7, 0x01020100, got, sizeof(got)));
    EXPECT_EQ(std::vector<uint8_t>(64, 0), std::vector<uint8_t>(got, got + sizeof(got)));
    exitLibrary();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ("simulated host: " + statePath + ": not written: Is a directory\n", err);
    EXPECT_EQ(text, readFile(statePath));
}

TEST_F(StateFile, ARunWaitsForTheLockBoundedly) {
    std::ofstream(statePath) << kHost;
    int holder = ::open((statePath + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(0, flock(holder, LOCK_EX));
    setenv("QUARRIX_SIM_LOCK_WAIT", "2", 1);
    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(static_cast<int>(QX_STATUS_NOT_INITIALISED), initLibrary());
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("QUARRIX_SIM_LOCK_WAIT");
    EXPECT_GE(waited, 2.0);
    EXPECT_LT(waited, 10.0);
    // Two seconds are no long wait: the give-up line is the only one.
    EXPECT_EQ(std::string::npos, err.find("waiting for another run")) << err;
    EXPECT_NE(std::string::npos, err.find("gave up after 2 s")) << err;
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    // Released, the next run goes ahead.
    ::close(holder);
    EXPECT_EQ(0, initLibrary());
}

TEST_F(StateFile, ARunSaysThatItWaitsOnlyAfterALongWait) {
    std::ofstream(statePath) << kHost;
    // A long wait is one second here (ten by default).
    setenv("QUARRIX_SIM_LOCK_NOTICE", "1", 1);
    const struct {
        double heldSeconds;
        bool told;
    } cases[] = {{0.2, false}, {2.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heldSeconds);
        int holder = ::open((statePath + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(0, flock(holder, LOCK_EX));
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::duration<double>(c.heldSeconds));
            ::close(holder);
        });
        testing::internal::CaptureStderr();
        int status = initLibrary();
        std::string err = testing::internal::GetCapturedStderr();
        release.join();
        EXPECT_EQ(0, status);
        exitLibrary();
        if (c.told)
            EXPECT_EQ("simulated host: waiting for another run to release the simulated host\n", err);
        else
            EXPECT_EQ("", err);
    }
    unsetenv("QUARRIX_SIM_LOCK_NOTICE");
}

}  // namespace
