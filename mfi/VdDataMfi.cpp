// The VD data object: LD-info cache, staged property writes, field getters and setters, spans,
// capacity, drives and creation time.
#include "mfi/VdDataMfi.h"

#include <cstdio>
#include <cstring>

#include "access/Controller.h"
#include "access/QuarrixDp.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/MfiCommand.h"
#include "model/Adapter.h"
#include "model/Array.h"
#include "model/DiskGroup.h"
#include "model/PhysicalDevice.h"
#include "model/RaidLevelTable.h"
#include "model/RaidManager.h"
#include "model/Span.h"
#include "model/VirtualDisk.h"

// Both record pointers are set from the start, so the field getters answer from these values
// without a command until some call fetches the LD info and repoints them.
VdDataMfi::VdDataMfi(Controller* controller, VdIdMfi* id, uint8_t prl, uint8_t stripeSize, uint8_t currentCachePolicy,
                     uint8_t defaultCachePolicy, uint8_t encryptionType, uint8_t powerPolicy)
    : VdData(controller, id) {
    debugLog(3, "VdDataMfi::VdDataMfi created VD prl=%d defCachePolicy=%d", prl, defaultCachePolicy);
    setOwnRecord(prl, stripeSize, currentCachePolicy, defaultCachePolicy, encryptionType);
    // Must follow setOwnRecord, which clears the whole of ownProperties.
    ownProperties.powerPolicy = powerPolicy;
}

// The spans handed to addSpan belong to this object and are deleted with it, before the list that
// holds their pointers.
VdDataMfi::~VdDataMfi() {
    if (spanList != nullptr)
        for (uint16_t i = 0; i < spanList->getCount(); ++i) delete spanList->get(i);
    delete spanList;
}

// Fills the object's own records and makes them the current ones. Fields without an argument read
// as zero, for example state and spanDepth, until a fetched record takes over.
void VdDataMfi::setOwnRecord(uint8_t prl, uint8_t stripeSize, uint8_t currentCache, uint8_t defaultCache,
                             uint8_t encryption) {
    std::memset(&ownProperties, 0, sizeof(ownProperties));
    std::memset(&ownParameters, 0, sizeof(ownParameters));
    ownParameters.prl = prl;
    ownParameters.stripeSize = stripeSize;
    ownParameters.encryptionType = encryption;
    ownProperties.currentCachePolicy = currentCache;
    ownProperties.defaultCachePolicy = defaultCache;
    ldProperties = &ownProperties;
    ldParameters = &ownParameters;
}

// The cast gives null both for a missing id and for one of another type; the planned-target value
// then stands in. Commands put just the low byte of the result in their mailbox.
uint16_t VdDataMfi::targetId() const {
    const VdIdMfi* id = dynamic_cast<const VdIdMfi*>(getId());
    return id != nullptr ? id->getTargetId() : static_cast<uint16_t>(VdIdMfi::kPlannedTargetId);
}

// Falls back in the same way as targetId, with the value for no sequence number.
uint16_t VdDataMfi::seqNum() const {
    const VdIdMfi* id = dynamic_cast<const VdIdMfi*>(getId());
    return id != nullptr ? id->getSeqNum() : static_cast<uint16_t>(VdIdMfi::kNoSeqNum);
}

// ---- record cache ----

int32_t VdDataMfi::getVxLdInfo() {
    // With the foreign-configuration flag set, a record once fetched is kept. Without it each call
    // asks the controller again, so callers wanting the cached record test ldInfo first, and
    // direct callers get current values.
    if (ldInfo != nullptr && hasFrnCfgDrive) return 0;
    std::unique_ptr<VX_LD_INFO> info(new VX_LD_INFO);
    std::memset(info.get(), 0, sizeof(*info));
    debugLog(3, "VdDataMfi::getVxLdInfo targetId=%d", targetId());
    DcmdMbox mbox;
    mbox.b[0] = static_cast<uint8_t>(targetId());
    int32_t status = sendDcmd(getController(), VX_DCMD_LD_GET_INFO, mbox, info.get(), 0);
    // A record about another LD is no answer: it must never be written back as this one's.
    if (status == 0 && !hasFrnCfgDrive && info->properties.targetId != mbox.b[0]) {
        debugLog(2, "VdDataMfi::getVxLdInfo - the record names target %d", info->properties.targetId);
        status = kIncompleteReply;
    }
    // An ordinary failure returns before any pointer changes, so the previous record stays in use.
    // With the flag set, failure is tolerated: an all-zero LD info is installed, 0 is returned,
    // and the properties and parameters pointers stay where they were.
    if (status != 0 && !hasFrnCfgDrive) return status;
    // A failed command may have left part of a reply in the buffer.
    if (status != 0) std::memset(info.get(), 0, sizeof(*info));
    ldInfo = info.get();
    // Takes ownership without moving the record itself, so ldInfo stays valid. Earlier records are
    // kept too, because ldParameters may still point into one when the flag prevents it from being
    // repointed below.
    fetched.push_back(std::move(info));
    if (status == 0) {
        ldProperties = &ldInfo->properties;
        // With the flag set, the parameters already in place, such as those from setOwnRecord, win
        // over the fetched ones.
        if (!hasFrnCfgDrive) ldParameters = &ldInfo->params;
    }
    return 0;
}

