// The topology walk: the controller's phys first, then each expander depth-first in phy order,
// every expander and end device placed once at the record's end and addressed by its offset. The
// expander table, the expander phys, the paths of a device and the 16-bit offsets bound the walk:
// what lies beyond them is left out of the record (and logged).
#include "libs/quarrix_ir3/Ir3Topology.h"

#include <cstring>
#include <new>

#include "libs/quarrix_ir3/Ir3CtrlInfo.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3PdInfo.h"
#include "libs/quarrix_ir3/Ir3Smp.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"

namespace qxir3 {

namespace {

const uint32_t kPdListSize = 6152;
const uint32_t kPdListHead = 8;
const uint32_t kSmpResponseLength = 1032;
const uint32_t kSmpBlockSize = 1068;
const uint8_t kSmpReportGeneral = 0x00;
const uint8_t kSmpDiscover = 0x10;

bool isExpanderType(uint8_t type) { return type == QX_EDGE_EXPANDER || type == QX_FANOUT_EXPANDER; }

uint64_t be64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
    return v;
}

}  // namespace

uint8_t TopologyDeviceType(uint8_t type) {
    const uint8_t code = qxcore::TopologySasType(type);
    if (code != 0xFF) return code;
    QXDebugLog("get Device Type Failed %d Not a Device Type\n", type);
    return QX_NO_DEVICE;
}

uint8_t FlagsFromDiscover(uint8_t initiators, uint8_t targets) {
    // Response bits 0-3: SATA host or device, SMP, STP, SSP; the node holds them in the other order.
    auto reversed = [](uint8_t b) {
        return static_cast<uint8_t>((b & 1) << 3 | (b & 2) << 1 | (b & 4) >> 1 | (b & 8) >> 3);
    };
    return static_cast<uint8_t>(reversed(initiators & 0x0F) | reversed(targets & 0x0F) << 4);
}

CTopologyDiscovery::CTopologyDiscovery(const QxLibCmdParam* packet) : m_ctrlId(packet->ctrlId) {
    std::memset(m_expanders, 0, sizeof(m_expanders));
    m_pdList.reset(new (std::nothrow) uint8_t[kPdListSize]());
    if (!m_pdList) {
        QXDebugLog("FireScsiCmd: Memory alloc failed\n");
        return;
    }
    m_listOk = GetPDListIR(m_ctrlId, m_pdList.get(), kPdListSize) == QX_SUCCESS;
}

uint32_t CTopologyDiscovery::pdCount() const {
    if (!m_listOk) return 0;
    const uint32_t n = rd32(m_pdList.get(), 4);
    const uint32_t most = (kPdListSize - kPdListHead) / kPdListEntry;
    return n < most ? n : most;
}

bool CTopologyDiscovery::room(uint32_t size) {
    if (m_end + size <= kTopologyLimit) return true;
    QXDebugLog("GetTopologyInfo: no room for a node of %u bytes at offset %u\n", size, m_end);
    return false;
}

uint8_t* CTopologyDiscovery::expanderPhy(Expander* expander, uint32_t j) {
    if (expander == nullptr || j >= expander->phys) return nullptr;
    return m_record.get() + expander->node + kTopologyExpanderHead + kTopologyPhyEntry * j;
}

CTopologyDiscovery::Expander* CTopologyDiscovery::expanderAt(uint32_t node) {
    for (uint32_t i = 0; i < m_expanderCount; ++i)
        if (m_expanders[i].phys != 0 && m_expanders[i].node == node) return &m_expanders[i];
    return nullptr;
}

uint32_t CTopologyDiscovery::findIfVisited(uint64_t sasAddress, uint8_t flags) {
    QXDebugLog("findIfVisited : entry");
    bool unlisted = false;
    const uint32_t node = m_endDevices->place(m_record.get(), &m_end, kTopologyLimit, sasAddress, flags, &unlisted);
    if (node == 0) QXDebugLog("findIfVisited: no room for a node at offset %u\n", m_end);
    if (unlisted)
        QXDebugLog("findDeviceId: %llX SAS Address not found in PD list\n",
                   static_cast<unsigned long long>(sasAddress));
    return node;
}

