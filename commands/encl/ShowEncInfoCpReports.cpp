// The enclosure status report (sections per element kind from a filled status record) and the
// properties block of show all.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/encl/ShowEncInfoCp.h"
#include "document/OemTerminology.h"
#include "firmware/PdInfo.h"
#include "log/DebugLog.h"
#include "model/Adapter.h"
#include "model/PhysicalDevice.h"
#include "model/RaidManager.h"

namespace {

namespace s = encl_status;

// Turns raw firmware data into the JSON of the status and properties views. PrintEnclStatus and
// PrintEnclStatusEx read element counts from a status record, find the elements of a kind by
// adding up the counts stored before it, and build one row per element; elementAt bounds the reads
// and PrintEnclEleStatus adds the status word. getEnclObjData works apart from them: it joins the
// enclosure's table entry, its drive record and several adapter queries, and fills the caller's
// block at the very end, so a failure on the way leaves the block as it was.
uint32_t rd32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// A view into the record, not a copy: raw is valid only as long as the record buffer. The status
// is the 32-bit word at bytes 4 to 7, and the bytes before it hold the details of the kind.
struct Element {
    const uint8_t* raw;
    uint32_t status;
};

Element elementAt(const uint8_t* record, size_t elementsAt, size_t index) {
    // Elements lie within the 2048-byte record; an index beyond it reads as an empty element.
    static const uint8_t none[8] = {};
    // Counts come from the firmware, so the end of the element is tested and not just its start.
    // An element beyond the record points to static zero bytes, which callers can still index; it
    // shows as "Unsupported", and as -20 if it is a temperature sensor.
    size_t at = elementsAt + index * s::kElementSize;
    if (at + s::kElementSize > s::kBufferSize) return {none, 0};
    return {record + at, rd32(record + at + 4)};
}

// One table row: the word applies when the masked bit of that element byte is set.
struct Bit {
    uint8_t byte;
    uint8_t mask;
    const char* word;
};

// The word of the last set bit, in table order; null when none is set.
template <size_t N>
const char* lastSet(const uint8_t* raw, const Bit (&bits)[N]) {
    const char* word = nullptr;
    for (const Bit& b : bits)
        if (raw[b.byte] & b.mask) word = b.word;
    return word;
}

// Later rows win, so the order is a ranking. Byte 3 with 0x03 gives "AC Failed", not "DC Failed";
// if byte 2 also has 0x08, the result is "DC Over Voltage".
const Bit kPowerSupplyBits[] = {{3, 0x01, "DC Failed"},       {3, 0x02, "AC Failed"},
                                {3, 0x10, "Device is Off"},   {3, 0x08, "Over Temperature Failed"},
                                {2, 0x02, "DC Over Current"}, {2, 0x04, "DC Under Voltage"},
                                {2, 0x08, "DC Over Voltage"}};
// The muted bit stands first, so a sound bit replaces it: 0x42 in byte 3 gives "Critical Sound if
// Alarm Not Muted", and 0x40 alone gives "Alarm Muted".
const Bit kAlarmBits[] = {{3, 0x40, "Alarm Muted"},
                          {3, 0x02, "Critical Sound if Alarm Not Muted"},
                          {3, 0x04, "Non Critical Sound if Alarm Not Muted"}};
const Bit kVoltageBits[] = {
    {1, 0x02, "Crit Over"}, {1, 0x01, "Crit Under"}, {1, 0x08, "Warn Over"}, {1, 0x04, "Warn Under"}};

const char* fanSpeed(const uint8_t* raw) {
    // Only the low three bits are the speed code, so 0x24 gives 4, "Medium Speed". The codes 0, 2,
    // 3, 5 and 6 have no word, and the callers then leave the speed out of the row.
    switch (raw[3] & 0x07) {
        case 1:
            return "Low Speed";
        case 4:
            return "Medium Speed";
        case 7:
            return "High Speed";
        default:
            return nullptr;
    }
}

// Readings can be negative: written as signed 64-bit numbers (a plain integer member shows 255 for them).
json::UInt64 reading(int value) {
    // A value of -5 is passed as 0xFFFFFFFFFFFFFFFB, its 64-bit two's complement form, and the
    // flag asks for it to be written as an integer.
    return json::UInt64(static_cast<unsigned long long>(static_cast<long long>(value)), json::kUInt64Integer);
}

// The byte carries an offset of 20 so that it can express values below zero: 45 means 25 degrees
// and 15 means -5.
json::UInt64 temperature(const uint8_t* raw) { return reading(static_cast<int>(raw[2]) - 20); }

// For fixed-width fields: the result has exactly n characters, with a space for each byte that
// cannot be printed, zero bytes included.
std::string printable(const uint8_t* bytes, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += std::isprint(bytes[i]) ? static_cast<char>(bytes[i]) : ' ';
    return text;
}

std::string hex64(uint64_t v) {
    char text[24];
    snprintf(text, sizeof(text), "0x%016llX", static_cast<unsigned long long>(v));
    return text;
}

// The subtype matters only within types 2 and 4. Subtypes 8 and 9 are named as a backplane under
// type 2 alone.
const char* typeWord(const EnclEntry& e) {
    switch (e.type) {
        case 1:
            return "SAFTE";
        case 2:
            return (e.subtype == 8 || e.subtype == 9) ? "Direct UBM Basic Backplane" : "SES";
        case 3:
            return "SGPIO";
        case 4:
            return e.subtype == 1 ? "Smart Carrier" : (e.subtype == 4 ? "Spade" : "Unknown");
        default:
            return "Unknown";
    }
}

}  // namespace

