// Basic, version, bus, pending-image, status, hardware, policy, boot, defaults and cluster
// sections of the full controller report.
#include "mfi/CtrlSections.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "access/Controller.h"
#include "access/ControllerId.h"
#include "access/QxCtrlId.h"
#include "access/System.h"
#include "access/SystemVmware.h"
#include "document/OemTerminology.h"
#include "document/Resource.h"
#include "document/SizeFormat.h"
#include "document/json/Json.h"
#include "firmware/FwStatus.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"
#include "mfi/CtrlSectionText.h"
#include "model/RaidManager.h"

namespace ctrlsections {

namespace {

// Each section method fills one json object of the controller report: it has the adapter data read
// the firmware records it needs, then turns fields and single bits into labelled words and
// numbers. A record is dereferenced only after its read has returned 0, so the order of reads and
// members matters. When a read the section depends on fails, the method stops there, and members
// written before it stay in the section. Optional reads only change a word or leave a member out.
// The component table serves both the version and the pending-image section.
struct ComponentLabel {
    const char* code;
    const char* label;
};

// Searched from the top by prefix. PSOC and PBLP share one label, so when an image lists both, the
// later entry's version is the one that stays in the version section.
const ComponentLabel componentLabels[] = {
    {"APP", "Firmware Version"},     {"BIOS", "Bios Version"},       {"BTBL", "Boot Block Version"},
    {"NVDT", "NVDATA Version"},      {"BOOT", "Bootloader Version"}, {"BCON", "Kestrune Version"},
    {"CTLR", "Ctrl-R Version"},      {"CTLM", "Ctrl-M Version"},     {"RVX1", "RVX Version"},
    {"PCLI", "Preboot CLI Version"}, {"HIIM", "HII Version"},        {"SBR", "SBR Version"},
    {"PSOC", "PSOC Version"},        {"PBLP", "PSOC Version"},       {"CBB", "CBB Version"},
    {"HIIA", "HIIA Version"},
};

// "%02d/%02d/%02d, %02d:%02d:%02d" of month, day, year, hour, minute, second.
std::string dateTimeText(const struct tm& t) {
    char text[64];
    // struct tm counts months from 0 and years from 1900: tm_mon 4 and tm_year 124 print as 05 and
    // 2024. The width of 2 is only a minimum, so the year keeps its four digits.
    snprintf(text, sizeof(text), "%02d/%02d/%02d, %02d:%02d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, t.tm_hour,
             t.tm_min, t.tm_sec);
    return text;
}

const char* presentAbsent(bool present) { return present ? "Present" : "Absent"; }
const char* onOff(bool on) { return on ? "On" : "Off"; }
// Only the exact value 1 counts as yes; 2 or 255 give "No", unlike the nonzero tests passed to
// yesNo and onOff.
const char* yesIfOne(uint8_t value) { return value == 1 ? "Yes" : "No"; }

// Copies the bytes instead of casting the pointer, because the offset need not be aligned for a
// 32-bit read. The value is taken in host byte order.
uint32_t u32At(const uint8_t* p, size_t at) {
    uint32_t v;
    std::memcpy(&v, p + at, sizeof(v));
    return v;
}

uint16_t u16At(const uint8_t* p, size_t at) {
    uint16_t v;
    std::memcpy(&v, p + at, sizeof(v));
    return v;
}

// A byte view of the controller info record for the tables that address it by byte offset and
// mask. Call it after getCtlrInfo has succeeded.
const uint8_t* infoBytes(AdapterDataMfi& data) { return reinterpret_cast<const uint8_t*>(data.ctrlInfoRecord()); }

// One image component entry: a version member under its label (replacing a member of the label).
void addComponentVersions(json::Object& section, const VX_IMAGE_COMPONENT* entries, uint32_t count) {
    // The count comes from the record, so it is capped before it drives the loop over the entries.
    if (count > kMaxImageComponents) count = kMaxImageComponents;
    for (uint32_t i = 0; i < count; ++i) {
        // Nine zeroed bytes keep a terminator behind a name of up to eight bytes, which the label
        // search needs because it compares C strings.
        char name[9] = {};
        std::memcpy(name, entries[i].name, sizeof(entries[i].name));
        const char* label = firmwareComponentLabel(name);
        // An entry without a label is left out and does not affect the others.
        if (label != nullptr) setText(section, label, boundedText(entries[i].version, sizeof(entries[i].version)));
    }
}

const char* termWord(Resource::Term term) { return Resource::getInstance()->getTerm(term); }

// 2^(code-1) KB, truncated (code 0: 0); a code beyond an int saturates.
int stripKilobytes(unsigned code) {
    // Without this case, code - 1 would wrap to the largest unsigned value and code 0 would come
    // out as INT_MAX.
    if (code == 0) return 0;
    // Code 7 gives 1 << 6, that is 64 KB. Code 31 is the last that is shifted (1 << 30); from code
    // 32 on the result is INT_MAX.
    return code - 1 < 31 ? 1 << (code - 1) : INT_MAX;
}

}  // namespace

// Compares only as many characters as the row's code has, so padding or a suffix after the code
// does not matter: "APP " finds "APP". The result is a string literal that needs no freeing, or
// nullptr for an unknown code, which callers must test.
const char* firmwareComponentLabel(const char* name) {
    for (const ComponentLabel& row : componentLabels) {
        size_t n = std::strlen(row.code);
        if (std::strncmp(name, row.code, n) == 0) return row.label;
    }
    return nullptr;
}

// Adds the driver name and version. The first failing read ends it, so the name can be in the
// section without the version.
int32_t addDriverRows(AdapterDataMfi& data, json::Object& section) {
    System* system = SystemVmware::getInstance();
    uint32_t libId = 0;
    Controller* controller = data.getController();
    // The cast gives nullptr when the controller id is of another type; libId then stays 0, as it
    // does without a controller.
    QxCtrlId* qx = controller != nullptr ? dynamic_cast<QxCtrlId*>(controller->getControllerId()) : nullptr;
    // Only the low byte of the library id is passed on: 0x0103 becomes 0x03.
    if (qx != nullptr) libId = qx->getLibCtrlId() & 0xFF;
    char buffer[100] = {};
    if (system == nullptr) return -1;
    int32_t status = system->getDriverName(buffer, libId);
    if (status != 0) return status;
    // The name must be stored before the next call, which writes the version into the same buffer.
    setText(section, "Driver Name", boundedText(buffer, sizeof(buffer)));
    status = system->getDriverVersion(buffer, libId);
    if (status != 0) return status;
    setText(section, "Driver Version", boundedText(buffer, sizeof(buffer)));
    return 0;
}

// Domain, bus, device and function in hex, from the same offsets that getShowBus reports as
// numbers. Domain 0, bus 3, device 0, function 1 gives "00:03:00:01". Even two full 32-bit values
// need only 22 characters plus the terminator, so the text fits.
std::string pciAddressText(const uint8_t* pci) {
    char text[32];
    snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x", u32At(pci, 80), u32At(pci, 0), pci[4], pci[5]);
    return text;
}

// Needs a controller info record that has already been read. The serial number comes from that
// record under OEM terminology and from the manufacturing record otherwise.
int32_t addSerialAndSlot(AdapterDataMfi& data, const VX_MFC_MFG& mfg, json::Object& section) {
    const VX_CTRL_INFO& info = *data.ctrlInfoRecord();
    if (isOemTerminology())
        setText(section, "Serial Number", boundedText(info.serialNo, sizeof(info.serialNo)));
    else
        setText(section, "Serial Number", boundedText(mfg.serialNumber, sizeof(mfg.serialNumber)));
    // Without this bit the slot is not queried and the member is simply missing, which counts as
    // success. With it, a failed query becomes the return value and ends getShowBasic.
    if (!data.ctrlInfoBitSet(2045, 0x04)) return 0;
    uint8_t slot = 0;
    int32_t status = data.getPciSlotNumber(&slot);
    if (status == 0) setInt(section, "PCI Slot Number", slot);
    return status;
}

namespace {

// Sets all three members on every call, so a row object can be used again without keeping anything
// of the previous policy.
void addPolicyRow(const std::string& policy, const std::string& current, const char* defaultValue, json::Object& row) {
    setText(row, "Policy", policy);
    setText(row, "Current", current);
    setText(row, "Default", defaultValue);
}

}  // namespace

}  // namespace ctrlsections