// Without the flag this refetches even when properties are present, and so replaces values staged
// by a setter. The field getters therefore call it just for a null pointer, and beginUpdate calls
// it before anything is staged.
int32_t VdDataMfi::getVxLdProperties() {
    if (ldProperties != nullptr && hasFrnCfgDrive) return 0;
    int32_t status = getVxLdInfo();
    if (status != 0) return status;
    ldProperties = &ldInfo->properties;
    debugLog(3, "VdDataMfi::getVxLdProperties targetId=%d", targetId());
    return 0;
}

// Unlike getVxLdProperties, this accepts an LD info fetched earlier and sends a command just when
// there is none. Without the flag it also switches from the object's own parameters to the fetched
// ones.
int32_t VdDataMfi::getVxLdParameters() {
    if (ldParameters != nullptr && hasFrnCfgDrive) return 0;
    if (ldInfo == nullptr) {
        int32_t status = getVxLdInfo();
        if (status != 0) return status;
    }
    ldParameters = &ldInfo->params;
    debugLog(3, "VdDataMfi::getVxLdParameters targetId=%d", targetId());
    return 0;
}

// Gives a record that may be changed. The current LD info and the object's own copy are used in
// place; a record from elsewhere is copied first and ldProperties moved to the copy, so the source
// stays unchanged and the getters see the staged values. Null means that no properties are loaded.
VX_LD_PROPERTIES* VdDataMfi::writableProperties() {
    if (ldProperties == nullptr) return nullptr;
    if (ldInfo != nullptr && ldProperties == &ldInfo->properties) return &ldInfo->properties;
    if (ldProperties != &ownProperties) {
        ownProperties = *ldProperties;
        ldProperties = &ownProperties;
    }
    return &ownProperties;
}

// The same copy-before-write rule as writableProperties, for the parameters.
VX_LD_PARAMETERS* VdDataMfi::writableParameters() {
    if (ldParameters == nullptr) return nullptr;
    if (ldInfo != nullptr && ldParameters == &ldInfo->params) return &ldInfo->params;
    if (ldParameters != &ownParameters) {
        ownParameters = *ldParameters;
        ldParameters = &ownParameters;
    }
    return &ownParameters;
}

// Call this before the setters: it loads the properties they build on and keeps a copy for
// endUpdate to restore. Values staged earlier are lost from view when the fetch installs a new
// record.
int32_t VdDataMfi::beginUpdate() {
    int32_t status = getVxLdProperties();
    if (status == 0) stagedFrom = *ldProperties;
    return status;
}

// Sends the staged properties in one command, however many setters ran; with nothing staged it
// answers 0 and sends nothing. A preceding beginUpdate is needed, because a refused command puts
// stagedFrom back.
int32_t VdDataMfi::endUpdate() {
    if (updatePending != 1) return 0;
    // Cleared before sending, so a failed update is not sent again by the next endUpdate.
    updatePending = 0;
    if (ldProperties == nullptr) return -1;
    debugLog(3, "VdDataMfi::endUpdate targetId=%d", targetId());
    // The whole properties record goes out, not just the changed fields. Unchanged fields must
    // therefore hold current values, which is why beginUpdate loads the record first.
    int32_t status =
        sendDcmd(getController(), VX_DCMD_LD_SET_PROPERTIES, DcmdMbox(ldRef(), 0, 0), writableProperties(), 0);
    // The controller did not take the staged values: later getters answer what it holds.
    if (status != 0) *writableProperties() = stagedFrom;
    return status;
}

// Changes how later fetches behave: a failed one is tolerated, the record's target id is not
// compared, and properties or parameters already present are kept by their fetch methods.
int32_t VdDataMfi::markHasFrnCfgDrive() {
    hasFrnCfgDrive = 1;
    return 0;
}

// ---- field getters ----

int32_t VdDataMfi::getName(std::string* out) {
    // Between setName and endUpdate this returns the staged name, since a loaded record is not
    // refetched. The copy below ends at the first zero or at the end of the field, so a name
    // without a terminating zero is not read past its array.
    if (ldProperties == nullptr) {
        int32_t status = getVxLdProperties();
        if (status != 0) return status;
    }
    *out = std::string(ldProperties->name, strnlen(ldProperties->name, sizeof(ldProperties->name)));
    debugLog(4, "VdDataMfi::getName targetId=%d, name =%s", targetId(), out->c_str());
    return 0;
}

// One field of the properties or the parameters, fetched when the pointer is still null.
#define RAV_FIELD_GETTER(name, record, type, fetch, expr, level, format) \
    int32_t VdDataMfi::name(uint8_t* out) {                              \
        if (record == nullptr) {                                         \
            int32_t status = fetch();                                    \
            if (status != 0) return status;                              \
        }                                                                \
        const type& p = *record;                                         \
        *out = static_cast<uint8_t>(expr);                               \
        if (level) debugLog(level, format, targetId(), *out);            \
        return 0;                                                        \
    }
// expr reads the record through the name p. Properties getters see staged values, because the
// setters change the record that ldProperties points to.
#define RAV_PROPERTY_GETTER(name, expr, level, format) \
    RAV_FIELD_GETTER(name, ldProperties, VX_LD_PROPERTIES, getVxLdProperties, expr, level, format)
// expr may also derive a value. getPrl reports a stored 0x11 as 1, or as 0 when rlq is 1 and
// sscdType is 2, while getPrlR1E returns the stored 0x11 unchanged. Code that must tell the two
// apart has to ask both.
#define RAV_PARAMETER_GETTER(name, expr, level, format) \
    RAV_FIELD_GETTER(name, ldParameters, VX_LD_PARAMETERS, getVxLdParameters, expr, level, format)

