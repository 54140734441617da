// The topology walk: the controller's phys and PCIe lanes first, then each expander and PCIe switch
// depth-first in phy order, every node placed once in the work buffer and addressed by its offset.
// The buffer, the expander table, the expander phys and the paths of a device have fixed sizes:
// what does not fit is left out and the command says so.
#include "libs/quarrix_it/ItTopology.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "libs/quarrix_it/ItConnections.h"
#include "libs/quarrix_it/ItDeviceCache.h"
#include "libs/quarrix_it/ItEnclList.h"
#include "libs/quarrix_it/ItEnclPages.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItPassthru.h"
#include "libs/quarrix_it/ItState.h"
#include "qxcore/QxHandleWalk.h"
#include "qxcore/QxTopology.h"

namespace qxit {

namespace {

// Builds the topology of one controller in a private work buffer and copies it to the caller at
// the end. GetTopology makes one TopologyDiscovery, loads the physical device list with construct,
// then runs walk, which needs that list to place end devices. In its first pass walk places what
// hangs directly on the phys and lanes; in its second it descends with VisitExpander, which calls
// itself for cascaded expanders and hands PCIe switches to visitSwitch. All steps share the
// buffer, its fill mark and the table of expanders, whose visited marks stop loops and double
// visits.
const uint8_t kExtSasExpander = 0x11;
// The three forms of an expander page address: the expander after a handle, one phy of a handle,
// or the handle itself. The form sits in the top bits and is ORed with the handle.
const uint32_t kFormNextHandle = 0x00000000;
const uint32_t kFormHandlePhy = 0x10000000;
const uint32_t kFormHandle = 0x20000000;
// Size of the list buffer given to GetPDListIT; pdCount derives from it the most entries that can
// be read.
const uint32_t kPdListSize = 6152;
const uint32_t kPhyEntry = 8;
// An expander node is this head plus one kPhyEntry for each phy, so 12 phys take 16 + 8 * 12 = 112
// bytes.
const uint32_t kExpanderHead = 16;
// Lanes carry no SAS port: a switch reached over lanes is keyed by this one.
const uint8_t kLanePort = 0xFF;
const uint8_t kSwitchManagement = 7;
// The enclosure list starts with its total size at 0 and its entry count at 4; the entries follow
// these 8 bytes.
const uint32_t kEnclListExtHead = 8;

// One page read into bytes; the status of the read.
uint32_t readPage(uint32_t ctrlId, uint8_t type, uint8_t ext, uint8_t number, uint32_t address, uint32_t size,
                  std::vector<uint8_t>* out) {
    // ReadPage hands over a heap buffer that is released here, after the copy.
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
    uint32_t rval = ReadPage(ctrlId, type, ext, number, address, kActionReadCurrent, &buffer, size, &length);
    if (buffer == nullptr) return QX_ERR_MEMORY_ALLOC_FAILED;
    // Callers read fixed offsets below size without looking at the length, so at least size bytes
    // are kept even for a shorter answer. This relies on ReadPage's buffer being that large.
    out->assign(buffer, buffer + (length > size ? length : size));
    std::free(buffer);
    return rval;
}

// What the walk needs of one controller phy, from the phy-connection table.
struct PhyConnection {
    uint64_t sasAddress;
    // Phy number at the far end of the link; in an attached expander it is the entry that leads
    // back to the controller.
    uint8_t attachedPhy;
    uint8_t type;  // the table's attached device type
    // Together with the address this is the key of an expander in the visit table.
    uint8_t port;
    uint8_t flags;
};

// What the walk needs of one PCIe lane: the attached device's WWID and type (1 switch, 3 NVMe).
struct LaneConnection {
    uint64_t wwid;
    uint8_t type;
};

// The entries of a phy-connection table as the walk uses them; flags in node order.
std::vector<PhyConnection> phyEntries(const uint8_t* table) {
    std::vector<PhyConnection> phys;
    uint32_t count = rd32(table, 0);
    // The root of the buffer has a fixed number of phy entries, so a larger count from the table
    // is cut to it.
    if (count > kTopologyPhys) count = kTopologyPhys;
    for (uint32_t i = 0; i < count; ++i) {
        // Entries start 8 bytes into the table and take 16 bytes each, so entry 2 is at 40.
        const uint8_t* e = table + 8 + 16 * i;
        uint32_t word = rd32(e, 12);
        // The low three bits of the word are the type and the six bits from bit 11 are the port:
        // 0x1001 gives type 1 and port 2.
        PhyConnection c = {rd64(e, 0), e[8], static_cast<uint8_t>(word & 0x07),
                           static_cast<uint8_t>((word >> 11) & 0x3F), qxcore::TopologyFlagsFromPhyConnection(word)};
        phys.push_back(c);
    }
    return phys;
}

// Same table layout and limit as phyEntries, but the type is in bits 2 to 5 of byte 10: 0x0C gives
// 3, an NVMe drive.
std::vector<LaneConnection> laneEntries(const uint8_t* table) {
    std::vector<LaneConnection> lanes;
    uint32_t count = rd32(table, 0);
    if (count > kTopologyPhys) count = kTopologyPhys;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = table + 8 + 16 * i;
        lanes.push_back({rd64(e, 0), static_cast<uint8_t>((e[10] >> 2) & 0x0F)});
    }
    return lanes;
}

// One row of the visit table, for an expander or a PCIe switch, found by address and port
// together. Rows are added by expanderNode and stay until the discovery object goes away.
struct ExpanderVisit {
    uint32_t node;
    uint64_t sasAddress;
    uint8_t port;
    // A phy marked here is skipped when the expander is visited, which keeps an entry that was
    // already written.
    uint8_t phyVisited[kMaxExpanderPhys];
    // Set on entry to VisitExpander, before anything can fail, so a row is descended into once at
    // most.
    uint32_t visited;
};

// State of one topology command. Call construct once, then walk. The work buffer is allocated at
// full size and not resized, so raw pointers into it stay valid while further nodes are placed.
class TopologyDiscovery {
public:
    explicit TopologyDiscovery(uint32_t ctrlId) : ctrlId(ctrlId), buffer(kTopologySize, 0), pdList(kPdListSize, 0) {}