using namespace ctrlsections;

// Gives -1 when there is no RaidManager for the controller; code then keeps the value the caller
// put there.
int32_t AdapterDataMfi::readControllerStatus(uint8_t* code) {
    RaidManager* model = RaidManager::getInstance(getController());
    return model != nullptr ? model->getControllerStatus(code) : -1;
}

// The callers pass a zeroed buffer of Controller::kPciInfoSize bytes and read it only when the
// result is 0.
int32_t AdapterDataMfi::readPciInfo(uint8_t* record) {
    Controller* controller = getController();
    return controller != nullptr ? controller->getPciInfo(record) : -1;
}

// Fails early if the info record, the manufacturing record or a supported slot number cannot be
// read. The SAS address and the PCI address are handled more leniently further down.
int32_t AdapterDataMfi::getShowBasic(json::Object& section) {
    debugLog(3, "Entering AdapterDataMfi::getShowBasic");
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    VX_MFC_MFG mfg;
    status = readMfcMfg(&mfg);
    if (status != 0) return status;
    const VX_CTRL_INFO& info = *ctrlInfoRecord();
    setText(section, "Model", boundedText(info.productName, sizeof(info.productName)));
    status = addSerialAndSlot(*this, mfg, section);
    if (status != 0) return status;
    struct tm ctrlTime;
    AdapterDataMfi::fwTimeToLocal(info.currentCtrlTime, &ctrlTime);
    setText(section, "Current Controller Date/Time", dateTimeText(ctrlTime));
    time_t now = time(nullptr);
    struct tm hostTime;
    // Fills the caller's own struct, whereas localtime would return a buffer shared by the whole
    // process.
    localtime_r(&now, &hostTime);
    setText(section, "Current System Date/time", dateTimeText(hostTime));
    // An optional read: if it fails, the "SAS Address" member is left out and the section goes on.
    // An address of 0 is shown as "N/A".
    if (getMFCdata() == 0) {
        uint64_t sas = mfcRecord()->sasAddress;
        char text[32];
        snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(sas));
        setText(section, "SAS Address", sas == 0 ? "N/A" : text);
    }
    uint8_t pci[Controller::kPciInfoSize] = {};
    int32_t pciStatus = readPciInfo(pci);
    int32_t result = 0;
    setText(section, "PCI Address", pciStatus == 0 ? pciAddressText(pci) : "NA");
    // A failed PCI read does not stop the section. The address shows "NA", the dates and the
    // revision still follow, and the low byte of the status is returned at the end, so -1 comes
    // back as 255.
    if (pciStatus != 0) result = pciStatus & 0xFF;
    // The date is unpacked from 16 bits: 0x30B1 holds day 17, month 5 and year count 24, and
    // prints as "05/17/24".
    setText(section, "Mfg Date", packedDateText(mfg.mfgDate));
    setText(section, "Rework Date", packedDateText(mfg.reworkDate));
    setText(section, "Revision No", boundedText(mfg.revision, sizeof(mfg.revision)));
    debugLog(3, "Exiting AdapterDataMfi::getShowBasic retCode = %d", result);
    return result;
}

