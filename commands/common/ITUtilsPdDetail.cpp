// The detailed report of one drive behind an IT-family adapter, its tape form, and the drive
// reads behind it: logical units, the identification page, the WWN and the unit serial number.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "access/Controller.h"
#include "commands/common/ITBytes.h"
#include "commands/common/ITUtils.h"
#include "document/SizeFormat.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"

namespace {

using namespace itbytes;

const uint8_t kCmdScsiPassThru = 0;
const uint32_t kPassThruHead = 64;

// Bytes taken as they stand: the text ends at the first zero byte.
std::string asTheyStand(const uint8_t* p, size_t n) {
    size_t end = 0;
    while (end < n && p[end] != 0) ++end;
    return std::string(reinterpret_cast<const char*>(p), end);
}

// Bytes taken byte by byte: zero bytes add nothing.
std::string byteByByte(const uint8_t* p, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0) text += static_cast<char>(p[i]);
    return text;
}

bool isPrintable(uint8_t c) { return c >= 0x20 && c <= 0x7E; }

std::string printableOrBlank(const uint8_t* p, size_t n) {
    std::string text(n, ' ');
    for (size_t i = 0; i < n; ++i)
        if (isPrintable(p[i])) text[i] = static_cast<char>(p[i]);
    return text;
}

std::string printableOnly(const uint8_t* p, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i)
        if (isPrintable(p[i])) text += static_cast<char>(p[i]);
    return text;
}

std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...) {
    char text[128];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(text, sizeof(text), f, ap);
    va_end(ap);
    return text;
}

std::string sizeText(uint64_t blocks, uint16_t blockSize) {
    char size[kSizeTextMax] = {0};
    formatSizeKB(itDriveSizeKB(blocks, blockSize), size);
    return format("%s [0x%llx Sectors]", size, static_cast<unsigned long long>(blocks));
}

std::string hexBytes(const uint8_t* p, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += format("%.2x ", p[i]);
    return text;
}

json::Object stateSection(const uint8_t* r) {
    json::Object s;
    s["Shield Counter"] = json::String("N/A");
    s["Media Error Count"] = json::String("N/A");
    s["Other Error Count"] = json::String("N/A");
    const uint32_t bbm = rd32(r, 424);
    if ((bbm & 1) != 0) s["BBM Error Count"] = json::Integer(static_cast<long>(bbm >> 1));
    s["Predictive Failure Count"] = json::String("N/A");
    s["S.M.A.R.T alert flagged by drive"] = json::String("N/A");
    return s;
}

std::string portText(const uint8_t* info, const uint8_t* r) {
    std::string text;
    const bool path0 = rd64(r, 200) != 0, path1 = rd64(r, 208) != 0;
    if ((info[2027] & 0x04) != 0) {
        if (path0) text += format("%d(path0) ", r[196]);
        if (path1) text += format("%d(path1) ", r[197]);
    } else if ((info[1506] & 0x04) != 0) {
        if (path0) text += format("%d(path0) ", r[166] & 0x0F);
        if (path1) text += format("%d(path1) ", r[166] >> 4);
    } else {
        for (int b = 0; b < 8; ++b)
            if ((r[166] >> b) & 1) text += format("%d ", b);
    }
    return text.substr(0, 39);
}

json::Array portInformation(const uint8_t* r) {
    json::Array ports;
    const uint8_t broken = r[193] & 0x0F;
    for (uint32_t i = 0; i < 2 && i < r[192]; ++i) {
        json::Object port;
        port["Port"] = json::Integer(static_cast<long>(i));
        const bool passive = ((broken >> i) & 1) != 0;
        port["Status"] = json::String(passive ? "Passive" : "Active");
        uint8_t code = passive ? r[421] : r[187];
        if (!passive && i == 1 && broken == 0) code = r[421];
        port[code >= 128 && code <= 131 ? "Link Speed" : "Linkspeed"] = json::String(itSpeedText(code));
        port["SAS address"] = json::String(format("0x%llx", static_cast<unsigned long long>(rd64(r, 200 + 8 * i))));
        ports.append(port);
    }
    return ports;
}

