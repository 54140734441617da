// "/cx show all" of an IT-family adapter.
#include "itcommands/controller/ITSwCtAlCp.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "access/Controller.h"
#include "access/QxItCtrlId.h"
#include "command/TokenIds.h"
#include "commands/common/ITUtils.h"
#include "commands/common/ItChipModels.h"
#include "dispatch/ControllerAccess.h"
#include "dispatch/CpController.h"
#include "dispatch/DispatchOutput.h"
#include "document/OemTerminology.h"
#include "document/SizeFormat.h"
#include "firmware/QxLibCmd.h"
#include "log/DebugLog.h"

namespace {

const uint8_t kCmdDriverVersion = 19;
const uint8_t kCmdPciInfo = 11;
const uint32_t kLibRecordSize = 112;
const uint32_t kMfcDefaultsSize = 76;
const int32_t kMaxComponents = 8;

uint16_t u16(const uint8_t* p, size_t at) { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); }
uint32_t u32(const uint8_t* p, size_t at) {
    return static_cast<uint32_t>(u16(p, at)) | static_cast<uint32_t>(u16(p, at + 2)) << 16;
}
uint64_t u64(const uint8_t* p, size_t at) {
    return static_cast<uint64_t>(u32(p, at)) | static_cast<uint64_t>(u32(p, at + 4)) << 32;
}
std::string textAt(const uint8_t* p, size_t at, size_t max) {
    return std::string(reinterpret_cast<const char*>(p + at), strnlen(reinterpret_cast<const char*>(p + at), max));
}
std::string format(const char* f, long v) {
    char text[48];
    std::snprintf(text, sizeof(text), f, v);
    return text;
}
json::String yesNo(bool on) { return json::String(on ? "Yes" : "No"); }
json::String onOff(bool on) { return json::String(on ? "On" : "Off"); }
json::String present(bool on) { return json::String(on ? "Present" : "Absent"); }
json::Integer number(long v) { return json::Integer(v); }

// A controller information record of the builder's own.
struct Info {
    std::unique_ptr<uint8_t[]> bytes{new uint8_t[ITUtils::kCtrlInfoSize]()};
    int fetch(uint8_t type, uint32_t ctrlId) { return ITUtils::getQxCtrlInfo(type, ctrlId, bytes.get()); }
    uint8_t operator[](size_t at) const { return bytes[at]; }
    const uint8_t* get() const { return bytes.get(); }
};

// One yes/no row of a byte's bit; the LDPI rows stand only while byte 1956 bit 0 is set.
struct BitRow {
    const char* key;
    uint16_t byte;
    uint8_t mask;
    bool onlyWithPi;
};
const BitRow kAdapterOperations[] = {
    {"Alarm Control", 1504, 0x20, false},
    {"Cluster Support", 1504, 0x40, false},
    {"Self Diagnostic", 1505, 0x10, false},
    {"Deny SCSI Passthrough", 1505, 0x80, false},
    {"Deny SMP Passthrough", 1506, 0x01, false},
    {"Deny STP Passthrough", 1506, 0x02, false},
    {"Support more than 8 Phys", 1506, 0x04, false},
    {"FW and Event Time in GMT", 1506, 0x08, false},
    {"Support Enclosure Enumeration", 1506, 0x20, false},
    {"Support Allowed Operations", 1506, 0x40, false},
    {"Support Multipath", 1507, 0x01, false},
    {"Support Security", 1507, 0x04, false},
    {"Support Config Page Model", 1507, 0x08, false},
    {"Support the OCE without adding drives", 1507, 0x10, false},
    {"support EKM", 1507, 0x20, false},
    {"Snapshot Enabled", 1507, 0x40, false},
    {"Support PI", 1956, 0x01, false},
    {"Support LDPI Type1", 1956, 0x02, true},
    {"Support LDPI Type2", 1956, 0x04, true},
    {"Support LDPI Type3", 1956, 0x08, true},
    {"Support Shield State", 1956, 0x20, false},
    {"Support Set Link Speed", 1957, 0x02, false},
    {"Support JBOD", 1957, 0x08, false},
    {"Real Time Scheduler", 1957, 0x80, false},
    {"Support Reset Now", 1958, 0x01, false},
    {"Support Emulated Drives", 1958, 0x02, false},
    {"Support Secure Boot", 2121, 0x10, false},
    {"Support Platform Security", 2123, 0x40, false},
    {"Support Package Stamp Mismatch Reporting", 2124, 0x04, false},
};

