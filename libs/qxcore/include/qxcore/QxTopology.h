// The topology record both libraries build for command 1.6: the controller's root node, then one
// node per expander and per end device, placed at the record's end and addressed by 16-bit
// offsets. End devices are matched to the library's drive list by the SAS address of either path.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "qxcore/QxBytes.h"

namespace qxcore {

const uint32_t kTopoRootSize = 200;
const uint32_t kTopoCtrlPhys = 24;
const uint32_t kTopoPhyEntry = 8;
const uint32_t kTopoExpanderHead = 16;
const uint32_t kTopoEndDeviceSize = 44;
const uint32_t kTopoMaxPaths = 2;
const uint32_t kTopoMaxExpanders = 128;
const uint32_t kTopoMaxExpanderPhys = 128;

enum : uint8_t {
    kTopoNoDevice = 0,
    kTopoController = 1,
    kTopoEdgeExpander = 2,
    kTopoFanoutExpander = 3,
    kTopoEndDevice = 4,
};

// The record's code of a SAS device type 0 to 3 (none, end device, edge, fan-out); 0xFF otherwise.
inline uint8_t TopologySasType(uint8_t type) {
    static const uint8_t kCodes[] = {kTopoNoDevice, kTopoEndDevice, kTopoEdgeExpander, kTopoFanoutExpander};
    return type < sizeof(kCodes) ? kCodes[type] : 0xFF;
}

// A node's protocol flags from the 16-bit word at byte 12 of a phy-connection table entry (SATA
// device, SMP, STP, SSP initiator, SMP target in bits 3-7, STP and SSP target in bits 8-9).
inline uint8_t TopologyFlagsFromPhyConnection(uint32_t word) {
    // Node flag n from table bit kFrom[n]; the table has no SATA host bit.
    static const int8_t kFrom[8] = {6, 5, 4, -1, 9, 8, 7, 3};
    uint8_t flags = 0;
    for (int n = 0; n < 8; ++n)
        if (kFrom[n] >= 0 && (word & (1u << kFrom[n])) != 0) flags = static_cast<uint8_t>(flags | (1u << n));
    return flags;
}

// The end devices of one walk over a drive list (a 32-bit count at byte 4, then 24-byte entries
// from byte 8: device id at 0, path 0 and path 1 addresses at 8 and 16).
class TopologyEndDevices {
public:
    TopologyEndDevices(const uint8_t* list, uint32_t count) : m_list(list), m_nodes(count, 0) {}

    // The listed drive with this address on either path; -1 when none (0 is never an address).
    int indexOf(uint64_t address) const {
        if (address == 0) return -1;
        for (uint32_t i = 0; i < m_nodes.size(); ++i)
            if (rd64(entry(i), 8) == address || rd64(entry(i), 16) == address) return static_cast<int>(i);
        return -1;
    }
    uint16_t deviceIdOf(uint64_t address) const {
        const int i = indexOf(address);
        return i >= 0 ? rd16(entry(static_cast<uint32_t>(i)), 0) : 0xFFFF;
    }
    // The node of the end device seen at this address: a listed drive's earlier node with one more
    // path (a path past the second is left out), or a new node at *end when it fits below limit;
    // 0 when it does not fit. *unlisted tells a new node whose address the list lacks.
    uint32_t place(uint8_t* record, uint32_t* end, uint32_t limit, uint64_t address, uint8_t flags, bool* unlisted) {
        *unlisted = false;
        const int i = indexOf(address);
        if (i >= 0 && m_nodes[i] != 0) {
            uint8_t* node = record + m_nodes[i];
            if (node[1] < kTopoMaxPaths) {
                wr64(node, 12 + 16 * node[1], address);
                ++node[1];
            }
            return m_nodes[i];
        }
        if (*end + kTopoEndDeviceSize > limit) return 0;
        const uint32_t offset = *end;
        if (i >= 0) m_nodes[i] = offset;
        uint8_t* node = record + offset;
        std::memset(node, 0, kTopoEndDeviceSize);
        node[0] = kTopoEndDevice;
        node[1] = 1;
        wr16(node, 2, i >= 0 ? rd16(entry(static_cast<uint32_t>(i)), 0) : 0xFFFF);
        node[4] = flags;
        wr64(node, 12, address);
        *unlisted = i < 0;
        *end += kTopoEndDeviceSize;
        return offset;
    }

private:
    const uint8_t* entry(uint32_t i) const { return m_list + 8 + 24 * i; }

    const uint8_t* m_list;
    std::vector<uint32_t> m_nodes;  // the node of each listed drive, 0 before it has one
};

}  // namespace qxcore