void securityRows(const uint8_t* info, const uint8_t* r, json::Object& s) {
    const uint16_t word = rd16(r, 368);
    if ((info[1507] & 0x04) != 0 && (r[369] & 0x04) != 0) {
        static const char* const fde[] = {"None", "TCG Enterprise", "TCG Opal", "TCG Ruby"};
        const uint32_t kind = (word >> 6) & 0x07;
        s["FDE Type"] = json::String(kind < 4 ? fde[kind] : "None");
        s["SED Capable"] = json::String((word & 1) ? "Yes" : "No");
        s["SED Enabled"] = json::String((word & 2) ? "Yes" : "No");
        s["Secured"] = json::String((word & 4) ? "Yes" : "No");
        return;
    }
    for (const char* key : {"SED Capable", "SED Enabled", "Secured", "Needs EKM Attention"})
        s[key] = json::String("N/A");
}

json::Object policiesSection(const uint8_t* info, const uint8_t* r, const EnclListEntry* entry) {
    json::Object s;
    const bool subtype2 = entry != nullptr && entry->enclSubtype == 2;
    std::string position = "Unavailable";
    if ((info[1506] & 0x20) != 0) position = entry != nullptr ? format("%d", entry->enclLevel) : std::string("-");
    s[subtype2 ? "Chassis slot ID" : "Enclosure position"] = json::String(position);
    s["Connected Port Number"] = json::String(portText(info, r));
    s["Sequence Number"] = json::Integer(rd16(r, 2));
    s["Commissioned Spare"] = json::String((r[408] & 0x80) ? "Yes" : "No");
    s["Emergency Spare"] = json::String((r[409] & 0x01) ? "Yes" : "No");
    s["Last Predictive Failure Event Sequence Number"] = json::String("N/A");
    std::string diagnostics = "N/A";
    if (r[414] != 0)
        diagnostics = format("%d%s%d%s%d%s %d%s%d%s%d\n", r[414], "-", r[415], "-", rd16(r, 412), " ", r[416], ":",
                             r[417], ":", r[418]);
    s["Successful diagnostics completion on"] = json::String(diagnostics);
    securityRows(info, r, s);
    s["PI Eligible"] = json::String("N/A");
    s["Certified"] = json::String("N/A");
    s["Wide Port Capable"] = json::String("N/A");
    s["Multipath"] = json::String(rd64(r, 200) != 0 && rd64(r, 208) != 0 ? "Yes" : "No");
    s["Port Information"] = portInformation(r);
    return s;
}

const char* interfaceTypeText(uint8_t code) {
    static const char* const names[] = {"Unknown", "Parallel SCSI", "SAS", "SATA", "FC", "NVMe", "AHCI"};
    return code < sizeof(names) / sizeof(names[0]) ? names[code] : "Unknown";
}

const char* stateText(uint16_t state) {
    switch (state) {
        case 0:
            return "UGood";
        case 1:
            return "UBad";
        case 0x40:
            return "JBOD";
        default:
            return "-";
    }
}

// Everything one report call gathers before it builds.
struct DriveReadings {
    ITTarget target;
    Controller* controller = nullptr;
    uint8_t info[ITUtils::kCtrlInfoSize];
    uint8_t r[ITUtils::kPdInfoSize];
    uint16_t deviceId = 0;
    uint8_t lun = 0;
    uint8_t interfaceCode = 0;
    const EnclListEntry* entry = nullptr;
    uint8_t inquiry[128];
    std::unique_ptr<uint8_t[]> identify;
    bool identifyValid = false;
};

std::string serialText(const DriveReadings& d) {
    if (d.identifyValid) return printableOnly(d.identify.get() + 4, 20);
    std::string serial;
    ITUtils::qxReadUnitSerialPage(d.target.type, d.target.ctrlId, d.deviceId, d.lun, &serial);
    return serial.empty() ? asTheyStand(d.r + 40, 20) : serial;
}

json::Object tapeReport(const DriveReadings& d) {
    const uint8_t* r = d.r;
    json::Object t;
    t["Device Id"] = json::Integer(rd16(r, 0));
    t["Slot No"] = json::Integer(r[259]);
    t["SCSI Device Type"] = json::String("Tape");
    t["SAS address"] = json::String(format("0x%llx", static_cast<unsigned long long>(rd64(r, 200))));
    t["Interface Type"] = json::String(interfaceTypeText(r[401]));
    t["Link Speed"] = json::String(r[187] >= 1 && r[187] <= 4 ? itSpeedText(r[187]) : "Unknown");
    t["Manufacturer Id"] = json::String(asTheyStand(r + 12, 8));
    t["Model Number"] = json::String(asTheyStand(r + 20, 16));
    std::string serial;
    ITUtils::qxReadUnitSerialPage(d.target.type, d.target.ctrlId, d.deviceId, d.lun, &serial);
    t["SN"] = json::String(serial.empty() ? asTheyStand(r + 40, 20) : serial);
    t["Firmware Revision"] = json::String(byteByByte(r + 36, 4));
    t["State"] = json::String(stateText(rd16(r, 184)));
    if (d.interfaceCode == 2 || d.interfaceCode == 3 || d.interfaceCode == 5)
        t["Inquiry Data"] = json::String(hexBytes(d.inquiry, sizeof(d.inquiry)), json::kTextWrapped);
    return t;
}

