// A walk over configuration pages by "next handle": each page names the handle the next read
// starts after, so a firmware that hands a handle out twice (0xFFFF, which starts the list again,
// or a cycle) would keep it going for ever. The walk ends when a handle comes again or after as
// many steps as the adapter has devices.
#pragma once

#include <cstdint>
#include <vector>

namespace qxcore {

class HandleWalk {
public:
    enum End { kGoesOn, kRepeated, kStepsUsed };

    // At most `steps` pages; 0 (a limit the adapter did not give) allows every handle once.
    explicit HandleWalk(uint32_t steps);

    // The page of `handle` was read: kGoesOn when the walk may use it and read on, otherwise why
    // it ends (the page is not used).
    End visit(uint16_t handle);
    uint32_t steps() const { return taken; }

private:
    std::vector<bool> seen;
    uint32_t limit;
    uint32_t taken = 0;
};

}  // namespace qxcore
