// The SAS topology walk behind a controller (REPORT GENERAL and DISCOVER to every expander,
// depth first) that maps each expander carrying an enclosure services device, and the controller
// ports leading to an expander. Every index a device reports is checked against the node it
// names, and every table of the walk against its room; a walk that would overrun one ends with -1.
#include <cstring>
#include <memory>
#include <vector>

#include "access/Controller.h"
#include "access/SMPMfiDpParams.h"
#include "commands/encl/ShowEncInfoCp.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"

namespace {

// Builds a graph of nodes in a Walk that lives for one getTopology call, and leaves the outcome in
// eMapPtr and SASLoopCount. getTopology reads the drive list and the controller's phy connections,
// makes nodes for what is attached directly, then starts VisitExpander, which queries the phys of
// one expander and recurses into the expanders found. Nodes refer to each other by index, and
// visited marks stop the walk from going round in circles. Failures of the walk itself are put in
// Walk::error and end up in topologyError. populatePortNumber needs only the phy connections.
const size_t kMaxExpanders = 128;
const size_t kMaxControllerPhys = 24;
const size_t kMaxDriveListEntries = 2048;
// Bytes per drive list entry: the device id is in bytes 0 and 1, and the two SAS addresses start
// at bytes 8 and 16.
const size_t kDriveEntry = 24;
// The walk's node buffer: links are 16-bit offsets into it.
const uint32_t kTopologyBytes = 147784;
const uint32_t kControllerNodeBytes = 200;
const uint32_t kEndDeviceNodeBytes = 44;
// Limits where a node starts, not where it ends. A node at 65,500 is accepted, and the next one is
// refused if that node ends above 65,535.
const uint32_t kMaxLink = 0xFFFF;
const size_t kSmpResponse = 1032;

// The walk's own codes, not those of the SAS standard. An end device is 1 on the wire but 4 here,
// so device values must go through mapDeviceType before they are compared.
enum : uint8_t { kNone = 0, kControllerNode = 1, kEdge = 2, kFanout = 3, kEndDevice = 4 };

uint8_t mapDeviceType(uint32_t sasType) {
    switch (sasType) {
        case 1:
            return kEndDevice;
        case 2:
            return kEdge;
        case 3:
            return kFanout;
        default:
            return kNone;
    }
}

bool isExpander(uint8_t type) { return type == kEdge || type == kFanout; }

uint64_t sasAddressOf(const VX_SAS_PHY_CONNECTION& e) {
    return (static_cast<uint64_t>(e.sasAddressHigh) << 32) | e.sasAddressLow;
}

// For SMP responses, which carry addresses with the high byte first.
uint64_t be64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

// For the drive list, which the firmware delivers with the low byte first. Using the wrong one of
// the two readers would make no address match.
uint64_t le64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Rearranges bits of the connection word into the layout that flagsFromDiscover produces, so that
// node flags mean the same from either source. Bit 9 of the word, for example, becomes 0x10. Bit 3
// of the result has no source here and stays 0.
uint8_t flagsFromPhyConnection(uint32_t w) {
    return static_cast<uint8_t>(((w >> 6) & 1) | (((w >> 5) & 1) << 1) | (((w >> 4) & 1) << 2) | (((w >> 9) & 1) << 4) |
                                (((w >> 8) & 1) << 5) | (((w >> 7) & 1) << 6) | (((w >> 3) & 1) << 7));
}

// Bytes 14 and 15 hold the protocols of the attached device as initiator and as target. The four
// low bits of each are reversed: 0x08 in byte 15 becomes 0x10, and 0x01 becomes 0x80.
uint8_t flagsFromDiscover(const uint8_t* r) {
    uint8_t f = 0;
    for (int i = 0; i < 4; ++i) {
        if (r[14] & (0x08 >> i)) f |= static_cast<uint8_t>(1 << i);
        if (r[15] & (0x08 >> i)) f |= static_cast<uint8_t>(1 << (4 + i));
    }
    return f;
}

}  // namespace

