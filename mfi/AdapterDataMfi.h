// The controller data of a RAID-family controller: cached firmware records, property accessors
// with a staged write-back, direct controller commands and the battery logic.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "firmware/Battery.h"
#include "firmware/CtrlInfo.h"
#include "firmware/CtrlProps.h"
#include "firmware/SasConfig.h"
#include "model/AdapterData.h"

// A firmware-component list (active, backup or pending image): the reply's entries.
struct FlashCompList {
    uint32_t count = 0;
    std::unique_ptr<VX_IMAGE_COMPONENT[]> entries;
};

// One result of the controller self-diagnostic.
struct CtrlDiagResult {
    uint8_t type;  // 0 DMA, 1 XOR, 2 DISK, 3 Memory, 4 NVRAM, 5 LINK
    std::string name;
    bool passed;
};

// One tested phy of the loop-back diagnostic.
struct PhyLoopBackResult {
    uint32_t phy;
    uint8_t linkRate;
    uint32_t invalidDword, disparityErrors, lossDwordSync, phyResetProblem;
};

// Owner: the Adapter element. Each record is fetched at most once per object (the allowed
// operations, event-log info, component lists and patrol-read properties at every use); a
// failed fetch caches nothing. Statuses: 0, the command's status, or -1 where stated.
class AdapterDataMfi : public AdapterData {
public:
    AdapterDataMfi(Controller* controller, RaidElementId* id);
    ~AdapterDataMfi() override;

    // Record fetchers; the record accessors give null while a record is not cached.
    int32_t getCtlrInfo();
    int32_t getVxCtlrProp();
    int32_t getBIOSData();
    int32_t getMFCdata();
    int32_t getBatteryInfo();
    int32_t getBatteryCapacityInfo();
    int32_t getBatteryDesignInfo();
    int32_t getBBUProperties();
    int32_t getConfigAllowedOps();
    int32_t getFlashCompInfo();
    const VX_CTRL_INFO* ctrlInfoRecord() const { return ctrlInfo.get(); }
    const VX_CTLR_PROP* ctrlPropRecord() const { return ctrlProp.get(); }
    const VX_CTLR_PROP_EXT* ctrlPropExtRecord() const { return ctrlPropExt.get(); }
    const VX_BIOS_DATA* biosRecord() const { return biosData.get(); }
    const VX_MFC_DEFAULTS* mfcRecord() const { return mfcDefaults.get(); }
    const VX_BBU_STATUS* bbuStatusRecord() const { return bbuStatus.get(); }
    const VX_BBU_PROPERTIES* bbuPropertiesRecord() const { return bbuProperties.get(); }
    const VX_CONFIG_ALLOWED_OPS& allowedConfigOpsRecord() const { return allowedConfigOps; }
    const FlashCompList& activeImages() const { return activeImageComps; }
    const FlashCompList& backupImages() const { return backupImageComps; }
    const FlashCompList& pendingImages() const { return pendingImageComps; }
    uint32_t getPendingImageCompCount() const { return pendingImageCompCount; }
    bool ctrlInfoBitSet(uint16_t byte, uint8_t mask) const;

    // Controller properties: caching, staged changes and their write-back.
    int32_t getRebuildRate(uint8_t* out) override;
    int32_t getseqNum(uint16_t* out) override;
    int32_t getpredFailPollInterval(uint16_t* out) override;
    int32_t getintThrottleCount(uint16_t* out) override;
    int32_t getintThrottleTimeUs(uint16_t* out) override;
    int32_t getpatrolReadRate(uint8_t* out) override;
    int32_t getbgiRate(uint8_t* out) override;
    int32_t getccRate(uint8_t* out) override;
    int32_t getreconRate(uint8_t* out) override;
    int32_t getcacheFlushInterval(uint8_t* out) override;
    int32_t getspinupDriveCount(uint8_t* out) override;
    int32_t getspinupDelay(uint8_t* out) override;
    int32_t getclusterState(uint8_t* out) override;
    int32_t getcoercionMode(uint8_t* out) override;
    int32_t getautoRbldState(uint8_t* out) override;
    int32_t getBatteryWarningState(uint8_t* out) override;
    int32_t getEccBucketSize(uint8_t* out) override;
    int32_t getEccBucketLeakRate(uint16_t* out) override;
    int32_t getEccBucketCount(uint16_t* out) override;
    int32_t getAbortCCOnError(uint8_t* out) override;
    int32_t getautoDetectBackPlaneState(uint8_t* out) override;
    int32_t getCopyBackState(uint32_t* out) override;
    int32_t getJBODState(uint32_t* out) override;
    int32_t isJBODSupported(uint32_t* out) override;
    int32_t isSecurityOnJBODSupported(uint32_t* out) override;
    int32_t isSupportAllowedOpsforDrvRemoval(uint32_t* out) override;
    int32_t getCacheBypassState(uint32_t* out) override;
    int32_t getSMARTCopyBackState(uint32_t* out) override;
    int32_t getSSDSMARTCopyBackState(uint32_t* out) override;
    int32_t getEnableSpinDnUnconfState(uint32_t* out) override;
    int32_t getDisableSpinDnHSState(uint32_t* out) override;
    int32_t getSpinDownTime(uint16_t* out) override;
    int32_t getLoadBalanceState(uint32_t* out) override;
    int32_t getUseFDEOnlyEncrypt(uint32_t* out) override;
    int32_t isPowerSavingsSupported(uint8_t* out) override;
    int32_t getNCQState(uint32_t* out) override;
    int32_t getMaintPDFailHistState(uint8_t* out) override;
    int32_t getSSDPatrolReadState(uint8_t* out) override;
    int32_t getRevertibleHotSparesState(uint16_t* out) override;
    int32_t getAutoEnhancedImportState(uint32_t* out) override;
    int32_t getPrCorrectUncfgdAreas(uint32_t* out) override;
    int32_t getRestoreHotSpareOnInsertState(uint8_t* out) override;
    int32_t getOnlineCtrlResetState(uint8_t* out) override;
    int32_t getSesMultiPathCfg(uint8_t* out) override;
    int32_t getBootWithPinnedCacheState(uint8_t* out) override;
    int32_t getImmediateIO(uint8_t* out) override;
    int32_t getDriveActivityLED(uint8_t* out) override;
    int32_t getFlushWriteVerify(uint8_t* out) override;
    int32_t isLargeIOSupported(uint32_t* out) override;
    int32_t getLargeIOSupport(uint8_t* out) override;
    int32_t getExposeEnclDevicesState(uint8_t* out) override;
    int32_t getPreventPIImport(uint8_t* out) override;
    int32_t getPreventEnablePI(uint8_t* out) override;
    int32_t getfailPdOnSmartError(uint8_t* out) override;
    int32_t getUseGlobalSparesForEmergency(uint8_t* out) override;
    int32_t getUseUnconfGoodForEmergency(uint8_t* out) override;
    int32_t getUseEmergencySparesForSMARTer(uint8_t* out) override;
    int32_t isBlockSSDWriteCacheChange(uint8_t* out) override;
    int32_t getForceSGPIO(uint8_t* out) override;
    int32_t getmemUnCorrectableErrorCount(uint16_t* out) override;
    int32_t getCtrlPropFlag3(uint8_t* out) override;
    // Per-drive security keys and securing every drive are not settings of this controller
    // record: the getters only fetch the record, the setters answer kNotSupported.
    int32_t getSecurityKeyPerPD(uint8_t* out) override;
    int32_t getSecureAllPDs(uint8_t* out) override;
    int32_t setSecurityKeyPerPD(uint8_t value) override;
    int32_t setSecureAllPDs(uint8_t value) override;