// Codes 0 to 8 index the table; the test against 9 must follow its length. The code is unsigned,
// so a negative value from the firmware becomes a large number and gets the invalid text too.
int ShowEncInfoCp::PrintEnclEleStatus(uint32_t statusCode, json::Object& row) {
    static const char* const words[] = {"Unsupported", "OK",      "Critical",      "Non Critical",     "Unrecoverable",
                                        "Missing",     "Unknown", "Not Available", "No access allowed"};
    row["Status"] = json::String(statusCode < 9 ? words[statusCode] : "INVALID STATUS VALUE");
    return 0;
}

// The elements of all kinds lie in one run: slots, power supplies, fans, temperature sensors,
// alarms, SIMs. With 24 slots, 2 power supplies and 4 fans, fan 0 is element 26 and temperature
// sensor 0 is element 30.
int ShowEncInfoCp::PrintEnclStatus(const uint8_t* record, json::Object& report) {
    const uint32_t slots = rd32(record + s::kSlots), ps = rd32(record + s::kPowerSupplies),
                   fans = rd32(record + s::kFans), temps = rd32(record + s::kTempSensors),
                   alarms = rd32(record + s::kAlarms), sims = rd32(record + s::kSims);
    struct Kind {
        const char* section;
        const char* index;
        uint32_t count;
        // Position of the kind's element 0 in the common run, which is the sum of the counts of
        // the kinds before it.
        uint32_t first;
    } kinds[] = {{"Slot Info", "Slot", slots, 0},
                 {"Power Supply Info", "Power Supply", ps, slots},
                 {"Fan Info", "Fan", fans, slots + ps},
                 {"Temperature Sensor Info", "Temperature Sensor", temps, slots + ps + fans},
                 {"Alarm Info", "Alarm", alarms, slots + ps + fans + temps},
                 {"SIM Info", "SIM Module", sims, slots + ps + fans + temps + alarms}};
    // The branches below know a kind by its position k in the table, so a new or moved row means
    // changing those numbers as well.
    for (size_t k = 0; k < sizeof(kinds) / sizeof(kinds[0]); ++k) {
        const Kind& kind = kinds[k];
        // A kind without elements gets no section. The caller relies on this, as it takes an empty
        // report for a failure.
        if (kind.count == 0) continue;
        json::Array rows;
        for (uint32_t i = 0; i < kind.count; ++i) {
            Element e = elementAt(record, s::kElements, kind.first + i);
            json::Object row;
            row[kind.index] = json::Integer(i);
            if (k == 1) {
                const char* state = lastSet(e.raw, kPowerSupplyBits);
                // A power supply without a failure bit is given the state "OK" here, whereas the
                // extended report leaves the state out.
                row["State"] = json::String(state != nullptr ? state : "OK");
            } else if (k == 2) {
                if (const char* speed = fanSpeed(e.raw)) row["Fan Speed"] = json::String(speed);
            } else if (k == 3) {
                row["Temperature"] = temperature(e.raw);
            }
            PrintEnclEleStatus(e.status, row);
            if (k == 4) {
                if (const char* state = lastSet(e.raw, kAlarmBits)) row["State"] = json::String(state);
            } else if (k == 5 && (e.raw[2] & 0x01)) {
                row["Report Set"] = json::String("Yes");
            }
            rows.append(row);
        }
        report[kind.section] = rows;
    }
    return 0;
}

