// What a rebuild of a device cache came to: whole, or failed busy by the first of its reads that
// failed while the driver stayed busy for it. Any other failure of a read is that read's own: the
// device takes its enclosure defaults, is left out, or the walk ends, and the rebuild goes on. A
// list built from a busy cache answers busy.
#pragma once

#include <cstdint>

#include "firmware/QxLibStatus.h"
#include "qxcore/QxPages.h"
#include "qxcore/QxTransport.h"

namespace qxcore {

// The adapter's "not there" for a page asked by next handle: the walk is over.
inline bool WalkEnded(uint32_t rval) { return (rval & ~kPageIocStatusBase) == (kPageNotThere & ~kPageIocStatusBase); }

class CacheBuild {
public:
    // Sends one read of the rebuild and answers its status. A failure the driver stayed busy
    // through fails the rebuild busy; a walk's end (`walk`: the page is asked by next handle) is
    // an answer.
    template <typename Read>
    uint32_t read(Read read, bool walk = false) {
        const uint32_t busyBefore = DriverStayedBusyCount();
        const uint32_t rval = read();
        if (rval != kPageSuccess && !(walk && WalkEnded(rval)) && DriverStayedBusyCount() != busyBefore &&
            status == kPageSuccess)
            status = QX_ERR_DRIVER_BUSY;
        return rval;
    }
    bool failed() const { return status != kPageSuccess; }
    uint32_t failure() const { return status; }

private:
    uint32_t status = kPageSuccess;
};

}  // namespace qxcore
