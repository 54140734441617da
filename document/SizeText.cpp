// Capacity texts by terminology.
#include "document/SizeText.h"

#include "document/OemTerminology.h"
#include "document/SizeFormat.h"

std::string sizeTextKb(uint64_t kilobytes) {
    char text[kSizeTextMax] = {};
    if (isOemTerminology())
        formatSizeKiB(kilobytes, text);
    else
        formatSizeKB(kilobytes, text);
    return text;
}
