// Linked into the swapping-file-service build of the program: once the reader has looked at one
// file and before it opens it, the name is given to a link to something else (a FIFO, a device, a
// folder), as another user racing the run could. RAV_SWAP_FILE names the file (as the command line
// gives it), RAV_SWAP_TO what the link names; the name is swapped once.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/FileIOLibStdC.h"

namespace {

class SwappingFileIO : public FileIOLibStdC {
public:
    SwappingFileIO(const char* path, const char* replacement) : target(path), replacement(replacement) {}

protected:
    void betweenLookAndOpen(const char* path) override {
        if (path == nullptr || target != path || swapped.exchange(true)) return;
        const std::string link = target + ".swap";
        if (symlink(replacement.c_str(), link.c_str()) != 0 || rename(link.c_str(), target.c_str()) != 0)
            std::perror("swapping_file_io");
    }

private:
    const std::string target, replacement;
    std::atomic<bool> swapped{false};  // the adapter libraries read from threads of their own
};

struct Install {
    Install() {
        const char* path = std::getenv("RAV_SWAP_FILE");
        const char* replacement = std::getenv("RAV_SWAP_TO");
        // Never freed: the service answers until the very end of the run.
        if (path != nullptr && replacement != nullptr) FileIO::setInstance(new SwappingFileIO(path, replacement));
    }
} install;

}  // namespace
