// What may run beside what on the simulated controller, the one table every start follows: the
// user's, the firmware's own (a spare's takeover, an automatic copyback, a background
// initialization) and the schedules'. A drive group is an array with every array an LD on it spans.
// In one group a reconstruction runs beside nothing else; an initialization (fast or full) or an
// erase beside no rebuild or copy; copies and rebuilds beside each other, a rebuild stopping the
// copies of its group as it starts. On one LD one operation at a time, a check only on an optimal
// LD (startLdOperation).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/simhost/SimHost.h"

namespace simfw {

using simhost::json;

// The arrays of the drive group that holds the array, the array first.
std::vector<uint64_t> groupArrays(const json& ctrl, uint64_t arrayRef);

enum class GroupStart { Rebuild, Copy, Reconstruction, Initialization };

// 0 when an operation of the kind may start in the group of the array; 11 when one that runs or is
// paused there stands in its way. `ld` is the LD a reconstruction or an initialization is for: its
// own operations are the one-at-a-time rule's.
uint32_t groupAdmits(const json& ctrl, uint64_t arrayRef, GroupStart start, const json* ld = nullptr);

// Whether an LD on the group of the array is offline: nothing is copied there.
bool groupHoldsOfflineLd(const json& ctrl, uint64_t arrayRef);

}  // namespace simfw
