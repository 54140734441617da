// Lists the adapters of the IT and IR3 libraries.
#include "access/QxItControllerExplorer.h"

#include <cstring>
#include <memory>

#include "access/QuarrixItDp.h"
#include "access/QxItControllerMgmt.h"
#include "access/QxItCtrlId.h"
#include "log/DebugLog.h"

namespace {

const uint32_t kCtrlInfoBuffer = 2464;
const int32_t kRecoverable = 0x8135;
const int32_t kUnrecoverable = 0x8161;

// The library's controller list, its count bounded by the list's capacity.
uint16_t readList(QuarrixItDp* provider, QxCtrlList* list, int32_t* status) {
    std::memset(list, 0, sizeof(*list));
    *status = provider->sendLibCommand(QX_CMDTYPE_SYSTEM, QX_GET_CTRL_LIST, 0, list, sizeof(*list));
    provider->setDefaultCtrlId(list->ctrlId[0]);
    return list->count > QX_MAX_CTRL_IN_LIST ? QX_MAX_CTRL_IN_LIST : list->count;
}

bool listedBefore(const QxCtrlList& list, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i)
        if (list.ctrlId[i] == list.ctrlId[n]) return true;
    return false;
}

// The IT library's adapters; reported is the count the library gave.
void exploreIt(ArrayList<ControllerId*>* out, uint16_t* reported) {
    *reported = 0;
    debugLog(3, "QxItControllerExplorer::explore - Getting instance of QXIT library");
    QuarrixItDp* it = QuarrixItDp::getInstance(ctrltype::kItLibrary);
    if (it == nullptr) {
        debugLog(1, "QxItControllerExplorer::explore - No instance of QXIT library available, no IT adapter listed");
        return;
    }
    QxCtrlList list;
    int32_t status;
    debugLog(3, "QxItControllerExplorer::explore - Issuing QX_GET_CTRL_LIST to QXIT");
    uint16_t count = readList(it, &list, &status);
    debugLog(3, "QxItControllerExplorer::explore - Issuing QX_GET_CTRL_LIST to QXIT - retCode:0x%x",
             static_cast<unsigned>(status));
    debugLog(3, "QxItControllerExplorer::explore - Controller count:%d", count);
    *reported = count;
    for (uint16_t i = 0; i < count; ++i) {
        debugLog(3, "QxItControllerExplorer::explore - Controller count index:%d", i);
        if (listedBefore(list, i)) continue;
        uint32_t libId = list.ctrlId[i];
        QxPciInfo pci;
        std::memset(&pci, 0, sizeof(pci));
        int32_t rc = it->sendLibCommand(QX_CMDTYPE_CONTROLLER, QX_GET_PCI_INFO, libId, &pci, sizeof(pci));
        debugLog(3, "QxItControllerExplorer::explore - Issuing QX_GET_PCI_INFO to QXIT - retCode:0x%x",
                 static_cast<unsigned>(rc));
        if (rc != 0) std::memset(&pci, 0, sizeof(pci));
        uint16_t domain = static_cast<uint16_t>(pci.domain & 0xFFFF);
        debugLog(3, "QxItControllerExplorer::explore - Domain:%d Bus:%d device:%d Function:%d", domain, pci.bus,
                 pci.device, pci.function);
        std::unique_ptr<uint8_t[]> info(new uint8_t[kCtrlInfoBuffer]());
        rc = it->sendLibCommand(QX_CMDTYPE_CONTROLLER, QX_GET_CTRL_INFO, libId, info.get(), kCtrlInfoBuffer);
        debugLog(3, "QxItControllerExplorer::explore - Issuing QX_GET_CTRL_INFO to QXIT - retCode:0x%x",
                 static_cast<unsigned>(rc));
        uint32_t idStatus;
        if (rc == 0) {
            debugLog(3, "QxItControllerExplorer::explore - Adapter is good");
            idStatus = QxItCtrlId::kUsable;
        } else if (rc == kRecoverable) {
            debugLog(3, "QxItControllerExplorer::explore - Adapter is in invalid state but can be recovered");
            idStatus = QxItControllerMgmt::mayRepair() ? QxItCtrlId::kUsable : QxItCtrlId::kInvalidRecoverable;
        } else if (rc == kUnrecoverable) {
            debugLog(3,
                     "QxItControllerExplorer::explore - Adapter is in invalid/tampered state but cannot be recovered");
            idStatus = QxItCtrlId::kInvalidUnrecoverable;
        } else {
            continue;
        }
        QxItCtrlId* id = new QxItCtrlId(libId, pci.bus, pci.device, pci.function, domain, idStatus);
        id->setType(ctrltype::kItLibrary);
        out->add(id);
    }
}

// The IR3 library's adapters; reported is the count the library gave.
void exploreIr3(ArrayList<ControllerId*>* out, uint16_t* reported) {
    *reported = 0;
    QuarrixItDp* ir3 = QuarrixItDp::getInstance(ctrltype::kIr3Library);
    if (ir3 == nullptr) return;
    QxCtrlList list;
    int32_t status;
    uint16_t count = readList(ir3, &list, &status);
    *reported = count;
    bool infoOk[QX_MAX_CTRL_IN_LIST] = {false};
    std::unique_ptr<uint8_t[]> info(new uint8_t[kCtrlInfoBuffer]());
    for (uint16_t i = 0; i < count; ++i)
        infoOk[i] = ir3->sendLibCommand(QX_CMDTYPE_CONTROLLER, QX_GET_CTRL_INFO, list.ctrlId[i], info.get(),
                                        kCtrlInfoBuffer) == 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (listedBefore(list, i)) continue;
        QxPciInfo pci;
        std::memset(&pci, 0, sizeof(pci));
        int32_t rc = ir3->sendLibCommand(QX_CMDTYPE_CONTROLLER, QX_GET_PCI_INFO, list.ctrlId[i], &pci, sizeof(pci));
        uint32_t idStatus;
        if (rc == 0 && infoOk[i]) {
            idStatus = QxItCtrlId::kUsable;
        } else if (rc == kRecoverable) {
            if (!QxItControllerMgmt::mayRepair()) std::memset(&pci, 0, sizeof(pci));
            idStatus = QxItControllerMgmt::mayRepair() ? QxItCtrlId::kUsable : QxItCtrlId::kInvalidRecoverable;
        } else {
            continue;
        }
        QxItCtrlId* id =
            new QxItCtrlId(list.ctrlId[i], pci.bus, pci.device, pci.function, pci.domain & 0xFFFF, idStatus);
        id->setType(ctrltype::kIr3Library);
        out->add(id);
    }
}

}  // namespace

QxItControllerExplorer* QxItControllerExplorer::getInstance() {
    static QxItControllerExplorer instance;
    return &instance;
}

QxItControllerExplorer::~QxItControllerExplorer() {}

ArrayList<ControllerId*>* QxItControllerExplorer::explore(ArrayList<CtVendorDeviceId*>*) {
    debugLog(3, "QxItControllerExplorer::explore - Entering");
    ArrayList<ControllerId*>* it = new ArrayList<ControllerId*>(4);
    ArrayList<ControllerId*>* ir3 = new ArrayList<ControllerId*>(4);
    uint16_t itCount = 0, ir3Count = 0;
    exploreIr3(ir3, &ir3Count);
    exploreIt(it, &itCount);
    if (itCount + ir3Count == 0) {
        delete it;
        delete ir3;
        return nullptr;
    }
    for (uint16_t i = 0; i < ir3->getCount(); ++i) it->add(ir3->get(i));
    delete ir3;
    return it;
}
