// Capability sections of the full controller report (supported adapter, drive and VD operations,
// key management, capabilities, secure boot), the scheduled tasks, and the report's section order.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "document/Resource.h"
#include "document/json/Json.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"
#include "mfi/CtrlSectionText.h"
#include "mfi/CtrlSections.h"

namespace ctrlsections {

namespace {

// Flags of an OpRow, combined with |. The first, and the battery flag, change the value shown; the
// others, and the term flag of the battery row, change how keyOf builds the key.
enum RowFlags : uint8_t {
    kReversed = 0x01,    // "Yes" when the bit is clear
    kTermKey = 0x02,     // the key is a format filled with the row's terminology word
    kReconKey = 0x04,    // "%s Rate": "Reconstruct", or the reconstruction word for OEM id 3
    kBatteryRow = 0x08,  // key: the battery word; "Yes" with battery hardware, else "NA"
    kJbodKey = 0x10,     // "Support SystemPD" for OEM id 2
};

// One line of the adapter operations section: the key, the info-record bit behind its value, and
// an optional second bit that decides whether the line appears. Other than pdOps and vdOps, these
// rows need flags and a condition, so they have a type of their own.
struct OpRow {
    const char* key;
    uint16_t byte;
    uint8_t mask;
    uint8_t flags;
    Resource::Term term;
    uint16_t ifByte;  // shown only when this bit is set (ifByte 0: always)
    uint8_t ifMask;
};

// Marks a row without a terminology word. It is no term to look up, so a row with kTermKey must
// name a real one.
const Resource::Term kNoTerm = Resource::TERM_COUNT;

// The rows appear in the report in this order, and the keys are output text, trailing blanks
// included. A key containing %s needs kTermKey or kReconKey, otherwise the %s is printed as it
// stands. The three LDPI rows depend on 1956 with 0x01, the bit of the "Support PI" row, and
// vanish when it is clear.
const OpRow adapterOps[] = {
    {"Rebuild Rate", 1504, 0x01, 0, kNoTerm, 0, 0},
    {"CC Rate", 1504, 0x02, 0, kNoTerm, 0, 0},
    {"BGI Rate ", 1504, 0x04, 0, kNoTerm, 0, 0},
    {"%s Rate", 1504, 0x08, kReconKey, kNoTerm, 0, 0},
    {"Patrol Read Rate", 1504, 0x10, 0, kNoTerm, 0, 0},
    {"Alarm Control", 1504, 0x20, 0, kNoTerm, 0, 0},
    {"Cluster Support", 1504, 0x40, 0, kNoTerm, 0, 0},
    {"%s", 1456, 0x01, kBatteryRow | kTermKey, Resource::TERM_BBU, 0, 0},
    {"Spanning", 1505, 0x01, 0, kNoTerm, 0, 0},
    {"Dedicated %s", 1505, 0x02, kTermKey, Resource::TERM_SPARE, 0, 0},
    {"Revertible %ss", 1505, 0x04, kTermKey, Resource::TERM_SPARE, 0, 0},
    {"Foreign Config Import", 1505, 0x08, 0, kNoTerm, 0, 0},
    {"Self Diagnostic", 1505, 0x10, 0, kNoTerm, 0, 0},
    {"Allow Mixed Redundancy on Array", 1505, 0x20, 0, kNoTerm, 0, 0},
    {"Global %ss", 1505, 0x40, kTermKey, Resource::TERM_SPARE, 0, 0},
    {"Deny SCSI Passthrough", 1505, 0x80, 0, kNoTerm, 0, 0},
    {"Deny SMP Passthrough", 1506, 0x01, 0, kNoTerm, 0, 0},
    {"Deny STP Passthrough", 1506, 0x02, 0, kNoTerm, 0, 0},
    {"Support more than 8 Phys", 1506, 0x04, 0, kNoTerm, 0, 0},
    {"FW and Event Time in GMT", 1506, 0x08, 0, kNoTerm, 0, 0},
    {"Support Enhanced Foreign Import", 1506, 0x10, 0, kNoTerm, 0, 0},
    {"Support Enclosure Enumeration", 1506, 0x20, 0, kNoTerm, 0, 0},
    {"Support Allowed Operations", 1506, 0x40, 0, kNoTerm, 0, 0},
    {"Abort CC on Error", 1506, 0x80, 0, kNoTerm, 0, 0},
    {"Support Multipath", 1507, 0x01, 0, kNoTerm, 0, 0},
    {"Support Odd & Even Drive count in RAID1E", 1507, 0x02, 0, kNoTerm, 0, 0},
    {"Support Security", 1507, 0x04, 0, kNoTerm, 0, 0},
    {"Support Config Page Model", 1507, 0x08, 0, kNoTerm, 0, 0},
    {"Support the OCE without adding drives", 1507, 0x10, 0, kNoTerm, 0, 0},
    {"Support EKM", 1507, 0x20, 0, kNoTerm, 0, 0},
    {"Snapshot Enabled", 1507, 0x40, 0, kNoTerm, 0, 0},
    {"Support PI", 1956, 0x01, 0, kNoTerm, 0, 0},
    {"Support LDPI Type1", 1956, 0x02, 0, kNoTerm, 1956, 0x01},
    {"Support LDPI Type2", 1956, 0x04, 0, kNoTerm, 1956, 0x01},
    {"Support LDPI Type3", 1956, 0x08, 0, kNoTerm, 1956, 0x01},
    {"Support Ld BBM Info", 1956, 0x10, 0, kNoTerm, 0, 0},
    {"Support Shield State", 1956, 0x20, 0, kNoTerm, 0, 0},
    {"Block SSD Write Disk Cache Change", 1956, 0x40, 0, kNoTerm, 0, 0},
    {"Support Suspend Resume BG ops", 1956, 0x80, 0, kNoTerm, 0, 0},
    {"Support Emergency Spares", 1957, 0x01, 0, kNoTerm, 0, 0},
    {"Support Set Link Speed", 1957, 0x02, 0, kNoTerm, 0, 0},
    {"Support JBOD", 1957, 0x08, kJbodKey, kNoTerm, 0, 0},
    {"Support Perf Tuning", 1957, 0x20, 0, kNoTerm, 0, 0},
    {"Support SSD PatrolRead", 1957, 0x40, 0, kNoTerm, 0, 0},
    {"Real Time Scheduler", 1957, 0x80, 0, kNoTerm, 0, 0},
    {"Support Reset Now", 1958, 0x01, 0, kNoTerm, 0, 0},
    {"Support Emulated Drives", 1958, 0x02, 0, kNoTerm, 0, 0},
    {"Headless Mode", 1958, 0x04, 0, kNoTerm, 0, 0},
    {"Dedicated %ss Limited", 1958, 0x08, kTermKey, Resource::TERM_SPARE2, 0, 0},
    {"Point In Time Progress", 1958, 0x20, 0, kNoTerm, 0, 0},
    {"Extended LD", 2024, 0x20, 0, kNoTerm, 0, 0},
    {"Support Uneven span ", 1958, 0x10, 0, kNoTerm, 0, 0},
    {"Support Config Auto Balance", 1959, 0x01, 0, kNoTerm, 0, 0},
    {"Support Maintenance Mode", 1959, 0x20, 0, kNoTerm, 0, 0},
    {"Support Diagnostic results", 1959, 0x40, 0, kNoTerm, 0, 0},
    {"Support Ext Enclosure", 1959, 0x10, 0, kNoTerm, 0, 0},
    {"Support Sesmonitoring", 2026, 0x01, 0, kNoTerm, 0, 0},
    {"Support SecurityonJBOD", 2026, 0x04, 0, kNoTerm, 0, 0},
    {"Support ForceFlash", 2025, 0x80, 0, kNoTerm, 0, 0},
    {"Support DisableImmediateIO", 2024, 0x08, 0, kNoTerm, 0, 0},
    {"Support LargeIOSupport", 2027, 0x40, 0, kNoTerm, 0, 0},
    {"Support DrvActivityLEDSetting", 2025, 0x20, 0, kNoTerm, 0, 0},
    {"Support FlushWriteVerify", 2027, 0x08, 0, kNoTerm, 0, 0},
    {"Support CPLDUpdate", 2026, 0x20, 0, kNoTerm, 0, 0},
    {"Support ForceTo512e", 2025, 0x04, 0, kNoTerm, 0, 0},
    {"Support discardCacheDuringLDDelete", 2026, 0x08, 0, kNoTerm, 0, 0},
    {"Support JBOD Write cache", 2026, 0x40, 0, kNoTerm, 0, 0},
    {"Support Large QD Support", 2027, 0x10, 0, kNoTerm, 0, 0},
    {"Support Ctrl Info Extended", 2044, 0x01, 0, kNoTerm, 0, 0},
    {"Support AES Encryption Algorithm", 2044, 0x04, 0, kNoTerm, 0, 0},
    {"Support Encrypted MFC", 2044, 0x08, 0, kNoTerm, 0, 0},
    {"Support Snapdump", 2121, 0x01, 0, kNoTerm, 0, 0},
    {"Support Force Personality Change", 2121, 0x04, 0, kNoTerm, 0, 0},
    {"Support Dual Fw Image", 2045, 0x02, 0, kNoTerm, 0, 0},
    {"Support PSOC Update", 2121, 0x08, 0, kNoTerm, 0, 0},
    {"Support Secure Boot", 2121, 0x10, 0, kNoTerm, 0, 0},
    {"Support Debug Queue", 2025, 0x01, 0, kNoTerm, 0, 0},
    {"Support Least Latency Mode", 2121, 0x80, kReversed, kNoTerm, 0, 0},
    {"Support OnDemand Snapdump", 2121, 0x20, 0, kNoTerm, 0, 0},
    {"Support Clear Snapdump", 2121, 0x40, 0, kNoTerm, 0, 0},
    {"Support FW Triggered Snapdump", 2122, 0x10, kReversed, kNoTerm, 2121, 0x01},
    {"Support PHY current speed", 2123, 0x01, 0, kNoTerm, 0, 0},
    {"Support Lane current speed", 2123, 0x02, 0, kNoTerm, 0, 0},
    {"Support NVMe Width", 2123, 0x04, 0, kNoTerm, 0, 0},
    {"Support Lane DeviceType", 2123, 0x08, 0, kNoTerm, 0, 0},
    {"Support Extended Drive performance Monitoring", 2123, 0x10, 0, kNoTerm, 0, 0},
    {"Support NVMe Repair", 2123, 0x20, 0, kNoTerm, 0, 0},
    {"Support Platform Security", 2123, 0x40, 0, kNoTerm, 0, 0},
    {"Support None Mode Params", 2123, 0x80, 0, kNoTerm, 0, 0},
    {"Support Extended Controller Property", 2124, 0x08, 0, kNoTerm, 0, 0},
    {"Support Smart Poll Interval for DirectAttached", 2124, 0x02, 0, kNoTerm, 0, 0},
    {"Support Write Journal Pinning", 2124, 0x20, 0, kNoTerm, 0, 0},
    {"Support SMP Passthru with Port Number", 2124, 0x10, 0, kNoTerm, 0, 0},
    {"Support SnapDump Preboot Trace Buffer Toggle", 2124, 0x01, 0, kNoTerm, 0, 0},
    {"Support Parity Read Cache Bypass", 2124, 0x80, 0, kNoTerm, 0, 0},
    {"Support NVMe Init Error Device ConnectorIndex", 2124, 0x40, 0, kNoTerm, 0, 0},
};
// Adding or removing a row means changing this number too; a row lost by accident stops the build.
static_assert(sizeof(adapterOps) / sizeof(adapterOps[0]) == 96, "96 adapter operation rows");

// Plain rows of byte, mask and key, written by bitSection in this order. Some bits have no row,
// such as 0x10 and 0x20 of byte 1517, so a key's place in the list does not give its mask.
const TextBit pdOps[] = {
    {1516, 0x01, "Force Online"},
    {1516, 0x02, "Force Offline"},
    {1516, 0x04, "Force Rebuild"},
    {1516, 0x08, "Deny Force Failed"},
    {1516, 0x10, "Deny Force Good/Bad"},
    {1516, 0x20, "Deny Missing Replace"},
    {1516, 0x40, "Deny Clear"},
    {1516, 0x80, "Deny Locate"},
    {1517, 0x01, "Support Power State"},
    {1517, 0x02, "Set Power State For Cfg"},
    {1517, 0x04, "Support T10 Power State"},
    {1517, 0x08, "Support Temperature"},
    {1517, 0x40, "NCQ"},
    {1517, 0x80, "Support Max Rate SATA"},
    {1518, 0x01, "Support Degraded Media"},
    {1518, 0x02, "Support Parallel FW Update"},
    {1518, 0x04, "Support Drive Crypto Erase"},
    {1518, 0x10, "Support SSD Wear Gauge"},
};
static_assert(sizeof(pdOps) / sizeof(pdOps[0]) == 18, "18 drive operation rows");

// A null text is the reconstruction word of the terminology.
const TextBit vdOps[] = {
    {1508, 0x01, "Read Policy"},
    {1508, 0x02, "Write Policy"},
    {1508, 0x04, "IO Policy"},
    {1508, 0x08, "Access Policy"},
    {1508, 0x10, "Disk Cache Policy"},
    {1508, 0x20, nullptr},
    {1508, 0x40, "Deny Locate"},
    {1508, 0x80, "Deny CC"},
    {1509, 0x01, "Allow Ctrl Encryption"},
    {1509, 0x02, "Enable LDBBM"},
    {1509, 0x04, "Support Zephane"},
    {1509, 0x08, "Performance Metrics"},
    {1509, 0x10, "Power Savings"},
    {1509, 0x20, "Support Powersave Max With Cache"},
    {1509, 0x40, "Support Breakmirror"},
    {1509, 0x80, "Support SSC WriteBack"},
    {1510, 0x01, "Support SSC Association"},
    {1510, 0x20, "Support VD Hide"},
    {2026, 0x02, "Support VD Cachebypass"},
    {2026, 0x08, "Support VD discardCacheDuringLDDelete"},
    {1510, 0x10, "Support VD Scsi Unmap"},
};
static_assert(sizeof(vdOps) / sizeof(vdOps[0]) == 21, "21 virtual-drive operation rows");

struct OemName {
    uint32_t id;
    const char* name;
};
// Searched by id for the OEMID row of the task report. Ids 0 and 1 share a name, and an id not
// listed here is reported as "Unknown".
const OemName oemNames[] = {{0, "Qen"}, {1, "Qen"}, {2, "Valt"}, {3, "OEM 3"}};

const char* termWord(Resource::Term term) { return Resource::getInstance()->getTerm(term); }

// Turns a row into its printed key. The reconstruction flag is tested before the term flag, so it
// wins if a row has both. For OEM id 1 "%s Rate" becomes "Reconstruct Rate"; for id 3 the
// terminology word takes that place.
std::string keyOf(const OpRow& row, uint32_t oem) {
    // snprintf cuts a longer key at 99 characters, which leaves room for the terminating zero.
    char key[100] = {};
    if (row.flags & kReconKey)
        snprintf(key, sizeof(key), row.key, oem == 3 ? termWord(Resource::TERM_RECON) : "Reconstruct");
    else if (row.flags & kTermKey)
        snprintf(key, sizeof(key), row.key, termWord(row.term));
    else if ((row.flags & kJbodKey) && oem == 2)
        return "Support SystemPD";
    else
        return row.key;
    // The return type copies the characters into a string before the local array goes away.
    return key;
}

// Shared writer of the drive and virtual-drive sections, which differ only in their table. The
// name argument serves the log lines alone.
int32_t bitSection(AdapterDataMfi& data, json::Object& section, const TextBit* rows, size_t count, const char* name) {
    debugLog(3, "Entering AdapterDataMfi::%s", name);
    // The bits are tested in the held info record, so it has to be loaded before the loop.
    int32_t status = data.getCtlrInfo();
    if (status != 0) return status;
    for (size_t i = 0; i < count; ++i) {
        // Looked up on each call, since the word comes from the terminology and cannot stand in a
        // constant table.
        const char* key = rows[i].text != nullptr ? rows[i].text : termWord(Resource::TERM_RECON);
        setText(section, key, yesNo(data.ctrlInfoBitSet(rows[i].byte, rows[i].mask)));
    }
    debugLog(3, "Exiting AdapterDataMfi::%s retcode = %d", name, 0);
    return 0;
}

std::string scheduleDate(const struct tm& t) {
    char text[64];
    // Only the hour is taken from the time; minutes and seconds are fixed text. A start at 14:37
    // is shown as 14:00:00.
    snprintf(text, sizeof(text), "%02d/%02d/%02d, %02d:00:00", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, t.tm_hour);
    return text;
}

// Whole hours, rounded down: 604800 seconds give "168 hrs" and 5400 give "1 hrs".
std::string hoursText(uint32_t seconds) { return formatted("%d hrs", static_cast<int>(seconds / 3600)); }

}  // namespace

}  // namespace ctrlsections

