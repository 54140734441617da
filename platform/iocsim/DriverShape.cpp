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

// Fields' widths: a byte, a word, 32 bits (the rest hold 64).
constexpr Shape kByte = simcore::number(0xFF);
constexpr Shape kWord = simcore::number(0xFFFF);
constexpr Shape kDword = simcore::number(0xFFFFFFFFu);
constexpr Shape kDwordMap = simcore::mapOf(kDword);
constexpr Shape kBytes = simcore::listOf(kByte);
using simcore::kHex;
using simcore::kHexMap;
// A page's copies: the largest page is a certificate slot's security page.
constexpr Shape kPageBytes = simcore::hexBytes(4264);
// A device's logical block: 512, 520 or 4096 bytes.
constexpr uint64_t kBlockSizes[] = {512, 520, 4096};
constexpr Shape kBlockSize = simcore::numberOf(kBlockSizes);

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
SIMCORE_OBJECT(kPci, {"bus", &kByte}, {"device", &kByte}, {"deviceId", &kWord}, {"domain", &kDword},
               {"function", &kByte}, {"revision", &kByte}, {"subDeviceId", &kWord}, {"subVendorId", &kWord},
               {"vendorId", &kWord});
SIMCORE_OBJECT(kFacts, {"capabilities", &kDword}, {"exceptions", &kWord}, {"fwVersion", &kDword},
               {"maxChainDepth", &kByte}, {"maxDevHandle", &kWord}, {"maxEnclosures", &kWord},
               {"maxInitiators", &kWord}, {"maxSasExpanders", &kWord}, {"maxTargets", &kWord}, {"msgVersion", &kWord},
               {"productId", &kWord}, {"replyFrameSize", &kByte}, {"requestCredit", &kWord},
               {"requestFrameSize", &kWord});
SIMCORE_OBJECT(kPage, {"address", &kDword}, {"attributes", &kByte}, {"current", &kPageBytes}, {"default", &kPageBytes},
               {"extType", &kByte}, {"faultAction", &kNumber}, {"number", &kByte}, {"nvram", &kPageBytes},
               {"readFaults", &kNumber}, {"type", &kByte});
constexpr Shape kPages = simcore::listOf(kPage);
SIMCORE_OBJECT(kEvent, {"data", &kHex}, {"seq", &kDword}, {"type", &kDword});
constexpr Shape kEvents = simcore::listOf(kEvent);
SIMCORE_OBJECT(kLogEntry, {"code", &kDword}, {"data", &kHex}, {"seq", &kWord}, {"time", &kNumber});
constexpr Shape kLogEntries = simcore::listOf(kLogEntry);
SIMCORE_OBJECT(kFirmwareLog, {"changeable", &kBoolean}, {"entries", &kLogEntries}, {"nextSeq", &kWord});
constexpr Shape kRegion = simcore::either(kHex, kNumber);
constexpr Shape kRegions = simcore::mapOf(kRegion);
SIMCORE_OBJECT(kDownload, {"bytes", &kHex}, {"type", &kNumber});
constexpr Shape kCounters = simcore::mapOf(kNumbers);
SIMCORE_OBJECT(kLoopback, {"busy", &kNumber}, {"errors", &kCounters}, {"iocStatus", &kWord}, {"runs", &kNumber});
SIMCORE_OBJECT(kApplication, {"active", &kBoolean}, {"rows", &kNumberMap}, {"valid", &kBoolean});
constexpr Shape kApplications = simcore::listOf(kApplication);
SIMCORE_OBJECT(kPsoc, {"answer", &kHex}, {"apps", &kApplications}, {"bootloaderVersion", &kDword}, {"buffer", &kHex},
               {"checkKind", &kByte}, {"programming", &kByte}, {"reserved", &kBoolean}, {"siliconId", &kDword},
               {"siliconRev", &kByte}, {"startFailures", &kNumber}, {"started", &kBoolean}, {"verifyFails", &kBoolean},
               {"version", &kHex});
SIMCORE_OBJECT(kSecurity, {"csrLength", &kDword}, {"pendingExport", &kText});

