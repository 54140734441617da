// The drive data object's reports: the summary block of every drive table, the drive-show row,
// the legends, the detail report of /cx/ex/sx show all with its State, Device attributes and
// Policies/Settings sections, and the drive failure record block.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "access/Controller.h"
#include "access/ControllerId.h"
#include "document/OemTerminology.h"
#include "document/SizeFormat.h"
#include "document/json/Json.h"
#include "firmware/PdInfo.h"
#include "log/DebugLog.h"
#include "mfi/ExtEnclList.h"
#include "mfi/PdDataMfi.h"
#include "mfi/PdIdMfi.h"
#include "mfi/PdTexts.h"
#include "model/Adapter.h"
#include "model/RaidManager.h"

namespace {

using json::Integer;
using json::String;

// ---- shared texts ----

struct Code {
    uint32_t code;
    const char* text;
};

// SAS/SATA rates and PCIe rates share one table, as the PCIe codes all have bit 7 set and cannot
// collide with the others.
const Code kSpeeds[] = {{1, "1.5Gb/s"},    {2, "3.0Gb/s"},    {3, "6.0Gb/s"},    {4, "12.0Gb/s"},
                        {0x80, "2.5GT/s"}, {0x81, "5.0GT/s"}, {0x82, "8.0GT/s"}, {0x83, "16.0GT/s"}};

// Only states whose text depends on nothing else. Unconfigured good, unsupported bad drives and
// hot spares are settled in stateText before this table is asked.
const Code kStates[] = {{kPdUnconfiguredBad, "UBad"},
                        {kPdSanitizing, "Sntze"},
                        {kPdOffline, "Offln"},
                        {kPdFailed, "Failed"},
                        {kPdRebuild, "Rbld"},
                        {kPdOnline, "Onln"},
                        {kPdCopyback, "Cpybck"},
                        {kPdSystem, "JBOD"},
                        {kPdUnconfiguredShielded, "UGShld"},
                        {kPdHotSpareShielded, "HSPShld"},
                        {kPdConfiguredShielded, "CFShld"}};

const Code kInterfaces[] = {{1, "Parallel SCSI"}, {2, "SAS"}, {3, "SATA"}, {4, "FC"}, {5, "NVMe"}, {6, "AHCI"}};

// A linear search where the first match wins. The result points to constant text, or is the
// caller's `otherwise`.
const char* lookup(const Code* table, size_t n, uint32_t code, const char* otherwise) {
    for (size_t i = 0; i < n; ++i)
        if (table[i].code == code) return table[i].text;
    return otherwise;
}

template <size_t N>
const char* lookup(const Code (&table)[N], uint32_t code, const char* otherwise) {
    return lookup(table, N, code, otherwise);
}

const char* speedText(uint8_t code) { return lookup(kSpeeds, code, "Unknown"); }

// Each byte that is not printable becomes a blank; the text keeps its length.
std::string printable(const uint8_t* bytes, size_t n) {
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i)
        if (std::isprint(bytes[i])) s[i] = static_cast<char>(bytes[i]);
    return s;
}

std::string printable(const char* bytes, size_t n) { return printable(reinterpret_cast<const uint8_t*>(bytes), n); }

// The bytes up to the first zero byte.
std::string characters(const uint8_t* bytes, size_t n) {
    size_t len = 0;
    while (len < n && bytes[len] != 0) ++len;
    return std::string(reinterpret_cast<const char*>(bytes), len);
}

std::string trimTrailing(std::string s) {
    // One character always stays: "AB  " becomes "AB", but a text of blanks only becomes a single
    // blank. An empty text stays empty.
    size_t end = s.size();
    while (end > 1 && s[end - 1] == ' ') --end;
    s.resize(end);
    return s;
}

std::string sizeKB(uint64_t kb) {
    char text[kSizeTextMax] = {};
    formatSizeKB(kb, text);
    return text;
}

// Kilobytes of a block count at the drive's block size (0 means 512). The product is taken
// first, so block sizes that are no multiple of 1024 (520, 4160) are counted in full.
uint64_t blocksToKB(uint64_t blocks, uint16_t blockSize) {
    // Rounded down to whole KB. 1000 blocks of 520 bytes are 520000 / 1024 = 507 KB; dividing 520
    // by 1024 first would give 0.
    if (blockSize == 0 || blockSize == 512) return blocks >> 1;
    return blocks * blockSize / 1024;
}

// A size that is no whole number of KB (520, 4160) is shown in bytes, as 512 is.
std::string sectorSizeText(uint64_t bytes) {
    // An unreported size counts as 512. So 0 gives "512B" and 4160 gives "4160B", while 4096 goes
    // to sizeKB as 4.
    if (bytes == 0) bytes = 512;
    if (bytes % 1024 != 0) return std::to_string(bytes) + "B";
    return sizeKB(bytes >> 10);
}

std::string yesNo(bool v) { return v ? "Yes" : "No"; }

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buffer[256];
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    // vsnprintf returns the length the text would have had, so it is limited to the 255 characters
    // that were stored; a formatting error gives an empty text. Longer texts have to be put
    // together from several calls.
    return std::string(buffer, n > 0 ? std::min<size_t>(static_cast<size_t>(n), sizeof(buffer) - 1) : 0);
}

// Null without a manager or an adapter. Callers ask again after a look-up that may refresh the
// model instead of keeping an old pointer.
Adapter* adapterOf(PdDataMfi& pd) {
    RaidManager* rm = RaidManager::getInstance(pd.getController());
    Adapter* adapter = nullptr;
    if (rm == nullptr || rm->getAdapter(&adapter) != 0) return nullptr;
    return adapter;
}

uint8_t controllerIndex(PdDataMfi& pd) {
    Controller* c = pd.getController();
    ControllerId* id = c != nullptr ? c->getControllerId() : nullptr;
    // Falls back to 0, so titles then read /c0.
    return id != nullptr ? id->getIndex() : 0;
}