using namespace ctrlsections;

int32_t AdapterDataMfi::getShowSupportedAdpOperations(json::Object& section) {
    debugLog(3, "Entering AdapterDataMfi::getShowSupportedAdpOperations");
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    uint32_t oem = 0;
    // The OEM id shapes two of the keys, so without it the section ends before its first row.
    status = getOem(&oem);
    if (status != 0) return status;
    for (const OpRow& row : adapterOps) {
        // A conditional row is left out altogether, not shown as "No": "Support FW Triggered
        // Snapdump" is missing when 0x01 of byte 2121 is clear.
        if (row.ifByte != 0 && !ctrlInfoBitSet(row.ifByte, row.ifMask)) continue;
        std::string key = keyOf(row, oem);
        // Presence of the battery hardware decides here, through isBatteryHWPresent; the byte and
        // mask of the row are not tested in this loop. The other answer is "NA", not "No".
        if (row.flags & kBatteryRow) {
            setText(section, key, isBatteryHWPresent() ? "Yes" : "NA");
            continue;
        }
        bool set = ctrlInfoBitSet(row.byte, row.mask);
        // For these rows a set bit means the feature is absent: "Support Least Latency Mode" shows
        // "Yes" while 0x80 of byte 2121 is clear.
        if (row.flags & kReversed) set = !set;
        setText(section, key, yesNo(set));
    }
    return 0;
}

