// The check of the RAID host's state: its shape, every member the host and its firmware read with
// what it may hold, then what its members name. Plain constant tables and no static that is
// destroyed: a write-back at the process's end still checks.
#include "platform/simhost/SimHost.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "firmware/CtrlProps.h"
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

// Fields' widths: a byte, a word, 32 bits (the rest hold 64).
constexpr Shape kByte = simcore::number(0xFF);
constexpr Shape kWord = simcore::number(0xFFFF);
constexpr Shape kDword = simcore::number(0xFFFFFFFFu);
constexpr Shape kDeviceId = simcore::number(0xFFFE);
constexpr Shape kWords = simcore::listOf(kWord);
constexpr Shape kBytes = simcore::listOf(kByte);
constexpr Shape kDwords = simcore::listOf(kDword);
constexpr Shape kByteDigit = simcore::digits(0xFF);
constexpr Shape kWordDigit = simcore::digits(0xFFFF);
constexpr Shape kDwordDigit = simcore::digits(0xFFFFFFFFu);
constexpr Shape kByteDigits = simcore::listOf(kByteDigit);
constexpr Shape kWordDigits = simcore::listOf(kWordDigit);
constexpr Shape kWordMap = simcore::mapOf(kWordDigit);
constexpr Shape kPercent = simcore::number(100);
// A date and a time of day.
constexpr Shape kMonth = simcore::number(12);
constexpr Shape kDay = simcore::number(31);
constexpr Shape kHour = simcore::number(23);
constexpr Shape kMinute = simcore::number(59);
// A drive's logical sector: 0 (not reported, read as 512), 512 or 4096 bytes.
constexpr uint64_t kBlockSizes[] = {0, 512, 4096};
constexpr Shape kBlockSize = simcore::numberOf(kBlockSizes);
// Records kept as hexadecimal text, each of its record's bytes.
using simcore::hexOf;
using simcore::kHex;
using simcore::kHexMap;
constexpr Shape kProperties = hexOf(sizeof(VX_CTLR_PROP));
constexpr Shape kExtendedProperties = hexOf(sizeof(VX_CTLR_PROP_EXT));
constexpr Shape kBios = hexOf(sizeof(VX_BIOS_DATA));
constexpr Shape kMfcDefaults = hexOf(sizeof(VX_MFC_DEFAULTS));
constexpr Shape kAutoParams = hexOf(16);
constexpr Shape kAutoParamsByMode = simcore::mapOf(kAutoParams);
constexpr Shape kOob = hexOf(8);
constexpr Shape kSnapdumpProps = hexOf(16);
constexpr Shape kIovPrivateInfo = hexOf(32);
constexpr Shape kPersonalityRecord = hexOf(24);
constexpr Shape kSbrPage = hexOf(256);
// The schedules' records: the extended LD form's 120 bytes, or the full form.
constexpr Shape kPatrolReadRecord = hexOf(120, 208);
constexpr Shape kCcScheduleRecord = hexOf(120, 168);
constexpr Shape kDpmConfig = hexOf(864);
constexpr Shape kDff = hexOf(32);
constexpr Shape kVpdRegion = simcore::hexBytes(256);
// A SATA phy event counter's bytes.
constexpr Shape kEventLength = simcore::number(14);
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
SIMCORE_OBJECT(kTiming, {"charging", &kBoolean}, {"doneAt", &kNumber}, {"duration", &kNumber}, {"from", &kWord},
               {"secondsFrom", &kNumber}, {"startedAt", &kNumber});
constexpr Shape kTimings = simcore::mapOf(kTiming);

SIMCORE_OBJECT(kSpare, {"coercedBlocks", &kNumber}, {"dedicatedTo", &kWords}, {"deviceId", &kDeviceId},
               {"enclosureAffinity", &kBoolean}, {"revertible", &kBoolean});
constexpr Shape kSpares = simcore::listOf(kSpare);

// Drives.
constexpr Shape kPaused = simcore::either(kBoolean, kNumber);
SIMCORE_OBJECT(kDriveOp, {"paused", &kPaused}, {"progress", &kWord}, {"seconds", &kWord}, {"target", &kDeviceId},
               {"timing", &kTiming});
constexpr Shape kDriveOps = simcore::mapOf(kDriveOp);
SIMCORE_OBJECT(kRevertTo, {"deviceId", &kWord}, {"enclosure", &kWord}, {"replaced", &kBoolean}, {"slot", &kByte},
               {"spare", &kSpare});
SIMCORE_OBJECT(kBridge, {"bootloader", &kText}, {"config", &kText}, {"firmware", &kText}, {"product", &kText},
               {"revision", &kText}, {"vendor", &kText});
SIMCORE_OBJECT(kDefects, {"fails", &kBoolean}, {"grown", &kNumber}, {"primary", &kNumber});
SIMCORE_OBJECT(kPerformance, {"hist", &kHex}, {"lct", &kHex}, {"summary", &kHex});
SIMCORE_OBJECT(kDriveErase, {"ause", &kByte}, {"patternA", &kByte}, {"patternB", &kByte}, {"type", &kByte});
SIMCORE_OBJECT(kMicrocode, {"bufferId", &kByte}, {"crc32", &kDword}, {"mode", &kByte}, {"received", &kDword},
               {"revision", &kText});