// ---- summary block ----

std::string stateText(PdDataMfi& pd, const _VX_PD_INFO& r, uint16_t state) {
    // The special cases have to come before the table: `notSupported` changes the text of the two
    // unconfigured states only, and a hot spare is tried as global first, then dedicated, then
    // shown as plain "HSP".
    if (state == kPdUnconfiguredGood) return r.notSupported != 0 ? "UGUnsp" : "UGood";
    if (state == kPdUnconfiguredBad && r.notSupported != 0) return "UBUnsp";
    if (state == kPdHotSpare) return pd.isGlobalHSP() ? "GHS" : (pd.isDedicatedHSP() ? "DHS" : "HSP");
    return lookup(kStates, state, "-");
}

// The order decides: a foreign drive shows "F" even if it has a configuration, and a dedicated
// spare lists its groups before a single group is looked up.
json::UnknownElement dgValue(PdDataMfi& pd, const _VX_PD_INFO& r) {
    if (r.driveTypeFlags & kPdTypeForeign) return String("F");
    if (pd.isDedicatedHSP()) {
        std::vector<uint8_t> groups;
        pd.getDedicatedDGList(&groups);
        std::string text;
        // Groups 0 and 2 give the text "0,2". This is a string even for one group, whereas a
        // configured drive gets a number below.
        for (size_t i = 0; i < groups.size(); ++i) text += (i ? "," : "") + std::to_string(groups[i]);
        return String(text);
    }
    uint8_t dg = 0, span = 0, arm = 0;
    if (pd.getPdConfigInfo(&dg, &span, &arm) == 0) return Integer(dg);
    return String("-");
}

// Reading the better model text can fail; the INQUIRY model is then returned. Only the SATA case
// also reports the failure through `result`, which is otherwise left alone.
std::string modelText(PdDataMfi& pd, const _VX_PD_INFO& r, int32_t* result) {
    std::string model = printable(r.inquiry + 16, 16);
    uint8_t intf = r.interfaceType >> 4;
    // INQUIRY holds just 16 characters of model. That is final for SAS and for drives behind a
    // bridge; SATA and NVMe drives are asked for their 40-character field.
    if (intf == kPdIfSas || r.bridgePresent != 0) return model;
    if (intf == kPdIfSata) {
        char identity[68];
        uint8_t length = 0;
        int32_t status = pd.getSATAPDRevision(identity, sizeof(identity), &length);
        if (status != 0) {
            *result = status;
            return model;
        }
        return trimTrailing(printable(identity + 20, 40));
    }
    if (intf == kPdIfNvme) {
        std::vector<uint8_t> identify(PdDataMfi::kNvmeIdentifySize, 0);
        if (pd.getNVMeIdentityData(identify.data()) == 0) return printable(identify.data() + 24, 40);
        return model;
    }
    return "N/A";
}

// Fills `out` even when the result is not 0: a failed SATA model query is only reported at the
// end, with the row complete. Only a failed getPDInfo leaves the row empty along with an error.
int32_t pdInfo(PdDataMfi& pd, json::Object& out) {
    _VX_PD_INFO r;
    int32_t status = pd.getPDInfo(reinterpret_cast<uint8_t*>(&r));
    debugLog(3, "Drive deviceID=%d (PdDataMfi::PdInfo) retCode=%d ",
             pd.getPdId() != nullptr ? pd.getPdId()->getDeviceId() : 0, status);
    if (status != 0) return status;
    // Device type 1 is tape, which has no place in the drive table: success with an empty object.
    if (r.scsiDevType == 1) return 0;
    int32_t result = 0;
    uint16_t frn = 0xFFFF;
    pd.getFrnFwState(&frn);
    // 0xFFFF means there is no state from getFrnFwState, so the record's own state counts. The
    // chosen value also decides below which size is shown.
    uint16_t state = frn != 0xFFFF ? frn : r.fwState;
    // Enclosure 252 and slot 3 give "252:3"; without an enclosure the part before the colon is one
    // blank.
    out["EID:Slt"] = String((r.enclDeviceId == 0xFFFF ? std::string(" ") : std::to_string(r.enclDeviceId)) + ":" +
                            std::to_string(r.slotNumber));
    out["DID"] = Integer(r.deviceId);
    out["State"] = String(stateText(pd, r, state));
    out["DG"] = dgValue(pd, r);
    uint16_t blockSize = r.blockSize;
    if (isOemTerminology()) {
        char text[kSizeTextMax] = {};
        formatNominalSize(r.rawSize, text, blockSize == 0 ? 512 : blockSize);
        out["Size"] = String(text);
    } else {
        // JBOD drives, by state or by bit 0x80 of epdFlags, show their full raw size. Others show
        // the coerced size, the part usable in an array.
        uint64_t blocks = state == kPdSystem || (r.epdFlags & 0x80) ? r.rawSize : r.coercedSize;
        out["Size"] = String(sizeKB(blocksToKB(blocks, blockSize)));
    }
    out["Intf"] = String(lookup(kInterfaces, r.interfaceType >> 4, "Unknown"));
    // Other media types leave the column out altogether, which pdInfoRow later turns into a null.
    if (r.mediaType == 0 || r.mediaType == 1) out["Med"] = String(r.mediaType == 1 ? "SSD" : "HDD");
    out["SED"] = String((r.securityFlags & 0x0001) ? "Y" : "N");
    out["PI"] = String((r.piFlags & 0x10) ? "Y" : "N");
    out["SeSz"] = String(sectorSizeText(blockSize));
    out["Model"] = String(modelText(pd, r, &result));
    const char* spin = r.powerState == 0 ? "U" : r.powerState == 1 ? "D" : r.powerState == 255 ? "T" : "-";
    out["Sp"] = String(spin);
    if (r.epdFlags & 0x80) {
        // Taken here: a configuration look-up above may have refreshed the model.
        Adapter* adapter = adapterOf(pd);
        uint8_t cache = 0;
        if (adapter != nullptr && adapter->getAutoPDCache(&cache) == 0)
            out["Type"] = String(cache == 5 ? "EPD" : "JBOD");
    } else {
        out["Type"] = String("-");
    }
    return result;
}

