// Texts and rows shared by the battery commands: property and failure rows, firmware time
// stamps, learn dates, model names and the detail-area views of the status record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "document/json/Json.h"
#include "firmware/Battery.h"

namespace bbu {

// {"Property", "Value"} with a text or an integer value.
json::Object propRow(const std::string& label, const std::string& value);
json::Object propRow(const std::string& label, long value);
// {"Ctrl", "Status": "Failed", "Property", "ErrMsg" ("-" when empty), "ErrCd"}.
json::Object failureRow(uint8_t ctrl, int status, const std::string& label, const std::string& message);

// A firmware time stamp as "YYYY/MM/DD  hh:mm:ss" (year 9999 for a stamp kept in its low 24
// bits), "None" for 0. Writes at most size bytes including the NUL; size of 21 holds every stamp.
void formatFwTimestamp(uint32_t stamp, char* text, size_t size);
std::string formatFwTimestamp(uint32_t stamp);
// "%s, %s %d, %d at %.2d:%.2d:%.2d" (weekday, month, day, year, time) of a firmware time shown
// as local time.
std::string learnDateText(uint32_t fwTime);

// The last successful learn: "" for none recorded (0), "Unknown" (1), "Completed, time unknown"
// (-1), else "Completed, " and its learn date.
std::string lastLearnText(int32_t last);

// The model name of type codes 0-5 (null above).
const char* modelName(uint8_t type);
// The name for the "Type" and "Model" texts: the table for types 0-4 and 5 with sub-type 0,
// else the design record's device name.
bool modelNameFromTable(const VX_BBU_STATUS& status);

// Views of the status record's detail area.
uint16_t detailWord(const VX_BBU_STATUS& status, size_t offset);
uint8_t detailByte(const VX_BBU_STATUS& status, size_t offset);

// Texts of one mode entry.
const char* retentionWord(uint8_t hours);  // "12+", "24+", "48+"
const char* serviceLifeWord(uint8_t life);
const char* learnCycleWord(uint8_t flags);

// The "Battery backup charge time" / "RetentionTime" text.
std::string retentionText(uint8_t hours, uint32_t oemId);

}  // namespace bbu
