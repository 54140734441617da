// The enclosure-fault comparison both libraries run: an enclosure's extended SES status record
// against its previous snapshot, each change named by its event code and class.
#pragma once

#include <cstdint>

namespace qxcore {

// The extended status record: per SES element type t (1 to 25) its count at byte 5 + t, then
// 8-byte element entries from byte 132 in type order, the element status in entry byte 3.
const uint32_t kEnclStatusExBytes = 4096;

// One change found: the event code, its class and the element number within its type.
typedef void (*EnclChangeSink)(void* context, uint32_t code, int8_t eventClass, uint32_t element);

// Power supplies, fans, temperature sensors and communication ports in that order. A power
// supply or fan count that changed gives one event per element between the two counts and no
// per-element checks; temperature conditions hold at every comparison while they last.
void CompareEnclStatusEx(const uint8_t* previous, const uint8_t* current, EnclChangeSink sink, void* context);

}  // namespace qxcore