SIMCORE_OBJECT(kPhyCounter, {"disparity", &kDword}, {"invalidDwords", &kDword}, {"lossOfSync", &kDword},
               {"resetProblems", &kDword});
constexpr Shape kPhyCounters = simcore::listOf(kPhyCounter);
SIMCORE_OBJECT(kPhyEvent, {"id", &kWord}, {"length", &kEventLength}, {"value", &kNumber}, {"vendor", &kNumber});
constexpr Shape kPhyEvents = simcore::listOf(kPhyEvent);
SIMCORE_OBJECT(kSct, {"action", &kWord}, {"block", &kWord}, {"function", &kWord});
constexpr Shape kDigitMap = simcore::mapOf(kDigits);
SIMCORE_OBJECT(kSctBlock, {"kind", &kByte}, {"map", &kWordMap}, {"state", &kByte});
SIMCORE_OBJECT(kDrive, {"allowedOps", &kDword}, {"blockExponent", &kByte}, {"blockSize", &kBlockSize},
               {"bridge", &kBridge}, {"defects", &kDefects}, {"deviceId", &kDeviceId}, {"dff", &kDff},
               {"dpm", &kPerformance}, {"enclosure", &kWord}, {"epd", &kByte}, {"erase", &kDriveErase},
               {"eraseFlags", &kByte}, {"firmware", &kText}, {"firmwareRelease", &kText}, {"fru", &kText},
               {"interface", &kInterface}, {"laneWidth", &kByte}, {"linkErrors", &kWord}, {"locating", &kBoolean},
               {"logSelectResets", &kNumber}, {"media", &kMedia}, {"mediaErrors", &kDword}, {"microcode", &kMicrocode},
               {"microcodeActivations", &kNumber}, {"microcodeCrc32", &kDword}, {"model", &kText},
               {"nvmeErrors", &kNumber}, {"ops", &kDriveOps}, {"otherErrors", &kDword}, {"passiveLinkSpeed", &kByte},
               {"passivePaths", &kByte}, {"patrolRead", &kPatrol}, {"phyCounters", &kPhyCounters},
               {"phyEventResets", &kNumber}, {"phyEvents", &kPhyEvents}, {"piFlags", &kByte}, {"powerOnHours", &kDword},
               {"powerState", &kByte}, {"predictiveFailures", &kDword}, {"rebuildPercent", &kPercent},
               {"reprovision", &kByte}, {"reprovisioned", &kNumber}, {"revertTo", &kRevertTo}, {"sasAddress", &kNumber},
               {"sasAddress2", &kNumber}, {"sct", &kSct}, {"sctBlock", &kSctBlock}, {"sctDiag", &kText},
               {"sectors", &kHexMap}, {"securityFlags", &kWord}, {"selfTestLength", &kNumber},
               {"selfTestPolls", &kNumber}, {"seqNum", &kWord}, {"serialNumber", &kText}, {"sizeBlocks", &kNumber},
               {"slot", &kByte}, {"spinUpStatus", &kDword}, {"state", &kDriveState}, {"taskMgmt", &kBytes},
               {"temperature", &kByte}, {"vendor", &kText}, {"writeCache", &kBoolean});
constexpr Shape kDrives = simcore::listOf(kDrive);

// Enclosures and the SAS domain.
SIMCORE_OBJECT(kEnclosureFru, {"esmSerial", &kText}, {"partNumber", &kText}, {"zoning", &kText});
SIMCORE_OBJECT(kSesType, {"count", &kByte}, {"names", &kTexts}, {"overall", &kText}, {"status", &kDwords},
               {"type", &kByte});
SIMCORE_OBJECT(kSes, {"descriptorLength", &kByte}, {"generation", &kDword}, {"logicalId", &kNumber},
               {"types", &kSesTypes}, {"vendorLength", &kByte});
SIMCORE_OBJECT(kEnclosure, {"alarms", &kByte}, {"bays", &kByte}, {"box", &kByte}, {"connector", &kByte},
               {"connector2", &kByte}, {"deviceId", &kWord}, {"fans", &kByte}, {"faulty", &kByte}, {"firmware", &kText},
               {"fru", &kEnclosureFru}, {"logicalId", &kNumber}, {"microcode", &kMicrocode},
               {"microcodeActivations", &kNumber}, {"microcodeCrc32", &kDword}, {"name", &kText}, {"partner", &kWord},
               {"pathCount", &kByte}, {"position", &kByte}, {"powerSupplies", &kByte}, {"product", &kText},
               {"revision", &kText}, {"sasAddress", &kNumber}, {"sasAddress2", &kNumber}, {"serialNumber", &kText},
               {"ses", &kSes}, {"sims", &kByte}, {"slots", &kByte}, {"subtype", &kByte}, {"temperatureSensors", &kByte},
               {"type", &kByte}, {"vendor", &kText}, {"vendorSpecific", &kText});
