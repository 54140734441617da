// IOC log page 0 entries mapped into event records, and the event log commands over the page.
#include "libs/quarrix_ir3/Ir3EventLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "libs/quarrix_ir3/Ir3AenRegistration.h"
#include "libs/quarrix_ir3/Ir3Debug.h"
#include "libs/quarrix_ir3/Ir3DeviceCache.h"
#include "libs/quarrix_ir3/Ir3EventCatalogue.h"
#include "libs/quarrix_ir3/Ir3EventMap.h"
#include "libs/quarrix_ir3/Ir3LogicalDrives.h"
#include "libs/quarrix_ir3/Ir3Pages.h"
#include "libs/quarrix_ir3/Ir3PdInfo.h"
#include "libs/quarrix_ir3/Ir3Status.h"
#include "libs/quarrix_ir3/Ir3System.h"
#include "qxcore/QxSeqQueue.h"

namespace qxir3 {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Owned = std::unique_ptr<uint8_t, FreeDeleter>;

const uint32_t kLogPageStart = 68;
const uint32_t kLogData = 20;  // the log data (its code first) within an entry
const uint8_t kPageChangeable = 0x10;
const uint32_t kNoPd = 0xFFFFFFFFu;
const uint32_t kArgs = 32;
const uint32_t kDescAt = 128;
const uint32_t kDescMax = 127;

// How a log entry's arguments are laid out in its record.
enum Layout : uint8_t {
    kNone,
    kPciIds,
    kImageName,
    kLd8,
    kLd10,
    kPd8,
    kBgiMedium,
    kCcMediumPd,
    kCcMedium,
    kLdProps,
    kLdState,
    kPdState,
    kSpare,
    kReassign,
    kSense,
    kBadBlockFull,
    kRebuildMedium,
    kPath,
};

// Cache refreshes around an entry; the "once" forms skip an entry another mapping refreshed for.
enum Refresh : uint8_t { kNoRefresh, kOnceBefore, kAfter, kOnceAfter, kNoteSeq };

struct LogCodeRow {
    uint8_t logCode;
    uint16_t event;
    Layout layout;
    Refresh refresh;
};

// Firmware log codes and the catalogue rows they become.
const LogCodeRow kLogCodes[] = {
    {0x01, 0, kPciIds, kNoteSeq},     {0x02, 20, kNone, kNoRefresh},      {0x03, 21, kImageName, kNoRefresh},
    {0x04, 22, kNone, kNoRefresh},    {0x05, 47, kBgiMedium, kNoRefresh}, {0x07, 50, kCcMediumPd, kNoRefresh},
    {0x08, 68, kLd8, kNoRefresh},     {0x09, 70, kLd8, kNoRefresh},       {0x0A, 72, kLd8, kNoRefresh},
    {0x0B, 73, kLdProps, kNoRefresh}, {0x0C, 81, kLdState, kNoRefresh},   {0x0D, 92, kPd8, kNoRefresh},
    {0x0E, 96, kPd8, kNoRefresh},     {0x0F, 100, kPd8, kNoRefresh},      {0x11, 102, kPd8, kNoRefresh},
    {0x13, 105, kPd8, kNoRefresh},    {0x15, 114, kPdState, kOnceBefore}, {0x16, 135, kSpare, kAfter},
    {0x17, 136, kSpare, kAfter},      {0x18, 137, kPd8, kNoRefresh},      {0x19, 138, kLd8, kOnceBefore},
    {0x1A, 139, kLd8, kOnceAfter},    {0x1B, 189, kPd8, kNoRefresh},      {0x1C, 196, kPd8, kNoRefresh},
    {0x1E, 222, kNone, kNoRefresh},   {0x1F, 226, kReassign, kNoRefresh}, {0x20, 193, kPd8, kNoRefresh},
    {0x21, 245, kPd8, kNoRefresh},    {0x22, 113, kSense, kNoRefresh},    {0x23, 197, kBadBlockFull, kNoRefresh},
    {0x24, 91, kPd8, kOnceAfter},     {0x25, 112, kPd8, kOnceAfter},      {0x27, 109, kRebuildMedium, kNoRefresh},
    {0x29, 219, kNone, kAfter},       {0x2A, 220, kNone, kAfter},         {0x2B, 289, kPath, kAfter},
    {0x2C, 288, kPath, kAfter},       {0x2F, 53, kLd10, kNoRefresh},      {0x30, 48, kLd8, kNoRefresh},
    {0x31, 66, kLd10, kNoRefresh},    {0x32, 58, kLd8, kNoRefresh},       {0x33, 60, kCcMedium, kNoRefresh},
    {0x34, 66, kLd10, kNoRefresh},    {0x35, 58, kLd8, kNoRefresh},       {0x36, 60, kCcMedium, kNoRefresh},
    {0x37, 56, kLd10, kNoRefresh},    {0x39, 61, kLd10, kNoRefresh},      {0x3B, 236, kPd8, kNoRefresh},
    {0x3D, 80, kLd8, kNoRefresh},     {0x3E, 74, kLd8, kNoRefresh},       {0x5D, 299, kPd8, kNoRefresh},
    {0x5E, 300, kPd8, kNoRefresh},
};

const LogCodeRow* logCodeRow(uint32_t code) {
    for (const LogCodeRow& row : kLogCodes)
        if (row.logCode == code) return &row;
    return nullptr;
}

uint32_t pdWord(uint16_t deviceId, uint8_t enclIndex, uint8_t slot) {
    return deviceId | (static_cast<uint32_t>(enclIndex) << 16) | (static_cast<uint32_t>(slot) << 24);
}

// The valid cache entries of a controller, copied once per mapping.
struct CacheView {
    std::vector<QX_IR_PD_INFO_S> entries;
    void load(uint32_t ctrlId) {
        entries.assign(kMaxPds, QX_IR_PD_INFO_S());
        entries.resize(CopyValidPds(ctrlId, entries.data(), kMaxPds));
    }
    const QX_IR_PD_INFO_S* byHandle(uint16_t handle) const {
        for (const QX_IR_PD_INFO_S& e : entries)
            if (e.devHandle == handle) return &e;
        return nullptr;
    }
    const QX_IR_PD_INFO_S* bySlot(uint8_t enclIndex, uint8_t slot) const {
        for (const QX_IR_PD_INFO_S& e : entries)
            if (e.enclIndex == enclIndex && e.slotNumber == slot) return &e;
        return nullptr;
    }
    bool hasEnclosure(uint8_t enclIndex) const {
        for (const QX_IR_PD_INFO_S& e : entries)
            if (e.enclIndex == enclIndex) return true;
        return false;
    }
};

// {firmware device id, enclosure index, slot}: the device id the cache gives that device.
uint32_t FillDeviceAddress(const CacheView& cache, const uint8_t* fw) {
    uint16_t fwId = rd16(fw, 0);
    const QX_IR_PD_INFO_S* e = cache.byHandle(fwId);
    uint16_t appId = e != nullptr ? e->deviceId : kNoHandle;
    QXDebugLog("FillDeviceAddress : FWDeviceID = %d FWEnclIndex = %d, Slot = %d, AppDeviceID = %d AppEnclIndex = %d\n",
               fwId, fw[2], fw[3], appId, fw[2]);
    return pdWord(appId, fw[2], fw[3]);
}

// The LD argument of a volume handle; false when the handle names no target.
bool ldWord(uint32_t ctrlId, uint16_t handle, uint32_t* ld) {
    uint8_t target = 0;
    if (VolumeHandleToLdTargetId(ctrlId, handle, &target) != QX_SUCCESS) return false;
    *ld = target;
    return true;
}

void refresh(uint32_t ctrlId, CacheView* cache) {
    UpdateCtrlCache(ctrlId);
    cache->load(ctrlId);
}

void refreshOnce(uint32_t ctrlId, uint32_t seq, CacheView* cache) {
    RefreshCacheOnce(ctrlId, seq, false);
    cache->load(ctrlId);
}

uint32_t lowWord(uint64_t v) { return static_cast<uint32_t>(v); }
uint32_t highWord(uint64_t v) { return static_cast<uint32_t>(v >> 32); }

// Fills the record's arguments and description from a log entry; false when it gives no record.
bool mapEntry(uint32_t ctrlId, const LogCodeRow& code, const uint8_t* d, CacheView* cache, uint8_t* rec, char* desc) {
    const QX_EVT_DESC_S& row = qxir3_EventDescription[code.event];
    uint8_t* a = rec + kArgs;
    uint32_t ld = 0;
    switch (code.layout) {
        case kNone:
            snprintf(desc, kDescBuffer, "%s", row.text);
            return true;
        case kPciIds: {
            for (uint32_t i = 0; i < 4; ++i) wr16(a, 2 * i, rd16(d, 8 + 2 * i));
            snprintf(desc, kDescBuffer, "Firmware initialization started (PCI ID %04x/%04x/%04x/%04x)", rd16(d, 10),
                     rd16(d, 8), rd16(d, 14), rd16(d, 12));
            return true;
        }
        case kImageName: {
            char name[21] = {0};
            std::memcpy(name, d + 8, 20);
            std::memcpy(a, name, 20);
            snprintf(desc, kDescBuffer, "Flashing image: %s", name);
            return true;
        }
        case kLd8:
        case kLd10:
            if (!ldWord(ctrlId, rd16(d, code.layout == kLd8 ? 8 : 0x10), &ld)) return false;
            wr32(a, 0, ld);
            GenerateDescStr(desc, 2, row.text, 1, ld);
            return true;
        case kPd8: {
            uint32_t pd = FillDeviceAddress(*cache, d + 8);
            wr32(a, 0, pd);
            GenerateDescStr(desc, 10, row.text, 1, pd);
            return true;
        }
        case kBgiMedium: {
            if (!ldWord(ctrlId, rd16(d, 0x18), &ld)) return false;
            const QX_IR_PD_INFO_S* e = cache->bySlot(d[0x1A], d[0x1B]);
            uint32_t pd = pdWord(e != nullptr ? e->deviceId : kNoHandle, d[0x1A], d[0x1B]);
            uint64_t lba = rd64(d, 8);
            wr64(a, 0, lba);
            wr32(a, 16, ld);
            wr32(a, 20, pd);
            GenerateDescStr(desc, 6, row.text, 4, ld, pd, lowWord(lba), highWord(lba), 0u, 0u);
            return true;
        }
        case kCcMediumPd:
        case kCcMedium: {
            if (!ldWord(ctrlId, rd16(d, code.layout == kCcMediumPd ? 0x14 : 0x10), &ld)) return false;
            uint32_t pd = code.layout == kCcMediumPd ? pdWord(rd16(d, 0x10), d[0x12], d[0x13]) : kNoPd;
            uint64_t lba = rd64(d, 8);
            wr64(a, 0, lba);
            wr32(a, 8, pd);
            wr32(a, 12, ld);
            GenerateDescStr(desc, 13, row.text, 3, ld, pd, lowWord(lba), highWord(lba));
            return true;
        }
        case kLdProps: {
            if (!ldWord(ctrlId, rd16(d, 8), &ld)) return false;
            uint8_t* before = a + 4;
            uint8_t* after = a + 36;
            before[22] = d[12];
            after[22] = d[13];
            wr32(a, 0, ld);
            GenerateDescStr(desc, 21, row.text, 3, ld, static_cast<const uint8_t*>(before),
                            static_cast<const uint8_t*>(after));
            return true;
        }
        case kLdState: {
            if (!ldWord(ctrlId, rd16(d, 8), &ld)) return false;
            uint32_t before = VolumeStateToLdState(d[12]);
            uint32_t after = VolumeStateToLdState(d[16]);
            wr32(a, 0, ld);
            wr32(a, 4, before);
            wr32(a, 8, after);
            GenerateDescStr(desc, 8, row.text, 3, ld, before, after);
            return true;
        }
        case kPdState: {
            if (rd32(d, 16) == 1) {
                QXDebugLog(
                    "IOPI_LOG_CODE_PD_STATE_CHANGE: Pd state change from FAILED to MISSING, skipping this event seqNum "
                    "%d since we cannot map MISSING state",
                    rd32(rec, 0));
                return false;
            }
            uint32_t pd = FillDeviceAddress(*cache, d + 8);
            uint32_t before = PhysDiskStateToFwState(d[12], 0);
            uint32_t after = PhysDiskStateToFwState(d[16], 0);
            wr32(a, 0, pd);
            wr32(a, 4, before);
            wr32(a, 8, after);
            GenerateDescStr(desc, 15, row.text, 3, pd, before, after);
            return true;
        }
        case kSpare: {
            uint32_t pd = FillDeviceAddress(*cache, d + 8);
            wr32(a, 0, pd);
            a[8] = 0;  // global
            GenerateDescStr(desc, 22, row.text, 1, pd);
            return true;
        }
        case kReassign: {
            uint32_t pd = FillDeviceAddress(*cache, d + 0x18);
            uint64_t from = rd64(d, 8), to = rd64(d, 16);
            wr64(a, 0, from);
            wr64(a, 8, to);
            wr32(a, 16, pd);
            GenerateDescStr(desc, 26, row.text, 3, pd, lowWord(from), highWord(from), lowWord(to), highWord(to));
            return true;
        }
        case kSense: {
            uint32_t pd = FillDeviceAddress(*cache, d + 8);
            wr32(a, 0, pd);
            a[4] = 16;
            a[5] = 64;
            a[8] = d[12];
            uint8_t* sense = a + 24;
            sense[0] = 0x70;
            sense[2] = d[13];
            sense[12] = d[14];
            sense[13] = d[15];
            GenerateDescStr(desc, 1, row.text, 2, pd, static_cast<const uint8_t*>(a));
            return true;
        }
        case kBadBlockFull: {
            uint32_t pd = FillDeviceAddress(*cache, d + 0x18);
            uint64_t lba = rd64(d, 8);
            wr64(a, 0, lba);
            wr32(a, 8, pd);
            GenerateDescStr(desc, 12, row.text, 2, pd, lowWord(lba), highWord(lba));
            return true;
        }
        case kRebuildMedium: {
            const QX_IR_PD_INFO_S* e = cache->byHandle(rd16(d, 16));
            uint8_t encl = cache->hasEnclosure(d[18]) ? d[18] : 0;
            uint32_t pd = pdWord(e != nullptr ? e->deviceId : kNoHandle, encl, d[19]);
            uint64_t lba = rd64(d, 8);
            wr64(a, 0, lba);
            wr32(a, 8, pd);
            GenerateDescStr(desc, 12, row.text, 2, pd, lowWord(lba), highWord(lba));
            return true;
        }
        case kPath: {
            uint16_t handle = rd16(d, 8);
            uint8_t encl = cache->hasEnclosure(d[10]) ? d[10] : 0;
            uint32_t pd = pdWord(handle, encl, d[11]);
            uint64_t address = rd64(d, 12);
            const QX_IR_PD_INFO_S* e = cache->byHandle(handle);
            uint32_t path = e != nullptr && e->sasAddr[1] == address && e->sasAddr[0] != address ? 1 : 0;
            wr32(a, 0, pd);
            wr32(a, 4, path);
            wr64(a, 8, address);
            GenerateDescStr(desc, 34, row.text, 3, pd, path, lowWord(address), highWord(address));
            return true;
        }
    }
    return false;
}

}  // namespace

