// Appends a line to late.log through the file service from an exit handler that runs after the
// process's static objects are gone, as a library thread still logging while the process ends.
// Usage: late_log_probe   (run in a scratch directory)
#include <cstdlib>

#include "base/FileHandle.h"
#include "base/FileIO.h"

namespace {

void appendLate() {
    FileIO* io = FileIO::getInstance();
    FileHandle* f = io->openAppendRegular("late.log", "a");
    if (f == nullptr) std::_Exit(3);
    io->printf(f, "%s\n", "late line");
    if (io->close(f) != 0) std::_Exit(4);
}

}  // namespace

int main() {
    // Registered before the service is made, so it runs after the service's static storage would
    // have been torn down.
    std::atexit(appendLate);
    FileIO::getInstance();
    return 0;
}
