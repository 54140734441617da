// The bounded walk by next handle.
#include "qxcore/QxHandleWalk.h"

namespace qxcore {

namespace {

const uint32_t kHandles = 0x10000;

}  // namespace

HandleWalk::HandleWalk(uint32_t steps)
    : seen(kHandles, false), limit(steps == 0 || steps > kHandles ? kHandles : steps) {}

HandleWalk::End HandleWalk::visit(uint16_t handle) {
    if (seen[handle]) return kRepeated;
    if (taken >= limit) return kStepsUsed;
    seen[handle] = true;
    ++taken;
    return kGoesOn;
}

}  // namespace qxcore