bool FinishEventRecord(uint8_t* rec, const QX_EVT_DESC_S& row, const char* desc, uint32_t filter) {
    int8_t lowest = static_cast<int8_t>(filter >> 24);
    if (RowClass(row) < lowest || (RowLocale(row) & filter & 0xFFFF) == 0) return false;
    wr32(rec, 8, row.code);
    wr16(rec, 12, RowLocale(row));
    rec[15] = static_cast<uint8_t>(RowClass(row));
    rec[16] = static_cast<uint8_t>(row.argType);
    size_t n = strnlen(desc, kDescMax);
    std::memcpy(rec + kDescAt, desc, n);
    rec[kDescAt + n] = 0;
    return true;
}

uint32_t LogPage0Entries(const uint8_t* page, uint32_t length) {
    if (page == nullptr || length < kLogPageHeader) return 0;
    uint32_t n = rd16(page, 16);
    uint32_t room = (length - kLogPageHeader) / kLogEntrySize;
    return n < room ? n : room;
}

void MapFirmwareLog(QX_MAP_EVT_S* context, uint8_t* records) {
    const CCircularQueue* q = context->queue;
    const uint32_t room = context->numEntries;
    QXDebugLog("MapFirmwareLog : Entry : numEntries = %d count = %d, currIndex = %d\n", room, q->count(),
               q->indexOf(context->seqNum));
    context->numEntries = 0;
    uint32_t next = context->seqNum;
    int32_t n = q->GetCount(&next, context->ctrlId);
    // A failed count (an unknown controller) is no entries.
    if (n <= 0 || GetCtrl(context->ctrlId) == nullptr) {
        if (GetCtrl(context->ctrlId) == nullptr) QXDebugLog("MapFirmwareLog: Invalid Ctrl Id %d\n", context->ctrlId);
        QXDebugLog("MapFirmwareLog : Exit : numEntries = %d\n", 0);
        return;
    }
    int32_t start = q->indexOf(context->seqNum);
    if (start < 0) start = (q->newestIndex() + 1) % q->count();
    CacheView cache;
    cache.load(context->ctrlId);
    uint32_t produced = 0;
    for (int32_t done = 0; done < n && produced < room; ++done) {
        const uint8_t* entry = q->record(static_cast<uint32_t>((start + done) % q->count()));
        if (entry == nullptr) break;
        uint8_t* rec = records + static_cast<size_t>(produced) * kEventRecord;
        std::memset(rec, 0, kEventRecord);
        char desc[kDescBuffer] = {0};
        const uint8_t* d = entry + kLogData;
        wr32(rec, 0, rd16(entry, 12));
        wr32(rec, 4, ConvertLogTimeStamp(rd64(entry, 0)));
        const LogCodeRow* code = logCodeRow(rd32(d, 0));
        if (code == nullptr) {
            QXDebugLog("MapFirmwareLog : Event not mapped; pLogDetail->EventCode = 0x%x\n", rd32(d, 0));
            continue;
        }
        const uint32_t seq = rd16(entry, 12);
        if (code->refresh == kOnceBefore) refreshOnce(context->ctrlId, seq, &cache);
        bool mapped = mapEntry(context->ctrlId, *code, d, &cache, rec, desc);
        if (code->refresh == kAfter) refresh(context->ctrlId, &cache);
        if (code->refresh == kOnceAfter) refreshOnce(context->ctrlId, seq, &cache);
        if (code->refresh == kNoteSeq) NoteCacheRefreshed(context->ctrlId, seq, false);
        const QX_EVT_DESC_S& row = qxir3_EventDescription[code->event];
        if (mapped && FinishEventRecord(rec, row, desc, context->classLocale)) ++produced;
    }
    context->numEntries = static_cast<uint16_t>(produced);
    QXDebugLog("MapFirmwareLog : Exit : numEntries = %d\n", produced);
}