    int32_t setRebuildRate(uint8_t* value) override;
    int32_t setseqNum(uint16_t* value) override;
    int32_t setpredFailPollInterval(uint16_t* value) override;
    int32_t setintThrottleCount(uint16_t* value) override;
    int32_t setintThrottleTimeUs(uint16_t* value) override;
    int32_t setpatrolReadRate(uint8_t* value) override;
    int32_t setbgiRate(uint8_t* value) override;
    int32_t setccRate(uint8_t* value) override;
    int32_t setreconRate(uint8_t* value) override;
    int32_t setcacheFlushInterval(uint8_t* value) override;
    int32_t setspinupDriveCount(uint8_t* value) override;
    int32_t setspinupDelay(uint8_t* value) override;
    int32_t setclusterState(uint8_t value) override;
    int32_t setcoercionMode(uint8_t* value) override;
    int32_t setautoRbldState(uint8_t* value) override;
    int32_t setBatteryWarningState(uint8_t value) override;
    int32_t setEccBucketSize(uint8_t value) override;
    int32_t setEccBucketLeakRate(uint16_t value) override;
    int32_t setAbortCCOnError(uint8_t value) override;
    int32_t setautoDetectBackPlaneState(uint8_t* value) override;
    int32_t setCopyBackState(uint32_t* value) override;
    int32_t setJBODState(uint32_t* value) override;
    int32_t setFlushWriteVerify(uint8_t value) override;
    int32_t setCacheBypassState(uint32_t* value) override;
    int32_t setSMARTCopyBackState(uint32_t* value) override;
    int32_t setSSDSMARTCopyBackState(uint32_t* value) override;
    int32_t setEnableSpinDnUnconfState(uint32_t value) override;
    int32_t setDisableSpinDnHSState(uint32_t value) override;
    int32_t setSpinDownTime(uint16_t value) override;
    int32_t setLoadBalanceState(uint32_t* value) override;
    int32_t setUseFDEOnlyEncrypt(uint32_t* value) override;
    int32_t setNCQState(uint32_t value) override;
    int32_t setConfigAutoBalance(uint32_t value) override;
    int32_t setMaintPDFailHistState(uint8_t* value) override;
    int32_t setSSDPatrolReadState(uint8_t value) override;
    int32_t setAutoEnhancedImportState(uint32_t value) override;
    int32_t setPrCorrectUncfgdAreas(uint32_t* value) override;
    int32_t setRestoreHotSpareOnInsertState(uint8_t value) override;
    int32_t setOnlineCtrlResetState(uint8_t value) override;
    int32_t setSesMultiPathCfg(uint8_t value) override;
    int32_t setBootWithPinnedCacheState(uint8_t value) override;
    int32_t setImmediateIO(uint8_t value) override;
    int32_t setDriveActivityLED(uint8_t value) override;
    int32_t setLargeIOSupport(uint8_t value) override;
    int32_t setExposeEnclDevicesState(uint8_t* value) override;
    int32_t setPreventPIImport(uint8_t* value) override;
    int32_t setPreventEnablePI(uint8_t* value) override;
    int32_t setfailPdOnSmartError(uint8_t* value) override;
    int32_t setUseGlobalSparesForEmergency(uint8_t* value) override;
    int32_t setUseUnconfGoodForEmergency(uint8_t* value) override;
    int32_t setUseEmergencySparesForSMARTer(uint8_t* value) override;
    int32_t setForceSGPIO(uint8_t* value) override;
    int32_t setCtrlPropFlag3(uint8_t value) override;

    int32_t beginCtlrPropUpdate() override { return getVxCtlrProp(); }
    // A failed write drops the cached record, so later reads fetch what the controller holds.
    int32_t endCtlrPropUpdate() override;
    int32_t endCtlrPropExtUpdate() override;
    int32_t beginBIOSDataUpdate() override { return getBIOSData(); }
    int32_t endBIOSDataUpdate() override;
    int32_t getPredFailDAInterval(uint16_t* out) override;
    int32_t setPredFailDAInterval(uint16_t value) override;

    // BIOS settings.
    int32_t getbiosSOEStatus(uint8_t* out) override;
    int32_t getbiosHCOEStatus(uint8_t* out) override;
    int32_t getbiosHSMStatus(uint8_t* out) override;
    int32_t setbiosStatus(uint8_t value) override;
    int32_t setbiosABS(uint8_t value) override;
    int32_t setbiosDeviceExposure(uint8_t value) override;
    int32_t setBIOSBootMode(uint8_t value) override;

    // Direct commands: nothing cached but the event-log info.
    int32_t getalarmState(uint8_t* out) override;
    int32_t setalarmState(uint8_t state) override;
    int32_t getKeyID(std::string* out, uint8_t selector) override;
    int32_t setKeyID(const std::string& keyId) override;
    int32_t getBiosStatusByte(uint8_t* out) override;
    int32_t getPciSlotNumber(uint8_t* out);
    int32_t setfactoryDefaults() override;
    int32_t flushCache() override;
    int32_t clearEventLog() override;
    // The record stays owned by the object and valid for its life; a failed re-read keeps the
    // values of the last successful one.
    int32_t getEventLogInfo(const VX_EVT_LOG_INFO** out);
    // Copies the 20-byte record into the caller's buffer.
    int32_t getEventLogInfo(uint8_t* buffer) override;
    int32_t getEventCnt(uint32_t* count, uint32_t word0, uint32_t word1) override;
    int32_t getEventList(uint32_t word0, uint8_t* buffer, uint32_t size, uint32_t word1) override;
    int32_t getOem(uint32_t* out) override;
    int32_t readOemInfo(VX_OEM_INFO* out);
    int32_t getPersonality(uint8_t* buffer) override;
    int32_t readMfcMfg(VX_MFC_MFG* out);
    int32_t readMfcMfg2(uint8_t (&out)[32]);
    int32_t getCurrentConfigSSCSize(uint64_t* out) override;
    // The flash information query (mailbox byte 0 = 1): it never erases. The erase form is not
    // reachable from this object.
    int32_t queryFlashInfo(uint64_t* badBlocks, uint64_t* backupSizeMB);