CTopologyDiscovery::Expander* CTopologyDiscovery::FindExpander(uint64_t sasAddress, uint8_t type, uint8_t flags) {
    QXDebugLog("FindExpander: entry");
    for (uint32_t i = 0; i < m_expanderCount; ++i)
        if (m_expanders[i].sasAddress == sasAddress) return &m_expanders[i];
    if (m_expanderCount >= kTopologyMaxExpanders) {
        QXDebugLog("FindExpander: expander %llX beyond the %u the walk holds left out\n",
                   static_cast<unsigned long long>(sasAddress), kTopologyMaxExpanders);
        return nullptr;
    }
    if (!room(kTopologyExpanderHead)) return nullptr;
    Expander* e = &m_expanders[m_expanderCount++];
    std::memset(e, 0, sizeof(*e));
    e->node = m_end;
    e->sasAddress = sasAddress;
    uint8_t* node = m_record.get() + m_end;
    std::memset(node, 0, kTopologyExpanderHead);
    node[0] = type;
    wr64(node, 8, sasAddress);
    uint32_t phys = GetExpanderNumPhy(sasAddress);
    if (phys > kTopologyMaxExpanderPhys) {
        QXDebugLog("FindExpander: phys %u and up of %llX left out\n", kTopologyMaxExpanderPhys,
                   static_cast<unsigned long long>(sasAddress));
        phys = kTopologyMaxExpanderPhys;
    }
    if (phys != 0 && !room(kTopologyExpanderHead + kTopologyPhyEntry * phys)) phys = 0;
    if (phys == 0) {
        // No node of its own: nothing below it is walked.
        QXDebugLog("GetTopologyInfo : number of phys is 0");
        e->visited = true;
    } else {
        e->phys = static_cast<uint8_t>(phys);
        node[1] = static_cast<uint8_t>(phys);
        node[4] = flags;
        m_end += kTopologyExpanderHead + kTopologyPhyEntry * phys;
    }
    QXDebugLog("FindExpander:Exit");
    return e;
}

uint32_t CTopologyDiscovery::sendSmp(std::vector<uint8_t>* block, uint8_t function, uint8_t phy, uint64_t sasAddress) {
    block->assign(kSmpBlockSize, 0);
    uint8_t* b = block->data();
    wr64(b, 0, sasAddress);
    wr32(b, 16, kSmpResponseLength);
    const uint32_t requestLength = function == kSmpDiscover ? 12 : 4;
    wr32(b, 20, requestLength);
    uint8_t* request = b + kSmpBlockHead + kSmpResponseLength;
    request[0] = 0x40;
    request[1] = function;
    request[9] = function == kSmpDiscover ? phy : 0;
    // The handler is given the block's whole size so that its bounds hold.
    QxLibCmdParam p = makeLibPacket(kPassThruType, 1, m_ctrlId, b, kSmpBlockSize);
    return SendSMPPassthru(&p);
}

uint8_t CTopologyDiscovery::GetExpanderNumPhy(uint64_t sasAddress) {
    QXDebugLog("GetExpanderNumPhy: entry");
    std::vector<uint8_t> block;
    QXDebugLog("GetExpanderNumPhy: Before sending Report General SMP passthru");
    const uint32_t rval = sendSmp(&block, kSmpReportGeneral, 0, sasAddress);
    if (rval != QX_SUCCESS) {
        if (rval == QX_ERR_INVALID_CTRL)
            QXDebugLog("Invalid controller\n");
        else
            QXDebugLog("GetExpanderNumPhy : ProcessLibCommand failed; rval = 0x%X\n", rval);
        return 0;
    }
    const uint8_t* response = block.data() + kSmpBlockHead;
    QXDebugLog("GetExpanderNumPhy: After Report General SMP passthru. Report General function result = 0x%x",
               response[2]);
    QXDebugLog("GetExpanderNumPhy: exit");
    return response[2] == 0 ? response[9] : 0;
}

