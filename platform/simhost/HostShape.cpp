// The check of the RAID host's state: its shape, every member the host and its firmware read with
// what it may hold, then what its members name. Plain constant tables and no static that is
// destroyed: a write-back at the process's end still checks.
#include "platform/simhost/SimHost.h"

#include <new>
#include <set>
#include <string>

#include "platform/simcore/StateShape.h"

namespace simhost {

namespace {

using simcore::kBoolean;
using simcore::kDigitList;
using simcore::kDigits;
using simcore::kNumber;
using simcore::kNumberMap;
using simcore::kNumbers;
using simcore::kSigned;
using simcore::kText;
using simcore::kTextMap;
using simcore::kTexts;
using simcore::Member;
using simcore::Shape;

constexpr Shape kByte = simcore::number(0xFF);
constexpr Shape kWord = simcore::number(0xFFFF);
constexpr Shape kDeviceId = simcore::number(0xFFFE);
constexpr Shape kWords = simcore::listOf(kWord);
// The primary RAID levels a controller lays out.
constexpr uint64_t kLevels[] = {0, 1, 5, 6, 0x11};
constexpr Shape kLevel = simcore::numberOf(kLevels);

constexpr const char* kMissingNames[] = {"missing"};
constexpr Shape kMissing = simcore::nameOf(kMissingNames);
constexpr const char* kControllerNames[] = {"controller"};
constexpr Shape kControllerName = simcore::nameOf(kControllerNames);
constexpr const char* kInterfaceNames[] = {"SAS", "SATA", "NVMe"};
constexpr Shape kInterface = simcore::nameOf(kInterfaceNames);
constexpr const char* kMediaNames[] = {"HDD", "SSD", "flash"};
constexpr Shape kMedia = simcore::nameOf(kMediaNames);
constexpr const char* kDriveStateNames[] = {"unconfiguredGood", "unconfiguredBad", "hotSpare", "offline", "failed",
                                            "rebuild",          "online",          "copyback", "jbod"};
constexpr Shape kDriveState = simcore::nameOf(kDriveStateNames);
constexpr const char* kPatrolNames[] = {"active", "paused"};
constexpr Shape kPatrol = simcore::nameOf(kPatrolNames);
constexpr const char* kImageNames[] = {"blank", "mbr", "gpt", "gptEsp", "gptReserved"};
constexpr const char* kFaultStateNames[] = {"failed", "offline", "missing"};
constexpr Shape kFaultState = simcore::nameOf(kFaultStateNames);

// An operation's timing in the host clock; a learn cycle's also its turn to charging.
SIMCORE_OBJECT(kTiming, {"charging", &kBoolean}, {"doneAt", &kNumber}, {"duration", &kNumber}, {"from", &kNumber},
               {"secondsFrom", &kNumber}, {"startedAt", &kNumber});
constexpr Shape kTimings = simcore::mapOf(kTiming);

SIMCORE_OBJECT(kSpare, {"coercedBlocks", &kNumber}, {"dedicatedTo", &kWords}, {"deviceId", &kDeviceId},
               {"enclosureAffinity", &kBoolean}, {"revertible", &kBoolean});
constexpr Shape kSpares = simcore::listOf(kSpare);

// Drives.
constexpr Shape kPaused = simcore::either(kBoolean, kNumber);
SIMCORE_OBJECT(kDriveOp, {"paused", &kPaused}, {"progress", &kWord}, {"seconds", &kNumber}, {"target", &kDeviceId},
               {"timing", &kTiming});
constexpr Shape kDriveOps = simcore::mapOf(kDriveOp);
SIMCORE_OBJECT(kRevertTo, {"deviceId", &kWord}, {"enclosure", &kWord}, {"replaced", &kBoolean}, {"slot", &kByte},
               {"spare", &kSpare});
SIMCORE_OBJECT(kBridge, {"bootloader", &kText}, {"config", &kText}, {"firmware", &kText}, {"product", &kText},
               {"revision", &kText}, {"vendor", &kText});
SIMCORE_OBJECT(kDefects, {"fails", &kBoolean}, {"grown", &kNumber}, {"primary", &kNumber});
SIMCORE_OBJECT(kPerformance, {"hist", &kText}, {"lct", &kText}, {"summary", &kText});
SIMCORE_OBJECT(kDriveErase, {"ause", &kNumber}, {"patternA", &kNumber}, {"patternB", &kNumber}, {"type", &kNumber});
SIMCORE_OBJECT(kMicrocode, {"bufferId", &kNumber}, {"crc32", &kNumber}, {"mode", &kNumber}, {"received", &kNumber},
               {"revision", &kText});
SIMCORE_OBJECT(kPhyCounter, {"disparity", &kNumber}, {"invalidDwords", &kNumber}, {"lossOfSync", &kNumber},
               {"resetProblems", &kNumber});
constexpr Shape kPhyCounters = simcore::listOf(kPhyCounter);
SIMCORE_OBJECT(kPhyEvent, {"id", &kNumber}, {"length", &kNumber}, {"value", &kNumber}, {"vendor", &kNumber});
constexpr Shape kPhyEvents = simcore::listOf(kPhyEvent);
SIMCORE_OBJECT(kSct, {"action", &kNumber}, {"block", &kNumber}, {"function", &kNumber});
constexpr Shape kDigitMap = simcore::mapOf(kDigits);
SIMCORE_OBJECT(kSctBlock, {"kind", &kNumber}, {"map", &kDigitMap}, {"state", &kNumber});
SIMCORE_OBJECT(kDrive, {"allowedOps", &kNumber}, {"blockExponent", &kNumber}, {"blockSize", &kNumber},
               {"bridge", &kBridge}, {"defects", &kDefects}, {"deviceId", &kDeviceId}, {"dff", &kText},
               {"dpm", &kPerformance}, {"enclosure", &kWord}, {"epd", &kNumber}, {"erase", &kDriveErase},
               {"eraseFlags", &kNumber}, {"firmware", &kText}, {"firmwareRelease", &kText}, {"fru", &kText},
               {"interface", &kInterface}, {"laneWidth", &kNumber}, {"linkErrors", &kNumber}, {"locating", &kBoolean},
               {"logSelectResets", &kNumber}, {"media", &kMedia}, {"mediaErrors", &kNumber}, {"microcode", &kMicrocode},
               {"microcodeActivations", &kNumber}, {"microcodeCrc32", &kNumber}, {"model", &kText},
               {"nvmeErrors", &kNumber}, {"ops", &kDriveOps}, {"otherErrors", &kNumber}, {"passiveLinkSpeed", &kNumber},
               {"passivePaths", &kNumber}, {"patrolRead", &kPatrol}, {"phyCounters", &kPhyCounters},
               {"phyEventResets", &kNumber}, {"phyEvents", &kPhyEvents}, {"piFlags", &kNumber},
               {"powerOnHours", &kNumber}, {"powerState", &kNumber}, {"predictiveFailures", &kNumber},
               {"rebuildPercent", &kNumber}, {"reprovision", &kNumber}, {"reprovisioned", &kNumber},
               {"revertTo", &kRevertTo}, {"sasAddress", &kNumber}, {"sasAddress2", &kNumber}, {"sct", &kSct},
               {"sctBlock", &kSctBlock}, {"sctDiag", &kText}, {"sectors", &kTextMap}, {"securityFlags", &kNumber},
               {"selfTestLength", &kNumber}, {"selfTestPolls", &kNumber}, {"seqNum", &kWord}, {"serialNumber", &kText},
               {"sizeBlocks", &kNumber}, {"slot", &kByte}, {"spinUpStatus", &kNumber}, {"state", &kDriveState},
               {"taskMgmt", &kNumbers}, {"temperature", &kNumber}, {"vendor", &kText}, {"writeCache", &kBoolean});
constexpr Shape kDrives = simcore::listOf(kDrive);

// Enclosures and the SAS domain.
SIMCORE_OBJECT(kEnclosureFru, {"esmSerial", &kText}, {"partNumber", &kText}, {"zoning", &kText});
SIMCORE_OBJECT(kSesType, {"count", &kNumber}, {"names", &kTexts}, {"overall", &kText}, {"status", &kNumbers},
               {"type", &kNumber});
SIMCORE_OBJECT(kSes, {"descriptorLength", &kNumber}, {"generation", &kNumber}, {"logicalId", &kNumber},
               {"types", &kSesTypes}, {"vendorLength", &kNumber});
SIMCORE_OBJECT(kEnclosure, {"alarms", &kNumber}, {"bays", &kNumber}, {"box", &kNumber}, {"connector", &kNumber},
               {"connector2", &kNumber}, {"deviceId", &kWord}, {"fans", &kNumber}, {"faulty", &kNumber},
               {"firmware", &kText}, {"fru", &kEnclosureFru}, {"logicalId", &kNumber}, {"microcode", &kMicrocode},
               {"microcodeActivations", &kNumber}, {"microcodeCrc32", &kNumber}, {"name", &kText},
               {"partner", &kNumber}, {"pathCount", &kNumber}, {"position", &kNumber}, {"powerSupplies", &kNumber},
               {"product", &kText}, {"revision", &kText}, {"sasAddress", &kNumber}, {"sasAddress2", &kNumber},
               {"serialNumber", &kText}, {"ses", &kSes}, {"sims", &kNumber}, {"slots", &kNumber}, {"subtype", &kNumber},
               {"temperatureSensors", &kNumber}, {"type", &kNumber}, {"vendor", &kText}, {"vendorSpecific", &kText});
constexpr Shape kLinkTarget = simcore::either(kControllerName, kNumber);
SIMCORE_OBJECT(kSasLink, {"phy", &kNumber}, {"to", &kLinkTarget}, {"toPhy", &kNumber}, {"virtual", &kNumber});
constexpr Shape kSasLinks = simcore::listOf(kSasLink);
constexpr Shape kPhyErrorMap = simcore::mapOf(kDigitList);
SIMCORE_OBJECT(kExpander, {"fanout", &kNumber}, {"links", &kSasLinks}, {"phyErrors", &kPhyErrorMap}, {"phys", &kNumber},
               {"sasAddress", &kNumber}, {"smpPorts", &kDigitList}, {"zoning", &kNumber});

// The configuration.
SIMCORE_OBJECT(kRow, {"coercedBlocks", &kNumber}, {"deviceId", &kWord}, {"missing", &kBoolean});
constexpr Shape kRows = simcore::listOf(kRow);
SIMCORE_OBJECT(kArray, {"drives", &kRows}, {"ref", &kWord}, {"sizeBlocks", &kNumber});
constexpr Shape kArrays = simcore::listOf(kArray);
SIMCORE_OBJECT(kBadBlocks, {"corrected", &kNumber}, {"uncorrected", &kNumber});
SIMCORE_OBJECT(kLdErase, {"patternA", &kNumber}, {"patternB", &kNumber}, {"type", &kNumber});
SIMCORE_OBJECT(kLdProgress, {"activeOps", &kNumber}, {"bgi", &kNumber}, {"bgiSeconds", &kNumber}, {"cc", &kNumber},
               {"ccSeconds", &kNumber}, {"fgi", &kNumber}, {"fgiSeconds", &kNumber}, {"pausedOps", &kNumber},
               {"recon", &kNumber}, {"reconSeconds", &kNumber}, {"timing", &kTimings});
SIMCORE_OBJECT(kRaid, {"primary", &kLevel}, {"qualifier", &kByte}, {"secondary", &kByte});
SIMCORE_OBJECT(kRecon, {"drives", &kDigitList}, {"newPrl", &kNumber}, {"op", &kNumber}, {"percent", &kNumber},
               {"rows", &kNumber});
SIMCORE_OBJECT(kSpan, {"array", &kWord}, {"blocks", &kNumber}, {"startBlock", &kNumber});
constexpr Shape kSpans = simcore::listOf(kSpan);
SIMCORE_OBJECT(kLd, {"accessPolicy", &kNumber}, {"accessPolicyStatus", &kNumber}, {"allowedOps", &kNumber},
               {"allowedOpsExt", &kNumber}, {"bbm", &kBadBlocks}, {"brokenMirror", &kNumber}, {"cacheBypass", &kNumber},
               {"cachePolicy", &kNumber}, {"consistent", &kNumber}, {"createdAt", &kNumber},
               {"currentAccess", &kNumber}, {"currentCachePolicy", &kNumber}, {"diskCachePolicy", &kNumber},
               {"encryption", &kNumber}, {"erase", &kLdErase}, {"flashVd", &kNumber}, {"gptEntries", &kDigits},
               {"gptLast", &kDigits}, {"hidden", &kNumber}, {"image", &kImage}, {"initState", &kNumber},
               {"ldFlags", &kNumber}, {"mbrCount", &kDigits}, {"mbrStart", &kDigits}, {"mirrorJoined", &kNumber},
               {"naaId", &kText}, {"name", &kText}, {"nameHex", &kText}, {"noBgi", &kNumber},
               {"notReadyForOs", &kNumber}, {"piEnabled", &kNumber}, {"powerPolicy", &kNumber},
               {"progress", &kLdProgress}, {"raid", &kRaid}, {"rebootOnSet", &kNumber}, {"recon", &kRecon},
               {"seqNum", &kWord}, {"snapshot", &kNumber}, {"spans", &kSpans}, {"sscTargetIds", &kDigitList},
               {"sscdType", &kNumber}, {"stripSize", &kByte}, {"targetId", &kByte}, {"transportReady", &kNumber});
constexpr Shape kLds = simcore::listOf(kLd);
constexpr Shape kClearedRow = simcore::either(kNumber, kMissing);
constexpr Shape kClearedRows = simcore::listOf(kClearedRow);
SIMCORE_OBJECT(kClearedData, {"drives", &kClearedRows}, {"gptEntries", &kDigits}, {"gptLast", &kDigits},
               {"image", &kImage}, {"mbrCount", &kDigits}, {"mbrStart", &kDigits}, {"startBlock", &kNumber});
SIMCORE_OBJECT(kLockKey, {"keyVerifier", &kText}, {"salt", &kText});
SIMCORE_OBJECT(kForeign, {"arrays", &kArrays}, {"lockKey", &kLockKey}, {"logicalDrives", &kLds}, {"spares", &kSpares});

// The battery.
SIMCORE_OBJECT(kCapacity, {"absolute", &kNumber}, {"averageTimeToEmpty", &kNumber}, {"averageTimeToFull", &kNumber},
               {"cycleCount", &kNumber}, {"maxError", &kNumber}, {"relative", &kNumber},
               {"remainingCapacityAlarm", &kNumber}, {"remainingTimeAlarm", &kNumber}, {"runTimeToEmpty", &kNumber});
SIMCORE_OBJECT(kDesign, {"appData", &kNumber}, {"capacity", &kNumber}, {"chemistry", &kText},
               {"dataRevision", &kNumber}, {"day", &kNumber}, {"designMode", &kNumber}, {"manufacturer", &kText},
               {"moduleVersion", &kText}, {"month", &kNumber}, {"packStatConfig", &kNumber}, {"serialNumber", &kNumber},
               {"transparentLearn", &kNumber}, {"voltage", &kNumber}, {"year", &kNumber});
SIMCORE_OBJECT(kBatteryMode, {"flags", &kNumber}, {"id", &kNumber}, {"retention", &kNumber}, {"serviceLife", &kNumber});
constexpr Shape kBatteryModes = simcore::listOf(kBatteryMode);
SIMCORE_OBJECT(kBatteryPage, {"batVersion", &kText}, {"day", &kNumber}, {"month", &kNumber}, {"packAssemblyNo", &kText},
               {"pcbAssemblyNo", &kText}, {"pcbVersion", &kText}, {"serialNo", &kDigitList}, {"years", &kNumber});
SIMCORE_OBJECT(kBattery, {"asleep", &kBoolean}, {"autoLearnMode", &kNumber}, {"autoLearnPeriod", &kNumber},
               {"bbuMode", &kNumber}, {"capacity", &kCapacity}, {"chargePercent", &kNumber}, {"current", &kSigned},
               {"design", &kDesign}, {"detail", &kDigitList}, {"deviceName", &kText}, {"fullChargeCapacity", &kNumber},
               {"gasGauge", &kDigitMap}, {"gaugeVpd", &kText}, {"lastSuccessfulLearnTime", &kNumber},
               {"learn", &kTiming}, {"learnDelayInterval", &kNumber}, {"modeCount", &kNumber},
               {"modes", &kBatteryModes}, {"modulePage", &kBatteryPage}, {"nextLearnTime", &kNumber},
               {"packPage", &kBatteryPage}, {"remainingCapacity", &kNumber}, {"retentionHours", &kNumber},
               {"sealed", &kBoolean}, {"status", &kNumber}, {"subType", &kNumber}, {"temperature", &kNumber},
               {"tests", &kNumber}, {"type", &kNumber}, {"voltage", &kNumber});

// The controller profile.
SIMCORE_OBJECT(kComponent, {"name", &kText}, {"version", &kText});
constexpr Shape kComponents = simcore::listOf(kComponent);
SIMCORE_OBJECT(kConnector, {"location", &kNumber}, {"name", &kText});
constexpr Shape kConnectors = simcore::listOf(kConnector);
SIMCORE_OBJECT(kSchedule, {"interval", &kNumber}, {"mode", &kNumber}, {"nextStart", &kNumber});
SIMCORE_OBJECT(kClockTime, {"day", &kNumber}, {"hour", &kNumber}, {"minute", &kNumber}, {"month", &kNumber},
               {"second", &kNumber}, {"year", &kNumber});
SIMCORE_OBJECT(kDiagResult, {"failed", &kBoolean}, {"name", &kText}, {"type", &kNumber});
constexpr Shape kDiagResults = simcore::listOf(kDiagResult);
SIMCORE_OBJECT(kLane, {"clockMode", &kNumber}, {"connector", &kNumber}, {"curSpeed", &kNumber},
               {"deviceType", &kNumber}, {"disabled", &kBoolean}, {"laneId", &kNumber}, {"linkWidth", &kNumber},
               {"maxSpeed", &kNumber}, {"supportedSpeeds", &kNumber}, {"wwid", &kNumber});
constexpr Shape kLaneList = simcore::listOf(kLane);
constexpr Shape kLanes = simcore::either(kNumber, kLaneList);
// Fields of the controller-info record: bytes but the configurable drives' count.
SIMCORE_OBJECT(kLimits, {"maxArmsPerVd", &kByte}, {"maxArrays", &kByte}, {"maxConfigurablePds", &kWord},
               {"maxHANodes", &kByte}, {"maxLds", &kByte}, {"maxLdsPerArray", &kByte}, {"maxSpansPerVd", &kByte},
               {"maxStripSize", &kByte}, {"minStripSize", &kByte});
SIMCORE_OBJECT(kLinkConfigEntry, {"id", &kNumber}, {"startLane", &kNumber}, {"widths", &kDigitList});
constexpr Shape kLinkConfigs = simcore::listOf(kLinkConfigEntry);
SIMCORE_OBJECT(kLinkConfig, {"configs", &kLinkConfigs}, {"current", &kDigitList}, {"pending", &kDigitList},
               {"type", &kNumber});
SIMCORE_OBJECT(kDate, {"day", &kNumber}, {"month", &kNumber}, {"year", &kNumber});
SIMCORE_OBJECT(kManufacturing, {"batteryFru", &kText}, {"date", &kDate}, {"revision", &kText}, {"reworkDate", &kDate},
               {"serialNumber", &kText});
SIMCORE_OBJECT(kNvmeInitError, {"connector", &kNumber}, {"enclosure", &kNumber}, {"flags", &kNumber},
               {"repairFails", &kNumber}, {"slot", &kNumber}, {"type", &kNumber});
constexpr Shape kNvmeInitErrors = simcore::listOf(kNvmeInitError);
SIMCORE_OBJECT(kPhy, {"attachedPhy", &kNumber}, {"connector", &kNumber}, {"currentSpeed", &kNumber},
               {"disparity", &kNumber}, {"invalidDwords", &kNumber}, {"lossOfSync", &kNumber}, {"port", &kNumber},
               {"portValid", &kNumber}, {"resetProblems", &kNumber}, {"sasAddress", &kNumber}, {"speed", &kNumber});
constexpr Shape kPhys = simcore::listOf(kPhy);
SIMCORE_OBJECT(kProfileEntry, {"flags", &kNumber}, {"id", &kNumber}, {"maxAhci", &kNumber}, {"maxLd", &kNumber},
               {"maxPcie", &kNumber}, {"maxPd", &kNumber}, {"mode", &kNumber});
constexpr Shape kProfileEntries = simcore::listOf(kProfileEntry);
SIMCORE_OBJECT(kProfiles, {"current", &kNumber}, {"entrySize", &kNumber}, {"list", &kProfileEntries});
SIMCORE_OBJECT(kCertificateAlgorithm, {"base", &kNumber}, {"hash", &kNumber});
constexpr Shape kCertificateAlgorithms = simcore::listOf(kCertificateAlgorithm);
SIMCORE_OBJECT(kMeasurementAlgorithm, {"mask", &kNumber}, {"standard", &kNumber});
constexpr Shape kMeasurementAlgorithms = simcore::listOf(kMeasurementAlgorithm);
SIMCORE_OBJECT(kSecurityPages, {"certificateAlgorithms", &kCertificateAlgorithms}, {"certificateCount", &kNumber},
               {"measurementAlgorithms", &kMeasurementAlgorithms}, {"measurementCount", &kNumber},
               {"protocolFlags", &kNumber}, {"slotGroups", &kNumber}, {"slots", &kNumber},
               {"spdmVersions", &kDigitList}, {"versionCount", &kNumber});
SIMCORE_OBJECT(kProfile, {"arrayLayout", &kNumber}, {"autoParams", &kText}, {"autoParamsAfterReboot", &kBoolean},
               {"autoParamsByMode", &kTextMap}, {"autoParamsRefused", &kDigitList}, {"backupComponents", &kComponents},
               {"backupFlashMB", &kNumber}, {"backwardCompatibility", &kWord}, {"bios", &kText},
               {"capabilities", &kTexts}, {"ccScheduleRecord", &kText}, {"chainLengthClaim", &kNumber},
               {"components", &kComponents}, {"connectors", &kConnectors}, {"consistencyCheck", &kSchedule},
               {"controllerTime", &kClockTime}, {"controllerTimeSetAt", &kNumber}, {"cpldVersion", &kText},
               {"csrLength", &kNumber}, {"currentSscSize", &kNumber}, {"diagResults", &kDiagResults},
               {"extendedProperties", &kText}, {"firmwarePackage", &kText}, {"flashBadBlocks", &kNumber},
               {"flashBlockSize", &kNumber}, {"forwardCompatibility", &kWord}, {"imageCheckword", &kNumber},
               {"infoBytes", &kTextMap}, {"iovPrivateInfo", &kText}, {"laneCountClaim", &kNumber},
               {"laneSpeedReboot", &kBoolean}, {"lanes", &kLanes}, {"limits", &kLimits}, {"linkConfig", &kLinkConfig},
               {"manufacturing", &kManufacturing}, {"memorySizeMB", &kNumber}, {"mfcDefaults", &kText},
               {"mfgPage8Entries", &kNumber}, {"muxModes", &kDigitList}, {"nvmeInitErrors", &kNvmeInitErrors},
               {"oob", &kText}, {"oobAfterReboot", &kBoolean}, {"oobDefaults", &kText},
               {"operationSeconds", &kNumberMap}, {"patrolRead", &kSchedule}, {"patrolReadRecord", &kText},
               {"pciSlot", &kNumber}, {"pendingComponents", &kComponents}, {"pendingPackage", &kText},
               {"personality", &kNumber}, {"personalityRecord", &kText}, {"phys", &kPhys},
               {"powerMilliwatts", &kNumber}, {"poweredOnAt", &kNumber}, {"productName", &kText},
               {"profiles", &kProfiles}, {"properties", &kText}, {"sasAddress", &kNumber}, {"sbrPage", &kText},
               {"scrubPatterns", &kNumber}, {"securityPages", &kSecurityPages}, {"serialNumber", &kText},
               {"snapdumpProps", &kText}, {"spdmResetAfterChange", &kBoolean}, {"vfAffiliation", &kText},
               {"vfMap*", &kText});

// The rest of a controller.
SIMCORE_OBJECT(kEventCapture, {"mask", &kNumber}, {"mode", &kNumber}, {"state", &kNumber});
SIMCORE_OBJECT(kAlarm, {"present", &kBoolean}, {"state", &kNumber});
SIMCORE_OBJECT(kCheckStatus, {"aborted", &kBoolean}, {"done", &kNumber}, {"iterations", &kNumber},
               {"passLds", &kNumbers}, {"queuedLds", &kNumbers}, {"state", &kNumber});
SIMCORE_OBJECT(kPatrolStatus, {"done", &kNumber}, {"iterations", &kNumber}, {"passDrives", &kNumber},
               {"state", &kNumber});
SIMCORE_OBJECT(kDebugQueue, {"data", &kText}, {"header", &kText});
SIMCORE_OBJECT(kMonitor, {"cleared", &kNumber}, {"config", &kText}, {"state", &kNumber});
SIMCORE_OBJECT(kDriver, {"name", &kText}, {"version", &kText});
SIMCORE_OBJECT(kMarkers, {"boot", &kNumber}, {"clear", &kNumber}, {"shutdown", &kNumber});
SIMCORE_OBJECT(kEvent, {"argType", &kNumber}, {"class", &kNumber}, {"code", &kNumber}, {"data", &kText},
               {"description", &kText}, {"locale", &kNumber}, {"timeStamp", &kNumber});
SIMCORE_OBJECT(kFlashTransaction, {"length", &kNumber}, {"open", &kNumber}, {"received", &kNumber});
SIMCORE_OBJECT(kFwSession, {"commands", &kNumber}, {"devices", &kDigitList}, {"force", &kBoolean},
               {"imageSize", &kNumber}, {"parallel", &kBoolean}, {"sent", &kNumber});
SIMCORE_OBJECT(kPci, {"bus", &kNumber}, {"device", &kNumber}, {"deviceId", &kNumber}, {"domain", &kNumber},
               {"function", &kNumber}, {"linkRate", &kNumber}, {"linkWidth", &kNumber}, {"subDeviceId", &kNumber},
               {"subVendorId", &kNumber}, {"vendorId", &kNumber});
SIMCORE_OBJECT(kScrubPattern, {"mask", &kNumber}, {"mode", &kNumber});
SIMCORE_OBJECT(kPendingKey, {"keyId", &kText}, {"keyVerifier", &kText}, {"passPhraseVerifier", &kText},
               {"salt", &kText});
SIMCORE_OBJECT(kSecurity, {"ekm", &kBoolean}, {"ekmMode", &kNumber}, {"escrowUnlocks", &kNumber}, {"keyId", &kText},
               {"keyVerifier", &kText}, {"passPhraseVerifier", &kText}, {"pending", &kPendingKey}, {"salt", &kText});
SIMCORE_OBJECT(kSnapdump, {"data", &kText}, {"format", &kNumber}, {"id", &kNumber}, {"replyLength", &kNumber},
               {"size", &kNumber}, {"time", &kDigitList}, {"type", &kNumber});
SIMCORE_OBJECT(kSpanAnswer, {"drivesPerSpan", &kDigitList}, {"spans", &kNumber});
SIMCORE_OBJECT(kSlot, {"chain", &kText}, {"csrPending", &kBoolean}, {"csrSubject", &kText}, {"sealed", &kBoolean});
SIMCORE_OBJECT(kCacheFlush, {"dirtyWindows", &kNumber}, {"forceFlushCount", &kNumber});
SIMCORE_OBJECT(kTermLog, {"setting", &kNumber}, {"text", &kText});
SIMCORE_OBJECT(kVpd, {"region0", &kText}, {"region1", &kText});
constexpr Shape kEnclosures = simcore::listOf(kEnclosure);
constexpr Shape kExpanders = simcore::listOf(kExpander);
constexpr Shape kEvents = simcore::listOf(kEvent);
constexpr Shape kCleared = simcore::listOf(kClearedData);
constexpr Shape kForeigns = simcore::listOf(kForeign);
constexpr Shape kSnapdumps = simcore::listOf(kSnapdump);
constexpr Shape kSlots = simcore::mapOf(kSlot);
constexpr Shape kControllerId = simcore::digits(0xFFFFFFFFu);
SIMCORE_OBJECT(kController, {"aec", &kEventCapture}, {"alarm", &kAlarm}, {"arrays", &kArrays}, {"battery", &kBattery},
               {"cacheFlushes", &kNumber}, {"ccScheduleStatus", &kCheckStatus}, {"clearedLdData", &kCleared},
               {"clockSeconds", &kNumber}, {"debugQueue", &kDebugQueue}, {"diagRuns", &kNumber},
               {"downgrades", &kNumber}, {"dpm", &kMonitor}, {"driver", &kDriver}, {"drives", &kDrives},
               {"enclosures", &kEnclosures}, {"eventMarkers", &kMarkers}, {"events", &kEvents},
               {"expanders", &kExpanders}, {"factoryDefaults", &kNumber}, {"firstEventSeqNum", &kNumber},
               {"flashErases", &kNumber}, {"flashTransaction", &kFlashTransaction}, {"foreignConfigs", &kForeigns},
               {"fwDebugWrites", &kNumber}, {"ha", &kNumber}, {"id", &kControllerId}, {"laneSpeeds", &kNumberMap},
               {"lastPrepare", &kFwSession}, {"logicalDrives", &kLds}, {"maintenanceMode", &kNumber},
               {"muxModes", &kDigitList}, {"nvmeErrors", &kNumber}, {"oemId", &kByte},
               {"otherNodeTargetIds", &kDigitList}, {"patrolReadStatus", &kPatrolStatus}, {"pci", &kPci},
               {"pdFwOffline", &kBoolean}, {"pdFwSession", &kFwSession}, {"pdFwStatus", &kNumberMap},
               {"pendingPersonality", &kNumber}, {"pendingProfile", &kNumber}, {"phySpeeds", &kNumberMap},
               {"pinnedTargetIds", &kDigitList}, {"platformSecurity", &kNumberMap}, {"preservedCache", &kDigitList},
               {"profile", &kProfile}, {"restarts", &kNumber}, {"scrubPattern", &kScrubPattern},
               {"security", &kSecurity}, {"shutDown", &kBoolean}, {"shutdowns", &kNumber}, {"slotErrors", &kNumberMap},
               {"snapdumpGrowth", &kNumber}, {"snapdumps", &kSnapdumps}, {"spanListAnswer", &kSpanAnswer},
               {"spares", &kSpares}, {"spdmSlots", &kSlots}, {"sscFlush", &kCacheFlush}, {"ttyLog", &kTermLog},
               {"vpd", &kVpd});

// The whole document.
SIMCORE_OBJECT(kFault, {"after", &kNumber}, {"cmd", &kNumber}, {"count", &kNumber}, {"ctrl", &kNumber},
               {"drive", &kDeviceId}, {"driveState", &kFaultState}, {"listCount", &kNumber}, {"opcode", &kNumber},
               {"overLength", &kNumber}, {"scsiOpcode", &kNumber}, {"shortReply", &kNumber}, {"status", &kNumber},
               {"type", &kNumber});
constexpr Shape kFaults = simcore::listOf(kFault);
constexpr Shape kScale = simcore::number(1000000);
constexpr Shape kStep = simcore::number(0xFFFFFFFFu);
SIMCORE_OBJECT(kClock, {"nowMs", &kNumber}, {"realMs", &kNumber}, {"scale", &kScale}, {"step", &kStep});
SIMCORE_OBJECT(kClockPosition, {"nowMs", &kNumber}, {"realMs", &kNumber}, {"scale", &kScale});
constexpr Shape kControllers = simcore::listOf(kController, kMaxControllers);
SIMCORE_OBJECT(kHost, {"controllers", &kControllers}, {"faults", &kFaults}, {"hostFacts", &kTextMap},
               {"simClock", &kClock}, {"simClockPosition", &kClockPosition}, {"version", &kNumber});

}  // namespace

const simcore::Shape kSesTypes = simcore::listOf(kSesType);
const simcore::Shape kImage = simcore::nameOf(kImageNames);

namespace {

// An absent list reads as a null value (an empty range): it holds no memory and is never destroyed,
// so a check made while the process ends may still use it.
const json& listIn(const json& object, const char* member) {
    alignas(json) static unsigned char room[sizeof(json)];
    static const json* const none = new (room) json();
    const json* found = simcore::findMember(object, member);
    return found != nullptr ? *found : *none;
}

uint64_t idOf(const json& item, const char* member) {
    const json* found = simcore::findMember(item, member);
    uint64_t n = 0;
    if (found != nullptr) readNumber(*found, &n);
    return n;
}

// The configuration of one controller, its members of their shape: drives, arrays, logical drives
// and spares that name each other consistently, the drives those `drivesOf` lists.
std::string validateConfiguration(const json& c, const std::string& where, const json& drivesOf) {
    std::set<uint64_t> drives, members, arrays, targets, spares;
    for (const json& d : listIn(drivesOf, "drives")) {
        if (!simcore::hasMember(d, "deviceId")) return where + ": a drive without a \"deviceId\"";
        const uint64_t id = idOf(d, "deviceId");
        if (!drives.insert(id).second) return where + ": drive " + std::to_string(id) + " is listed twice";
    }
    for (const json& a : listIn(c, "arrays")) {
        if (!simcore::hasMember(a, "ref") || !simcore::hasMember(a, "drives"))
            return where + ": an array without \"ref\" and \"drives\"";
        const uint64_t ref = idOf(a, "ref");
        if (!arrays.insert(ref).second) return where + ": array " + std::to_string(ref) + " is listed twice";
        const json& rows = listIn(a, "drives");
        if (rows.empty() || rows.size() > 32)
            return where + ": array " + std::to_string(ref) + " has no drives or more than 32";
        for (const json& e : rows) {
            const json* missing = simcore::findMember(e, "missing");
            if (missing != nullptr && *missing == true) continue;
            if (!simcore::hasMember(e, "deviceId") || drives.count(idOf(e, "deviceId")) == 0)
                return where + ": array " + std::to_string(ref) + " names a drive that is not listed";
            const uint64_t id = idOf(e, "deviceId");
            if (!members.insert(id).second) return where + ": drive " + std::to_string(id) + " is in two arrays";
        }
    }
    for (const json& ld : listIn(c, "logicalDrives")) {
        if (!simcore::hasMember(ld, "targetId") || !simcore::hasMember(ld, "spans"))
            return where + ": a logical drive without \"targetId\" and \"spans\"";
        const uint64_t target = idOf(ld, "targetId");
        if (!targets.insert(target).second) return where + ": target id " + std::to_string(target) + " is used twice";
        const json& spans = listIn(ld, "spans");
        if (spans.empty() || spans.size() > 8)
            return where + ": logical drive " + std::to_string(target) + " has no spans or more than 8";
        uint8_t naa[16];
        const json* naaId = simcore::findMember(ld, "naaId");
        if (naaId != nullptr && !fromHex(naaId->get_ref<const std::string&>(), naa, sizeof(naa)))
            return where + ": logical drive " + std::to_string(target) + " has an \"naaId\" of other than 16 bytes";
        for (const json& span : spans)
            if (!simcore::hasMember(span, "array") || arrays.count(idOf(span, "array")) == 0)
                return where + ": logical drive " + std::to_string(target) + " lies on an array that is not listed";
    }
    for (const json& s : listIn(c, "spares")) {
        if (!simcore::hasMember(s, "deviceId") || drives.count(idOf(s, "deviceId")) == 0)
            return where + ": a spare names a drive that is not listed";
        const uint64_t id = idOf(s, "deviceId");
        if (members.count(id) != 0 || !spares.insert(id).second)
            return where + ": drive " + std::to_string(id) + " is a spare and configured otherwise";
        const json& to = listIn(s, "dedicatedTo");
        if (to.size() > 16) return where + ": spare " + std::to_string(id) + " serves too many arrays";
        for (const json& ref : to) {
            uint64_t n = 0;
            readNumber(ref, &n);
            if (arrays.count(n) == 0)
                return where + ": spare " + std::to_string(id) + " serves an array that is not listed";
        }
    }
    return std::string();
}

// Foreign configurations: each names the controller's drives consistently, and none of those
// drives is configured by the controller itself.
std::string validateForeignConfigurations(const json& c, const std::string& where) {
    const json& configs = listIn(c, "foreignConfigs");
    if (configs.empty()) return std::string();
    std::set<uint64_t> own;
    for (const char* list : {"arrays", "spares"})
        for (const json& item : listIn(c, list)) {
            if (simcore::hasMember(item, "deviceId")) own.insert(idOf(item, "deviceId"));
            for (const json& e : listIn(item, "drives"))
                if (simcore::hasMember(e, "deviceId")) own.insert(idOf(e, "deviceId"));
        }
    for (size_t n = 0; n < configs.size(); ++n) {
        const json& f = configs[n];
        const std::string at = where + " foreign configuration " + std::to_string(n);
        // The configuration's own lists on the controller's drives.
        std::string fault = validateConfiguration(f, at, c);
        if (!fault.empty()) return fault;
        for (const char* list : {"arrays", "spares"})
            for (const json& item : listIn(f, list)) {
                if (simcore::hasMember(item, "deviceId") && own.count(idOf(item, "deviceId")) != 0)
                    return at + ": drive " + std::to_string(idOf(item, "deviceId")) +
                           " is configured by the controller";
                for (const json& e : listIn(item, "drives"))
                    if (simcore::hasMember(e, "deviceId") && own.count(idOf(e, "deviceId")) != 0)
                        return at + ": drive " + std::to_string(idOf(e, "deviceId")) +
                               " is configured by the controller";
            }
    }
    return std::string();
}

// What a controller of its shape must also be: numbered, of a known array layout, its
// configurations consistent.
std::string validateReferences(const json& c, const std::string& where) {
    if (!simcore::hasMember(c, "id")) return where + ": \"id\" is not an unsigned 32-bit number";
    const json* profile = simcore::findMember(c, "profile");
    const json* layout = profile != nullptr ? simcore::findMember(*profile, "arrayLayout") : nullptr;
    uint64_t bytes = 0;
    if (layout != nullptr && (!readNumber(*layout, &bytes) || (bytes != 288 && bytes != 544)))
        return where + ": \"arrayLayout\" is neither 288 nor 544";
    std::string fault = validateConfiguration(c, where, c);
    if (!fault.empty()) return fault;
    return validateForeignConfigurations(c, where);
}

}  // namespace

std::string validateController(const json& c, const std::string& where) {
    std::string fault = simcore::checkShape(c, kController, where);
    return fault.empty() ? validateReferences(c, where) : fault;
}

std::string validateEvents(const json& events, const std::string& where) {
    return simcore::checkShape(events, kEvents, where);
}

const simcore::Shape& stateShape() { return kHost; }

std::string validate(const json& state) {
    std::string fault = simcore::checkShape(state, kHost, "");
    if (!fault.empty()) return fault;
    const json* controllers = simcore::findMember(state, "controllers");
    if (controllers == nullptr) return "controllers is missing";
    std::set<uint64_t> ids;
    for (size_t i = 0; i < controllers->size(); ++i) {
        const json& c = (*controllers)[i];
        const std::string where = "controllers[" + std::to_string(i) + "]";
        fault = validateReferences(c, where);
        if (!fault.empty()) return fault;
        if (!ids.insert(idOf(c, "id")).second) return where + ": id " + c["id"].dump() + " is used twice";
    }
    for (const json& f : listIn(state, "faults"))
        if (simcore::hasMember(f, "driveState") && !simcore::hasMember(f, "drive"))
            return "a fault rule's \"driveState\" names no \"drive\"";
    return std::string();
}

}  // namespace simhost