int32_t AdapterDataMfi::getShowVersion(json::Object& section) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    const VX_CTRL_INFO& info = *ctrlInfoRecord();
    // With this bit set, the package, firmware and component versions are left out here; the CPLD
    // version and the driver rows are still added.
    bool dualImage = ctrlInfoBitSet(2045, 0x08);
    if (!dualImage) {
        std::string package = boundedText(info.packageVersion, sizeof(info.packageVersion));
        setText(section, "Firmware Package Build", package);
        // A first value only: if the component list has an "APP" entry, addComponentVersions below
        // replaces it with that entry's version. The order of the two steps decides which one is
        // shown.
        setText(section, "Firmware Version", package);
    }
    // Both bits must be set; either one alone leaves the CPLD version out.
    if (ctrlInfoBitSet(1457, 0x40) && ctrlInfoBitSet(2026, 0x20))
        setText(section, "CPLD Version", boundedText(info.cpldVersion, sizeof(info.cpldVersion)));
    if (!dualImage) addComponentVersions(section, info.imageComponent, info.imageComponentCount);
    // A driver query that fails makes the whole section report its status, although the versions
    // above have already been added.
    return addDriverRows(*this, section);
}

int32_t AdapterDataMfi::getShowBus(json::Object& section) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    const VX_CTRL_INFO& info = *ctrlInfoRecord();
    const uint8_t* raw = infoBytes(*this);
    setHex(section, "Vendor Id", info.pciVendorId);
    setHex(section, "Device Id", info.pciDeviceId);
    setHex(section, "SubVendor Id", info.pciSubVendorId);
    setHex(section, "SubDevice Id", info.pciSubDeviceId);
    static const TextBit hostWords[] = {
        {32, 0x01, "PCI-X"}, {32, 0x02, "PCI-E"}, {32, 0x04, "iSCSI"}, {32, 0x08, "SAS-3G"}};
    // Only one word is shown. If several bits are set the first row wins, so "PCI-X" goes before
    // "PCI-E"; with none set the text is "UNKNOWN".
    setText(section, "Host Interface", firstSetWord(raw, hostWords, 4, "UNKNOWN"));
    // Guards both the link rate here and the link width at the end. The rate also needs the PCI-E
    // host bit, the width does not.
    bool linkValid = ctrlInfoBitSet(1510, 0x04);
    if (ctrlInfoBitSet(32, 0x02) && linkValid) {
        static const char* const rates[] = {"Unrecognized Link Rate", "2.5GT/s", "5GT/s", "8GT/s"};
        uint8_t rate = info.pcieLinkRate;
        char text[64];
        // The raw code is printed beside its meaning: 3 gives "0x03 (8GT/s)", and 4, which is
        // outside the table, gives "0x04 (Unrecognized Link Rate)".
        snprintf(text, sizeof(text), "0x%02x (%s)", rate, rate <= 3 ? rates[rate] : rates[0]);
        setText(section, "PCIe Link Rate", text);
    }
    // Row order is the priority: a controller with both the 0x20 and the 0x10 bit set is shown as
    // "SAS-12G". Keep the row count in the call below in step with this table.
    static const TextBit deviceWords[] = {{104, 0x20, "SAS-12G"}, {104, 0x10, "SAS-6G"},  {104, 0x02, "SAS-3G"},
                                          {104, 0x40, "SATA-6G"}, {104, 0x08, "SATA-3G"}, {104, 0x04, "SATA-1-5G"},
                                          {104, 0x01, "SPI"}};
    const char* device = firstSetWord(raw, deviceWords, 7, nullptr);
    // With no bit set the member is left out, where the host interface would say "UNKNOWN".
    if (device != nullptr) setText(section, "Device Interface", device);
    uint8_t pci[Controller::kPciInfoSize] = {};
    status = readPciInfo(pci);
    // The ids and interfaces written above stay in the section; only the bus address members and
    // the link width are missing.
    if (status != 0) return status & 0xFF;
    setInt(section, "Bus Number", u32At(pci, 0));
    setInt(section, "Device Number", pci[4]);
    setInt(section, "Function Number", pci[5]);
    setInt(section, "Domain ID", u32At(pci, 80));
    if (linkValid) {
        char text[32];
        // The width sits in bits 4 to 9 of the 16-bit word at offset 72: 0x0083 shifted right by 4
        // is 8, which prints "X8 Lane(s)".
        snprintf(text, sizeof(text), "X%u Lane(s)", (u16At(pci, 72) >> 4) & 0x3F);
        setText(section, "PCIe Link Width", text);
    }
    return 0;
}

