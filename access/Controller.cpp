// A detected storage controller: the single road of firmware commands to it.
#include "access/Controller.h"

#include <cstring>

#include "access/ControllerId.h"
#include "access/DataProvider.h"
#include "access/DcmdMfiDpParams.h"
#include "access/QxCddp.h"
#include "firmware/DcmdOpcodes.h"

namespace {
uint8_t controllerIndexBase = 0;
ControllerDetectMethodList* registry = nullptr;

// Reads that leave the controller as it was: its records, lists and the configuration.
bool isPlainRead(const DpParams& params) {
    if (params.getKind() != DpParams::kDcmd) return false;
    switch (static_cast<const DcmdMfiDpParams&>(params).getOpcode()) {
        case VX_DCMD_CTRL_GET_INFO:
        case VX_DCMD_CTRL_OEM_INFO_GET:
        case VX_DCMD_CTRL_PROPERTIES_GET:
        case VX_DCMD_CTRL_MFC_DEFAULTS_GET:
        case VX_DCMD_CTRL_MFC_MFG_GET:
        case VX_DCMD_PD_GET_LIST:
        case VX_DCMD_PD_LIST_QUERY:
        case VX_DCMD_PD_GET_INFO:
        case VX_DCMD_LD_GET_LIST:
        case VX_DCMD_LD_GET_INFO:
        case VX_DCMD_CFG_READ:
        case VX_DCMD_BBU_GET_STATUS:
        case VX_DCMD_ENCL_GET_LIST:
            return true;
        default:
            return false;
    }
}

// Refused for controllers of the id type 1 (no detection path makes one).
bool isRefusedForType1(uint32_t opcode) {
    return opcode == VX_DCMD_CTRL_TTY_CLEAR || opcode == VX_DCMD_CTRL_TTY_READ ||
           opcode == VX_DCMD_CTRL_CC_SCHED_GET_STATUS || opcode == VX_DCMD_CTRL_CC_SCHED_GET_PROPERTIES;
}
}  // namespace

uint8_t getControllerIndexBase() { return controllerIndexBase; }
void setControllerIndexBase(uint8_t base) { controllerIndexBase = base; }

Controller::Controller(ControllerId* id)
    : typeList(kTypeListCapacity), id(id), providers(new ArrayList<DataProvider*>(4)), oemId(0) {
    typeList.add(ctrltype::kSystemLevel);
    std::memset(pciInfo, 0, sizeof(pciInfo));
}

Controller::~Controller() { delete providers; }

int Controller::getTypeCode() { return ctrltype::kSystemLevel; }
ControllerTypeList& Controller::getTypeList() { return typeList; }
ControllerId* Controller::getControllerId() { return id; }
void Controller::release() { delete this; }

int32_t Controller::execute(DpParams& params) {
    uint8_t kind = params.getKind();
    params.setControllerId(getControllerId());
    if (!isPlainRead(params)) ++changeCount;
    if (kind == DpParams::kDcmd && id != nullptr && id->getType() == ctrltype::kRestrictedLibrary &&
        isRefusedForType1(static_cast<DcmdMfiDpParams&>(params).getOpcode()))
        return 2;
    for (uint16_t i = 0; i < providers->getCount(); ++i) {
        DataProvider* provider = providers->get(i);
        if (provider->canHandle(kind)) return provider->process(params);
    }
    return -1;
}

void Controller::addDataProvider(DataProvider* provider) { providers->add(provider); }

int32_t Controller::getPciInfo(uint8_t* out) {
    ControllerDetectorDataProvider* detector = QxCddp::getInstance();
    if (detector == nullptr) return -1;
    int32_t status = detector->getPciInfo(id, pciInfo);
    if (status != 0) return status;
    std::memcpy(out, pciInfo, sizeof(pciInfo));
    return 0;
}

void Controller::addDetectMethod(const DetectMethod& method) { ControllerDetectMethodList::addTo(registry, method); }

uint16_t detectControllerType(CddpData* data) {
    if (registry == nullptr) return ControllerDetectMethodList::kNoClass;
    return registry->detect(data);
}