    uint32_t construct();
    uint32_t walk(QxLibCmdParam* packet);

private:
    uint32_t VisitExpander(uint32_t node, uint8_t port, uint32_t depth);

    // Tells whether size more bytes fit behind the fill mark, without moving it. At 45000 a node
    // of 112 bytes would end at 45112, past 45096, and is refused. The first refusal is logged,
    // and the flag stays set so that walk can report the cut.
    bool room(uint32_t size) {
        if (end + size <= kTopologySize) return true;
        if (!overflow)
            QXLOG_AS("GetTopologyInfo", kLogError, "topology larger than its buffer at 0x%x (+0x%x)", end, size);
        overflow = true;
        return false;
    }
    // Both parts of the key must match: the same address seen through two ports gives two rows and
    // two nodes. The pointer stays valid because the table is a fixed array.
    ExpanderVisit* findExpander(uint64_t address, uint8_t port) {
        for (uint32_t i = 0; i < expanderCount; ++i)
            if (expanders[i].sasAddress == address && expanders[i].port == port) return &expanders[i];
        return nullptr;
    }
    // The count comes from the list itself, so it is limited to the entries the list buffer can
    // hold.
    uint32_t pdCount() const {
        uint32_t n = rd32(pdList.data(), 4);
        const uint32_t most = (kPdListSize - kPdListHeader) / kPdListEntry;
        return n < most ? n : most;
    }
    uint8_t GetExpanderNumPhy(uint64_t address, uint8_t port);
    // The node of an expander, placed when new; 0 when it cannot be placed. A switch's node takes
    // its slot count as its phys. fn names the step of the walk in the lines.
    uint32_t expanderNode(const char* fn, uint64_t address, uint8_t port, uint8_t type, uint8_t flags,
                          int switchSlots = -1);
    // The switch enclosure of the controller: the first listed device that is its own enclosure
    // with management method 7.
    uint32_t GetManagedSwitch(uint64_t* address, uint16_t* slots);
    uint32_t visitSwitch(uint32_t node, ExpanderVisit* self);
    // The node of an end device, placed when new or given one more path; 0 when it cannot be placed.
    uint32_t endDeviceNode(uint64_t address, uint8_t flags);
    // Phy p of an expander node, when the node has it.
    uint8_t* expanderPhy(uint32_t node, uint32_t p) {
        // Offset 0 is the root, so as an expander node it means "none". Byte 1 of the node is its
        // phy count and the bound for every access to its entries.
        if (node == 0 || p >= buffer[node + 1]) return nullptr;
        return &buffer[node + kExpanderHead + kPhyEntry * p];
    }