// The flag getters shift one bit of ldFlags down and mask it: 0x14 has bits 2 and 4 set, so
// getNonShared and getScsiUnmapConfig both give 1. A level of 0, as for getNonShared, turns the
// log line off.
RAV_PROPERTY_GETTER(getDefaultCachePolicy, p.defaultCachePolicy, 4,
                    "VdDataMfi::getDefaultCachePolicy targetId=%d, defCache=%d")
RAV_PROPERTY_GETTER(getAccessPolicy, p.accessPolicy, 4, "VdDataMfi::getDefaultCachePolicy targetId=%d, accessPolicy=%d")
RAV_PROPERTY_GETTER(getDiskCachePolicy, p.diskCachePolicy, 4,
                    "VdDataMfi::getDefaultCachePolicy targetId=%d, diskCachePolicy=%d")
RAV_PROPERTY_GETTER(getCurrentCachePolicy, p.currentCachePolicy, 4,
                    "VdDataMfi::getDefaultCachePolicy targetId=%d, currentCachePolicy=%d")
RAV_PROPERTY_GETTER(getNoBgi, p.noBgi, 3, "VdDataMfi::getNoBgi targetId=%d noBGI=%d")
RAV_PROPERTY_GETTER(getScsiUnmapConfig, (p.ldFlags >> 4) & 1, 3, "VdDataMfi::getScsiUnmapConfig targetId=%d unmap=%d")
RAV_PROPERTY_GETTER(getNonShared, (p.ldFlags >> 2) & 1, 0, "VdDataMfi::getNonShared ID=%d nonShared=%d")
RAV_PROPERTY_GETTER(getPowerPolicy, p.powerPolicy, 3, "VdDataMfi::getPowerPolicy ID=%d powerPolicy=%d")
RAV_PROPERTY_GETTER(getCurrentPowerSavingsPolicy, p.currentPowerSavings, 3,
                    "VdDataMfi::getCurrentPowerSavingsPolicy ID=%d currentPowerSavings=%d")
RAV_PARAMETER_GETTER(getPrlR1E, p.prl, 4, "VdDataMfi::getPrlR1E targetId=%d, PRL=%d")
RAV_PARAMETER_GETTER(getPrl, p.prl == 0x11 ? (p.rlq == 1 && p.sscdType == 2 ? 0 : 1) : p.prl, 4,
                     "VdDataMfi::getPrl targetId=%d, PRL=%d")
RAV_PARAMETER_GETTER(getRlq, p.rlq, 4, "VdDataMfi::getPrl targetId=%d, RLQ=%d")
RAV_PARAMETER_GETTER(getSrl, p.srl, 4, "VdDataMfi::getSrl targetId=%d, SRL=%d")
RAV_PARAMETER_GETTER(getStripeSize, p.stripeSize, 4, "VdDataMfi::getStripeSize targetId=%d, stripeSize=%d")
RAV_PARAMETER_GETTER(getNumDrivesPerSpan, p.numDrivesPerSpan, 4,
                     "VdDataMfi::getNumDrivesPerSpan targetId=%d, numdrvsPerspan=%d")
RAV_PARAMETER_GETTER(getSpanDepth, p.spanDepth, 4, "VdDataMfi::getSpanDepth targetId=%d, spanDepth=%d")
RAV_PARAMETER_GETTER(getState, p.state, 4, "VdDataMfi::getState targetId=%d, state=%d")
RAV_PARAMETER_GETTER(getConsistentState, p.isConsistent, 4, "VdDataMfi::getConsistentState targetId=%d, state=%d")
RAV_PARAMETER_GETTER(getEncryptionType, p.encryptionType, 4,
                     "VdDataMfi::getEncryptionType targetId=%d, encryptionType=%d")
RAV_PARAMETER_GETTER(getBadBlockStatus, p.badBlockStatus, 4,
                     "VdDataMfi::getBadBlockStatus targetId=%d, badBlockStatus=%d")
RAV_PARAMETER_GETTER(getDsblPIInfo, p.piEnabled, 3, "VdDataMfi::getDsblPIInfo ID=%d dsblPI=%d")
RAV_PARAMETER_GETTER(getCurrentAccessPolicy, p.accessState, 3,
                     "VdDataMfi::getCurrentAccessPolicy ID=%d currAccessPolicy=%d")
RAV_PARAMETER_GETTER(getAccessPolicyStatus, p.accessPolicyStatus, 3,
                     "VdDataMfi::getAccessPolicyStatus ID=%d accessPolicy=%d")
RAV_PARAMETER_GETTER(getPowerSavingsOptions, p.powerSavingsOptions, 3,
                     "VdDataMfi::getPowerSavingsOptions ID=%d powerSaveOptions=%d ")
RAV_PARAMETER_GETTER(getSSCDType, p.sscdType, 3, "VdDataMfi::getSSCDType ID=%d nSSCDType=%d ")

#undef RAV_PROPERTY_GETTER
#undef RAV_PARAMETER_GETTER
#undef RAV_FIELD_GETTER

int32_t VdDataMfi::getCachebypassType(uint8_t* size, uint8_t* mode) {
    // One byte holds both values: size in bits 2 to 4, mode in bits 5 to 7. For 0x4C the size is 3
    // and the mode 2. The two lowest bits belong to neither.
    if (ldProperties == nullptr) {
        int32_t status = getVxLdProperties();
        if (status != 0) return status;
    }
    if (ldProperties == nullptr) return -1;
    *size = (ldProperties->cacheBypass >> 2) & 7;
    *mode = (ldProperties->cacheBypass >> 5) & 7;
    debugLog(3, "VdDataMfi::getCachebypassType ID=%d cbsize=%d cbmode=%d", targetId(), *size, *mode);
    return 0;
}