    // Capability and limit queries.
    int32_t isSupportVxArrayExt() override;
    int32_t readVxArrayExt(uint8_t* out) override;
    int32_t isSupportExtLDAllowedOps() override;
    int32_t getMaxHANodes(uint8_t* out) override;
    int32_t getCurrentSSCSize(uint16_t* out) override;
    int32_t isBatteryHWPresent() override;
    // The cached controller info copied into the caller's 2464-byte buffer.
    int32_t getControllerInfo(uint8_t* buffer) override;
    int32_t isCtrlSelkoVastaRaid(uint8_t* out) override;
    int32_t isEnhancedRaid1Esupported(uint8_t* out) override;
    int32_t isSupportEmulatedDrives(uint8_t* out) override;
    int32_t isForceEmulationSupported(uint8_t* out) override;
    int32_t isCbsupported(uint8_t* out) override;
    int32_t getScsiUnmap(uint8_t* out) override;
    int32_t getDefaultWrPolicy(uint8_t* out) override;
    int32_t getDefaultRdPolicy(uint8_t* out) override;
    int32_t getDefaultWriteCacheBadBBU(uint8_t* out) override;
    int32_t getDefaultStrpSz(uint8_t* out) override;
    int32_t isTreatR1EAsR10(uint8_t* out) override;

    // Schedules: consistency check and patrol read, short forms with extended LD support.
    int32_t getCcSchedMode(uint8_t* out) override;
    int32_t getCcSchedStartTime(struct tm* out) override;
    int32_t getPrProperties();
    // Next start and interval of the cached schedule records (seconds since 2000 and seconds).
    bool ccSchedTimes(uint32_t* next, uint32_t* interval) const;
    bool prTimes(uint32_t* next, uint32_t* interval) const;

    // Battery and backup module.
    int32_t getBatteryState(uint8_t* out) override;
    int32_t getBatteryTemperature(uint8_t* out) override;
    int32_t getBatteryTemperatureStatus(uint8_t* out) override;
    int32_t getBatteryType(uint8_t* out) override;
    int32_t getBatterySubType(uint8_t* out) override;
    int32_t isBBUTransparentLearnSet(uint8_t* out) override;
    int32_t getBatteryDesignInfoTransparentLearnsSupport(uint8_t* out) override;
    int32_t isI2cErrorsDetected(uint8_t* out) override;
    int32_t getBatteryFullCapacity(uint16_t* out) override;
    int32_t getBatteryRemainingCapacity(uint16_t* out) override;
    int32_t getBattRelativeStateOfCharge(uint16_t* out) override;
    int32_t getBattAvgTimeToEmpty(uint16_t* out) override;
    int32_t getBatteryDeviceName(const char** out) override;
    int32_t getBatteryAutoLearnMode(uint8_t* out) override;
    int32_t getBatteryAutoLearnPeriod(uint32_t* out) override;
    int32_t getBatteryNextLearnTime(uint32_t* out) override;
    int32_t setBatteryAutoLearnMode(uint8_t* mode) override;
    int32_t getWritePolicyChngReason(uint8_t* out) override;
    int32_t getBbuStatus(uint8_t* out) override;  // a fresh 64-byte record into the caller's buffer
    int32_t isBBUPresent(uint8_t* out) override;
    int32_t getBatteryInfoFlag(uint8_t* out) override;
    int32_t getBbuFwStatus(uint32_t* out) override;
    int32_t getBbuOverallStatus(uint8_t* out) override;

    // The sections of the controller reports: each appends its members to the caller's object
    // in a fixed order and returns 0 or the status of the first fetch that fails (the members
    // added before it stay).
    int32_t getShowBasic(json::Object& section) override;
    int32_t getShowVersion(json::Object& section) override;
    int32_t getShowBus(json::Object& section) override;
    int32_t getShowPendingImages(json::Object& section) override;
    int32_t getShowStatus(json::Object& section) override;
    int32_t getShowSupportedAdpOperations(json::Object& section) override;
    int32_t getShowSupportedPDOperations(json::Object& section) override;
    int32_t getSecureEKMSDetails(json::Object& section) override;
    int32_t getShowSupportedVDOperations(json::Object& section) override;
    int32_t getShowHwConfig(json::Object& section) override;
    int32_t getShowPolicies(json::Object& section) override;
    int32_t getShowBoot(json::Object& section) override;
    int32_t getShowClusterInfo(json::Object& section) override;
    int32_t getShowDefaults(json::Object& section) override;
    int32_t getShowCapabilities(json::Object& section) override;
    int32_t getShowNextSchdTask(json::Object& section) override;
    int32_t getSecureBootDetails(json::Object& section) override;
    // The first block of the controller summary, the bus rows last.
    int32_t getBasicCtrlInfo(json::Object& section) override;
    // "Active Firmware", "Backup Firmware" and "Pending Firmware", one member per component.
    int32_t getDualImagesInfo(json::Object& images) override;

    // BIOS settings, boot device and version texts.
    int32_t getbiosStatus(uint8_t* out) override;
    int32_t getbiosBEStatus(uint8_t* out) override;
    int32_t setbiosBEStatus(uint8_t value) override;
    int32_t setbiosSOEStatus(uint8_t value) override;
    int32_t setbiosHCOEStatus(uint8_t value) override;
    int32_t setbiosHSMStatus(uint8_t value) override;
    int32_t getbiosABS(uint8_t* out) override;
    int32_t getbiosDeviceExposure(uint8_t* out) override;
    int32_t setBootVd(VirtualDisk* vd) override;
    int32_t setBootVd(PhysicalDevice* pd) override;
    int32_t unsetBootVd() override;
    int32_t getBootPdDevId(uint16_t* out) override;
    int32_t getFwVersion(std::string* out) override;
    int32_t getBIOSVersion(std::string* out) override;
    int32_t getBootBlkVersion(std::string* out) override;
    int32_t getPackageVersion(std::string* out) override;
    int32_t getProductName(std::string* out) override;
    int32_t getMaxConfigurableSSCSize(uint16_t* out) override;

