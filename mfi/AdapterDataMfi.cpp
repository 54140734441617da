// The controller data object: record caches, the staged write-back and the direct commands.
#include "mfi/AdapterDataMfi.h"

#include <cstring>

#include "access/Controller.h"
#include "access/DcmdMfiDpParams.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwClock.h"
#include "firmware/FwStatus.h"
#include "log/DebugLog.h"

namespace {

// Where one property lies in the raw VX_CTLR_PROP bytes. A nonzero mask makes it a bit field
// within `byte`, and width is then not looked at; with a zero mask, width 2 means a 16-bit value
// and any other width a single byte.
struct PropField {
    uint16_t byte;
    uint8_t mask;
    uint8_t width;
};

// The ids are the positions of the entries in CtrlPropFields.def. The same file fills propFields
// below, so kProp_x indexes its own row as long as both are expanded from the one list; never add
// an id or a row by hand.
enum PropFieldId {
#define CTRL_PROP_FIELD(name, byte, mask, width) kProp_##name,
#include "mfi/CtrlPropFields.def"
#undef CTRL_PROP_FIELD
};

// The second expansion of the list, this time to the field positions. The macro has to be
// undefined after each include so that it can be given its new meaning.
const PropField propFields[] = {
#define CTRL_PROP_FIELD(name, byte, mask, width) {byte, mask, width},
#include "mfi/CtrlPropFields.def"
#undef CTRL_PROP_FIELD
};

// The lowest set bit of a mask, as a shift.
unsigned shiftOf(uint8_t mask) {
    // Counts up from bit 0 until it meets a set bit: 0x20 gives 5, 0x0C gives 2. The limit of 8
    // ends the loop for a zero mask, which writeField rules out before it calls.
    unsigned shift = 0;
    while (shift < 8 && !(mask & (1u << shift))) ++shift;
    return shift;
}

// Record sizes of the two schedules. readSchedule asks for one of these, and the stored size later
// tells ccSchedTimes and prTimes which layout they hold, so a long size must stay different from
// the short one.
const uint32_t kPrLongSize = 208;
const uint32_t kCcLongSize = 168;
const uint32_t kSchedShortSize = 120;

// Copies the bytes instead of casting the pointer, because the offset into a raw reply need not be
// aligned for a uint32_t. The value is taken in host byte order, and the caller vouches for offset
// + 4 lying inside the buffer.
uint32_t u32At(const uint8_t* p, size_t offset) {
    uint32_t v;
    std::memcpy(&v, p + offset, sizeof(v));
    return v;
}

}  // namespace

// The allowed-operations record is held by value, so it needs zeroing here; the other records are
// fetched on first use and a null pointer stands for "not read yet".
AdapterDataMfi::AdapterDataMfi(Controller* controller, RaidElementId* id) : AdapterData(controller, id) {
    std::memset(&allowedConfigOps, 0, sizeof(allowedConfigOps));
}

AdapterDataMfi::~AdapterDataMfi() {}

// The one path by which the cached records and most direct commands reach the controller: mailbox,
// opcode and buffer are packed into a parameter object and executed. Without a controller it
// returns -1 and leaves *actedShort unwritten, so a caller that reads the flag must initialise it.
int32_t AdapterDataMfi::sendDcmd(uint32_t opcode, const uint8_t (&mbox)[12], void* buffer, uint32_t length,
                                 bool* actedShort) {
    Controller* controller = getController();
    if (controller == nullptr) return -1;
    DcmdMbox box;
    std::memcpy(box.b, mbox, sizeof(box.b));
    DcmdMfiDpParams params(opcode, box, buffer, length);
    const int32_t status = controller->execute(params);
    if (actedShort != nullptr) *actedShort = params.actedShort();
    return status;
}

// Fetches a record at most once: a filled member returns 0 without a command. The reply goes to a
// separate zeroed record that becomes the member only on success, so a non-null member means a
// completed read, and a failed one is tried again on the next call.
template <typename Record>
int32_t AdapterDataMfi::lazyFetch(std::unique_ptr<Record>& member, uint32_t opcode) {
    if (member) return 0;
    std::unique_ptr<Record> record(new Record);
    std::memset(record.get(), 0, sizeof(Record));
    int32_t status = sendDcmd(opcode, record.get());
    if (status == 0) member = std::move(record);
    return status;
}

// A return of 0 from these fetchers guarantees that the matching member is non-null, which is why
// callers dereference it after checking the status alone. The values stay as first read until the
// member is reset.
int32_t AdapterDataMfi::getCtlrInfo() { return lazyFetch(ctrlInfo, VX_DCMD_CTRL_GET_INFO); }
int32_t AdapterDataMfi::getBIOSData() { return lazyFetch(biosData, VX_DCMD_CTRL_BIOS_DATA_GET); }
int32_t AdapterDataMfi::getMFCdata() { return lazyFetch(mfcDefaults, VX_DCMD_CTRL_MFC_DEFAULTS_GET); }
int32_t AdapterDataMfi::getBatteryInfo() { return lazyFetch(bbuStatus, VX_DCMD_BBU_GET_STATUS); }
int32_t AdapterDataMfi::getBatteryCapacityInfo() { return lazyFetch(bbuCapacityInfo, VX_DCMD_BBU_GET_CAPACITY_INFO); }
int32_t AdapterDataMfi::getBatteryDesignInfo() { return lazyFetch(bbuDesignInfo, VX_DCMD_BBU_GET_DESIGN_INFO); }
int32_t AdapterDataMfi::getBBUProperties() { return lazyFetch(bbuProperties, VX_DCMD_BBU_GET_PROPERTIES); }

// Tests the raw record without fetching it, so getCtlrInfo must have succeeded first. A record not
// yet read and an offset past its end both answer false, the same as a clear bit.
bool AdapterDataMfi::ctrlInfoBitSet(uint16_t byte, uint8_t mask) const {
    if (!ctrlInfo || byte >= sizeof(VX_CTRL_INFO)) return false;
    return (reinterpret_cast<const uint8_t*>(ctrlInfo.get())[byte] & mask) != 0;
}

