// What a rebuild of a device cache came to: whole, or failed by the first of its reads that failed
// after its one more ask. A list built from a failed cache answers that read's failure, so that no
// device drops out of it unsaid.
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
    // Sends one read of the rebuild and answers its status. A failure fails the rebuild, as busy
    // where the driver stayed busy through it; a walk's end (`walk`: the page is asked by next
    // handle) is none.
    template <typename Read>
    uint32_t read(Read read, bool walk = false) {
        const uint32_t busyBefore = DriverStayedBusyCount();
        const uint32_t rval = read();
        if (rval != kPageSuccess && !(walk && WalkEnded(rval)))
            fail(DriverStayedBusyCount() != busyBefore ? static_cast<uint32_t>(QX_ERR_DRIVER_BUSY) : rval);
        return rval;
    }
    // A failure of the rebuild's own (not a read's); the first one is kept.
    void fail(uint32_t rval) {
        if (status == kPageSuccess) status = rval;
    }
    bool failed() const { return status != kPageSuccess; }
    uint32_t failure() const { return status; }

private:
    uint32_t status = kPageSuccess;
};

}  // namespace qxcore