constexpr Shape kLinkTarget = simcore::either(kControllerName, kNumber);
SIMCORE_OBJECT(kSasLink, {"phy", &kByte}, {"to", &kLinkTarget}, {"toPhy", &kByte}, {"virtual", &kByte});
constexpr Shape kSasLinks = simcore::listOf(kSasLink);
constexpr Shape kPhyErrorMap = simcore::mapOf(kDigitList);
SIMCORE_OBJECT(kExpander, {"fanout", &kNumber}, {"links", &kSasLinks}, {"phyErrors", &kPhyErrorMap}, {"phys", &kByte},
               {"sasAddress", &kNumber}, {"smpPorts", &kByteDigits}, {"zoning", &kNumber});

// The configuration.
SIMCORE_OBJECT(kRow, {"coercedBlocks", &kNumber}, {"deviceId", &kWord}, {"missing", &kBoolean});
constexpr Shape kRows = simcore::listOf(kRow);
SIMCORE_OBJECT(kArray, {"drives", &kRows}, {"ref", &kWord}, {"sizeBlocks", &kNumber});
constexpr Shape kArrays = simcore::listOf(kArray);
SIMCORE_OBJECT(kBadBlocks, {"corrected", &kNumber}, {"uncorrected", &kNumber});
SIMCORE_OBJECT(kLdErase, {"patternA", &kByte}, {"patternB", &kByte}, {"type", &kByte});
SIMCORE_OBJECT(kLdProgress, {"activeOps", &kDword}, {"bgi", &kWord}, {"bgiSeconds", &kWord}, {"cc", &kWord},
               {"ccSeconds", &kWord}, {"fgi", &kWord}, {"fgiSeconds", &kWord}, {"pausedOps", &kDword},
               {"recon", &kWord}, {"reconSeconds", &kWord}, {"timing", &kTimings});
SIMCORE_OBJECT(kRaid, {"primary", &kLevel}, {"qualifier", &kByte}, {"secondary", &kByte});
SIMCORE_OBJECT(kRecon, {"drives", &kWordDigits}, {"newPrl", &kByte}, {"op", &kByte}, {"percent", &kPercent},
               {"rows", &kByte});
SIMCORE_OBJECT(kSpan, {"array", &kWord}, {"blocks", &kNumber}, {"startBlock", &kNumber});
constexpr Shape kSpans = simcore::listOf(kSpan);
SIMCORE_OBJECT(kLd, {"accessPolicy", &kByte}, {"accessPolicyStatus", &kByte}, {"allowedOps", &kDword},
               {"allowedOpsExt", &kByte}, {"bbm", &kBadBlocks}, {"brokenMirror", &kByte}, {"cacheBypass", &kByte},
               {"cachePolicy", &kByte}, {"consistent", &kByte}, {"createdAt", &kDword}, {"currentAccess", &kByte},
               {"currentCachePolicy", &kByte}, {"diskCachePolicy", &kByte}, {"encryption", &kByte},
               {"erase", &kLdErase}, {"flashVd", &kByte}, {"gptEntries", &kDwordDigit}, {"gptLast", &kDigits},
               {"hidden", &kByte}, {"image", &kImage}, {"initState", &kByte}, {"ldFlags", &kByte},
               {"mbrCount", &kDwordDigit}, {"mbrStart", &kDwordDigit}, {"mirrorJoined", &kByte}, {"naaId", &kText},
               {"name", &kText}, {"nameHex", &kHex}, {"noBgi", &kByte}, {"notReadyForOs", &kByte},
               {"piEnabled", &kByte}, {"powerPolicy", &kByte}, {"progress", &kLdProgress}, {"raid", &kRaid},
               {"rebootOnSet", &kByte}, {"recon", &kRecon}, {"seqNum", &kWord}, {"snapshot", &kByte},
               {"spans", &kSpans}, {"sscTargetIds", &kByteDigits}, {"sscdType", &kByte}, {"stripSize", &kByte},
               {"targetId", &kByte}, {"transportReady", &kByte});
constexpr Shape kLds = simcore::listOf(kLd);
constexpr Shape kClearedRow = simcore::either(kNumber, kMissing);
constexpr Shape kClearedRows = simcore::listOf(kClearedRow);
SIMCORE_OBJECT(kClearedData, {"drives", &kClearedRows}, {"gptEntries", &kDwordDigit}, {"gptLast", &kDigits},
               {"image", &kImage}, {"mbrCount", &kDwordDigit}, {"mbrStart", &kDwordDigit}, {"startBlock", &kNumber});
SIMCORE_OBJECT(kLockKey, {"keyVerifier", &kText}, {"salt", &kText});
SIMCORE_OBJECT(kForeign, {"arrays", &kArrays}, {"lockKey", &kLockKey}, {"logicalDrives", &kLds}, {"spares", &kSpares});

// The battery.
SIMCORE_OBJECT(kCapacity, {"absolute", &kWord}, {"averageTimeToEmpty", &kWord}, {"averageTimeToFull", &kWord},
               {"cycleCount", &kWord}, {"maxError", &kWord}, {"relative", &kWord}, {"remainingCapacityAlarm", &kWord},
               {"remainingTimeAlarm", &kWord}, {"runTimeToEmpty", &kWord});