// Loads the base property record and, where the controller info announces support, the extended
// block. Once the base record is cached the call returns at once, so the extended block is
// attempted only on calls that also read the base. The returned status speaks for the base alone:
// users of ctrlPropExt must check the pointer themselves.
int32_t AdapterDataMfi::getVxCtlrProp() {
    if (ctrlProp) return 0;
    int32_t status = lazyFetch(ctrlProp, VX_DCMD_CTRL_PROPERTIES_GET);
    if (status != 0) debugLog(2, "Entering AdapterDataMfi::getVxCtlrProp - Get controller property failed");
    // The extended block is read whatever became of the base read; its status is not returned.
    if (getCtlrInfo() == 0 && ctrlInfoBit(*ctrlInfo, kCtrlInfo_supportExtendedCtrlProperty) && !ctrlPropExt) {
        // Read by hand and not through lazyFetch, because the same opcode serves both blocks and
        // mailbox byte 0 = 1 selects the extended one. endCtlrPropExtUpdate uses the same selector
        // to write it back.
        std::unique_ptr<VX_CTLR_PROP_EXT> ext(new VX_CTLR_PROP_EXT);
        std::memset(ext.get(), 0, sizeof(*ext));
        uint8_t mbox[12] = {1};
        if (sendDcmd(VX_DCMD_CTRL_PROPERTIES_GET, mbox, ext.get(), sizeof(*ext)) == 0)
            ctrlPropExt = std::move(ext);
        else
            debugLog(2, "Entering AdapterDataMfi::getVxCtlrProp - Get controller property failed");
    }
    return status;
}

// Not cached: each call asks the controller again. Clearing the record first keeps the operations
// of an earlier call from surviving a failed one.
int32_t AdapterDataMfi::getConfigAllowedOps() {
    std::memset(&allowedConfigOps, 0, sizeof(allowedConfigOps));
    return sendDcmd(VX_DCMD_CFG_ALLOWED_OPS_GET, &allowedConfigOps);
}

// Reads one component list in two commands: a header that carries the number of entries, then the
// entries themselves. `select` goes into mailbox byte 0 of both. The list is emptied first and
// filled only when both steps are through, so after an error it is empty, while *count may still
// hold the announced number.
int32_t AdapterDataMfi::readCompList(uint8_t select, FlashCompList& list, uint32_t* count) {
    list.entries.reset();
    list.count = 0;
    uint8_t header[80] = {};
    uint8_t mbox[12] = {select};
    int32_t status = sendDcmd(VX_DCMD_CTRL_FLASH_COMP_INFO_GET, mbox, header, 0);
    // The count is the 32-bit word at offset 4. The header starts zeroed, so a command that wrote
    // nothing gives 0 here and the function ends below with that command's status.
    uint32_t n = u32At(header, 4);
    // The firmware's count is bounded by what one image can hold.
    if (n > kMaxImageComponents) n = kMaxImageComponents;
    *count = n;
    if (n == 0) return status;
    std::unique_ptr<VX_IMAGE_COMPONENT[]> entries(new VX_IMAGE_COMPONENT[n]);
    std::memset(entries.get(), 0, sizeof(VX_IMAGE_COMPONENT) * n);
    // The length follows the bounded count, so the request matches the array just allocated. From
    // here the status is that of the second command; the header's is dropped once there are
    // entries to read.
    status = sendDcmd(VX_DCMD_CTRL_FLASH_COMP_INFO_GET, mbox, entries.get(), sizeof(VX_IMAGE_COMPONENT) * n);
    if (status != 0) return status;
    list.entries = std::move(entries);
    list.count = n;
    return 0;
}

// Refreshes the active list (select 0), the backup list (2) and the pending list (1), in that
// order. An error on the active or backup list ends the run only when entries had been announced;
// with a count of 0 the next list is still read.
int32_t AdapterDataMfi::getFlashCompInfo() {
    // Cleared up front, so a return before the pending list is reached leaves 0 and not the count
    // of an earlier call.
    pendingImageCompCount = 0;
    uint32_t count = 0;
    int32_t status = readCompList(0, activeImageComps, &count);
    if (count != 0 && status != 0) return status;
    // The backup list is read only with dual-image support. If the controller info cannot be read,
    // the step is skipped and the pending list is still fetched.
    if (getCtlrInfo() == 0 && ctrlInfoBit(*ctrlInfo, kCtrlInfo_supportDualFwImage)) {
        status = readCompList(2, backupImageComps, &count);
        if (count != 0 && status != 0) return status;
    }
    status = readCompList(1, pendingImageComps, &count);
    // Takes the announced count even if reading the entries failed, so it can be nonzero while
    // pendingImageComps is empty. Use the list's own count to walk its entries.
    pendingImageCompCount = count;
    if (count == 0) return status;
    return status;
}

// Sends the staged base properties in a single command. Setters change only the cached record and
// set ctrlPropDirty, so several changes cost one write, and none reaches the controller before
// this call. With nothing staged it returns 0 without a command.
int32_t AdapterDataMfi::endCtlrPropUpdate() {
    if (ctrlPropDirty != 1) return 0;
    // Cleared before the outcome is known: a failed write is not repeated by calling again, the
    // caller has to stage its changes anew.
    ctrlPropDirty = 0;
    if (!ctrlProp) return -1;
    int32_t status = sendDcmd(VX_DCMD_CTRL_PROPERTIES_SET, ctrlProp.get());
    // After a failure the cache would show values the controller did not accept. Dropping the
    // record makes the next getter or setter read it again, and all staged changes go with it.
    if (status != 0) ctrlProp.reset();
    return status;
}

// The counterpart for the extended block, with its own dirty flag: ending the base update does not
// send it, and the other way round. Mailbox byte 0 = 1 addresses the extended block, as in the
// read.
int32_t AdapterDataMfi::endCtlrPropExtUpdate() {
    if (ctrlPropExtDirty != 1) return 0;
    ctrlPropExtDirty = 0;
    if (!ctrlPropExt) return -1;
    uint8_t mbox[12] = {1};
    int32_t status = sendDcmd(VX_DCMD_CTRL_PROPERTIES_SET, mbox, ctrlPropExt.get(), sizeof(VX_CTLR_PROP_EXT));
    if (status != 0) ctrlPropExt.reset();
    return status;
}

// Writes back the BIOS record staged by writeBiosByte, by the same rules as the property records:
// flag cleared first, record dropped on failure.
int32_t AdapterDataMfi::endBIOSDataUpdate() {
    if (biosDataDirty != 1) return 0;
    biosDataDirty = 0;
    if (!biosData) return -1;
    // Computed here and not in the setters, so that it covers the final contents after all staged
    // bytes are in place. A change made after this line would leave the record with a stale
    // checksum.
    biosData->checksum = biosChecksum(*biosData);
    int32_t status = sendDcmd(VX_DCMD_CTRL_BIOS_DATA_SET, biosData.get());
    if (status != 0) biosData.reset();
    return status;
}