// The record is read once just for its status, because the result of pdInfo is not usable for
// that: it may report an error for a row that is filled.
int32_t pdInfoRow(PdDataMfi& pd, json::Object& row) {
    uint8_t probe[sizeof(_VX_PD_INFO)];
    int32_t status = pd.getPDInfo(probe);
    if (status != 0) return status;
    json::Object block;
    pdInfo(pd, block);
    const char* const copied[] = {"EID:Slt", "DID", "State", "Intf", "Med", "Size", "SeSz", "Model"};
    for (const char* name : copied) {
        // The row keeps a fixed set of columns. What pdInfo left out becomes null, so a tape drive
        // has null in all eight.
        json::Object::iterator it = block.find(name);
        row[name] = it != block.end() ? it->element : json::UnknownElement(json::Null());
    }
    // Cleared and not checked: if the call writes nothing, the vendor is an empty text.
    uint8_t vendor[30] = {};
    pd.getPDVendorName(vendor);
    row["Vendor"] = String(characters(vendor, sizeof(vendor)));
    std::string port;
    pd.getPDConnectorName(&port);
    row["Port"] = String(port);
    return 0;
}

std::string pdLegend() {
    // Explains the short texts produced by stateText, kStates and pdInfo, so a new abbreviation
    // there needs an entry here, in both wordings where they differ.
    bool oem = isOemTerminology();
    std::string s;
    s += oem ? "EID=Enclosure Device ID|Slt=Drive Bay No|DID=Device ID|DG=Arrays\n"
             : "EID=Enclosure Device ID|Slt=Slot No|DID=Device ID|DG=DriveGroup\n";
    s += oem ? "DHS=Dedicated Spare Drive|UGood=Unconfigured Good|GHS=Global Spare Drive\n"
             : "DHS=Dedicated Hot Spare|UGood=Unconfigured Good|GHS=Global Hotspare\n";
    s += "UBad=Unconfigured Bad|Sntze=Sanitize|Onln=Online|Offln=Offline|Intf=Interface\n";
    s += oem ? "Med=Media Type|SED=Self Encryptive Drive|PI=Data Integrity Info\n"
             : "Med=Media Type|SED=Self Encryptive Drive|PI=Protection Info\n";
    s += "SeSz=Sector Size|Sp=Spun|U=Up|D=Down|T=Transition|F=Foreign\n";
    s += oem ? "UGUnsp=UGood Unsupported|UGShld=UGood shielded|HSPShld=Spare shielded\n"
             : "UGUnsp=UGood Unsupported|UGShld=UGood shielded|HSPShld=Hotspare shielded\n";
    s += "CFShld=Configured shielded|Cpybck=CopyBack|CBShld=Copyback Shielded\n";
    s += "UBUnsp=UBad Unsupported|Rbld=Rebuild\n";
    return s;
}

std::string jbodLegend() {
    std::string s = isOemTerminology()
                        ? "ID=JBOD Target ID|EID=Enclosure Device ID|Slt=Drive Bay No|DID=Device ID|Onln=Online\n"
                        : "ID=JBOD Target ID|EID=Enclosure Device ID|Slt=Slot No|DID=Device ID|Onln=Online\n";
    s += "Offln=Offline|Intf=Interface|Med=Media Type|SeSz=Sector Size\n";
    s += "SED=Self Encryptive Drive|PI=Protection Info|Sp=Spun|U=Up|D=Down\n";
    return s;
}

// ---- detail report ----

std::string temperatureText(unsigned celsius) {
    // 30 degrees gives 30 * 1.8 + 32 = 86, shown as " 30C (86.00 F)" with a leading blank.
    float f = static_cast<float>(celsius) * 1.8f;
    f = f + 32.0f;
    return format(" %uC (%.2f F)", celsius, static_cast<double>(f));
}

