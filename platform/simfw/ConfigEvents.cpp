// Events and automatic operations that follow a configuration change.
#include "platform/simfw/ConfigEvents.h"

#include "firmware/LdRecords.h"
#include "platform/simfw/Background.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

bool listed(const json& list, const char* key, uint64_t id) {
    if (!list.is_array()) return false;
    for (const json& e : list)
        if (num(e, key, 0xFFFF) == id) return true;
    return false;
}

}  // namespace

bool redundantLevel(const json& ld) {
    const uint64_t prl = num(memberOf(ld, "raid"), "primary");
    return prl == 1 || prl == 5 || prl == 6 || prl == 0x11;
}

ConfigSnapshot::ConfigSnapshot(const json& ctrl)
    : lds(memberOf(ctrl, "logicalDrives")), spares(memberOf(ctrl, "spares")) {}

void ConfigSnapshot::announceAdded(json& ctrl) const {
    if (ctrl.contains("logicalDrives") && ctrl["logicalDrives"].is_array())
        for (json& ld : ctrl["logicalDrives"]) {
            if (listed(lds, "targetId", num(ld, "targetId"))) continue;
            logLdEvent(ctrl, ld, kEvtLdCreated);
            const bool jbod = (num(ld, "flashVd") & 0x04) != 0;
            if (!jbod && redundantLevel(ld) && num(ld, "noBgi") == 0 && num(ld, "sscdType") == 0)
                startLdOperation(ctrl, ld, kLdOpBgi);
        }
    if (ctrl.contains("spares") && ctrl["spares"].is_array())
        for (const json& s : ctrl["spares"]) {
            if (listed(spares, "deviceId", num(s, "deviceId"))) continue;
            const json* d = findDrive(ctrl, static_cast<uint32_t>(num(s, "deviceId")));
            const json& to = memberOf(s, "dedicatedTo");
            if (d != nullptr)
                logSpareEvent(ctrl, *d, s,
                              to.is_array() && !to.empty() ? kEvtDedicatedSpareCreated : kEvtGlobalSpareCreated);
        }
}

}  // namespace simfw