// Counts are held in a table by element type, with type 1 at index 0, and the elements follow in
// ascending type order. The report lists the kinds in an order of its own, so positions are worked
// out from the type and not from the place in the list.
int ShowEncInfoCp::PrintEnclStatusEx(const uint8_t* record, json::Object& report) {
    const uint8_t* counts = record + s::kExCounts;
    // Adds up the counts of all lower types, including those that have no section here. With
    // counts 24, 2 and 4 for types 1, 2 and 3, type 3 starts at 26 and type 4 at 30.
    auto first = [&](uint8_t type) {
        uint32_t n = 0;
        for (uint8_t t = 1; t < type; ++t) n += counts[t - 1];
        return n;
    };
    const struct {
        const char* section;
        const char* index;
        uint8_t type;
    } kinds[] = {{"Voltage Sensor Info", "Voltage Sensor", 0x12},
                 {"Power Supply Info", "Power Supply", 0x02},
                 {"Fan Info", "Fan", 0x03},
                 {"Temperature Sensor Info", "Temperature Sensor", 0x04},
                 {"Chassis Info", "Chassis", 0x0E},
                 {"Door Lock Info", "Door Lock", 0x05},
                 {"Alarm Info", "Alarm ", 0x06},
                 {"SES Ctrl Elec Info", "SES Ctrl Elec", 0x07},
                 {"SCC Ctrl Elec Info", "SCC Ctrl Elec", 0x08}};
    for (const auto& kind : kinds) {
        const uint32_t count = counts[kind.type - 1];
        if (count == 0) continue;
        json::Array rows;
        for (uint32_t i = 0; i < count; ++i) {
            Element e = elementAt(record, s::kExElements, first(kind.type) + i);
            json::Object row;
            row[kind.index] = json::Integer(i);
            if (kind.type == 0x12) {
                if (const char* state = lastSet(e.raw, kVoltageBits)) row["State"] = json::String(state);
            } else if (kind.type == 0x02) {
                if (const char* state = lastSet(e.raw, kPowerSupplyBits)) row["State"] = json::String(state);
            } else if (kind.type == 0x03) {
                if (const char* speed = fanSpeed(e.raw)) row["Fan Speed"] = json::String(speed);
            } else if (kind.type == 0x04) {
                row["Temperature"] = temperature(e.raw);
            }
            PrintEnclEleStatus(e.status, row);
            if (kind.type == 0x12) {
                // Bytes 2 and 3 form a signed 16-bit number, high byte first, in steps of 10 mV.
                // 0x01F4 is 500 and gives 5000 mV; 0xFB50 is -1200 and gives -12000 mV. The cast
                // to int16_t is what makes the second one negative.
                const int millivolts = static_cast<int16_t>((e.raw[2] << 8) | e.raw[3]) * 10;
                // The two keys differ by a space, so a consumer that looks for voltages has to
                // know both.
                row[millivolts >= 0 ? "Voltage(in mV)" : "Voltage (in mV)"] = reading(millivolts);
            }
            rows.append(row);
        }
        report[kind.section] = rows;
    }
    return 0;
}