    uint32_t ctrlId;
    // Nodes refer to each other by offset in here; the size of 45096 keeps each offset within 16
    // bits.
    std::vector<uint8_t> buffer;
    std::vector<uint8_t> pdList;
    // Created in walk once the device list is loaded; endDeviceNode dereferences it and must not
    // run earlier.
    std::unique_ptr<qxcore::TopologyEndDevices> endDevices;
    ExpanderVisit expanders[kMaxExpanders];
    uint32_t expanderCount = 0;
    // Fill mark: the offset where the next node goes, starting right behind the root.
    uint32_t end = kTopologyHeader;
    // Set when the buffer or the expander table is full. The walk goes on with what fits, and the
    // command then ends with a size error unless another error is already reported.
    bool overflow = false;
};

uint32_t TopologyDiscovery::construct() {
    std::memset(expanders, 0, sizeof(expanders));
    QxLibCmdParam p;
    std::memset(&p, 0, sizeof(p));
    p.ctrlId = ctrlId;
    p.dataSize = kPdListSize;
    p.pData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pdList.data()));
    return GetPDListIT(&p);
}

// Asks the expander itself through an SMP request for its general report and takes the phy count
// from the answer. Any failure gives 0, which expanderNode treats as an expander without phys.
uint8_t TopologyDiscovery::GetExpanderNumPhy(uint64_t address, uint8_t port) {
    const uint32_t response = 32, request = 4;
    // The block holds the header, then 32 bytes for the response, then the 4 request bytes.
    std::vector<uint8_t> block(kSmpHeader + response + request, 0);
    wr64(block.data(), 0, address);
    wr16(block.data(), 8, 10);
    block[12] = port;
    wr32(block.data(), 16, response);
    wr32(block.data(), 20, request);
    // First byte of the request, the SMP request frame type. The function byte after it stays
    // zero, which is REPORT GENERAL.
    block[kSmpHeader + response] = 0x40;
    uint32_t rval = FireSMPCmd(ctrlId, block.data(), static_cast<uint32_t>(block.size()), true);
    if (rval != QX_SUCCESS) {
        QXLOG(kLogError, "SendSMPPassthru failed rval:0x%X", rval);
        return 0;
    }
    // Byte 2 of the response is the function result; anything but 0 means the expander did not
    // accept the request.
    if (block[kSmpHeader + 2] != 0) return 0;
    uint8_t phys = block[kSmpHeader + 9];
    // Cut to the length of phyVisited, which is indexed by phy number.
    return phys > kMaxExpanderPhys ? static_cast<uint8_t>(kMaxExpanderPhys) : phys;
}

uint32_t TopologyDiscovery::expanderNode(const char* fn, uint64_t address, uint8_t port, uint8_t type, uint8_t flags,
                                         int switchSlots) {
    // Several links to one expander end here: the first one places the node and the others get the
    // same offset.
    if (ExpanderVisit* known = findExpander(address, port)) return known->node;
    if (expanderCount >= kMaxExpanders) {
        QXLOG_AS(fn, kLogError, "more than 0x%x expanders", kMaxExpanders);
        overflow = true;
        return 0;
    }
    if (!room(kExpanderHead)) return 0;
    ExpanderVisit& v = expanders[expanderCount++];
    std::memset(&v, 0, sizeof(v));
    v.node = end;
    v.sasAddress = address;
    v.port = port;
    uint8_t* n = &buffer[end];
    std::memset(n, 0, kExpanderHead);
    n[0] = type;
    wr64(n, 8, address);
    // A switch brings its slot count from the enclosure data, since it cannot be asked over SMP;
    // -1, the default, marks a real expander.
    uint32_t phys = switchSlots >= 0 ? static_cast<uint32_t>(switchSlots) : GetExpanderNumPhy(address, port);
    // The slot count of a switch is a 16-bit value that has not been limited yet, so the cut is
    // needed here as well.
    if (phys > kMaxExpanderPhys) phys = kMaxExpanderPhys;
    if (switchSlots >= 0) QXLOG_AS(fn, kLogInfo, "pTopoEx->numPhy = %d", phys);
    // The count is written only when head and entries fit together, because expanderPhy takes it
    // as its bound.
    if (phys != 0 && room(kExpanderHead + kPhyEntry * phys)) {
        n[1] = static_cast<uint8_t>(phys);
        n[4] = switchSlots >= 0 ? 0 : flags;
        end += kExpanderHead + kPhyEntry * phys;
    } else {
        QXLog(kLogInfo, "%s : number of phys is 0", fn);
    }
    return v.node;
}

uint32_t TopologyDiscovery::endDeviceNode(uint64_t address, uint8_t flags) {
    bool unlisted = false;
    // place receives the fill mark by address so that it can move it, and the buffer size as its
    // limit.
    uint32_t node = endDevices->place(buffer.data(), &end, kTopologySize, address, flags, &unlisted);
    if (unlisted)
        QXLOG_AS("FindDeviceID", kLogError, "SAS Address not found in PD list: %llX ",
                 static_cast<unsigned long long>(address));
    // The result is dropped on purpose: the call logs and sets the overflow flag when the node did
    // not fit, and changes nothing when there is space.
    if (node == 0) room(kEndDeviceNode);
    return node;
}

