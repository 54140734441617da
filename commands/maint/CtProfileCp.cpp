// /cx show profile and /cx set profile profileid=N.
#include "commands/maint/CtProfileCp.h"

#include <cstdio>
#include <cstring>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/maint/MaintText.h"
#include "dispatch/RaidCpAccess.h"
#include "firmware/FwStatus.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"

namespace {

const size_t kHeaderRead = 80;
const size_t kHeader = 16;
const size_t kEntryRoom = 64;
// The last byte an entry row reads: the flags at 16.
const size_t kEntryBytes = 17;
const uint16_t kNonePending = 0xFFFF;
const uint16_t kMaxProfileId = 255;

uint16_t u16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

const char* yesNo(bool b) { return b ? "Yes" : "No"; }

}  // namespace

const char* CtProfileCp::modeText(uint8_t mode, uint8_t oemId) {
    switch (mode) {
        case 1:
            return "RAID";
        case 2:
            return "HBA";
        case 4:
            return "SDS";
        case 8:
            return oemId == 2 ? "eHBA" : "JBOD";
        default:
            return "Undefined";
    }
}

std::string CtProfileCp::getProfileLegend() {
    return "ProfID=Profile ID|MaxPhyDrv=Maximum Physical Drives|MaxLD=Maximum Logical Drives\n"
           "MaxPCIeDev=Maximum PCIe Devices|MaxAHCIDev=Maximum AHCI Devices\n"
           "Dflt=Default Profile|WBSup=Write Back Support|Curr=Current Profile\n"
           "Optm=Optimal Profile|Pend=Pending Profile|Cmp=Compatible Profile";
}

void CtProfileCp::addProfileRow(const char* mode, const std::string& idText, uint16_t maxPhysicalDrives,
                                uint16_t maxLogicalDrives, uint16_t maxPcieDevices, uint16_t maxAhciDevices,
                                bool optimal, bool compatible, bool isDefault, bool current, bool pending,
                                bool writeBack, json::Object& out) {
    out = json::Object();
    out["Mode"] = json::String(mode);
    out["ProfID"] = json::String(idText);
    out["MaxPhyDrv"] = json::Integer(maxPhysicalDrives);
    out["MaxLD"] = json::Integer(maxLogicalDrives);
    out["MaxPCIeDev"] = json::Integer(maxPcieDevices);
    out["MaxAHCIDev"] = json::Integer(maxAhciDevices);
    out["Dflt"] = json::String(yesNo(isDefault));
    out["Curr"] = json::String(yesNo(current));
    out["Optm"] = json::String(yesNo(optimal));
    out["Pend"] = json::String(yesNo(pending));
    out["WBSup"] = json::String(yesNo(writeBack));
    out["Cmp"] = json::String(yesNo(compatible));
}

int CtProfileCp::addProfileRows(const std::vector<uint8_t>& info, uint16_t currentId, uint16_t pendingId,
                                uint16_t count, uint8_t oemId) {
    if (info.size() < kHeader) return -1;
    const size_t step = u16(&info[4]);
    size_t at = kHeader;
    for (uint16_t i = 0; i < count; ++i, at += step) {
        // An entry size the controller reports may not lead past the reply.
        if (at + kEntryBytes > info.size()) break;
        const uint8_t* e = &info[at];
        const uint16_t id = u16(e);
        const uint8_t flags = e[16];
        addProfileRow(modeText(e[2], oemId), std::to_string(id), u16(e + 8), u16(e + 10), u16(e + 14), u16(e + 12),
                      (flags & 0x04) != 0, (flags & 0x02) != 0, (flags & 0x01) != 0, id == currentId, id == pendingId,
                      (flags & 0x10) != 0, row);
        profiles.append(row);
    }
    return 0;
}

int CtProfileCp::getProfileList(CpController* controller, json::Object& /*rowObject*/) {
    Adapter* adapter = nullptr;
    if (raidcp::adapterOf(controller, &adapter) != 0 || adapter == nullptr) return -1;
    uint32_t oem = 0;
    adapter->getOem(&oem);
    std::vector<uint8_t> head(kHeaderRead, 0);
    if (adapter->getProfileInfo(head.data(), static_cast<uint16_t>(head.size())) != 0) return -1;
    const uint16_t currentId = u16(&head[0]), pendingId = u16(&head[2]), count = u16(&head[6]);
    const size_t size = kHeader + kEntryRoom * count;
    // The request length is 16 bits: a list that does not fit is refused rather than cut.
    if (size > 0xFFFF) return -1;
    std::vector<uint8_t> info(size, 0);
    if (adapter->getProfileInfo(info.data(), static_cast<uint16_t>(size)) != 0) return -1;
    return addProfileRows(info, currentId, pendingId, count, static_cast<uint8_t>(oem));
}

int CtProfileCp::process(CpController* controller, CmdObject* cmd) {
    debugLog(3, "Entering CtProfileCp::process");
    profiles = json::Array();
    Adapter* adapter = nullptr;
    if (raidcp::adapterOf(controller, &adapter) != 0 || adapter == nullptr) return -1;
    uint8_t support = 0;
    adapter->getProfileMgmtSupport(&support);
    if (support == 0) return handleOuput(-1, "Profile management operations are not supported");
    const uint16_t verb = cmd->getTokenId();
    KeyValueQuery options(cmd->getKeyValueList());
    if (verb == TOKEN_SHOW) {
        row = json::Object();
        if (getProfileList(controller, row) != 0) return handleOuput(-1, "");
        if (!profiles.empty()) {
            (*responseObject)["Controller Properties"] = profiles;
            (*responseObject)["Legacy Message"] = json::String(getProfileLegend());
        }
        return 0;
    }
    if (verb != TOKEN_SET) return 0;
    if (support != 1) return handleOuput(-1, "Set profile not supported");
    KeyValue* idOption = options.get(TOKEN_PROFILE_ID, 0);
    const uint16_t profileId = idOption != nullptr ? idOption->getUShortValue() : 0;
    if (raidcp::adapterOf(controller, &adapter) != 0 || adapter == nullptr) return -1;
    if (profileId > kMaxProfileId) return handleOuput(-1, "Invalid profile id");
    std::vector<uint8_t> head(kHeaderRead, 0);
    int32_t status = adapter->getProfileInfo(head.data(), static_cast<uint16_t>(head.size()));
    if (u16(&head[0]) == profileId && u16(&head[2]) == kNonePending)
        return handleOuput(status, "No change in profile settings");
    uint8_t personality[24] = {};
    status = adapter->getPersonality(personality);
    if (status != 0) return handleOuput(status, "Failed to get personality settings");
    status = adapter->setPersonality(personality[0], profileId);
    char text[160];
    if (status == 0 || status == VX_STAT_OK_REBOOT_REQUIRED) {
        std::snprintf(
            text, sizeof(text), "ProfileID %d %s", profileId,
            status == 0 ? "has been set" : "has been set. Please reboot the system for the changes to take effect");
        return handleOuput(0, text);
    }
    return handleOuput(status, maint::fwErrorText(status));
}
