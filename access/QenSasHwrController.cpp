// A RAID-family controller.
#include "access/QenSasHwrController.h"

namespace {

// Supported PCI ids: one OEM partner's row, then the controller maker's.
const uint32_t kPartnerVendor = 0x1D49;
const uint32_t kMakerVendor = 0x1E81;
const uint32_t kPartnerDevices[] = {0x0010};
const uint32_t kMakerDevices[] = {0x0010, 0x0011, 0x0012, 0x0014, 0x0015, 0x0016, 0x0017,
                                  0x0020, 0x0021, 0x0022, 0x0024, 0x0025, 0x0026, 0x0027};
}  // namespace

// Controller is a virtual base, so the most derived class constructs it; the Controller(id)
// initialisers in the base classes are then skipped.
QenSasHwrController::QenSasHwrController(ControllerId* id)
    : Controller(id), ControllerClass(id), SasController(id), HwrController(id) {
    // Runs after every base constructor, so this code lands behind any they added and
    // matchOwnTypeList tries it first.
    typeList.add(kTypeCode);
}

QenSasHwrController::~QenSasHwrController() {}

uint16_t matchOwnTypeList(const ControllerTypeList& own, const ControllerTypeList& given) {
    // The index is signed so the countdown can end at -1; own codes 1, 2, 3 against given 1, 2
    // yield 2.
    for (int i = own.getCount() - 1; i >= 0; --i) {
        uint16_t code = own.get(static_cast<uint16_t>(i));
        for (uint16_t j = 0; j < given.getCount(); ++j)
            if (given.get(j) == code) return code;
    }
    return ControllerTypeList::kNone;
}

uint16_t QenSasHwrController::matchTypeList(ControllerTypeList& list) { return matchOwnTypeList(typeList, list); }

// Each call allocates a new list and new entries, and no pointer to them is kept here.
ArrayList<CtVendorDeviceId*>* QenSasHwrController::getVendorDeviceIds() {
    ArrayList<CtVendorDeviceId*>* list = new ArrayList<CtVendorDeviceId*>(15);
    for (uint32_t device : kPartnerDevices) list->add(new CtVendorDeviceId(kPartnerVendor, device));
    for (uint32_t device : kMakerDevices) list->add(new CtVendorDeviceId(kMakerVendor, device));
    return list;
}