// Goes through the device list in order and stops at the first match. It takes no lane as input,
// so all lanes with a switch get the same address and, through expanderNode, the same node. A
// listed id that the cache does not know ends the search with an error.
uint32_t TopologyDiscovery::GetManagedSwitch(uint64_t* address, uint16_t* slots) {
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    if (slot == nullptr) return QX_ERR_INVALID_CTRL;
    for (uint32_t i = 0; i < pdCount(); ++i) {
        const uint16_t id = rd16(pdList.data(), kPdListHeader + kPdListEntry * i);
        const QX_IT_PD_INFO_S* e = FindPdById(slot, id);
        if (e == nullptr) {
            QXLOG(kLogError, "Device not found: 0x%x", id);
            return 0x820C;
        }
        // An enclosure device names itself as its enclosure. Only the low four bits hold the
        // method, so 0x27 also counts as 7.
        if (e->enclDeviceId != e->deviceId || (e->enclFlags & 0x0F) != kSwitchManagement) continue;
        QXLOG(kLogInfo, "pdi->deviceId = 0x%x, pdi->enclDeviceId = 0x%x", e->deviceId, e->enclDeviceId);
        uint8_t hasOffset = 0;
        uint16_t offset = 0xFFFF;
        *slots = GetEnclSlotCount(ctrlId, id, nullptr, &hasOffset, &offset, nullptr, 0, nullptr);
        QXLOG(kLogInfo, "slotCount = %d", *slots);
        *address = e->sasAddr[0];
        return QX_SUCCESS;
    }
    return 0x820C;
}

// Fills the entries of a switch node from the extended enclosure list, one entry per slot, because
// a switch has no expander pages to read. It expects the node and its table row to be placed
// already.
uint32_t TopologyDiscovery::visitSwitch(uint32_t node, ExpanderVisit* self) {
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    if (slot == nullptr) return QX_ERR_INVALID_CTRL;
    // The extended enclosure list: its size first, then the whole list.
    uint8_t head[kEnclListExtEmpty] = {0};
    QxLibCmdParam sizing = makeLibPacket(1, 5, ctrlId, head, sizeof(head));
    uint32_t rval = GetEnclListFuncExt(ctrlId, &sizing);
    if (rval != QX_SUCCESS) return rval;
    const uint32_t total = rd32(head, 0);
    // The count at offset 4 is read below, so a list shorter than its head is turned down.
    if (total < kEnclListExtHead) return QX_ERR_INVALID_PARAMETER;
    std::vector<uint8_t> list(total, 0);
    QxLibCmdParam whole = makeLibPacket(1, 5, ctrlId, list.data(), total);
    rval = GetEnclListFuncExt(ctrlId, &whole);
    if (rval != QX_SUCCESS) return rval;
    const uint64_t address = rd64(&buffer[node], 8);
    const uint32_t numPhy = buffer[node + 1];
    const uint32_t count = rd32(list.data(), 4);
    uint32_t at = kEnclListExtHead;
    for (uint32_t k = 0; k < count && at + kEnclInfoExtHead <= total; ++k) {
        const uint8_t* entry = list.data() + at;
        const uint32_t size = rd32(entry, 0);
        // A size below the head would let the loop stall or read into the next entry, and one past
        // the total would leave the list.
        if (size < kEnclInfoExtHead || at + size > total) break;
        // Moved on before the checks, so that the continue below goes to the next entry.
        at += size;
        // The entry of this switch's own enclosure device.
        const QX_IT_PD_INFO_S* own = FindPdById(slot, rd16(entry, 6));
        // The entry belongs to this node when the enclosure's own device has the address stored in
        // the node.
        if (entry[21] != kSwitchManagement || own == nullptr || own->sasAddr[0] != address) continue;
        uint32_t slots = rd16(entry, 8);
        QXLOG_AS("VisitExpander", kLogInfo, "pTopoEx->numPhy=%d", slots);
        if (slots == 0) QXLOG_AS("VisitExpander", kLogInfo, "no slots to explore for DevHandle: 0x%x", own->devHandle);
        // Never past the phys the node was given room for.
        if (slots > numPhy) slots = numPhy;
        // The device ids follow the entry's head, two bytes per slot. An entry with 6 bytes behind
        // the head covers slots 0 to 2, whatever slot count it states.
        for (uint32_t s = 0; s < slots && kEnclInfoExtHead + 2 * s + 2 <= size; ++s) {
            const uint16_t id = rd16(entry, kEnclInfoExtHead + 2 * s);
            // An id of 0xFFFF is taken as an empty slot, and its entry stays as it was.
            if (self->phyVisited[s] || id == 0xFFFF) continue;
            const QX_IT_PD_INFO_S* device = FindPdById(slot, id);
            if (device == nullptr) continue;
            // Not null here: the node is set and s is below its phy count.
            uint8_t* phy = expanderPhy(node, s);
            phy[0] = GetDeviceType(static_cast<uint8_t>(device->deviceInfo & 0x0F), true);
            phy[1] = static_cast<uint8_t>(s);
            self->phyVisited[s] = 1;
            uint32_t target = end;
            if (phy[0] == QX_SAS_END_DEVICE || phy[0] == QX_PCIE_END_DEVICE) {
                target = endDeviceNode(device->sasAddr[0], 0);
                // Unlike VisitExpander, which stores 0 and goes on, a switch walk ends when a
                // drive cannot be placed.
                if (target == 0) {
                    QXLOG_AS("VisitExpander", kLogError, "pTopoED is null");
                    return QX_ERR_INCORRECT_DATA_POINTER;
                }
            }
            wr16(phy, 4, static_cast<uint16_t>(target));
        }
    }
    return QX_SUCCESS;
}

