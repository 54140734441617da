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
const int32_t kAllocationFailed = 0x8015;
const char kCtrlInfoRead[] = "controller information read";

uint16_t rd16(const uint8_t* p, size_t at) { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); }
}  // namespace

QxItCddp* QxItCddp::getInstance() {
    static QxItCddp instance;
    return &instance;
}

QxItCddp::~QxItCddp() {}

CddpData* QxItCddp::getDetectData(ControllerId* id) {
    int32_t status = 0;
    const char* read = nullptr;
    return getDetectData(id, &status, &read);
}

CddpData* QxItCddp::getDetectData(ControllerId* id, int32_t* status, const char** read) {
    *status = 0;
    *read = kCtrlInfoRead;
    QxItCtrlId* itId = dynamic_cast<QxItCtrlId*>(id);
    if (itId == nullptr) return nullptr;
    QuarrixItDp* provider = QuarrixItDp::getInstance(id->getType());
    if (provider == nullptr) return nullptr;
    std::unique_ptr<uint8_t[]> info(new uint8_t[kCtrlInfoBuffer]());
    *status = provider->sendLibCommand(QX_CMDTYPE_CONTROLLER, QX_GET_CTRL_INFO, itId->getLibCtrlId(), info.get(),
                                       kCtrlInfoBuffer);
    const uint8_t* r = info.get();
    if (*status == 0 || (*status == kRecoverable && QxItControllerMgmt::mayRepair())) {
        id->keepDetectedInfo(r, kCtrlInfoBuffer);
        return new CddpData(rd16(r, 2), rd16(r, 6), rd16(r, 0), rd16(r, 4));
    }
    if (*status == kInvalidController)
        debugLog(1, "Invalid controller\n");
    else if (*status != kRecoverable)
        debugLog(1, "GetCtrlInfo : ProcessLibCommand failed; retCode = 0x%X\n", static_cast<unsigned>(*status));
    *read = failedRead(r, id->getType(), *status);
    return nullptr;
}

const char* QxItCddp::failedRead(const uint8_t* record, uint32_t tag, int32_t status) {
    if (tag != ctrltype::kItLibrary || status == kInvalidController || status == kAllocationFailed)
        return kCtrlInfoRead;
    // The IT library fills the record in steps: the PCI ids from IOC page 0, then the interface
    // flags (byte 32), the board name and tracer number from manufacturing page 0 (1344, 1424),
    // the SAS address from manufacturing page 5, then the hardware flags (byte 1456).
    if ((record[32] & 0x02) == 0) return "IOC page 0 read";
    if (record[1456] != 0) return kCtrlInfoRead;
    for (size_t i = 0; i < 16; ++i)
        if (record[1344 + i] != 0 || record[1424 + i] != 0) return "manufacturing page 5 read";
    return "manufacturing page 0 or 5 read";
}

int32_t QxItCddp::getPciInfo(ControllerId*, uint8_t*) { return 0; }
