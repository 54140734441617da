// One supported PCI vendor and device id pair, and the process-wide list of them.
#include "access/CtVendorDeviceId.h"

#include "access/ControllerMgmt.h"
#include "base/ArrayList.h"

namespace {
ArrayList<CtVendorDeviceId*>* vendorDeviceList = nullptr;
}

CtVendorDeviceId::~CtVendorDeviceId() {}

void addVendorDeviceIds(ArrayList<CtVendorDeviceId*>* table) {
    if (vendorDeviceList == nullptr) vendorDeviceList = new ArrayList<CtVendorDeviceId*>(4);
    for (uint16_t i = 0; i < table->getCount(); ++i) vendorDeviceList->add(table->get(i));
    delete table;
}

ArrayList<CtVendorDeviceId*>* getVendorDeviceList() { return vendorDeviceList; }

void releaseVendorDeviceList() {
    if (vendorDeviceList == nullptr) return;
    for (uint16_t i = 0; i < vendorDeviceList->getCount(); ++i) delete vendorDeviceList->get(i);
    delete vendorDeviceList;
    vendorDeviceList = nullptr;
}
