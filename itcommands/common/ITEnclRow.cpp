// The enclosure table row of IT-family adapters.
#include "itcommands/common/ITEnclRow.h"

#include <cstring>
#include <string>

// Builds one enclosure's table row: state and counts come straight from the list entry, while the
// two texts need a second query for the enclosure's own device. When that query fails the row is
// still complete, with "-" in both places.
void buildEnclosureTableRow(uint8_t type, uint32_t ctrlId, const EnclListEntry& entry, json::Object& row) {
    row["EID"] = json::Integer(entry.enclDeviceId);
    row["State"] = json::String(entry.fault != 0 ? "Fault" : "OK");
    row["Slots"] = json::Integer(entry.slotCount);
    row["PD"] = json::Integer(entry.driveCount);
    row["PS"] = json::Integer(entry.psCount);
    row["Fans"] = json::Integer(entry.fanCount);
    row["TSs"] = json::Integer(entry.tempSensorCount);
    row["Alms"] = json::Integer(entry.alarmCount);
    row["SIM"] = json::Integer(entry.SIMCount);
    uint8_t info[ITUtils::kPdInfoSize] = {0};
    if (ITUtils::getPdInfo(type, ctrlId, entry.enclDeviceId, info, 1) != 0) {
        row["ProdID"] = json::String("-");
        row["VendorSpecific"] = json::String("-");
        return;
    }
    uint8_t text[90] = {0};
    ITUtils::GetInquiryData(info, text);
    row["ProdID"] = json::String(inquiryText(text, 20));
    row["VendorSpecific"] = json::String(inquiryText(text, 60));
}

std::string inquiryText(const uint8_t* text90, uint32_t offset) {
    const char* p = reinterpret_cast<const char*>(text90 + offset);
    // Stops at a NUL, after 20 characters or at the record's end, so offset 80 could give at most
    // 10.
    size_t n = 0;
    while (n < 20 && offset + n < 90 && p[n] != '\0') ++n;
    return std::string(p, n);
}
