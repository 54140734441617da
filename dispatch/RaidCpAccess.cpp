// Model and firmware access of the RAID-family command processors.
#include "dispatch/RaidCpAccess.h"

#include "access/Controller.h"
#include "access/DcmdMfiDpParams.h"
#include "access/DcmdMfiDpPrvParams.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "mfi/RmDataMfi.h"
#include "model/RaidManager.h"

namespace raidcp {

RaidManager* modelOf(CpController* cp) {
    Controller* controller = cp != nullptr ? cp->getController() : nullptr;
    if (controller == nullptr) return nullptr;
    // The firmware-interface data source is wired into the model once, before the first model.
    static bool wired = false;
    if (!wired) {
        registerMfiDataSource();
        wired = true;
    }
    return RaidManager::getInstance(controller);
}

int32_t adapterOf(CpController* cp, Adapter** out) {
    RaidManager* model = modelOf(cp);
    if (model == nullptr) return kNoModel;
    int32_t status = model->refresh();
    if (status != 0) return status;
    return model->getAdapter(out);
}

int32_t currentAdapterOf(CpController* cp, Adapter** out) {
    RaidManager* model = modelOf(cp);
    return model != nullptr ? model->getAdapter(out) : kNoModel;
}

int32_t sendDcmd(CpController* cp, uint32_t opcode, const DcmdMbox& mbox, void* buffer, uint32_t length) {
    Controller* controller = cp != nullptr ? cp->getController() : nullptr;
    if (controller == nullptr) return -1;
    DcmdMfiDpParams params(opcode, mbox, buffer, length);
    return controller->execute(params);
}

int32_t sendDcmd(CpController* cp, uint32_t opcode, void* buffer) { return sendDcmd(cp, opcode, DcmdMbox(), buffer); }

int32_t sendPrvDcmd(CpController* cp, uint32_t opcode, const DcmdMbox& mbox, void* buffer, uint32_t length) {
    Controller* controller = cp != nullptr ? cp->getController() : nullptr;
    if (controller == nullptr) return -1;
    DcmdMfiDpPrvParams params(opcode, mbox, buffer, length);
    return controller->execute(params);
}

uint8_t ctrlIndex(CpController* cp) {
    Controller* controller = cp != nullptr ? cp->getController() : nullptr;
    return controller != nullptr ? cpaccess::ctrlIndex(controller) : 255;
}

}  // namespace raidcp