void stateSection(PdDataMfi& pd, const _VX_PD_INFO& r, Adapter* adapter, json::Object& s) {
    s["Shield Counter"] = Integer(r.shieldCounter);
    s["Media Error Count"] = Integer(static_cast<long>(r.mediaErrCount));
    s["Other Error Count"] = Integer(static_cast<long>(r.otherErrCount));
    // Bit 0 says whether the count is valid and the rest is the count: 7 gives 3, while an even
    // value leaves the row out.
    if (r.bbmErrorCount & 1) s["BBM Error Count"] = Integer(static_cast<long>(r.bbmErrorCount >> 1));
    uint8_t tempSupported = 0;
    if (adapter != nullptr) adapter->isPDTempSupported(&tempSupported);
    std::string temperature;
    // The record's temperature is used only if the adapter supports it and it is not 0xFF.
    // Otherwise the drive's log page is read, where a 0 in byte 9, also left by a failed read,
    // means not available.
    if (tempSupported == 1 && r.temperature != 0xFF) {
        temperature = temperatureText(r.temperature);
    } else {
        uint8_t page[32] = {};
        pd.getPdTemparatureData(page);
        temperature = page[9] != 0 ? temperatureText(page[9]) : "N/A";
    }
    s["Drive Temperature"] = String(temperature);
    s["Predictive Failure Count"] = Integer(static_cast<long>(r.predFailCount));
    s["S.M.A.R.T alert flagged by drive"] = String(yesNo(r.predFailCount != 0));
    uint8_t life = 0;
    if (adapter != nullptr) adapter->isEstimatedLifeSupported(&life);
    if (life != 0 && (r.eraseFlags & 0x80)) {
        // The record holds the used share, so 30 gives 70. Values above 100 are shown as 0 instead
        // of going negative.
        s["Estimated Life Remaining in Percent"] = Integer(r.lifeUsedPercent <= 100 ? 100 - r.lifeUsedPercent : 0);
        s["Estimated Life Remaining in Days"] = Integer(r.lifeRemainingDays);
    }
    const uint8_t* dff = nullptr;
    // isSMARTSupported is asked first, so getDffInfo is not called for other drives; `dff` is read
    // only after it returned 0.
    if (pd.isSMARTSupported() && pd.getDffInfo(&dff) == 0) {
        // Byte 12 is the whole part and byte 15 the digits behind the point: 97 and 5 give "
        // 97.5". A 0 or 0xFF in byte 15 gives " 97.00".
        std::string left =
            dff[15] != 0 && dff[15] != 0xFF ? format(" %d.%d", dff[12], dff[15]) : format(" %d.00", dff[12]);
        s["Drive Temperature Warning Threshold"] = Integer(dff[9]);
        s["Drive Temperature Error Threshold"] = Integer(dff[10]);
        s["SSD Life Left"] = String(left);
        s["Life Curve Status"] = Integer(dff[11]);
        s["SSD Life Left Warning Threshold"] = Integer(dff[13]);
        s["ThermalIOThrottleStatus"] = String((dff[16] & 0x01) ? "Active" : "Optimal, No IO Throttling ");
        uint8_t selko = 0;
        if (adapter != nullptr) adapter->isCtrlSelkoVastaRaid(&selko);
        s[selko ? "Selko Life Left Error Threshold" : "SSD Life Left Error Threshold"] = Integer(dff[14]);
        const char* const flash[] = {"SLC", "cMLC", "eMLC"};
        // The test keeps the index inside the three texts; other values leave the row out.
        if (dff[8] <= 2) s["SSD Flash Type"] = String(flash[dff[8]]);
        s["Flash Module In  Locked State"] = String(yesNo((dff[16] & 0x02) != 0));
    }
}

// Returns the first entry that carries the drive's enclosure id, or null. The two sections that
// receive it choose row names by its bytes and must handle null, which is normal for a drive
// without an enclosure.
const uint8_t* enclosureEntry(PdDataMfi& pd, const _VX_PD_INFO& r) {
    ExtEnclList* list = ExtEnclList::getInstance(pd.getController());
    list->extractCompleteEnclosureList(pd.getController());
    for (uint8_t i = 0; i < list->getCompleteCount(); ++i) {
        uint16_t id = 0xFFFF;
        list->getCompleteEnclDeviceId(i, &id);
        if (id != r.enclDeviceId) continue;
        const uint8_t* entry = nullptr;
        list->getCompleteEnclEntry(i, &entry);
        return entry;
    }
    return nullptr;
}

