// SAS adapter class of the IT branch.
#include "access/ITSasHwrController.h"

#include "access/QenSasHwrController.h"

namespace {
const uint32_t kMakerVendor = 0x1E81;
const uint32_t kMakerDevices[] = {0x00A0, 0x00A1};
}  // namespace

ITSasHwrController::ITSasHwrController(ControllerId* id)
    : Controller(id), ControllerClass(id), SasController(id), HwrController(id) {
    typeList.add(kTypeCode);
}

ITSasHwrController::~ITSasHwrController() {}

uint16_t ITSasHwrController::matchTypeList(ControllerTypeList& list) { return matchOwnTypeList(typeList, list); }

ArrayList<CtVendorDeviceId*>* ITSasHwrController::getVendorDeviceIds() {
    ArrayList<CtVendorDeviceId*>* list = new ArrayList<CtVendorDeviceId*>(2);
    for (uint32_t device : kMakerDevices) list->add(new CtVendorDeviceId(kMakerVendor, device));
    return list;
}