// The IR3 personality's RAID engine.
constexpr Shape kUpdateMode = simcore::either(kNumber, kNull);
SIMCORE_OBJECT(kRaidDisk, {"config", &kNumber}, {"fwUpdateMode", &kUpdateMode}, {"handle", &kWord}, {"number", &kByte},
               {"offlineReason", &kByte}, {"slot", &kByte}, {"state", &kByte}, {"statusFlags", &kDword});
constexpr Shape kRaidDisks = simcore::listOf(kRaidDisk);
SIMCORE_OBJECT(kVolumeProgress, {"elapsed", &kDword}, {"flags", &kDword}, {"newMaxLba", &kNumber},
               {"remaining", &kNumber}, {"step", &kNumber}, {"total", &kNumber});
SIMCORE_OBJECT(kVolume, {"blockSize", &kBlockSize}, {"config", &kNumber}, {"creationFlags", &kNumber},
               {"flags", &kDword}, {"handle", &kWord}, {"inactiveStatus", &kByte}, {"maxLba", &kNumber},
               {"members", &kDigitList}, {"name", &kText}, {"progress", &kVolumeProgress}, {"resyncRate", &kNumber},
               {"scrubRate", &kNumber}, {"settings", &kWord}, {"state", &kByte}, {"stripe", &kNumber}, {"type", &kByte},
               {"wwid", &kNumber});
constexpr Shape kVolumes = simcore::listOf(kVolume);
SIMCORE_OBJECT(kRaid, {"configNum", &kNumber}, {"disks", &kRaidDisks}, {"piAttributes", &kDword},
               {"volumes", &kVolumes});

// The topology: devices and enclosures.
constexpr Shape kPhyOrPhys = simcore::either(kByte, kBytes);
SIMCORE_OBJECT(kFwStage, {"length", &kDword}, {"received", &kDword}, {"revision", &kText});
SIMCORE_OBJECT(kLink, {"attachedPhy", &kByte}, {"parent", &kWord}, {"phy", &kByte}, {"sasAddress", &kNumber});
constexpr Shape kLinks = simcore::listOf(kLink);
SIMCORE_OBJECT(kSense, {"asc", &kByte}, {"ascq", &kByte}, {"format", &kByte}, {"key", &kByte}, {"opcode", &kByte},
               {"times", &kNumber});
SIMCORE_OBJECT(kDevice, {"accessStatus", &kByte}, {"activations", &kNumber}, {"attachedPhy", &kPhyOrPhys},
               {"blockSize", &kBlockSize}, {"blocks", &kNumber}, {"connector", &kText}, {"deviceInfo", &kDword},
               {"enclosure", &kWord}, {"exponent", &kByte}, {"fwStage", &kFwStage}, {"handle", &kWord},
               {"kind", &kKind}, {"linkRate", &kByte}, {"links", &kLinks}, {"luns", &kNumbers}, {"maxRate", &kByte},
               {"media", &kMedia}, {"model", &kText}, {"numPhys", &kByte}, {"parent", &kWord},
               {"peripheralType", &kByte}, {"phy", &kPhyOrPhys}, {"pi", &kByte}, {"port", &kByte}, {"product", &kText},
               {"programmedMaxRate", &kByte}, {"readCap16Fails", &kNumber}, {"refusedPhys", &kDigitList},
               {"reportGeneralResult", &kByte}, {"revision", &kText}, {"sasAddress", &kNumber}, {"sataSpeeds", &kWord},
               {"sense", &kSense}, {"senseAnswered", &kNumber}, {"serial", &kText}, {"slot", &kWord},
               {"underrun", &kNumber}, {"vendor", &kText}, {"vendorId", &kWord});
constexpr Shape kDevices = simcore::listOf(kDevice);
SIMCORE_OBJECT(kSes, {"descriptorLength", &kNumber}, {"generation", &kDword}, {"logicalId", &kNumber},
               {"thresholds", &kNumberMap}, {"types", &simhost::kSesTypes}, {"vendorLength", &kNumber});