// Most failed queries here fall back to INQUIRY text or "NA". Only a failed checkifFERROWdrive is
// returned, and that ends the whole detail report.
int32_t attributesSection(PdDataMfi& pd, const _VX_PD_INFO& r, Adapter* adapter, const uint8_t* entry,
                          json::Object& s) {
    uint8_t intf = r.interfaceType >> 4;
    // A SATA drive without a bridge. Behind a bridge the drive is treated as a SCSI device for its
    // serial number and model.
    bool sataRoad = intf == kPdIfSata && r.bridgePresent == 0;
    std::vector<uint8_t> identify(PdDataMfi::kNvmeIdentifySize, 0);
    // Each identify block is read once up front and serves the serial number, model and firmware
    // rows below.
    bool identifyValid = intf == kPdIfNvme && pd.getNVMeIdentityData(identify.data()) == 0;
    char ata[68] = {};
    uint8_t ataLength = 0;
    bool ataValid = false;
    // Wider than `sataRoad`, because the firmware row goes by deviceInterfaceType and needs the
    // ATA texts for bridged SATA drives as well.
    if (sataRoad || (intf == kPdIfSata) || r.deviceInterfaceType == kPdIfSata)
        ataValid = pd.getSATAPDRevision(ata, sizeof(ata), &ataLength) == 0;

    // "SN"
    std::string sn;
    // Page 0x80 is the first choice for everything but NVMe. An empty text, whether from an
    // unlisted page or a failed read, leads to the identify or INQUIRY fields.
    if (intf != kPdIfNvme && pd.isDrivePageSupported(0x80)) {
        char serial[256] = {};
        pd.getVPDPage80SNo(serial);
        sn = serial;
    }
    if (sn.empty()) {
        if (!sataRoad) {
            if (identifyValid) {
                sn = printable(identify.data() + 4, 20);
            } else {
                uint8_t reply[256];
                sn = pd.standardInquiry(reply) == 0 ? printable(reply + 36, 20) : "N/A";
            }
        } else {
            // Bytes 36 to 55 of the INQUIRY data, taken from the record already at hand, so no
            // further command is sent.
            sn = ataValid ? printable(ata, 20) : printable(r.inquiry + 36, 20);
        }
    }
    s["SN"] = String(sn);
    s["Manufacturer Id"] = String(characters(r.inquiry + 8, 8));
    std::string inquiryModel = printable(r.inquiry + 16, 16);
    if (intf == kPdIfSas || r.bridgePresent != 0)
        s["Model Number"] = String(inquiryModel);
    else if (intf == kPdIfSata)
        s["Model Number"] = String(ataValid ? trimTrailing(printable(ata + 20, 40)) : inquiryModel);
    else if (intf == kPdIfNvme && identifyValid)
        s["Model"] = String(printable(identify.data() + 24, 40));
    else if (intf == kPdIfNvme)
        s["Model Number"] = String(inquiryModel);
    std::string nand;
    bool nandFound = pdNandVendor(characters(r.inquiry + 16, 16), &nand);
    s["NAND Vendor"] = String(nandFound && r.mediaType == 2 ? nand : "NA");
    uint8_t ferrow = 0;
    uint8_t fru[13] = {};
    int32_t status = pd.checkifFERROWdrive(&ferrow, fru);
    debugLog(4, "Drive deviceID=%d (PdDataMfi::PdInfoDetail) calling checkIfFerrowDrive ret=%d", r.deviceId, status);
    if (status != 0) return status;
    if (ferrow) s["FRU/CRU"] = String(printable(fru, 12));
    std::string wwn = pd.getPdWwn();
    s["WWN"] = String(wwn.empty() ? "NA" : wwn);
    // From here the rows go by deviceInterfaceType, not by the high half of interfaceType used for
    // the model.
    if (r.deviceInterfaceType == kPdIfSata) {
        std::string fw =
            ataValid ? characters(reinterpret_cast<const uint8_t*>(ata + 60), 8) : characters(r.inquiry + 32, 4);
        s["Firmware Revision"] = String(fw.empty() ? "NA" : fw);
    } else if (r.deviceInterfaceType == kPdIfSas) {
        char release[32] = {};
        int32_t inq = pd.getSASDriveInqInfo(release, sizeof(release));
        s["Firmware Revision"] = String(characters(r.inquiry + 32, 4));
        // "N/A" and "NA" differ in origin: the first is the text getSASDriveInqInfo stores when
        // page 0xC0 is not listed, the second marks a failed query or an empty text.
        s["Firmware Release Number"] =
            String(inq == 0 && release[0] != 0 ? characters(reinterpret_cast<uint8_t*>(release), 8) : "NA");
    } else if (r.deviceInterfaceType == kPdIfNvme) {
        s["Firmware Revision"] =
            String(identifyValid ? printable(identify.data() + 64, 8) : characters(r.inquiry + 32, 4));
    }
    // Shows one block count twice: 4096 blocks of 512 bytes are 2048 KB, followed by " [0x1000
    // Sectors]".
    auto sizeRow = [&](uint64_t blocks) {
        return String(sizeKB(blocksToKB(blocks, r.blockSize)) +
                      format(" [0x%llx Sectors]", static_cast<unsigned long long>(blocks)));
    };
    s["Raw size"] = sizeRow(r.rawSize);
    s["Coerced size"] = sizeRow(r.coercedSize);
    s["Non Coerced size"] = sizeRow(r.nonCoercedSize);
    s["Device Speed"] = String(speedText(r.deviceSpeed));
    s["Link Speed"] = String(speedText(r.linkSpeed));
    if (r.deviceInterfaceType == kPdIfSata)
        s["NCQ setting"] =
            String(adapter != nullptr && adapter->isNCQSupported() > 0 ? ((r.piFlags & 0x20) ? "Enabled" : "Disabled")
                                                                       : "N/A");
    s["Write Cache"] = String(
        adapter != nullptr && adapter->isWCESupported() > 0 ? ((r.piFlags & 0x40) ? "Enabled" : "Disabled") : "N/A");
    uint64_t logical = r.blockSize == 0 ? 512 : r.blockSize;
    s["Logical Sector Size"] = String(sectorSizeText(r.blockSize == 0 ? 512 : logical));
    // The exponent says how many times the logical size is doubled: 512 with exponent 3 gives
    // 4096. The mask keeps the shift within the 64-bit value.
    s["Physical Sector Size"] = String(sectorSizeText(logical << (r.blockExponent & 0x1F)));
    std::string connector;
    pd.getPDConnectorName(&connector);
    if (entry != nullptr) {
        // Byte 15 of the entry picks the row name: 3 is an IOM port, and 2 gets no connector row
        // at all. The port and box rows below are decided separately and may repeat the same text.
        if (entry[15] == 3)
            s["IOM Port number"] = String(connector);
        else if (entry[15] != 2)
            s["Connector Name"] = String(connector);
        if (entry[11] == 4 || isOemTerminology()) {
            s["Port Number"] = String(connector);
            uint16_t box = 0;
            pd.getBoxNumber(&box);
            s["Box"] = Integer(box);
        }
    } else if (!isOemTerminology()) {
        s["Connector Name"] = String(connector);
    }
    if (r.deviceInterfaceType == kPdIfNvme && adapter != nullptr && adapter->isNvmeWidthsSupported() > 0) {
        // The low half of the byte is the maximum width; getConnectorName uses the high half. A
        // value of 0x34 thus gives 8 here and "x4" in the connector text.
        uint8_t code = r.nvmeLaneWidth & 0x0F;
        s["Max lane width"] = String(code != 0 ? std::to_string(PdDataMfi::getNVMeMaxWidth(code)) : "Unknown");
    }
    return 0;
}