// Lists the components of an image that waits to be activated. The section holds either the "Image
// name" text or a "Details" array, never both.
int32_t AdapterDataMfi::getShowPendingImages(json::Object& section) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    const VX_CTRL_INFO& info = *ctrlInfoRecord();
    uint32_t count = info.pendingImageComponentCount;
    // Nothing pending is a normal result: one text member and status 0.
    if (count == 0) {
        setText(section, "Image name", "No pending images");
        return 0;
    }
    // Keeps the loop inside kMaxImageComponents entries, whatever count the record carries.
    if (count > kMaxImageComponents) count = kMaxImageComponents;
    json::Array details;
    for (uint32_t i = 0; i < count; ++i) {
        const VX_IMAGE_COMPONENT& entry = info.pendingImageComponent[i];
        char name[9] = {};
        std::memcpy(name, entry.name, sizeof(entry.name));
        std::string version = boundedText(entry.version, sizeof(entry.version));
        debugLog(3, "Component-%s version-%s\n", name, version.c_str());
        const char* label = firmwareComponentLabel(name);
        // The component has been logged by now but gets no row. If no entry has a label, "Details"
        // is an empty array.
        if (label == nullptr) continue;
        json::Object row;
        setText(row, "Name", label);
        setText(row, "Version", version);
        details.append(row);
    }
    section["Details"] = details;
    return 0;
}

// The controller health is read first, but its status is returned last, so that the counters and
// condition bits are still reported when only the health read failed. A failing getCtlrInfo or
// getPersonality takes precedence over it.
int32_t AdapterDataMfi::getShowStatus(json::Object& section) {
    uint8_t code = 0;
    // A health that could not be worked out is not shown: the section fails with that read's status.
    const int32_t health = readControllerStatus(&code);
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    uint32_t oem = 0;
    // The result is not checked. If nothing is filled in, oem stays 0 and the personality text
    // below uses "JBOD-Mode".
    getOem(&oem);
    const VX_CTRL_INFO& info = *ctrlInfoRecord();
    // Stays in place for a code without a case of its own, such as 7. It is shown only if the
    // health read succeeded.
    const char* word = "Unknown";
    switch (code) {
        case 0:
            word = "Optimal";
            break;
        case 1:
            word = "Needs Attention";
            break;
        case 2:
            word = "Safe-Mode";
            break;
        case 3:
            word = "Certificate provision Mode";
            break;
        case 15:
            word = "Failed";
            break;
        default:
            break;
    }
    if (health == 0) setText(section, "Controller Status", word);
    setInt(section, "Memory Correctable Errors", info.memCorrectableErrorCount);
    setInt(section, "Memory Uncorrectable Errors", info.memUnCorrectableErrorCount);
    setInt(section, "ECC Bucket Count", info.eccBucketCount);
    setText(section, "Any Offline VD Cache Preserved", yesNo(ctrlInfoBitSet(1528, 0x20)));
    std::string bbuKey = std::string(termWord(Resource::TERM_BBU)) + " Status";
    // The same key carries a number when the battery read succeeds and the text "NA" when it
    // fails, so a reader of the report has to accept both types.
    if (getBatteryInfo() == 0)
        setInt(section, bbuKey, bbuStatusRecord()->fwStatus);
    else
        setText(section, bbuKey, "NA");
    setText(section, "PD Firmware Download in progress", yesNo(ctrlInfoBitSet(1528, 0x01)));
    // The value is fixed; only the key depends on the terminology.
    setText(section, isOemTerminology() ? "Support Drive Firmware Download" : "Support PD Firmware Download", "Yes");
    static const TextBit conditions[] = {
        {1528, 0x02, "Lock Key Assigned"},
        {1528, 0x04, "Failed to get lock key on bootup"},
        {1528, 0x08, "Lock key has not been backed up"},
        {1528, 0x10, "Bios was not detected during boot"},
        {1528, 0x40, "Controller must be rebooted to complete security operation"},
        {1528, 0x80, "A rollback operation is in progress"},
        {1529, 0x02, "SSC Policy is WB"},
        {1529, 0x04, "Controller has booted into safe mode"},
        {2381, 0x01, "Controller shutdown required"},
        {2381, 0x02, "Controller has booted into certificate provision mode"},
    };
    // The bits are independent of each other, so each condition gets its own member with "Yes" or
    // "No", unlike the tables where the first set bit wins.
    for (const TextBit& row : conditions) setText(section, row.text, yesNo(ctrlInfoBitSet(row.byte, row.mask)));
    // Either of the two bits is enough. Without both, the personality is not queried and the
    // member is missing.
    if (ctrlInfoBitSet(2024, 0x03)) {
        uint8_t reply[24] = {};
        status = getPersonality(reply);
        if (status != 0) return status;
        std::string text;
        // Several bits can be set together: 0x05 gives "RAID-Mode SDS-Mode ", including the blank
        // at the end.
        if (reply[0] & 0x01) text += "RAID-Mode ";
        if (reply[0] & 0x02) text += "HBA-Mode ";
        if (reply[0] & 0x04) text += "SDS-Mode ";
        if (reply[0] & 0x08) text += oem == 2 ? "eHBA-MODE" : "JBOD-Mode ";
        setText(section, "Current Personality", text);
    }
    // Zero only if the health was read as well; otherwise its status goes out with a section that
    // is complete but for "Controller Status".
    return health;
}