// Reads bit 3 of ldFlags. Unlike the generated getters it does not fetch: with no properties
// loaded it answers -1.
int32_t VdDataMfi::getEmulationType(uint8_t* out) {
    if (ldProperties == nullptr) return -1;
    *out = (ldProperties->ldFlags >> 3) & 1;
    debugLog(3, "VdDataMfi::getEmulationType ID=%d emulationType=%d", targetId(), *out);
    return 0;
}

// Bit 5 of ldFlags, under the same no-fetch rule as getEmulationType. Flags of 0x28 make both
// getters give 1.
int32_t VdDataMfi::getForceEmulation(uint8_t* out) {
    if (ldProperties == nullptr) return -1;
    *out = (ldProperties->ldFlags >> 5) & 1;
    debugLog(3, "VdDataMfi::getForceEmulation ID=%d forceEmulType=%d", targetId(), *out);
    return 0;
}

// Bool getters over the parameters: a failed fetch answers "no".
int32_t VdDataMfi::isVdSSCD() {
    uint8_t type = 0;
    if (getSSCDType(&type) != 0) return 0;
    debugLog(3, "VdDataMfi::isVdSSCD ID=%d isSSCD=%d", targetId(), type == 1 || type == 2);
    // Types 1 and 2 both count here; isSscdType2 singles out the second.
    return type == 1 || type == 2;
}

int32_t VdDataMfi::isSscdType2() {
    uint8_t type = 0;
    return getSSCDType(&type) == 0 && type == 2;
}

// Tests bit 2 of flashVd, so 0x04 answers 1 and 0x03 answers 0. As a failed fetch also gives 0,
// callers cannot tell it from a plain "no".
int32_t VdDataMfi::isVolumeEPD() {
    if (ldParameters == nullptr && getVxLdParameters() != 0) return 0;
    int32_t epd = (ldParameters->flashVd >> 2) & 1;
    debugLog(3, "VdDataMfi::isVolumeEPD ID=%d epd=%d", targetId(), epd);
    return epd;
}

int32_t VdDataMfi::isSSCDld() {
    // Looks at the fetched LD info rather than ldParameters, so parameters given to the
    // constructor do not count, and a command is sent if no LD info is held yet.
    if (ldInfo == nullptr && getVxLdInfo() != 0) return 0;
    return ldInfo->params.isSscd != 0;
}

// The size comes from the LD info, not from the object's own records, and may be as old as the
// last fetch. getDataSizeInBlocks instead computes a size from the spans.
int32_t VdDataMfi::getLdSizeInBlocks(uint64_t* out) {
    if (ldInfo == nullptr) {
        int32_t status = getVxLdInfo();
        if (status != 0) return status;
    }
    *out = ldInfo->size;
    return 0;
}

// Bit 2 of haFlags; 0 also when the LD info cannot be fetched.
int32_t VdDataMfi::getLdInfoFlagC() {
    if (ldInfo == nullptr && getVxLdInfo() != 0) return 0;
    return (ldInfo->haFlags >> 2) & 1;
}

// Bit 3 of haFlags, with the same answer on failure: haFlags of 0x08 gives 1 here and 0 in
// getLdInfoFlagC.
int32_t VdDataMfi::getLdInfoFlagD() {
    if (ldInfo == nullptr && getVxLdInfo() != 0) return 0;
    return (ldInfo->haFlags >> 3) & 1;
}

// ---- setters: stage in the properties until endUpdate ----

int32_t VdDataMfi::setName(const std::string& name) {
    if (ldProperties == nullptr) return -1;
    // The field holds 15 characters and the terminating zero.
    if (name.size() > kMaxNameLength) return -1;
    // Raised after both checks, so a refused name does not make endUpdate send anything.
    updatePending = 1;
    VX_LD_PROPERTIES* p = writableProperties();
    // Clearing the whole field first removes the tail of a longer old name and supplies the
    // terminating zero, which the copy below leaves out.
    std::memset(p->name, 0, sizeof(p->name));
    std::memcpy(p->name, name.data(), name.size());
    debugLog(3, "VdDataMfi::setName targetId=%d", targetId());
    return 0;
}

// A setter changes the record in memory and raises updatePending; the controller sees the value at
// endUpdate. With no properties loaded it answers -1, and as the flag is already raised, endUpdate
// answers -1 too if there are still none.
#define RAV_PROPERTY_SETTER(name, assign, log)      \
    int32_t VdDataMfi::name(uint8_t value) {        \
        updatePending = 1;                          \
        VX_LD_PROPERTIES* p = writableProperties(); \
        if (p == nullptr) return -1;                \
        assign;                                     \
        log;                                        \
        return 0;                                   \
    }
#define RAV_LOG_ID(text) debugLog(3, text, targetId())
#define RAV_LOG_VALUE(text) debugLog(3, text, targetId(), value)

// Replaces one bit and keeps the other seven. Just the lowest bit of value counts: withBit(0x10,
// 3, 1) gives 0x18, and a value of 2 would clear the bit.
static uint8_t withBit(uint8_t byte, unsigned bit, uint8_t value) {
    return static_cast<uint8_t>((byte & ~(1u << bit)) | ((value & 1u) << bit));
}