// Takes no adapter, since it fetches its own after the configuration look-up. Any status other
// than 0 makes pdInfoDetail drop the whole report.
int32_t policiesSection(PdDataMfi& pd, const _VX_PD_INFO& r, const uint8_t* entry, json::Object& s) {
    // `valid` starts at 1, so span and row are shown unless the look-up clears it; then only the
    // group is printed.
    uint8_t dg = 0, span = 0, arm = 0, valid = 1;
    if ((pd.getPdConfigInfo(&dg, &span, &arm, &valid) & 0xFF) == 0)
        s["Drive position"] =
            String(valid ? format("DriveGroup:%d, Span:%d, Row:%d", dg, span, arm) : format("DriveGroup:%d ", dg));
    // The look-up above may refresh the model, which replaces its adapter.
    Adapter* adapter = adapterOf(pd);
    uint8_t enumSupported = 0;
    if (adapter != nullptr) adapter->isEnclEnumSupported(&enumSupported);
    // Three outcomes: the position from byte 13 of the entry, an empty text if the adapter
    // enumerates enclosures but none matches, and "Unavailable" without enumeration.
    std::string position = enumSupported == 1 ? (entry != nullptr ? std::to_string(entry[13]) : "") : "Unavailable";
    s[entry != nullptr && entry[15] == 2 ? "Chassis slot ID" : "Enclosure position"] = String(position);
    std::string ports;
    uint8_t over16 = 0, over8 = 0;
    if (adapter != nullptr) adapter->moreThan16Phys(&over16);
    if (over16) {
        // Above 16 phys each path has a port byte of its own, and a path without a SAS address is
        // left out.
        if (r.sasAddr[0] != 0) ports += format("%d(path0) ", r.connectedPortNumber[0]);
        if (r.sasAddr[1] != 0) ports += format("%d(path1) ", r.connectedPortNumber[1]);
    } else if (adapter != nullptr) {
        int32_t status = adapter->moreThan8Phys(&over8);
        if (status == 0 && !over8) {
            // Up to 8 phys connectedPorts is a bit mask: 0x05 gives "0 2 ".
            for (int n = 0; n < 8; ++n)
                if ((r.connectedPorts >> n) & 1) ports += format("%d ", n);
        } else if (status == 0) {
            // Between the two limits the same byte holds two port numbers: 0x21 gives "1(path0)
            // 2(path1) ".
            if (r.sasAddr[0] != 0) ports += format("%d(path0) ", r.connectedPorts & 0x0F);
            if (r.sasAddr[1] != 0) ports += format("%d(path1) ", r.connectedPorts >> 4);
        }
    }
    s["Connected Port Number"] = String(ports);
    s["Sequence Number"] = Integer(r.seqNum);
    s["Commissioned Spare"] = String(yesNo(r.piFlags & 0x80));
    s["Emergency Spare"] = String(yesNo(r.epdFlags & 0x01));
    s["Last Predictive Failure Event Sequence Number"] = Integer(static_cast<long>(r.lastPredFailEventSeqNum));
    const uint8_t* d = r.lastDiagnostics;
    // A zero in d[2] means there is no completion time. The year is little-endian, so 0xD0, 0x07
    // is 2000.
    s["Successful diagnostics completion on"] =
        String(d[2] != 0 ? format("%d-%d-%d  %d:%d:%d\n", d[2], d[3], d[0] | (d[1] << 8), d[4], d[5], d[6]) : "N/A");
    const char* const fde[] = {"None", "TCG Enterprise", "TCG Opal", "TCG Ruby"};
    // Three bits from bit 6 on: 0x0080 gives 2, "TCG Opal". The values 4 to 7 have no text and
    // show as "None".
    uint16_t fdeType = (r.securityFlags >> 6) & 7;
    s["FDE Type"] = String(fdeType <= 3 ? fde[fdeType] : "None");
    s["SED Capable"] = String(yesNo(r.securityFlags & 0x0001));
    s["SED Enabled"] = String(yesNo(r.securityFlags & 0x0002));
    s["Secured"] = String(yesNo(r.securityFlags & 0x0004));
    s["Cryptographic Erase Capable"] = String(yesNo(r.eraseFlags & 0x01));
    std::string sanitize;
    if ((r.eraseFlags & 0x3E) == 0) sanitize = "Not supported";
    if (r.eraseFlags & 0x02) sanitize = "CryptoErase";
    // The comma depends on whether an earlier method has been added: 0x0A gives "CryptoErase,
    // BlockErase", 0x08 alone gives "BlockErase".
    if (r.eraseFlags & 0x04) sanitize += (r.eraseFlags & 0x02) ? ", OverWrite" : "OverWrite";
    if (r.eraseFlags & 0x08) sanitize += (r.eraseFlags & 0x06) ? ", BlockErase" : "BlockErase";
    s["Sanitize Support"] = String(sanitize);
    s["Locked"] = String(yesNo(r.securityFlags & 0x0008));
    s["Needs EKM Attention"] = String(yesNo(r.securityFlags & 0x0020));
    s[isOemTerminology() ? "Data Integrity Eligible" : "PI Eligible"] = String(yesNo(r.piFlags & 0x10));
    if (r.piFlags & 0x10) {
        s["Drive is formatted for PI"] = String(yesNo(r.piFlags & 0x08));
        // The low three bits are the type as a number; 0 becomes a text, so readers of this value
        // meet both kinds.
        if (r.piFlags & 0x07)
            s["PI type"] = Integer(r.piFlags & 0x07);
        else
            s["PI type"] = String("No PI");
        s["Number of bytes of user data in LBA"] = String(sectorSizeText(r.blockSize));
    }
    s["Certified"] = String(r.notCertified != 0 ? "No" : "Yes");
    s["Wide Port Capable"] = String(yesNo(r.pathFlags & 0x80));
    uint8_t unmapVd = 0;
    // A missing adapter counts as a failed query here, unlike above, where the rows fall back to
    // defaults.
    int32_t status = adapter != nullptr ? adapter->isUnmapVDSupported(&unmapVd) : -1;
    if (status != 0) return status;
    if (unmapVd) {
        uint8_t scsiUnmap = 0;
        status = adapter->getScsiUnmap(&scsiUnmap);
        if (status != 0) {
            debugLog(3, "PdDataMfi::PdInfoDetail getScsiUnmap failed with retVal=%d", status);
            return status;
        }
        s["Unmap capable"] = String(yesNo(r.epdFlags & 0x20));
        s["Unmap capable for LDs"] = String(scsiUnmap ? yesNo(r.eraseFlags & 0x40) : "NA");
    }
    s["Multipath"] = String(yesNo(r.sasAddr[0] != 0 && r.sasAddr[1] != 0));
    json::Array ports2;
    // Stops after two ports, as the address and speed fields used here cover paths 0 and 1 only.
    for (uint8_t i = 0; i < r.pathCount && i <= 1; ++i) {
        json::Object port;
        bool passive = (r.pathFlags >> i) & 1;
        port["Port"] = Integer(i);
        port["Status"] = String(passive ? "Passive" : "Active");
        // A passive path shows passiveLinkSpeed and an active path 0 shows linkSpeed. An active
        // path 1 depends on the other one: with pathFlags 0x01 path 0 is passive and path 1 takes
        // linkSpeed; with 0x00 both are active and path 1 takes passiveLinkSpeed.
        uint8_t speed = passive ? r.passiveLinkSpeed
                                : (i == 0 ? r.linkSpeed : ((r.pathFlags & 0x0F) ? r.linkSpeed : r.passiveLinkSpeed));
        port["Linkspeed"] = String(speedText(speed));
        // In the OEM wording a port without an address has no address row; otherwise it shows 0x0.
        if (!(isOemTerminology() && r.sasAddr[i] == 0))
            port[(r.interfaceType >> 4) == kPdIfNvme ? "WWID" : "SAS address"] =
                String(format("0x%llx", static_cast<unsigned long long>(r.sasAddr[i])));
        ports2.append(port);
    }
    s["Port Information"] = ports2;
    if (r.bridgePresent != 0) {
        s["SasSataBridge Vendor"] = String(printable(r.bridgeVendor, 8));
        s["SasSataBridge Product Id"] = String(printable(r.bridgeProductId, 8));
        s["SasSataBridge Product Revision Level"] = String(printable(r.bridgeRevision, 4));
        uint8_t version[158] = {};
        if (pd.getSasSataBridgeVersion(version, r.deviceId) == 0) {
            // The three fields fill the reply to its end: 126 + 12 = 138, 138 + 12 = 150, 150 + 8
            // = 158. If the bridge does not answer, the version rows are left out and the report
            // goes on.
            s["SasSataBridge FW Version"] = String(characters(version + 126, 12));
            s["SasSataBridge BTLDR Version"] = String(characters(version + 138, 12));
            s["SasSataBridge CFG Version"] = String(characters(version + 150, 8));
        }
    }
    return 0;
}