    // Patrol read and the consistency-check schedule, acting at once.
    int32_t startPr() override;
    int32_t stopPr() override;
    int32_t suspendPr() override;
    int32_t resumePr() override;
    int32_t setPrMode(uint8_t mode) override;
    int32_t getPrMode() override;
    int32_t setSSDPrStatus(uint8_t value) override;
    int32_t getSSDPrStatus(uint8_t* out) override;
    int32_t setPrExecDelay(uint32_t seconds) override;
    int32_t getPrExecDelay() override;
    int32_t getPrState() override;
    int32_t getPrNumIteration() override;
    int32_t getPrConcurrentPd() override;
    int32_t getPrNumPdComplete() override;
    int32_t getMaxConcurrentPD(uint8_t* out) override;
    int32_t setMaxConcurrentPD(uint8_t count) override;
    int32_t getPRSchedExcludedLdList(ArrayList<uint16_t>* list) override;
    int32_t setPRSchedExcludedLdList(ArrayList<uint16_t>* list) override;
    int32_t setPrStartTime(struct tm* time) override;
    int32_t ccSchedSupported() override;
    int32_t setCcSchedMode(uint8_t mode, ArrayList<uint16_t>* list, struct tm* start, int64_t interval) override;
    int32_t setCcScStartTime(struct tm* time) override;
    int32_t setCcScExecDelay(uint32_t seconds) override;
    int32_t getCcSchedExecDelay(uint32_t* out) override;
    int32_t getCcSchedState(uint8_t* out) override;
    int32_t getCcSchedNumIteration(uint32_t* out) override;
    int32_t getCcSchedNumLdDone(uint8_t* out) override;
    int32_t getCcSchedExcludedLdList(ArrayList<uint16_t>* list) override;
    // The 16-byte status records, into the caller's buffer.
    int32_t getPrStatus(uint8_t (&buffer)[16]);
    int32_t getCcScStatus(uint8_t (&buffer)[16]);
    // 1 when no record is held, else the write's status.
    int32_t setPrProperties();
    int32_t setCcScProperties();
    // Longest excluded lists the full forms hold.
    static constexpr uint16_t kPrExcludedMax = 64;
    static constexpr uint16_t kCcExcludedMax = 74;

    // Capabilities, limits and default policies.
    int32_t isAllowHDDSSDMix(uint8_t* out) override;
    int32_t isAllowSSDMixInLd(uint8_t* out) override;
    int32_t isGen2Card(uint8_t* out) override;
    int32_t isAllowMixInLd(uint8_t* out) override;
    int32_t isSRL03Supported(uint8_t* out) override;
    int32_t isPRL11Supported(uint8_t* out) override;
    int32_t isSlicingSupportedWithSpanning(uint8_t* out) override;
    int32_t isDskCachePlChnglb(uint8_t* out) override;
    int32_t getDefaultCachePolicy(uint8_t* out) override;
    int32_t getDiskCertificationPolicy(uint8_t* out) override;
    int32_t getMinStrpSz(uint8_t* out) override;
    int32_t getMaxStrpSz(uint8_t* out) override;
    int32_t getDefaultDiskCachePolicy(uint8_t* out) override;
    int32_t getSupportedRaidLevels(ArrayList<uint8_t>** out) override;
    int32_t isMultiSpanRaidLevel(uint8_t level) override;
    int32_t getMinPdPerSpan(uint8_t* out, uint8_t level) override;
    int32_t getMaxPdPerSpan(uint8_t* out, uint8_t level) override;
    int32_t getMinSpanCount(uint8_t* out, uint8_t level) override;
    int32_t getMaxSpanCount(uint8_t* out, uint8_t level) override;
    int32_t getValidStrpSzLst(ArrayList<uint8_t>** out) override;
    int32_t getValidWrPolicyLst(ArrayList<uint8_t>** out) override;
    int32_t getValidRdPolicyLst(ArrayList<uint8_t>** out) override;
    int32_t getValidCachePolicy(ArrayList<uint8_t>** out) override;
    int32_t getMaxAllowedVd(uint8_t* out) override;
    int32_t moreThan8Phys(uint8_t* out) override;
    int32_t moreThan16Phys(uint8_t* out) override;
    int32_t adpShutDown(uint8_t value) override;
    int32_t adpRestart(uint8_t value) override;
    int32_t isClearConfigAllowed(uint8_t* out) override;
    int32_t isAddConfigAllowed(uint8_t* out) override;
    int32_t isAlarmPresent(uint8_t* out) override;
    int32_t isNewFrnCfgAPISupported(uint8_t* out) override;
    int32_t isEnclEnumSupported(uint8_t* out) override;
    int32_t isExpanderPresent(uint8_t* out) override;
    int32_t doesControllerSupportPortNumInSmp(uint8_t* out) override;