// State of one walk. newNode and findExpander can move the vectors' contents, so code that calls
// them keeps indexes and takes references to elements only afterwards.
struct ShowEncInfoCp::Walk {
    struct PhyLink {
        uint8_t type = kNone;  // attached node type
        uint8_t phy = 0;       // attached phy identifier
        // Index into nodes, with -1 while nothing is linked; 0 is the controller.
        int node = -1;
    };
    struct Node {
        uint8_t type = kNone;
        uint8_t phyCount = 0;
        uint8_t flags = 0;
        uint64_t sasAddress = 0;
        uint16_t enclosureId = 0;
        uint16_t zoning = 0;
        std::vector<PhyLink> phys;
        uint8_t addressCount = 0;
        uint16_t deviceId = 0;
        uint64_t addresses[2] = {0, 0};
    };
    struct Expander {
        int node = -1;
        uint64_t sasAddress = 0;
        // One mark per possible phy identifier, so an 8-bit identifier from a device fits without
        // a range check.
        uint8_t phyVisited[256] = {};
        // Set when VisitExpander begins with this expander, which is different from merely having
        // a record and a node.
        bool visited = false;
    };
    // Remembers the node of a listed drive, so that a drive reached by a second path gets a second
    // address and not a second node.
    struct DriveMark {
        int node = -1;
        bool visited = false;
    };

    std::vector<Node> nodes;
    std::vector<Expander> expanders;
    std::vector<uint8_t> pdList;
    std::vector<DriveMark> pdVisited;
    // Counts the bytes the nodes would take in the buffer. It starts with the controller's share,
    // as that node is added without newNode.
    uint32_t used = kControllerNodeBytes;
    // Not empty means that the walk has to stop. The callers test it, since a failed request also
    // returns a value other than 0 but does not set it.
    std::string error;

    // A new node of `bytes` at the next free position, or -1 (error set) when it cannot be linked.
    int newNode(uint32_t bytes) {
        if (used > kMaxLink || used + bytes > kTopologyBytes) {
            error = "SAS topology exceeds the walk's node buffer";
            return -1;
        }
        used += bytes;
        nodes.emplace_back();
        return static_cast<int>(nodes.size() - 1);
    }
    // The expander record of the address; a new one when there is none (isNew set).
    int findExpander(uint64_t address, bool* isNew) {
        *isNew = false;
        for (size_t i = 0; i < expanders.size(); ++i)
            if (expanders[i].sasAddress == address) return static_cast<int>(i);
        if (expanders.size() == kMaxExpanders) {
            error = "SAS topology has more expanders than the walk can hold";
            return -1;
        }
        *isNew = true;
        expanders.emplace_back();
        expanders.back().sasAddress = address;
        return static_cast<int>(expanders.size() - 1);
    }
    size_t driveCount() const { return pdVisited.size(); }
    // The list has an 8-byte header in front of the entries, so entry 2 starts at byte 56.
    const uint8_t* driveEntry(size_t i) const { return pdList.data() + 8 + i * kDriveEntry; }
    // Either address of the drive matches, so a drive with two ports is recognised from both
    // sides. When nothing matches the result is -1.
    int driveWith(uint64_t address) const {
        for (size_t i = 0; i < driveCount(); ++i)
            if (le64(driveEntry(i) + 8) == address || le64(driveEntry(i) + 16) == address) return static_cast<int>(i);
        return -1;
    }
    uint16_t findDeviceID(uint64_t address) const {
        int i = driveWith(address);
        return i < 0 ? 255 : static_cast<uint16_t>(driveEntry(i)[0] | (driveEntry(i)[1] << 8));
    }
    // The end-device node of the address: an existing one, or -1 for a new one (marked on its drive).
    int findIfVisited(uint64_t address, int** mark) {
        *mark = nullptr;
        int i = driveWith(address);
        // A device that is not in the drive list has no mark, so each sighting of it gets a new
        // node.
        if (i < 0) return -1;
        if (pdVisited[i].visited) return pdVisited[i].node;
        // The drive is marked before it has a node, so the caller must store the new index through
        // mark; otherwise the next sighting would again find -1. The pointer stays valid because
        // pdVisited is not resized during the walk.
        pdVisited[i].visited = true;
        *mark = &pdVisited[i].node;
        return -1;
    }
    bool expanderPhyVisited(int expander, uint32_t phy) const {
        return expanders[expander].phyVisited[phy & 0xFF] != 0;
    }
    // Links the expander node's phy entry at `phy`; false (error set) when the node has no such phy.
    bool linkPhy(int node, uint32_t phy, const PhyLink& link) {
        Node& n = nodes[node];
        if (n.phyCount == 0) return true;  // no REPORT GENERAL answer: nothing behind it is walked
        // The identifier comes from the device at the other end; with 24 phys, 23 is the last one
        // accepted. Without this test the write below could land outside the vector.
        if (phy >= n.phyCount) {
            error = "Attached phy identifier out of range of the expander";
            return false;
        }
        n.phys[phy] = link;
        return true;
    }
    void addAddress(int node, uint64_t address) {
        Node& n = nodes[node];
        // Two addresses are kept. Further ones are only counted, and the count stops at 255 so
        // that it cannot wrap to 0 and overwrite the first address.
        if (n.addressCount < 2) n.addresses[n.addressCount] = address;
        if (n.addressCount < 0xFF) ++n.addressCount;
    }
};

