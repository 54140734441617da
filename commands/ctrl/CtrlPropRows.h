// The result rows of the controller property commands: a property row (or its failure form)
// and a step-status row.
#pragma once

#include <cstdint>
#include <string>

#include "document/json/Json.h"

// Clears row, then status 0: {"Ctrl_Prop", "Value"}; otherwise {"Ctrl", "Status": "Failed",
// "Ctrl_Prop", "Value": "-", "ErrMsg": text, "ErrCd": status}.
void addCtrlPropRow(uint8_t ctrl, int32_t status, const std::string& label, const std::string& text, json::Object& row);
// Clears row, then {"Ctrl", "Status", "ErrCd", "ErrMsg"}; the text only for a non-zero status.
void addStatusRow(uint8_t ctrl, int32_t status, const std::string& text, json::Object& row);
// Clears row, then the result of a link-configuration change: {"Ctrl", "Status", "ConnName" (when
// not empty), "LinkCfgId", then "ErrMsg" and "ErrCd" for a non-zero status, else "Description"}.
void addLinkCfgRow(uint8_t ctrl, int32_t status, uint16_t configId, const std::string& connName,
                   const std::string& message, json::Object& row);
