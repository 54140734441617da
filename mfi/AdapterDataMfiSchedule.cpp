// The controller data object: patrol read and the consistency-check schedule. Every change is
// written at once; the property records come in a full form and, with extended LD support, a
// 120-byte form whose excluded list is a 256-bit map.
#include <cstring>

#include "firmware/DcmdOpcodes.h"
#include "firmware/FwClock.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"

namespace {

const uint32_t kPrFullSize = 208;
const uint32_t kCcFullSize = 168;
const uint32_t kExtSize = 120;
const size_t kExcludedMap = 8;  // first byte of the extended form's map
const size_t kExcludedMapBytes = 32;

uint32_t u32At(const uint8_t* p, size_t at) {
    uint32_t v;
    std::memcpy(&v, p + at, sizeof(v));
    return v;
}

void putU32(uint8_t* p, size_t at, uint32_t v) { std::memcpy(p + at, &v, sizeof(v)); }

// Byte offsets of the next start and the interval in a record of this size.
size_t startAt(uint32_t size) { return size == kPrFullSize ? 196 : size == kCcFullSize ? 152 : 104; }
size_t intervalAt(uint32_t size) { return startAt(size) + 4; }

// Appends the excluded ids of a record: the full form's list, bounded by what the record holds,
// or the extended form's map in ascending order.
void readExcluded(const uint8_t* rec, uint32_t size, uint16_t max, ArrayList<uint16_t>* list) {
    if (size == kExtSize) {
        for (uint16_t id = 0; id < kExcludedMapBytes * 8; ++id)
            if (rec[kExcludedMap + id / 8] & (1u << (id % 8))) list->add(id);
        return;
    }
    uint16_t count = rec[3] < max ? rec[3] : max;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t id;
        std::memcpy(&id, rec + 4 + 2 * i, sizeof(id));
        list->add(id);
    }
}

// Stores a list into a record; -1 when the full form cannot hold it.
int32_t writeExcluded(uint8_t* rec, uint32_t size, uint16_t max, ArrayList<uint16_t>* list) {
    uint16_t count = list->listCount();
    if (size == kExtSize) {
        std::memset(rec + kExcludedMap, 0, kExcludedMapBytes);
        rec[3] = static_cast<uint8_t>(count);
        for (uint16_t i = 0; i < count; ++i) {
            uint8_t id = static_cast<uint8_t>(list->get(i));
            rec[kExcludedMap + id / 8] = static_cast<uint8_t>(rec[kExcludedMap + id / 8] | (1u << (id % 8)));
        }
        return 0;
    }
    if (count > max) return -1;
    rec[3] = static_cast<uint8_t>(count);
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t id = list->get(i);
        std::memcpy(rec + 4 + 2 * i, &id, sizeof(id));
    }
    return 0;
}

// A local time, taken as standard time, as a firmware time: -2 before the epoch or beyond 32 bits.
int32_t toFwTime(const struct tm* time, uint32_t* out) {
    const int64_t seconds = fwclock::fromTm(*time);
    if (seconds < 0 || static_cast<uint64_t>(seconds) > fwclock::kLastSecond) return -2;
    *out = static_cast<uint32_t>(seconds);
    return 0;
}

}  // namespace

// Patrol read.
int32_t AdapterDataMfi::startPr() {
    debugLog(3, "Entering AdapterDataMfi::startPr");
    return sendDcmd(VX_DCMD_CTRL_PR_START, nullptr);
}

int32_t AdapterDataMfi::stopPr() {
    debugLog(3, "Entering AdapterDataMfi::stopPr");
    return sendDcmd(VX_DCMD_CTRL_PR_STOP, nullptr);
}

int32_t AdapterDataMfi::suspendPr() {
    debugLog(3, "Entering AdapterDataMfi::suspendPr");
    const uint8_t mbox[12] = {0};
    return sendDcmd(VX_DCMD_CTRL_PR_SUSPEND_RESUME, mbox, nullptr, 0);
}

int32_t AdapterDataMfi::resumePr() {
    debugLog(3, "Entering AdapterDataMfi::resumePr");
    const uint8_t mbox[12] = {1};
    return sendDcmd(VX_DCMD_CTRL_PR_SUSPEND_RESUME, mbox, nullptr, 0);
}

int32_t AdapterDataMfi::getPrStatus(uint8_t (&buffer)[16]) {
    std::memset(buffer, 0, sizeof(buffer));
    return sendDcmd(VX_DCMD_CTRL_PR_GET_STATUS, buffer);
}

int32_t AdapterDataMfi::getCcScStatus(uint8_t (&buffer)[16]) {
    std::memset(buffer, 0, sizeof(buffer));
    return sendDcmd(VX_DCMD_CTRL_CC_SCHED_GET_STATUS, buffer);
}

