// The first block of the controller summary of a RAID-family controller: names, addresses,
// clocks, versions, driver and personality, then the bus rows.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "access/Controller.h"
#include "firmware/CtrlInfo.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"
#include "mfi/CtrlSectionText.h"
#include "mfi/CtrlSections.h"

using namespace ctrlsections;

namespace {

// The personalities of byte 0, lowest bit first; OEM 2 calls JBOD mode eHBA.
std::string personalityText(uint8_t bits, uint32_t oem) {
    // Bits add up in this order: 0x05 gives "RAID-Mode SDS-Mode ". The blank after each word
    // separates it from the next; the eHBA word comes last and carries none.
    std::string text;
    if (bits & 0x01) text += "RAID-Mode ";
    if (bits & 0x02) text += "HBA-Mode ";
    if (bits & 0x04) text += "SDS-Mode ";
    if (bits & 0x08) text += oem == 2 ? "eHBA-Mode" : "JBOD-Mode ";
    return text;
}

}  // namespace

int32_t AdapterDataMfi::getBasicCtrlInfo(json::Object& section) {
    debugLog(3, "Entering AdapterDataMfi::getBasicCtrlInfo");
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    // The reference is taken only after getCtlrInfo succeeded, as the record must be loaded first.
    const VX_CTRL_INFO& info = *ctrlInfoRecord();
    bool dualImage = ctrlInfoBitSet(2045, 0x08);
    VX_MFC_MFG mfg;
    status = readMfcMfg(&mfg);
    if (status != 0) return status;
    // Loaded here for the SAS address read through mfcRecord below.
    status = getMFCdata();
    if (status != 0) return status;
    time_t now = time(nullptr);
    struct tm host;
    localtime_r(&now, &host);
    // Preset to 0 because the status of getOem is not checked: a failed read leaves the wording
    // for other OEMs.
    uint32_t oem = 0;
    getOem(&oem);

    setText(section, "Product Name", boundedText(info.productName, sizeof(info.productName)));
    status = addSerialAndSlot(*this, mfg, section);
    if (status != 0) return status;
    uint64_t sas = mfcRecord()->sasAddress;
    char text[100];
    snprintf(text, sizeof(text), " %llx", static_cast<unsigned long long>(sas));
    setText(section, "SAS Address", sas == 0 ? "N/A" : text);
    uint8_t pci[Controller::kPciInfoSize] = {};
    setText(section, "PCI Address", (readPciInfo(pci) & 0xFF) == 0 ? pciAddressText(pci) : "NA");
    // The C library counts months from 0 and years from 1900, hence the two additions.
    snprintf(text, sizeof(text), "%02d/%02d/%02d %02d:%02d:%02d", host.tm_mon + 1, host.tm_mday, host.tm_year + 1900,
             host.tm_hour, host.tm_min, host.tm_sec);
    setText(section, "System Time", text);
    setText(section, "Mfg. Date", packedDateText(mfg.mfgDate));
    uint8_t clock[8];
    // An unreadable controller clock only drops its row; the rest of the section is still written.
    if (getCtrlTime(clock) == 0) {
        // The year is stored low byte first: 0xE8, 0x07 gives 0x07E8, which is 2024.
        uint16_t year = static_cast<uint16_t>(clock[0] | (clock[1] << 8));
        snprintf(text, sizeof(text), "%02d/%02d/%02d %02d:%02d:%02d", clock[2], clock[3], year, clock[4], clock[5],
                 clock[6]);
        setText(section, "Controller Time", text);
    }
    // With the dual-image bit set, the package, firmware and BIOS version rows are all left out.
    if (!dualImage) {
        setText(section, "FW Package Build", boundedText(info.packageVersion, sizeof(info.packageVersion)));
        int32_t count = static_cast<int32_t>(info.imageComponentCount);
        // Two bounds apply, the firmware's count and the room of the array, so an oversized count
        // cannot lead past the last component.
        for (int32_t i = 0; i < count && i < static_cast<int32_t>(kMaxImageComponents); ++i) {
            const VX_IMAGE_COMPONENT& e = info.imageComponent[i];
            std::string version = boundedText(e.version, sizeof(e.version));
            // Only the first letters are compared, so a longer name that starts with APP counts as
            // well.
            if (std::strncmp(e.name, "APP", 3) == 0)
                setText(section, "FW Version", version);
            else if (std::strncmp(e.name, "BIOS", 4) == 0)
                setText(section, "BIOS Version", version);
        }
    }
    status = addDriverRows(*this, section);
    if (status != 0) return status;
    uint8_t personality[24] = {};
    if (ctrlInfoBitSet(2024, 0x03) && getPersonality(personality) == 0)
        setText(section, "Current Personality", personalityText(personality[0], oem));
    // The bus rows come last and their status becomes the result, although the rows above are
    // already in the section.
    status = getShowBus(section);
    debugLog(3, "Exiting AdapterDataMfi::getBasicCtrlInfo");
    return status;
}
