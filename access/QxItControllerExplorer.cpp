// Lists the adapters of the IT and IR3 libraries.
#include "access/QxItControllerExplorer.h"

#include <cstring>
#include <memory>

#include "access/QuarrixItDp.h"
#include "access/QxItCddp.h"
#include "access/QxItControllerMgmt.h"
#include "access/QxItCtrlId.h"
#include "itplatform/ItPlatform.h"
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

// The adapters a library listed before its initialisation failed: each keeps its place and
// fails with the initialisation's status.
uint16_t listFailedLibrary(uint32_t tag, ArrayList<ControllerId*>* out) {
    QxCtrlList list;
    int32_t status = 0;
    const uint16_t count = QuarrixItDp::failedListing(tag, &list, &status);
    for (uint16_t i = 0; i < count; ++i) {
        if (listedBefore(list, i)) continue;
        QxItCtrlId* id = new QxItCtrlId(list.ctrlId[i], 0, 0, 0, 0, QxItCtrlId::kReadFailed);
        id->setReadFailure("event registration", status, false);
        id->setType(static_cast<uint8_t>(tag));
        out->add(id);
    }
    return count;
}

// Where the library found the adapter: its control-device number, and whether its type is unknown.
void noteControlDevice(const QuarrixItDp* provider, QxItCtrlId* id) {
    bool typeUnknown = false;
    const int32_t number = provider->controlDeviceNumber(id->getLibCtrlId(), &typeUnknown);
    id->setControlDevice(number, typeUnknown);
}

// An adapter whose library failed a discovery read twice: kept in its place, failed, and asked
// nothing more; null for any other.
QxItCtrlId* failedAtDiscovery(const QuarrixItDp* provider, uint32_t libId, uint32_t tag) {
    int32_t status = 0;
    const char* read = provider->discoveryFailure(libId, &status);
    if (read == nullptr) return nullptr;
    debugLog(3, "QxItControllerExplorer::explore - the %s of 0x%x failed at discovery: 0x%x", read, libId,
             static_cast<unsigned>(status));
    QxItCtrlId* id = new QxItCtrlId(libId, 0, 0, 0, 0, QxItCtrlId::kReadFailed);
    id->setReadFailure(read, status, false);
    id->setType(static_cast<uint8_t>(tag));
    noteControlDevice(provider, id);
    return id;
}

// The control device answers each library for every number it probes, so an adapter whose
// information fails there is listed, failed, by both. Each number is listed once: by the library
// that knows the adapter's type, else by the first in numbering order (the IT library).
void listEachNumberOnce(ArrayList<ControllerId*>* it, ArrayList<ControllerId*>* ir3) {
    for (uint16_t j = ir3->getCount(); j > 0; --j) {
        QxItCtrlId* b = static_cast<QxItCtrlId*>(ir3->get(j - 1));
        if (b->getControlNumber() < 0) continue;
        for (uint16_t i = 0; i < it->getCount(); ++i) {
            QxItCtrlId* a = static_cast<QxItCtrlId*>(it->get(i));
            if (a->getControlNumber() != b->getControlNumber()) continue;
            debugLog(3, "QxItControllerExplorer::explore - control-device number %d listed by both libraries",
                     b->getControlNumber());
            if (b->isTypeUnknown()) {
                ir3->remove(j - 1);
                delete b;
            } else if (a->isTypeUnknown()) {
                it->remove(i);
                delete a;
            }
            break;
        }
    }
}

// The IT library's adapters; reported is the count the library gave.
void exploreIt(ArrayList<ControllerId*>* out, uint16_t* reported) {
    *reported = 0;
    debugLog(3, "QxItControllerExplorer::explore - Getting instance of QXIT library");
    QuarrixItDp* it = QuarrixItDp::getInstance(ctrltype::kItLibrary);
    if (it == nullptr) {
        *reported = listFailedLibrary(ctrltype::kItLibrary, out);
        if (*reported == 0)
            debugLog(1,
                     "QxItControllerExplorer::explore - No instance of QXIT library available, no IT adapter listed");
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
        if (QxItCtrlId* failed = failedAtDiscovery(it, libId, ctrltype::kItLibrary)) {
            out->add(failed);
            continue;
        }
        QxPciInfo pci;
        std::memset(&pci, 0, sizeof(pci));
        debugLog(3, "QxItControllerExplorer::explore - Issuing QX_GET_PCI_INFO to QXIT");
        int32_t rc = it->sendLibCommand(QX_CMDTYPE_CONTROLLER, QX_GET_PCI_INFO, libId, &pci, sizeof(pci));
        debugLog(3, "QxItControllerExplorer::explore - Issuing QX_GET_PCI_INFO to QXIT - retCode:0x%x",
                 static_cast<unsigned>(rc));
        const bool located = rc == 0;
        uint16_t domain = 0;
        if (located) {
            domain = static_cast<uint16_t>(pci.domain & 0xFFFF);
            debugLog(3, "QxItControllerExplorer::explore - Domain:%d Bus:%d device:%d Function:%d", domain, pci.bus,
                     pci.device, pci.function);
        } else {
            std::memset(&pci, 0, sizeof(pci));
        }
        std::unique_ptr<uint8_t[]> info(new uint8_t[kCtrlInfoBuffer]());
        debugLog(3, "QxItControllerExplorer::explore - Issuing QX_GET_CTRL_INFO to QXIT");
        rc = it->sendLibCommand(QX_CMDTYPE_CONTROLLER, QX_GET_CTRL_INFO, libId, info.get(), kCtrlInfoBuffer);
        debugLog(3, "QxItControllerExplorer::explore - Issuing QX_GET_CTRL_INFO to QXIT - retCode:0x%x",
                 static_cast<unsigned>(rc));
        QxItCtrlId* id = new QxItCtrlId(libId, pci.bus, pci.device, pci.function, domain, QxItCtrlId::kUsable);
        if (!located) id->setLocationUnread();
        if (rc == 0) {
            debugLog(3, "QxItControllerExplorer::explore - Adapter is good");
        } else if (rc == kRecoverable) {
            debugLog(3, "QxItControllerExplorer::explore - Adapter is in invalid state but can be recovered");
            if (!QxItControllerMgmt::mayRepair()) id->setStatus(QxItCtrlId::kInvalidRecoverable);
        } else if (rc == kUnrecoverable) {
            debugLog(3,
                     "QxItControllerExplorer::explore - Adapter is in invalid/tampered state but cannot be recovered");
            id->setStatus(QxItCtrlId::kInvalidUnrecoverable);
        } else {
            // Kept in its place: the detector reads the controller information once more.
            id->setReadFailure(QxItCddp::failedRead(info.get(), ctrltype::kItLibrary, rc), rc, true);
        }
        id->setType(ctrltype::kItLibrary);
        noteControlDevice(it, id);
        out->add(id);
    }
}