// Sends REPORT GENERAL and returns the phy count. A failed request returns 0 and leaves zoning
// untouched, so callers set it to 0 beforehand; the expander then becomes a node without phys.
int ShowEncInfoCp::GetExpanderNumPhy(Controller* controller, uint64_t sasAddress, uint8_t* zoning) {
    uint8_t request[4] = {0x40, 0x00, 0x11, 0x00};
    std::unique_ptr<uint8_t[]> response(new uint8_t[kSmpResponse]());
    SMPMfiDpParams params(7, sasAddress, 3, request, response.get(), sizeof(request), kSmpResponse, 0x00, 0x40);
    if (controller->execute(params) != 0) return 0;
    const uint8_t z = response[36];
    debugLog(3,
             "ShowEncInfoCp::GetExpanderNumPhy length=%d phys=%d zoningEnabled=%d zoningSupported=%d presence=%d "
             "presenceSupported=%d zoneLocked=%d zoneGroups=%d",
             response[3], response[9], z & 1, (z >> 1) & 1, (z >> 2) & 1, (z >> 3) & 1, (z >> 4) & 1, z >> 6);
    *zoning = z & 1;
    return response[9];
}

int ShowEncInfoCp::getTopology(CpController* cp) {
    topologyError.clear();
    eMapPtr.clear();
    SASLoopCount = 0;
    Walk w;
    Controller* controller = cp != nullptr ? cp->getController() : nullptr;
    if (controller == nullptr) return -1;
    uint8_t head[32] = {};
    DcmdMbox mbox;
    // The first request fetches just the start of the list to learn the count; the second is sized
    // for that many entries.
    int status = raidcp::sendDcmd(cp, VX_DCMD_PD_GET_LIST, mbox, head, sizeof(head));
    if (status != 0) return status;
    uint32_t count = 0;
    std::memcpy(&count, head + 4, sizeof(count));
    // Bounds the buffer: 2048 entries need 49,160 bytes with the header.
    if (count > kMaxDriveListEntries) count = kMaxDriveListEntries;
    w.pdList.assign(8 + count * kDriveEntry, 0);
    status = raidcp::sendDcmd(cp, VX_DCMD_PD_GET_LIST, mbox, w.pdList.data(), static_cast<uint32_t>(w.pdList.size()));
    if (status != 0) return status;
    uint32_t listed = 0;
    std::memcpy(&listed, w.pdList.data() + 4, sizeof(listed));
    // The list can change between the two requests. The smaller count is used, so no entry beyond
    // the buffer and none that was not delivered is read.
    w.pdVisited.resize(listed < count ? listed : count);

    VX_SAS_PHY_CONNECTIONS phys;
    std::memset(&phys, 0, sizeof(phys));
    status = raidcp::sendDcmd(cp, VX_DCMD_SAS_CONFIG_GET_PHY_CONNECTIONS, &phys);
    if (status != 0) return status;

    // The controller must be the first node, as links back to it are stored with index 0.
    w.nodes.emplace_back();
    Walk::Node& root = w.nodes[0];
    root.type = kControllerNode;
    root.phyCount = static_cast<uint8_t>(phys.count);
    // Sized for the maximum and not for the reported count, so each index below held is valid.
    root.phys.resize(kMaxControllerPhys);
    const uint32_t held = phys.count < kMaxControllerPhys ? phys.count : kMaxControllerPhys;

    for (uint32_t i = 0; i < held; ++i) {
        const VX_SAS_PHY_CONNECTION& e = phys.phy[i];
        w.nodes[0].phys[i].type = kNone;
        const uint64_t address = sasAddressOf(e);
        // Nothing attached (connector 0xFF with address 0), or no address: no node.
        if (address == 0) continue;
        const uint8_t type = mapDeviceType(e.port & 0x07);
        w.nodes[0].phys[i].phy = e.attachedPhy;
        w.nodes[0].phys[i].type = type;
        int node = -1;
        if (isExpander(type)) {
            bool isNew = false;
            int x = w.findExpander(address, &isNew);
            if (x < 0) break;
            if (isNew) {
                uint8_t zoning = 0;
                // Asked once per expander. Several controller phys usually lead to the same one,
                // and the later ones find its record and skip this block.
                uint8_t n = static_cast<uint8_t>(GetExpanderNumPhy(controller, address, &zoning));
                // The charge grows with the phys: 24 phys cost 30 + 8 * 24 = 222 bytes.
                node = w.newNode(30 + 8u * n);
                if (node < 0) break;
                Walk::Node& X = w.nodes[node];
                X.type = type;
                X.sasAddress = address;
                X.phyCount = n;
                X.zoning = zoning;
                X.flags = flagsFromPhyConnection(e.port);
                X.phys.resize(n);
                w.expanders[x].node = node;
            }
            node = w.expanders[x].node;
            // Every break in this loop follows a step that has set w.error, and the test after the
            // loop turns that into the return value -1.
            if (!w.linkPhy(node, e.attachedPhy, {kControllerNode, static_cast<uint8_t>(i), 0})) break;
            // The expander's phy that leads back to the controller is already known, so
            // VisitExpander does not query it.
            w.expanders[x].phyVisited[e.attachedPhy] = 1;
        } else if (type == kEndDevice) {
            int* mark = nullptr;
            node = w.findIfVisited(address, &mark);
            if (node < 0) {
                node = w.newNode(kEndDeviceNodeBytes);
                if (node < 0) break;
                if (mark != nullptr) *mark = node;
                Walk::Node& D = w.nodes[node];
                D.type = kEndDevice;
                D.deviceId = w.findDeviceID(address);
                D.flags = flagsFromPhyConnection(e.port);
                w.addAddress(node, address);
            } else {
                w.addAddress(node, address);
            }
        }
        w.nodes[0].phys[i].node = node;
    }
    if (!w.error.empty()) {
        topologyError = w.error;
        return -1;
    }

    int result = 0;
    // A second pass, because the first has to link all controller phys beforehand. If an expander
    // were visited during the first pass, its other phys towards the controller would not be
    // marked yet and would be queried.
    for (uint32_t i = 0; i < held; ++i) {
        const uint64_t address = sasAddressOf(phys.phy[i]);
        if (address == 0 || !isExpander(w.nodes[0].phys[i].type)) continue;
        bool isNew = false;
        int x = w.findExpander(address, &isNew);
        // An expander that an earlier visit already reached through another one is not walked
        // again.
        if (x < 0 || isNew || w.expanders[x].visited) continue;
        result = VisitExpander(w, static_cast<size_t>(x), controller);
        if (!w.error.empty()) {
            topologyError = w.error;
            return -1;
        }
    }
    debugLog(3, "ShowEncInfoCp::getTopology used=%u expanders=%u mapped=%d", w.used,
             static_cast<unsigned>(w.expanders.size()), SASLoopCount);
    return result;
}

