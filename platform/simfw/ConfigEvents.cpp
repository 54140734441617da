// Events and automatic operations that follow a configuration change.
#include "platform/simfw/ConfigEvents.h"

#include "firmware/LdRecords.h"
#include "platform/simfw/Background.h"
#include "platform/simfw/Clock.h"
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

// Background initialization is worth its while on a parity level over enough drives: RAID 5 (and
// 50) over five or more per span, RAID 6 (and 60) over seven or more.
bool initializesInBackground(const json& ctrl, const json& ld) {
    const uint64_t prl = num(memberOf(ld, "raid"), "primary");
    const json& spans = memberOf(ld, "spans");
    if ((prl != 5 && prl != 6) || !spans.is_array() || spans.empty()) return false;
    const json* a = findArray(ctrl, static_cast<uint32_t>(num(spans[0], "array", 0xFFFF)));
    const json& members = a != nullptr ? memberOf(*a, "drives") : json();
    return members.is_array() && members.size() >= (prl == 5 ? 5u : 7u);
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
            ld["createdAt"] = eventTimeStamp(ctrl);
            logLdEvent(ctrl, ld, kEvtLdCreated);
            const bool jbod = (num(ld, "flashVd") & 0x04) != 0;
            // A degraded LD has nothing to initialize its redundancy from.
            if (!jbod && initializesInBackground(ctrl, ld) && num(ld, "noBgi") == 0 && num(ld, "sscdType") == 0 &&
                ldState(ctrl, ld) == kLdOptimal)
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