int32_t AdapterDataMfi::getShowSupportedPDOperations(json::Object& section) {
    return bitSection(*this, section, pdOps, sizeof(pdOps) / sizeof(pdOps[0]), "getShowSupportedPDOperations");
}

int32_t AdapterDataMfi::getShowSupportedVDOperations(json::Object& section) {
    // Bit 0x08 of byte 2026 feeds a row of this table and one of adapterOps, so both sections
    // change together when it does.
    return bitSection(*this, section, vdOps, sizeof(vdOps) / sizeof(vdOps[0]), "getShowSupportedVDOperations");
}

int32_t AdapterDataMfi::getSecureEKMSDetails(json::Object& section) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    bool supported = ctrlInfoBitSet(1507, 0x20);
    setText(section, "Capability", supported ? "Supported" : "Not Supported");
    // Without the capability the section consists of that one row, and the BIOS data is not
    // requested.
    if (!supported) return 0;
    status = getBIOSData();
    if (status != 0) return status;
    uint8_t ekm = biosRecord()->biosEKMStatus;
    // Either of two bits is enough: a status of 0x10 or 0x01 gives "Available", while 0x02 does
    // not.
    setText(section, "Boot Agent", (ekm & 0x11) ? "Available" : "Not Available");
    setText(section, "Configured", yesNo(ctrlInfoRecord()->lockKeyBinding == 4));
    debugLog(3, "Exiting AdapterDataMfi::getSecureEKMSDetails retcode = %d %lx", 0, static_cast<unsigned long>(ekm));
    return 0;
}

