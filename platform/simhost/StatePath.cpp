// Where the simulated host's state lives, apart from the host itself: the driver host finds its
// own file beside it.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/simhost/SimHost.h"

namespace simhost {

std::string defaultStatePath() {
    const char* explicitPath = std::getenv("QUARRIX_SIM_STATE");
    if (explicitPath != nullptr && *explicitPath != '\0') return explicitPath;
    std::string base;
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg != nullptr && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0') {
            struct passwd* pw = getpwuid(getuid());
            home = pw != nullptr ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.local/state";
    }
    return base + "/ravcli/simhost.json";
}

}  // namespace simhost