// The PCI information of an IR3 adapter, read once more when it fails.
int32_t readIr3Pci(QuarrixItDp* ir3, uint32_t libId, QxPciInfo* pci) {
    int32_t rc = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::memset(pci, 0, sizeof(*pci));
        rc = ir3->sendLibCommand(QX_CMDTYPE_CONTROLLER, QX_GET_PCI_INFO, libId, pci, sizeof(*pci));
        if (rc == 0 || rc == kRecoverable) break;
    }
    return rc;
}

// The IR3 library's adapters; reported is the count the library gave.
void exploreIr3(ArrayList<ControllerId*>* out, uint16_t* reported) {
    *reported = 0;
    QuarrixItDp* ir3 = QuarrixItDp::getInstance(ctrltype::kIr3Library);
    if (ir3 == nullptr) {
        *reported = listFailedLibrary(ctrltype::kIr3Library, out);
        return;
    }
    QxCtrlList list;
    int32_t status;
    uint16_t count = readList(ir3, &list, &status);
    *reported = count;
    int32_t infoStatus[QX_MAX_CTRL_IN_LIST] = {0};
    std::unique_ptr<uint8_t[]> info(new uint8_t[kCtrlInfoBuffer]());
    std::unique_ptr<QxItCtrlId> failed[QX_MAX_CTRL_IN_LIST];
    for (uint16_t i = 0; i < count; ++i) {
        failed[i].reset(failedAtDiscovery(ir3, list.ctrlId[i], ctrltype::kIr3Library));
        if (failed[i] == nullptr)
            infoStatus[i] = ir3->sendLibCommand(QX_CMDTYPE_CONTROLLER, QX_GET_CTRL_INFO, list.ctrlId[i], info.get(),
                                                kCtrlInfoBuffer);
    }
    for (uint16_t i = 0; i < count; ++i) {
        if (listedBefore(list, i)) continue;
        if (failed[i] != nullptr) {
            out->add(failed[i].release());
            continue;
        }
        QxPciInfo pci;
        const int32_t rc = readIr3Pci(ir3, list.ctrlId[i], &pci);
        const int32_t infoRc = infoStatus[i];
        std::unique_ptr<QxItCtrlId> id;
        if (rc == 0) {
            id.reset(new QxItCtrlId(list.ctrlId[i], pci.bus, pci.device, pci.function, pci.domain & 0xFFFF,
                                    QxItCtrlId::kUsable));
            // The states the library reports on purpose give no id; any other failure keeps the
            // adapter in its place, and the detector reads the controller information once more.
            if (infoRc == kRecoverable || infoRc == kUnrecoverable) continue;
            if (infoRc != 0) id->setReadFailure("controller information read", infoRc, true);
        } else if (rc == kRecoverable) {
            if (!QxItControllerMgmt::mayRepair()) std::memset(&pci, 0, sizeof(pci));
            id.reset(new QxItCtrlId(
                list.ctrlId[i], pci.bus, pci.device, pci.function, pci.domain & 0xFFFF,
                QxItControllerMgmt::mayRepair() ? QxItCtrlId::kUsable : QxItCtrlId::kInvalidRecoverable));
        } else {
            // Read twice without its location: kept in its place, failed.
            id.reset(new QxItCtrlId(list.ctrlId[i], 0, 0, 0, 0, QxItCtrlId::kUsable));
            id->setReadFailure("PCI information read", rc, false);
        }
        id->setType(ctrltype::kIr3Library);
        noteControlDevice(ir3, id.get());
        out->add(id.release());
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
    // A library whose control device refused to open lists nothing it may hold.
    refusal = itPlatform()->openFailure();
    if (!refusal.empty())
        debugLog(1, "QxItControllerExplorer::explore - the adapters' controller list refused: %s", refusal.c_str());
    listEachNumberOnce(it, ir3);
    if (itCount + ir3Count == 0) {
        delete it;
        delete ir3;
        return nullptr;
    }
    for (uint16_t i = 0; i < ir3->getCount(); ++i) it->add(ir3->get(i));
    delete ir3;
    return it;
}