// Collects everything into local objects first. Most steps that cannot be done without return
// early, while optional queries fall back to texts such as "Unavailable" or "N/A".
int ShowEncInfoCp::getEnclObjData(const uint8_t* raw, json::Object& block, RaidManager* rm, CpController* controller) {
    debugLog(3, "Entering ShowEncInfoCp::getEnclObjData");
    const EnclEntry e = EnclEntry::from(raw);
    const uint8_t ctrl = getCurrentCtrlId();
    Adapter* adapter = nullptr;
    PhysicalDevice* pd = nullptr;
    uint16_t partner = 0xFFFF;
    // The code below uses adapter and pd without testing them, so it depends on a result of 0
    // meaning that both are set.
    int found = enclosureDevice(e.deviceId, rm, "Failed to get Physical Drive Information", &adapter, &pd, &partner);
    if (found != 0) return found;
    _VX_PD_INFO record;
    if (enclosureRecord(e.deviceId, rm, &record) != 0) return -2;
    const uint8_t* r = reinterpret_cast<const uint8_t*>(&record);
    uint8_t enumSupported = 0;
    if (adapter->isEnclEnumSupported(&enumSupported) != 0)
        return handleOuput(-1, "Enclosure enumeration is not supported");
    std::string position = "Unavailable", connector = "Unavailable";
    // Without enumeration support, position and connector both keep "Unavailable". That is
    // different from the query itself failing, which ends the command.
    if (enumSupported) {
        position = std::to_string(e.position);
        connector.clear();
        // Tested before the subtype cases: a missing connector gives "N/A" for type 3 or subtypes
        // 5 and 6, and no port name is looked up.
        if ((e.type == 3 || e.subtype == 5 || e.subtype == 6) && e.connector == 0xFF) {
            connector = "N/A";
        } else if (e.subtype == 8 || e.subtype == 9) {
            if (getEnclosurePortName(ctrl, e.deviceId, connector, controller) != 0)
                return handleOuput(-1, "Failed to get enclosure port name.");
        } else {
            getEnclPortText(e.deviceId, e.subtype, partner, connector, rm);
        }
    }
    const bool backplane = e.isKindA() || e.isKindB();
    std::string location;
    uint16_t box = 0;
    if (backplane) {
        location = "INTERNAL";
        // The box number is optional, and 0 is shown when it cannot be read.
        if (pd->getBoxNumber(&box) != 0) box = 0;
        PhysicalDevice* again = rm->getPd(e.deviceId);
        if (again == nullptr) return -1;
        uint8_t where = 0;
        // If the query fails, the location stays "INTERNAL". If it succeeds, a value without a
        // word, such as 1, gives an empty text.
        if (again->getEnclosureConnectorLocation(&where) == 0)
            location = where == 0 ? "UNKNOWN" : where == 2 ? "INTERNAL" : where == 3 ? "EXTERNAL" : "";
    }

    json::Object info;
    info["Device ID"] = json::Integer(e.deviceId);
    // Subtype 2 shows its position as a chassis slot and gets no port, box, location or connector
    // entry, whatever was gathered for them above.
    if (e.subtype == 2) {
        info["Chassis slot ID"] = json::String(position);
    } else {
        info["Position"] = json::String(position);
        if (backplane) {
            info["Port Number"] = json::String(connector);
            info["Box"] = json::Integer(box);
            info["Location"] = json::String(location);
        } else {
            info["Connector Name"] = json::String(connector);
        }
    }
    info["Enclosure Type"] = json::String(typeWord(e));
    info["Status"] = json::String(e.fault != 0 ? "Faulty" : "OK");

    uint8_t programme = 0;
    // All buffers start zeroed, so bytes the call does not write come out as spaces from
    // printable, or end the text where strnlen is used.
    uint8_t serial[PdData::kEnclSerialSize] = {}, vpd[256] = {}, fru[8] = {}, esm[6] = {}, zoning[4] = {};
    int programmeStatus = pd->checkifFERROWEnclosure(&programme, serial, vpd, fru, esm, zoning);
    // The flag counts only if the call itself succeeded; otherwise the data in the buffers is not
    // taken as part numbers.
    if (programme && programmeStatus == 0) {
        info["FRU Part Number"] = json::String(printable(fru, sizeof(fru)));
        info["Enclosure Serial Number"] = json::String(printable(serial, 8));
        info["ESM Serial Number"] = json::String(printable(esm, sizeof(esm)));
        info["Enclosure Zoning Mode"] = json::String(printable(zoning, sizeof(zoning)));
    } else if (backplane) {
        char unit[256] = {};
        pd->getVPDPage80SNo(unit);
        // An empty serial leaves the entry out. The bound of 255 ends the text inside the buffer
        // even if no zero byte was written.
        if (unit[0] != 0) info["Enclosure Serial Number"] = json::String(std::string(unit, strnlen(unit, 255)));
    } else {
        info["FRU Part Number"] = json::String("N/A");
        info["Enclosure Serial Number"] = json::String(
            programmeStatus == 0 ? printable(serial, strnlen(reinterpret_cast<char*>(serial), sizeof(serial))) : "N/A");
        info["Enclosure Zoning Mode"] = json::String("N/A");
    }
    // 0xFFFF means no partner. Both results are wrapped in UnknownElement because the conditional
    // operator needs one common type for a text and a number.
    info["Partner Device ID"] = partner == 0xFFFF ? json::UnknownElement(json::String("Unavailable"))
                                                  : json::UnknownElement(json::Integer(partner));
    uint8_t expander = 0;
    // A failed query counts as no expander, which rules out the device type "Expander" below.
    if (adapter->isExpanderPresent(&expander) != 0) expander = 0;
    debugLog(3, "ShowEncInfoCp::getEnclObjData isExp=%d eID=%d connIdx=%d", expander, e.deviceId, e.connector);
    const char* deviceType = "Enclosure";
    // An expander on the adapter is not enough: this entry must also have no fans, no power
    // supplies and a connector. With one fan it is an "Enclosure"; without a connector it is a
    // "Backplane", or "Enclosure" in OEM terminology.
    if (expander && e.fans == 0 && e.powerSupplies == 0 && e.connector != 0xFF)
        deviceType = "Expander";
    else if (e.connector == 0xFF)
        deviceType = isOemTerminology() ? "Enclosure" : "Backplane";
    info["Device Type"] = json::String(deviceType);
    uint64_t logicalId = 0;
    // Eight bytes from offset 216, most significant first, so the byte at 216 provides the first
    // two hex digits. The offset is tied to the layout of the drive record.
    for (int i = 0; i < 8; ++i) logicalId = (logicalId << 8) | r[216 + i];
    debugLog(4, "ShowEncInfoCp::getEnclObjData EnclLogicalID: 0x%016llX", static_cast<unsigned long long>(logicalId));
    info["EnclLogicalID"] = json::String(hex64(logicalId));

    json::Object inquiry;
    if (backplane) {
        // The name is the INQUIRY data's text up to its first zero byte, within the data.
        const char* name = reinterpret_cast<const char*>(record.inquiry);
        inquiry["Name"] = json::String(std::string(name, strnlen(name, sizeof(record.inquiry))));
    } else {
        char ident[90];
        // The text is read as three fields of 20 bytes at 0, 20 and 40. strnlen stops at the
        // field's end, so a field filled to the last byte does not run into the next one.
        getInquiryData(r, ident);
        inquiry["Vendor Identification"] = json::String(std::string(ident, strnlen(ident, 20)));
        inquiry["Product Identification"] = json::String(std::string(ident + 20, strnlen(ident + 20, 20)));
        inquiry["Product Revision Level"] = json::String(std::string(ident + 40, strnlen(ident + 40, 20)));
    }
    debugLog(4, "ShowEncInfoCp::getEnclObjData Pd pathInfo count:%d", record.pathCount);
    json::Array paths;
    // At most two addresses are shown, whatever count the record claims; a pathCount of 5 still
    // gives two rows.
    for (uint32_t i = 0; i < 2 && i < record.pathCount; ++i) {
        debugLog(4, "ShowEncInfoCp::getEnclObjData Pdinfo pathinfo sasAddr[%d]: 0x%016llX", i,
                 static_cast<unsigned long long>(record.sasAddr[i]));
        json::Object row;
        row["Index"] = json::Integer(i);
        row["SAS address"] = json::String(hex64(record.sasAddr[i]));
        paths.append(row);
    }
    block["Information"] = info;
    block["Inquiry Data"] = inquiry;
    if (!paths.empty()) block["EnclSasAddress"] = paths;
    return 0;
}
