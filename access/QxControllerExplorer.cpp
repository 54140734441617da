// Lists the controllers of the RAID-family library.
#include "access/QxControllerExplorer.h"

#include <cstring>

#include "access/QuarrixMfiDp.h"
#include "access/QxCtrlId.h"
#include "log/DebugLog.h"

namespace {

// True when the id at place n already stands at an earlier place.
bool isIdListed(const QxCtrlList& list, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i)
        if (list.ctrlId[i] == list.ctrlId[n]) return true;
    return false;
}

}  // namespace

QxControllerExplorer* QxControllerExplorer::getInstance() {
    static QxControllerExplorer instance;
    return &instance;
}

QxControllerExplorer::~QxControllerExplorer() {}

ArrayList<ControllerId*>* QxControllerExplorer::explore(ArrayList<CtVendorDeviceId*>*) {
    QuarrixMfiDp* provider = QuarrixMfiDp::getInstance();
    if (provider == nullptr) return nullptr;
    // A library that did not start lists nothing, and no number is certain.
    if (provider->hasEntryPoint() && !provider->libraryStarted()) {
        startRefusal = provider->libraryStartStatus();
        return nullptr;
    }
    QxCtrlList list;
    std::memset(&list, 0, sizeof(list));
    int32_t status = provider->sendLibCommand(QX_CMDTYPE_SYSTEM, QX_GET_CTRL_LIST, 0, &list, sizeof(list));
    // A library that started and cannot list its controllers: no number after them is certain.
    if (status != 0 && provider->libraryStarted()) {
        debugLog(1, "QxControllerExplorer::explore - controller list refused with status 0x%x\n", status);
        refusal = status;
    }
    if (status != 0 || list.count == 0) return nullptr;
    uint16_t count = list.count;
    // The record holds at most 64 ids, whatever count the library reports.
    if (count > QX_MAX_CTRL_IN_LIST) {
        debugLog(1, "QxControllerExplorer::explore - controller count %u above %u\n", count, QX_MAX_CTRL_IN_LIST);
        count = QX_MAX_CTRL_IN_LIST;
    }
    ArrayList<ControllerId*>* ids = new ArrayList<ControllerId*>(count);
    for (uint16_t i = 0; i < count; ++i) {
        // A repeated id (zero padding behind a count larger than the ids written, for one) would
        // give one library controller a second number; only its first place counts.
        if (isIdListed(list, i)) {
            debugLog(1, "QxControllerExplorer::explore - controller id %u repeated at place %u, dropped\n",
                     list.ctrlId[i], i);
            continue;
        }
        ids->add(new QxCtrlId(list.ctrlId[i], ControllerId::kNotNumbered));
    }
    return ids;
}
