// Fuzz target: read-and-print commands run in-process against a library that answers from the
// input. The first byte picks the command line, the rest are the replies' records (see
// platform/replies/ReplyLibrary.cpp). The program keeps its state for one run (singletons, the
// library unloaded at the end, sub-managers that found nothing dropped), so each input runs in a
// child of a process that never ran a command; a child that dies or reports ends the parent the
// same way, so that the fuzzer keeps the input.
#include <dlfcn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/CtMain.h"
#include "app/edition/Edition.h"
#include "fuzz/SharedCounters.h"
#include "output/OutputSink.h"

namespace {

const char* const kCommands[] = {
    "/c0 show",
    "/c0 show all",
    "/c0/vall show all",
    "/c0/eall/sall show all",
    "/c0 show events",
    "/c0/bbu show all",
    "/c0/eall show all",
    "/c0/fall show",
    "/call show",
    "/c0/dall show",
    "/c0 show termlog",
    "/c0/vall show",
    "show",
    "/c0 show J",
    "/c0 show all J",
    "/c0/vall show all J",
    "/c0/eall/sall show all J",
    "/c0 show events J",
    "/c0/bbu show all J",
    "/c0/eall show all J",
    "/c0/fall show J",
    "/call show J",
    "/c0/dall show J",
    "/c0 show termlog J",
    "/c0/vall show J",
    "show J",
};
const size_t kCommandCount = sizeof(kCommands) / sizeof(kCommands[0]);
const size_t kMaxInput = 1 << 20;

typedef void (*ReplySourceFn)(const uint8_t*, size_t);

// The reply library beside this program, kept loaded for the whole process: the program's own
// load of the same file finds it.
ReplySourceFn replySource() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return nullptr;
    path[n] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return nullptr;
    std::string library = std::string(path, slash) + "/libquarrix.so";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "%s: %s\n", library.c_str(), dlerror());
        return nullptr;
    }
    return reinterpret_cast<ReplySourceFn>(dlsym(handle, "QuarrixReplySource"));
}

extern "C" __attribute__((weak)) void __lsan_do_leak_check();

void runCommand(ReplySourceFn source, const uint8_t* data, size_t size) {
    std::string line = kCommands[data[0] % kCommandCount];
    std::vector<std::string> words{"ravcli"};
    for (size_t start = 0; start < line.size();) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    words.push_back("nolog");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);

    source(data + 1, size - 1);
    CtMain::main(static_cast<int>(words.size()), argv.data());
    closeOutputFile();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ReplySourceFn source = [] {
        // The reports are expected output, not findings.
        if (!std::freopen("/dev/null", "w", stdout)) return static_cast<ReplySourceFn>(nullptr);
        selectBuildEdition();
        shareCoverageCounters();
        return replySource();
    }();
    if (source == nullptr) __builtin_trap();
    if (size == 0 || size > kMaxInput) return 0;

    std::fflush(stderr);
    pid_t child = fork();
    if (child < 0) __builtin_trap();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        runCommand(source, data, size);
        if (__lsan_do_leak_check != nullptr) __lsan_do_leak_check();
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {}
    if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) {
        std::fprintf(stderr, "the run ended with %s %d\n", WIFSIGNALED(status) ? "signal" : "status",
                     WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        std::abort();
    }
    return 0;
}
