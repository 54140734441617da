// The control device's MPI record carried to a simulated IOC, as the simulated driver does it.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <vector>

#include "libs/quarrix_it/ItState.h"
#include "libs/quarrix_it/ItTransport.h"
#include "platform/iocsim/Driver.h"
#include "platform/iocsim/Ioc.h"
#include "platform/simcore/StateFile.h"

// The record carries the frame inline after its 52-byte header; 0 or an errno. seen, when given,
// sees each exchange before the IOC answers it.
inline int CarryMpiToIoc(nlohmann::json& adapter, uint8_t* r,
                         const std::function<void(const iocsim::Exchange&)>& seen = nullptr) {
    iocsim::Exchange x = iocsim::exchangeOf(r, r + qxit::kMpiRecordHeader, qxit::rd32(r, 48) * 4);
    if (seen) seen(x);
    bool changed = false;
    return iocsim::Ioc(adapter).execute(x, &changed) ? 0 : EINVAL;
}

// Manufacturing page 7 with one connector of a valid receptacle id: the count at byte 32, the
// entry from byte 36 with its receptacle id at 21.
inline nlohmann::json ManPage7() {
    std::vector<uint8_t> p(64, 0);
    p[0] = 1;
    p[1] = 16;
    p[2] = 7;
    p[3] = 9;
    p[32] = 1;
    p[57] = 1;
    return {{"type", 9}, {"number", 7}, {"address", 0}, {"current", simcore::toHex(p.data(), p.size())}};
}
