// The battery pack as its gauge sees it now: charge, current and voltage at rest as the state holds
// them, and moving through a learn cycle, which discharges the pack over the first half of its time
// and recharges it to full charge over the second; its voltage falls with the charge to the
// design voltage at the cycle's lowest charge and rises back.
#pragma once

#include <cstdint>

#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

struct Pack {
    uint64_t remaining = 0;  // mAh
    uint64_t full = 0;       // mAh, full charge
    uint64_t design = 0;     // mAh, design capacity
    int64_t current = 0;     // mA, negative while discharging
    uint64_t voltage = 0;    // mV
    uint32_t status = 0;     // the firmware status bits
    bool learning = false;
};

// `battery` the controller's battery member, `now` the host clock.
Pack packNow(const json& battery, uint64_t now);

// Percent of `of` that `part` is, at most 100 (0 of nothing).
uint16_t percentOf(uint64_t part, uint64_t of);
// Minutes until the charge runs out at the present current, until it is full, or 0xFFFF when the
// current does not move that way.
uint16_t minutesToEmpty(const Pack& p);
uint16_t minutesToFull(const Pack& p);

// The host time at which a learn cycle's discharge ends; false when none runs or it recharges
// already.
bool learnTurn(const json& battery, uint64_t* at);
// A learn cycle whose discharge ended: it recharges from now on, logged once. True when changed.
bool turnLearn(json& ctrl, uint64_t now);

}  // namespace simfw