// The inquiry-data row: 128 bytes of INQUIRY (SCSI road) or IDENTIFY (SATA road) data.
int32_t inquiryRow(PdDataMfi& pd, const _VX_PD_INFO& r, json::Object& target) {
    uint8_t data[512] = {};
    if ((r.interfaceType >> 4) == kPdIfSata && r.bridgePresent == 0) {
        pd.getSATAIdentifyData(data);
    } else if (pd.standardInquiry(data) != 0) {
        return 0;
    }
    std::string text;
    // Built byte by byte, since the 384 characters would not fit the buffer of a single format
    // call.
    for (int i = 0; i < 128; ++i) text += format("%02x ", data[i]);
    target["Inquiry Data"] = String(text, json::kTextWrapped);
    return 0;
}

std::string title(uint8_t c, const _VX_PD_INFO& r, const char* prefix, const char* suffix) {
    // Without an enclosure the /e part is dropped: "Drive /c0/s3" instead of "Drive /c0/e252/s3".
    // The results serve as keys, so they must stay distinct within an object; the suffix takes
    // care of that.
    if (r.enclDeviceId == 0xFFFF) return format("%s/c%d/s%d%s", prefix, c, r.slotNumber, suffix);
    return format("%s/c%d/e%d/s%d%s", prefix, c, r.enclDeviceId, r.slotNumber, suffix);
}

int32_t tapeReport(PdDataMfi& pd, const _VX_PD_INFO& r, uint8_t c, json::Object& out) {
    json::Object tape;
    tape["Device Id"] = Integer(r.deviceId);
    tape["Slot No"] = Integer(r.slotNumber);
    tape["SCSI Device Type"] = String("Tape");
    tape["SAS address"] = String(format("0x%llx", static_cast<unsigned long long>(r.sasAddr[0])));
    tape["Interface Type"] = String(lookup(kInterfaces, r.deviceInterfaceType, "Unknown"));
    // Limited to codes 1 to 4, so the PCIe rates of the table show as "Unknown" for a tape drive.
    tape["Link Speed"] = String(r.linkSpeed >= 1 && r.linkSpeed <= 4 ? speedText(r.linkSpeed) : "Unknown");
    tape["Manufacturer Id"] = String(characters(r.inquiry + 8, 8));
    tape["Model Number"] = String(characters(r.inquiry + 16, 16));
    char serial[256] = {};
    pd.getVPDPage80SNo(serial);
    std::string sn = serial;
    // Page 0x80 may be padded with blanks, hence the trim. If the page gave nothing, the record's
    // INQUIRY field is used.
    sn = sn.empty() ? characters(r.inquiry + 36, 20) : trimSpaces(sn);
    tape["SN"] = String(sn);
    tape["Firmware Revision"] = String(characters(r.inquiry + 32, 4));
    tape["State"] = String(r.fwState == 0 ? "UGood" : r.fwState == 1 ? "UBad" : "-");
    inquiryRow(pd, r, tape);
    out[title(c, r, "Tape Drive ", "")] = tape;
    return 0;
}

// `out` is written only after all sections have succeeded, so an error leaves it unchanged. The
// sections are gathered in `detail` first, and the drive table and its legend still go in before
// it.
int32_t pdInfoDetail(PdDataMfi& pd, json::Object& out) {
    _VX_PD_INFO r;
    int32_t status = pd.getPDInfo(reinterpret_cast<uint8_t*>(&r));
    if (status != 0) return status;
    debugLog(3, "Drive deviceID=%d (PdDataMfi::PdInfoDetail) ", r.deviceId);
    uint8_t c = controllerIndex(pd);
    if (r.scsiDevType == 1) return tapeReport(pd, r, c, out);
    Adapter* adapter = adapterOf(pd);
    if (adapter == nullptr) return -1;
    json::Object detail, state, attributes, policies;
    stateSection(pd, r, adapter, state);
    detail[title(c, r, "Drive ", " State")] = state;
    const uint8_t* entry = enclosureEntry(pd, r);
    status = attributesSection(pd, r, adapter, entry, attributes);
    if (status != 0) return status;
    detail[title(c, r, "Drive ", " Device attributes")] = attributes;
    // The adapter fetched above must not be used from here on: look-ups in this section and in
    // pdInfo can replace it.
    status = policiesSection(pd, r, entry, policies);
    if (status != 0) return status;
    detail[title(c, r, "Drive ", " Policies/Settings")] = policies;
    inquiryRow(pd, r, detail);
    json::Object block;
    // The status is ignored because the row is filled even if the SATA model could not be read.
    pdInfo(pd, block);
    json::Array table;
    table.append(block);
    out[title(c, r, "Drive ", "")] = table;
    out.insert(json::Object::Member(json::kLegacyMessage, String(pdLegend())));
    out[title(c, r, "Drive ", " - Detailed Information")] = detail;
    return 0;
}

