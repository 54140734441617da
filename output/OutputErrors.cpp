// Failed writes of the run's output (the output file or standard output), kept for the exit status.
#include "output/OutputErrors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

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

}  // namespace

void noteOutputWriteFailure(const char* target, int error) {
    Failure& f = failure();
    if (f.failed) return;
    f.failed = true;
    f.target = target != nullptr ? target : "";
    f.error = error;
}

bool finishRunOutput() {
    errno = 0;
    if (fflush(stdout) != 0 || ferror(stdout) != 0) noteOutputWriteFailure("standard output", errno);
    const Failure& f = failure();
    if (!f.failed) return true;
    // A log file this run made and could not write to is not left behind empty.
    userfile::removeIfCreatedEmpty(f.target);
    std::string reason = f.error == ENOENT ? userfile::missingFolderText(f.target) : std::string();
    if (reason.empty()) reason = userfile::reasonText(f.error);
    fprintf(stderr, "The output could not be written to %s: %s\n", f.target.c_str(), reason.c_str());
    return false;
}