int32_t AdapterDataMfi::setPrProperties() {
    if (!prProperties) return 1;
    uint8_t mbox[12] = {static_cast<uint8_t>(prPropertiesSize == kExtSize ? 1 : 0)};
    return sendDcmd(VX_DCMD_CTRL_PR_SET_PROPERTIES, mbox, prProperties.get(), prPropertiesSize);
}

// A failed write drops the record, so the next read shows what the controller holds.
int32_t AdapterDataMfi::setCcScProperties() {
    if (!ccSchedProperties) return 1;
    uint8_t mbox[12] = {static_cast<uint8_t>(ccSchedPropertiesSize == kExtSize ? 1 : 0)};
    int32_t status =
        sendDcmd(VX_DCMD_CTRL_CC_SCHED_SET_PROPERTIES, mbox, ccSchedProperties.get(), ccSchedPropertiesSize);
    if (status != 0) {
        ccSchedProperties.reset();
        ccSchedPropertiesSize = 0;
    }
    return status;
}

int32_t AdapterDataMfi::setPrMode(uint8_t mode) {
    debugLog(3, "Entering AdapterDataMfi::setPrMode");
    if (getPrProperties() != 0) return -1;
    prProperties[0] = mode;
    return setPrProperties();
}

int32_t AdapterDataMfi::getPrMode() { return getPrProperties() == 0 ? prProperties[0] : 0; }

// Byte 2 holds more than the SSD switch: only its SSD bit is read and written.
int32_t AdapterDataMfi::setSSDPrStatus(uint8_t value) {
    debugLog(3, "Entering AdapterDataMfi::setSSDPrStatus");
    ctrlProp.reset();
    int32_t status = lazyFetch(ctrlProp, VX_DCMD_CTRL_PROPERTIES_GET);
    if (status != 0) return status;
    status = getPrProperties();
    if (status != 0) return status;
    if (!(ctrlProp->flags32[0] & 0x40)) return -1;
    prProperties[2] = static_cast<uint8_t>((prProperties[2] & ~0x01) | (value & 0x01));
    return setPrProperties();
}

int32_t AdapterDataMfi::getSSDPrStatus(uint8_t* out) {
    int32_t status = getVxCtlrProp();
    if (status != 0) return status;
    status = getPrProperties();
    if (status == 0) *out = prProperties[2] & 0x01;
    return status;
}

int32_t AdapterDataMfi::setPrExecDelay(uint32_t seconds) {
    debugLog(3, "Entering AdapterDataMfi::setPrExecDelay");
    if (getPrProperties() != 0) return -1;
    putU32(prProperties.get(), intervalAt(prPropertiesSize), seconds);
    return setPrProperties();
}

int32_t AdapterDataMfi::getPrExecDelay() {
    if (getPrProperties() != 0) return 0;
    return static_cast<int32_t>(u32At(prProperties.get(), intervalAt(prPropertiesSize)));
}

// A failed status read answers 3 (paused), as callers expect.
int32_t AdapterDataMfi::getPrState() {
    uint8_t s[16];
    return getPrStatus(s) == 0 ? s[4] : 3;
}

int32_t AdapterDataMfi::getPrNumIteration() {
    uint8_t s[16];
    return getPrStatus(s) == 0 ? static_cast<int32_t>(u32At(s, 0)) : 0;
}

int32_t AdapterDataMfi::getPrConcurrentPd() { return getPrProperties() == 0 ? prProperties[1] : 0; }

int32_t AdapterDataMfi::getPrNumPdComplete() {
    uint8_t s[16];
    return getPrStatus(s) == 0 && s[4] == 2 ? s[5] : 0;
}

int32_t AdapterDataMfi::getMaxConcurrentPD(uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::getMaxConcurrentPD");
    int32_t status = getPrProperties();
    if (status != 0) return status;
    *out = prProperties[1];
    debugLog(3, "Exiting AdapterDataMfi::getMaxConcurrentPD maxPD=%d", *out);
    return 0;
}

int32_t AdapterDataMfi::setMaxConcurrentPD(uint8_t count) {
    debugLog(3, "Entering AdapterDataMfi::setMaxConcurrentPD");
    if (getPrProperties() != 0) return -1;
    prProperties[1] = count;
    return setPrProperties();
}

int32_t AdapterDataMfi::getPRSchedExcludedLdList(ArrayList<uint16_t>* list) {
    if (list == nullptr) return -1;
    int32_t status = getPrProperties();
    if (status == 0) readExcluded(prProperties.get(), prPropertiesSize, kPrExcludedMax, list);
    return status;
}