    // Mux modes, connectors, phys, lanes and configuration pages.
    int32_t getMuxInfo();
    int32_t getConnectors();
    int32_t getAllPhyConnections();
    int32_t getMuxCount(uint8_t* out) override;
    int32_t getMuxMode(uint8_t* mode, uint8_t index) override;
    int32_t setMuxMode(uint8_t mode, uint8_t index) override;
    int32_t beginMuxModeUpdate() override { return getMuxInfo(); }
    int32_t endMuxModeUpdate() override;
    int32_t getConnectorCount(uint8_t* out) override;
    int32_t getConnectorLocation(uint8_t index, uint8_t* out) override;
    int32_t getConnectorName(uint8_t index, std::string* out) override;
    int32_t getConnectorsValue(uint8_t* buffer) override;
    int32_t doesAppNeedToBeUpdated(uint8_t* needed, uint16_t* first, uint16_t* second) override;
    int32_t doesFwNeedToBeUpdated(uint8_t* needed, uint16_t* first, uint16_t* second) override;
    int32_t getPhyCount(uint32_t* out) override;
    int32_t getPhyConnection(uint8_t* entry, uint8_t phy) override;
    int32_t getSASAddress(uint8_t phy, uint64_t* out) override;
    int32_t getSASPortNumber(uint8_t phy, uint32_t* out) override;
    int32_t getSASPortNumberValid(uint8_t phy, uint32_t* out) override;
    int32_t getConnectorIndex(uint8_t phy, uint8_t* out) override;
    int32_t getLinkSpeed(uint8_t phy, uint32_t* out) override;
    int32_t setLinkSpeed(uint8_t phy, uint8_t speed) override;
    int32_t isPhyDisable(uint8_t phy, uint8_t* out) override;
    int32_t getAllLaneConnectionInfo(uint8_t* buffer) override;
    int32_t getLaneConnectionInfo(uint8_t* entry, uint8_t lane) override;
    int32_t getConfigPageInfo(uint8_t phy, uint8_t* buffer) override;
    int32_t getConfigPageInfoMPI2(uint8_t phy, uint8_t* buffer) override;
    int32_t getConfigPageHeader(uint8_t pageType, uint8_t extPageType, uint8_t pageNumber, uint32_t pageAddress,
                                uint8_t (&header)[4]);
    int32_t getConfigPageGeneric(uint8_t pageType, uint8_t extPageType, uint8_t pageNumber, uint32_t pageAddress,
                                 uint8_t stored, std::vector<uint8_t>* page) override;
    int32_t readManufacturingPage(uint8_t pageType, uint8_t pageNumber, uint32_t pageAddress, uint8_t stored,
                                  std::vector<uint8_t>* page) override;
    int32_t writeManufacturingPage(uint8_t pageType, uint8_t extPageType, uint8_t pageNumber, uint32_t pageAddress,
                                   uint8_t stored, const uint8_t* page, uint32_t length) override;
    int32_t getProfileInfo(uint8_t* buffer, uint16_t length) override;
    int32_t doesFWSupportAllowedOpValdation(uint8_t* out) override;
    int32_t isEnclPartnerDevIdSupported(uint8_t* out) override;
    int32_t getMaxLdPerArray(uint8_t* out) override;
    int32_t getPartitionsInDDF(uint8_t* out) override;
    int32_t getddfSize(uint16_t* out) override;
    // Table capacities of the mux, connector, phy and lane records.
    static constexpr uint8_t kMaxMuxes = 4;
    static constexpr uint8_t kMaxConnectors = 8;
    static constexpr uint32_t kMaxPhys = 24;
    static constexpr uint32_t kMaxLanes = 24;

    // Drive-security lock keys and the EKM switch. Key buffers are cleared after each command.
    int32_t createLockKey(const std::string& key, const std::string& passPhrase, const std::string& keyId,
                          uint8_t mode) override;
    int32_t createLockKeyUseEKMS(uint8_t mode) override;
    int32_t rekeyLock(const std::string& key) override;
    int32_t RekeyLockKeyinEKMS() override;
    int32_t lockKeyFromEscrow(const std::string& key) override;
    int32_t verifyLockKey(const std::string& key, uint8_t value) override;
    int32_t destroyLockKey() override;
    int32_t getSuggestedSecurityKey(std::string* out) override;
    int32_t getlockKeyBinding(uint8_t* out) override;
    int32_t getbiosEKMStatus(uint8_t* out) override;
    int32_t isLockKeyAssigned(uint8_t* out) override;
    int32_t isLockKeyFailed(uint8_t* out) override;
    int32_t isSecurityEnabled(uint8_t* out) override;
    int32_t isSanitizeSupported(uint32_t* out) override;
    int32_t isOCEwithNoDriveAdditionSupported(uint8_t* out) override;
    int32_t isEKMSupported(uint8_t* out) override;
    int32_t isBBMSupported(uint8_t* out) override;
    int32_t isPowerStateSupported(uint8_t* out) override;
    int32_t isSpinUprequiredForCfg(uint8_t* out) override;
    int32_t isSSCSupported(uint8_t* out) override;
    int32_t isSnapshotSupported(uint8_t* out) override;
    int32_t getSnapshotState(uint32_t* out) override;
    int32_t isAutoSnapshotSupported(uint8_t* out) override;
    int32_t setAutoSnapshotSupport(uint8_t value) override;
    int32_t isAutoDeleteLastSnapshotSupported(uint8_t* out) override;
    int32_t setAutoDeleteLastSnapshotSupport(uint8_t value) override;
    int32_t getDefaultSnapshotSpace(uint8_t* out) override;
    int32_t getDefaultViewSpace(uint8_t* out) override;
    int32_t getAutoSnapshotSpace(uint8_t* out) override;
    int32_t setDefaultSnapshotSpace(uint8_t value) override;
    // Refused (-1) unless the value leaves property byte 36 as it is.
    int32_t setDefaultViewSpace(uint8_t value) override;
    int32_t setAutoSnapshotSpace(uint8_t value) override;
    int32_t isPassPhraseError(uint8_t* out) override;
    int32_t islockKeyRebootRequired(uint8_t* out) override;
    int32_t getPreservedCacheVDBits(uint8_t* buffer) override;
    int32_t getPreservedCacheVDBitsExt(uint8_t* buffer) override;
    int32_t clearPreservedCacheData(uint8_t targetId) override;
    int32_t isDiskActivityUsedForLocate(uint8_t* out) override;
    int32_t setUseDiskActivityForLocate(uint8_t value) override;

