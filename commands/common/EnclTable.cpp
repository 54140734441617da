// The enclosure summary table: rows, Port# texts, status and counter rows, legends.
#include "commands/common/EnclTable.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/ArrayList.h"
#include "dispatch/CpController.h"
#include "dispatch/RaidCpAccess.h"
#include "document/OemTerminology.h"
#include "firmware/PdInfo.h"
#include "firmware/SasConfig.h"
#include "log/DebugLog.h"
#include "mfi/ExtEnclList.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"

namespace {

// Longest texts: Port# and partner texts, an enclosure's own connector text, one path's text.
const size_t kPortTextMax = 99;
const size_t kOwnTextMax = 199;
const size_t kPathTextMax = 39;
const uint8_t kNoConnector = 0xFF;
const size_t kMaxConnectors = 24;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t be32(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

void cut(std::string& text, size_t max) {
    if (text.size() > max) text.resize(max);
}

std::string format(const char* f, const std::string& name, int count = -1) {
    char buffer[96];
    if (count < 0)
        snprintf(buffer, sizeof(buffer), f, name.c_str());
    else
        snprintf(buffer, sizeof(buffer), f, name.c_str(), count);
    return buffer;
}

bool readRecord(RaidManager* rm, uint16_t deviceId, _VX_PD_INFO* record) {
    std::memset(record, 0, sizeof(*record));
    return rm->getEnclPDInfo(deviceId, record) == 0;
}

}  // namespace

EnclEntry EnclEntry::from(const uint8_t* e) {
    EnclEntry x;
    x.deviceId = le16(e);
    x.slotCount = le16(e + 2);
    x.powerSupplies = e[5];
    x.fans = e[6];
    x.tempSensors = e[7];
    x.alarms = e[8];
    x.sims = e[9];
    x.fault = e[10];
    x.type = e[11];
    x.position = e[13];
    x.connector = e[14];
    x.subtype = e[15];
    x.drives = le16(e + 18);
    return x;
}

int EnclTable::getListOfEncls(CpController* controller, json::Array& rows) {
    debugLog(3, "Entering ShowEncInfoCp::getListOfEncls");
    RaidManager* rm = raidcp::modelOf(controller);
    if (rm == nullptr) return handleOuput(-1, "Memory allocation failed.");
    ExtEnclList* list = ExtEnclList::getInstance(controller->getController());
    for (uint8_t i = 0; i < list->getCount(); ++i) {
        const uint8_t* entry = nullptr;
        list->getEnclEntry(i, &entry);
        if (entry == nullptr) continue;
        int status = getEnclArrData(entry, rows, rm, controller);
        if (status != 0 && status != -2) return status;
    }
    return 0;
}

int EnclTable::getEnclArrData(const uint8_t* raw, json::Array& rows, RaidManager* rm, CpController* controller) {
    debugLog(3, "Entering ShowEncInfoCp::getEnclArrData");
    const EnclEntry e = EnclEntry::from(raw);
    const uint8_t ctrl = getCurrentCtrlId();
    Adapter* adapter = nullptr;
    PhysicalDevice* pd = nullptr;
    uint16_t partner = 0xFFFF;
    int found = enclosureDevice(e.deviceId, rm, "Failed to get Physical drive Information", &adapter, &pd, &partner);
    if (found != 0) return found;
    uint8_t enumSupported = 0;
    if (adapter->isEnclEnumSupported(&enumSupported) != 0)
        return handleOuput(-1, "Failed to get Connector Information");

    std::string port;
    if (!enumSupported) {
        port = "Unavailable";
    } else if (!isOemTerminology()) {
        getEnclPortText(e.deviceId, e.subtype, partner, port, rm);
    } else if (e.subtype == 8 || e.subtype == 9) {
        if (getEnclosurePortName(ctrl, e.deviceId, port, controller) != 0) port = "-";
    } else {
        ArrayList<PhysicalDevice*>* drives = nullptr;
        int status = rm->getPdList(&drives);
        if (status != 0) return status;
        for (uint16_t i = 0; drives != nullptr && i < drives->getCount(); ++i) {
            uint16_t encl = 0xFFFF, id = 0;
            PhysicalDevice* d = drives->get(i);
            if (d == nullptr || d->getEnclDeviceId(&encl) != 0 || d->getDeviceId(&id) != 0) continue;
            if (encl == e.deviceId && id != e.deviceId) {
                getEnclPortText(id, e.subtype, partner, port, rm);
                break;
            }
        }
    }
    if (enumSupported) {
        if ((e.type == 3 || e.subtype == 5 || e.subtype == 6) && e.connector == kNoConnector) port = "-";
        if (e.subtype != 1 && e.subtype != 4 && e.subtype != 8 && e.subtype != 9 &&
            isEnclDeviceInMultiPath(e.deviceId, rm))
            port = "Multipath";
    }
    cut(port, kPortTextMax);

    _VX_PD_INFO record;
    if (enclosureRecord(e.deviceId, rm, &record) != 0) return -2;
    const uint8_t* r = reinterpret_cast<const uint8_t*>(&record);
    const bool backplane = e.isKindA() || e.isKindB();
    json::Object row;
    row["EID"] = json::Integer(e.deviceId);
    row["State"] = json::String(e.fault != 0 ? "Fault" : "OK");
    row["Slots"] = json::Integer(backplane ? r[259] : e.slotCount);
    if (e.isKindA()) row["SlotBP"] = json::Integer(e.slotCount);
    row["PD"] = json::Integer(e.drives);
    row["PS"] = json::Integer(e.powerSupplies);
    row["Fans"] = json::Integer(e.fans);
    row["TSs"] = json::Integer(e.tempSensors);
    row["Alms"] = json::Integer(e.alarms);
    row["SIM"] = json::Integer(e.sims);
    row["Port#"] = json::String(port);
    if (!backplane) {
        char block[90];
        getInquiryData(r, block);
        row["ProdID"] = json::String(std::string(block + 20, strnlen(block + 20, 20)));
        row["VendorSpecific"] = json::String(std::string(block + 60, strnlen(block + 60, 30)));
    }
    rows.append(row);
    return 0;
}

int EnclTable::enclosureDevice(uint16_t deviceId, RaidManager* rm, const char* noDriveText, Adapter** adapter,
                               PhysicalDevice** pd, uint16_t* partner) {
    if (rm->getAdapter(adapter) != 0 || *adapter == nullptr)
        return handleOuput(-1, "Failed to Communicate with the Controller.");
    *pd = rm->getPd(deviceId);
    if (*pd == nullptr) {
        json::Object row;
        addEnclStatusRow(getCurrentCtrlId(), deviceId, -1, noDriveText, row);
        detailedStatusRows->append(row);
        return -2;
    }
    if ((*pd)->getEnclPartnerDevId(partner) != 0) *partner = 0xFFFF;
    return 0;
}

int EnclTable::enclosureRecord(uint16_t deviceId, RaidManager* rm, _VX_PD_INFO* record) {
    std::memset(record, 0, sizeof(*record));
    int rc = rm->getEnclPDInfo(deviceId, record);
    if (rc == 0) return 0;
    if (firstRecordFailure == 0) firstRecordFailure = rc;
    std::string text = getfwerrordescription(rc);
    if (text.empty()) text = "Failed to get Enclosure Physical drive Information";
    json::Object row;
    addEnclStatusRow(getCurrentCtrlId(), deviceId, rc, text, row);
    detailedStatusRows->append(row);
    return -2;
}

int EnclTable::getInquiryData(const uint8_t* record, char* block) {
    debugLog(3, "Entering ShowEncInfoCp::getInquiryData");
    std::memset(block, 0, 90);
    const struct { size_t from, to, at; } fields[] = {{8, 15, 0}, {16, 31, 20}, {32, 35, 40}, {36, 55, 60}};
    for (const auto& f : fields) {
        std::string text;
        for (size_t k = f.from; k <= f.to; ++k) {
            uint8_t c = record[4 + k];
            text += std::isprint(c) ? static_cast<char>(c) : ' ';
        }
        trimInquiryField(text);
        std::memcpy(block + f.at, text.data(), std::min<size_t>(text.size(), 20));
    }
    return 0;
}

std::string EnclTable::getEnclLegend() {
    if (isOemTerminology())
        return "Slot=Bay Count | SlotBP=Bays On Port | EID=Enclosure Device ID\nPD=Drive Count | PS=Power Supply "
               "Count| SIM=SIM Count\nTSs=Temperature Sensor Count |  Alms=Alarm Count | ProdID=Product ID\n";
    return "EID=Enclosure Device ID | PD=Physical drive count | PS=Power Supply count\nTSs=Temperature sensor count "
           "| Alms=Alarm count | SIM=SIM Count | ProdID=Product ID\n";
}

void EnclTable::getEnclPortText(uint16_t deviceId, uint8_t subtype, uint16_t partnerDeviceId, std::string& out,
                                RaidManager* rm) {
    std::string own, partner;
    getConnectorname(deviceId, subtype, own, rm);
    getConnectorname(partnerDeviceId, subtype, partner, rm);
    cut(own, kOwnTextMax);
    cut(partner, kPortTextMax);
    if (isEnclDeviceInMultiPath(deviceId, rm))
        joinConnectorNames(own, partner, out);
    else
        out = own;
    cut(out, kPortTextMax);
}

bool EnclTable::isEnclDeviceInMultiPath(uint16_t deviceId, RaidManager* rm) {
    debugLog(3, "Entering ShowEncInfoCp::isEnclDeviceInMultiPath");
    Adapter* adapter = nullptr;
    if (rm->getAdapter(&adapter) != 0 || adapter == nullptr) return false;
    uint8_t enumSupported = 0, partnerSupported = 0;
    if (adapter->isEnclEnumSupported(&enumSupported) != 0 || !enumSupported) return false;
    if (adapter->isEnclPartnerDevIdSupported(&partnerSupported) != 0 || !partnerSupported) return false;
    _VX_PD_INFO record;
    if (!readRecord(rm, deviceId, &record)) return false;
    debugLog(3, "ShowEncInfoCp::isEnclDeviceInMultiPath partner=%d idx0=%d idx1=%d", record.enclPartnerDeviceId,
             record.connectorIndex[0], record.connectorIndex[1]);
    if (record.enclPartnerDeviceId != 0xFFFF ||
        (record.connectorIndex[0] != kNoConnector && record.connectorIndex[1] != kNoConnector))
        return true;
    debugLog(3, "Exiting ShowEncInfoCp::isEnclDeviceInMultiPath with false");
    return false;
}

void EnclTable::getConnectorname(uint16_t deviceId, uint8_t subtype, std::string& out, RaidManager* rm) {
    debugLog(3, "Entering ShowEncInfoCp::getConnectorname");
    uint8_t index = kNoConnector;
    Adapter* adapter = nullptr;
    if (rm->getAdapter(&adapter) != 0 || adapter == nullptr) return;
    _VX_PD_INFO record;
    if (!readRecord(rm, deviceId, &record)) return;
    const uint8_t* r = reinterpret_cast<const uint8_t*>(&record);
    std::string path[2];
    bool named[2] = {false, false};
    uint8_t more16 = 0, more8 = 0;
    adapter->moreThan16Phys(&more16);
    if (!more16) adapter->moreThan8Phys(&more8);
    if (more16 || more8) {
        for (int p = 0; p < 2; ++p) {
            if (record.sasAddr[p] == 0) continue;
            index = more16 ? r[196 + p] : static_cast<uint8_t>(p == 0 ? (r[166] & 0x0F) : (r[166] >> 4));
            getConnameAndPhyInfo(index, subtype, path[p], rm);
            cut(path[p], kPathTextMax);
            named[p] = true;
        }
    }
    if (named[0] && named[1])
        joinConnectorNames(path[0], path[1], out);
    else if (named[0] || named[1])
        out = named[0] ? path[0] : path[1];
    else if (index == kNoConnector && !isOemTerminology())
        out = "Internal";
    debugLog(3, "ShowEncInfoCp::getConnectorname %s %s", path[0].c_str(), path[1].c_str());
}

void EnclTable::getConnameAndPhyInfo(uint8_t portNumber, uint8_t subtype, std::string& out, RaidManager* rm) {
    debugLog(3, "Entering ShowEncInfoCp::getConnameAndPhyInfo enclSubType=%d portno=%d", subtype, portNumber);
    Adapter* adapter = nullptr;
    if (rm->getAdapter(&adapter) != 0 || adapter == nullptr) return;
    uint32_t phys = 0;
    uint8_t connectors = 0;
    int status = adapter->getPhyCount(&phys);
    if (status == 0) status = adapter->getConnectorCount(&connectors);
    if (status != 0) {
        debugLog(3, "Exiting ShowEncInfoCp::getConnameAndPhyInfo retcode=%d", status);
        return;
    }
    const size_t room = std::min<size_t>(connectors, kMaxConnectors);
    std::vector<uint8_t> list;
    auto add = [&](uint8_t index) {
        if (std::find(list.begin(), list.end(), index) == list.end() && list.size() < room) list.push_back(index);
    };
    int counted = 0;
    if (subtype == 7) {
        VX_PCIE_LANE_CONNECTIONS lanes;
        std::memset(&lanes, 0, sizeof(lanes));
        if (adapter->getAllLaneConnectionInfo(reinterpret_cast<uint8_t*>(&lanes)) == 0) {
            uint32_t n = std::min<uint32_t>(lanes.count, 24);
            for (uint32_t i = 0; i < n; ++i) {
                const uint8_t* rec = lanes.lane[i];
                if ((rec[13] & 0x80) && ((rec[13] >> 1) & 0x3F) == portNumber) {
                    ++counted;
                    add(rec[11]);
                }
            }
        }
    } else {
        for (uint32_t p = 0; p < std::min<uint32_t>(phys, 24); ++p) {
            uint32_t port = 0;
            uint8_t index = 0;
            uint64_t address = 0;
            if (adapter->getSASPortNumber(static_cast<uint8_t>(p), &port) != 0 ||
                adapter->getConnectorIndex(static_cast<uint8_t>(p), &index) != 0 ||
                adapter->getSASAddress(static_cast<uint8_t>(p), &address) != 0)
                continue;
            if (address != 0 && port == portNumber) {
                ++counted;
                add(index);
            }
        }
    }
    std::sort(list.begin(), list.end());
    const bool oem = isOemTerminology();
    bool first = true;
    for (uint8_t index : list) {
        std::string name;
        if (adapter->getConnectorName(index, &name) != 0) continue;
        if (oem)
            out += format(first ? "%s " : "& %s ", name);
        else if (list.size() == 1)
            out += format("%s x%d", name, counted);
        else
            out += first ? format("%s ", name) : format("& %s x%d", name, counted);
        first = false;
    }
    debugLog(3, "ShowEncInfoCp::getConnameAndPhyInfo name=%s", out.c_str());
}

int EnclTable::firstNumberIn(const std::string& text, int* out) {
    size_t i = 0;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size()) {
        *out = -1;
        return 1;
    }
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 100000000; ++i)
        value = value * 10 + (text[i] - '0');
    *out = static_cast<int>(value);
    return 0;
}