// ---- drive failure record block ----

json::Integer hexNumber(uint32_t v) { return json::Integer(static_cast<long>(v), json::kIntHex); }

// Hexadecimal without leading zeros: 0x10, 0x00, 0x02, 0x0A gives "10.0.2.a".
std::string versionText(const uint8_t* b) { return format("%x.%x.%x.%x", b[0], b[1], b[2], b[3]); }

// Record fields have a fixed width and may lack a terminator, so the width must be given; a
// leading zero byte marks an empty field.
std::string fieldText(const uint8_t* b, size_t width) { return b[0] == 0 ? "N/A" : characters(b, width); }

// Low byte first: 0x34, 0x12 gives 0x1234.
uint32_t le16(const uint8_t* b) { return b[0] | (b[1] << 8); }

int32_t smartCarrierBlock(PdDataMfi& pd, json::Object& out) {
    // Works on the record already loaded into the object, so getVxPdSmartCarrierInfo has to
    // succeed first. The fields are read at fixed offsets, the last at byte 234.
    const uint8_t* r = pd.cachedSmartCarrier();
    if (r == nullptr) return -1;
    json::Object basic, ctrl, encl, target;
    basic["Record Version"] = hexNumber(r[0]);
    basic["Smart Carrier FW version"] = hexNumber(r[1]);
    ctrl["Ctrl Type"] = hexNumber(r[2]);
    // The three events are single bits of one byte: 0x05 means failure and install, but no
    // predictive failure.
    ctrl["Drive Failure"] = hexNumber(r[3] & 1);
    ctrl["Drive Predictive Failure"] = hexNumber((r[3] >> 1) & 1);
    ctrl["Drive Install"] = hexNumber((r[3] >> 2) & 1);
    ctrl["Controller Firmware Version"] = String(versionText(r + 10));
    ctrl["NVDATA Version"] = String(versionText(r + 14));
    ctrl["PCI Revision ID"] = hexNumber(le16(r + 4));
    ctrl["PCI Subsystem ID"] = hexNumber(le16(r + 6));
    ctrl["PCI Subsystem Vendor ID"] = hexNumber(le16(r + 8));
    ctrl["Board Name"] = String(fieldText(r + 18, 16));
    ctrl["Board Assembly"] = String(fieldText(r + 34, 16));
    ctrl["Board Trace Number"] = String(fieldText(r + 50, 16));
    std::string sas;
    // The eight bytes are printed in the order they are stored, two digits each, giving 16 digits
    // without a prefix.
    for (int i = 0; i < 8; ++i) sas += format("%02X", r[66 + i]);
    ctrl["SASAddress"] = String(sas);
    ctrl["Drive Failure Reason Code"] = hexNumber(r[74]);
    ctrl["Device Discovery Status"] = hexNumber(r[75]);
    encl["Enclosure Info Type"] = hexNumber(r[121]);
    encl["BackPlane ID"] = hexNumber(le16(r + 122));
    target["Target Info Type"] = hexNumber(r[153]);
    target["Device Model Number"] = String(fieldText(r + 154, 12));
    target["Device Firmware Revision"] = String(fieldText(r + 166, 4));
    target["Device Serial Number"] = String(fieldText(r + 170, 36));
    target["Controller Port Number"] = String(fieldText(r + 206, 2));
    target["Box Number"] = hexNumber(r[208]);
    target["Bay Number"] = hexNumber(r[209]);
    target["Device Power On Minutes"] = String(r[221] == 0 ? "0x0" : characters(r + 221, 4));
    target["Time of Device Failure"] = String(format("%d:%d:%d:%d:%d", r[225], r[226], r[227], r[228], r[229]));
    target["Smart Trip ASCQ"] = hexNumber(r[231]);
    // The rows do not follow the record here: sense key, ASC and ASCQ lie at 232, 233 and 234.
    target["Check Condition ASC"] = hexNumber(r[233]);
    target["Check Condition SenseKey"] = hexNumber(r[232]);
    target["Check Condition ASCQ"] = hexNumber(r[234]);
    out["Smart Carrier Basic Info:"] = basic;
    out["Controller Info:"] = ctrl;
    out["Enclosure Info:"] = encl;
    out["Target Info:"] = target;
    return 0;
}

}  // namespace

// The public reports only pass the object on; the work is done in local functions that reach the
// drive through its public methods.
int32_t PdDataMfi::PdInfo(json::Object& out) { return pdInfo(*this, out); }
int32_t PdDataMfi::PdInfoRow(json::Object& out) { return pdInfoRow(*this, out); }
int32_t PdDataMfi::PdInfoDetail(json::Object& out) { return pdInfoDetail(*this, out); }

int32_t PdDataMfi::PdSmartCarrierInfo(json::Object& out) {
    // The block reads the record afresh on every call.
    smartCarrier.reset();
    // Has to come between the reset and the formatting, which only reads the stored record. On
    // failure `out` is not touched.
    int32_t status = getVxPdSmartCarrierInfo();
    if (status != 0) return status;
    return smartCarrierBlock(*this, out);
}

std::string PdDataMfi::getPdLegend() { return pdLegend(); }
std::string PdDataMfi::getJbodLegend() { return jbodLegend(); }
