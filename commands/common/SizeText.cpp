// Capacity texts by terminology.
#include "commands/common/SizeText.h"

#include "dispatch/OemTerminology.h"
#include "output/SizeFormat.h"

// Turns a KB count into text, in KiB-based units under OEM terminology and KB-based units
// otherwise.
std::string sizeTextKb(uint64_t kilobytes) {
    char text[kSizeTextMax] = {};
    if (isOemTerminology())
        formatSizeKiB(kilobytes, text);
    else
        formatSizeKB(kilobytes, text);
    return text;
}
