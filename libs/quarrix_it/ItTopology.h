// The topology of an adapter (command 1.6): a walk from the controller's phys through the SAS
// expanders down to the end devices, and from its PCIe lanes to NVMe drives and through PCIe
// switches to the drives in their slots, written as one self-relative buffer of 16-bit node offsets.
#pragma once

#include <cstdint>

#include "quarrix_it/QuarrixIt.h"
#include "qxcore/QxTopology.h"

namespace qxit {

const uint32_t kTopologySize = 45096;
const uint32_t kTopologyHeader = qxcore::kTopoRootSize;
const uint32_t kTopologyPhys = qxcore::kTopoCtrlPhys;
const uint32_t kMaxExpanders = qxcore::kTopoMaxExpanders;
const uint32_t kMaxExpanderPhys = qxcore::kTopoMaxExpanderPhys;
const uint32_t kEndDeviceNode = qxcore::kTopoEndDeviceSize;
const uint32_t kMaxPaths = qxcore::kTopoMaxPaths;

// Device type codes of the buffer.
enum : uint8_t {
    QX_NO_DEVICE = 0,
    QX_CTRL_DEVICE = 1,
    QX_EDGE_EXPANDER = 2,
    QX_FANOUT_EXPANDER = 3,
    QX_SAS_END_DEVICE = 4,
    QX_PCIE_END_DEVICE = 5,
    QX_PCIE_SWITCH = 6,
};

// The code of a type field: SAS 0, 1, 2, 3 give 0, 4, 2, 3; PCIe 0, 1, 3 give 0, 6, 5; else 0.
uint8_t GetDeviceType(uint8_t typeField, bool isPcie);
// The node's protocol flags from a SAS device-information word.
uint8_t SetNodeFlagsFromDeviceInfo(uint32_t deviceInfo);

// Command 1.6. A PCIe switch's entry that leads back to a controller lane names the lane's
// number; a drive in the switch's slot of that number takes the entry over (the slots are walked
// whole, ItTopology.cpp says why).
uint32_t GetTopology(QxLibCmdParam* packet);

}  // namespace qxit