int32_t AdapterDataMfi::getShowCapabilities(json::Object& section) {
    // Both records are dereferenced below, so neither read may fail. The second is tried only
    // after the first succeeded, and the one status covers both.
    int32_t status = getMFCdata();
    if (status == 0) status = getCtlrInfo();
    if (status != 0) return status;
    VX_OEM_INFO oemInfo;
    // The OEM data is optional. Zeroed after a failure, it yields the "Enable JBOD" key and "No"
    // for "SAS Disable".
    if (readOemInfo(&oemInfo) != 0) std::memset(&oemInfo, 0, sizeof(oemInfo));
    const VX_MFC_DEFAULTS& m = *mfcRecord();
    const VX_CTRL_INFO& info = *ctrlInfoRecord();
    // A byte view of the defaults record, for the four mixing rules below that are read by
    // position and not by field name.
    const uint8_t* mb = reinterpret_cast<const uint8_t*>(&m);
    std::string drives;
    static const TextBit driveWords[] = {{1520, 0x01, "SAS"}, {1520, 0x02, "SATA"}, {2120, 0x10, "NVMe"}};
    for (const TextBit& w : driveWords) {
        if (!ctrlInfoBitSet(w.byte, w.mask)) continue;
        // The separator goes before every word but the first, so SAS and NVMe without SATA give
        // "SAS, NVMe".
        if (!drives.empty()) drives += ", ";
        drives += w.text;
    }
    setText(section, "Supported Drives", drives.empty() ? "NONE" : drives);
    std::string levels;
    // Captures levels by reference, so each call extends the string that is written after the last
    // test.
    auto add = [&levels](const char* entry) {
        if (!levels.empty()) levels += ", ";
        levels += entry;
    };
    // The order of the calls is the order in the text. With 0x05 in byte 1500 and 0x02 in byte
    // 1501, the row reads "RAID0, RAID5".
    if (ctrlInfoBitSet(1500, 0x01)) add("RAID0");
    // The longer wording needs both conditions: the defaults do not treat RAID1E as RAID10, and
    // 0x04 of byte 1501 is set.
    if (ctrlInfoBitSet(1500, 0x02))
        add(m.treatR1EAsR10 == 0 && ctrlInfoBitSet(1501, 0x04) ? "RAID1(2 or more drives)" : "RAID1");
    if (ctrlInfoBitSet(1500, 0x04)) add("RAID5");
    if (ctrlInfoBitSet(1500, 0x08)) add("RAID1E");
    if (ctrlInfoBitSet(1500, 0x10)) add("RAID6");
    // This bit works the other way round: RAID00 is listed when it is clear, so an info record of
    // zeros still names that level.
    if (!ctrlInfoBitSet(1501, 0x02)) add("RAID00");
    if (ctrlInfoBitSet(1500, 0x20)) add(ctrlInfoBitSet(1501, 0x08) ? "RAID10(2 or more drives per span)" : "RAID10");
    if (ctrlInfoBitSet(1500, 0x40)) add("RAID50");
    if (ctrlInfoBitSet(1500, 0x80)) add("RAID60");
    setText(section, "RAID Level Supported", levels);
    // The OEM id changes the key only; the value is the same bit in both cases.
    setText(section, oemInfo.oemId == 2 ? "Enable SystemPD" : "Enable JBOD", yesNo(ctrlInfoBitSet(1569, 0x20)));
    auto allowed = [](uint8_t v) { return v != 0 ? "Allowed" : "Not Allowed"; };
    setText(section, "Mix in Enclosure", allowed(mb[24]));
    setText(section, "Mix of SAS/SATA of HDD type in VD", allowed(mb[25]));
    setText(section, "Mix of SAS/SATA of SSD type in VD", allowed(mb[44]));
    setText(section, "Mix of SSD/HDD in VD", allowed(mb[45]));
    setText(section, "SAS Disable", yesNo(oemInfo.sasDisable != 0));
    setInt(section, "Max Arms Per VD", info.maxArmsPerVd);
    setInt(section, "Max Spans Per VD", info.maxSpansPerVd);
    setInt(section, "Max Arrays", info.maxArrays);
    uint8_t ldsPerArray = 0;
    // Taken through the getter and not from the record, so a stored 0 is shown as 16, the same
    // value other callers get. The rows above are already written if it fails.
    if ((status = getMaxLdPerArray(&ldsPerArray)) != 0) return status;
    setInt(section, "Max VD per array", ldsPerArray);
    setInt(section, "Max Number of VDs", info.maxLds);
    setInt(section, "Max Parallel Commands", info.maxParallelCommands);
    setInt(section, "Max SGE Count", info.maxSgeCount);
    char text[32];
    snprintf(text, sizeof(text), "%d sectors", static_cast<int32_t>(info.maxDataTransferSize));
    setText(section, "Max Data Transfer Size", text);
    setInt(section, "Max Strips PerIO", info.maxStripsPerIo);
    setInt(section, "Max Configurable Tiervane Size(GB)", info.maxConfigurableTiervaneSize);
    setInt(section, "Max Transportable DGs", info.maxTransportableDgs);
    setText(section, "Enable Snapdump", yesNo(ctrlInfoBitSet(1572, 0x10)));
    // A set bit means unmap is turned off, hence the swapped words where the rows around it use
    // yesNo.
    setText(section, "Enable SCSI Unmap", ctrlInfoBitSet(1572, 0x20) ? "No" : "Yes");
    setText(section, "Read cache bypass enabled for Parity RAID LDs", yesNo(ctrlInfoBitSet(1572, 0x80)));
    setText(section, "FDE Drive Mix Support", yesNo(ctrlInfoBitSet(2121, 0x02)));
    return 0;
}

