// Pausing a drive's rebuild or copyback.
#include "commands/drive/PauseDrvOps.h"

#include "command/TokenIds.h"

namespace {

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

PauseDrvOps* PauseDrvOps::createCp(uint16_t typeCode) { return typeCode == 7 ? new PauseDrvOps() : nullptr; }

ArrayList<unsigned short>* PauseDrvOps::getTokenIdList() {
    ArrayList<unsigned short>* list = new ArrayList<unsigned short>(4);
    list->add(TOKEN_CPID_PAUSE_DRV_OPERATION);
    return list;
}

int PauseDrvOps::process(CpController* controller, CmdObject* cmd) { return run(kPause, controller, cmd); }
