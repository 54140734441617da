// Resuming a drive's rebuild or copyback.
#include "commands/drive/ResumeDrvOps.h"

#include "command/TokenIds.h"

namespace {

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

ResumeDrvOps* ResumeDrvOps::createCp(uint16_t typeCode) { return typeCode == 7 ? new ResumeDrvOps() : nullptr; }

ArrayList<unsigned short>* ResumeDrvOps::getTokenIdList() {
    ArrayList<unsigned short>* list = new ArrayList<unsigned short>(4);
    list->add(TOKEN_CPID_RESUME_DRV_OPERATION);
    return list;
}

int ResumeDrvOps::process(CpController* controller, CmdObject* cmd) { return run(kResume, controller, cmd); }