SIMCORE_OBJECT(kDesign, {"appData", &kByte}, {"capacity", &kWord}, {"chemistry", &kText}, {"dataRevision", &kWord},
               {"day", &kDay}, {"designMode", &kByte}, {"manufacturer", &kText}, {"moduleVersion", &kText},
               {"month", &kMonth}, {"packStatConfig", &kWord}, {"serialNumber", &kWord}, {"transparentLearn", &kByte},
               {"voltage", &kWord}, {"year", &kWord});
SIMCORE_OBJECT(kBatteryMode, {"flags", &kByte}, {"id", &kByte}, {"retention", &kByte}, {"serviceLife", &kByte});
constexpr Shape kBatteryModes = simcore::listOf(kBatteryMode);
SIMCORE_OBJECT(kBatteryPage, {"batVersion", &kText}, {"day", &kDay}, {"month", &kMonth}, {"packAssemblyNo", &kText},
               {"pcbAssemblyNo", &kText}, {"pcbVersion", &kText}, {"serialNo", &kByteDigits}, {"years", &kWord});
SIMCORE_OBJECT(kBattery, {"asleep", &kBoolean}, {"autoLearnMode", &kByte}, {"autoLearnPeriod", &kDword},
               {"bbuMode", &kByte}, {"capacity", &kCapacity}, {"chargePercent", &kWord}, {"current", &kSigned},
               {"design", &kDesign}, {"detail", &kByteDigits}, {"deviceName", &kText}, {"fullChargeCapacity", &kWord},
               {"gasGauge", &kDigitMap}, {"gaugeVpd", &kHex}, {"lastSuccessfulLearnTime", &kDword}, {"learn", &kTiming},
               {"learnDelayInterval", &kByte}, {"modeCount", &kDword}, {"modes", &kBatteryModes},
               {"modulePage", &kBatteryPage}, {"nextLearnTime", &kDword}, {"packPage", &kBatteryPage},
               {"remainingCapacity", &kWord}, {"retentionHours", &kByte}, {"sealed", &kBoolean}, {"status", &kDword},
               {"subType", &kByte}, {"temperature", &kWord}, {"tests", &kNumber}, {"type", &kByte},
               {"voltage", &kWord});

// The controller profile.
SIMCORE_OBJECT(kComponent, {"name", &kText}, {"version", &kText});
constexpr Shape kComponents = simcore::listOf(kComponent);
SIMCORE_OBJECT(kConnector, {"location", &kByte}, {"name", &kText});
constexpr Shape kConnectors = simcore::listOf(kConnector);
SIMCORE_OBJECT(kSchedule, {"interval", &kDword}, {"mode", &kByte}, {"nextStart", &kDword});
SIMCORE_OBJECT(kClockTime, {"day", &kDay}, {"hour", &kHour}, {"minute", &kMinute}, {"month", &kMonth},
               {"second", &kMinute}, {"year", &kWord});
SIMCORE_OBJECT(kDiagResult, {"failed", &kBoolean}, {"name", &kText}, {"type", &kByte});
constexpr Shape kDiagResults = simcore::listOf(kDiagResult);
SIMCORE_OBJECT(kLane, {"clockMode", &kByte}, {"connector", &kByte}, {"curSpeed", &kByte}, {"deviceType", &kByte},
               {"disabled", &kBoolean}, {"laneId", &kWord}, {"linkWidth", &kByte}, {"maxSpeed", &kByte},
               {"supportedSpeeds", &kByte}, {"wwid", &kNumber});
constexpr Shape kLaneList = simcore::listOf(kLane);
constexpr Shape kLanes = simcore::either(kNumber, kLaneList);
// Fields of the controller-info record: bytes but the configurable drives' count.
SIMCORE_OBJECT(kLimits, {"maxArmsPerVd", &kByte}, {"maxArrays", &kByte}, {"maxConfigurablePds", &kWord},
               {"maxHANodes", &kByte}, {"maxLds", &kByte}, {"maxLdsPerArray", &kByte}, {"maxSpansPerVd", &kByte},
               {"maxStripSize", &kByte}, {"minStripSize", &kByte});
SIMCORE_OBJECT(kLinkConfigEntry, {"id", &kByte}, {"startLane", &kByte}, {"widths", &kByteDigits});
constexpr Shape kLinkConfigs = simcore::listOf(kLinkConfigEntry);
SIMCORE_OBJECT(kLinkConfig, {"configs", &kLinkConfigs}, {"current", &kByteDigits}, {"pending", &kByteDigits},
               {"type", &kByte});
SIMCORE_OBJECT(kDate, {"day", &kDay}, {"month", &kMonth}, {"year", &kWord});
SIMCORE_OBJECT(kManufacturing, {"batteryFru", &kText}, {"date", &kDate}, {"revision", &kText}, {"reworkDate", &kDate},
               {"serialNumber", &kText});
SIMCORE_OBJECT(kNvmeInitError, {"connector", &kByte}, {"enclosure", &kWord}, {"flags", &kByte},
               {"repairFails", &kNumber}, {"slot", &kByte}, {"type", &kByte});
