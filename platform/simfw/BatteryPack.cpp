// The battery pack's charge, current and status bits at the host clock.
#include "platform/simfw/BatteryPack.h"

#include <algorithm>

#include "firmware/Battery.h"
#include "platform/simfw/Background.h"
#include "platform/simfw/EventLog.h"
#include "platform/simfw/Model.h"

namespace simfw {

namespace {

// Progress of 65535, the end of the cycle.
const uint64_t kComplete = 65535;
const uint64_t kHalf = kComplete / 2;

// The charge a learn discharges the pack to: a tenth of full charge.
uint64_t learnFloor(uint64_t full) { return full / 10; }

}  // namespace

Pack packNow(const json& b, uint64_t now) {
    Pack p;
    p.full = num(b, "fullChargeCapacity");
    p.design = num(memberOf(b, "design"), "capacity");
    p.remaining = num(b, "remainingCapacity");
    p.status = static_cast<uint32_t>(num(b, "status"));
    const json& current = memberOf(b, "current");
    p.current = current.is_number_integer() ? current.get<int64_t>() : 0;
    p.voltage = num(b, "voltage");
    if (!b.is_object() || !b.contains("learn") || !b["learn"].is_object()) return p;
    const uint64_t rest = p.voltage, low = std::min(num(memberOf(b, "design"), "voltage", rest), rest);
    const json& learn = b["learn"];
    // Discharged from where it stood to the floor, then recharged to full, each over half the time.
    p.learning = true;
    const uint64_t progress = timedProgress(learn, now, false).progress;
    const uint64_t halfSeconds = std::max<uint64_t>(num(learn, "duration", kDefaultOperationSeconds) / 2, 1);
    const uint64_t floor = std::min(learnFloor(p.full), p.remaining);
    p.status &= ~static_cast<uint32_t>(kBbuCharging | kBbuDischarging | kBbuCapacityLow);
    // The voltage goes with the charge: the rest voltage at the charge the pack left or reached,
    // the design voltage at the floor.
    uint64_t span = 0;
    if (progress < kHalf) {
        const uint64_t drop = p.remaining - floor;
        span = drop;
        p.remaining -= drop * progress / kHalf;
        p.current = -static_cast<int64_t>(drop * 3600 / halfSeconds);
        p.status |= kBbuDischarging;
    } else {
        const uint64_t rise = p.full > floor ? p.full - floor : 0;
        span = rise;
        p.remaining = floor + rise * std::min<uint64_t>(progress - kHalf, kHalf) / kHalf;
        p.current = progress < kComplete ? static_cast<int64_t>(rise * 3600 / halfSeconds) : 0;
        if (progress < kComplete) p.status |= kBbuCharging;
    }
    const uint64_t above = std::min(p.remaining > floor ? p.remaining - floor : 0, span);
    p.voltage = span == 0 ? rest : low + (rest - low) * above / span;
    // The capacity is being learnt: the pack reports it low from the cycle's start to its end.
    p.status |= kBbuCapacityLow;
    return p;
}

uint16_t percentOf(uint64_t part, uint64_t of) {
    if (of == 0) return 0;
    return static_cast<uint16_t>(std::min<uint64_t>(part * 100 / of, 100));
}

uint16_t minutesToEmpty(const Pack& p) {
    if (p.current >= 0) return 0xFFFF;
    return static_cast<uint16_t>(std::min<uint64_t>(p.remaining * 60 / static_cast<uint64_t>(-p.current), 0xFFFE));
}

uint16_t minutesToFull(const Pack& p) {
    if (p.current <= 0) return 0xFFFF;
    const uint64_t missing = p.full > p.remaining ? p.full - p.remaining : 0;
    return static_cast<uint16_t>(std::min<uint64_t>(missing * 60 / static_cast<uint64_t>(p.current), 0xFFFE));
}

bool learnTurn(const json& b, uint64_t* at) {
    const json& learn = memberOf(b, "learn");
    if (!learn.is_object() || learn.contains("charging") || !learn.contains("startedAt")) return false;
    const uint64_t from = std::min<uint64_t>(num(learn, "from"), kComplete);
    const uint64_t duration = std::max<uint64_t>(num(learn, "duration", kDefaultOperationSeconds), 1);
    // The first second whose progress reaches half way (as timedProgress rounds it).
    *at = num(learn, "startedAt") + (from >= kHalf ? 0 : (kHalf - from - 1) * duration / kComplete + 1);
    return true;
}

bool turnLearn(json& ctrl, uint64_t now) {
    const json& b = memberOf(ctrl, "battery");
    if (!b.contains("learn")) return false;
    const json& learn = b["learn"];
    if (!learn.is_object() || learn.contains("charging") || timedProgress(learn, now, false).progress < kHalf)
        return false;
    ctrl["battery"]["learn"]["charging"] = true;
    logControllerEvent(ctrl, kEvtBatteryChargeStarted);
    return true;
}

}  // namespace simfw