// Only the controller info read can fail this section. The later queries have a fallback word or
// value each, and the method then returns 0.
int32_t AdapterDataMfi::getShowHwConfig(json::Object& section) {
    debugLog(3, "Entering AdapterDataMfi::getShowHwConfig");
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    const VX_CTRL_INFO& info = *ctrlInfoRecord();
    std::string fru = "N/A";
    if (ctrlInfoBitSet(1504, 0x80)) {
        uint8_t page[32];
        // A failed read or an empty first byte keeps "N/A". The page may fill all 32 bytes without
        // a terminator, hence the bounded copy.
        if (readMfcMfg2(page) == 0 && page[0] != 0) fru = boundedText(reinterpret_cast<char*>(page), sizeof(page));
    }
    // The leading blank is part of the reported value.
    setText(section, "ChipRevision", " " + boundedText(info.chipRevision, sizeof(info.chipRevision)));
    setText(section, "BatteryFRU", fru);
    setInt(section, "Front End Port Count", info.frontEndPortCount);
    setInt(section, "Backend Port Count", info.backEndPortCount);
    // Used twice: for the battery member next, and further down to decide whether a flash size is
    // shown.
    bool battery = ctrlInfoBitSet(1456, 0x01);
    if (!isOemTerminology()) {
        setText(section, "BBU", presentAbsent(battery));
    } else {
        // The order of the tests matters: the status record is read only after getBatteryInfo has
        // succeeded. A set bit 0x01 in fwStatus also makes the pack "Absent", whereas the "BBU"
        // member above goes by the battery bit alone.
        bool present = battery && getBatteryInfo() == 0 && !(bbuStatusRecord()->fwStatus & 0x01);
        setText(section, "Energy Pack", presentAbsent(present));
    }
    uint8_t alarm = 0;
    status = getalarmState(&alarm);
    const char* alarmWord = "On";
    if (status == 0) {
        static const char* const words[] = {"Disable", "On", "Silent", "Absent"};
        // A state above 3 has no entry in the table and leaves the word at "On".
        if (alarm <= 3) alarmWord = words[alarm];
    } else {
        // "Not present" is treated as an answer and shown as "Absent"; other failures show
        // "Unknown". Neither is returned as an error.
        alarmWord = status == VX_STAT_NOT_PRESENT ? "Absent" : "Unknown";
    }
    setText(section, "Alarm", alarmWord);
    setText(section, "Serial Debugger", presentAbsent(ctrlInfoBitSet(1456, 0x08)));
    char text[64];
    snprintf(text, sizeof(text), "%dKB", info.nvramSizeKB);
    setText(section, "NVRAM Size", text);
    snprintf(text, sizeof(text), "%dMB", info.flashSizeMB);
    setText(section, "Flash Size", text);
    snprintf(text, sizeof(text), "%dMB", info.memorySizeMB);
    setText(section, "On Board Memory Size", text);
    uint64_t backupMB = 0;
    std::string flash = "NA";
    // The query is made in either case, but its size is used only with a battery present.
    // formatSizeKB takes KB, so 512 MB is passed as 524288.
    if (queryFlashInfo(nullptr, &backupMB) == 0 && battery) {
        char size[kSizeTextMax];
        formatSizeKB(backupMB * 1024, size);
        flash = size;
    }
    setText(section, "Ostrel Flash Size", flash);
    static const TextBit parts[] = {{1456, 0x40, "TPM"},
                                    {1456, 0x80, "On Board Expander"},
                                    {1457, 0x04, "Temperature Sensor for ROC"},
                                    {1457, 0x08, "Temperature Sensor for Controller"},
                                    {1457, 0x40, "Upgradable CPLD"},
                                    {1457, 0x80, "Upgradable PSOC"}};
    for (const TextBit& row : parts) setText(section, row.text, presentAbsent(ctrlInfoBitSet(row.byte, row.mask)));
    // Starts at 0 because the call's result is not checked; 0 then selects the size from the info
    // record.
    uint64_t ssc = 0;
    getCurrentConfigSSCSize(&ssc);
    if (ssc != 0) {
        char size[kSizeTextMax];
        // The value is halved to get KB, as for a count of 512-byte blocks: 2097152 becomes
        // 1048576 KB, which is 1 GB.
        formatSizeKB(ssc >> 1, size);
        setText(section, "Current Size of Tiervane (GB)", size);
    } else {
        // A plain number here, but formatted text in the branch above, under the same key.
        setInt(section, "Current Size of Tiervane (GB)", info.currentSscSize);
    }
    setInt(section, "Current Size of FW Cache (MB)", info.currentFwCacheSizeMB);
    // Temperatures are shown only if the matching sensor bit is set, the same bits that mark the
    // sensors "Present" above.
    if (ctrlInfoBitSet(1457, 0x04)) setInt(section, "ROC temperature(Degree Celsius)", info.rocTemperature);
    if (ctrlInfoBitSet(1457, 0x08)) setInt(section, "Ctrl temperature(Degree Celsius)", info.ctrlTemperature);
    debugLog(3, "Exiting AdapterDataMfi::getShowHwConfig");
    return 0;
}

