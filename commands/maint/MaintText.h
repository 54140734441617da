// Texts and rows the maintenance processors share.
#pragma once

#include <cstdint>
#include <string>

#include "base/ArrayList.h"
#include "document/json/Json.h"

namespace maint {

// The firmware status text of code (1 to 254), in the controller's terminology; empty otherwise.
std::string fwErrorText(int code);

// A result row: "Ctrl", "Method", "Result" (the text); with a non-zero status "Result" is "-"
// and "ErrMsg" (the text) and "ErrCd" follow.
void methodResultRow(uint8_t ctrlIndex, int status, const std::string& method, const std::string& text,
                     json::Object& row);

}  // namespace maint