constexpr Shape kNvmeInitErrors = simcore::listOf(kNvmeInitError);
SIMCORE_OBJECT(kPhy, {"attachedPhy", &kByte}, {"connector", &kByte}, {"currentSpeed", &kByte}, {"disparity", &kDword},
               {"invalidDwords", &kDword}, {"lossOfSync", &kDword}, {"port", &kByte}, {"portValid", &kByte},
               {"resetProblems", &kDword}, {"sasAddress", &kNumber}, {"speed", &kByte});
constexpr Shape kPhys = simcore::listOf(kPhy);
SIMCORE_OBJECT(kProfileEntry, {"flags", &kByte}, {"id", &kWord}, {"maxAhci", &kWord}, {"maxLd", &kWord},
               {"maxPcie", &kWord}, {"maxPd", &kWord}, {"mode", &kByte});
constexpr Shape kProfileEntries = simcore::listOf(kProfileEntry);
SIMCORE_OBJECT(kProfiles, {"current", &kWord}, {"entrySize", &kWord}, {"list", &kProfileEntries});
SIMCORE_OBJECT(kCertificateAlgorithm, {"base", &kDword}, {"hash", &kDword});
constexpr Shape kCertificateAlgorithms = simcore::listOf(kCertificateAlgorithm);
SIMCORE_OBJECT(kMeasurementAlgorithm, {"mask", &kDword}, {"standard", &kByte});
constexpr Shape kMeasurementAlgorithms = simcore::listOf(kMeasurementAlgorithm);
SIMCORE_OBJECT(kSecurityPages, {"certificateAlgorithms", &kCertificateAlgorithms}, {"certificateCount", &kByte},
               {"measurementAlgorithms", &kMeasurementAlgorithms}, {"measurementCount", &kByte},
               {"protocolFlags", &kWord}, {"slotGroups", &kByte}, {"slots", &kByte}, {"spdmVersions", &kDigitList},
               {"versionCount", &kByte});
SIMCORE_OBJECT(kProfile, {"arrayLayout", &kNumber}, {"autoParams", &kAutoParams}, {"autoParamsAfterReboot", &kBoolean},
               {"autoParamsByMode", &kAutoParamsByMode}, {"autoParamsRefused", &kDigitList},
               {"backupComponents", &kComponents}, {"backupFlashMB", &kNumber}, {"backwardCompatibility", &kWord},
               {"bios", &kBios}, {"capabilities", &kTexts}, {"ccScheduleRecord", &kCcScheduleRecord},
               {"chainLengthClaim", &kWord}, {"components", &kComponents}, {"connectors", &kConnectors},
               {"consistencyCheck", &kSchedule}, {"controllerTime", &kClockTime}, {"controllerTimeSetAt", &kNumber},
               {"cpldVersion", &kText}, {"csrLength", &kWord}, {"currentSscSize", &kWord},
               {"diagResults", &kDiagResults}, {"extendedProperties", &kExtendedProperties},
               {"firmwarePackage", &kText}, {"flashBadBlocks", &kNumber}, {"flashBlockSize", &kByte},
               {"forwardCompatibility", &kWord}, {"imageCheckword", &kDword}, {"infoBytes", &kHexMap},
               {"iovPrivateInfo", &kIovPrivateInfo}, {"laneCountClaim", &kDword}, {"laneSpeedReboot", &kBoolean},
               {"lanes", &kLanes}, {"limits", &kLimits}, {"linkConfig", &kLinkConfig},
               {"manufacturing", &kManufacturing}, {"memorySizeMB", &kWord}, {"mfcDefaults", &kMfcDefaults},
               {"mfgPage8Entries", &kByte}, {"muxModes", &kDigitList}, {"nvmeInitErrors", &kNvmeInitErrors},
               {"oob", &kOob}, {"oobAfterReboot", &kBoolean}, {"oobDefaults", &kOob}, {"operationSeconds", &kNumberMap},
               {"patrolRead", &kSchedule}, {"patrolReadRecord", &kPatrolReadRecord}, {"pciSlot", &kByte},
               {"pendingComponents", &kComponents}, {"pendingPackage", &kText}, {"personality", &kByte},
               {"personalityRecord", &kPersonalityRecord}, {"phys", &kPhys}, {"powerMilliwatts", &kWord},
               {"poweredOnAt", &kNumber}, {"productName", &kText}, {"profiles", &kProfiles},
               {"properties", &kProperties}, {"sasAddress", &kNumber}, {"sbrPage", &kSbrPage},
               {"scrubPatterns", &kNumber}, {"securityPages", &kSecurityPages}, {"serialNumber", &kText},
               {"snapdumpProps", &kSnapdumpProps}, {"spdmResetAfterChange", &kBoolean}, {"vfAffiliation", &kHex},
               {"vfMap*", &kHex});

// The rest of a controller.
SIMCORE_OBJECT(kEventCapture, {"mask", &kDword}, {"mode", &kDword}, {"state", &kDword});
SIMCORE_OBJECT(kAlarm, {"present", &kBoolean}, {"state", &kByte});
SIMCORE_OBJECT(kCheckStatus, {"aborted", &kBoolean}, {"done", &kByte}, {"iterations", &kDword}, {"passLds", &kBytes},
               {"queuedLds", &kBytes}, {"state", &kByte});