    // Event capture, drive performance monitoring, feature flags, power-save and performance.
    int32_t startAEC(uint32_t argument) override;
    int32_t stopAEC() override;
    int32_t disableAEC() override;
    int32_t setAECCaptureMode(uint8_t mode) override;
    int32_t filterAECMask(uint32_t mask, uint32_t argument) override;
    int32_t clearAECMask(uint32_t mask, uint32_t argument) override;
    int32_t getAEC(uint8_t* buffer, uint32_t selector, uint32_t* out) override;
    int32_t showAECSettings(uint8_t* buffer) override;
    int32_t getDPMCfg(uint8_t* state, uint8_t* config) override;
    int32_t setDPMState(uint8_t state, uint8_t type) override;
    int32_t isMemoryPresent(uint8_t* out) override;
    int32_t isBreakMirrorSupported(uint8_t* out) override;
    int32_t isDeqLogSupported(uint32_t* out) override;
    int32_t isPDTempSupported(uint8_t* out) override;
    int32_t isEstimatedLifeSupported(uint8_t* out) override;
    int32_t getSupportPSMaxWithCache(uint8_t* out) override;
    int32_t isUnmapVDSupported(uint8_t* out) override;
    int32_t isPsSupportedOnVDs(uint8_t* out) override;
    int32_t isEmulatedDrivesSupported(uint8_t* out) override;
    int32_t isCpldSupported(uint8_t* out) override;
    int32_t isDiscardcacheSupported(uint8_t* out) override;
    int32_t isSuspendResumeBGOpsSupported(uint8_t* out) override;
    int32_t isSupportEmergencySpares(uint8_t* out) override;
    int32_t isPISupported(uint8_t* out) override;
    int32_t isfailPdOnSmartErrorSupported(uint8_t* out) override;
    int32_t isAutoBalanceSupported(uint8_t* out) override;
    int32_t isSetLinkSpeedSupported(uint8_t* out) override;
    int32_t isupgradableCPLD(uint32_t* out) override;
    int32_t getProfileMgmtSupport(uint8_t* out) override;
    int32_t istempSensorCtrlSpt(uint8_t* present, uint8_t* temperature) override;
    int32_t istempSensorRocSpt(uint8_t* present, uint8_t* temperature) override;
    int32_t isJoinMirrorSupported(uint8_t* out) override;
    int32_t is512EmulMFCSupported(uint8_t* out) override;
    int32_t getPerfMode(uint8_t* out) override;
    int32_t setPerfMode(uint8_t value) override;
    int32_t getPerfTunerValue(uint8_t index, uint8_t* value1, uint8_t* value2) override;
    int32_t setPerfTunerValue(uint8_t index, uint8_t value1, uint8_t value2) override;
    int32_t getConfigAutoBalance(uint32_t* out) override;
    int32_t getDefaultLDPSPolicy(uint8_t* out) override;
    int32_t getDisableLDPSInterval(uint8_t* out) override;
    int32_t getDisableLdPsTime(uint16_t* out) override;
    int32_t getSpinUpEncDrvCnt(uint8_t* out) override;
    int32_t getSpinUpEncDelay(uint8_t* out) override;
    int32_t setDefaultLDPSPolicy(uint8_t value) override;
    int32_t setDisableLDPSInterval(uint8_t value) override;
    int32_t setDisableLdPsTime(uint16_t value) override;
    int32_t setSpinUpEncDrvCnt(uint8_t value) override;
    int32_t setSpinUpEncDelay(uint8_t value) override;
    int32_t getCtrlManfactureSno(std::string* out, uint8_t selector) override;
    // SMP REPORT GENERAL to the expander: out gets the response's phy count whatever the status.
    int32_t GetExpanderNumPhy(uint32_t addressLow, uint32_t addressHigh, uint8_t* out) override;
    // The controller clock: u16 year, then month, day, hour, minute, second.
    int32_t getCtrlTime(uint8_t (&record)[8]);
    // The backup image's package version into a buffer of at least 33 bytes; unchanged without one.
    int32_t getBackupPackageVersion(char* buffer) override;

    // NVMe error list and repair, certificates, manufacturing and security pages.
    int32_t getNVMEErrorList(std::vector<uint8_t>* list) override;
    int32_t sendNVMeRepairRequest(uint16_t enclosureId, uint16_t slot, uint8_t operation) override;
    int32_t isPlatformSecSupported() override;
    int32_t setInvalidateSlot(const uint8_t* request) override;
    int32_t exportCSR(uint8_t* record) override;
    int32_t importCSR(const uint8_t* record) override;
    int32_t getMfgExtPage(uint8_t* buffer, uint8_t page, uint32_t length) override;
    int32_t getSecurityPage0(uint8_t slotGroup, uint8_t slot, uint32_t length, uint8_t* buffer) override;
    int32_t isCtrlInCertProvMode() override;
    int32_t isPredFailDATimeSupported() override;
    int32_t setParityReadCacheByPass(uint8_t value) override;
    int32_t getParityReadCacheByPass(uint8_t* out) override;
    int32_t isConnectorIndexSupported() override;
    // Longest page the extended-page request carries.
    static constexpr uint32_t kMaxExtPage = 65536;

    // Copyback, LD restriction, memory scrub, flash erase, SAS address and HA status.
    int32_t setAllCopyback(uint32_t* state) override;
    int32_t getMemScrubPatterns(std::vector<uint8_t>* list) override;
    int32_t setMemScrubPattern(uint32_t bit, uint8_t mode) override;
    // The erase form only with `erase` set; otherwise a query of the flash.
    // erase 1 erases the flash, 0 only asks; *counted (when given) is false when the erase was taken
    // but its reply did not carry the counts, which are then left as they were.
    int32_t adpFlashErase(uint64_t* badBlocks, uint8_t erase, uint64_t* flashSize, bool* counted) override;
    // A failed write leaves the address the controller holds in the cache.
    int32_t adpSetSASAdd(uint64_t address, uint8_t gen2) override;
    int32_t getLDSpanList(uint8_t* record, uint32_t size) override;
    int32_t getPeerIsPresent(uint32_t* out) override;
    int32_t getPeerIsIncompatible(uint32_t* out) override;
    int32_t isHwIncompatible(uint32_t* out) override;
    int32_t isFwVersionMismatch(uint32_t* out) override;
    int32_t isCtrlPropIncompatible(uint32_t* out) override;
    int32_t isExclusiveLDNotSupported(uint32_t* out) override;
    int32_t getDomainId(std::string* out) override;
    int32_t isSecurityKeyMismatch(uint32_t* out) override;
    int32_t isLDExtensionSupported() override;
    int32_t setLDRestriction(uint8_t restrict) override;
    int32_t getLDRestriction(uint8_t* out) override;
    // Largest memory-scrub pattern list read.
    static constexpr uint32_t kMaxScrubPatterns = 1024;

    // Self-diagnostics: the results as data, and as json rows.
    int32_t runDiag(uint32_t value, std::vector<CtrlDiagResult>* results);
    int32_t startDiag(uint32_t value, json::Array* results) override;
    int32_t adpBBUTest() override;
    // `passed` stays 1 unless a tested phy failed.
    int32_t runPhyLoopBack(uint8_t selector, std::vector<PhyLoopBackResult>* results, uint8_t* passed);
    int32_t startDiagPhyLoopBackTest(uint8_t selector, json::Array& rows, uint8_t* passed) override;
    static const char* diagTypeText(uint8_t type);
    static const char* GetSASPhyLinkSpeed(uint8_t code);

    // SSD-cache flags and associations, capability flags and counts.
    int32_t isSSDTiervaneEnabled(uint8_t* out) override;
    int32_t isSSCPolicyWB(uint8_t* out) override;
    int32_t isSSCWriteBackEnabled(uint8_t* out) override;
    int32_t isSSCSupportRaid5(uint8_t* out) override;
    int32_t isSSCSupportRaid1(uint8_t* out) override;
    int32_t isSSCSupportRaid1E(uint8_t* out) override;
    int32_t isManualSSCAssociation(uint8_t* out) override;
    int32_t getSscdTargetIds(std::vector<uint8_t>* record, uint8_t targetId) override;
    // The record's length is its first word, which must lie within `size`. Answers the whole
    // status (see the interface).
    int32_t setSscdTargetIds(const uint8_t* record, uint32_t size) override;
    int32_t getMaxConfigurablePDs(uint16_t* out) override;
    int32_t isSupportRealTimeScheduler() override;
    int32_t downgrade() override;
    int32_t isSupportRaid5(uint8_t* out) override;
    int32_t isSupportRaid6(uint8_t* out) override;
    int32_t isZephaneEnabled(uint8_t* out) override;
    int32_t getPortCount(uint8_t* out) override;
    int32_t getPdCount(uint16_t* out) override;
    int32_t getVdCount(uint16_t* out) override;
    // Longest association list read, in 16-byte units.
    static constexpr uint32_t kMaxSscdUnits = 4096;