SIMCORE_OBJECT(kEnclosure, {"additionalStatus", &kBoolean}, {"aesSlots", &kDigitList}, {"alarms", &kNumber},
               {"chassisSlot", &kByte}, {"fans", &kNumber}, {"flags", &kWord}, {"handle", &kWord}, {"level", &kByte},
               {"logicalId", &kNumber}, {"numSlots", &kWord}, {"oem", &kByte}, {"powerSupplies", &kNumber},
               {"product", &kText}, {"revision", &kText}, {"sasAddress", &kNumber}, {"sepHandle", &kWord},
               {"ses", &kSes}, {"sims", &kNumber}, {"slotStatus", &kDwordMap}, {"slots", &kNumber},
               {"startSlot", &kWord}, {"temperatureSensors", &kNumber}, {"vendor", &kText});
constexpr Shape kEnclosures = simcore::listOf(kEnclosure);
SIMCORE_OBJECT(kTopology, {"devices", &kDevices}, {"enclosures", &kEnclosures});

constexpr Shape kIoc = simcore::number(127);
SIMCORE_OBJECT(kAdapter, {"cleanStatus", &kWord}, {"cleans", &kNumber}, {"download", &kDownload},
               {"downloadBusy", &kNumber}, {"eventDepth", &kWord}, {"eventMask", &kNumbers}, {"events", &kEvents},
               {"facts", &kFacts}, {"firmwareLog", &kFirmwareLog}, {"hostNumber", &kDword}, {"images", &kRegions},
               {"ioc", &kIoc}, {"linkRate", &kByte}, {"loopback", &kLoopback}, {"nextEventSeq", &kNumber},
               {"pages", &kPages}, {"pci", &kPci}, {"pendingImages", &kHexMap}, {"phyErrors", &kCounters},
               {"phys", &kNumber}, {"powerCycle", &kBoolean}, {"psoc", &kPsoc}, {"raid", &kRaid}, {"resets", &kNumber},
               {"sasAddress", &kNumber}, {"security", &kSecurity}, {"topology", &kTopology}, {"type", &kNumber});
constexpr Shape kAdapters = simcore::listOf(kAdapter, kMaxAdapters);

// The host's storage view.
constexpr Shape kPath = simcore::listOf(kDigits, 3);
constexpr Shape kPaths = simcore::listOf(kPath);
SIMCORE_OBJECT(kOsDevice, {"blocks", &kNumber}, {"gptEntries", &kDigits}, {"gptLast", &kDigits},
               {"image", &simhost::kImage}, {"inquiry", &kHex}, {"mbrCount", &kDigits}, {"mbrStart", &kDigits},
               {"node", &kText}, {"paths", &kPaths}, {"sectors", &kHexMap}, {"uid", &kText}, {"vpd83", &kHex},
               {"vpdFails", &kBoolean});
constexpr Shape kOsDevices = simcore::listOf(kOsDevice);
SIMCORE_OBJECT(kOsAdapter, {"bus", &kByte}, {"device", &kByte}, {"devices", &kOsDevices}, {"function", &kByte},
               {"host", &kDword}, {"name", &kText});
constexpr Shape kOsAdapters = simcore::listOf(kOsAdapter);
SIMCORE_OBJECT(kById, {"link", &kText}, {"name", &kText});
constexpr Shape kByIds = simcore::listOf(kById);
SIMCORE_OBJECT(kOsView, {"adapters", &kOsAdapters}, {"byId", &kByIds}, {"inCos", &kBoolean},
               {"rescanFailures", &kNumber});

// The whole document.
SIMCORE_OBJECT(kDriver, {"controlDevice", &kBoolean}, {"managementRoad", &kBoolean}, {"name", &kText},
               {"release", &kText}, {"sleepPerMille", &kNumber}, {"system", &kText}, {"version", &kText});
SIMCORE_OBJECT(kFault, {"action", &kByte}, {"after", &kNumber}, {"count", &kNumber}, {"errno", &kDword},
               {"extType", &kByte}, {"handle", &kWord}, {"ioc", &kByte}, {"iocStatus", &kWord},
               {"mutation", &kMutation}, {"pageCode", &kByte}, {"pageNumber", &kByte}, {"pageType", &kByte},
               {"request", &kRequest}, {"road", &kRoad}, {"scsiOpcode", &kByte}, {"sepAction", &kByte},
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