// Queries the unmarked phys of one expander first and goes into the expanders behind them
// afterwards. A failed request ends this visit at once with its status, so the remaining phys and
// the expanders below are not reached from here.
int ShowEncInfoCp::VisitExpander(Walk& w, size_t expander, Controller* controller) {
    // Set before anything else, so that a loop in the cabling that leads back here finds the mark
    // and the recursion ends.
    w.expanders[expander].visited = true;
    const int e = w.expanders[expander].node;
    int result = 0;
    std::unique_ptr<uint8_t[]> response(new uint8_t[kSmpResponse]);
    for (uint32_t r = 0; r < w.nodes[e].phyCount; ++r) {
        if (w.expanderPhyVisited(static_cast<int>(expander), r)) continue;
        uint8_t request[12] = {0x40, 0x10};
        // Byte 9 of a DISCOVER request names the phy to report on.
        request[9] = static_cast<uint8_t>(r);
        // The buffer is reused for each phy; clearing it keeps bytes of the previous answer from
        // being read as part of a shorter one.
        std::memset(response.get(), 0, kSmpResponse);
        SMPMfiDpParams params(7, w.nodes[e].sasAddress, 3, request, response.get(), sizeof(request), kSmpResponse, 0x10,
                              0x40);
        int status = controller->execute(params);
        if (status != 0) {
            debugLog(3, "Return Code: %d ", status);
            return status;
        }
        const uint8_t* resp = response.get();
        // The attached device type is in the upper half of byte 12: 0x20 gives 2, an edge
        // expander.
        const uint8_t type = mapDeviceType((resp[12] >> 4) & 0x0F);
        const uint8_t attachedPhy = resp[32];
        w.nodes[e].phys[r].type = type;
        w.nodes[e].phys[r].phy = attachedPhy;
        w.expanders[expander].phyVisited[r] = 1;
        const uint64_t address = be64(resp + 24);
        if (isExpander(type)) {
            bool isNew = false;
            int x = w.findExpander(address, &isNew);
            if (x < 0) return -1;
            if (isNew) {
                uint8_t zoning = 0;
                uint8_t n = static_cast<uint8_t>(GetExpanderNumPhy(controller, address, &zoning));
                int node = w.newNode(30 + 8u * n);
                if (node < 0) return -1;
                Walk::Node& X = w.nodes[node];
                X.type = type;
                X.sasAddress = address;
                X.flags = flagsFromDiscover(resp);
                X.phyCount = n;
                X.zoning = zoning;
                X.phys.resize(n);
                w.expanders[x].node = node;
            }
            // Read back from the record, as it is the same for a new and for a known expander.
            const int xNode = w.expanders[x].node;
            // Enters the link on the far side too. Its phy is not marked as visited, so the other
            // expander still queries it in its own turn.
            if (!w.linkPhy(xNode, attachedPhy, {w.nodes[e].type, static_cast<uint8_t>(r), e})) return -1;
            w.nodes[e].phys[r].node = xNode;
        } else if (type == kEndDevice) {
            int* mark = nullptr;
            int d = w.findIfVisited(address, &mark);
            // Only a new node is examined for enclosure services, so a listed device that is met
            // again does not add a second map entry.
            if (d < 0) {
                d = w.newNode(kEndDeviceNodeBytes);
                if (d < 0) return -1;
                if (mark != nullptr) *mark = d;
                Walk::Node& D = w.nodes[d];
                D.type = kEndDevice;
                D.deviceId = w.findDeviceID(address);
                D.flags = flagsFromDiscover(resp);
                // The enclosure services device sits behind a virtual phy as an SSP, STP or SATA target.
                if ((resp[43] & 0x80) && (D.flags & (0x10 | 0x20 | 0x80))) {
                    if (eMapPtr.size() == kMaxExpanders) {
                        w.error = "SAS topology has more enclosures than the walk can hold";
                        return -1;
                    }
                    w.nodes[e].enclosureId = D.deviceId;
                    // The map entry describes the expander and not the device: its address and phy
                    // count are what the error counter requests need later, and the device
                    // supplies just the id.
                    eMapPtr.push_back({w.nodes[e].sasAddress, D.deviceId, w.nodes[e].phyCount,
                                       static_cast<uint8_t>(w.nodes[e].zoning & 0xFF)});
                    ++SASLoopCount;
                }
            }
            w.addAddress(d, address);
            w.nodes[e].phys[r].node = d;
        }
    }
    // Runs after all phys of this expander are linked, so expanders behind it are entered with
    // their links to it in place.
    for (uint32_t r = 0; r < w.nodes[e].phyCount; ++r) {
        if (!isExpander(w.nodes[e].phys[r].type)) continue;
        const int x = w.nodes[e].phys[r].node;
        if (x < 0) continue;
        // Links name nodes while the visited mark is in the expander record, so the record is
        // searched by its node index.
        for (size_t k = 0; k < w.expanders.size(); ++k)
            if (w.expanders[k].node == x && !w.expanders[k].visited) {
                result = VisitExpander(w, k, controller);
                if (!w.error.empty()) return -1;
            }
    }
    return result;
}

