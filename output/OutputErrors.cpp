// Failed writes of the run's output (the output file or standard output), kept for the exit status.
#include "output/OutputErrors.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <poll.h>
#include <unistd.h>

#include "base/UserFile.h"

namespace {

struct Failure {
    bool failed;
    std::string target;
    int error;
};

Failure& failure() {
    static Failure f = {false, std::string(), 0};
    return f;
}

// Whether standard output's reader has gone: the failed write said so, or its pipe or socket has
// no reader left.
bool readerLeft(int error) {
    if (error == EPIPE) return true;
    struct pollfd out = {STDOUT_FILENO, POLLOUT, 0};
    return poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0;
}

// A handler, not SIG_IGN: a disposition of "ignore" would pass to the programs the run starts.
void onClosedPipe(int) {}

}  // namespace

void endAnswerOnClosedOutput() {
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = onClosedPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

void noteOutputWriteFailure(const char* target, int error) {
    Failure& f = failure();
    if (f.failed) return;
    f.failed = true;
    f.target = target != nullptr ? target : "";
    f.error = error;
}

bool finishRunOutput() {
    errno = 0;
    if ((fflush(stdout) != 0 || ferror(stdout) != 0) && !readerLeft(errno))
        noteOutputWriteFailure("standard output", errno);
    const Failure& f = failure();
    if (!f.failed) return true;
    // A log file this run made and could not write to is not left behind empty.
    userfile::removeIfCreatedEmpty(f.target);
    std::string reason = f.error == ENOENT ? userfile::missingFolderText(f.target) : std::string();
    if (reason.empty()) reason = userfile::reasonText(f.error);
    fprintf(stderr, "The output could not be written to %s: %s\n", f.target.c_str(), reason.c_str());
    return false;
}