// A text by the first set bit of a byte, in table order.
struct BitName {
    uint8_t mask;
    const char* name;
};
const BitName kHostInterfaces[] = {{0x01, "PCIX"}, {0x02, "PCIE"}, {0x04, "iSCSI"}, {0x08, "SAS-3G"}};
const BitName kDeviceInterfaces[] = {{0x20, "SAS-12G"}, {0x10, "SAS-6G"},    {0x02, "SAS-3G"}, {0x40, "SATA-6G"},
                                     {0x08, "SATA-3G"}, {0x04, "SATA-1-5G"}, {0x01, "SPI"}};
template <size_t N>
const char* firstBit(const BitName (&table)[N], uint8_t bits) {
    for (const BitName& b : table)
        if ((bits & b.mask) != 0) return b.name;
    return "UNKNOWN";
}

// Version rows by component name prefix, in the order they are tested.
struct ComponentKey {
    const char* prefix;
    size_t length;
    const char* key;
};
const ComponentKey kVersionKeys[] = {
    {"APP", 3, "Firmware Version"},  {"BIOS", 4, "Bios Version"},       {"BTBL", 4, "Boot Block Version"},
    {"NVDATA", 6, "NVDATA Version"}, {"BOOT", 4, "Bootloader Version"}, {"PSOC", 4, "PSOC Version"},
};

// A "Defaults" row of the manufacturing defaults that reads "Yes" only for the value 1.
struct DefaultYes {
    const char* key;
    uint8_t byte;
};

std::string stripSize(uint8_t code) {
    if (code == 0) return "512Bytes";
    // Sizes from 2^31 KB on do not fit the size type.
    if (code >= 32) return "Unknown";
    char text[kSizeTextMax];
    formatSizeKB(static_cast<uint64_t>(static_cast<int32_t>(std::pow(2.0, code - 1))), text);
    return text;
}

// The controller information and the controller properties; the first failure's status.
int fetchWithProperties(uint8_t type, uint32_t ctrlId, Info& info, uint8_t* properties) {
    int status = info.fetch(type, ctrlId);
    return status != 0 ? status : ITUtils::getQxCtrlProp(type, ctrlId, properties);
}

int sendRecord(uint8_t type, uint8_t cmd, uint32_t ctrlId, uint8_t* buffer) {
    return ITUtils::send(type, QX_CMDTYPE_CONTROLLER, cmd, ctrlId, buffer, kLibRecordSize);
}

std::string firmwareText(int code) {
    if (code < 1 || code > 254) return std::string();
    const char* found = cpaccess::firmwareStatusText(static_cast<unsigned>(code), isOemTerminology());
    return found != nullptr ? found : std::string();
}

}  // namespace

int ITSwCtAlCp::getDriverInfo(uint8_t type, uint32_t ctrlId, uint8_t* buffer) {
    int status = sendRecord(type, kCmdDriverVersion, ctrlId, buffer);
    if (status != 0) {
        char line[48];
        std::snprintf(line, sizeof(line), "Return Code: 0x%.4x \n", static_cast<unsigned>(status));
        printDispatchText("\nError executing command _GET_DRIVER_VER.\n");
        printDispatchText(line);
    }
    return status;
}

int ITSwCtAlCp::getPciInfo(uint8_t type, uint32_t ctrlId, uint8_t* buffer) {
    int status = sendRecord(type, kCmdPciInfo, ctrlId, buffer);
    if (status != 0) handleOuput(status, "GetPciInfo Failed");
    return status;
}

void ITSwCtAlCp::buildCtrlStatusRow(uint32_t ctrlIndex, int status, const std::string& text, json::Object& row) {
    row["Ctrl"] = json::Integer(static_cast<uint8_t>(ctrlIndex));
    row["Status"] = json::String(status != 0 ? "Failed" : "Success");
    row["ErrCd"] = json::Integer(status);
    row["ErrMsg"] = json::String(status != 0 ? text : "-");
}

void ITSwCtAlCp::addPolicyRow(const std::string& policy, const std::string& current, const std::string& byDefault,
                              json::Object& row) {
    row["Policy"] = json::String(policy);
    row["Current"] = json::String(current);
    row["Default"] = json::String(byDefault);
}