int EnclTable::joinConnectorNames(const std::string& first, const std::string& second, std::string& out) {
    int a = 0, b = 0;
    bool hasA = firstNumberIn(first, &a) == 0, hasB = firstNumberIn(second, &b) == 0;
    if (hasA && hasB)
        out = b < a ? second + " & " + first : first + " & " + second;
    else if (!first.empty() && !second.empty())
        out = second < first ? second + " & " + first : first + " & " + second;
    else if (!first.empty() || !second.empty())
        out = first.empty() ? second : first;
    return 0;
}

void EnclTable::addEnclStatusRow(uint8_t ctrl, uint16_t enclosureId, int32_t code, const std::string& message,
                                 json::Object& row) {
    row["Ctrl"] = json::Integer(ctrl);
    row["EID"] = json::Integer(enclosureId);
    row["Status"] = json::String(code != 0 ? "Failed" : "Success");
    row["ErrCd"] = json::Integer(code);
    row["ErrMsg"] = json::String(code != 0 ? message : "-");
}

void EnclTable::addPhyErrorCounterRow(uint16_t enclosureId, uint32_t phy, uint32_t invalidDword,
                                      uint32_t runningDisparity, uint32_t lossOfDwordSync, uint32_t phyResetProblem,
                                      json::Object& row) {
    row["EID"] = json::Integer(enclosureId);
    row["PNO"] = json::Integer(phy);
    row["InDwdCnt"] = json::Integer(invalidDword);
    row["RnDiErCnt"] = json::Integer(runningDisparity);
    row["LsDwSyCnt"] = json::Integer(lossOfDwordSync);
    row["PRstPrbCnt"] = json::Integer(phyResetProblem);
}

void EnclTable::parsePhyErrorLog(const uint8_t* response, uint32_t counters[4]) {
    for (int i = 0; i < 4; ++i) counters[i] = be32(response + 12 + 4 * i);
}

void EnclTable::trimInquiryField(std::string& text) {
    size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    text = end == 0 ? std::string(" ") : text.substr(0, end);
}

std::string EnclTable::getPhyErrorCounterLegend() {
    if (isOemTerminology())
        return "Slot=Bay Count | EID=Enclosure Device ID | PNO=Phy Number |InDwdCnt=Invalid Dword Count\nRnDiErCnt="
               "Running Disparity Error Count | LsDwSyCnt=Loss of Dword system Count\nPRstPrbCnt=Phy reset prob "
               "Count\n";
    return "EID=Enclosure Device ID | PNO=Phy Number | InDwdCnt=Invalid Dword count\nRnDiErCnt=Running Disparity Error "
           "Count | LsDwSyCnt=Loss of Dword system count\nPRstPrbCnt=Phy reset prob count\n";
}

std::string EnclTable::getTemperatureLegend() { return "Temperature=Temperature in Degree Celsius\n"; }
