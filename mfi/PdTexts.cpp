// Derived drive texts: the WWN walk, connector-name ordering, power-on hours from raw pages.
#include "mfi/PdTexts.h"

#include <cctype>
#include <cstdio>
#include <cstring>

std::string pdWwnText(const _VX_PD_INFO& info) {
    uint8_t page[128];
    std::memcpy(page, info.vpd83, 64);
    std::memcpy(page + 64, info.vpd83Ext, 64);
    std::string text;
    uint8_t type = info.deviceInterfaceType;
    if (type == kPdIfSas || type == kPdIfNvme) {
        size_t end = 4 + static_cast<size_t>(page[3]);
        if (end > sizeof(page)) end = sizeof(page);
        // Each descriptor: 4-byte head, then L designator bytes; one that does not fit ends the walk.
        for (size_t at = 4; at + 4 <= end;) {
            uint8_t designatorType = page[at + 1] & 0x0F;
            size_t length = page[at + 3];
            if (at + 4 + length > end) break;
            const uint8_t* designator = page + at + 4;
            if (type == kPdIfSas && designatorType == 8 && length >= 4) {
                text.assign(reinterpret_cast<const char*>(designator + 4), length - 4);
                size_t nul = text.find('\0');
                if (nul != std::string::npos) text.resize(nul);
            } else if (type == kPdIfNvme && designatorType == 3) {
                text.clear();
                char hex[3];
                for (size_t i = 0; i < length; ++i) {
                    std::snprintf(hex, sizeof(hex), "%X%X", designator[i] >> 4, designator[i] & 0x0F);
                    text += hex;
                }
            }
            at += 4 + length;
        }
    } else if (type == kPdIfSata) {
        char hex[3];
        for (size_t i = 8; i < 16; ++i) {
            std::snprintf(hex, sizeof(hex), "%02X", page[i]);
            text += hex;
        }
    }
    return text;
}

int splitConnectorName(const std::string& name, int32_t* number) {
    size_t i = 0;
    while (i < name.size() && !std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
    if (i == name.size()) {
        *number = -1;
        return 1;
    }
    int64_t value = 0;
    for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && value < 0x7FFFFFFF; ++i)
        value = value * 10 + (name[i] - '0');
    *number = static_cast<int32_t>(value > 0x7FFFFFFF ? 0x7FFFFFFF : value);
    return 0;
}

std::string sortConName(const std::string& first, const std::string& second) {
    int32_t a = -1, b = -1;
    int noA = splitConnectorName(first, &a);
    int noB = splitConnectorName(second, &b);
    bool swap;
    if (noA != 0 || noB != 0) {
        if (first.empty() || second.empty()) return first.empty() ? second : first;
        swap = second < first;
    } else {
        swap = b < a;
    }
    return swap ? second + " & " + first : first + " & " + second;
}

bool sataPowerOnHours(const uint8_t* smart, uint32_t size, uint64_t* hours) {
    bool found = false;
    for (uint32_t i = 0; i < 30; ++i) {
        uint32_t at = 2 + 12 * i;
        if (at + 12 > size) break;
        const uint8_t* e = smart + at;
        if (e[0] != 9) continue;
        uint32_t whole = e[5] | (e[6] << 8) | (e[7] << 16) | (static_cast<uint32_t>(e[8]) << 24);
        uint32_t ms = e[9] | (e[10] << 8) | (e[11] << 16);
        *hours = whole + static_cast<uint32_t>(static_cast<float>(ms) / 3600000.0f);
        found = true;
    }
    return found;
}

int32_t sasPowerOnHours(const uint8_t* log32, uint64_t* hours) {
    if (log32[10] != 0 || log32[11] != 0) {
        *hours = (static_cast<uint32_t>(log32[10]) << 8) | log32[11];
        return 0;
    }
    if (log32[8] == 0x20) {
        *hours = 0;
        return 0;
    }
    return -1;
}

bool pdNandVendor(const std::string& model, std::string* vendor) {
    size_t dash = model.find('-');
    if (dash == std::string::npos) return false;
    if (dash + 1 < model.size()) {
        switch (std::tolower(static_cast<unsigned char>(model[dash + 1]))) {
            case 'g':
                *vendor = "Samsung";
                break;
            case 'i':
                *vendor = "Intel";
                break;
            case 'm':
                *vendor = "Micron";
                break;
            case 's':
                *vendor = "Sandisk";
                break;
            case 't':
                *vendor = "Toshiba";
                break;
            default:
                break;
        }
    }
    return true;
}

std::string trimSpaces(const std::string& text) {
    size_t end = text.size();
    while (end > 1 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    size_t start = 0;
    while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start, end - start);
}