// Property fields: a bit field reads as 0 or 1 and takes the lowest bit of the value.
template <typename T>
int32_t AdapterDataMfi::readField(int field, T* out) {
    // The first access fetches the record; afterwards this returns 0 from the cache. Staged but
    // unsent changes are therefore visible to readers at once. On failure *out is left alone.
    int32_t status = getVxCtlrProp();
    if (status != 0) return status;
    const PropField& f = propFields[field];
    const uint8_t* rec = reinterpret_cast<const uint8_t*>(ctrlProp.get());
    if (f.mask != 0) {
        *out = static_cast<T>((rec[f.byte] & f.mask) ? 1 : 0);
    } else if (f.width == 2) {
        // Copied bytewise because the field's offset in the record need not be even. The result is
        // then converted to the type the accessor exposes, which may be wider than the field.
        uint16_t v;
        std::memcpy(&v, rec + f.byte, sizeof(v));
        *out = static_cast<T>(v);
    } else {
        *out = static_cast<T>(rec[f.byte]);
    }
    return 0;
}

// Stages one property: the record is loaded first, so that the later write-back carries the
// controller's current values in all other fields. The change stays local until endCtlrPropUpdate.
template <typename T>
int32_t AdapterDataMfi::writeField(int field, T value) {
    int32_t status = getVxCtlrProp();
    if (status != 0) return status;
    const PropField& f = propFields[field];
    uint8_t* rec = reinterpret_cast<uint8_t*>(ctrlProp.get());
    if (f.mask != 0) {
        // Only bit 0 of the value counts. With mask 0x08, a value of 3 gives 1 shifted by 3, so
        // 0x08 is set, while a value of 2 gives 0 and clears the bit.
        uint8_t bit = static_cast<uint8_t>((static_cast<uint32_t>(value) & 1u) << shiftOf(f.mask));
        // The neighbouring bits of the byte belong to other properties, so the field is cleared
        // and refilled without touching them.
        rec[f.byte] = static_cast<uint8_t>((rec[f.byte] & ~f.mask) | bit);
    } else if (f.width == 2) {
        uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(rec + f.byte, &v, sizeof(v));
    } else {
        // A value wider than the field is cut to its low 8 bits without an error: 300 would be
        // stored as 44.
        rec[f.byte] = static_cast<uint8_t>(value);
    }
    // Set even when the value equals the old one, so any successful setter leads to a write-back.
    ctrlPropDirty = 1;
    return 0;
}

// Loads the controller info if needed, then tests one bit of it by raw offset and gives 0 or 1 in
// the caller's type. The load has to come first, since ctrlInfoBitSet answers false for a missing
// record; here such a failure shows in the status and *out is not written.
template <typename T>
int32_t AdapterDataMfi::readInfoBit(uint16_t byte, uint8_t mask, T* out) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    *out = static_cast<T>(ctrlInfoBitSet(byte, mask) ? 1 : 0);
    return 0;
}

// The same for a named member of the record, passed as a pointer to member so that one body serves
// fields of different types. *out is written only on success.
template <typename T, typename Field>
int32_t AdapterDataMfi::readInfoField(Field VX_CTRL_INFO::*field, T* out) {
    int32_t status = getCtlrInfo();
    if (status == 0) *out = static_cast<T>(ctrlInfo.get()->*field);
    return status;
}

