// "/cx show" of an IT-family adapter.
#include "itcommands/controller/ITSwCtPrCp.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "access/Controller.h"
#include "access/QxItCtrlId.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/ITUtils.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "dispatch/DispatchOutput.h"
#include "document/OemTerminology.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"

namespace {

const uint8_t kCmdDriverVersion = 19;
const uint8_t kCmdPciInfo = 11;
const uint32_t kLibRecordSize = 112;

// A 16-byte text field of a page as a terminated text.
std::string field16(const uint8_t* at) {
    return std::string(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), 16));
}

std::string textAt(const uint8_t* record, size_t at, size_t max) {
    return std::string(reinterpret_cast<const char*>(record + at),
                       strnlen(reinterpret_cast<const char*>(record + at), max));
}

uint16_t u16(const uint8_t* p, size_t at) { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); }
uint32_t u32(const uint8_t* p, size_t at) {
    return static_cast<uint32_t>(u16(p, at)) | static_cast<uint32_t>(u16(p, at + 2)) << 16;
}
uint64_t u64(const uint8_t* p, size_t at) {
    return static_cast<uint64_t>(u32(p, at)) | static_cast<uint64_t>(u32(p, at + 4)) << 32;
}

json::Integer hex(long v) { return json::Integer(v, json::kIntHex); }

std::string sasText(uint64_t address) {
    char text[24];
    std::snprintf(text, sizeof(text), " %llx", static_cast<unsigned long long>(address));
    return text;
}

// The image components' keys by name prefix, in the order they are tested.
struct ComponentKey {
    const char* prefix;
    size_t length;
    const char* key;
};
const ComponentKey kComponentKeys[] = {
    {"APP", 3, "FW Version"},      {"BIOS", 4, "BIOS Version"}, {"NVDATA", 6, "NVDATA Version"},
    {"FCODE", 5, "FCODE Version"}, {"PSOC", 4, "PSOC Version"},
};

// Manufacturing page 0 properties: the field offset and the texts of the row.
struct BoardProperty {
    uint16_t token;
    size_t offset;
    const char* name;
    const char* logLine;
    const char* notProgrammed;
};
const BoardProperty kBoardProperties[] = {
    {TOKEN_TRACERNUMBER, 60, "Tracer Number", "ITSwCtPrCp::process - Retreiving MAN Page 0 to display tracer number",
     "Tracer Number is not programmed on this controller."},
    {TOKEN_BOARDNAME, 28, "Board Name", "ITSwCtPrCp::process - Retreiving MAN Page 0 to display board name",
     "Board Name is not programmed on this controller."},
    {TOKEN_ASSEMBLYNUMBER, 44, "Assembly Number",
     "ITSwCtPrCp::process - Retreiving MAN Page 0 to display assembly number",
     "Assembly Number is not programmed on this controller."},
};

int sendRecord(uint8_t type, uint8_t cmd, uint32_t ctrlId, uint8_t* buffer, const char* name) {
    int status = ITUtils::send(type, QX_CMDTYPE_CONTROLLER, cmd, ctrlId, buffer, kLibRecordSize);
    if (status != 0) {
        char line[48];
        std::snprintf(line, sizeof(line), "Return Code: 0x%.4x \n", static_cast<unsigned>(status));
        printDispatchText(name);
        printDispatchText(line);
    }
    return status;
}

}  // namespace

std::string ITSwCtPrCp::getfwerrordescription(int code) {
    if (code < 1 || code > 254) return std::string();
    const char* found = cpaccess::firmwareStatusText(static_cast<unsigned>(code), isOemTerminology());
    return found != nullptr ? found : std::string();
}

int ITSwCtPrCp::getDriverInfo(uint8_t type, uint32_t ctrlId, uint8_t* buffer) {
    debugLog(3, "Entering ITSwCtPrCp::getDriverInfo");
    int status = sendRecord(type, kCmdDriverVersion, ctrlId, buffer, "\nError executing command _GET_DRIVER_VER.\n");
    debugLog(3, "Exiting ITSwCtPrCp::getDriverInfo");
    return status;
}