// Adds to what the caller's array holds, where 0xFF means a free slot; the caller must fill it
// with 0xFF first. The address is compared with what is attached to the controller's own phys, so
// a match means an expander connected directly.
int ShowEncInfoCp::populatePortNumber(const VX_SAS_PHY_CONNECTIONS& phys, uint64_t sasAddress,
                                      uint8_t sasPortNumber[4]) {
    const uint32_t held = phys.count < kMaxControllerPhys ? phys.count : kMaxControllerPhys;
    debugLog(3, "ShwEncInfoCp::populatePortNumber - TopologySASAddress:0x%llx PhyCount:%d",
             static_cast<unsigned long long>(sasAddress), held);
    bool added = false;
    for (uint32_t i = 0; i < held; ++i) {
        const VX_SAS_PHY_CONNECTION& e = phys.phy[i];
        // Accepts a phy only if the address matches, the device type in bits 0 to 2 is 2 and bit
        // 17 is set.
        if (sasAddressOf(e) != sasAddress || (e.port & 0x07) != 2 || ((e.port >> 17) & 1) == 0) continue;
        // The port is in bits 11 to 16: a word of 0x21802 gives port 3. Six bits reach 63 at most,
        // so a port cannot be mistaken for the free mark 0xFF.
        const uint8_t port = static_cast<uint8_t>((e.port >> 11) & 0x3F);
        int free = -1;
        bool known = false;
        // Looks through all four slots before deciding, so a port that several phys share is
        // entered once and a new one goes into the first free slot.
        for (int k = 0; k < 4; ++k) {
            if (sasPortNumber[k] == port) known = true;
            if (sasPortNumber[k] == 0xFF && free < 0) free = k;
        }
        // Room for four ports: a fifth is not kept.
        if (!known && free >= 0) {
            sasPortNumber[free] = port;
            added = true;
        }
    }
    debugLog(3, "ShwEncInfoCp::populatePortNumber - portNumAdded:%d", added ? 1 : 0);
    return 0;
}