// Works in two stages: the table and the switches come from the property record, then getCtlrInfo
// is read for the last members. If that second read fails, the first stage is already in the
// section.
int32_t AdapterDataMfi::getShowPolicies(json::Object& section) {
    debugLog(3, "Entering AdapterDataMfi::getShowPolicies");
    int32_t status = getVxCtlrProp();
    if (status != 0) return status;
    const VX_CTLR_PROP& p = *ctrlPropRecord();
    std::string recon = std::string(termWord(Resource::TERM_RECON)) + " Rate";
    // The first two members own their text because formatted and the recon name return
    // temporaries; the default can be a bare pointer since it refers to string literals.
    struct Row {
        std::string policy;
        std::string current;
        const char* defaultValue;
    };
    // The double percent sign prints one, so a rebuildRate of 30 gives "30 %". An empty default
    // means the table names none for that policy.
    const Row rows[] = {
        {"Predictive Fail Poll Interval", formatted("%d sec", p.predFailPollInterval), ""},
        {"Interrupt Throttle Active Count", formatted("%d", p.intThrottleCount), ""},
        {"Interrupt Throttle Completion", formatted("%d us", p.intThrottleTimeUs), ""},
        {"Rebuild Rate", formatted("%d %%", p.rebuildRate), "30%"},
        {"PR Rate", formatted("%d %%", p.patrolReadRate), "30%"},
        {"BGI Rate", formatted("%d %%", p.bgiRate), "30%"},
        {"Check Consistency Rate", formatted("%d %%", p.ccRate), "30%"},
        {recon, formatted("%d %%", p.reconRate), "30%"},
        {"Cache Flush Interval", formatted("%ds", p.cacheFlushInterval), ""},
    };
    json::Array table;
    // One object serves for all rows, including the SmartPoll row at the end.
    json::Object row;
    for (const Row& r : rows) {
        addPolicyRow(r.policy, r.current, r.defaultValue, row);
        table.append(row);
    }
    section["Policies Table"] = table;
    setText(section, "Flush Time(Default)", "4s");
    setText(section, "Drive Coercion Mode", p.coercionMode == 1 ? "128MB" : p.coercionMode == 2 ? "1GB" : "none");
    // The state fields for auto rebuild and battery warning work in reverse: 0 means "On". The
    // restore, expose and fail-history fields below are direct.
    setText(section, "Auto Rebuild", p.autoRbldState != 0 ? "Off" : "On");
    setText(section, "Battery Warning", p.batteryWarningState != 0 ? "Off" : "On");
    setInt(section, "ECC Bucket Size", p.eccBucketSize);
    // Integer division turns minutes into whole hours: 1440 gives 24, and 90 gives 1.
    setInt(section, "ECC Bucket Leak Rate (hrs)", p.eccBucketLeakRate / 60);
    setText(section, "Restore " + std::string(termWord(Resource::TERM_SPARE)) + " on Insertion",
            onOff(p.restoreHotSpareOnInsertState != 0));
    setText(section, "Expose Enclosure Devices", onOff(p.exposeEnclDevicesState != 0));
    setText(section, isOemTerminology() ? "Maintain Drive Fail History" : "Maintain PD Fail History",
            onOff(p.maintPdFailHistState != 0));
    setText(section, "Reorder Host Requests", p.hostRequestReorderDisabled != 0 ? "Off" : "On");
    static const char* const backplane[] = {"SGPIO/i2c SEP", "disable auto detect SGPIO", "disable i2c SEP auto detect",
                                            "disable both auto detect"};
    uint8_t bp = p.autoDetectBackPlaneState;
    // A state above 3 is shown as entry 0, which keeps the index inside the table.
    setText(section, "Auto detect BackPlane", backplane[bp <= 3 ? bp : 0]);
    setText(section, "Load Balance Mode", p.loadBalanceState == 0 ? "Auto" : "None");
    status = getCtlrInfo();
    if (status != 0) return status;
    const VX_CTRL_INFO& info = *ctrlInfoRecord();
    setText(section, "Security Key Assigned", onOff(ctrlInfoBitSet(1528, 0x02)));
    setText(section, "Disable Online Controller Reset", onOff(p.flags32[1] & 0x04));
    setText(section, "Use drive activity for locate", onOff(p.flags32[1] & 0x80));
    if (ctrlInfoBitSet(2124, 0x02)) {
        addPolicyRow("SmartPoll Interval for DirectAttached", formatted("%d sec", info.smartPollIntervalSec), "", row);
        table.append(row);
        // The table was stored before this row existed, so it is stored again under the same key
        // to bring the new row into the section.
        section["Policies Table"] = table;
    }
    debugLog(3, "Exiting AdapterDataMfi::getShowPolicies retcode = %d", 0);
    return 0;
}

// Draws on four records: the MFC defaults and the controller info first, then the BIOS data, then
// the properties. Each later failure ends the section with the members written so far.
int32_t AdapterDataMfi::getShowBoot(json::Object& section) {
    debugLog(3, "Entering AdapterDataMfi::getShowBoot");
    int32_t status = getMFCdata();
    // The second read is made only if the first succeeded, so status holds the first failure. The
    // info record is needed near the end for the direct attached drive limit.
    if (status == 0) status = getCtlrInfo();
    if (status != 0) return status;
    const VX_MFC_DEFAULTS& m = *mfcRecord();
    // Some settings are addressed by byte offset in the defaults record. The offsets depend on its
    // exact layout and must be changed together with it.
    const uint8_t* mb = reinterpret_cast<const uint8_t*>(&m);
    setInt(section, "BIOS Enumerate VDs", mb[32]);
    status = getBIOSData();
    if (status != 0) return status;
    const VX_BIOS_DATA& bios = *biosRecord();
    setText(section, "Stop BIOS on Error", bios.biosBootMode == 0 ? "On" : "Off");
    setInt(section, "Delay during POST", mb[46]);
    static const char* const spinDown[] = {"None", "Internal Only", "external only", "all"};
    // A mode above 3 is shown as "None" instead of indexing past the table.
    setText(section, "Spin Down Mode", spinDown[m.spinDownMode <= 3 ? m.spinDownMode : 0]);
    // This byte, byte 38 and biosStatus are disable flags, so nonzero reads "No"; byte 29 between
    // them is an enable flag and reads the other way round.
    setText(section, "Enable Ctrl-R", mb[28] != 0 ? "No" : "Yes");
    setText(section, "Enable Kestrune", mb[29] != 0 ? "Yes" : "No");
    setText(section, "Enable PreBoot CLI", mb[38] != 0 ? "No" : "Yes");
    setText(section, "Enable BIOS", bios.biosStatus != 0 ? "No" : "Yes");
    status = getVxCtlrProp();
    if (status != 0) return status;
    const VX_CTLR_PROP& p = *ctrlPropRecord();
    setInt(section, "Max Drives to Spinup at One Time", p.spinupDriveCount);
    setInt(section, "Maximum number of direct attached drives to spin up in 1 min",
           ctrlInfoRecord()->maxDirectAttachedSpinupPerMin);
    setInt(section, "Delay Among Spinup Groups (sec)", p.spinupDelay);
    setText(section, "Allow Boot with Preserved Cache", onOff(p.flags32[1] & 0x08));
    debugLog(3, "Exiting AdapterDataMfi::getShowBoot retCode = %d", 0);
    return 0;
}