    // Capability questions, capability flags and staged property fields.
    int32_t isCtrlASD() override;
    int32_t isCtrlInSafeModeBoot() override;
    int32_t isNCQSupported() override;
    int32_t isWCESupported() override;
    int32_t isSupportLimitMaxRateSATA() override;
    int32_t isSupportThermalPollInterval() override;
    int32_t isSupportNVCacheErase() override;
    int32_t isSupportExtendedSSCSize() override;
    int32_t isSupportDegradedMedia() override;
    int32_t isForeignImportSupported() override;
    int32_t isLDHideSupported() override;
    int32_t isHOQRebuildsupported() override;
    int32_t isDiskCachesupported() override;
    int32_t isSupportDisableSESMonitoring() override;
    int32_t isBackupImageSupported(uint8_t* out) override;
    int32_t isDualImageInfoSupported(uint8_t* out) override;
    int32_t isMaintenanceModeSupported(uint8_t* out) override;
    int32_t isCacheFlushWVSupported(uint8_t* out) override;
    int32_t getCtrlInfoBbu(uint8_t* out) override;
    int32_t getDisableSESMonitoring(uint8_t* out) override;
    int32_t setDisableSESMonitoring(uint8_t value) override;
    int32_t getLimitMaxRateSATA3G(uint8_t* out) override;
    int32_t setLimitMaxRateSATA3G(uint8_t value) override;
    int32_t getJbodWriteCache(uint8_t* out) override;
    int32_t setJbodWriteCache(uint8_t* value) override;
    int32_t getPDDgdDetectionType(uint8_t* out) override;
    int32_t setPDDgdDetectionType(uint8_t value) override;
    int32_t getPDDgdCorrectiveAction(uint8_t* out) override;
    int32_t setPDDgdCorrectiveAction(uint8_t value) override;
    int32_t getPDDgdErrorThreshold(uint8_t* out) override;
    int32_t setPDDgdErrorThreshold(uint8_t value) override;
    int32_t getHDDThermalPollInterval(uint16_t* out) override;
    int32_t setHDDThermalPollInterval(uint16_t* value) override;
    int32_t getSSDThermalPollInterval(uint16_t* out) override;
    int32_t setSSDThermalPollInterval(uint16_t* value) override;

    // Settings acting at once, SSD-cache flushing, HA, maintenance mode and write-policy rules.
    int32_t showSSCDFlush(json::Array& rows) override;
    int32_t startManualLearnCycle() override;
    int32_t getBIOSBootMode(uint8_t* out) override;
    // A new id (the caller's) for a VD boot device, none otherwise.
    int32_t getBootVdId(VdId** out) override;
    int32_t isPointInTimeProgressSupported() override;
    int32_t isSupportEnclExt() override;
    int32_t getSupportedRaidLevelsForBV(uint8_t level) override;
    int32_t getAutoPDCache(uint8_t* out) override;
    int32_t setAutoPDCache(uint8_t* value, uint8_t immediate) override;
    // The out value is written also when the command fails.
    int32_t getControllerHA(uint8_t* out) override;
    int32_t setControllerHA(uint8_t value) override;
    // True also when the list cannot be read.
    int32_t isCtrlhas64VDLimit() override;
    int32_t getPatrolReadSchedStartTime(struct tm* out) override;
    int32_t getMaintenanceMode(uint8_t* out) override;
    int32_t setMaintenanceMode(uint8_t value) override;
    int32_t getCtrlMemorySize(uint16_t* out) override;
    int32_t sscForceFlush(uint8_t all, uint16_t target) override;
    int32_t getsupportPersonalityChange(uint8_t* out) override;
    int32_t setPersonality(uint16_t personality) override;
    int32_t setPersonality(uint16_t personality, uint16_t profileId) override;
    int32_t getIOVPrivateInfo(uint8_t* buffer) override;
    int32_t getAdpSASAddress(uint64_t* out) override;
    int32_t getWrPolicyDefaultChng(uint8_t* out) override;
    int32_t getValidWrPolicyLstChng(ArrayList<uint8_t>** out) override;

    // Personality and encryption capabilities, auto-configuration, OOB, snapdumps, byte-36 flags.
    int32_t isExtMfgVPDFlashSupported() override;
    int32_t isEncryptAlgorithmAES() override;
    int32_t isIbuttonLessSupported() override;
    int32_t isEncryptedMfcSupported() override;
    int32_t isImageUploadSupported() override;
    int32_t isWritePolicy(uint8_t* out) override;
    int32_t isTransportReadySupported() override;
    int32_t isLargeQDSupported(uint32_t* out) override;
    int32_t getLargeQDepth(uint8_t* out) override;
    int32_t setLargeQDepth(uint8_t value) override;
    int32_t setFirmwareDebug(uint16_t first, uint8_t second, uint64_t third) override;
    int32_t isParallelPDFwUpdateSupported() override;
    int32_t isSDSsupported() override;
    int32_t isJBODPersonalitysupported() override;
    int32_t getAutoConfigParam(uint8_t* record, uint8_t support, uint8_t target, uint8_t value) override;
    int32_t setAutoConfigParam(uint8_t* record, uint8_t immediate) override;
    // Needs the patrol-read properties fetched before (-1 otherwise).
    int32_t setEPDPrStatus(uint8_t value) override;
    int32_t getNumVFsEnabled(uint8_t* out) override;
    int32_t getOOBInfo(uint8_t* mode, uint16_t* payload, uint16_t* packet, uint8_t selector) override;
    int32_t setOOBInfo(uint8_t mode, uint16_t payload, uint16_t packet) override;
    int32_t isSnapDumpSupported() override;
    int32_t getEnableSnapDump(uint8_t* out) override;
    int32_t setEnableSnapDump(uint8_t value) override;
    int32_t getSnapDumpInfo(uint8_t* buffer) override;
    int32_t setSnapDumpInfo(uint8_t count, uint8_t delay, uint8_t ptb) override;
    int32_t getSnapDumpHDR(uint8_t* buffer, uint32_t size) override;
    int32_t getSnapDumpData(uint8_t* buffer, uint8_t id, uint32_t offset, uint32_t size) override;
    int32_t isSnapDumpPTBToggleSupported() override;
    int32_t setScsiUnmap(uint8_t value) override;
    int32_t isClearSnapDumpSupported() override;
    int32_t isOnDemandSnapDumpSupported() override;
    int32_t isPCIESupported(uint8_t* out) override;
    int32_t setFirmwareBasedDeviceOrdering(uint8_t value) override;
    int32_t getFirmwareBasedDeviceOrdering(uint8_t* out) override;
    int32_t isCurSpeedSASSupported() override;
    int32_t isCurSpeedAndClkModeNVMeSupported() override;
    int32_t isNvmeWidthsSupported() override;
    int32_t isNVMeRepairSupported() override;

