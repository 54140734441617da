// The words of the controller overview row, as tables.
#include "commands/system/OverviewWords.h"

namespace overview {

namespace {

struct Word {
    int32_t code;
    const char* text;
};

// Battery states without the OEM wording.
const Word kBatteryWords[] = {{1, "Opt"}, {0, "Msng"}, {2, "Fld"},   {3, "Dgd"},    {5, "Dgd"},
                              {6, "Dgd"}, {7, "Dgd"},  {4, "NdAtn"}, {255, "Unkwn"}};

// Status-word bits under the OEM wording, first match wins.
const struct {
    uint32_t bits;
    const char* text;
} kOemBatteryBits[] = {{1u << 0, "Msng"}, {1u << 3, "Chrg"}, {(1u << 9) | (1u << 10), "Fld"}, {1u << 19, "MsngCbl"}};

// Indexed by the three answers as bits 2, 1 and 0.
const char* const kDimmerSwitchWords[8] = {"-", "3", "2", "2&3", "1", "1&3", "1&2", "All"};

const Word kHealthWords[] = {{2, "Safe"}, {1, "NdAtn"}, {15, "Fld"}, {3, "CertProv"}};

}  // namespace

const char* batteryWord(uint8_t state) {
    for (const Word& w : kBatteryWords)
        if (w.code == state) return w.text;
    return nullptr;
}

const char* oemBatteryWord(bool readOk, uint32_t fwStatus) {
    if (!readOk) return "Msng";
    for (const auto& b : kOemBatteryBits)
        if (fwStatus & b.bits) return b.text;
    return "Opt";
}

const char* dimmerSwitchWord(bool unconfiguredSpinDown, bool hotSpareSpinDown, bool vdPowerSaving) {
    return kDimmerSwitchWords[(unconfiguredSpinDown ? 4 : 0) | (hotSpareSpinDown ? 2 : 0) | (vdPowerSaving ? 1 : 0)];
}

const char* healthWord(int32_t status) {
    for (const Word& w : kHealthWords)
        if (w.code == status) return w.text;
    return "Opt";
}

}  // namespace overview