SIMCORE_OBJECT(kPatrolStatus, {"done", &kByte}, {"iterations", &kDword}, {"passDrives", &kNumber}, {"state", &kByte});
SIMCORE_OBJECT(kDebugQueue, {"data", &kHex}, {"header", &kHex});
SIMCORE_OBJECT(kMonitor, {"cleared", &kNumber}, {"config", &kDpmConfig}, {"state", &kByte});
SIMCORE_OBJECT(kDriver, {"name", &kText}, {"version", &kText});
SIMCORE_OBJECT(kMarkers, {"boot", &kDword}, {"clear", &kDword}, {"shutdown", &kDword});
SIMCORE_OBJECT(kEvent, {"argType", &kByte}, {"class", &kByte}, {"code", &kDword}, {"data", &kHex},
               {"description", &kText}, {"locale", &kWord}, {"timeStamp", &kDword});
SIMCORE_OBJECT(kFlashTransaction, {"length", &kDword}, {"open", &kByte}, {"received", &kDword});
SIMCORE_OBJECT(kFwSession, {"commands", &kNumber}, {"devices", &kWordDigits}, {"force", &kBoolean},
               {"imageSize", &kDword}, {"parallel", &kBoolean}, {"sent", &kNumber});
SIMCORE_OBJECT(kPci, {"bus", &kByte}, {"device", &kByte}, {"deviceId", &kWord}, {"domain", &kWord},
               {"function", &kByte}, {"linkRate", &kByte}, {"linkWidth", &kByte}, {"subDeviceId", &kWord},
               {"subVendorId", &kWord}, {"vendorId", &kWord});
SIMCORE_OBJECT(kScrubPattern, {"mask", &kDword}, {"mode", &kByte});
SIMCORE_OBJECT(kPendingKey, {"keyId", &kText}, {"keyVerifier", &kText}, {"passPhraseVerifier", &kText},
               {"salt", &kText});
SIMCORE_OBJECT(kSecurity, {"ekm", &kBoolean}, {"ekmMode", &kByte}, {"escrowUnlocks", &kNumber}, {"keyId", &kText},
               {"keyVerifier", &kText}, {"passPhraseVerifier", &kText}, {"pending", &kPendingKey}, {"salt", &kText});
SIMCORE_OBJECT(kSnapdump, {"data", &kHex}, {"format", &kByte}, {"id", &kByte}, {"replyLength", &kDword},
               {"size", &kDword}, {"time", &kDigitList}, {"type", &kByte});
SIMCORE_OBJECT(kSpanAnswer, {"drivesPerSpan", &kByteDigits}, {"spans", &kByte});
SIMCORE_OBJECT(kSlot, {"chain", &kHex}, {"csrPending", &kBoolean}, {"csrSubject", &kText}, {"sealed", &kBoolean});
SIMCORE_OBJECT(kCacheFlush, {"dirtyWindows", &kDword}, {"forceFlushCount", &kDword});
SIMCORE_OBJECT(kTermLog, {"setting", &kByte}, {"text", &kText});
SIMCORE_OBJECT(kVpd, {"region0", &kVpdRegion}, {"region1", &kVpdRegion});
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
               {"expanders", &kExpanders}, {"factoryDefaults", &kNumber}, {"firstEventSeqNum", &kDword},
               {"flashErases", &kNumber}, {"flashTransaction", &kFlashTransaction}, {"foreignConfigs", &kForeigns},
               {"fwDebugWrites", &kNumber}, {"ha", &kByte}, {"id", &kControllerId}, {"laneSpeeds", &kNumberMap},
               {"lastPrepare", &kFwSession}, {"logicalDrives", &kLds}, {"maintenanceMode", &kByte},
               {"muxModes", &kDigitList}, {"nvmeErrors", &kNumber}, {"oemId", &kByte},
               {"otherNodeTargetIds", &kByteDigits}, {"patrolReadStatus", &kPatrolStatus}, {"pci", &kPci},
               {"pdFwOffline", &kBoolean}, {"pdFwSession", &kFwSession}, {"pdFwStatus", &kNumberMap},
               {"pendingPersonality", &kByte}, {"pendingProfile", &kWord}, {"phySpeeds", &kNumberMap},
               {"pinnedTargetIds", &kByteDigits}, {"platformSecurity", &kNumberMap}, {"preservedCache", &kByteDigits},
               {"profile", &kProfile}, {"restarts", &kNumber}, {"scrubPattern", &kScrubPattern},
               {"security", &kSecurity}, {"shutDown", &kBoolean}, {"shutdowns", &kNumber}, {"slotErrors", &kNumberMap},
               {"snapdumpGrowth", &kNumber}, {"snapdumps", &kSnapdumps}, {"spanListAnswer", &kSpanAnswer},
               {"spares", &kSpares}, {"spdmSlots", &kSlots}, {"sscFlush", &kCacheFlush}, {"ttyLog", &kTermLog},
               {"vpd", &kVpd});

// The whole document.
SIMCORE_OBJECT(kFault, {"after", &kNumber}, {"cmd", &kByte}, {"count", &kNumber}, {"ctrl", &kDword},
               {"drive", &kDeviceId}, {"driveState", &kFaultState}, {"listCount", &kNumber}, {"opcode", &kDword},
               {"overLength", &kNumber}, {"scsiOpcode", &kByte}, {"shortReply", &kNumber}, {"status", &kDword},
               {"type", &kByte});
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