    // Firmware times count seconds from 2000-01-01 00:00:00 local time.
    static time_t y2kTime();
    static time_t getdstInSec();
    // A firmware time as the local standard time it counts to (the calendar time that many
    // seconds after 2000-01-01 00:00:00), reckoned in 64 bits for the clock's whole range.
    static void fwTimeToLocal(uint32_t fwTime, struct tm* out);

    // Status answered for controller settings this record does not carry.
    static constexpr int32_t kNotSupported = 0x8119;

protected:
    // 0 with the controller's health code (0 optimal ... 15 failed), or the status of the read it
    // could not be worked out from: the model's.
    virtual int32_t readControllerStatus(uint8_t* code);
    // The controller's 112-byte PCI information record: the controller's own query.
    virtual int32_t readPciInfo(uint8_t* record);

private:
    // actedShort: the command acted but its reply did not fill the buffer.
    int32_t sendDcmd(uint32_t opcode, const uint8_t (&mbox)[12], void* buffer, uint32_t length,
                     bool* actedShort = nullptr);
    int32_t sendDcmd(uint32_t opcode, void* buffer) {
        const uint8_t mbox[12] = {};
        return sendDcmd(opcode, mbox, buffer, 0);
    }
    template <typename Record>
    int32_t lazyFetch(std::unique_ptr<Record>& member, uint32_t opcode);
    template <typename T>
    int32_t readField(int field, T* out);
    template <typename T>
    int32_t writeField(int field, T value);
    template <typename T>
    int32_t readInfoBit(uint16_t byte, uint8_t mask, T* out);
    template <typename T, typename Field>
    int32_t readInfoField(Field VX_CTRL_INFO::*field, T* out);
    int32_t readCompList(uint8_t select, FlashCompList& list, uint32_t* count);
    int32_t readBiosByte(size_t offset, uint8_t* out);
    int32_t writeBiosByte(size_t offset, uint8_t value);
    int32_t getCcSchedProperties();
    int32_t readSchedule(uint32_t opcode, uint32_t longSize, std::unique_ptr<uint8_t[]>& record, uint32_t& size);

    std::unique_ptr<VX_CTLR_PROP> ctrlProp;
    std::unique_ptr<VX_CTLR_PROP_EXT> ctrlPropExt;
    std::unique_ptr<VX_EVT_LOG_INFO> evtLogInfo;
    std::unique_ptr<VX_BIOS_DATA> biosData;
    FlashCompList activeImageComps;
    FlashCompList backupImageComps;
    FlashCompList pendingImageComps;
    std::unique_ptr<VX_CTRL_INFO> ctrlInfo;
    std::unique_ptr<VX_OEM_INFO> oemInfo;
    std::unique_ptr<VX_BBU_STATUS> bbuStatus;
    std::unique_ptr<VX_BBU_CAPACITY_INFO> bbuCapacityInfo;
    std::unique_ptr<VX_BBU_DESIGN_INFO> bbuDesignInfo;
    std::unique_ptr<VX_BBU_PROPERTIES> bbuProperties;
    std::unique_ptr<VX_MFC_DEFAULTS> mfcDefaults;
    std::unique_ptr<uint8_t[]> prProperties;  // 208 bytes, or 120 with extended LD support
    uint32_t prPropertiesSize = 0;
    VX_CONFIG_ALLOWED_OPS allowedConfigOps;
    std::unique_ptr<uint8_t[]> ccSchedProperties;  // 168 bytes, or 120 with extended LD support
    uint32_t ccSchedPropertiesSize = 0;
    uint8_t ctrlPropDirty = 0;
    uint8_t ctrlPropExtDirty = 0;
    uint8_t biosDataDirty = 0;
    uint32_t pendingImageCompCount = 0;
    int32_t sendConfigPage(std::vector<uint8_t>& request);
    const VX_SAS_PHY_CONNECTION* phyEntry(uint8_t phy);
    int32_t readLimitField(uint8_t level, uint16_t* field);
    int32_t configAllowed(uint8_t mask, uint8_t* out);
    int32_t sendDcmdWords(uint32_t opcode, uint32_t (&words)[3], void* buffer, uint32_t length);
    int32_t aecControl(uint32_t command, uint32_t argument, uint32_t mask, bool echoed);
    int32_t propByte(size_t at, uint8_t* out);
    int32_t snapshotCapability(const char* op, uint8_t* out);
    int32_t stageSnapshotCapability(const char* op);
    int32_t setSharedSpace(const char* op, uint8_t value);
    int32_t setPropByte(size_t at, uint8_t value, uint8_t mask);
    int32_t propBits(size_t at, uint8_t mask, uint8_t* out);
    int32_t setPropBits(size_t at, uint8_t mask, uint8_t value);
    int32_t propU16(size_t at, uint16_t* out);
    int32_t setPropU16(size_t at, const uint16_t* value);
    static uint8_t shiftOfMask(uint8_t mask);
    int32_t infoQuestion(const char* name, uint16_t byte, uint8_t mask, int32_t unreadable);
    int32_t infoFlag(const char* name, uint16_t byte, uint8_t mask);
    int32_t personalityBit(const char* name, uint8_t mask);
    int32_t extPageRequest(std::vector<uint8_t>& request, uint8_t* buffer, uint32_t length);
    int32_t infoTextOf(size_t offset, size_t room, std::string* out);
    int32_t componentVersion(const char* name, std::string* out);
    std::unique_ptr<VX_SAS_MUX_INFO> muxInfo;
    std::unique_ptr<VX_SAS_CONNECTORS> connectors;
    std::unique_ptr<VX_SAS_PHY_CONNECTIONS> phyConnections;
    uint8_t muxDirty = 0;
};
