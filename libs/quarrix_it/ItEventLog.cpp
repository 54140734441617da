// Firmware event log commands over IOC log page 0.
#include "libs/quarrix_it/ItEventLog.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "libs/quarrix_it/ItEventMap.h"
#include "libs/quarrix_it/ItEvents.h"
#include "libs/quarrix_it/ItLog.h"
#include "libs/quarrix_it/ItOs.h"
#include "libs/quarrix_it/ItPages.h"
#include "libs/quarrix_it/ItState.h"

namespace qxit {

namespace {

// Reads event records out of the firmware log and clears that log. Reading fetches the log page,
// sets a temporary queue over its entries and lets the event mapper write records behind the
// answer's header. Clearing writes a page that is zero except for its header fields, then moves
// the registrations' read positions for that controller back to zero.
const uint32_t kLogPageWrite = 68;
const uint8_t kPageChangeable = 0x10;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

uint32_t GetEventDetailsFunc(uint32_t ctrlId, uint32_t firstSeq, uint32_t dataSize, uint32_t classLocale,
                             uint8_t* out) {
    std::memset(out, 0, dataSize);
    uint8_t* page = nullptr;
    uint32_t length = 0;
    uint32_t rval = GetLogPage0(ctrlId, &page, &length);
    // Takes ownership at once, so that each return below frees the page, whatever the status was.
    std::unique_ptr<uint8_t, FreeDeleter> owned(page);
    if (page == nullptr && rval == QX_ERR_MEMORY_ALLOC_FAILED) {
        QXLOG(kLogError, "[pLogPage0] Memory alloc failed");
        return rval;
    }
    if (rval != QX_SUCCESS) return rval;
    uint32_t entries = LogPage0Entries(page, length);
    // An empty log is a success: the memset above has already left a record count of zero in the
    // answer.
    if (entries == 0) return QX_SUCCESS;
    CCircularQueue* queue = nullptr;
    if (CCircularQueue_Constructor(&queue, kQueueFirmwareLog, page + 20, entries) != QX_SUCCESS)
        return QX_ERR_MEMORY_ALLOC_FAILED;
    // Relies on dataSize covering at least the header, as GetEventDetails checks; a smaller value
    // would wrap the unsigned subtraction.
    uint32_t capacity = (dataSize - kEventDetailsHeader) / kEventRecordSize;
    // The entry count is a 16-bit field, so the capacity is capped: 70000 becomes 65535, where a
    // plain cast would give 4464.
    QX_MAP_EVT_S map = {queue, ctrlId, classLocale, firstSeq,
                        static_cast<uint16_t>(capacity < 0xFFFF ? capacity : 0xFFFF)};
    MapFirmwareLog(&map, out + kEventDetailsHeader);
    // The mapper has replaced the capacity in numEntries with the number of records it wrote.
    wr32(out, 0, map.numEntries);
    // Destroyed before the return, while the page its entries came from is still allocated.
    CCircularQueue_Destructor(queue);
    return rval;
}

uint32_t ClearLogPage0(uint32_t ctrlId) {
    QX_CONFIG_PAGE_REQ_S req;
    std::memset(&req, 0, sizeof(req));
    PreparePageRequest(&req, ctrlId, kPageTypeExtended, kExtPageLog, 0, 0);
    uint32_t rval = GetConfigPageSize(&req);
    if (rval != QX_SUCCESS) return rval;
    // Compares the upper four bits alone, so 0x13 passes and 0x23 does not. Other values skip the
    // write and go straight to the registrations.
    if ((req.request[23] & 0xF0) == kPageChangeable) {
        uint8_t page[kLogPageWrite];
        std::memset(page, 0, sizeof(page));
        // The header fields come from the size request's answer; the rest of the page stays zero.
        std::memcpy(page, req.request + 20, 4);
        std::memcpy(page + 4, req.request + 4, 2);
        page[6] = kExtPageLog;
        req.pData = page;
        req.dataLen = sizeof(page);
        rval = WriteConfigPage(&req, kActionWriteCurrent);
        if (rval != QX_SUCCESS) return rval;
    }
    // Every registration reads this controller's log again from its start. The controller's mutex
    // is held here, so the record's mutex (taken before controller mutexes) is not: the table only
    // changes on the command thread, which is this one.
    for (uint32_t k = 0; k < gAenRegIT.m_count && k < kMaxRegistrations; ++k) {
        CAenProcessor* p = gAenRegIT.m_aenProcessor[k];
        if (p == nullptr) {
            QXLOG(kLogError, "pAenProcessor NULL!!, rno %d", static_cast<int>(k));
            continue;
        }
        // Each processor's own mutex guards its registration list while the positions change.
        QXMutexHold own(&p->m_mutex);
        for (uint32_t j = 0; j < p->m_regAenInput.count && j < 64; ++j)
            if (p->m_regAenInput.regCtrl[j].ctrlId == ctrlId) p->m_regAenInput.regCtrl[j].seqNum = 0;
    }
    return rval;
}

uint32_t GetEventDetails(QxLibCmdParam* packet) {
    if (packet == nullptr || packet->pData == 0) {
        QXLOG(kLogError, "[plcp] OR [pData] is NULL");
        return QX_ERR_INCORRECT_DATA_POINTER;
    }
    // Room for the header and one record at least.
    if (packet->dataSize < kEventDetailsMinimum) {
        QXLOG(kLogError, "dataSize (0x%x) < QX_EVT_DETAILS (0x%x)", packet->dataSize, kEventDetailsMinimum);
        return QX_ERR_INCORRECT_DATA_SIZE;
    }
    return GetEventDetailsFunc(packet->ctrlId, rd32(packet->cmdParam_1b, 0), packet->dataSize,
                               rd32(packet->cmdParam_1b, 8), static_cast<uint8_t*>(packetData(packet)));
}

uint32_t ClearEventLog(QxLibCmdParam* packet) {
    // Just the controller id is used, so a packet without a data buffer is accepted here.
    if (packet == nullptr) return QX_ERR_INCORRECT_DATA_POINTER;
    return ClearLogPage0(packet->ctrlId);
}

}  // namespace qxit
