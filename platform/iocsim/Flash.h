// The simulated adapter's flash: firmware download into a pending region that becomes active at
// the next hard reset, and the toolbox requests (clean, and the PSoC channel behind tool 3).
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/iocsim/Ioc.h"

namespace iocsim {

// State of an adapter, members used here:
//   "images"        active regions by upload type (hex bytes, or a blank region's size)
//   "pendingImages" complete downloads by download type, made active by the next hard reset
//   "download"      the download in progress: {"type", "bytes" (hex)}
//   "downloadBusy"  the number of chunks still answered "IOC Busy"
//   "powerCycle"    true: a download's first chunk asks for a power cycle and nothing is kept
//   "cleanStatus"   the IOC status a clean request is answered with (0: the clean is done)
//   "cleans"        the number of cleans carried out

// Function 0x09: one chunk of an image (the last-chunk flag at byte 7).
uint16_t flashDownload(json& adapter, const Exchange& x, bool* changed);
// Function 0x17: toolbox tool 0 (clean) and tool 3 (the two-wire channel).
uint16_t toolbox(json& adapter, const Exchange& x, bool* changed);
// Tool 3 of the toolbox request: the PSoC channel and the PSoC version read. The adapter's "psoc"
// member holds the bootloader: "siliconId", "siliconRev", "checkKind", "bootloaderVersion",
// "apps" (two of {"valid", "active", "rows": {"array:row": row check}}), "startFailures" (starts
// still refused), "verifyFails", "version" (hex of the 8 version bytes), and the channel's
// "reserved", "started", "answer" and "buffer".
uint16_t twoWire(json& adapter, const Exchange& x, bool* changed);
// At a hard reset: every pending image becomes the active region.
void activatePendingImages(json& adapter);

}  // namespace iocsim