// Each accessor logs its entering and exiting lines.
#define PROP_TRACED(op, call)                                             \
    {                                                                     \
        debugLog(3, "Entering AdapterDataMfi::" #op);                     \
        int32_t rc = call;                                                \
        debugLog(3, "Exiting AdapterDataMfi::" #op ", retCode = %d", rc); \
        return rc;                                                        \
    }
// Expands to a whole accessor. The call is evaluated between the two trace lines, so messages from
// a property fetch it sets off appear inside the pair, and the exit line carries the code that is
// returned.
#define PROP_GET(op, field, type) int32_t AdapterDataMfi::op(type* out) PROP_TRACED(op, readField(kProp_##field, out))
// The pointer form of a setter: null gives -1 before any property is read or marked, and the
// failure is still traced.
#define PROP_SET_PTR(op, field, type) \
    int32_t AdapterDataMfi::op(type* value) PROP_TRACED(op, value ? writeField(kProp_##field, *value) : -1)
// The form that takes its value directly, so there is no null case. It goes through the same
// writeField and needs the same endCtlrPropUpdate.
#define PROP_SET(op, field, type) \
    int32_t AdapterDataMfi::op(type value) PROP_TRACED(op, writeField(kProp_##field, value))

// The op name is both the method name and the text in the trace, the second argument picks the
// kProp_ id, and the third is the type in the signature. That type must agree with the declaration
// in the class, but not with the field's width.
PROP_GET(getRebuildRate, rebuildRate, uint8_t)
PROP_GET(getseqNum, seqNum, uint16_t)
PROP_GET(getpredFailPollInterval, predFailPollInterval, uint16_t)
PROP_GET(getintThrottleCount, intThrottleCount, uint16_t)
PROP_GET(getintThrottleTimeUs, intThrottleTimeUs, uint16_t)
PROP_GET(getpatrolReadRate, patrolReadRate, uint8_t)
PROP_GET(getbgiRate, bgiRate, uint8_t)
PROP_GET(getccRate, ccRate, uint8_t)
PROP_GET(getreconRate, reconRate, uint8_t)
PROP_GET(getcacheFlushInterval, cacheFlushInterval, uint8_t)
PROP_GET(getspinupDriveCount, spinupDriveCount, uint8_t)
PROP_GET(getspinupDelay, spinupDelay, uint8_t)
PROP_GET(getcoercionMode, coercionMode, uint8_t)
PROP_GET(getautoRbldState, autoRbldState, uint8_t)
PROP_GET(getBatteryWarningState, batteryWarningState, uint8_t)
PROP_GET(getEccBucketSize, eccBucketSize, uint8_t)
PROP_GET(getEccBucketLeakRate, eccBucketLeakRate, uint16_t)
PROP_GET(getAbortCCOnError, abortCcOnErrorSetting, uint8_t)
PROP_GET(getautoDetectBackPlaneState, autoDetectBackPlaneState, uint8_t)
PROP_GET(getCopyBackState, copyBackState, uint32_t)
PROP_GET(getJBODState, jbodState, uint32_t)
PROP_GET(getCacheBypassState, cacheBypassState, uint32_t)
PROP_GET(getSMARTCopyBackState, smartCopyBackState, uint32_t)
PROP_GET(getSSDSMARTCopyBackState, ssdSmartCopyBackState, uint32_t)
PROP_GET(getEnableSpinDnUnconfState, enableSpinDnUnconfState, uint32_t)
PROP_GET(getDisableSpinDnHSState, disableSpinDnHSState, uint32_t)
PROP_GET(getSpinDownTime, spinDownTime, uint16_t)
PROP_GET(getLoadBalanceState, loadBalanceState, uint32_t)
PROP_GET(getUseFDEOnlyEncrypt, useFdeOnlyEncrypt, uint32_t)
PROP_GET(getNCQState, ncqState, uint32_t)
PROP_GET(getMaintPDFailHistState, maintPdFailHistState, uint8_t)
PROP_GET(getSSDPatrolReadState, ssdPatrolReadState, uint8_t)
PROP_GET(getAutoEnhancedImportState, autoEnhancedImportState, uint32_t)
PROP_GET(getPrCorrectUncfgdAreas, prCorrectUncfgdAreas, uint32_t)
PROP_GET(getRestoreHotSpareOnInsertState, restoreHotSpareOnInsertState, uint8_t)
PROP_GET(getOnlineCtrlResetState, onlineCtrlResetState, uint8_t)
PROP_GET(getBootWithPinnedCacheState, bootWithPinnedCacheState, uint8_t)
PROP_GET(getImmediateIO, immediateIO, uint8_t)
PROP_GET(getDriveActivityLED, driveActivityLED, uint8_t)
PROP_GET(getFlushWriteVerify, flushWriteVerify, uint8_t)
PROP_GET(getLargeIOSupport, largeIOSupport, uint8_t)
PROP_GET(getExposeEnclDevicesState, exposeEnclDevicesState, uint8_t)
PROP_GET(getPreventPIImport, preventPIImport, uint8_t)
PROP_GET(getPreventEnablePI, preventEnablePI, uint8_t)
PROP_GET(getfailPdOnSmartError, failPdOnSmartError, uint8_t)
PROP_GET(getUseGlobalSparesForEmergency, useGlobalSparesForEmergency, uint8_t)
PROP_GET(getUseUnconfGoodForEmergency, useUnconfGoodForEmergency, uint8_t)
PROP_GET(getUseEmergencySparesForSMARTer, useEmergencySparesForSMARTer, uint8_t)
PROP_GET(getForceSGPIO, forceSGPIO, uint8_t)
PROP_GET(getCtrlPropFlag3, ctrlPropFlag3, uint8_t)

PROP_SET_PTR(setRebuildRate, rebuildRate, uint8_t)
PROP_SET_PTR(setseqNum, seqNum, uint16_t)
PROP_SET_PTR(setpredFailPollInterval, predFailPollInterval, uint16_t)
PROP_SET_PTR(setintThrottleCount, intThrottleCount, uint16_t)
PROP_SET_PTR(setintThrottleTimeUs, intThrottleTimeUs, uint16_t)
PROP_SET_PTR(setpatrolReadRate, patrolReadRate, uint8_t)
PROP_SET_PTR(setbgiRate, bgiRate, uint8_t)
PROP_SET_PTR(setccRate, ccRate, uint8_t)
PROP_SET_PTR(setreconRate, reconRate, uint8_t)
PROP_SET_PTR(setcacheFlushInterval, cacheFlushInterval, uint8_t)
PROP_SET_PTR(setspinupDriveCount, spinupDriveCount, uint8_t)
PROP_SET_PTR(setspinupDelay, spinupDelay, uint8_t)
PROP_SET(setclusterState, clusterState, uint8_t)
PROP_SET_PTR(setcoercionMode, coercionMode, uint8_t)
PROP_SET_PTR(setautoRbldState, autoRbldState, uint8_t)
PROP_SET(setBatteryWarningState, batteryWarningState, uint8_t)
PROP_SET(setEccBucketSize, eccBucketSize, uint8_t)
PROP_SET(setEccBucketLeakRate, eccBucketLeakRate, uint16_t)
PROP_SET(setAbortCCOnError, abortCcOnErrorSetting, uint8_t)
PROP_SET_PTR(setautoDetectBackPlaneState, autoDetectBackPlaneState, uint8_t)
PROP_SET_PTR(setCopyBackState, copyBackState, uint32_t)
PROP_SET_PTR(setJBODState, jbodState, uint32_t)
PROP_SET(setFlushWriteVerify, flushWriteVerify, uint8_t)
PROP_SET_PTR(setCacheBypassState, cacheBypassState, uint32_t)
PROP_SET_PTR(setSMARTCopyBackState, smartCopyBackState, uint32_t)
PROP_SET_PTR(setSSDSMARTCopyBackState, ssdSmartCopyBackState, uint32_t)
PROP_SET(setEnableSpinDnUnconfState, enableSpinDnUnconfState, uint32_t)
PROP_SET(setDisableSpinDnHSState, disableSpinDnHSState, uint32_t)
PROP_SET(setSpinDownTime, spinDownTime, uint16_t)
PROP_SET_PTR(setUseFDEOnlyEncrypt, useFdeOnlyEncrypt, uint32_t)
PROP_SET(setNCQState, ncqState, uint32_t)
PROP_SET(setConfigAutoBalance, configAutoBalance, uint32_t)
PROP_SET_PTR(setMaintPDFailHistState, maintPdFailHistState, uint8_t)
PROP_SET(setSSDPatrolReadState, ssdPatrolReadState, uint8_t)
PROP_SET(setAutoEnhancedImportState, autoEnhancedImportState, uint32_t)
PROP_SET_PTR(setPrCorrectUncfgdAreas, prCorrectUncfgdAreas, uint32_t)
PROP_SET(setRestoreHotSpareOnInsertState, restoreHotSpareOnInsertState, uint8_t)
PROP_SET(setOnlineCtrlResetState, onlineCtrlResetState, uint8_t)
PROP_SET(setBootWithPinnedCacheState, bootWithPinnedCacheState, uint8_t)
PROP_SET(setImmediateIO, immediateIO, uint8_t)
PROP_SET(setDriveActivityLED, driveActivityLED, uint8_t)
PROP_SET(setLargeIOSupport, largeIOSupport, uint8_t)
PROP_SET_PTR(setExposeEnclDevicesState, exposeEnclDevicesState, uint8_t)
PROP_SET_PTR(setPreventPIImport, preventPIImport, uint8_t)
PROP_SET_PTR(setPreventEnablePI, preventEnablePI, uint8_t)
PROP_SET_PTR(setfailPdOnSmartError, failPdOnSmartError, uint8_t)
PROP_SET_PTR(setUseGlobalSparesForEmergency, useGlobalSparesForEmergency, uint8_t)
PROP_SET_PTR(setUseUnconfGoodForEmergency, useUnconfGoodForEmergency, uint8_t)
PROP_SET_PTR(setUseEmergencySparesForSMARTer, useEmergencySparesForSMARTer, uint8_t)
PROP_SET_PTR(setForceSGPIO, forceSGPIO, uint8_t)
PROP_SET(setCtrlPropFlag3, ctrlPropFlag3, uint8_t)

#undef PROP_GET
#undef PROP_TRACED
#undef PROP_SET_PTR
#undef PROP_SET

// The SES multipath accessors log nothing.
int32_t AdapterDataMfi::getSesMultiPathCfg(uint8_t* out) { return readField(kProp_sesMultiPathCfg, out); }
int32_t AdapterDataMfi::setSesMultiPathCfg(uint8_t value) { return writeField(kProp_sesMultiPathCfg, value); }

// The field goes through a local so that any nonzero value can be reported as 1, and so that *out
// stays untouched when the read fails.
int32_t AdapterDataMfi::getclusterState(uint8_t* out) {
    uint8_t v = 0;
    int32_t status = readField(kProp_clusterState, &v);
    if (status == 0) *out = v != 0 ? 1 : 0;
    return status;
}

// 1 stores 0 (automatic), 0 stores 1 (none); another value leaves the byte but marks the record.
int32_t AdapterDataMfi::setLoadBalanceState(uint32_t* value) {
    if (value == nullptr) return -1;
    // This setter bypasses writeField because the stored value is the reverse of the one passed
    // in, so it has to load the record itself before touching ctrlProp.
    int32_t status = getVxCtlrProp();
    if (status != 0) return status;
    if (*value == 1) ctrlProp->loadBalanceState = 0;
    if (*value == 0) ctrlProp->loadBalanceState = 1;
    ctrlPropDirty = 1;
    return 0;
}

int32_t AdapterDataMfi::getSecurityKeyPerPD(uint8_t*) { return getVxCtlrProp(); }
int32_t AdapterDataMfi::getSecureAllPDs(uint8_t*) { return getVxCtlrProp(); }

// The property read still comes first: its error is returned as it is, and kNotSupported appears
// only when the controller could be reached or the record was cached.
int32_t AdapterDataMfi::setSecurityKeyPerPD(uint8_t) {
    int32_t status = getVxCtlrProp();
    return status != 0 ? status : kNotSupported;
}

int32_t AdapterDataMfi::setSecureAllPDs(uint8_t) {
    int32_t status = getVxCtlrProp();
    return status != 0 ? status : kNotSupported;
}

// Capability getters over the controller info and the manufacturing defaults.
int32_t AdapterDataMfi::getEccBucketCount(uint16_t* out) { return readInfoField(&VX_CTRL_INFO::eccBucketCount, out); }

int32_t AdapterDataMfi::getmemUnCorrectableErrorCount(uint16_t* out) {
    return readInfoField(&VX_CTRL_INFO::memUnCorrectableErrorCount, out);
}

// The numbers are a byte offset into VX_CTRL_INFO and a mask within that byte: here bit 3 of byte
// 1957. They are tied to the record's layout and do not follow if its members move.
int32_t AdapterDataMfi::isJBODSupported(uint32_t* out) { return readInfoBit(1957, 0x08, out); }
int32_t AdapterDataMfi::isSecurityOnJBODSupported(uint32_t* out) { return readInfoBit(2026, 0x04, out); }
int32_t AdapterDataMfi::isSupportAllowedOpsforDrvRemoval(uint32_t* out) { return readInfoBit(2025, 0x10, out); }
int32_t AdapterDataMfi::getRevertibleHotSparesState(uint16_t* out) { return readInfoBit(1505, 0x04, out); }
int32_t AdapterDataMfi::isLargeIOSupported(uint32_t* out) { return readInfoBit(2027, 0x40, out); }
int32_t AdapterDataMfi::isBlockSSDWriteCacheChange(uint8_t* out) { return readInfoBit(1956, 0x40, out); }
int32_t AdapterDataMfi::isEnhancedRaid1Esupported(uint8_t* out) { return readInfoBit(1958, 0x10, out); }
int32_t AdapterDataMfi::isSupportEmulatedDrives(uint8_t* out) { return readInfoBit(1958, 0x02, out); }
int32_t AdapterDataMfi::isForceEmulationSupported(uint8_t* out) { return readInfoBit(2025, 0x04, out); }
int32_t AdapterDataMfi::isCbsupported(uint8_t* out) { return readInfoBit(2026, 0x02, out); }

// Unlike the getters above, it returns 0 in every case: a failed read of the controller info is
// reported as a clear flag and not as an error.
int32_t AdapterDataMfi::isCtrlSelkoVastaRaid(uint8_t* out) {
    *out = (getCtlrInfo() == 0 && ctrlInfoBitSet(1457, 0x10)) ? 1 : 0;
    return 0;
}

int32_t AdapterDataMfi::isPowerSavingsSupported(uint8_t* out) {
    int32_t status = getMFCdata();
    if (status == 0) *out = mfcDefaults->powerSavingsSupport;
    return status;
}

// Returns the answer itself, not a status, and counts an unreadable controller info as
// "supported". Use readVxArrayExt where the two cases must be told apart.
int32_t AdapterDataMfi::isSupportVxArrayExt() {
    uint8_t extended = 1;
    return readVxArrayExt(&extended) != 0 || extended != 0 ? 1 : 0;
}

// Both bits are required: with only one of bytes 2044 and 2120 showing its bit, the answer is 0.
int32_t AdapterDataMfi::readVxArrayExt(uint8_t* out) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    *out = ctrlInfoBitSet(2044, 0x01) && ctrlInfoBitSet(2120, 0x01) ? 1 : 0;
    return 0;
}

// The answer is the return value, so here a failed read counts as "no", the opposite of
// isSupportVxArrayExt.
int32_t AdapterDataMfi::isSupportExtLDAllowedOps() { return getCtlrInfo() == 0 && ctrlInfoBitSet(1511, 0x02) ? 1 : 0; }

int32_t AdapterDataMfi::getMaxHANodes(uint8_t* out) { return readInfoField(&VX_CTRL_INFO::maxHANodes, out); }

int32_t AdapterDataMfi::getCurrentSSCSize(uint16_t* out) { return readInfoField(&VX_CTRL_INFO::currentSscSize, out); }

int32_t AdapterDataMfi::isBatteryHWPresent() { return getCtlrInfo() == 0 && ctrlInfoBitSet(1456, 0x01) ? 1 : 0; }

// The buffer must hold sizeof(VX_CTRL_INFO) bytes; its size cannot be checked here. It receives a
// copy of the cached record, and nothing is written on failure.
int32_t AdapterDataMfi::getControllerInfo(uint8_t* buffer) {
    if (buffer == nullptr) return -1;
    int32_t status = getCtlrInfo();
    if (status == 0) std::memcpy(buffer, ctrlInfo.get(), sizeof(VX_CTRL_INFO));
    return status;
}

int32_t AdapterDataMfi::getScsiUnmap(uint8_t* out) {
    int32_t status = getVxCtlrProp();
    // The flag is inverted: a set 0x20 bit in flags32[4] gives 0, a clear one gives 1.
    if (status == 0) *out = (ctrlProp->flags32[4] & 0x20) ? 0 : 1;
    return status;
}

// Getters over the manufacturing defaults hand out the stored byte unchanged. The record is read
// once and has no write-back here.
#define MFC_GET(op, field)                          \
    int32_t AdapterDataMfi::op(uint8_t* out) {      \
        int32_t status = getMFCdata();              \
        if (status == 0) *out = mfcDefaults->field; \
        return status;                              \
    }
MFC_GET(getDefaultWrPolicy, defaultWritePolicy)
MFC_GET(getDefaultRdPolicy, defaultReadPolicy)
MFC_GET(getDefaultWriteCacheBadBBU, defaultWriteCacheBadBbu)
MFC_GET(getDefaultStrpSz, defaultStripSize)
#undef MFC_GET

int32_t AdapterDataMfi::isTreatR1EAsR10(uint8_t* out) {
    int32_t status = getMFCdata();
    if (status == 0) *out = mfcDefaults->treatR1EAsR10 != 0 ? 1 : 0;
    return status;
}

// Extended properties and BIOS settings.
int32_t AdapterDataMfi::getPredFailDAInterval(uint16_t* out) {
    debugLog(3, "Entering AdapterDataMfi::getPredFailDAInterval");
    // A cached base record makes this return 0 even when no extended block was obtained, hence the
    // separate pointer check, which gives -1.
    int32_t status = getVxCtlrProp();
    if (status != 0) return status;
    if (!ctrlPropExt) return -1;
    *out = ctrlPropExt->predFailDAInterval;
    debugLog(3, "Exiting AdapterDataMfi::getPredFailDAInterval-%d", *out);
    return 0;
}

int32_t AdapterDataMfi::setPredFailDAInterval(uint16_t value) {
    debugLog(3, "Entering AdapterDataMfi::setPredFailDAInterval");
    int32_t status = getVxCtlrProp();
    if (status != 0) return status;
    if (!ctrlPropExt) return -1;
    ctrlPropExt->predFailDAInterval = value;
    // Marks only the extended block; the change is sent by endCtlrPropExtUpdate, not by
    // endCtlrPropUpdate.
    ctrlPropExtDirty = 1;
    debugLog(3, "Exiting AdapterDataMfi::setPredFailDAInterval");
    return 0;
}

// The offset is not checked against the record size, so pass an offsetof within VX_BIOS_DATA as
// the callers below do.
int32_t AdapterDataMfi::readBiosByte(size_t offset, uint8_t* out) {
    int32_t status = getBIOSData();
    if (status == 0) *out = reinterpret_cast<const uint8_t*>(biosData.get())[offset];
    return status;
}

// Stages a byte in the cached BIOS record, which is loaded first so that the other settings are
// kept. endBIOSDataUpdate adds the checksum and sends it.
int32_t AdapterDataMfi::writeBiosByte(size_t offset, uint8_t value) {
    int32_t status = getBIOSData();
    if (status != 0) return status;
    reinterpret_cast<uint8_t*>(biosData.get())[offset] = value;
    biosDataDirty = 1;
    return 0;
}

// One of three views of the same boot-mode byte. For mode 0 this one gives 1 and the other two
// give 0; a mode of 1 gives 0 in all three.
int32_t AdapterDataMfi::getbiosSOEStatus(uint8_t* out) {
    uint8_t mode = 0;
    int32_t status = readBiosByte(offsetof(VX_BIOS_DATA, biosBootMode), &mode);
    if (status == 0) *out = mode == 0 ? 1 : 0;  // 0: stop on errors
    return status;
}

int32_t AdapterDataMfi::getbiosHCOEStatus(uint8_t* out) {
    uint8_t mode = 0;
    int32_t status = readBiosByte(offsetof(VX_BIOS_DATA, biosBootMode), &mode);
    // Reports the mode number itself, 2, and not 1 when it matches; getbiosHSMStatus does likewise
    // with 3. Callers should test for nonzero.
    if (status == 0) *out = mode == 2 ? 2 : 0;
    return status;
}

int32_t AdapterDataMfi::getbiosHSMStatus(uint8_t* out) {
    uint8_t mode = 0;
    int32_t status = readBiosByte(offsetof(VX_BIOS_DATA, biosBootMode), &mode);
    if (status == 0) *out = mode == 3 ? 3 : 0;
    return status;
}

// The record keeps "BIOS disabled" at byte 2; a nonzero value enables the BIOS.
int32_t AdapterDataMfi::setbiosStatus(uint8_t value) {
    return writeBiosByte(offsetof(VX_BIOS_DATA, biosStatus), value == 0 ? 1 : 0);
}
// The set command passes 0 for on.
int32_t AdapterDataMfi::setbiosABS(uint8_t value) {
    return writeBiosByte(offsetof(VX_BIOS_DATA, biosABS), value == 0 ? 1 : 0);
}
int32_t AdapterDataMfi::setbiosDeviceExposure(uint8_t value) {
    return writeBiosByte(offsetof(VX_BIOS_DATA, biosDeviceExposure), value);
}
// Stores the mode as given, and since biosBootMode is a single byte, choosing one mode replaces
// the former one.
int32_t AdapterDataMfi::setBIOSBootMode(uint8_t value) {
    return writeBiosByte(offsetof(VX_BIOS_DATA, biosBootMode), value);
}

// Direct commands.
int32_t AdapterDataMfi::getalarmState(uint8_t* out) {
    uint8_t state = 0;
    int32_t status = sendDcmd(VX_DCMD_CTRL_ALARM_GET, &state);
    // A controller without an alarm is an answer and not an error: the state becomes 3, outside
    // the 0 to 2 the controller itself can report here, and the status becomes 0.
    if (status == VX_STAT_NOT_PRESENT) {
        *out = 3;
        return 0;
    }
    if (status == 0 && state <= 2) *out = state;
    return status;
}

// The alarm is switched by its own command at once, with no staging. The state is the index into
// the opcode table: 0 disables, 1 enables, 2 silences.
int32_t AdapterDataMfi::setalarmState(uint8_t state) {
    static const uint32_t opcodes[] = {VX_DCMD_CTRL_ALARM_DISABLE, VX_DCMD_CTRL_ALARM_ENABLE,
                                       VX_DCMD_CTRL_ALARM_SILENCE};
    // Has to stand before the table access, since the state is used as an index unchecked.
    if (state > 2) return -1;
    int32_t status = sendDcmd(opcodes[state], nullptr);
    // The alarm command has changed the controller already: the cache follows without a write.
    if (status == 0 && state <= 1 && ctrlProp) ctrlProp->alarmState = state;
    return status;
}

int32_t AdapterDataMfi::getKeyID(std::string* out, uint8_t selector) {
    char reply[256] = {};
    uint8_t mbox[12] = {0xFF, 0xFF, selector};
    int32_t status = sendDcmd(VX_DCMD_CTRL_LOCK_KEY_KEYID_GET, mbox, reply, 0);
    // strnlen bounds the scan, so an identifier that fills all 256 bytes without a terminator is
    // still taken whole. *out changes only on success.
    if (status == 0) out->assign(reply, strnlen(reply, sizeof(reply)));
    return status;
}

int32_t AdapterDataMfi::setKeyID(const std::string& keyId) {
    char record[256] = {};
    // Exactly 256 characters are accepted and then leave no terminating NUL in the record, which
    // getKeyID allows for. Shorter ones are padded by the zeroed array.
    if (keyId.size() > sizeof(record)) return -1;
    std::memcpy(record, keyId.data(), keyId.size());
    uint8_t mbox[12] = {0xFF, 0xFF};
    return sendDcmd(VX_DCMD_CTRL_LOCK_KEY_KEYID_SET, mbox, record, 0);
}

// Goes to the controller on each call and takes the first byte of the reply; neither the BIOS
// record nor its dirty flag is involved.
int32_t AdapterDataMfi::getBiosStatusByte(uint8_t* out) {
    uint8_t reply[64] = {};
    int32_t status = sendDcmd(VX_DCMD_CTRL_BIOS_010C0700, reply);
    if (status == 0) *out = reply[0];
    return status;
}

// The basic report shows the same byte as the PCI slot number.
int32_t AdapterDataMfi::getPciSlotNumber(uint8_t* out) { return getBiosStatusByte(out); }

int32_t AdapterDataMfi::setfactoryDefaults() { return sendDcmd(VX_DCMD_CTRL_FACTORY_DEFAULTS, nullptr); }

int32_t AdapterDataMfi::flushCache() {
    const uint8_t mbox[12] = {3};
    return sendDcmd(VX_DCMD_CTRL_CACHE_FLUSH, mbox, nullptr, 0);
}

int32_t AdapterDataMfi::clearEventLog() { return sendDcmd(VX_DCMD_CTRL_EVENT_CLEAR, nullptr); }

// Hands out a pointer to a record this object owns: the caller must not free it, and it ends with
// the object. Reading into a local first keeps the last good values when the command fails.
int32_t AdapterDataMfi::getEventLogInfo(const VX_EVT_LOG_INFO** out) {
    VX_EVT_LOG_INFO fresh;
    std::memset(&fresh, 0, sizeof(fresh));
    int32_t status = sendDcmd(VX_DCMD_CTRL_EVENT_GET_INFO, &fresh);
    if (status != 0) return status;
    // Updated in place: pointers handed out earlier stay valid and see the new values.
    if (!evtLogInfo) evtLogInfo.reset(new VX_EVT_LOG_INFO);
    *evtLogInfo = fresh;
    *out = evtLogInfo.get();
    return 0;
}

int32_t AdapterDataMfi::getEventLogInfo(uint8_t* buffer) {
    const VX_EVT_LOG_INFO* info = nullptr;
    int32_t status = getEventLogInfo(&info);
    // A null buffer is allowed and merely refreshes the stored record. Otherwise the buffer needs
    // room for a whole VX_EVT_LOG_INFO.
    if (status == 0 && buffer != nullptr) std::memcpy(buffer, info, sizeof(*info));
    return status;
}

// Builds its parameters directly, since its mailbox is made of 32-bit words and sendDcmd takes
// bytes. It keeps the same rule of -1 without a controller.
int32_t AdapterDataMfi::getEventCnt(uint32_t* count, uint32_t word0, uint32_t word1) {
    DcmdMbox box(word0, word1, 0);
    DcmdMfiDpParams params(VX_DCMD_CTRL_EVENT_COUNT, box, count);
    return getController() ? getController()->execute(params) : -1;
}

int32_t AdapterDataMfi::getEventList(uint32_t word0, uint8_t* buffer, uint32_t size, uint32_t word1) {
    DcmdMbox box(word0, word1, 0);
    DcmdMfiDpParams params(VX_DCMD_CTRL_EVENT_GET, box, buffer, size);
    return getController() ? getController()->execute(params) : -1;
}

// Gives a copy of the cached record. The output is zeroed first, so after a failure it holds zeros
// and not the caller's old data.
int32_t AdapterDataMfi::readOemInfo(VX_OEM_INFO* out) {
    std::memset(out, 0, sizeof(*out));
    int32_t status = lazyFetch(oemInfo, VX_DCMD_CTRL_OEM_INFO_GET);
    if (status == 0) *out = *oemInfo;
    return status;
}

int32_t AdapterDataMfi::getOem(uint32_t* out) {
    VX_OEM_INFO oem;
    int32_t status = readOemInfo(&oem);
    if (status == 0) *out = oem.oemId;
    return status;
}

int32_t AdapterDataMfi::getPersonality(uint8_t* buffer) { return sendDcmd(VX_DCMD_CTRL_PERSONALITY_GET, buffer); }

// Read afresh on each call, unlike the manufacturing defaults that getMFCdata caches.
int32_t AdapterDataMfi::readMfcMfg(VX_MFC_MFG* out) {
    std::memset(out, 0, sizeof(*out));
    return sendDcmd(VX_DCMD_CTRL_MFC_MFG_GET, out);
}

int32_t AdapterDataMfi::readMfcMfg2(uint8_t (&out)[32]) {
    std::memset(out, 0, sizeof(out));
    return sendDcmd(VX_DCMD_CTRL_MFC_MFG_2_GET, out);
}

int32_t AdapterDataMfi::getCurrentConfigSSCSize(uint64_t* out) {
    *out = 0;
    // Sized to the 872 bytes requested below and zeroed by the trailing parentheses. The wanted
    // 64-bit value sits at offset 16.
    std::unique_ptr<uint8_t[]> header(new uint8_t[872]());
    // An unreadable controller info selects the extended form, because isSupportVxArrayExt answers
    // 1 in that case.
    uint8_t mbox[12] = {static_cast<uint8_t>(isSupportVxArrayExt() ? 2 : 0)};
    int32_t status = sendDcmd(VX_DCMD_CFG_READ, mbox, header.get(), 872);
    if (status == 0) std::memcpy(out, header.get() + 16, sizeof(*out));
    return status;
}

// Either output may be null when the caller does not want it. The backup size comes from offset 0
// of the reply and the bad-block count from offset 8; neither is written when the command fails.
int32_t AdapterDataMfi::queryFlashInfo(uint64_t* badBlocks, uint64_t* backupSizeMB) {
    uint8_t reply[24] = {};
    const uint8_t mbox[12] = {1};
    int32_t status = sendDcmd(VX_DCMD_CTRL_FLASH_ERASE, mbox, reply, sizeof(reply));
    if (status != 0) return status;
    if (badBlocks != nullptr) std::memcpy(badBlocks, reply + 8, sizeof(*badBlocks));
    if (backupSizeMB != nullptr) std::memcpy(backupSizeMB, reply, sizeof(*backupSizeMB));
    debugLog(4, "AdapterDataMfi::queryFlashInfo block size %u", reply[16]);
    return 0;
}

// Schedules: the long form, or the 120-byte form (mailbox byte 0 = 1) with extended LD support.
int32_t AdapterDataMfi::readSchedule(uint32_t opcode, uint32_t longSize, std::unique_ptr<uint8_t[]>& record,
                                     uint32_t& size) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    // The form is settled from the controller info before anything is allocated, as buffer size,
    // mailbox byte and the later choice of time offsets all depend on it.
    bool shortForm = ctrlInfoBit(*ctrlInfo, kCtrlInfo_extendedLd);
    uint32_t length = shortForm ? kSchedShortSize : longSize;
    std::unique_ptr<uint8_t[]> fresh(new uint8_t[length]());
    uint8_t mbox[12] = {static_cast<uint8_t>(shortForm ? 1 : 0)};
    status = sendDcmd(opcode, mbox, fresh.get(), length);
    if (status != 0) return status;
    // Record and size change together and only after success, since the size is what identifies
    // the layout of the bytes.
    record = std::move(fresh);
    size = length;
    return 0;
}

// Keeps the first successful read, in contrast to getPrProperties, which asks anew each time.
int32_t AdapterDataMfi::getCcSchedProperties() {
    if (ccSchedProperties) return 0;
    return readSchedule(VX_DCMD_CTRL_CC_SCHED_GET_PROPERTIES, kCcLongSize, ccSchedProperties, ccSchedPropertiesSize);
}

int32_t AdapterDataMfi::getPrProperties() {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    // The old record is dropped before the new read, so if that fails prTimes answers false and
    // does not show outdated times. A failure of the controller info above leaves the old record
    // in place.
    prProperties.reset();
    prPropertiesSize = 0;
    return readSchedule(VX_DCMD_CTRL_PR_GET_PROPERTIES, kPrLongSize, prProperties, prPropertiesSize);
}

// Reads only what getCcSchedProperties has stored and does not fetch. False means no record, and
// the outputs are then not written.
bool AdapterDataMfi::ccSchedTimes(uint32_t* next, uint32_t* interval) const {
    if (!ccSchedProperties) return false;
    // The pair of words starts at 152 in the 168-byte form and at 104 in the 120-byte form, 16
    // bytes before the end in both.
    size_t at = ccSchedPropertiesSize == kCcLongSize ? 152 : 104;
    *next = u32At(ccSchedProperties.get(), at);
    *interval = u32At(ccSchedProperties.get(), at + 4);
    return true;
}

bool AdapterDataMfi::prTimes(uint32_t* next, uint32_t* interval) const {
    if (!prProperties) return false;
    // The long form differs from the consistency-check one: 196 of 208 bytes, so the interval at
    // 200 ends at 204. The short form shares the offset 104.
    size_t at = prPropertiesSize == kPrLongSize ? 196 : 104;
    *next = u32At(prProperties.get(), at);
    *interval = u32At(prProperties.get(), at + 4);
    return true;
}

int32_t AdapterDataMfi::getCcSchedMode(uint8_t* out) {
    int32_t status = getCcSchedProperties();
    if (status == 0) *out = ccSchedProperties[0];
    return status;
}

int32_t AdapterDataMfi::getCcSchedStartTime(struct tm* out) {
    int32_t status = getCcSchedProperties();
    if (status != 0) return status;
    uint32_t next = 0, interval = 0;
    // The result needs no check, as a status of 0 above means the record is present.
    ccSchedTimes(&next, &interval);
    fwTimeToLocal(next, out);
    return 0;
}

// Time helpers.
time_t AdapterDataMfi::y2kTime() {
    struct tm y2k;
    std::memset(&y2k, 0, sizeof(y2k));
    // tm_year counts from 1900 and tm_mon is left at 0, so this is midnight on 1 January 2000.
    // mktime takes it as local time, so the result depends on the process's time zone.
    y2k.tm_year = 100;
    y2k.tm_mday = 1;
    y2k.tm_isdst = 0;
    return mktime(&y2k);
}

// Converts the same local date once marked as daylight time and once as standard time; the
// distance between the two is the shift in seconds.
time_t AdapterDataMfi::getdstInSec() {
    struct tm y2k;
    std::memset(&y2k, 0, sizeof(y2k));
    y2k.tm_year = 100;
    y2k.tm_mday = 1;
    y2k.tm_isdst = 1;
    time_t withDst = mktime(&y2k);
    time_t without = y2kTime();
    // The absolute difference, because the daylight reading normally falls earlier: a one-hour
    // shift gives -3600 and is returned as 3600.
    return withDst > without ? withDst - without : without - withDst;
}

void AdapterDataMfi::fwTimeToLocal(uint32_t fwTime, struct tm* out) { fwclock::toTm(fwTime, out); }

// Before C++17 a static constexpr member needs this definition outside the class once its address
// or a reference to it is used.
constexpr int32_t AdapterDataMfi::kNotSupported;

// The helpers that the object's other source files use.
template int32_t AdapterDataMfi::lazyFetch(std::unique_ptr<VX_CTLR_PROP>&, uint32_t);
// The template bodies live in this file only, so another source file can link against just the
// instantiations made here. Using a helper there with a new record or field type needs a further
// line in this list.
template int32_t AdapterDataMfi::lazyFetch(std::unique_ptr<VX_SAS_MUX_INFO>&, uint32_t);
template int32_t AdapterDataMfi::lazyFetch(std::unique_ptr<VX_SAS_CONNECTORS>&, uint32_t);
template int32_t AdapterDataMfi::lazyFetch(std::unique_ptr<VX_SAS_PHY_CONNECTIONS>&, uint32_t);
template int32_t AdapterDataMfi::readInfoBit(uint16_t, uint8_t, uint8_t*);
template int32_t AdapterDataMfi::readInfoBit(uint16_t, uint8_t, uint32_t*);
template int32_t AdapterDataMfi::readInfoField(uint8_t VX_CTRL_INFO::*, uint8_t*);
template int32_t AdapterDataMfi::readInfoField(uint16_t VX_CTRL_INFO::*, uint16_t*);