// A number member: false when absent; 0 when it does not read as a number.
bool idIn(const json& item, const char* member, uint64_t* out) {
    const json* found = simcore::findMember(item, member);
    *out = 0;
    if (found == nullptr) return false;
    readNumber(*found, out);
    return true;
}

// A set of ids: a bitmap up to the largest below 2^16 met (the ids the shapes allow), a tree for
// any beyond.
class IdSet {
public:
    // False when the id was there already.
    bool insert(uint64_t id) {
        if (id >= kSmall) return large.insert(id).second;
        const size_t word = static_cast<size_t>(id / 32);
        if (word >= bits.size()) bits.resize(word + 1, 0);
        const uint32_t bit = uint32_t(1) << (id % 32);
        if ((bits[word] & bit) != 0) return false;
        bits[word] |= bit;
        return true;
    }
    bool has(uint64_t id) const {
        if (id >= kSmall) return large.count(id) != 0;
        const size_t word = static_cast<size_t>(id / 32);
        return word < bits.size() && (bits[word] & (uint32_t(1) << (id % 32))) != 0;
    }

private:
    static constexpr uint64_t kSmall = uint64_t(1) << 16;
    std::vector<uint32_t> bits;
    std::set<uint64_t> large;
};

// Items by id, looked up by binary search: ids sorted with their items, the first item of an id
// standing for it.
template <typename T>
class IdTable {
public:
    void add(uint64_t id, T item) { rows.push_back({id, rows.size(), item}); }
    void sort() {
        std::sort(rows.begin(), rows.end(),
                  [](const Row& a, const Row& b) { return a.id != b.id ? a.id < b.id : a.order < b.order; });
    }
    // The item of the id, else `otherwise`.
    T find(uint64_t id, T otherwise) const {
        auto at = std::lower_bound(rows.begin(), rows.end(), id, [](const Row& r, uint64_t v) { return r.id < v; });
        return at != rows.end() && at->id == id ? at->item : otherwise;
    }

private:
    struct Row {
        uint64_t id;
        size_t order;
        T item;
    };
    std::vector<Row> rows;
};

std::string blocksText(uint64_t blocks) { return std::to_string(blocks) + (blocks == 1 ? " block" : " blocks"); }

// The spans of the configuration's logical drives: each within its array's blocks per drive, none
// over another's.
std::string validateSpans(const json& c, const std::string& where) {
    // The last array of a reference stands for it, as a later assignment would make it.
    IdTable<uint64_t> perDrive;
    const json& arrays = listIn(c, "arrays");
    for (size_t i = arrays.size(); i-- > 0;) perDrive.add(idOf(arrays[i], "ref"), idOf(arrays[i], "sizeBlocks"));
    perDrive.sort();
    struct Extent {
        uint64_t array, start, end, target;
    };
    std::vector<Extent> extents;
    for (const json& ld : listIn(c, "logicalDrives")) {
        const uint64_t target = idOf(ld, "targetId");
        for (const json& span : listIn(ld, "spans")) {
            const uint64_t ref = idOf(span, "array"), start = idOf(span, "startBlock"), blocks = idOf(span, "blocks");
            const uint64_t size = perDrive.find(ref, 0);
            if (start > size || blocks > size - start)
                return where + ": logical drive " + std::to_string(target) + " (" + blocksText(blocks) +
                       " from block " + std::to_string(start) + ") does not fit in array " + std::to_string(ref) +
                       " of " + blocksText(size) + " per drive";
            if (blocks != 0) extents.push_back({ref, start, start + blocks, target});
        }
    }
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) {
        return a.array != b.array ? a.array < b.array : a.start < b.start;
    });
    for (size_t i = 1; i < extents.size(); ++i) {
        const Extent &before = extents[i - 1], &here = extents[i];
        if (here.array == before.array && here.start < before.end)
            return where + ": logical drives " + std::to_string(before.target) + " and " + std::to_string(here.target) +
                   " overlap on array " + std::to_string(here.array) + " from block " + std::to_string(here.start);
        // The one ending last stands for both against the next.
        if (here.array == before.array && before.end > here.end)
            extents[i] = {here.array, here.start, before.end, before.target};
    }
    return std::string();
}

// The members of the controller's own arrays: none of 0 blocks, each holding its array's blocks per
// drive within the size it joined with (its row's coerced size, else its own).
std::string validateMembers(const json& c, const std::string& where) {
    // The last drive of an id stands for it, as a later assignment would make it.
    IdTable<const json*> drives;
    const json& listed = listIn(c, "drives");
    for (size_t i = listed.size(); i-- > 0;) drives.add(idOf(listed[i], "deviceId"), &listed[i]);
    drives.sort();
    for (const json& a : listIn(c, "arrays")) {
        const uint64_t ref = idOf(a, "ref"), size = idOf(a, "sizeBlocks");
        for (const json& e : listIn(a, "drives")) {
            const json* missing = simcore::findMember(e, "missing");
            if (missing != nullptr && *missing == true) continue;
            const uint64_t id = idOf(e, "deviceId");
            const json* drive = drives.find(id, nullptr);
            const uint64_t raw = drive != nullptr ? idOf(*drive, "sizeBlocks") : 0;
            if (raw == 0)
                return where + ": drive " + std::to_string(id) + " of 0 blocks is a member of array " +
                       std::to_string(ref);
            uint64_t joined = 0;
            const uint64_t coerced = idIn(e, "coercedBlocks", &joined) ? std::min(raw, joined) : raw;
            if (size > coerced)
                return where + ": array " + std::to_string(ref) + " of " + blocksText(size) +
                       " per drive is larger than drive " + std::to_string(id) + " (" + blocksText(coerced) + ")";
        }
    }
    return std::string();
}

