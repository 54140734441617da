// An adapter with one SES enclosure for the IT library's tests: a 12-slot enclosure from slot 4 with
// its processor and drives in slots 4, 5 and 9; 2 power supplies, 3 fans, 3 temperature sensors, 1
// alarm and 2 electronics elements.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace sesfixture {

using json = nlohmann::json;

inline json device(uint32_t handle, const char* kind, uint64_t address, uint32_t slot, uint32_t enclosure = 1) {
    return {{"handle", handle}, {"kind", kind}, {"sasAddress", address}, {"enclosure", enclosure}, {"slot", slot}};
}

inline json sesAdapter() {
    json devices = json::array({device(0x0A, "sep", 0x500A0000000000FEull, 16), device(0x0B, "sas", 0x5000C501ull, 4),
                                device(0x0C, "sata", 0x5000C502ull, 5), device(0x0D, "sas", 0x5000C503ull, 9)});
    json encl = {{"handle", 1},
                 {"logicalId", 0x500A0000000000F0ull},
                 {"flags", 1},
                 {"sepHandle", 0x0A},
                 {"numSlots", 12},
                 {"startSlot", 4},
                 {"powerSupplies", 2},
                 {"fans", 3},
                 {"temperatureSensors", 3},
                 {"alarms", 1},
                 {"sims", 2},
                 {"additionalStatus", true}};
    return {{"topology", {{"enclosures", json::array({encl})}, {"devices", devices}}}};
}

// The enclosure's type headers with the slots of the given type; the fans' status words when given.
inline json types(uint8_t slotType, json fanWords = json::array()) {
    return json::array({{{"type", slotType}, {"count", 12}},
                        {{"type", 2}, {"count", 2}},
                        {{"type", 3}, {"count", 3}, {"status", fanWords}},
                        {{"type", 4}, {"count", 3}},
                        {{"type", 6}, {"count", 1}},
                        {{"type", 7}, {"count", 2}}});
}

}  // namespace sesfixture