uint32_t GetLogPage0(uint32_t ctrlId, uint8_t** page, uint32_t* length) {
    *page = static_cast<uint8_t*>(std::calloc(1, kLogPageStart));
    if (*page == nullptr) return QX_ERR_MEMORY_ALLOC_FAILED;
    uint32_t rval = ReadPage(ctrlId, kPageExtended, kExtLog, 0, 0, page, kLogPageStart, length);
    if (rval == 0x4022) QXDebugLog("GetLogPage0: LogPage0 may not be supported by this version of the firmware.\n");
    return rval;
}

namespace {

// The log page of a controller as a sequence queue; null queue when the page holds no entries.
uint32_t logQueue(uint32_t ctrlId, std::unique_ptr<CCircularQueue>* queue) {
    uint8_t* raw = nullptr;
    uint32_t length = 0;
    uint32_t rval = GetLogPage0(ctrlId, &raw, &length);
    Owned page(raw);
    if (rval != QX_SUCCESS) return rval;
    uint32_t entries = LogPage0Entries(page.get(), length);
    if (entries == 0) return QX_SUCCESS;
    queue->reset(new (std::nothrow) CCircularQueue(qxcore::kSeqFirmwareLog, page.get() + kLogPageHeader, entries));
    if (*queue == nullptr || (*queue)->count() == 0) {
        QXDebugLog("GetEventDetailsFunc: Memory alloc failed\n");
        return QX_ERR_MEMORY_ALLOC_FAILED;
    }
    return QX_SUCCESS;
}

}  // namespace