// Shows the factory defaults from the MFC record, which getShowPolicies does not touch. Only the
// power save policy and the spin down time come from the property record, read halfway through; if
// that read fails, the members after it are missing.
int32_t AdapterDataMfi::getShowDefaults(json::Object& section) {
    debugLog(3, "Entering AdapterDataMfi::getShowDefaults");
    int32_t status = getMFCdata();
    if (status == 0) status = getCtlrInfo();
    if (status != 0) return status;
    const VX_MFC_DEFAULTS& m = *mfcRecord();
    const uint8_t* mb = reinterpret_cast<const uint8_t*>(&m);
    setInt(section, "Phy Polarity", m.phyPolarity);
    setInt(section, "Phy PolaritySplit", mb[30]);
    // Decided by the default strip size: code 0 is 512 bytes (a "0 KB" would be wrong).
    if (m.defaultStripSize != 0)
        setText(section, "Strip Size", formatted("%d KB", stripKilobytes(m.defaultStripSize)));
    else
        setText(section, "Strip Size", "512Bytes");
    // Only 0 and 2 have words of their own; 1 and all other values read "WB". The read policy
    // below follows the same pattern with "RA".
    setText(section, "Write Policy", m.defaultWritePolicy == 0 ? "WT" : m.defaultWritePolicy == 2 ? "Adaptive" : "WB");
    setText(section, "Read Policy",
            m.defaultReadPolicy == 0   ? "No Read Ahead"
            : m.defaultReadPolicy == 2 ? "Adaptive"
                                       : "RA");
    setText(section, "Cache When BBU Bad", m.defaultWriteCacheBadBbu == 0 ? "Off" : "On");
    setText(section, "Cached IO", m.defaultCachedIo == 0 ? "Off" : "On");
    status = getVxCtlrProp();
    if (status != 0) return status;
    const VX_CTLR_PROP& p = *ctrlPropRecord();
    // Kept for the codes without a case, for example 0, 3 and 4.
    const char* ps = "Controller Defined";
    switch (p.defaultLdPsPolicy) {
        case 1:
        case 5:
            ps = "Automatic";
            break;
        case 2:
            ps = "Maximum with caching";
            break;
        case 6:
            // The same code gets the longer wording only if the controller info bit is set, which
            // is why getCtlrInfo has to come first.
            ps = ctrlInfoBitSet(1509, 0x20) ? "Maximum without caching" : "Maximum";
            break;
        case 255:
            ps = "None";
            break;
        default:
            break;
    }
    setText(section, "VD PowerSave Policy", ps);
    setInt(section, "Default spin down time (mins)", p.spinDownTime);
    setText(section, "Coercion Mode",
            m.defaultCoercionMode == 1   ? "128 MB"
            : m.defaultCoercionMode == 2 ? "1 GB"
                                         : "None");
    // 1 is "RADIOS" and the whole range 16 to 31 is "IDSEL", both ends included.
    setText(section, "ZCR Config",
            m.zcrConfig == 1                           ? "RADIOS"
            : (m.zcrConfig >= 16 && m.zcrConfig <= 31) ? "IDSEL"
                                                       : "Unknown");
    setInt(section, "Max Chained Enclosures", m.maxChainedEnclosures);
    bool oem = isOemTerminology();
    // In the members built with yesIfOne a byte must be exactly 1. Those built with yesNo test one
    // bit of a shared byte, such as 64 or 65.
    setText(section, oem ? "Direct Drive Mapping" : "Direct PD Mapping", yesIfOne(mb[31]));
    setText(section, "Restore " + std::string(termWord(Resource::TERM_SPARE)) + " on Insertion", yesIfOne(mb[33]));
    setText(section, "Expose Enclosure Devices", yesIfOne(mb[34]));
    setText(section, oem ? "Maintain Drive Fail History" : "Maintain PD Fail History", yesIfOne(mb[35]));
    setText(section, "Zero Based Enclosure Enumeration", yesIfOne(mb[37]));
    setText(section, "Disable Puncturing", yesIfOne(mb[36]));
    setText(section, "EnableLDBBM", yesIfOne(mb[48]));
    setText(section, "DisableHII", yesNo(mb[65] & 0x20));
    // "Block" is the fallback: 0 and every value above 2 end there.
    setText(section, "Un-Certified Hard Disk Drives", mb[49] == 1 ? "Allow" : mb[49] == 2 ? "Warn & Allow" : "Block");
    setText(section, "SMART Mode", m.smartMode == 1 ? "Disable" : m.smartMode == 2 ? "Mode 2" : "Mode 6");
    setText(section, "Enable LED Header", yesIfOne(mb[43]));
    setText(section, "LED Show Drive Activity", yesIfOne(mb[40]));
    setText(section, "Dirty LED Shows Drive Activity", yesIfOne(m.dirtyLedShowsDriveActivity));
    setText(section, "EnableCrashDump", yesIfOne(mb[47]));
    setText(section, "Disable Online Controller Reset", yesIfOne(m.disableOnlineCtrlReset));
    setText(section, "Treat Single span R1E as R10", yesIfOne(m.treatR1EAsR10));
    // Only 255 means disabled; 0 is shown as "Enabled" too.
    setText(section, "Power Saving option", m.powerSavingsSupport == 255 ? "Disabled" : "Enabled");
    setText(section, oem ? "Serial Log In Flash" : "TTY Log In Flash", yesNo(mb[64] & 0x01));
    setText(section, "Auto Enhanced Import", yesNo(mb[64] & 0x02));
    static const char* const breakMirror[] = {"supported for all redundant RAID levels", "single span R1",
                                              "all R1 and R10 combinations", "N/A"};
    // Bits 2 and 3 of the byte form an index from 0 to 3, so it cannot leave the table: 0x08 gives
    // 2, "all R1 and R10 combinations". Without the controller bit the answer is "No" whatever the
    // byte holds.
    setText(section, "BreakMirror RAID Support", ctrlInfoBitSet(1509, 0x40) ? breakMirror[(mb[64] & 0x0C) >> 2] : "No");
    setText(section, "Disable Join Mirror", yesNo(mb[64] & 0x10));
    setText(section, "Enable Shield State", yesNo(mb[64] & 0x80));
    // A stored 0 is reported as 60 seconds.
    setText(section, "Time taken to detect CME", formatted("%d sec", m.cmeDetectTime != 0 ? m.cmeDetectTime : 60));
    debugLog(3, "Exiting AdapterDataMfi::getShowDefaults retCode = %d", 0);
    return 0;
}

