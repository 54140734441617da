// The check of the driver host's state: its shape, every member the driver, its adapters and the
// host's storage view read with what it may hold, then what its members name. Plain constant
// tables: a write-back at the process's end still checks.
#include "platform/iocsim/Driver.h"

#include <set>
#include <string>

#include "platform/iocsim/Bytes.h"
#include "platform/iocsim/OsView.h"

#include "platform/simcore/StateShape.h"
#include "platform/simhost/SimHost.h"

namespace iocsim {

namespace {

using simcore::kBoolean;
using simcore::kDigitList;
using simcore::kDigits;
using simcore::kNull;
using simcore::kNumber;
using simcore::kNumberMap;
using simcore::kNumbers;
using simcore::kText;
using simcore::kTextMap;
using simcore::Member;
using simcore::Shape;

constexpr const char* kKindNames[] = {"sas", "sata", "sep", "tape", "expander", "nvme", "pcieSwitch"};
constexpr Shape kKind = simcore::nameOf(kKindNames);
constexpr const char* kMediaNames[] = {"ssd", "hdd"};
constexpr Shape kMedia = simcore::nameOf(kMediaNames);
constexpr const char* kRoadNames[] = {"mgmt", "ioctl"};
constexpr Shape kRoad = simcore::nameOf(kRoadNames);
constexpr const char* kRequestNames[] = {"info", "pci", "mpi", "query", "enable", "report", "reset"};
constexpr Shape kRequest = simcore::nameOf(kRequestNames);
constexpr const char* kMutationNames[] = {"removeDevice", "reset"};
constexpr Shape kMutation = simcore::nameOf(kMutationNames);

// The adapter's own records.
SIMCORE_OBJECT(kPci, {"bus", &kNumber}, {"device", &kNumber}, {"deviceId", &kNumber}, {"domain", &kNumber},
               {"function", &kNumber}, {"revision", &kNumber}, {"subDeviceId", &kNumber}, {"subVendorId", &kNumber},
               {"vendorId", &kNumber});
SIMCORE_OBJECT(kFacts, {"capabilities", &kNumber}, {"exceptions", &kNumber}, {"fwVersion", &kNumber},
               {"maxChainDepth", &kNumber}, {"maxDevHandle", &kNumber}, {"maxEnclosures", &kNumber},
               {"maxInitiators", &kNumber}, {"maxSasExpanders", &kNumber}, {"maxTargets", &kNumber},
               {"msgVersion", &kNumber}, {"productId", &kNumber}, {"replyFrameSize", &kNumber},
               {"requestCredit", &kNumber}, {"requestFrameSize", &kNumber});
SIMCORE_OBJECT(kPage, {"address", &kNumber}, {"attributes", &kNumber}, {"current", &kText}, {"default", &kText},
               {"extType", &kNumber}, {"faultAction", &kNumber}, {"number", &kNumber}, {"nvram", &kText},
               {"readFaults", &kNumber}, {"type", &kNumber});
constexpr Shape kPages = simcore::listOf(kPage);
SIMCORE_OBJECT(kEvent, {"data", &kText}, {"seq", &kNumber}, {"type", &kNumber});
constexpr Shape kEvents = simcore::listOf(kEvent);
SIMCORE_OBJECT(kLogEntry, {"code", &kNumber}, {"data", &kText}, {"seq", &kNumber}, {"time", &kNumber});
constexpr Shape kLogEntries = simcore::listOf(kLogEntry);
SIMCORE_OBJECT(kFirmwareLog, {"changeable", &kBoolean}, {"entries", &kLogEntries}, {"nextSeq", &kNumber});
constexpr Shape kRegion = simcore::either(kText, kNumber);
constexpr Shape kRegions = simcore::mapOf(kRegion);
SIMCORE_OBJECT(kDownload, {"bytes", &kText}, {"type", &kNumber});
constexpr Shape kCounters = simcore::mapOf(kNumbers);
SIMCORE_OBJECT(kLoopback, {"busy", &kNumber}, {"errors", &kCounters}, {"iocStatus", &kNumber}, {"runs", &kNumber});
SIMCORE_OBJECT(kApplication, {"active", &kBoolean}, {"rows", &kNumberMap}, {"valid", &kBoolean});
constexpr Shape kApplications = simcore::listOf(kApplication);
SIMCORE_OBJECT(kPsoc, {"answer", &kText}, {"apps", &kApplications}, {"bootloaderVersion", &kNumber}, {"buffer", &kText},
               {"checkKind", &kNumber}, {"programming", &kNumber}, {"reserved", &kBoolean}, {"siliconId", &kNumber},
               {"siliconRev", &kNumber}, {"startFailures", &kNumber}, {"started", &kBoolean},
               {"verifyFails", &kBoolean}, {"version", &kText});
SIMCORE_OBJECT(kSecurity, {"csrLength", &kNumber}, {"pendingExport", &kText});

// The IR3 personality's RAID engine.
constexpr Shape kUpdateMode = simcore::either(kNumber, kNull);
SIMCORE_OBJECT(kRaidDisk, {"config", &kNumber}, {"fwUpdateMode", &kUpdateMode}, {"handle", &kNumber},
               {"number", &kNumber}, {"offlineReason", &kNumber}, {"slot", &kNumber}, {"state", &kNumber},
               {"statusFlags", &kNumber});
constexpr Shape kRaidDisks = simcore::listOf(kRaidDisk);
SIMCORE_OBJECT(kVolumeProgress, {"elapsed", &kNumber}, {"flags", &kNumber}, {"newMaxLba", &kNumber},
               {"remaining", &kNumber}, {"step", &kNumber}, {"total", &kNumber});
SIMCORE_OBJECT(kVolume, {"blockSize", &kNumber}, {"config", &kNumber}, {"creationFlags", &kNumber}, {"flags", &kNumber},
               {"handle", &kNumber}, {"inactiveStatus", &kNumber}, {"maxLba", &kNumber}, {"members", &kDigitList},
               {"name", &kText}, {"progress", &kVolumeProgress}, {"resyncRate", &kNumber}, {"scrubRate", &kNumber},
               {"settings", &kNumber}, {"state", &kNumber}, {"stripe", &kNumber}, {"type", &kNumber},
               {"wwid", &kNumber});
constexpr Shape kVolumes = simcore::listOf(kVolume);
SIMCORE_OBJECT(kRaid, {"configNum", &kNumber}, {"disks", &kRaidDisks}, {"piAttributes", &kNumber},
               {"volumes", &kVolumes});

// The topology: devices and enclosures.
constexpr Shape kPhyOrPhys = simcore::either(kNumber, kNumbers);
SIMCORE_OBJECT(kFwStage, {"length", &kNumber}, {"received", &kNumber}, {"revision", &kText});
SIMCORE_OBJECT(kLink, {"attachedPhy", &kNumber}, {"parent", &kNumber}, {"phy", &kNumber}, {"sasAddress", &kNumber});
constexpr Shape kLinks = simcore::listOf(kLink);
SIMCORE_OBJECT(kSense, {"asc", &kNumber}, {"ascq", &kNumber}, {"format", &kNumber}, {"key", &kNumber},
               {"opcode", &kNumber}, {"times", &kNumber});
SIMCORE_OBJECT(kDevice, {"accessStatus", &kNumber}, {"activations", &kNumber}, {"attachedPhy", &kPhyOrPhys},
               {"blockSize", &kNumber}, {"blocks", &kNumber}, {"connector", &kText}, {"deviceInfo", &kNumber},
               {"enclosure", &kNumber}, {"exponent", &kNumber}, {"fwStage", &kFwStage}, {"handle", &kNumber},
               {"kind", &kKind}, {"linkRate", &kNumber}, {"links", &kLinks}, {"luns", &kNumbers}, {"maxRate", &kNumber},
               {"media", &kMedia}, {"model", &kText}, {"numPhys", &kNumber}, {"parent", &kNumber},
               {"peripheralType", &kNumber}, {"phy", &kPhyOrPhys}, {"pi", &kNumber}, {"port", &kNumber},
               {"product", &kText}, {"programmedMaxRate", &kNumber}, {"readCap16Fails", &kNumber},
               {"refusedPhys", &kDigitList}, {"reportGeneralResult", &kNumber}, {"revision", &kText},
               {"sasAddress", &kNumber}, {"sataSpeeds", &kNumber}, {"sense", &kSense}, {"senseAnswered", &kNumber},
               {"serial", &kText}, {"slot", &kNumber}, {"underrun", &kNumber}, {"vendor", &kText},
               {"vendorId", &kNumber});
constexpr Shape kDevices = simcore::listOf(kDevice);
SIMCORE_OBJECT(kSes, {"descriptorLength", &kNumber}, {"generation", &kNumber}, {"logicalId", &kNumber},
               {"thresholds", &kNumberMap}, {"types", &simhost::kSesTypes}, {"vendorLength", &kNumber});
SIMCORE_OBJECT(kEnclosure, {"additionalStatus", &kBoolean}, {"aesSlots", &kDigitList}, {"alarms", &kNumber},
               {"chassisSlot", &kNumber}, {"fans", &kNumber}, {"flags", &kNumber}, {"handle", &kNumber},
               {"level", &kNumber}, {"logicalId", &kNumber}, {"numSlots", &kNumber}, {"oem", &kNumber},
               {"powerSupplies", &kNumber}, {"product", &kText}, {"revision", &kText}, {"sasAddress", &kNumber},
               {"sepHandle", &kNumber}, {"ses", &kSes}, {"sims", &kNumber}, {"slotStatus", &kNumberMap},
               {"slots", &kNumber}, {"startSlot", &kNumber}, {"temperatureSensors", &kNumber}, {"vendor", &kText});
constexpr Shape kEnclosures = simcore::listOf(kEnclosure);
SIMCORE_OBJECT(kTopology, {"devices", &kDevices}, {"enclosures", &kEnclosures});

constexpr Shape kIoc = simcore::number(127);
SIMCORE_OBJECT(kAdapter, {"cleanStatus", &kNumber}, {"cleans", &kNumber}, {"download", &kDownload},
               {"downloadBusy", &kNumber}, {"eventDepth", &kNumber}, {"eventMask", &kNumbers}, {"events", &kEvents},
               {"facts", &kFacts}, {"firmwareLog", &kFirmwareLog}, {"hostNumber", &kNumber}, {"images", &kRegions},
               {"ioc", &kIoc}, {"linkRate", &kNumber}, {"loopback", &kLoopback}, {"nextEventSeq", &kNumber},
               {"pages", &kPages}, {"pci", &kPci}, {"pendingImages", &kTextMap}, {"phyErrors", &kCounters},
               {"phys", &kNumber}, {"powerCycle", &kBoolean}, {"psoc", &kPsoc}, {"raid", &kRaid}, {"resets", &kNumber},
               {"sasAddress", &kNumber}, {"security", &kSecurity}, {"topology", &kTopology}, {"type", &kNumber});
constexpr Shape kAdapters = simcore::listOf(kAdapter, kMaxAdapters);

// The host's storage view.
constexpr Shape kPath = simcore::listOf(kDigits, 3);
constexpr Shape kPaths = simcore::listOf(kPath);
SIMCORE_OBJECT(kOsDevice, {"blocks", &kNumber}, {"gptEntries", &kDigits}, {"gptLast", &kDigits},
               {"image", &simhost::kImage}, {"inquiry", &kText}, {"mbrCount", &kDigits}, {"mbrStart", &kDigits},
               {"node", &kText}, {"paths", &kPaths}, {"sectors", &kTextMap}, {"uid", &kText}, {"vpd83", &kText},
               {"vpdFails", &kBoolean});
constexpr Shape kOsDevices = simcore::listOf(kOsDevice);
SIMCORE_OBJECT(kOsAdapter, {"bus", &kNumber}, {"device", &kNumber}, {"devices", &kOsDevices}, {"function", &kNumber},
               {"host", &kNumber}, {"name", &kText});
constexpr Shape kOsAdapters = simcore::listOf(kOsAdapter);
SIMCORE_OBJECT(kById, {"link", &kText}, {"name", &kText});
constexpr Shape kByIds = simcore::listOf(kById);
SIMCORE_OBJECT(kOsView, {"adapters", &kOsAdapters}, {"byId", &kByIds}, {"inCos", &kBoolean},
               {"rescanFailures", &kNumber});

// The whole document.
SIMCORE_OBJECT(kDriver, {"controlDevice", &kBoolean}, {"managementRoad", &kBoolean}, {"name", &kText},
               {"release", &kText}, {"sleepPerMille", &kNumber}, {"system", &kText}, {"version", &kText});
SIMCORE_OBJECT(kFault, {"action", &kNumber}, {"after", &kNumber}, {"count", &kNumber}, {"errno", &kNumber},
               {"extType", &kNumber}, {"handle", &kNumber}, {"ioc", &kNumber}, {"iocStatus", &kNumber},
               {"mutation", &kMutation}, {"pageCode", &kNumber}, {"pageNumber", &kNumber}, {"pageType", &kNumber},
               {"request", &kRequest}, {"road", &kRoad}, {"scsiOpcode", &kNumber}, {"sepAction", &kNumber},
               {"shortReply", &kNumber});
constexpr Shape kFaults = simcore::listOf(kFault);
SIMCORE_OBJECT(kDriverHost, {"adapters", &kAdapters}, {"driver", &kDriver}, {"faults", &kFaults}, {"osView", &kOsView});

}  // namespace

const simcore::Shape& driverHostShape() { return kDriverHost; }

std::string validateDriverHost(const json& state) {
    std::string fault = simcore::checkShape(state, kDriverHost, "");
    if (!fault.empty()) return fault;
    const json* adapters = simcore::findMember(state, "adapters");
    if (adapters == nullptr) return "adapters is missing";
    std::set<uint64_t> iocs;
    for (size_t i = 0; i < adapters->size(); ++i) {
        const json& a = (*adapters)[i];
        const std::string where = "adapters[" + std::to_string(i) + "]";
        if (!simcore::hasMember(a, "ioc")) return where + ": \"ioc\" is not a number from 0 to 127";
        const uint64_t ioc = number(a, "ioc", 0);
        if (!iocs.insert(ioc).second) return where + ": ioc " + std::to_string(ioc) + " is used twice";
        const json* pages = simcore::findMember(a, "pages");
        for (size_t k = 0; pages != nullptr && k < pages->size(); ++k) {
            const json* current = simcore::findMember((*pages)[k], "current");
            if (current == nullptr) return where + ": a page without \"current\" bytes";
            const std::string& hex = current->get_ref<const std::string&>();
            // The largest page is a certificate slot's security page.
            if (hex.size() % 8 != 0 || hex.size() / 2 > 4264)
                return where + ": a page that is not whole 32-bit words of at most 4264 bytes";
        }
    }
    const json* view = simcore::findMember(state, "osView");
    return view != nullptr ? OsView::validate(*view) : std::string();
}

}  // namespace iocsim