int ITSwCtPrCp::getPciInfo(uint8_t type, uint32_t ctrlId, uint8_t* buffer) {
    debugLog(3, "Entering ITSwCtPrCp::getPciInfo");
    int status = sendRecord(type, kCmdPciInfo, ctrlId, buffer, "\nError executing command _GET_PCI_INFO.\n");
    debugLog(3, "Exiting ITSwCtPrCp::getPciInfo");
    return status;
}

void ITSwCtPrCp::buildCtrlStatusRow(uint32_t ctrlIndex, int status, const std::string& text, json::Object& row) {
    row["Ctrl"] = json::Integer(static_cast<uint8_t>(ctrlIndex));
    row["Status"] = json::String(status != 0 ? "Failed" : "Success");
    row["ErrCd"] = json::Integer(status);
    row["ErrMsg"] = json::String(status != 0 ? text : "-");
}

void ITSwCtPrCp::buildPropertyRow(uint32_t ctrlIndex, int status, const std::string& name, const std::string& text,
                                  json::Object& row) {
    if (status == 0) {
        row["Ctrl_Prop"] = json::String(name);
        row["Value"] = json::String(text);
        return;
    }
    row["Ctrl"] = json::Integer(static_cast<uint8_t>(ctrlIndex));
    row["Status"] = json::String("Failed");
    row["Ctrl_Prop"] = json::String(name);
    row["Value"] = json::String("-");
    row["ErrMsg"] = json::String(text);
    row["ErrCd"] = json::Integer(status);
}

int ITSwCtPrCp::getBasicCtrlInfo(uint8_t type, uint32_t ctrlId, json::Object& target) {
    debugLog(3, "Entering ITSwCtPrCp::getBasicCtrlInfo");
    std::unique_ptr<uint8_t[]> info(new uint8_t[ITUtils::kCtrlInfoSize]());
    // The rows of the controller information come only from a record that was read.
    const int infoStatus = ITUtils::getQxCtrlInfo(type, ctrlId, info.get());
    const bool infoRead = infoStatus == 0;
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);

    if (infoRead) {
        target["Product Name"] = json::String(textAt(info.get(), 1344, 80));
        target["Serial Number"] = json::String(textAt(info.get(), 1424, 32));
        target["SAS Address"] = json::String(sasText(u64(info.get(), 40)));
    }
    uint8_t pci[kLibRecordSize] = {0};
    int result = getPciInfo(type, ctrlId, pci);
    const uint32_t bus = u32(pci, 0);
    const uint32_t domain = u32(pci, 80);
    char text[64];
    std::snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x", domain, bus, pci[4], pci[5]);
    target["PCI Address"] = json::String(text);
    std::snprintf(text, sizeof(text), "%02d/%02d/%02d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    target["System Time"] = json::String(text);
    if (infoRead) target["FW Package Build"] = json::String(textAt(info.get(), 1600, 96));

    // The table has room for eight components.
    const int32_t components = infoRead ? static_cast<int32_t>(u32(info.get(), 180)) : 0;
    for (int32_t i = 0; i < components && i < 8; ++i) {
        const uint8_t* entry = info.get() + 184 + 72 * i;
        for (const ComponentKey& k : kComponentKeys) {
            if (std::strncmp(reinterpret_cast<const char*>(entry), k.prefix, k.length) != 0) continue;
            target[k.key] = json::String(textAt(entry, 8, ITUtils::kComponentVersionRoom));
            break;
        }
    }

    uint8_t driver[kLibRecordSize] = {0};
    result = getDriverInfo(type, ctrlId, driver);
    target["Driver Name"] = json::String(textAt(driver, 40, 20));
    target["Driver Version"] = json::String(textAt(driver, 60, 52));
    target["Bus Number"] = json::Integer(static_cast<long>(bus));
    target["Device Number"] = json::Integer(pci[4]);
    target["Function Number"] = json::Integer(pci[5]);
    target["Domain ID"] = json::Integer(static_cast<long>(domain));
    if (infoRead) {
        target["Vendor Id"] = hex(u16(info.get(), 0));
        target["Device Id"] = hex(u16(info.get(), 2));
        target["SubVendor Id"] = hex(u16(info.get(), 4));
        target["SubDevice Id"] = hex(u16(info.get(), 6));
    }

    uint8_t page0[76] = {0};
    result = ITUtils::GetManufacturingPage0(type, ctrlId, page0);
    if (result != 0) return infoRead ? result : infoStatus;
    target["Board Name"] = json::String(field16(page0 + 28));
    target["Board Assembly"] = json::String(page0[44] != 0 ? field16(page0 + 44) : "N/A");
    target["Board Tracer Number"] = json::String(page0[60] != 0 ? field16(page0 + 60) : "N/A");

    std::string protocol = "None";
    if (ITUtils::isPlatformSecSupported(type, ctrlId)) {
        uint8_t p49[16] = {0};
        uint8_t p52[20] = {0};
        ITUtils::GetMfgExtPage49(type, ctrlId, p49);
        const bool read52 = ITUtils::GetMfgExtPage52(type, ctrlId, p52) == 0;
        char value[64];
        ITUtils::securityProtocolText(p49, p52, read52, value, sizeof(value));
        protocol = value;
    }
    target["Security Protocol"] = json::String(protocol);
    if (infoRead && (info[2124] & 0x04) != 0)
        target["Package Stamp Mismatch"] = json::String((info[2381] & 0x04) != 0 ? "Yes" : "No");
    debugLog(3, "Exiting ITSwCtPrCp::getBasicCtrlInfo");
    return infoStatus;
}