// An LD's strip size: 0 (512 bytes), or one the controller's profile allows (its limits, else
// codes 1 to 11).
std::string validateStrips(const json& c, const std::string& where) {
    const json& limits = listIn(listIn(c, "profile"), "limits");
    const uint64_t least = simcore::hasMember(limits, "minStripSize") ? idOf(limits, "minStripSize") : 1;
    const uint64_t most = simcore::hasMember(limits, "maxStripSize") ? idOf(limits, "maxStripSize") : 11;
    const json& lds = listIn(c, "logicalDrives");
    for (size_t i = 0; i < lds.size(); ++i) {
        if (!simcore::hasMember(lds[i], "stripSize")) continue;
        const uint64_t strip = idOf(lds[i], "stripSize");
        if (strip != 0 && (strip < least || strip > most))
            return where + ".logicalDrives[" + std::to_string(i) + "].stripSize is not 0 or a strip size from " +
                   std::to_string(least) + " to " + std::to_string(most) + " (the profile's limits)";
    }
    return std::string();
}

// The configuration of one controller, its members of their shape: drives, arrays, logical drives
// and spares that name each other consistently, the drives those `drivesOf` lists.
std::string validateConfiguration(const json& c, const std::string& where, const json& drivesOf) {
    IdSet drives, members, arrays, targets, spares;
    uint64_t id = 0;
    for (const json& d : listIn(drivesOf, "drives")) {
        if (!idIn(d, "deviceId", &id)) return where + ": a drive without a \"deviceId\"";
        if (!drives.insert(id)) return where + ": drive " + std::to_string(id) + " is listed twice";
    }
    for (const json& a : listIn(c, "arrays")) {
        uint64_t ref = 0;
        if (!idIn(a, "ref", &ref) || !simcore::hasMember(a, "drives"))
            return where + ": an array without \"ref\" and \"drives\"";
        if (!arrays.insert(ref)) return where + ": array " + std::to_string(ref) + " is listed twice";
        const json& rows = listIn(a, "drives");
        if (rows.empty() || rows.size() > 32)
            return where + ": array " + std::to_string(ref) + " has no drives or more than 32";
        for (const json& e : rows) {
            const json* missing = simcore::findMember(e, "missing");
            if (missing != nullptr && *missing == true) continue;
            if (!idIn(e, "deviceId", &id) || !drives.has(id))
                return where + ": array " + std::to_string(ref) + " names a drive that is not listed";
            if (!members.insert(id)) return where + ": drive " + std::to_string(id) + " is in two arrays";
        }
    }
    for (const json& ld : listIn(c, "logicalDrives")) {
        uint64_t target = 0;
        if (!idIn(ld, "targetId", &target) || !simcore::hasMember(ld, "spans"))
            return where + ": a logical drive without \"targetId\" and \"spans\"";
        if (!targets.insert(target)) return where + ": target id " + std::to_string(target) + " is used twice";
        const json& spans = listIn(ld, "spans");
        if (spans.empty() || spans.size() > 8)
            return where + ": logical drive " + std::to_string(target) + " has no spans or more than 8";
        uint8_t naa[16];
        const json* naaId = simcore::findMember(ld, "naaId");
        if (naaId != nullptr && !fromHex(naaId->get_ref<const std::string&>(), naa, sizeof(naa)))
            return where + ": logical drive " + std::to_string(target) + " has an \"naaId\" of other than 16 bytes";
        for (const json& span : spans) {
            uint64_t ref = 0;
            if (!idIn(span, "array", &ref) || !arrays.has(ref))
                return where + ": logical drive " + std::to_string(target) + " lies on an array that is not listed";
        }
    }
    for (const json& s : listIn(c, "spares")) {
        if (!idIn(s, "deviceId", &id) || !drives.has(id)) return where + ": a spare names a drive that is not listed";
        if (members.has(id) || !spares.insert(id))
            return where + ": drive " + std::to_string(id) + " is a spare and configured otherwise";
        const json& to = listIn(s, "dedicatedTo");
        if (to.size() > 16) return where + ": spare " + std::to_string(id) + " serves too many arrays";
        for (const json& ref : to) {
            uint64_t n = 0;
            readNumber(ref, &n);
            if (!arrays.has(n)) return where + ": spare " + std::to_string(id) + " serves an array that is not listed";
        }
    }
    return validateSpans(c, where);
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
    if (fault.empty()) fault = validateMembers(c, where);
    if (fault.empty()) fault = validateStrips(c, where);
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