uint32_t GetEventSequenceInfoFunc(uint32_t ctrlId, uint8_t* info) {
    std::memset(info, 0, kEventLogInfoSize);
    std::unique_ptr<CCircularQueue> q;
    uint32_t rval = logQueue(ctrlId, &q);
    if (rval != QX_SUCCESS || q == nullptr) return rval;
    int16_t newest = q->newestIndex();
    if (newest < 0) return QX_SUCCESS;
    const uint32_t* seq = q->sequenceNumbers();
    uint32_t oldest = seq[(newest + 1) % q->count()];
    wr32(info, 0, seq[newest]);
    wr32(info, 4, oldest);
    wr32(info, 8, oldest);
    for (int i = newest; i >= 0; --i) {
        if (rd64(q->record(static_cast<uint32_t>(i)), 0) == 0) {
            wr32(info, 12, seq[i]);
            wr32(info, 16, seq[i]);
            break;
        }
    }
    return QX_SUCCESS;
}

uint32_t GetEventDetailsFunc(uint32_t ctrlId, uint32_t seqNum, uint32_t dataSize, uint32_t classLocale, uint8_t* out) {
    if (dataSize < kEventDetailsMinimum) return QX_ERR_INCORRECT_DATA_SIZE;
    std::memset(out, 0, dataSize);
    std::unique_ptr<CCircularQueue> q;
    uint32_t rval = logQueue(ctrlId, &q);
    if (rval != QX_SUCCESS || q == nullptr) return rval;
    uint32_t capacity = (dataSize - kEventDetailsMinimum) / kEventRecord + 1;
    QX_MAP_EVT_S map = {q.get(), ctrlId, classLocale, seqNum,
                        static_cast<uint16_t>(capacity < 0xFFFF ? capacity : 0xFFFF)};
    MapFirmwareLog(&map, out + kEventDetailsHeader);
    wr32(out, 0, map.numEntries);
    return rval;
}

