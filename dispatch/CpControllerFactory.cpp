// The wrapper factory and the registration of the wrapper classes.
#include "dispatch/CpControllerFactory.h"

#include "dispatch/ControllerAccess.h"
#include "dispatch/CpControllerRegistration.h"
#include "dispatch/QenSasHwrCpController.h"

// Keeps a table of creators indexed by controller class type code, from which the command loop
// gets its wrappers; a slot has to be filled by registration before a creation asks for it.
CpControllerFactory* CpControllerFactory::getInstance() {
    static CpControllerFactory instance;
    return &instance;
}

CpControllerFactory::CpControllerFactory() {}

void CpControllerFactory::registerCreator(uint16_t typeCode, const CpControllerCreator& creator) {
    if (typeCode >= kSlotCount) return;
    slots[typeCode] = creator;
}

CpController* CpControllerFactory::createForType(uint16_t typeCode, Controller* controller, CmdObject* command) {
    // A code past the table and a slot still equal to a default-built creator both give null; the
    // command has then not been taken over, so the caller still has to delete it.
    if (typeCode >= kSlotCount || slots[typeCode] == CpControllerCreator()) return nullptr;
    return slots[typeCode](controller, command);
}

CpController* CpControllerFactory::create(Controller* controller, CmdObject* command) {
    return createForType(static_cast<uint16_t>(cpaccess::typeCode(controller)), controller, command);
}

namespace {
bool wrappersPending = true;
}  // namespace

void registerControllerWrappers() {
    if (!wrappersPending) return;
    wrappersPending = false;
    CpControllerRegistration<QenSasHwrCpController> raid(ctrltype::kRaidFamily);
}