// The bit numbers of the ldFlags setters must match the getters': 2 non-shared, 3 emulation type,
// 4 unmap, 5 forced emulation. Several can be staged in turn, as each starts from the byte the
// previous one left.
RAV_PROPERTY_SETTER(setdefaultCachePolicy, p->defaultCachePolicy = value,
                    RAV_LOG_ID("VdDataMfi::setdefaultCachePolicy targetId=%d"))
RAV_PROPERTY_SETTER(setAccessPolicy, p->accessPolicy = value, RAV_LOG_ID("VdDataMfi::setAccessPolicy targetId=%d"))
RAV_PROPERTY_SETTER(setDiskCachePolicy, p->diskCachePolicy = value,
                    RAV_LOG_ID("VdDataMfi::setDiskCachePolicy targetId=%d"))
RAV_PROPERTY_SETTER(setCurrentCachePolicy, p->currentCachePolicy = value,
                    RAV_LOG_ID("VdDataMfi::setCurrentCachePolicy targetId=%d"))
RAV_PROPERTY_SETTER(setNoBgi, p->noBgi = value, RAV_LOG_ID("VdDataMfi::setNoBgi targetId=%d"))
RAV_PROPERTY_SETTER(setNonShared, p->ldFlags = withBit(p->ldFlags, 2, value),
                    RAV_LOG_VALUE("VdDataMfi::setNonShared ID=%d nonSharedVD=%d"))
RAV_PROPERTY_SETTER(setEmulationType, p->ldFlags = withBit(p->ldFlags, 3, value),
                    RAV_LOG_VALUE("VdDataMfi::setEmulationType ID=%d emulationTypeVal=%d"))
RAV_PROPERTY_SETTER(setScsiUnmap, p->ldFlags = withBit(p->ldFlags, 4, value),
                    RAV_LOG_VALUE("VdDataMfi::setScsiUnmap ID=%d UnmapType=%d"))
RAV_PROPERTY_SETTER(setForceEmulation, p->ldFlags = withBit(p->ldFlags, 5, value),
                    RAV_LOG_VALUE("VdDataMfi::setForceEmulation ID=%d emulationTypeVal=%d"))
RAV_PROPERTY_SETTER(setPowerPolicy, p->powerPolicy = value,
                    RAV_LOG_VALUE("VdDataMfi::setPowerPolicy ID=%d powerPolicy=%d"))

#undef RAV_PROPERTY_SETTER
#undef RAV_LOG_ID
#undef RAV_LOG_VALUE

int32_t VdDataMfi::setCachebypass(uint8_t size, uint8_t mode) {
    updatePending = 1;
    VX_LD_PROPERTIES* p = writableProperties();
    if (p == nullptr) return -1;
    // Inverse of getCachebypassType: size 3 and mode 2 on a zero byte give 0x0C | 0x40 = 0x4C. The
    // two low bits are kept, and the masks stop a value above 7 from spilling into its neighbour.
    p->cacheBypass = static_cast<uint8_t>((p->cacheBypass & 0x03) | ((size & 7) << 2) | ((mode & 7) << 5));
    return 0;
}

int32_t VdDataMfi::setDsblPIInfo(uint8_t value) {
    updatePending = 1;
    if (ldProperties == nullptr || ldParameters == nullptr) return -1;
    writableParameters()->piEnabled = value;
    debugLog(3, "VdDataMfi::setDsblPIInfo ID=%d dsblPI=%d", targetId(), value);
    return 0;
}

// ---- spans and capacity ----

int32_t VdDataMfi::addSpan(Span* span) {
    // The list is created with the first span, so a null list means that none was added. Ownership
    // of the span passes to this object, and the order of the calls sets the span indexes.
    if (spanList == nullptr) spanList = new ArrayList<Span*>(4);
    spanList->add(span);
    return 0;
}

// Hands out the list itself, not a copy. It and its spans remain this object's and must not be
// deleted by the caller.
int32_t VdDataMfi::getSpanList(ArrayList<Span*>** out) {
    if (spanList == nullptr) return -1;
    *out = spanList;
    return 0;
}

// The first span added decides the VD's start; later spans are not compared.
int32_t VdDataMfi::getStartBlock(uint64_t* out) {
    if (spanList == nullptr || spanList->getCount() == 0) return -1;
    return spanList->get(0)->getStartBlock(out);
}

int32_t VdDataMfi::getSpanNumBlocks(uint64_t* out, uint8_t index) {
    if (spanList == nullptr || index >= spanList->getCount()) return -1;
    return spanList->get(index)->getNumBlocks(out);
}

namespace {

// Drives of a span's array; 0 when it cannot be had.
uint16_t arrayDriveCount(ArrayList<Span*>* spans, uint16_t index) {
    // Goes from the span to its array and on to the array's drive list. A failure at any step
    // gives 0, which callers take as "unknown" and not as an empty array.
    if (spans == nullptr || index >= spans->getCount()) return 0;
    Array* array = nullptr;
    ArrayList<PhysicalDevice*>* drives = nullptr;
    if (spans->get(index)->getArray(&array) != 0 || array == nullptr) return 0;
    if (array->getPdList(&drives) != 0 || drives == nullptr) return 0;
    return drives->getCount();
}

}  // namespace