json::Object attributesSection(DriveReadings& d) {
    const uint8_t* r = d.r;
    json::Object s;
    s["Manufacturer Id"] = json::String(asTheyStand(r + 12, 8));
    const bool bridge = r[400] != 0;
    const std::string base = printableOrBlank(r + 20, 16);
    bool ataRead = false;
    uint8_t strings[68] = {0};
    if (d.interfaceCode == 2 || d.interfaceCode == 5 || bridge) {
        s["Model Number"] = json::String(d.identifyValid ? printableOrBlank(d.identify.get() + 24, 40) : base);
    } else if (d.interfaceCode == 3) {
        ataRead = ITUtils::getAtaIdentifyStrings(d.target.type, d.target.ctrlId, 3, d.deviceId, strings) == 0;
        if (ataRead) {
            std::string model = printableOrBlank(strings + 20, 40);
            trimTrailingSpaces(model);
            s["Model Number"] = json::String(model);
        } else {
            s["Model Number"] = json::String(base);
        }
    }
    s["NAND Vendor"] = json::String("NA");
    s["SN"] = json::String(serialText(d));
    std::string wwn;
    ITUtils::getWWN(d.controller, r, &wwn, d.lun);
    s["WWN"] = json::String(wwn.empty() ? std::string("NA") : wwn);
    std::string revision;
    if (d.identifyValid)
        revision = printableOnly(d.identify.get() + 64, 8);
    else if (ataRead)
        revision = byteByByte(strings + 60, 8);
    else
        revision = byteByByte(r + 36, 4);
    s["Firmware Revision"] = json::String(revision);
    const uint16_t blockSize = rd16(r, 404);
    s["Raw size"] = json::String(sizeText(itBlockCount(r, 232), blockSize));
    s["Coerced size"] = json::String(sizeText(itBlockCount(r, 248), blockSize));
    s["Non Coerced size"] = json::String(sizeText(itBlockCount(r, 240), blockSize));
    s["Device Speed"] = json::String(itSpeedText(r[167]));
    s["Link Speed"] = json::String(itSpeedText(r[187]));
    if (r[401] == 3) s["NCQ setting"] = json::String("N/A");
    s["Sector Size"] = json::String(itSectorSizeText(blockSize));
    s["Config ID"] = json::String("NA");
    s["Number of Blocks"] = json::UInt64(itBlockCount(r, 232), json::kUInt64Integer);
    if (d.entry != nullptr && d.entry->enclSubtype == 3) s["IOM Port number"] = json::String("NA");
    std::string connector = "N/A";
    if (d.target.type == ctrltype::kItLibrary) {
        connector.clear();
        ITUtils::getPDConnectorName(d.controller, d.info, r, &connector);
        debugLog(3, "ITUtils::qxPdInfoDetail - getPDConnectorName - str:%s", connector.c_str());
    }
    s["Connector Name"] = json::String(connector);
    return s;
}

void driveReport(DriveReadings& d, json::Object& target) {
    const uint8_t* r = d.r;
    const std::string drive = "Drive " + itDrivePath(d.target.index, rd16(r, 256), r[259]);
    json::Object state = stateSection(r);
    json::Object attributes = attributesSection(d);
    json::Object policies = policiesSection(d.info, r, d.entry);
    json::Object row;
    uint8_t isEnclosure = 0;
    uint64_t logicalId = 0;
    ITUtils::qxGetPdInfo(d.target.type, d.target.ctrlId, d.deviceId, row, &isEnclosure, &logicalId);
    json::Array rows;
    rows.append(row);
    target[drive] = rows;
    target.insert(json::Object::Member(json::kLegacyMessage, json::String(ITUtils::getPdLegend())));
    json::Object detailed;
    detailed[drive + " State"] = state;
    detailed[drive + " Device attributes"] = attributes;
    detailed[drive + " Policies/Settings"] = policies;
    if (d.interfaceCode == 2 || d.interfaceCode == 3 || d.interfaceCode == 5)
        detailed["Inquiry Data"] = json::String(hexBytes(d.inquiry, sizeof(d.inquiry)), json::kTextWrapped);
    target[drive + " - Detailed Information"] = detailed;
}

}  // namespace