uint32_t ClearLogPage0(uint32_t ctrlId) {
    QX_CONFIG_PAGE_REQ_S req;
    std::memset(&req, 0, sizeof(req));
    PreparePageRequest(&req, ctrlId, kPageExtended, kExtLog, 0, 0);
    uint32_t rval = GetConfigPageSize(&req);
    if (rval != QX_SUCCESS) return rval;
    if ((req.request[23] & 0xF0) == kPageChangeable) {
        // The write carries the page's present length; only its header is kept, with no entries.
        uint32_t size = req.size > kLogPageStart ? req.size : kLogPageStart;
        Owned page(static_cast<uint8_t*>(std::calloc(1, size)));
        if (page == nullptr) return QX_ERR_MEMORY_ALLOC_FAILED;
        std::memcpy(page.get(), req.request + 20, 4);
        wr16(page.get(), 4, rd16(req.request, 4));
        page.get()[6] = kExtLog;
        req.data = page.get();
        req.size = size;
        rval = WriteConfigPage(&req, kActionWriteCurrent);
        if (rval != QX_SUCCESS) return rval;
    }
    ResetFirmwareLogReading(ctrlId);
    return QX_SUCCESS;
}

void ResetFirmwareLogReading(uint32_t ctrlId) {
    // The dispatcher holds this controller's mutex, which the registration table's mutex comes
    // before: the table is walked without it, as it only changes on the command thread, which is
    // this one. Each registration's own mutex is taken for its position.
    for (uint32_t r = 0; r < gAenRegIR.m_count && r < kMaxRegistrations; ++r) {
        CAenProcessor* p = gAenRegIR.m_pAenProcessor[r];
        if (p == nullptr) {
            QXDebugLog("ClearLogPage0: pAenProcessor NULL!!, rno %d\n", static_cast<int>(r));
            continue;
        }
        const bool held = QXAcquireMutex(&p->m_mutex) == QX_SUCCESS;
        for (uint32_t k = 0; k < p->m_ctrlCount && k < kMaxAenCtrls; ++k)
            if (p->m_regCtrl[k].ctrlId == ctrlId) p->m_regCtrl[k].fwLogSeqNum = 0;
        if (held) QXReleaseMutex(&p->m_mutex);
    }
}

uint32_t GetEventSeqInfo(QxLibCmdParam* packet) {
    return GetEventSequenceInfoFunc(packet->ctrlId, static_cast<uint8_t*>(packetData(packet)));
}

uint32_t GetEventDetails(QxLibCmdParam* packet) {
    return GetEventDetailsFunc(packet->ctrlId, rd32(packet->cmdParam_1b, 0), packet->dataSize,
                               rd32(packet->cmdParam_1b, 8), static_cast<uint8_t*>(packetData(packet)));
}

uint32_t ClearEventLog(QxLibCmdParam* packet) { return ClearLogPage0(packet->ctrlId); }

}  // namespace qxir3