// Adds up the data capacity of the spans. out is written after the last span, so it keeps its old
// value on every failure.
int32_t VdDataMfi::getDataSizeInBlocks(uint64_t* out) {
    uint8_t n8 = 0, spans = 0, level = 0, stored = 0;
    int32_t status = getNumDrivesPerSpan(&n8);
    if (status == 0) status = getSpanDepth(&spans);
    if (status == 0) status = getPrl(&level);
    // Both forms of the level are needed: getPrl picks the capacity rule, while the stored value
    // decides whether the array's drives are counted.
    if (status == 0) status = getPrlR1E(&stored);
    if (status != 0) return status;
    const RaidRule rule = RaidLevelTable::rule(level, RaidLevelTable::kConfigured);
    // Widened from 8 bits because the count taken from an array has 16.
    uint32_t n = n8;
    uint64_t total = 0;
    for (uint16_t i = 0; i < spans; ++i) {
        uint64_t blocks = 0, data = 0;
        // A span that is not in the list or cannot be read goes into the rule with 0 blocks
        // instead of ending the sum.
        if (getSpanNumBlocks(&blocks, static_cast<uint8_t>(i)) != 0) blocks = 0;
        // For these mirrors the array's real drive count replaces the one in the parameters. If it
        // cannot be had, n keeps its value.
        if (rule.isMirror() && RaidLevelTable::countsArrayDrives(stored)) {
            uint16_t drives = arrayDriveCount(spanList, i);
            if (drives != 0) n = drives;
        }
        if (!rule.capacity(blocks, n, &data)) return -1;
        total += data;
    }
    *out = total;
    return 0;
}

// Works with the drive count from the parameters alone and does not look at the arrays. Both
// outputs are zeroed once the level is known and then grow span by span, so after a failure they
// may hold partial sums and the status must be checked first.
int32_t VdDataMfi::getDataAndParitySize(uint64_t* data, uint64_t* parity) {
    uint8_t n = 0, spans = 0, level = 0;
    int32_t status = getNumDrivesPerSpan(&n);
    if (status == 0) status = getSpanDepth(&spans);
    if (status == 0) status = getPrl(&level);
    if (status != 0) return status;
    const RaidRule rule = RaidLevelTable::rule(level, RaidLevelTable::kConfigured);
    *data = 0;
    *parity = 0;
    // Too few drives for the parity is refused even without spans.
    if (rule.takes() && rule.dataDrives(n) < 0) return -1;
    for (uint16_t i = 0; i < spans; ++i) {
        uint64_t blocks = 0, spanData = 0, spanParity = 0;
        if (getSpanNumBlocks(&blocks, static_cast<uint8_t>(i)) != 0) blocks = 0;
        if (!rule.capacity(blocks, n, &spanData) || !rule.redundancy(blocks, n, &spanParity)) return -1;
        *data += spanData;
        *parity += spanParity;
    }
    return 0;
}

// ---- the VD's drives ----

int32_t VdDataMfi::getModel(RaidManager** rm, Adapter** adapter) {
    *rm = RaidManager::getInstance(getController());
    if (*rm == nullptr) return -1;
    // A null adapter argument means that the caller wants just the manager, as getDrives does.
    if (adapter == nullptr) return 0;
    *adapter = nullptr;
    // The pointer was cleared beforehand, so an answer of 0 that delivers no adapter is refused as
    // well.
    if ((*rm)->getAdapter(adapter) != 0 || *adapter == nullptr) return -1;
    return 0;
}

// Fills the caller's list with the drives of this VD, looked up by the low byte of the target id.
// The callers here drop the list after use and do not delete the drives in it.
int32_t VdDataMfi::getDrives(ArrayList<PhysicalDevice*>* list) {
    RaidManager* rm = nullptr;
    if (getModel(&rm, nullptr) != 0) return -1;
    return rm->getPdListInLd(list, static_cast<uint8_t>(targetId()));
}

int32_t VdDataMfi::getBlockSizeOfVd(uint16_t* out) {
    ArrayList<PhysicalDevice*> drives(32);
    // The status is not looked at: an empty list gives size 0 with the answer 0. Callers must read
    // 0 as "no present drive found".
    getDrives(&drives);
    uint16_t size = 0;
    for (uint16_t i = 0; i < drives.getCount(); ++i) {
        uint8_t missing = 1;
        // A drive whose presence cannot be read is skipped like a missing one. The first present
        // drive decides for the whole VD, and a failed size read on it ends the search with that
        // error.
        if (drives.get(i)->isPdMissing(&missing) != 0 || missing) continue;
        int32_t status = drives.get(i)->getBlockSize(&size);
        if (status != 0) return status;
        break;
    }
    *out = size;
    debugLog(3, "VdDataMfi::getBlockSizeOfVd ID=%d blocksizeOfVd=%ld ", targetId(), static_cast<long>(size));
    return 0;
}

// Stops at the first present drive reporting a non-zero emulated block size and returns that
// value, not just 0 or 1. Drives that cannot be read are passed over, so 0 may also mean that none
// answered.
int32_t VdDataMfi::isVdEmulated(uint16_t* out) {
    ArrayList<PhysicalDevice*> drives(32);
    int32_t status = getDrives(&drives);
    if (status != 0) return status;
    *out = 0;
    for (uint16_t i = 0; i < drives.getCount() && *out == 0; ++i) {
        uint8_t missing = 1;
        uint16_t emulated = 0;
        if (drives.get(i)->isPdMissing(&missing) != 0 || missing) continue;
        if (drives.get(i)->getEmulatedBlockSize(&emulated) == 0) *out = emulated;
    }
    debugLog(3, "VdDataMfi::isVdEmulated ID=%d Vdemulated=%d ", targetId(), *out);
    return 0;
}