std::string itDrivePath(uint8_t ctrlIndex, uint16_t enclId, uint8_t slot) {
    return enclId == 0xFFFF ? format("/c%d/s%d", ctrlIndex, slot) : format("/c%d/e%d/s%d", ctrlIndex, enclId, slot);
}

const char* ITUtils::getPdLegend() {
    return "EID-Enclosure Device ID|Slt-Slot No|DID-Device ID|DG-DriveGroup\nUGood-Unconfigured Good|UBad-Unconfigured "
           "Bad|Intf-Interface\nMed-Media Type|SED-Self Encryptive Drive|PI-Protection Info\nSeSz-Sector "
           "Size|Sp-Spun|U-Up|D-Down|T-Transition\n";
}

int ITUtils::qxPdInfoDetail(Controller* controller, json::Object& target, uint16_t deviceId, const std::string&,
                            uint8_t) {
    debugLog(3, "Entering ITUtils::qxPdInfoDetail");
    std::unique_ptr<DriveReadings> d(new DriveReadings());
    d->controller = controller;
    d->target = targetOf(controller);
    d->deviceId = deviceId;
    std::memset(d->info, 0, sizeof(d->info));
    std::memset(d->r, 0, sizeof(d->r));
    std::memset(d->inquiry, 0, sizeof(d->inquiry));
    const uint8_t type = d->target.type;
    const uint32_t ctrlId = d->target.ctrlId;
    int status = getQxCtrlInfo(type, ctrlId, d->info);
    if (status != 0) return status;
    status = getPdInfo(type, ctrlId, deviceId, d->r, 1);
    if (status != 0) return status;
    d->interfaceCode = d->r[189] >> 4;
    if (d->interfaceCode == 2) GetPDLunInfo(type, ctrlId, d->interfaceCode, deviceId, &d->lun);
    if (rd16(d->r, 256) == deviceId) return 0;
    std::unique_ptr<EnclListEntry[]> enclosures;
    uint32_t count = 0;
    status = GetCLIEnclListFunc(type, ctrlId, &enclosures, &count, 0);
    if (status != 0) return status;
    for (uint32_t i = 0; i < count; ++i)
        if (enclosures[i].enclDeviceId == rd16(d->r, 256)) {
            d->entry = &enclosures[i];
            break;
        }
    readInquiryData(type, ctrlId, d->interfaceCode, deviceId, d->inquiry, d->lun);
    if (d->interfaceCode == 5) {
        d->identify.reset(new uint8_t[4096]());
        debugLog(3, "ITUtils::qxPdInfoDetail - Issuing getNVMEIdentify");
        int s = getNVMEIdentify(type, ctrlId, deviceId, d->identify.get());
        debugLog(3, "ITUtils::qxPdInfoDetail - getNVMEIdentify retCode:%d", s);
        d->identifyValid = s == 0;
    }
    if (d->r[165] == 1) {
        if (type != ctrltype::kItLibrary) return 0;
        target["Tape Drive " + itDrivePath(d->target.index, rd16(d->r, 256), d->r[259])] = tapeReport(*d);
    } else {
        driveReport(*d, target);
    }
    debugLog(3, "Exiting ITUtils::qxPdInfoDetail");
    return 0;
}