int32_t AdapterDataMfi::getSecureBootDetails(json::Object& section) {
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    // The four states are separate bits of byte 2383 and are shown independently; no row is
    // derived from another.
    setText(section, "Secure Boot Enabled", yesNo(ctrlInfoBitSet(2383, 0x04)));
    setText(section, "Controller in Soft Secure Mode", yesNo(ctrlInfoBitSet(2383, 0x01)));
    setText(section, "Controller in Hard Secure Mode", yesNo(ctrlInfoBitSet(2383, 0x02)));
    setText(section, "Key Update Pending", yesNo(ctrlInfoBitSet(2383, 0x08)));
    setInt(section, "Remaining Secure Boot Key Slots", ctrlInfoRecord()->remainingSecureBootKeySlots);
    return 0;
}

int32_t AdapterDataMfi::getShowNextSchdTask(json::Object& section) {
    uint32_t oem = 0;
    int32_t status = getOem(&oem);
    if (status != 0) return status;
    struct tm ccStart;
    // Has to come before ccSchedTimes, which returns no status: the times are used only once this
    // read has succeeded.
    status = getCcSchedStartTime(&ccStart);
    if (status != 0) return status;
    uint32_t next = 0, interval = 0;
    ccSchedTimes(&next, &interval);
    // All bits set stands for a check without pause and must be caught before the division, which
    // would print it as 1193046 hours.
    setText(section, "Consistency Check Reoccurrence", interval == 0xFFFFFFFFu ? "Continuous" : hoursText(interval));
    uint8_t mode = 255;
    status = getCcSchedMode(&mode);
    if (status != 0) return status;
    // Mode 0 hides the start time behind "NA", although the time itself was read above.
    setText(section, "Next Consistency check launch", mode != 0 ? scheduleDate(ccStart) : "NA");
    status = getPrProperties();
    if (status != 0) return status;
    // Overwrites the two variables of the consistency check, whose rows must therefore be written
    // by now. The patrol properties have to be loaded first, as this call too reports no failure.
    prTimes(&next, &interval);
    struct tm prStart;
    AdapterDataMfi::fwTimeToLocal(next, &prStart);
    // An interval of 0 is "Unknown" here, whereas the consistency check row above would show "0
    // hrs".
    setText(section, "Patrol Read Reoccurrence",
            interval == 0xFFFFFFFFu ? "Continuous"
            : interval == 0         ? "Unknown"
                                    : hoursText(interval));
    setText(section, "Next Patrol Read launch", scheduleDate(prStart));
    // Both battery values start as "NA" and are replaced only if the properties can be read. A
    // controller without a readable battery thus still gets a complete section and status 0.
    std::string period = "NA";
    std::string nextLearn = "NA";
    if (getBBUProperties() == 0) {
        const VX_BBU_PROPERTIES& bbu = *bbuPropertiesRecord();
        period = hoursText(bbu.autoLearnPeriod);
        struct tm learn;
        AdapterDataMfi::fwTimeToLocal(bbu.nextLearnTime, &learn);
        nextLearn = scheduleDate(learn);
    }
    setText(section, "Battery learn Reoccurrence", period);
    // OEM id 2 gets the recurrence row but not the date of the next learn cycle.
    if (oem != 2) setText(section, "Next Battery Learn", nextLearn);
    const char* name = "Unknown";
    for (const OemName& o : oemNames)
        if (o.id == oem) name = o.name;
    setText(section, "OEMID", name);
    return 0;
}