// Counts whatever getDrives lists, without the isPdMissing test of the two methods above.
int32_t VdDataMfi::getNumberOfDrives(uint8_t* out) {
    ArrayList<PhysicalDevice*> drives(32);
    int32_t status = getDrives(&drives);
    if (status != 0) return status;
    *out = static_cast<uint8_t>(drives.getCount());
    debugLog(3, "VdDataMfi::getNumberOfDrives ID=%d noOfDrives=%d", targetId(), *out);
    return 0;
}

// One drive of another type, or one that cannot be read, makes the answer 0. An empty drive list
// gives 1, since no drive contradicts it.
int32_t VdDataMfi::areAllPdsPhyType2() {
    if (getVxLdParameters() != 0) return 0;
    ArrayList<PhysicalDevice*> drives(32);
    if (getDrives(&drives) != 0) return 0;
    for (uint16_t i = 0; i < drives.getCount(); ++i) {
        uint8_t type = 0;
        if (drives.get(i)->getPhyDeviceType(&type) != 0 || type != 2) return 0;
    }
    return 1;
}

// ---- report helpers ----

int32_t VdDataMfi::isSchedCcOn(uint8_t* out) {
    RaidManager* rm = nullptr;
    Adapter* adapter = nullptr;
    if (getModel(&rm, &adapter) != 0) return -1;
    uint8_t mode = 0;
    int32_t status = adapter->getCcSchedMode(&mode);
    // out is written on success alone; any non-zero schedule mode counts as on.
    if (status == 0) *out = mode != 0;
    return status;
}

// Gives "RW" for state 2, "R" for state 1 and "-" for other states or for a VD without caching.
// The state is asked for just when caching is on, and text already holds "-" should that read
// fail.
int32_t VdDataMfi::getCacheDetails(uint8_t id, std::string* text) {
    RaidManager* rm = nullptr;
    if (getModel(&rm, nullptr) != 0) return -1;
    uint8_t caching = 0;
    int32_t status = rm->getSSDCachingStatus(id, &caching);
    if (status != 0) return status;
    *text = "-";
    if (caching) {
        uint8_t state = 0;
        status = rm->getTiervaneState(&state);
        if (status != 0) return status;
        *text = state == 2 ? "RW" : state == 1 ? "R" : "-";
    }
    debugLog(4, "VdDataMfi::getCacheDetails SSDCachingStatus=%s", text->c_str());
    return 0;
}

// Numbers the disk groups in list order, leaving out one that holds an EPD volume. If no VD has
// the id, out is not written although the answer is 0, so the caller must set it beforehand.
int32_t VdDataMfi::getDgIndex(uint8_t id, uint32_t* out) {
    RaidManager* rm = nullptr;
    if (getModel(&rm, nullptr) != 0) return -1;
    ArrayList<DiskGroup*>* groups = nullptr;
    int32_t status = rm->getDiskGroupList(&groups);
    if (status != 0) return status;
    // Signed because an EPD volume in the first group takes it to -1 before the loop's ++dg brings
    // it back to 0.
    int32_t dg = 0;
    for (uint16_t g = 0; groups != nullptr && g < groups->getCount(); ++g, ++dg) {
        ArrayList<Array*>* arrays = nullptr;
        status = groups->get(g)->getArrayList(&arrays);
        if (status != 0) return status;
        for (uint16_t a = 0; arrays != nullptr && a < arrays->getCount(); ++a) {
            if (arrays->get(a) == nullptr) return -1;
            ArrayList<VirtualDisk*>* vds = nullptr;
            status = arrays->get(a)->getVdList(&vds);
            if (status != 0) return status;
            for (uint16_t v = 0; vds != nullptr && v < vds->getCount(); ++v) {
                VirtualDisk* vd = vds->get(v);
                if (vd->isVolumeEPD()) {
                    // Cancels the coming ++dg: with an EPD volume in the second of three groups,
                    // the first is 0 and the third is 1.
                    --dg;
                    break;
                }
                const VdId* vid = dynamic_cast<const VdId*>(vd->getId());
                if (vid != nullptr && vid->getTargetId() == id) {
                    *out = static_cast<uint32_t>(dg);
                    break;
                }
            }
        }
    }
    debugLog(4, "VdDataMfi::getDgIndex targetId=%d, dgNum =%d", id, static_cast<int>(*out));
    return 0;
}

int32_t VdDataMfi::getRAIDLvl(std::string* level) {
    uint8_t prl = 0, spans = 0;
    int32_t status = getPrl(&prl);
    if (status == 0) status = getSpanDepth(&spans);
    if (status != 0) return status;
    RaidManager* rm = nullptr;
    Adapter* adapter = nullptr;
    uint8_t r1eAsR10 = 0;
    // If the adapter cannot be had, the flag stays 0 and a single-span mirror is named "1".
    if (getModel(&rm, &adapter) == 0) adapter->isTreatR1EAsR10(&r1eAsR10);
    // Two or more spans double the name: level 5 becomes "50". A level not listed leaves the text
    // as the caller passed it, here and below.
    if (spans >= 2) {
        if (prl == 0) *level = "00";
        if (prl == 1) *level = "10";
        if (prl == 5) *level = "50";
        if (prl == 6) *level = "60";
        return 0;
    }
    if (prl == 0) *level = "0";
    if (prl == 5) *level = "5";
    if (prl == 6) *level = "6";
    // With the adapter's flag set, a single span over four drives is "10" and over two drives "1".
    // An unknown drive count is 0 and also gives "1". A stored 0x11 can get here too, because
    // getPrl reports it as 1.
    if (prl == 1) *level = r1eAsR10 && arrayDriveCount(spanList, 0) > 2 ? "10" : "1";
    return 0;
}