int ITUtils::GetPDLunInfo(uint8_t type, uint32_t ctrlId, uint8_t interfaceCode, uint16_t deviceId, uint8_t* lun) {
    uint8_t cdb[12] = {0xA0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0};
    std::unique_ptr<uint8_t[]> block = passThruBlock(deviceId, 1, 0, QX_DIR_FROM_DEVICE, 6, cdb, 12, 16);
    int status = sendDeviceRead(type, kCmdScsiPassThru, ctrlId, block.get(), kPassThruHead + 16);
    debugLog(3, "ITUtils::GetPDLunInfo header req retCode = %d %d", status, 16);
    if (status != 0) return status;
    const uint8_t* head = block.get() + kPassThruHead;
    uint32_t listLength = static_cast<uint32_t>(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
    // At most 255 logical units are looked at.
    uint32_t luns = listLength / 8;
    if (luns > 255) luns = 255;
    const uint32_t length = 8 * luns + 8;
    cdb[6] = static_cast<uint8_t>(length >> 24);
    cdb[7] = static_cast<uint8_t>(length >> 16);
    cdb[8] = static_cast<uint8_t>(length >> 8);
    cdb[9] = static_cast<uint8_t>(length);
    block = passThruBlock(deviceId, 1, 0, QX_DIR_FROM_DEVICE, 10, cdb, 12, length);
    status = sendDeviceRead(type, kCmdScsiPassThru, ctrlId, block.get(), kPassThruHead + length);
    debugLog(3, "ITUtils::GetPDLunInfo fullReq retCode = %d passthruBufferLen=%d", status, length);
    if (status != 0) return status;
    const uint8_t* list = block.get() + kPassThruHead;
    for (uint32_t i = 0; i < luns; ++i) {
        const uint8_t value = list[8 + 8 * i + 1];
        uint8_t inquiry[128] = {0};
        status = readInquiryData(type, ctrlId, interfaceCode, deviceId, inquiry, value);
        debugLog(3, "ITUtils::GetPDLunInfo idx=%d LunVal=%d", i, value);
        if ((inquiry[0] & 0x1F) != 0) continue;
        *lun = value;
        break;
    }
    debugLog(3, "Exiting ITUtils::GetPDLunInfo");
    return status;
}

int ITUtils::getVPDPage83(Controller* controller, uint16_t deviceId, uint8_t* out128, uint8_t lun) {
    const ITTarget t = targetOf(controller);
    if (!ctrltype::isItFamilyTag(t.type)) return -1;
    static const uint8_t cdb[6] = {0x12, 0x01, 0x83, 0, 128, 0};
    std::unique_ptr<uint8_t[]> block = passThruBlock(deviceId, 0, lun, QX_DIR_FROM_DEVICE, 0, cdb, 6, 255);
    int status = sendDeviceRead(t.type, kCmdScsiPassThru, t.ctrlId, block.get(), kPassThruHead + 255);
    if (status == 0) std::memcpy(out128, block.get() + kPassThruHead, 128);
    debugLog(3, "Exiting ITUtils::getVPDPage83");
    return status;
}

int ITUtils::getWWN(Controller* controller, const uint8_t* pdInfo, std::string* out, uint8_t lun) {
    const uint8_t interfaceType = pdInfo[401];
    if (interfaceType == 3) {
        std::string text;
        for (int i = 108; i < 116; ++i) text += format("%02X", pdInfo[i]);
        *out = text;
        debugLog(3, "Exiting ITUtils::getWWN");
        return 0;
    }
    uint8_t page[128] = {0};
    int status = getVPDPage83(controller, rd16(pdInfo, 0), page, lun);
    if (status != 0) return status;
    const uint32_t end = 4u + page[3] < sizeof(page) ? 4u + page[3] : sizeof(page);
    for (uint32_t at = 4; at + 4 <= end; at += 4u + page[at + 3]) {
        const uint8_t kind = page[at + 1] & 0x0F;
        const uint32_t length = page[at + 3];
        const uint32_t available = end - (at + 4) < length ? end - (at + 4) : length;
        const uint8_t* designator = page + at + 4;
        if (interfaceType == 2 && kind == 8) {
            *out = available > 4 ? asTheyStand(designator + 4, available - 4) : std::string();
        } else if (interfaceType == 5 && kind == 3) {
            std::string text;
            for (uint32_t i = 0; i < available; ++i) text += format("%X%X", designator[i] >> 4, designator[i] & 0x0F);
            *out = text;
        }
    }
    debugLog(3, "Exiting ITUtils::getWWN");
    return 0;
}

int ITUtils::qxReadUnitSerialPage(uint8_t type, uint32_t ctrlId, uint16_t deviceId, uint8_t lun, std::string* out) {
    out->clear();
    if (!ctrltype::isItFamilyTag(type)) return 0;
    static const uint8_t cdb[6] = {0x12, 0x01, 0x80, 0, 255, 0};
    std::unique_ptr<uint8_t[]> block = passThruBlock(deviceId, 1, lun, QX_DIR_FROM_DEVICE, 6, cdb, 6, 255);
    int status = sendDeviceRead(type, kCmdScsiPassThru, ctrlId, block.get(), kPassThruHead + 255);
    if (status != 0) return status;
    const uint8_t* page = block.get() + kPassThruHead;
    if (page[1] != 0x80) {
        *out = "N/A";
        return 0;
    }
    const uint32_t end = 4u + page[3] < 255 ? 4u + page[3] : 255;
    for (uint32_t i = 4; i < end; ++i)
        if (isPrintable(page[i])) *out += static_cast<char>(page[i]);
    return 0;
}
