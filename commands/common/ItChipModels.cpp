// The chip model table of IT-family adapters and the adapter type text built from it.
#include "commands/common/ItChipModels.h"

#include <cstdio>
#include <cstring>

namespace itchip {

const ChipModel kChipModels[] = {
    {0x00E6, "QXS3916", "QXS3908"},   {0x00E7, "QXS3916", "QXS3908"}, {0x00E4, " QXS3816", " QXS3816"},
    {0x00E5, " QXS3816", " QXS3816"}, {0x0097, "QXS3616", "QXS3616"},
};
const size_t kChipModelCount = sizeof(kChipModels) / sizeof(kChipModels[0]);

const char* modelName(uint16_t deviceId, uint8_t phys) {
    for (size_t i = 0; i < kChipModelCount; ++i)
        if (kChipModels[i].deviceId == deviceId)
            return phys == 16 ? kChipModels[i].sixteenPhys : kChipModels[i].otherPhys;
    return "UNKNOWN";
}

std::string adapterType(const uint8_t* ctrlInfo, uint8_t phys) {
    const uint16_t deviceId = static_cast<uint16_t>(ctrlInfo[2] | (ctrlInfo[3] << 8));
    char text[64];
    std::snprintf(text, sizeof(text), " %s(%.2s)", modelName(deviceId, phys),
                  reinterpret_cast<const char*>(ctrlInfo + 10));
    return text;
}

}  // namespace itchip