const char* ITSwCtPrCp::getPdLegend() { return ITUtils::getPdLegend(); }

int ITSwCtPrCp::createSortedPdData(const uint8_t* list, uint32_t count) {
    debugLog(3, "Entering ITSwCtPrCp::createSortedPdData");
    sortedPdData.reset(new SortedPdData[count == 0 ? 1 : count]());
    sortedCount = count;
    SortedPdData* d = sortedPdData.get();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = list + 8 + 24 * i;
        d[i].enclId = u16(e, 2);
        d[i].slotNumber = e[5];
        d[i].deviceId = u16(e, 0);
        d[i].sasAddress = u64(e, 8);
        d[i].enclDeviceId = u16(e, 2);
        d[i].enclLogicalId = 0;
    }
    sortByEnclosureAndSlot(d, count);
    debugLog(3, "Exiting ITSwCtPrCp::createSortedPdData");
    return 0;
}

int ITSwCtPrCp::readListAndBoot(uint8_t type, uint32_t ctrlId, std::unique_ptr<uint8_t[]>& list, uint32_t& count,
                                uint8_t* bios) {
    list.reset(new uint8_t[ITUtils::kPdListSize]());
    int status = ITUtils::GetPdList(type, ctrlId, list.get());
    if (status != 0) return status;
    count = u32(list.get(), 4);
    // The buffer holds 256 entries; a larger count is cut to them.
    if (count > (ITUtils::kPdListSize - 8) / 24) count = (ITUtils::kPdListSize - 8) / 24;
    if (count > 0) createSortedPdData(list.get(), count);
    status = ITUtils::GetBIOSPage2(type, ctrlId, bios);
    if (status != 0) {
        list.reset();
        sortedPdData.reset();
        handleOuput(status, "Failed to retreive Config Page BIOS 2.");
    }
    return status;
}

namespace {
// Whether the entry is the requested boot device of BIOS page 2.
bool isBootDrive(const SortedPdData& d, const uint8_t* bios) {
    if (bios[28] == 5) return d.sasAddress == u64(bios, 32);
    if (bios[28] == 6) return d.enclLogicalId == u64(bios, 32) && d.slotNumber == u16(bios, 48);
    return false;
}

std::string bootPathOf(uint8_t ctrlIndex, const SortedPdData& d) {
    return itDrivePath(ctrlIndex, d.enclDeviceId == 0xFFFF ? 0xFFFF : d.enclId, static_cast<uint8_t>(d.slotNumber));
}
}  // namespace