// ---- reads with their own command ----

int32_t VdDataMfi::getVdProgress(uint8_t* record) {
    // The reply goes straight into the caller's buffer. Its size is not checked here, so record
    // must have room for the whole reply.
    DcmdMbox mbox;
    mbox.b[0] = static_cast<uint8_t>(targetId());
    return sendDcmd(getController(), VX_DCMD_LD_GET_PROGRESS, mbox, record, 0);
}

int32_t VdDataMfi::getSscdTargetIdsList(std::vector<uint8_t>* out) {
    debugLog(3, "VdDataMfi::getSscdTargetIdsList targetId=%d", targetId());
    DcmdMbox mbox;
    mbox.b[0] = static_cast<uint8_t>(targetId());
    // The list is read in two steps: these 16 bytes are fetched for the count at offset 4, which
    // then sizes the buffer for the second call.
    std::vector<uint8_t> head(16, 0);
    int32_t status = sendDcmd(getController(), VX_DCMD_LD_SSCD_TARGET_IDS_GET, mbox, head.data(), 0);
    if (status != 0) return status;
    uint32_t count = 0;
    std::memcpy(&count, head.data() + 4, sizeof(count));
    if (count == 0) {
        *out = head;
        return 0;
    }
    // Each associated VD is one 16-byte unit of the reply; more than every LD is refused.
    if (count > kMaxLds) return -1;
    // A count of 3 asks for 48 bytes. The limit above also keeps the product from overflowing. out
    // is replaced after the second command succeeds, so a failure leaves the caller's list alone.
    std::vector<uint8_t> list(count * 16, 0);
    status = sendDcmd(getController(), VX_DCMD_LD_SSCD_TARGET_IDS_GET, mbox, list.data(),
                      static_cast<uint32_t>(list.size()));
    if (status != 0) return status;
    *out = std::move(list);
    return 0;
}

// ---- creation time ----

int32_t VdDataMfi::convertSecondsToDate(uint32_t seconds, std::tm* out) {
    // Counts from midnight on 1 January 2000. For 100000 seconds: 1 day and 13600 left, so hour 3,
    // minute 46, second 40 on 2 January 2000. Weekday and day of the year are not worked out and
    // stay 0.
    uint32_t days = seconds / 86400;
    uint32_t rest = seconds - days * 86400;
    std::memset(out, 0, sizeof(*out));
    out->tm_hour = static_cast<int>(rest / 3600);
    rest -= static_cast<uint32_t>(out->tm_hour) * 3600;
    out->tm_min = static_cast<int>(rest / 60);
    out->tm_sec = static_cast<int>(rest % 60);
    auto leap = [](uint32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    uint32_t year = 2000;
    while (days > 364) {
        // Day 365, counted from 0, is 31 December of a leap year. Without this stop, subtracting
        // 366 would wrap the unsigned count. From 2000, 365 days stay in that year, while 366 give
        // 1 January 2001.
        if (days == 365 && leap(year)) break;
        days -= leap(year) ? 366 : 365;
        ++year;
    }
    static const uint8_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    // Stops at December, which takes whatever days are left. Day 59 of 2000 leaves 28 after
    // January, below February's 29, so it is 29 February; in 2001 the same day is 1 March.
    for (; month < 11; ++month) {
        uint32_t length = lengths[month] + (month == 1 && leap(year) ? 1 : 0);
        if (days < length) break;
        days -= length;
    }
    // std::tm counts years from 1900 and months from 0, but days of the month from 1.
    out->tm_year = static_cast<int>(year) - 1900;
    out->tm_mon = month;
    out->tm_mday = static_cast<int>(days) + 1;
    return 0;
}

int32_t VdDataMfi::getVdCreatedDateTime(std::string* date, std::string* time) {
    // Called without testing ldInfo, so the record is read anew unless the foreign-configuration
    // flag keeps an old one.
    int32_t status = getVxLdInfo();
    if (status != 0) return status;
    const uint8_t* b = ldInfo->naaId + 8;
    // Bytes 8 to 11 of naaId hold the seconds, highest byte first: 00 01 86 A0 is 100000. The
    // first byte is widened before its shift, as 0x80 or more shifted by 24 would not fit a signed
    // int.
    uint32_t seconds = (static_cast<uint32_t>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    if (b[0] == 0xFF) {
        *date = "N/A";
        *time = "N/A";
        return 0;
    }
    // Zero counts as no creation time and leaves both texts untouched. The empty record installed
    // after a tolerated fetch failure ends here as well.
    if (seconds == 0) return -1;
    std::tm t;
    convertSecondsToDate(seconds, &t);
    char d[40], h[40];
    // Hours 0 and 12 both show as 12, and hour 13 as 1; AM or PM is chosen from the 24-hour value.
    // The 100000 seconds above read "02-01-2000" and "03:46:40 AM".
    int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    std::snprintf(d, sizeof(d), "%02d-%02d-%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
    std::snprintf(h, sizeof(h), "%02d:%02d:%02d %2s", hour12, t.tm_min, t.tm_sec, t.tm_hour > 11 ? "PM" : "AM");
    *date = d;
    *time = h;
    debugLog(3, "VdDataMfi::getVdCreatedDateTime ID=%d date=%s time=%s", targetId(), d, h);
    return 0;
}
