// Platform services: library loading, host identification, last error.
#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "access/SolError.h"
#include "access/SystemVmware.h"

namespace {

// The RAV_BIN environment variable wins over the directory compiled in as RAV_BIN_DIR. A variable
// that is set but empty is still non-null, so it is used as it stands.
std::string binDir() {
    const char* dir = std::getenv("RAV_BIN");
    return dir != nullptr ? dir : RAV_BIN_DIR;
}

TEST(SystemLoadLibrary, FindsTheLibraryBesideTheProgram) {
    System* system = SystemVmware::getInstance();
    testing::internal::CaptureStdout();
    void* handle = system->loadLibrary("quarrix");
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    // Must stop the test here on a null handle, because both symbol lookups below need a loaded
    // library. An absent symbol has to come back as null.
    ASSERT_NE(nullptr, handle);
    EXPECT_NE(nullptr, system->getSymbol(handle, "ProcessLibCommand"));
    EXPECT_EQ(nullptr, system->getSymbol(handle, "NoSuchEntry"));
}

TEST(SystemLoadLibrary, NeverTakesALibraryFromTheWorkingDirectory) {
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char templ[] = "/tmp/ravcli-cwd-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(templ));
    std::string dir = templ;
    {
        // The inner scope closes both streams before the load, so the copy is complete on disk. It
        // is also made before chdir, which keeps a relative binDir() valid.
        std::ifstream in(binDir() + "/libquarrix_noentry.so", std::ios::binary);
        ASSERT_TRUE(in.good());
        std::ofstream out(dir + "/libplanted.so", std::ios::binary);
        out << in.rdbuf();
    }
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
    ASSERT_EQ(0, chdir(dir.c_str()));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    void* handle = SystemVmware::getInstance()->loadLibrary("planted");
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    // The working directory belongs to the whole process, so it is put back before the result is
    // checked and before later tests run.
    ASSERT_EQ(0, chdir(previous));
    EXPECT_EQ(nullptr, handle);
    // The loader's reason, one line on standard error.
    EXPECT_NE(std::string::npos, printed.find("libplanted.so"));
    EXPECT_EQ('\n', printed.back());
    unlink((dir + "/libplanted.so").c_str());
    rmdir(dir.c_str());
}

TEST(SystemIdentity, OsNameAndReleaseAndHostName) {
    struct utsname u;
    ASSERT_EQ(0, uname(&u));
    // The preset text makes a call that returns 0 without filling the buffer fail the comparison.
    char os[256] = "placeholder";
    EXPECT_EQ(0, SystemVmware::getInstance()->getOsNameAndRelease(os));
    EXPECT_EQ(std::string(u.sysname) + " " + u.release, os);
    char host[256] = "placeholder";
    EXPECT_EQ(0, SystemVmware::getInstance()->getHostName(host));
    EXPECT_STREQ(u.nodename, host);
    uint8_t address[4] = {};
    // Only the status is checked, since the address depends on the machine running the test.
    EXPECT_EQ(0, SystemVmware::getInstance()->getIpAddress(address));
    EXPECT_EQ("/usr/bin", SystemVmware::getInstance()->getDefaultBinDir());
}

TEST(SolError, TakingTheLastErrorResetsIt) {
    reportSolError(-7);
    EXPECT_EQ(-7, getLastErrorValue());
    EXPECT_EQ(0, getLastErrorValue());
}

}  // namespace