uint32_t CTopologyDiscovery::VisitExpander(Expander* self) {
    QXDebugLog("VisitExpander: Entry");
    if (self == nullptr || self->sasAddress == 0) {
        QXDebugLog("CTopologyDiscovery::VisitExpander : pTopoEx->sasAddr is ZERO \n");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    self->visited = true;
    const uint32_t node = self->node;
    const uint8_t nodeType = m_record[node];
    std::vector<uint8_t> block;
    for (uint32_t j = 0; j < self->phys; ++j) {
        QXDebugLog("VisitExpander: count = %d", j);
        if (self->phyVisited[j]) continue;
        QXDebugLog("VisitExpander: Expander not visited");
        QXDebugLog("VisitExpander: Before Sending Discover SMP passthru");
        const uint32_t rval = sendSmp(&block, kSmpDiscover, static_cast<uint8_t>(j), self->sasAddress);
        if (rval != QX_SUCCESS) {
            if (rval == QX_ERR_INVALID_CTRL)
                QXDebugLog("Invalid controller\n");
            else
                QXDebugLog("VisitExpander : SendSMPPassthru failed; rval = 0x%X\n", rval);
            return rval;
        }
        const uint8_t* response = block.data() + kSmpBlockHead;
        QXDebugLog("VisitExpander: After discover SMP passthru. Discover function result = 0x%x", response[2]);
        if (response[2] != 0) continue;
        const uint8_t type = TopologyDeviceType((response[12] >> 4) & 0x07);
        const uint8_t attachedPhy = response[32];
        self->phyVisited[j] = true;
        const uint64_t attached = be64(response + 24);
        const uint8_t flags = FlagsFromDiscover(response[14], response[15]);
        uint8_t* entry = expanderPhy(self, j);
        entry[0] = type;
        entry[1] = attachedPhy;
        uint32_t target = m_end;
        if (type == QX_END_DEVICE) {
            target = findIfVisited(attached, flags);
        } else if (isExpanderType(type)) {
            Expander* other = FindExpander(attached, type, flags);
            target = other != nullptr ? other->node : 0;
            if (uint8_t* back = expanderPhy(other, attachedPhy)) {
                back[0] = nodeType;
                back[1] = static_cast<uint8_t>(j);
                wr16(back, 4, static_cast<uint16_t>(node));
            }
        }
        if (target == 0) {
            std::memset(entry, 0, kTopologyPhyEntry);
            continue;
        }
        wr16(entry, 4, static_cast<uint16_t>(target));
    }
    uint32_t status = QX_SUCCESS;
    for (uint32_t j = 0; j < self->phys; ++j) {
        const uint8_t* entry = expanderPhy(self, j);
        if (!isExpanderType(entry[0])) continue;
        Expander* child = expanderAt(rd16(entry, 4));
        if (child != nullptr && !child->visited) status = VisitExpander(child);
    }
    QXDebugLog("VisitExpander: Exit");
    return status;
}

uint32_t CTopologyDiscovery::GetTopologyInfo(QxLibCmdParam* packet) {
    QXDebugLog("GetTopologyInfo Entry");
    uint8_t table[kPhyConnectionsSize] = {0};
    uint32_t rval = GetSASPhyConnection(m_ctrlId, table);
    if (rval != QX_SUCCESS) {
        QXDebugLog("GetTopologyInfo: Send Dcmd IOC FAILED! rval %X\n", rval);
        return rval;
    }
    QXDebugLog("GetTopologyInfo: GEtSASPhyConnection obtained successfully");
    m_record.reset(new (std::nothrow) uint8_t[kTopologyBufferSize]());
    if (!m_record || !m_pdList) {
        QXDebugLog("GetTopologyInfo: Memory Alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    QXDebugLog("GetTopologyInfo: TempDataBuffer and ppBufferEnd allocated");
    uint32_t phys = rd32(table, 0);
    if (phys > kTopologyCtrlPhys) {
        QXDebugLog("GetTopologyInfo: phys %u and up left out\n", kTopologyCtrlPhys);
        phys = kTopologyCtrlPhys;
    }
    uint8_t* root = m_record.get();
    root[0] = QX_CTRL_DEVICE;
    root[7] = static_cast<uint8_t>(phys);
    m_endDevices.reset(new (std::nothrow) qxcore::TopologyEndDevices(m_pdList.get(), pdCount()));
    if (!m_endDevices) {
        QXDebugLog("GetTopologyInfo: Memory Alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    QXDebugLog("GetTopologyInfo: m_pPdVisited allocated, numPhy = 0x%x", phys);
    for (uint32_t i = 0; i < phys; ++i) {
        const uint8_t* c = table + 8 + 16 * i;
        uint8_t* entry = root + 8 + kTopologyPhyEntry * i;
        const uint64_t sasAddress = rd64(c, 0);
        if (sasAddress == 0) {
            QXDebugLog("GetTopologyInfo: attached device type is QX_NO_DEVICE");
            continue;
        }
        const uint8_t type = TopologyDeviceType(c[12] & 0x07);
        const uint8_t flags = qxcore::TopologyFlagsFromPhyConnection(rd16(c, 12));
        entry[0] = c[8];
        entry[1] = type;
        uint32_t target = m_end;
        if (type == QX_END_DEVICE) {
            target = findIfVisited(sasAddress, flags);
        } else if (isExpanderType(type)) {
            QXDebugLog("GetTopologyInfo: switch Expander");
            Expander* e = FindExpander(sasAddress, type, flags);
            target = e != nullptr ? e->node : 0;
            if (uint8_t* back = expanderPhy(e, c[8])) {
                back[0] = QX_CTRL_DEVICE;
                back[1] = static_cast<uint8_t>(i);
                wr16(back, 4, 0);
            }
            if (e != nullptr && c[8] < kTopologyMaxExpanderPhys) e->phyVisited[c[8]] = true;
        }
        if (target == 0) {
            std::memset(entry, 0, kTopologyPhyEntry);
            continue;
        }
        wr16(entry, 2, static_cast<uint16_t>(target));
    }
    uint32_t status = QX_SUCCESS;
    for (uint32_t i = 0; i < phys; ++i) {
        const uint8_t* entry = root + 8 + kTopologyPhyEntry * i;
        if (rd64(table + 8 + 16 * i, 0) == 0 || !isExpanderType(entry[1])) continue;
        Expander* e = expanderAt(rd16(entry, 2));
        if (e != nullptr && !e->visited) status = VisitExpander(e);
    }
    wr16(root, 2, static_cast<uint16_t>(m_end));
    uint8_t* out = static_cast<uint8_t*>(packetData(packet));
    if (packet->dataSize < m_end) {
        if (out != nullptr) std::memcpy(out, root, packet->dataSize);
        QXDebugLog("INSUFFICIENT DATA buffer length %d %d\n", packet->dataSize, m_end);
        status = QX_ERR_INCORRECT_DATA_SIZE;
    } else {
        std::memcpy(out, root, m_end);
    }
    packet->dataSize = m_end;
    m_record.reset();
    m_pdList.reset();
    m_endDevices.reset();
    return status;
}

uint32_t GetTopology(QxLibCmdParam* packet) {
    // A buffer the caller claims but does not give.
    if (packet->pData == 0 && packet->dataSize != 0) return QX_ERR_INCORRECT_DATA_POINTER;
    std::unique_ptr<CTopologyDiscovery> walk(new (std::nothrow) CTopologyDiscovery(packet));
    if (!walk) return QX_ERR_MEMORY_ALLOC_FAILED;
    return walk->GetTopologyInfo(packet);
}

namespace {

// Searches a copied record for the end device of a drive; bounded by the record's length.
class PortSearch {
public:
    PortSearch(const uint8_t* record, uint32_t length, uint16_t deviceId)
        : m_record(record), m_length(length), m_deviceId(deviceId) {}

    bool endDeviceIs(uint32_t offset) const {
        return offset != 0 && offset + kTopologyEndDeviceSize <= m_length && m_record[offset] == QX_END_DEVICE &&
               rd16(m_record, offset + 2) == m_deviceId;
    }

    bool below(uint32_t offset) {
        if (offset == 0 || offset + kTopologyExpanderHead > m_length || !isExpanderType(m_record[offset])) return false;
        const uint64_t sasAddress = rd64(m_record, offset + 8);
        for (uint64_t seen : m_seen)
            if (seen == sasAddress) return false;
        if (m_seen.size() >= kTopologyMaxExpanders) return false;
        m_seen.push_back(sasAddress);
        for (uint32_t j = 0; j < m_record[offset + 1]; ++j) {
            const uint32_t at = offset + kTopologyExpanderHead + kTopologyPhyEntry * j;
            if (at + kTopologyPhyEntry > m_length) return false;
            const uint32_t next = rd16(m_record, at + 4);
            if (m_record[at] == QX_END_DEVICE && endDeviceIs(next)) return true;
            if (isExpanderType(m_record[at]) && below(next)) return true;
        }
        return false;
    }

private:
    const uint8_t* m_record;
    uint32_t m_length;
    uint16_t m_deviceId;
    std::vector<uint64_t> m_seen;
};

}  // namespace

uint32_t GetConnectedPortBitmap(uint32_t ctrlId, uint16_t deviceId, uint8_t* bitmap) {
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[kPortBitmapBufferSize]());
    if (!record) {
        QXDebugLog("GetConnectedPortBitmap: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    QxLibCmdParam p = makeLibPacket(kCtrlType, 6, ctrlId, record.get(), kPortBitmapBufferSize);
    uint32_t rval = GetTopology(&p);
    // A walk that stopped early, or a record longer than the buffer, is searched as far as it goes.
    if (record[0] != QX_CTRL_DEVICE) return rval != QX_SUCCESS ? rval : QX_ERR_DEVICE_NOT_FOUND;
    const uint32_t length = p.dataSize < kPortBitmapBufferSize ? p.dataSize : kPortBitmapBufferSize;
    PortSearch search(record.get(), length, deviceId);
    const uint32_t phys = record[7] < kTopologyCtrlPhys ? record[7] : kTopologyCtrlPhys;
    for (uint32_t i = 0; i < phys; ++i) {
        const uint8_t* entry = record.get() + 8 + kTopologyPhyEntry * i;
        const uint32_t next = rd16(entry, 2);
        const bool found =
            (entry[1] == QX_END_DEVICE && search.endDeviceIs(next)) || (isExpanderType(entry[1]) && search.below(next));
        if (!found) continue;
        if (i < 8) *bitmap = static_cast<uint8_t>(1u << i);
        return QX_SUCCESS;
    }
    return rval != QX_SUCCESS ? rval : QX_ERR_DEVICE_NOT_FOUND;
}

}  // namespace qxir3
