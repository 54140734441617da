// Erase patterns of the drive erase command.
#include "commands/drive/DriveOpTexts.h"

#include <string>

#include "command/KeyValue.h"

namespace drivecp {

const char* const kPatternRefusal = "Erase pattern exceeds 8 bits.";

bool readErasePattern(const KeyValue* option, uint8_t* pattern) {
    *pattern = 0;
    if (option == nullptr) return true;
    const std::string text = option->getValue();
    if (text.empty() || text.size() > 8) return false;
    uint8_t value = 0;
    for (char ch : text) {
        if (ch != '0' && ch != '1') return false;
        value = static_cast<uint8_t>(value * 2 + (ch - '0'));
    }
    *pattern = value;
    return true;
}

}  // namespace drivecp