// The node count selects one of two member sets: with two or more nodes the domain, peer and
// mismatch details, otherwise only whether a cluster is permitted and active.
int32_t AdapterDataMfi::getShowClusterInfo(json::Object& section) {
    debugLog(3, "Entering AdapterDataMfi::getShowClusterInfo");
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    const VX_CTRL_INFO& info = *ctrlInfoRecord();
    bool cluster = info.maxHANodes >= 2;
    setText(section, "Topology Type", cluster ? "Server Storage Cluster" : "None");
    if (cluster) {
        std::string domain;
        for (uint8_t b : info.clusterDomainId) {
            // Bytes of 0xFF are dropped, the others become two hex digits each: 0a ff 1b gives
            // "0a1b". If all are 0xFF the domain is an empty text.
            if (b == 0xFF) continue;
            char hex[3];
            snprintf(hex, sizeof(hex), "%02x", b);
            domain += hex;
        }
        setText(section, "Domain Id", domain);
        const char* peer = "Inactive";
        // The 0x02 bit counts only together with 0x01; alone it still leaves the peer "Inactive".
        if (ctrlInfoBitSet(2000, 0x01)) peer = ctrlInfoBitSet(2000, 0x02) ? "Incompatible" : "Active";
        setText(section, "Peer Controller Status", peer);
        setInt(section, "Maximum Controller Nodes", info.maxHANodes);
        // Three outcomes: without this bit no member at all, with it either "ConfigAutoBalance"
        // or, if bit 1959/0x01 is clear, a "Not supported" text under a different key.
        if (ctrlInfoBitSet(2000, 0x80)) {
            if (ctrlInfoBitSet(1959, 0x01))
                setText(section, "ConfigAutoBalance", ctrlInfoBitSet(1570, 0x40) ? "Enable" : "Disable");
            else
                setText(section, "Configuration Auto Balance", "Not supported");
        }
        static const TextBit reasons[] = {{2000, 0x04, "Hardware Incompatible"},
                                          {2000, 0x08, "FW Level Mismatch"},
                                          {2000, 0x10, "Controller Property Mismatch"},
                                          {2000, 0x40, "Cluster is Passive"},
                                          {2001, 0x01, "Security key mismatch between controllers"}};
        json::Array details;
        // Used again for each reason; its single "Details" member is overwritten before every
        // append.
        json::Object detail;
        for (const TextBit& r : reasons) {
            if (!ctrlInfoBitSet(r.byte, r.mask)) continue;
            setText(detail, "Details", r.text);
            details.append(detail);
        }
        // With no reason bit set the member is the text "None" instead of an empty array, so its
        // type depends on the result.
        if (details.size() == 0)
            setText(section, "Incompatible Details", "None");
        else
            section["Incompatible Details"] = details;
    } else {
        // Reached with 0 or 1 nodes. A count of 1 reads as permitted although the topology above
        // says "None"; 0 reads "No".
        setText(section, "Cluster Permitted", info.maxHANodes == 1 ? "Yes" : "No");
        setText(section, "Cluster Active", yesNo(info.clusterActive != 0));
    }
    debugLog(3, "Exiting AdapterDataMfi::getShowClusterInfo retcode = %d", 0);
    return 0;
}
