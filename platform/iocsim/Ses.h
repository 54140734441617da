// The simulated enclosure services of a topology enclosure: the SES diagnostic pages its own
// device answers and the control and threshold pages it accepts, kept in the enclosure's "ses".
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/iocsim/Ioc.h"

namespace iocsim {

// Answers a SCSI IO frame carrying RECEIVE DIAGNOSTIC RESULTS or SEND DIAGNOSTIC to the own
// device of an enclosure with enclosure services. False when the frame is none of these (the
// caller answers it); otherwise *status is the IOC status and *changed is set by an accepted page.
bool sesScsiIo(json& adapter, const Exchange& x, bool* changed, uint16_t* status);

}  // namespace iocsim
