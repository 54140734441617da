// Pausing a drive's rebuild or copyback.
#include "commands/drive/PauseDrvOps.h"

#include "command/TokenIds.h"

namespace {

// Describes pausing as data for the inherited run: the texts, then for rebuild and again for
// copyback an allowed check paired with its suspend call, so process only passes this table on.
const DriveSuspendResume::Kind kPause = {
    "PauseDrvOps",
    "On Controller %d, Pause background operations is not allowed!",
    {"Pause Drive Rebuild", &PhysicalDevice::isRebuildSuspendAllowed, "Pause Rebuild is not allowed.",
     &PhysicalDevice::suspendRebuild},
    {"Pause Drive Copyback", &PhysicalDevice::isCopyBackSuspendAllowed, "Pause Copyback is not allowed.",
     &PhysicalDevice::suspendCopyBack},
    false,
};

}  // namespace

int PauseDrvOps::process(CpController* controller, CmdObject* cmd) { return run(kPause, controller, cmd); }
