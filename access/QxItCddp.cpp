// Detector of the IT-family libraries.
#include "access/QxItCddp.h"

#include <memory>

#include "access/CddpData.h"
#include "access/QuarrixItDp.h"
#include "access/QxItControllerMgmt.h"
#include "access/QxItCtrlId.h"
#include "log/DebugLog.h"

namespace {
const uint32_t kCtrlInfoBuffer = 2464;
const int32_t kInvalidController = 0x800A;
const int32_t kRecoverable = 0x8135;

uint16_t rd16(const uint8_t* p, size_t at) { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); }
}  // namespace

QxItCddp* QxItCddp::getInstance() {
    static QxItCddp instance;
    return &instance;
}

QxItCddp::~QxItCddp() {}

CddpData* QxItCddp::getDetectData(ControllerId* id) {
    QxItCtrlId* itId = dynamic_cast<QxItCtrlId*>(id);
    if (itId == nullptr) return nullptr;
    QuarrixItDp* provider = QuarrixItDp::getInstance(id->getType());
    if (provider == nullptr) return nullptr;
    std::unique_ptr<uint8_t[]> info(new uint8_t[kCtrlInfoBuffer]());
    int32_t status = provider->sendLibCommand(QX_CMDTYPE_CONTROLLER, QX_GET_CTRL_INFO, itId->getLibCtrlId(), info.get(),
                                              kCtrlInfoBuffer);
    const uint8_t* r = info.get();
    if (status == 0 || (status == kRecoverable && QxItControllerMgmt::mayRepair()))
        return new CddpData(rd16(r, 2), rd16(r, 6), rd16(r, 0), rd16(r, 4));
    if (status == kInvalidController)
        debugLog(1, "Invalid controller\n");
    else if (status != kRecoverable)
        debugLog(1, "GetCtrlInfo : ProcessLibCommand failed; retCode = 0x%X\n", static_cast<unsigned>(status));
    return nullptr;
}

int32_t QxItCddp::getPciInfo(ControllerId*, uint8_t*) { return 0; }