int ITSwCtAlCp::getShowBasic(uint8_t type, uint32_t ctrlId, json::Object& target) {
    Info info;
    int status = info.fetch(type, ctrlId);
    if (status != 0) return status;
    uint8_t page5[32] = {0};
    status = ITUtils::GetManufacturingPage5(type, ctrlId, page5);
    if (status != 0) return status;
    target["Adapter Type"] = json::String(itchip::adapterType(info.get(), page5[4]));
    char text[128];
    target["Model"] = json::String(textAt(info.get(), 1344, 80));
    target["Serial Number"] = json::String(textAt(info.get(), 1424, 32));
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    std::snprintf(text, sizeof(text), "%02d/%02d/%02d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    target["Current System Date/time"] = json::String(text);
    target["Concurrent commands supported"] = number(u16(info.get(), 1464));
    std::snprintf(text, sizeof(text), " %llx", static_cast<unsigned long long>(u64(info.get(), 40)));
    target["SAS Address"] = json::String(text);
    uint8_t pci[kLibRecordSize] = {0};
    status = getPciInfo(type, ctrlId, pci);
    std::snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x", u32(pci, 80), u32(pci, 0), pci[4], pci[5]);
    target["PCI Address"] = json::String(text);
    return status;
}

int ITSwCtAlCp::getShowVersion(uint8_t type, uint32_t ctrlId, json::Object& target) {
    Info info;
    int status = info.fetch(type, ctrlId);
    if (status != 0) return status;
    const std::string package = textAt(info.get(), 1600, 96);
    target["Firmware Package Build"] = json::String(package);
    target["Firmware Version"] = json::String(package);
    const int32_t count = static_cast<int32_t>(u32(info.get(), 180));
    for (int32_t i = 0; i < count && i < kMaxComponents; ++i) {
        const uint8_t* entry = info.get() + 184 + 72 * i;
        for (const ComponentKey& k : kVersionKeys) {
            if (std::strncmp(reinterpret_cast<const char*>(entry), k.prefix, k.length) != 0) continue;
            target[k.key] = json::String(textAt(entry, 8, ITUtils::kComponentVersionRoom));
            break;
        }
    }
    uint8_t driver[kLibRecordSize] = {0};
    status = getDriverInfo(type, ctrlId, driver);
    target["Driver Name"] = json::String(textAt(driver, 40, 20));
    target["Driver Version"] = json::String(textAt(driver, 60, 52));
    return status;
}

int ITSwCtAlCp::getShowBus(uint8_t type, uint32_t ctrlId, json::Object& target) {
    Info info;
    int status = info.fetch(type, ctrlId);
    if (status != 0) return status;
    target["Vendor Id"] = json::Integer(u16(info.get(), 0), json::kIntHex);
    target["Device Id"] = json::Integer(u16(info.get(), 2), json::kIntHex);
    target["SubVendor Id"] = json::Integer(u16(info.get(), 4), json::kIntHex);
    target["SubDevice Id"] = json::Integer(u16(info.get(), 6), json::kIntHex);
    target["Host Interface"] = json::String(firstBit(kHostInterfaces, info[32]));
    target["Device Interface"] = json::String(firstBit(kDeviceInterfaces, info[104]));
    uint8_t pci[kLibRecordSize] = {0};
    status = getPciInfo(type, ctrlId, pci);
    target["Bus Number"] = number(static_cast<long>(u32(pci, 0)));
    target["Device Number"] = number(pci[4]);
    target["Function Number"] = number(pci[5]);
    target["Domain ID"] = number(static_cast<long>(u32(pci, 80)));
    return status;
}

int ITSwCtAlCp::getShowPendingImages(uint8_t type, uint32_t ctrlId, json::Object& target) {
    Info info;
    int status = info.fetch(type, ctrlId);
    if (status != 0) return status;
    const int32_t count = static_cast<int32_t>(u32(info.get(), 760));
    if (count == 0) {
        target["Image name"] = json::String("No pending images");
        return 0;
    }
    // The names run together, cut at 49 characters.
    std::string names;
    for (int32_t i = 0; i < count && i < kMaxComponents; ++i) names += textAt(info.get(), 764 + 72 * i, 8);
    if (names.size() > 49) names.resize(49);
    target["Image name"] = json::String(names);
    return 0;
}

int ITSwCtAlCp::getShowStatus(uint8_t type, uint32_t ctrlId, json::Object& target) {
    Info info;
    int status = info.fetch(type, ctrlId);
    if (status != 0) return status;
    target["Controller Status"] = json::String("OK");
    target["Memory Correctable Errors"] = number(u16(info.get(), 1492));
    target["Memory Uncorrectable Errors"] = number(u16(info.get(), 1494));
    target["Bios was not detected during boot"] = yesNo((info[1528] & 0x10) != 0);
    target["Controller has booted into safe mode"] = yesNo((info[1529] & 0x04) != 0);
    target["Controller has booted into certificate provision mode"] = yesNo((info[2381] & 0x02) != 0);
    if ((info[2124] & 0x04) != 0) target["Package Stamp Mismatch"] = yesNo((info[2381] & 0x04) != 0);
    return 0;
}

int ITSwCtAlCp::getShowSupportedAdpOperations(uint8_t type, uint32_t ctrlId, json::Object& target) {
    Info info;
    int status = info.fetch(type, ctrlId);
    if (status != 0) return status;
    const bool pi = (info[1956] & 0x01) != 0;
    for (const BitRow& r : kAdapterOperations)
        if (!r.onlyWithPi || pi) target[r.key] = yesNo((info[r.byte] & r.mask) != 0);
    return 0;
}

int ITSwCtAlCp::getShowHwConfig(uint8_t type, uint32_t ctrlId, json::Object& target) {
    Info info;
    int status = info.fetch(type, ctrlId);
    if (status != 0) return status;
    char text[16];
    std::snprintf(text, sizeof(text), " %.2s", reinterpret_cast<const char*>(info.get() + 10));
    target["ChipRevision"] = json::String(text);
    target["BatteryFRU"] = json::String("N/A");
    target["Front End Port Count"] = number(info[39]);
    target["Backend Port Count"] = number(info[111]);
    target["Serial Debugger"] = present((info[1456] & 0x08) != 0);
    target["NVRAM Size"] = json::String(format("%ldKB", u16(info.get(), 1486)));
    target["Flash Size"] = json::String(format("%ldMB", u16(info.get(), 1490)));
    target["On Board Memory Size"] = json::String(format("%ldMB", u16(info.get(), 1488)));
    target["On Board Expander"] = present((info[1456] & 0x80) != 0);
    target["Temperature Sensor for ROC"] = present((info[1457] & 0x04) != 0);
    target["Temperature Sensor for Controller"] = present((info[1457] & 0x08) != 0);
    target["Current Size of Tiervane (GB)"] = number(u16(info.get(), 1938));
    target["Current Size of FW Cache (MB)"] = number(u16(info.get(), 1954));
    target["ROC temperature(Degree Celcius)"] = number(info[1993]);
    return 0;
}

int ITSwCtAlCp::getShowCapabilities(uint8_t type, uint32_t ctrlId, json::Object& target) {
    Info info;
    int status = info.fetch(type, ctrlId);
    if (status != 0) return status;
    std::string drives;
    if ((info[1520] & 0x01) != 0) drives = "SAS";
    if ((info[1520] & 0x02) != 0) drives += drives.empty() ? "SATA" : ", SATA";
    if ((info[2120] & 0x10) != 0) drives += drives.empty() ? "NVMe" : ", NVMe";
    target["Supported Drives"] = json::String(drives.empty() ? "NONE" : drives);
    target["Enable JBOD"] = json::String((info[1569] & 0x20) != 0 ? "Yes" : "Not Allowed");
    target["Max Parallel Commands"] = number(u16(info.get(), 1464));
    target["Max SGE Count"] = number(u16(info.get(), 1466));
    target["Max Data Transfer Size"] =
        json::String(format("%ld sectors", static_cast<long>(static_cast<int32_t>(u32(info.get(), 1468)))));
    target["Max Strips PerIO"] = number(u16(info.get(), 1498));
    target["Max Configurable Tiervane Size"] = number(u16(info.get(), 1936));
    return 0;
}

int ITSwCtAlCp::getShowPolicies(uint8_t type, uint32_t ctrlId, json::Object& target) {
    Info info;
    uint8_t p[ITUtils::kCtrlPropSize] = {0};
    int status = fetchWithProperties(type, ctrlId, info, p);
    if (status != 0) return status;
    const struct {
        const char* policy;
        const char* format;
        long value;
        const char* byDefault;
    } rows[] = {
        {"Predictive Fail Poll Interval", "%ld sec", u16(p, 2), ""},
        {"Interrupt Throttle Active Count", "%ld", u16(p, 4), ""},
        {"Interrupt Throttle Completion", "%ld us", u16(p, 6), ""},
        {"Rebuild Rate", "%ld %%", p[8], "30%"},
        {"PR Rate", "%ld %%", p[9], "30%"},
        {"BGI Rate", "%ld %%", p[10], "30%"},
        {"Check Consistency Rate", "%ld %%", p[11], "30%"},
        {"Reconstruction Rate", "%ld %%", p[12], "30%"},
        {"Cache Flush Interval", "%lds", p[13], ""},
    };
    json::Array table;
    json::Object row;
    for (const auto& r : rows) {
        addPolicyRow(r.policy, format(r.format, r.value), r.byDefault, row);
        table.append(row);
    }
    target["Policies Table"] = table;
    target["Flush Time(Default)"] = json::String("4s");
    target["Drive Coercion Mode"] = json::String(p[17] == 1 ? "128MB" : p[17] == 2 ? "1GB" : "none");
    target["Auto Rebuild"] = onOff(p[19] == 0);
    target["Battery Warning"] = onOff(p[20] == 0);
    target["ECC Bucket Size"] = number(p[21]);
    target["ECC Bucket Leak Rate (hrs)"] = number(u16(p, 22) / 60);
    target["Restore HotSpare on Insertion"] = onOff(p[24] != 0);
    target["Expose Enclosure Devices"] = onOff(p[25] != 0);
    target["Maintain PD Fail History"] = onOff(p[26] != 0);
    target["Reorder Host Requests"] = onOff(p[27] == 0);
    const char* backplane = p[30] == 1   ? "disable auto detect SGPIO"
                            : p[30] == 2 ? "disable i2c SEP auto detect"
                            : p[30] == 3 ? "disable both auto detect"
                                         : "SGPIO/i2c SEP";
    target["Auto detect BackPlane"] = json::String(backplane);
    target["Load Balance Mode"] = json::String(p[29] == 0 ? "Auto" : "None");
    target["Security Key Assigned"] = onOff((info[1528] & 0x02) != 0);
    target["Disable Online Controller Reset"] = onOff((p[33] & 0x04) != 0);
    target["Use drive activity for locate"] = onOff((p[33] & 0x80) != 0);
    return 0;
}

int ITSwCtAlCp::getShowBoot(uint8_t type, uint32_t ctrlId, json::Object& target) {
    Info info;
    uint8_t p[ITUtils::kCtrlPropSize] = {0};
    int status = fetchWithProperties(type, ctrlId, info, p);
    if (status != 0) return status;
    target["Max Drives to Spinup at One Time"] = number(p[14]);
    target["Maximum number of direct attached drives to spin up in 1 min"] = number(info[1992]);
    target["Delay Among Spinup Groups (sec)"] = number(p[15]);
    target["Allow Boot with Preserved Cache"] = onOff((p[33] & 0x08) == 0);
    return 0;
}

int ITSwCtAlCp::getShowDefaults(uint8_t type, uint32_t ctrlId, json::Object& target) {
    Info info;
    uint8_t p[ITUtils::kCtrlPropSize] = {0};
    int status = fetchWithProperties(type, ctrlId, info, p);
    if (status != 0) return status;
    // The adapters keep no manufacturing defaults: the record is read as cleared.
    uint8_t m[kMfcDefaultsSize] = {0};
    static const DefaultYes kFirst[] = {
        {"Direct PD Mapping", 31},        {"Restore Hot Spare on Insertion", 33},   {"Expose Enclosure Devices", 34},
        {"Maintain PD Fail History", 35}, {"Zero Based Enclosure Enumeration", 37}, {"Disable Puncturing", 36}};
    static const DefaultYes kSecond[] = {
        {"Enable LED Header", 43}, {"LED Show Drive Activity", 40},         {"Dirty LED Shows Drive Activity", 20},
        {"EnableCrashDump", 47},   {"Disable Online Controller Reset", 54}, {"Treat Single span R1E as R10", 50}};
    target["Phy Polarity"] = number(m[8]);
    target["Phy PolaritySplit"] = number(m[30]);
    target["Cached IO"] = onOff(m[15] != 0);
    target["Default spin down time (mins)"] = number(u16(p, 38));
    target["Coercion Mode"] = json::String(p[17] == 1 ? "128 MB" : p[17] == 2 ? "1 GB" : "None");
    target["ZCR Config"] = json::String(m[19] == 1 ? "RADIOS" : (m[19] >= 16 && m[19] <= 31) ? "IDSEL" : "Unknown");
    target["Max Chained Enclosures"] = number(m[27]);
    for (const DefaultYes& d : kFirst) target[d.key] = yesNo(m[d.byte] == 1);
    target["Un-Certified Hard Disk Drives"] = json::String(m[49] == 1   ? "Allow"
                                                           : m[49] == 2 ? "Warn & Allow"
                                                                        : "Block");
    target["SMART Mode"] = json::String(m[16] == 1 ? "Disable" : m[16] == 2 ? "Mode 2" : "Mode 6");
    for (const DefaultYes& d : kSecond) target[d.key] = yesNo(m[d.byte] == 1);
    target["Power Saving option"] = json::String(m[55] == 1 ? "Disable" : "Enable");
    target["TTY Log In Flash"] = yesNo((m[64] & 0x01) != 0);
    target["Auto Enhanced Import"] = yesNo((m[64] & 0x02) != 0);
    target["Enable Shield State"] = yesNo((m[64] & 0x80) != 0);
    target["Time taken to detect CME"] = json::String(m[68] != 0 ? format("%ld sec", m[68]) : "60 sec");
    return 0;
}

namespace {
// One listed device, in the order the section reports it.
struct PdSortEntry {
    uint16_t enclId;
    uint16_t slotNumber;
    uint16_t deviceId;
};
}  // namespace

int ITSwCtAlCp::getShowDrives(CpController* cpController, uint8_t type, uint32_t ctrlId, json::Object& target) {
    drivesReported = 0;
    std::unique_ptr<uint8_t[]> list(new uint8_t[ITUtils::kPdListSize]());
    int status = ITUtils::GetPdList(type, ctrlId, list.get());
    if (status != 0) return status;
    uint32_t count = u32(list.get(), 4);
    // The buffer holds 256 entries; a larger count is cut to them.
    if (count > (ITUtils::kPdListSize - 8) / 24) count = (ITUtils::kPdListSize - 8) / 24;
    std::vector<PdSortEntry> drives(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = list.get() + 8 + 24 * i;
        drives[i] = {u16(e, 2), e[5], u16(e, 0)};
    }
    sortByEnclosureAndSlot(drives.data(), count);
    Controller* controller = cpController != nullptr ? cpController->getController() : nullptr;
    for (const PdSortEntry& d : drives) ITUtils::qxPdInfoDetail(controller, target, d.deviceId, std::string(), 0);
    if (!target.empty()) drivesReported = 1;
    return 0;
}

int ITSwCtAlCp::process(CpController* cpController, CmdObject*) {
    debugLog(3, "Entering ITSwCtAlCp::process");
    const ITTarget target = ITUtils::targetOf(cpController);
    const uint8_t type = target.type;
    const uint32_t ctrlId = target.ctrlId;
    json::Object statusRow;
    int result = 0;
    int lastFailure = 0;
    auto record = [&](int code, const char* fallback) {
        lastFailure = code;
        std::string text = firmwareText(code);
        buildCtrlStatusRow(getCurrentCtrlId(), code, text.empty() ? fallback : text, statusRow);
        *detailedStatusRows = json::Array();
        detailedStatusRows->append(statusRow);
    };

    typedef int (ITSwCtAlCp::*Builder)(uint8_t, uint32_t, json::Object&);
    const struct {
        const char* title;
        Builder builder;
        const char* logLine;
        const char* fallback;
    } sections[] = {
        {"Basics", &ITSwCtAlCp::getShowBasic, "ITSwCtAlCp::process - Retreiving basic controller info",
         "Failed to get Basic Info"},
        {"Version", &ITSwCtAlCp::getShowVersion, "ITSwCtAlCp::process - Retreiving version info",
         "Failed to get Version Info"},
        {"PCI Version", &ITSwCtAlCp::getShowBus, "ITSwCtAlCp::process - Retreiving controller BUS info",
         "Failed to get BUS Info"},
        {"Pending Images in Flash", &ITSwCtAlCp::getShowPendingImages,
         "ITSwCtAlCp::process - Retreiving pending images info", "Failed to get Pending Images Info"},
        {"Status", &ITSwCtAlCp::getShowStatus, "ITSwCtAlCp::process - Retreiving status of the contrller",
         "Failed to get Status Info"},
        {"Supported Adapter Operations", &ITSwCtAlCp::getShowSupportedAdpOperations,
         "ITSwCtAlCp::process - Retreiving supported adapter operations", "Failed to get Adapter operations Info"},
        {"HwCfg", &ITSwCtAlCp::getShowHwConfig, "ITSwCtAlCp::process - Retreiving hardware configuration",
         "Failed to get Hwconfig"},
        {"Policies", &ITSwCtAlCp::getShowPolicies, "ITSwCtAlCp::process - Retreiving controller policies",
         "Failed to get Policies"},
        {"Boot", &ITSwCtAlCp::getShowBoot, "ITSwCtAlCp::process - Retreiving Boot information",
         "Failed to get Boot Info"},
        {"Defaults", &ITSwCtAlCp::getShowDefaults, "ITSwCtAlCp::process - Retreiving controller defaults",
         "Failed to get Defaults Info"},
    };
    for (const auto& s : sections) {
        debugLog(4, "%s", s.logLine);
        json::Object section;
        if (s.builder == &ITSwCtAlCp::getShowBasic) section["Controller"] = json::Integer(target.index);
        result = (this->*s.builder)(type, ctrlId, section);
        if (result != 0) record(result, s.fallback);
        (*responseObject)[s.title] = section;
    }

    std::unique_ptr<uint8_t[]> info(new uint8_t[ITUtils::kCtrlInfoSize]());
    result = ITUtils::getQxCtrlInfo(type, ctrlId, info.get());
    if (result != 0) record(result, "Failed to get QxCtrlInfo");

    debugLog(4, "ITSwCtAlCp::process - Retreiving controller capabilities");
    json::Object capabilities;
    result = getShowCapabilities(type, ctrlId, capabilities);
    if (result != 0) record(result, "Failed to get Capabilities");
    capabilities["Min Strip Size"] = json::String(stripSize(info[1512]));
    capabilities["Max Strip Size"] = json::String(stripSize(info[1513]));
    (*responseObject)["Capabilities"] = capabilities;
    (*responseObject)["Scheduled Tasks"] = json::String("NA");

    if ((info[2121] & 0x10) != 0) {
        json::Object secure;
        result = ITUtils::getSecureBootDetails(type, ctrlId, secure);
        debugLog(3, "ITSwCtAlCp::process getSecureBootDetails retCode=%d", result);
        if (result != 0)
            record(result, "Failed to get Secure Boot details");
        else
            (*responseObject)["Secure Boot"] = secure;
    }
    if ((info[2123] & 0x40) != 0) {
        json::Object security;
        result = ITUtils::getPlatformSecurityDetails(type, ctrlId, security);
        debugLog(3, "ITSwCtAlCp::process getPlatformSecurityDetails retCode=%d", result);
        if (result != 0)
            record(result, "Failed to get Security Protocol details");
        else
            (*responseObject)["Security Protocol properties"] = security;
    } else {
        json::Object none;
        none["Security Protocol"] = json::String("None");
        (*responseObject)["Security Protocol properties"] = none;
    }

    result = getEncInfoTable(type, ctrlId, *responseObject);
    if (result != 0) record(result, "Failed to get Enclosure Info");

    debugLog(4, "ITSwCtAlCp::process - Retreiving drive information");
    json::Object drives;
    result = getShowDrives(cpController, type, ctrlId, drives);
    if (result != 0) record(result, "Failed to get Physical drive Information");
    if (drivesReported != 0) (*responseObject)["Physical Device Information"] = drives;
    // A failed section fails the command, which then prints the status row of the last failure.
    if (result == 0) result = lastFailure;
    debugLog(3, "Exiting ITSwCtAlCp::process - retCode:%d", result);
    return result;
}