// Finds the expander's handle by its address and port, reads each phy not yet visited and places
// what is attached, then descends into the child expanders. The node must have been placed by
// expanderNode under the same port, or the lookup fails.
uint32_t TopologyDiscovery::VisitExpander(uint32_t node, uint8_t port, uint32_t depth) {
    if (node == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    uint64_t address = rd64(&buffer[node], 8);
    if (address == 0) {
        QXLOG(kLogError, "pTopoEx->sasAddr is ZERO ");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    ExpanderVisit* self = findExpander(address, port);
    if (self == nullptr) {
        QXLOG_AS("SetExpanderVisited", kLogError, "Error: Expander NOT FOUND. sasAddr: %llx, physicalPort: %x",
                 static_cast<unsigned long long>(address), port);
        return QX_ERR_INVALID_PARAMETER;
    }
    self->visited = 1;
    // Switches leave here, before the expander pages, which do not describe them.
    if (buffer[node] == QX_PCIE_SWITCH) return visitSwitch(node, self);
    // Each expander is visited once, so the depth cannot pass the table's size.
    if (depth > kMaxExpanders) return QX_ERR_INVALID_PARAMETER;
    QX_IT_CTRL_S* slot = GetCtrl(ctrlId);
    if (slot == nullptr) return QX_ERR_INVALID_CTRL;
    std::vector<uint8_t> page0;
    // Starting value of the enumeration; each round then asks for the expander after the handle
    // just returned.
    uint16_t handle = 0xFFFF;
    // No more expanders than handles the adapter hands out; a handle that comes again ends it.
    qxcore::HandleWalk walk(rd16(slot->m_iocFactsReply, 56));
    for (;;) {
        uint32_t rval = readPage(ctrlId, kPageTypeExtended, kExtSasExpander, 0, kFormNextHandle | handle, 60, &page0);
        if (rval != QX_SUCCESS) {
            QXLOG(kLogError, "GetSASExpanderPage0 Enumeration ended rval 0x%x", rval);
            return rval;
        }
        handle = rd16(page0.data(), 24);
        if (walk.visit(handle) != qxcore::HandleWalk::kGoesOn) {
            QXLOG(kLogError, "GetSASExpanderPage0 Enumeration ended at handle 0x%x after %u expanders", handle,
                  walk.steps());
            return QX_ERR_INVALID_PARAMETER;
        }
        // On leaving the loop, handle is the one of this expander and is used for its phy pages.
        if (rd64(page0.data(), 12) == address && page0[8] == port) break;
    }
    uint8_t pagePhys = page0[32];
    uint8_t numPhy = buffer[node + 1];
    // The page's count is only tested for zero. The loops run to the node's own count, for which
    // the buffer has room.
    if (pagePhys == 0 || numPhy == 0) return QX_SUCCESS;
    for (uint32_t p = 0; p < numPhy; ++p) {
        if (self->phyVisited[p]) continue;
        std::vector<uint8_t> page1;
        // The phy number goes above the handle: phy 3 of handle 0x0012 is asked for with
        // 0x10030012.
        uint32_t rval =
            readPage(ctrlId, kPageTypeExtended, kExtSasExpander, 1, kFormHandlePhy | (p << 16) | handle, 44, &page1);
        if (rval != QX_SUCCESS) {
            QXLOG(kLogError, "GetSASExpanderPage1 failed; rval = 0x%X", rval);
            return rval;
        }
        uint32_t info = rd32(page1.data(), 24);
        uint8_t type = GetDeviceType(info & 0x07, false);
        uint8_t attachedPhy = page1[33];
        uint16_t attached = rd16(page1.data(), 18);
        uint8_t* entry = expanderPhy(node, p);
        entry[0] = type;
        entry[1] = attachedPhy;
        self->phyVisited[p] = 1;
        uint64_t attachedAddress = 0;
        // The page gives only a handle for the attached device. For anything but an expander the
        // address comes from the device cache; for an expander it comes from its own page 0.
        if (type != QX_EDGE_EXPANDER && type != QX_FANOUT_EXPANDER) {
            QX_IT_PD_INFO_S* e = nullptr;
            for (QX_IT_PD_INFO_S* c = GetFirstPd(PdCacheOfSlot(GetCtrlIndex(ctrlId))->m_pdInfo, slot->m_count);
                 c != nullptr && e == nullptr;
                 c = GetNextPd(PdCacheOfSlot(GetCtrlIndex(ctrlId))->m_pdInfo, slot->m_count, c)) {
                // A handle of 0 matches no device, so an empty phy falls through to the clearing
                // below.
                if (attached != 0 && c->devHandle == attached) {
                    e = c;
                    attachedAddress = c->sasAddr[0];
                } else if (attached != 0 && c->altDevHandle == attached) {
                    QXLOG(kLogInfo, "alternate devicehandle found");
                    e = c;
                    attachedAddress = c->sasAddr[1];
                }
            }
            if (e == nullptr) {
                QXLOG(kLogInfo, "pSasExpPg1->AttachedDevHandle 0x%x not present in the PD list; go to next phy",
                      attached);
                // Takes back the type and phy number written above, leaving an entry that reads as
                // no device. This is not an error, and the walk continues with the next phy.
                std::memset(entry, 0, kPhyEntry);
                continue;
            }
        } else {
            std::vector<uint8_t> child;
            rval = readPage(ctrlId, kPageTypeExtended, kExtSasExpander, 0, kFormHandle | attached, 60, &child);
            if (rval != QX_SUCCESS) {
                QXLOG(kLogError, "GetSASExpanderPage0 failed rval 0x%x", rval);
                return rval;
            }
            attachedAddress = rd64(child.data(), 12);
        }
        uint32_t target = end;
        if (type == QX_EDGE_EXPANDER || type == QX_FANOUT_EXPANDER) {
            target = expanderNode(__func__, attachedAddress, page1[8], type, SetNodeFlagsFromDeviceInfo(info));
            // Writes the child's entry that leads back here. It is not marked visited, so the
            // child's own visit reads that phy again and gets this same node from expanderNode.
            // There is nothing to write when the child was not placed or lacks that phy.
            if (uint8_t* back = expanderPhy(target, attachedPhy)) {
                back[0] = buffer[node];
                back[1] = static_cast<uint8_t>(p);
                wr16(back, 4, static_cast<uint16_t>(node));
            }
        } else if (type == QX_SAS_END_DEVICE) {
            target = endDeviceNode(attachedAddress, SetNodeFlagsFromDeviceInfo(info));
        }
        wr16(entry, 4, static_cast<uint16_t>(target));
    }
    uint32_t status = QX_SUCCESS;
    // Descending waits until every phy of this expander is done, so its direct neighbours are
    // placed before anything deeper.
    for (uint32_t p = 0; p < numPhy; ++p) {
        const uint8_t* entry = expanderPhy(node, p);
        if (entry[0] != QX_EDGE_EXPANDER && entry[0] != QX_FANOUT_EXPANDER) continue;
        uint32_t child = rd16(entry, 4);
        // Offset 0 is a child that was not placed, and the node's own offset would lead straight
        // back into it.
        if (child == 0 || child == node) continue;
        ExpanderVisit* v = findExpander(rd64(&buffer[child], 8), port);
        QXLOG(kLogInfo, " : Cascaded Enclosure: Phy 0x%x AttachedDeviceType 0x%x", p, entry[0]);
        // The parent is reached through the link back too, but it is already marked and is
        // therefore not entered again.
        if (v != nullptr && !v->visited) status = VisitExpander(child, port, depth + 1);
    }
    return status;
}

uint32_t TopologyDiscovery::walk(QxLibCmdParam* packet) {
    std::vector<uint8_t> table(kConnectionTableSize, 0);
    uint32_t rval = GetSASPhyConnection(ctrlId, table.data(), 1);
    if (rval != QX_SUCCESS) {
        QXLOG_AS("GetTopologyInfo", kLogError, "GetSASPhyConnection Failed rval 0x%x", rval);
        return rval;
    }
    std::vector<PhyConnection> phys = phyEntries(table.data());
    std::vector<uint8_t> page9;
    uint32_t status = readPage(ctrlId, 9, 0, 9, 0, 356, &page9);
    // A failed read is only logged: the lane list stays empty and the SAS phys are still walked.
    if (status != QX_SUCCESS) QXLOG_AS("GetTopologyInfo", kLogError, "GetManufacturingPage9 failed rval 0x%x", status);
    std::vector<LaneConnection> lanes;
    if (status == QX_SUCCESS && (rd16(page9.data(), 14) & 0x10)) {
        std::vector<uint8_t> laneTable(kConnectionTableSize, 0);
        rval = GetPCIeLaneConnection(ctrlId, laneTable.data());
        if (rval != QX_SUCCESS) {
            QXLOG_AS("GetTopologyInfo", kLogError, "GetPCIeLaneConnection Failed rval 0x%x", rval);
            return rval;
        }
        lanes = laneEntries(laneTable.data());
    }
    buffer[0] = 1;
    buffer[7] = static_cast<uint8_t>(phys.size());
    endDevices.reset(new qxcore::TopologyEndDevices(pdList.data(), pdCount()));
    for (uint32_t i = 0; i < phys.size(); ++i) {
        const PhyConnection& c = phys[i];
        // Root entries differ from expander entries: attached phy at 0, type at 1 and node offset
        // at 2, against type at 0, phy at 1 and offset at 4. Entry 3 lies at 8 + 8 * 3 = 32.
        uint8_t* entry = &buffer[8 + kPhyEntry * i];
        // Phys and lanes share one index, and a lane counts only where the phy has no SAS address.
        if (c.sasAddress == 0 && i < lanes.size() && lanes[i].wwid != 0) {
            // A lane's device: an NVMe drive, or a switch whose slots the second pass walks.
            entry[0] = 0xFF;
            entry[1] = GetDeviceType(lanes[i].type, true);
            uint32_t node = end;
            if (entry[1] == QX_SAS_END_DEVICE || entry[1] == QX_PCIE_END_DEVICE) {
                node = endDeviceNode(lanes[i].wwid, 0);
            } else if (entry[1] == QX_PCIE_SWITCH) {
                uint64_t address = 0;
                uint16_t slots = 0;
                // The order matters: GetManagedSwitch fills the address and slot count that
                // expanderNode takes. If either fails, the command ends before anything is copied
                // to the caller.
                if (GetManagedSwitch(&address, &slots) != QX_SUCCESS ||
                    (node = expanderNode("GetTopologyInfo", address, kLanePort, QX_PCIE_SWITCH, 0, slots)) == 0) {
                    QXLOG_AS("GetTopologyInfo", kLogError, "[pTopoEx] is null");
                    return QX_ERR_INCORRECT_DATA_POINTER;
                }
                // The switch's entry of this lane leads back to the controller. That entry is not
                // marked visited: the switch's entries stand for its slots, numbered by the
                // switch's own downstream ports and not by the controller's lanes, so the walk
                // below takes every slot, and a drive in the slot of this number replaces the link
                // back (marked, that drive would be missing from the topology).
                if (uint8_t* back = expanderPhy(node, i)) {
                    back[0] = QX_NO_DEVICE;
                    back[1] = static_cast<uint8_t>(i);
                    wr16(back, 4, 0);
                }
            }
            wr16(entry, 2, static_cast<uint16_t>(node));
            continue;
        }
        if (c.sasAddress == 0) {
            QXLOG_AS("GetTopologyInfo", kLogInfo, "attached device type is QX_NO_DEVICE");
            continue;
        }
        entry[0] = c.attachedPhy;
        entry[1] = GetDeviceType(c.type, false);
        uint32_t node = end;
        uint8_t flags = c.flags;
        if (entry[1] == QX_EDGE_EXPANDER || entry[1] == QX_FANOUT_EXPANDER) {
            node = expanderNode("GetTopologyInfo", c.sasAddress, c.port, entry[1], flags);
            // The expander's entry for this link names the controller, with offset 0 for the root.
            if (uint8_t* back = expanderPhy(node, c.attachedPhy)) {
                back[0] = QX_CTRL_DEVICE;
                back[1] = static_cast<uint8_t>(i);
                wr16(back, 4, 0);
            }
            // Marking the phy keeps that entry; otherwise the visit would read the phy's page and
            // overwrite it. The attached phy number comes from the table and is checked against
            // the array first.
            if (ExpanderVisit* v = findExpander(c.sasAddress, c.port))
                if (c.attachedPhy < kMaxExpanderPhys) v->phyVisited[c.attachedPhy] = 1;
        } else if (entry[1] == QX_SAS_END_DEVICE) {
            node = endDeviceNode(c.sasAddress, flags);
        }
        wr16(entry, 2, static_cast<uint16_t>(node));
    }
    // Second pass, after all directly attached devices have their nodes. Four phys to one expander
    // share a row, so the first triggers the visit and the other three are skipped.
    for (uint32_t j = 0; j < phys.size(); ++j) {
        const uint8_t* entry = &buffer[8 + kPhyEntry * j];
        const bool pcieSwitch = phys[j].sasAddress == 0 && entry[1] == QX_PCIE_SWITCH;
        const bool expander =
            phys[j].sasAddress != 0 && (entry[1] == QX_EDGE_EXPANDER || entry[1] == QX_FANOUT_EXPANDER);
        if (!pcieSwitch && !expander) continue;
        // Must be the same port the first pass gave to expanderNode, or the row is not found.
        const uint8_t port = pcieSwitch ? kLanePort : phys[j].port;
        uint32_t node = rd16(entry, 2);
        ExpanderVisit* v = node != 0 ? findExpander(rd64(&buffer[node], 8), port) : nullptr;
        if (v == nullptr || v->visited) continue;
        QXLOG_AS("GetTopologyInfo", kLogInfo, "Will VisitExpander attached to HBA at Phy 0x%x and port 0x%x", j, port);
        status = VisitExpander(node, port, 1);
    }
    // The root carries the used length, which the buffer's size keeps within 16 bits.
    wr16(buffer.data(), 2, static_cast<uint16_t>(end));
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    // A short buffer still gets the part that fits, along with a size error.
    if (packet->dataSize < end) {
        QXLOG_AS("GetTopologyInfo", kLogError, "Error: Data buffer not large enough: Need:%d  Got:%d", end,
                 packet->dataSize);
        std::memcpy(out, buffer.data(), packet->dataSize);
        status = QX_ERR_INCORRECT_DATA_SIZE;
    } else {
        QXHexDump(kLogData, "Topology", buffer.data(), end);
        std::memcpy(out, buffer.data(), end);
        if (overflow && status == QX_SUCCESS) status = QX_ERR_INCORRECT_DATA_SIZE;
    }
    // Set after the comparison above, and in both cases to the full length, so a caller with a
    // short buffer learns how much it needs.
    packet->dataSize = end;
    return status;
}

}  // namespace

uint8_t GetDeviceType(uint8_t typeField, bool isPcie) {
    static const uint8_t pcie[] = {QX_NO_DEVICE, QX_PCIE_SWITCH, 0xFF, QX_PCIE_END_DEVICE};
    // The range check comes before the table access, as a lane's type can be up to 15. PCIe type 2
    // and unknown values become 0xFF, are logged and count as no device.
    uint8_t code = !isPcie ? qxcore::TopologySasType(typeField) : typeField < 4 ? pcie[typeField] : 0xFF;
    if (code == 0xFF) {
        if (isPcie)
            QXLOG(kLogError, "Error: Invalid Type Field 0x%x, isPCIe %d", typeField, 1);
        else
            QXLOG(kLogError, "Error: Invalid Type Field 0x%x ", typeField);
        return QX_NO_DEVICE;
    }
    return code;
}

uint8_t SetNodeFlagsFromDeviceInfo(uint32_t info) {
    // Position i names the bit of the word that feeds flag bit i. A word of 0x48 has bits 6 and 3
    // set, which gives flag bits 0 and 3, or 0x09.
    static const uint8_t bits[8] = {6, 5, 4, 3, 10, 9, 8, 7};
    uint8_t flags = 0;
    for (int i = 0; i < 8; ++i)
        if (info & (1u << bits[i])) flags = static_cast<uint8_t>(flags | (1u << i));
    return flags;
}

uint32_t GetTopology(QxLibCmdParam* packet) {
    if (packet->pData == 0) return QX_ERR_INCORRECT_DATA_POINTER;
    if (GetCtrl(packet->ctrlId) == nullptr) return QX_ERR_INVALID_CTRL;
    // The object holds the whole expander table, so it lives on the heap and is released on each
    // return. Until walk's final copy the caller's buffer and size are not touched.
    std::unique_ptr<TopologyDiscovery> topo(new TopologyDiscovery(packet->ctrlId));
    uint32_t rval = topo->construct();
    if (rval != QX_SUCCESS) return rval;
    return topo->walk(packet);
}

}  // namespace qxit
