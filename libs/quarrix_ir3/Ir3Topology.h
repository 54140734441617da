// The SAS topology behind an IR3 adapter (command 1.6): a walk from the controller's phys through
// the expanders (SMP REPORT GENERAL and DISCOVER) to the end devices, written as one record of
// nodes addressed by 16-bit offsets; and the drive record's connected-port bitmap searched in it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "firmware/QxLibCmd.h"
#include "qxcore/QxTopology.h"

namespace qxir3 {

const uint32_t kTopologyBufferSize = 145608;
// Offsets and the total length are 16 bits wide: no node reaches past this.
const uint32_t kTopologyLimit = 0xFFFF;
const uint32_t kTopologyRootSize = qxcore::kTopoRootSize;
const uint32_t kTopologyCtrlPhys = qxcore::kTopoCtrlPhys;
const uint32_t kTopologyMaxExpanders = qxcore::kTopoMaxExpanders;
const uint32_t kTopologyMaxExpanderPhys = qxcore::kTopoMaxExpanderPhys;
const uint32_t kTopologyEndDeviceSize = qxcore::kTopoEndDeviceSize;
const uint32_t kTopologyExpanderHead = qxcore::kTopoExpanderHead;
const uint32_t kTopologyPhyEntry = qxcore::kTopoPhyEntry;
const uint32_t kPortBitmapBufferSize = 32768;

// Device types of the record.
enum : uint8_t {
    QX_NO_DEVICE = qxcore::kTopoNoDevice,
    QX_CTRL_DEVICE = qxcore::kTopoController,
    QX_EDGE_EXPANDER = qxcore::kTopoEdgeExpander,
    QX_FANOUT_EXPANDER = qxcore::kTopoFanoutExpander,
    QX_END_DEVICE = qxcore::kTopoEndDevice,
};

// The record's type of a phy-connection or DISCOVER device type: 0, 1, 2, 3 give 0, 4, 2, 3.
uint8_t TopologyDeviceType(uint8_t type);
// Protocol flags of a node from DISCOVER response bytes 14 (initiators) and 15 (targets).
uint8_t FlagsFromDiscover(uint8_t initiators, uint8_t targets);

// One walk of one controller's SAS domain.
class CTopologyDiscovery {
public:
    explicit CTopologyDiscovery(const QxLibCmdParam* packet);

    // Runs the walk and copies the record into the packet's data; dataSize gets its length.
    uint32_t GetTopologyInfo(QxLibCmdParam* packet);

private:
    struct Expander {
        uint32_t node;
        uint64_t sasAddress;
        uint8_t phys;  // phys of its node; 0 when the expander has no node of its own
        bool visited;
        bool phyVisited[kTopologyMaxExpanderPhys];
    };
    uint8_t GetExpanderNumPhy(uint64_t sasAddress);
    uint32_t VisitExpander(Expander* expander);
    uint32_t sendSmp(std::vector<uint8_t>* block, uint8_t function, uint8_t phy, uint64_t sasAddress);
    // The expander of the address, registered (and its node placed at the buffer end) when new;
    // null when the table or the record has no room for it.
    Expander* FindExpander(uint64_t sasAddress, uint8_t type, uint8_t flags);
    Expander* expanderAt(uint32_t node);
    // The node of an end device: an earlier one given one more path, or a new one; 0 when the
    // record has no room.
    uint32_t findIfVisited(uint64_t sasAddress, uint8_t flags);
    uint32_t pdCount() const;
    bool room(uint32_t size);
    // Phy j of a placed expander's node, or null.
    uint8_t* expanderPhy(Expander* expander, uint32_t j);

    uint32_t m_ctrlId;
    bool m_listOk = false;
    std::unique_ptr<uint8_t[]> m_pdList;
    std::unique_ptr<qxcore::TopologyEndDevices> m_endDevices;
    std::unique_ptr<uint8_t[]> m_record;
    Expander m_expanders[kTopologyMaxExpanders];
    uint32_t m_expanderCount = 0;
    uint32_t m_end = kTopologyRootSize;
};

// Handler of QX_GET_TOPOLOGY.
uint32_t GetTopology(QxLibCmdParam* packet);

// The drive record's byte 166: 1 << p for the controller phy p (0 to 7) that leads to the drive.
uint32_t GetConnectedPortBitmap(uint32_t ctrlId, uint16_t deviceId, uint8_t* bitmap);

}  // namespace qxir3
