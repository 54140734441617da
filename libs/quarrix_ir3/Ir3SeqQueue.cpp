// The event sequence queue over the shared sort and position rules.
#include "libs/quarrix_ir3/Ir3SeqQueue.h"

#include <cstring>
#include <new>

#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "qxcore/QxSeqQueue.h"

namespace qxir3 {

namespace {
// A batch larger than a 16-bit count is cut to it.
const uint32_t kMaxEntries = 0xFFFF;
}  // namespace

CCircularQueue::CCircularQueue(uint8_t k, const uint8_t* batch, uint32_t n)
    : kind(k), space(qxcore::SeqSpace(k)), m_count(0) {
    const uint32_t size = qxcore::SeqRecordSize(k);
    if (n == 0 || batch == nullptr || size == 0) return;
    if (n > kMaxEntries) n = kMaxEntries;
    try {
        records.assign(batch, batch + static_cast<size_t>(n) * size);
        seq.assign(n, 0);
    } catch (const std::bad_alloc&) {
        records.clear();
        seq.clear();
        return;
    }
    m_count = static_cast<uint16_t>(qxcore::SortSeqBatch(k, records.data(), n, seq.data()));
}

const uint8_t* CCircularQueue::record(uint32_t i) const {
    return i < m_count ? records.data() + static_cast<size_t>(i) * qxcore::SeqRecordSize(kind) : nullptr;
}

int16_t CCircularQueue::newestIndex() const { return qxcore::SeqNewestIndex(seq.data(), m_count); }
int16_t CCircularQueue::oldestIndex() const { return qxcore::SeqOldestIndex(seq.data(), m_count); }
int16_t CCircularQueue::indexOf(uint32_t seqNum) const { return qxcore::SeqIndexOf(seq.data(), m_count, seqNum); }

int32_t CCircularQueue::GetCount(uint32_t* next, uint32_t ctrlId) const {
    if (GetCtrl(ctrlId) == nullptr) {
        QXDebugLog("MapDriverEvents: Invalid Ctrl Id %d\n", ctrlId);
        return static_cast<int32_t>(0xFFFF800Au);
    }
    bool overflow = false;
    int32_t count = qxcore::SeqNewCount(seq.data(), m_count, space, next, &overflow);
    if (overflow) {
        // The reader fell behind the queue: the events it missed may have changed the devices.
        QXDebugLog("GetCount: BUFFER OVERFLOW CASE hence updating cache\n");
        UpdateCtrlCache(ctrlId);
    }
    return count;
}

}  // namespace qxir3
