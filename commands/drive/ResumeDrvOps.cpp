// Resuming a drive's rebuild or copyback.
#include "commands/drive/ResumeDrvOps.h"

#include "command/TokenIds.h"

namespace {

// Gathers what resuming needs in one constant: the texts and, as member pointers, a check and an
// action each for rebuild and copyback. process adds nothing but the call of run.
const DriveSuspendResume::Kind kResume = {
    "ResumeDrvOps",
    "On Controller %d, Resume background operations is not allowed",
    {"Resume Drive Rebuild", &PhysicalDevice::isRebuildResumeAllowed, "Resume Rebuild is not allowed.",
     &PhysicalDevice::resumeRebuild},
    {"Resume Drive Copyback", &PhysicalDevice::isCopyBackResumeAllowed, "Resume Copyback is not allowed.",
     &PhysicalDevice::resumeCopyBack},
    true,
};

}  // namespace

int ResumeDrvOps::process(CpController* controller, CmdObject* cmd) { return run(kResume, controller, cmd); }
