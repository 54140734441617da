// Program entry: argument rewriting, the joined line, help mode, edition filter, exit status, log masking.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/CtMain.h"
#include "app/RunFlags.h"
#include "frontend/SecretMask.h"
#include "frontend/edition/EditionBlock.h"
#include "log/DebugLogger.h"

namespace {

// Drives the program's entry steps and compares their results with tables. Argv owns writable,
// terminated copies of the words, because rewriteArguments changes the argument list and
// joinCommandLine then reads the changed words. Both helpMode and the debug level are global, so
// tests that touch them reset or restore them. Separate tests cover a failed allocation, the
// edition's OEM list, the mapping of results to exit status and the masking of secrets before a
// line is logged.
struct Argv {
    std::vector<std::string> words;
    std::vector<std::vector<char>> storage;
    // These point into storage, so a copied Argv would still refer to the characters of the one it
    // was copied from.
    std::vector<char*> pointers;
    explicit Argv(std::vector<std::string> w) : words(std::move(w)) {
        for (const std::string& s : words) storage.emplace_back(s.begin(), s.end()), storage.back().push_back('\0');
        // Addresses are taken in a second pass, since adding the terminator may move a word's
        // characters.
        for (auto& s : storage) pointers.push_back(s.data());
    }
    int argc() { return static_cast<int>(pointers.size()); }
    char** argv() { return pointers.data(); }
};

std::string joinedLine(int argc, char** argv) {
    char* line = CtMain::joinCommandLine(argc, argv);
    std::string text = line ? line : "";
    // The joined line belongs to the caller and is released with free, which also accepts null.
    free(line);
    return text;
}

}  // namespace

TEST(Entry, CommandLineAndHelpMode) {
    // The program name is left out of the line, and a bare call becomes the fixed words "pleh ? ".
    // In these rows help mode is set when a help word comes last after at least one other word:
    // "/c0 show help" sets it, while "help" alone and "help legacy" at the end do not. The dash of
    // -v is handled only in first position, as "show -v" shows.
    struct Case {
        std::vector<std::string> words;
        const char* line;
        bool help;
    } cases[] = {
        {{"ravcli"}, "pleh ? ", false},
        {{"ravcli", "-h"}, "h ", false},
        {{"ravcli", "-HeLp"}, "h ", false},
        {{"ravcli", "-?"}, "h ", false},
        {{"ravcli", "-V"}, "version ", false},
        {{"ravcli", "v"}, "version ", false},
        {{"ravcli", "show", "-v"}, "show -v ", false},
        {{"ravcli", "/c0", "show"}, "/c0 show ", false},
        {{"ravcli", "/c0", "show", "help"}, "/c0 show help ", true},
        {{"ravcli", "/c0", "show", "help", "legacy"}, "/c0 show help legacy ", false},
        {{"ravcli", "help"}, "help ", false},
        {{"ravcli", "/c0", "-h"}, "/c0 h ", true},
        {{"ravcli", "/c0", "?"}, "/c0 ? ", true},
        {{"ravcli", "/c0", "show", "nolog"}, "/c0 show nolog ", false},
    };
    int savedLevel = DebugLogger::getDebugLevel();
    for (Case& c : cases) {
        Argv args(c.words);
        // Cleared for each row, so that a true left by one row cannot pass for the result of the
        // next.
        helpMode = false;
        bool nolog = false;
        CtMain::rewriteArguments(args.argc(), args.argv(), &nolog);
        EXPECT_EQ(joinedLine(args.argc(), args.argv()), c.line) << c.line;
        EXPECT_EQ(helpMode, c.help) << c.line;
    }
    EXPECT_EQ(joinedLine(0, nullptr), "");

    Argv nologWords({"ravcli", "/c0", "show", "NoLog"});
    bool nolog = false;
    // Starting from a level other than 0 makes the drop to 0 by nolog visible. The word matches in
    // any case and stays in the arguments.
    DebugLogger::setDebugLevel(4);
    CtMain::rewriteArguments(nologWords.argc(), nologWords.argv(), &nolog);
    EXPECT_TRUE(nolog);
    EXPECT_EQ(DebugLogger::getDebugLevel(), 0);
    EXPECT_STREQ(nologWords.argv()[3], "NoLog");
    DebugLogger::setDebugLevel(savedLevel);
    helpMode = false;
}

