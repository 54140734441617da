// The VD data object's report operations, forwarded to the installed builders, and the legends.
#include "mfi/VdReportHooks.h"

#include "log/DebugLog.h"
#include "mfi/VdDataMfi.h"

namespace {

const VdReportHooks* installed = nullptr;

}  // namespace

void setVdReportHooks(const VdReportHooks* hooks) { installed = hooks; }
const VdReportHooks* getVdReportHooks() { return installed; }

#define RAV_VD_REPORT(op, hook)                                            \
    int32_t VdDataMfi::op(json::Object& out) {                             \
        if (installed == nullptr || installed->hook == nullptr) return -1; \
        return installed->hook(*this, out);                                \
    }
RAV_VD_REPORT(VdInfo, summary)
RAV_VD_REPORT(getVdInfo, row)
RAV_VD_REPORT(getForeignVdInfo, foreignRow)
RAV_VD_REPORT(getVdDetldInfo, detail)
RAV_VD_REPORT(JbodInfoRow, jbodRow)
RAV_VD_REPORT(getJbodDetldInfo, jbodDetail)
#undef RAV_VD_REPORT

std::string VdDataMfi::getVdLegend(uint32_t oemId) {
    return installed != nullptr && installed->legend != nullptr ? installed->legend(oemId) : std::string();
}

std::string VdDataMfi::getJbodEpdLegend(uint8_t epd) {
    return installed != nullptr && installed->jbodEpdLegend != nullptr ? installed->jbodEpdLegend(epd != 0)
                                                                       : std::string();
}

int32_t VdDataMfi::getVDOverAllHealth(uint32_t* health, uint32_t* reason) {
    int32_t status = getVxLdProperties();
    if (status != 0) return status;
    uint8_t state = ldParameters != nullptr ? ldParameters->state : static_cast<uint8_t>(kLdOptimal);
    *health = 0;
    if (state == kLdOffline) {
        *health = 3;
        *reason = 4;
    } else if (state == kLdPartiallyDegraded || state == kLdDegraded) {
        *health = 1;
        *reason = 5;
    }
    return 0;
}
