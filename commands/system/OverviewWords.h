// The words of the controller overview row: battery state, power saving and health.
#pragma once

#include <cstdint>

namespace overview {

// "BBU" of a fitted battery by its state code; null for a state without a word (no member).
const char* batteryWord(uint8_t state);
// "BBU" under the OEM wording, from the battery status word (readOk false: it could not be read).
const char* oemBatteryWord(bool readOk, uint32_t fwStatus);
// "DS": unconfigured drives spin down, hot spares may spin down, VDs support power saving.
const char* dimmerSwitchWord(bool unconfiguredSpinDown, bool hotSpareSpinDown, bool vdPowerSaving);
// "Hlth" of the controller's status byte.
const char* healthWord(int32_t status);

}  // namespace overview