int32_t AdapterDataMfi::setPRSchedExcludedLdList(ArrayList<uint16_t>* list) {
    debugLog(3, "Entering AdapterDataMfi::setPRSchedExcludedLdList");
    if (list == nullptr) return -1;
    int32_t status = getPrProperties();
    if (status != 0) return status;
    if (writeExcluded(prProperties.get(), prPropertiesSize, kPrExcludedMax, list) != 0) return -1;
    return setPrProperties();
}

int32_t AdapterDataMfi::setPrStartTime(struct tm* time) {
    debugLog(3, "Entering AdapterDataMfi::setPrStartTime");
    if (getPrProperties() != 0 || time == nullptr) return -1;
    uint32_t fwTime = 0;
    int32_t status = toFwTime(time, &fwTime);
    if (status != 0) return status;
    putU32(prProperties.get(), startAt(prPropertiesSize), fwTime);
    return setPrProperties();
}

// The consistency-check schedule.
int32_t AdapterDataMfi::ccSchedSupported() {
    ccSchedProperties.reset();
    ccSchedPropertiesSize = 0;
    return getCcSchedProperties() == 2 ? 0 : 1;
}

int32_t AdapterDataMfi::setCcSchedMode(uint8_t mode, ArrayList<uint16_t>* list, struct tm* start, int64_t interval) {
    debugLog(3, "Entering AdapterDataMfi::setCcSchedMode");
    int32_t status = getCcSchedProperties();
    if (status == 0) status = getCtlrInfo();
    if (status != 0) return status;
    uint8_t* rec = ccSchedProperties.get();
    uint32_t size = ccSchedPropertiesSize;
    // Checked before anything changes, so a refused request leaves the record as read.
    uint32_t fwTime = 0;
    bool hasTime = start != nullptr && (start->tm_mday != 0 || start->tm_year != 0);
    if (hasTime) {
        status = toFwTime(start, &fwTime);
        if (status == -2) return status;
        hasTime = status == 0;
    }
    if (list != nullptr && size != kExtSize && list->listCount() > kCcExcludedMax) return -1;
    rec[0] = mode;
    if (mode == 2) rec[1] = ctrlInfo->maxLds;
    if (list != nullptr) writeExcluded(rec, size, kCcExcludedMax, list);
    if (hasTime) putU32(rec, startAt(size), fwTime);
    if (interval != -1) putU32(rec, intervalAt(size), interval == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(interval));
    return setCcScProperties();
}

int32_t AdapterDataMfi::setCcScStartTime(struct tm* time) {
    debugLog(3, "Entering AdapterDataMfi::setCcScStartTime");
    int32_t status = getCcSchedProperties();
    if (status != 0) return status;
    if (time == nullptr) return -1;
    uint32_t fwTime = 0;
    status = toFwTime(time, &fwTime);
    if (status != 0) return status;
    putU32(ccSchedProperties.get(), startAt(ccSchedPropertiesSize), fwTime);
    return setCcScProperties();
}

int32_t AdapterDataMfi::setCcScExecDelay(uint32_t seconds) {
    debugLog(3, "Entering AdapterDataMfi::setCcScExecDelay");
    int32_t status = getCcSchedProperties();
    if (status != 0) return status;
    putU32(ccSchedProperties.get(), intervalAt(ccSchedPropertiesSize), seconds == 0 ? 0xFFFFFFFFu : seconds);
    return setCcScProperties();
}

int32_t AdapterDataMfi::getCcSchedExecDelay(uint32_t* out) {
    int32_t status = getCcSchedProperties();
    if (status == 0) *out = u32At(ccSchedProperties.get(), intervalAt(ccSchedPropertiesSize));
    return status;
}

int32_t AdapterDataMfi::getCcSchedState(uint8_t* out) {
    uint8_t s[16];
    int32_t status = getCcScStatus(s);
    if (status == 0) *out = s[4];
    return status;
}

int32_t AdapterDataMfi::getCcSchedNumIteration(uint32_t* out) {
    uint8_t s[16];
    int32_t status = getCcScStatus(s);
    if (status == 0) *out = u32At(s, 0);
    return status;
}

int32_t AdapterDataMfi::getCcSchedNumLdDone(uint8_t* out) {
    uint8_t s[16];
    int32_t status = getCcScStatus(s);
    if (status == 0) *out = s[5];
    return status;
}

int32_t AdapterDataMfi::getCcSchedExcludedLdList(ArrayList<uint16_t>* list) {
    if (list == nullptr) return -1;
    int32_t status = getCcSchedProperties();
    if (status == 0) readExcluded(ccSchedProperties.get(), ccSchedPropertiesSize, kCcExcludedMax, list);
    return status;
}