int ITSwCtPrCp::requestRow(uint8_t type, uint32_t ctrlId, SortedPdData& d, const uint8_t* bios, json::Object& row,
                           uint8_t& isEnclosure, std::string& bootPath, bool& found) {
    uint64_t logicalId = 0;
    int status = ITUtils::qxGetPdInfo(type, ctrlId, d.deviceId, row, &isEnclosure, &logicalId);
    if (status != 0) return status;
    d.enclLogicalId = logicalId;
    if (isBootDrive(d, bios)) {
        bootPath = bootPathOf(getCurrentCtrlId(), d);
        found = true;
    }
    return 0;
}

int ITSwCtPrCp::getPdInfoTable(uint8_t type, uint32_t ctrlId) {
    debugLog(3, "Entering ITSwCtPrCp::getPdInfoTable");
    std::unique_ptr<uint8_t[]> list;
    uint32_t count = 0;
    uint8_t bios[112] = {0};
    int status = readListAndBoot(type, ctrlId, list, count, bios);
    if (status != 0) return status;
    int result = 0;
    std::string bootPath;
    bool found = false;
    json::Array rows;
    for (uint32_t j = 0; j < count; ++j) {
        json::Object row;
        uint8_t isEnclosure = 0;
        int s = requestRow(type, ctrlId, sortedPdData[j], bios, row, isEnclosure, bootPath, found);
        if (s != 0) {
            result = s;
            continue;
        }
        if (!row.empty() && isEnclosure != 1) rows.append(row);
    }
    if (!rows.empty()) {
        // The drives listed: one whose row could not be read is not counted as shown.
        (*responseObject)["Physical Drives"] = json::Integer(static_cast<long>(rows.size()));
        (*responseObject)["PD LIST"] = rows;
        (*responseObject)["Legacy Message"] = json::String(getPdLegend());
        (*responseObject)["Requested Boot Drive"] = json::String(found ? bootPath : "Not Set");
    }
    sortedPdData.reset();
    return result;
}

int ITSwCtPrCp::getPdInfoTable(uint8_t type, uint32_t ctrlId, std::string& bootPath, uint8_t& found) {
    std::unique_ptr<uint8_t[]> list;
    uint32_t count = 0;
    uint8_t bios[112] = {0};
    int status = readListAndBoot(type, ctrlId, list, count, bios);
    if (status != 0) return status;
    for (uint32_t j = 0; j < count; ++j) {
        json::Object row;
        uint8_t isEnclosure = 0;
        bool matched = false;
        int s = requestRow(type, ctrlId, sortedPdData[j], bios, row, isEnclosure, bootPath, matched);
        if (s != 0) {
            sortedPdData.reset();
            return s;
        }
        if (matched) found = 1;
    }
    sortedPdData.reset();
    debugLog(3, "Exiting ITSwCtPrCp::getPdInfoTable");
    return 0;
}

int ITSwCtPrCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITSwCtPrCp::process");
    const ITTarget target = ITUtils::targetOf(cpController);
    const uint8_t type = target.type;
    const uint32_t ctrlId = target.ctrlId;

    KeyValueQuery options(cmd->getKeyValueList());
    uint32_t n = options.size();
    if (options.count(TOKEN_LOG_FILE) > 0) --n;
    if (options.count(TOKEN_NOLOG) > 0) --n;
    const uint32_t c = options.count(TOKEN_OBJ_CONTROLLER);

    if (n <= c) {
        debugLog(4, "ITSwCtPrCp::process - Retreiving basic controller info");
        const int basic = getBasicCtrlInfo(type, ctrlId, *responseObject);
        json::Object row;
        if (basic != 0) {
            std::string text = getfwerrordescription(basic);
            buildCtrlStatusRow(getCurrentCtrlId(), basic, text.empty() ? "Failed to get Ctrl info" : text, row);
            *detailedStatusRows = json::Array();
            detailedStatusRows->append(row);
        }
        debugLog(4, "ITSwCtPrCp::process - Retreiving drive information");
        const int table = getPdInfoTable(type, ctrlId);
        if (table != 0) {
            // Each failed read keeps its row.
            std::string text = getfwerrordescription(table);
            if (basic == 0) *detailedStatusRows = json::Array();
            json::Object tableRow;
            buildCtrlStatusRow(getCurrentCtrlId(), table, text.empty() ? "Failed to get PD Info" : text, tableRow);
            detailedStatusRows->append(tableRow);
        }
        debugLog(3, "Exiting ITSwCtPrCp::process");
        // A summary whose basic information could not be fetched has failed, whatever the drive
        // table gave.
        return table != 0 ? table : basic;
    }

    bool failed = false;
    int status = 0;
    json::Object row;
    auto failure = [&](int code, const char* named, const char* fallback) {
        std::string text = named != nullptr ? named : getfwerrordescription(code);
        if (text.empty()) text = fallback;
        row.clear();
        buildCtrlStatusRow(getCurrentCtrlId(), code, text, row);
        *detailedStatusRows = json::Array();
        detailedStatusRows->append(row);
        failed = true;
    };
    auto property = [&](const std::string& name, const std::string& value) {
        row.clear();
        buildPropertyRow(getCurrentCtrlId(), 0, name, value, row);
        detailedStatusRows->append(row);
    };
    // A page that could not be read shows no value: the answer fails and names the read.
    std::string why;
    auto unread = [&]() {
        why = ITUtils::failedPageRead(getCurrentCtrlId());
        failed = true;
    };
    for (uint32_t position = c; position < n; ++position) {
        const uint16_t token = options.getAt(position)->getTokenId();
        row.clear();
        const BoardProperty* board = nullptr;
        for (const BoardProperty& b : kBoardProperties)
            if (b.token == token) board = &b;
        if (token == TOKEN_SASADD) {
            debugLog(4, "ITSwCtPrCp::process - Retreiving MAN Page 5 to display sas address");
            uint8_t page5[32] = {0};
            status = ITUtils::GetManufacturingPage5(type, ctrlId, page5);
            if (status != 0)
                unread();
            else
                property("SAS Address", sasText(u64(page5, 16)));
        } else if (board != nullptr) {
            debugLog(4, "%s", board->logLine);
            uint8_t page0[76] = {0};
            status = ITUtils::GetManufacturingPage0(type, ctrlId, page0);
            if (status != 0) {
                *errorText = ITUtils::failedPageRead(getCurrentCtrlId());
                return ITUtils::unreadPageStatus(status);
            }
            const uint8_t* at = page0 + board->offset;
            property(board->name, at[0] == 0 ? board->notProgrammed : field16(at));
        } else if (token == TOKEN_BOOTDRIVE) {
            std::string path;
            uint8_t found = 0;
            status = getPdInfoTable(type, ctrlId, path, found);
            if (status != 0)
                failure(status, nullptr, "Failed to get boot device");
            else
                property("BootDrive", found != 0 ? path : "No Boot Drive");
        } else if (token == TOKEN_HTB && type != ctrltype::kIr3Library) {
            uint32_t maxSize = 0, minSize = 0, decSize = 0;
            status = ITUtils::getHTBInfo(type, ctrlId, &maxSize, &minSize, &decSize);
            if (status == -1) {
                failure(status, "man page 11 is not supported.", "");
            } else if (status != 0) {
                failure(status, nullptr, "Failed to get Host Trace Buffer parameters");
            }
            if (status != 0) {
                unread();
            } else if (maxSize != 0) {
                char v[32];
                std::snprintf(v, sizeof(v), "%d KB", static_cast<int>(maxSize));
                property("Host Trace Buffer Maximum Size", v);
                std::snprintf(v, sizeof(v), "%d KB", static_cast<int>(minSize));
                property("Host Trace Buffer Minimum Size", v);
                std::snprintf(v, sizeof(v), "%d KB", static_cast<int>(decSize));
                property("Host Trace Buffer Decrement Size", v);
            } else {
                property("Host Trace Buffer", "Disabled");
            }
        } else {
            handleOuput(-1, "Un-supported Command");
            return -1;
        }
    }
    if (!detailedStatusRows->empty()) (*responseObject)["Controller Properties"] = *detailedStatusRows;
    handleOuput(failed ? 1 : 0, why);
    debugLog(3, "Exiting ITSwCtPrCp::process");
    // A failure row makes the answer a failure, so the exit status is not 0 either.
    return failed && status == 0 ? 1 : ITUtils::unreadPageStatus(status);
}