TEST(Entry, NoMemoryForTheLine) {
    int savedLevel = DebugLogger::getDebugLevel();
    Argv args({"ravcli", "/c0", "show", "nolog"});
    testing::internal::CaptureStdout();
    // The allocator always returns null, so joining the line fails and main must report it and
    // return 1.
    int result = CtMain::main(args.argc(), args.argv(), [](size_t) -> void* { return nullptr; });
    std::string out = testing::internal::GetCapturedStdout();
    DebugLogger::setDebugLevel(savedLevel);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out, "\nMemory Allocation Failed.\n");
}

TEST(Entry, EditionFilter) {
    EditionBlock block = kRavcliEditionBlock;
    EXPECT_TRUE(isOemSupportedBy(block, 1));
    EXPECT_TRUE(isOemSupportedBy(block, 0));
    EXPECT_FALSE(isOemSupportedBy(block, 2));
    // 0xFF is accepted with this list but refused by the full list below, which has no terminator.
    EXPECT_TRUE(isOemSupportedBy(block, 0xFF));

    // Mode 1 lifts the restriction: id 2, refused just above, is now accepted with the same list.
    block.mode = 1;
    EXPECT_TRUE(isOemSupportedBy(block, 2));

    EXPECT_TRUE(isOemSupportedBy(kValtcliEditionBlock, 2));
    EXPECT_FALSE(isOemSupportedBy(kValtcliEditionBlock, 1));

    // A full list of 24 ids without terminator is compared entry by entry.
    EditionBlock full = kValtcliEditionBlock;
    // The ids run from 10 to 33, so 33 tests the last slot and 34 the first value beyond it.
    for (int i = 0; i < 24; ++i) full.oemIds[i] = static_cast<uint8_t>(10 + i);
    EXPECT_TRUE(isOemSupportedBy(full, 33));
    EXPECT_FALSE(isOemSupportedBy(full, 34));
    EXPECT_FALSE(isOemSupportedBy(full, 0xFF));

    EXPECT_EQ(memcmp(kRavcliEditionBlock.marker, kRavcliEditionBlock.trailerMarker, 32), 0);
    for (char c : kRavcliEditionBlock.marker) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    EXPECT_TRUE(isOemSupported(1));
    EXPECT_EQ(getBuildOemFlag(), 0);
}

TEST(Entry, ExitStatus) {
    // The status is the low byte of the result, so -2 gives 254 and 0x8119 gives 0x19. 256, -256
    // and 512 have a low byte of 0 and become 1, as a failure would otherwise look like success to
    // the shell.
    struct Case {
        int result, status;
    } cases[] = {{0, 0}, {-1, 255}, {1, 1}, {-2, 254}, {0x8119, 0x19}, {256, 1}, {-256, 1}, {512, 1}};
    for (const Case& c : cases) EXPECT_EQ(CtMain::exitStatus(c.result), c.status) << c.result;
}

TEST(Entry, SecretsAreMaskedForTheLog) {
    // A value becomes eight asterisks whatever its length, so the log does not reveal how long it
    // was. Quoted values count as one, blanks included. Names must match whole: securitykeyid
    // stays, and -CreateSecurityKey does not cause the option after it to be masked.
    struct Case {
        const char* line;
        const char* masked;
    } cases[] = {
        {"/ c 0 set securitykey=Abc123! ", "/ c 0 set securitykey=******** "},
        {"/ c 0 set SecurityKey = \"a b\" passphrase=xyz ", "/ c 0 set SecurityKey = ******** passphrase=******** "},
        {"/ c 0 set securitykey=new oldsecuritykey=old ", "/ c 0 set securitykey=******** oldsecuritykey=******** "},
        {"-CreateSecurityKey -SecurityKey k1 -Passphrase p1 -a0 ",
         "-CreateSecurityKey -SecurityKey ******** -Passphrase ******** -a0 "},
        {"/ c 0 show ", "/ c 0 show "},
        {"/ c 0 show securitykeyid ", "/ c 0 show securitykeyid "},
    };
    for (const Case& c : cases) EXPECT_EQ(maskSecrets(c.line), c.masked) << c.line;
}
