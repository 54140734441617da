// The enclosure show of an IT-family adapter.
#include "itcommands/enclosure/ITShwEncCp.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValue.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/EnclTable.h"
#include "commands/common/ITBytes.h"
#include "itcommands/common/ITEnclRow.h"
#include "log/DebugLog.h"

namespace {

const uint16_t kAllEnclosures = TOKEN_OBJ_ALL;

using namespace itbytes;

std::string hex64(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof(text), "0x%016llX", static_cast<unsigned long long>(v));
    return text;
}

const char* enclosureType(uint8_t type) {
    switch (type) {
        case 1:
            return "SAFTE";
        case 2:
            return "SES";
        case 3:
            return "SGPIO";
        default:
            return "Unknown";
    }
}

}  // namespace

std::string ITShwEncCp::getEnclLegend() {
    return "EID-Enclosure Device ID |PD-Physical drive count |PS-Power Supply count\nTSs-Temperature sensor count "
           "|Alms-Alarm count |SIM-SIM Count| ProdID=Product ID \n";
}

void ITShwEncCp::buildStatusRow(uint8_t ctrlIndex, uint16_t enclId, int errorCode, const std::string& message,
                                json::Object& row) {
    EnclTable::addEnclStatusRow(ctrlIndex, enclId, errorCode, message, row);
}

void ITShwEncCp::buildEnclosureRow(uint8_t type, uint32_t ctrlId, uint32_t entryIndex, json::Object& row) {
    buildEnclosureTableRow(type, ctrlId, enclList[entryIndex], row);
}

void ITShwEncCp::getEnclInquiryStrings(const uint8_t* pdInfo, uint8_t* text90) {
    ITUtils::GetInquiryData(pdInfo, text90);
}

int ITShwEncCp::formEnclosureInformation(uint8_t type, uint32_t ctrlId, uint32_t entryIndex, json::Object& block) {
    const EnclListEntry& entry = enclList[entryIndex];
    std::unique_ptr<uint8_t[]> ctrlInfo(new uint8_t[ITUtils::kCtrlInfoSize]());
    int status = ITUtils::getQxCtrlInfo(type, ctrlId, ctrlInfo.get());
    if (status != 0) return status;
    uint8_t pd[ITUtils::kPdInfoSize] = {0};
    status = ITUtils::getPdInfo(type, ctrlId, entry.enclDeviceId, pd, 1);
    if (status != 0) return status;

    json::Object information;
    information["Device ID"] = json::Integer(entry.enclDeviceId);
    const std::string position =
        (ctrlInfo[1506] & 0x20) != 0 ? std::to_string(entry.enclLevel) : std::string("Unavailable");
    information[entry.enclSubtype == 2 ? "Chassis slot ID" : "Position"] = json::String(position);
    information["Enclosure Type"] = json::String(enclosureType(entry.enclType));
    information["Status"] = json::String(entry.fault != 0 ? "Faulty" : "OK");
    information["FRU Part Number"] = json::String("N/A");
    std::string serial = "N/A";
    ITUtils::getEnclSerialNum(ctrlId, type, static_cast<uint8_t>(entry.enclDeviceId), &serial);
    information["Enclosure Serial Number"] = json::String(serial);
    information["ESM Serial Number"] = json::String("N/A");
    information["Enclosure Zoning Mode"] = json::String("N/A");
    const uint16_t partner = rd16(pd, 366);
    if (partner == 0xFFFF)
        information["Partner Device ID"] = json::String("Unavailable");
    else
        information["Partner Device ID"] = json::Integer(partner);
    const char* deviceType = "Enclosure";
    if ((ctrlInfo[1456] & 0x80) != 0 && entry.fanCount == 0 && entry.psCount == 0 && entry.enclType != 3)
        deviceType = "Expander";
    else if (entry.enclConnectorIndex == 0xFF)
        deviceType = "Backplane";
    information["Device Type"] = json::String(deviceType);
    const uint64_t logicalId = rd64(pd, 216);
    debugLog(4, "ITShwEncCp::formEnclosureInformation EnclLogicalID: 0x%016llX",
             static_cast<unsigned long long>(logicalId));
    information["EnclLogicalID"] = json::String(hex64(logicalId));

    uint8_t text[90] = {0};
    getEnclInquiryStrings(pd, text);
    json::Object inquiry;
    inquiry["Vendor Identification"] = json::String(inquiryText(text, 0));
    inquiry["Product Identification"] = json::String(inquiryText(text, 20));
    inquiry["Product Revision Level"] = json::String(inquiryText(text, 40));

    const uint8_t paths = pd[192];
    debugLog(4, "ITShwEncCp::formEnclosureInformation Pd pathInfo count:%d", paths);
    json::Array addresses;
    for (uint8_t i = 0; i < 2 && i < paths; ++i) {
        const uint64_t address = rd64(pd, 200 + 8 * i);
        debugLog(4, "ITShwEncCp::formEnclosureInformation qxPdinfo pathinfo sasAddr[%d]: 0x%016llX", i,
                 static_cast<unsigned long long>(address));
        json::Object a;
        a["Index"] = json::Integer(i);
        a["SAS address"] = json::String(hex64(address));
        addresses.append(a);
    }
    block["Information"] = information;
    block["Inquiry Data"] = inquiry;
    if (!addresses.empty()) block["EnclSasAddress"] = addresses;
    return 0;
}

int ITShwEncCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITShwEncCp::process");
    KeyValueQuery options(cmd->getKeyValueList());
    if (options.count(TOKEN_STATUS) > 0 || options.count(TOKEN_PHY_ERROR_COUNTERS) > 0)
        return handleOuput(-1, "Un-supported command");
    const bool showAll = options.count(TOKEN_ALL) > 0;
    const uint32_t named = options.count(TOKEN_OBJ_ENCLOSURE);
    const ITTarget t = ITUtils::targetOf(cpController);
    std::unique_ptr<uint8_t[]> ctrlInfo(new uint8_t[ITUtils::kCtrlInfoSize]());
    int status = ITUtils::getQxCtrlInfo(t.type, t.ctrlId, ctrlInfo.get());
    if (status != 0) return status;
    const bool all = named > 0 && options.get(TOKEN_OBJ_ENCLOSURE, 0)->getUShortValue() == kAllEnclosures;
    if (all) debugLog(4, "ITShwEncCp::process  processing all enclosures");

    status = GetCLIEnclListFunc(t.type, t.ctrlId, &enclList, &enclCount, 1);
    if (status != 0) return handleOuput(status, "Failed to get enclosure information");
    bool notFound = false;
    auto statusRow = [&](uint16_t id, const char* message) {
        json::Object row;
        buildStatusRow(t.index, id, -1, message, row);
        detailedStatusRows->append(row);
        notFound = true;
    };
    if (enclCount == 0) statusRow(0, "Enclosure not found");

    // The entries shown: every entry, or each named one found in the list.
    std::vector<uint32_t> shown;
    if (all) {
        for (uint32_t i = 0; i < enclCount; ++i) shown.push_back(i);
    } else {
        for (uint32_t n = 0; n < named; ++n) {
            const uint16_t id = options.get(TOKEN_OBJ_ENCLOSURE, n)->getUShortValue();
            uint32_t i = 0;
            while (i < enclCount && enclList[i].enclDeviceId != id) ++i;
            if (i == enclCount) {
                statusRow(id, "Enclosure  not found");
                continue;
            }
            debugLog(4, "ITShwEncCp::process processing show for enclosure ID=%d ", id);
            shown.push_back(i);
        }
    }

    if (!showAll) {
        json::Array rows;
        for (uint32_t i : shown) {
            json::Object row;
            buildEnclosureRow(t.type, t.ctrlId, i, row);
            rows.append(row);
        }
        if (!shown.empty()) (*responseObject)["Properties"] = rows;
    } else {
        for (uint32_t i : shown) {
            json::Object block;
            formEnclosureInformation(t.type, t.ctrlId, i, block);
            json::Object row;
            buildEnclosureRow(t.type, t.ctrlId, i, row);
            json::Array properties;
            properties.append(row);
            block["Properties"] = properties;
            char name[48];
            std::snprintf(name, sizeof(name), "Enclosure /c%d/e%d ", t.index, enclList[i].enclDeviceId);
            (*responseObject)[name] = block;
        }
    }
    (*responseObject)["Legacy Message"] = json::String(getEnclLegend());
    return notFound ? -1 : 0;
}
