// show file=<image>: what a firmware image file holds, read without touching a controller.
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/FlashImage.h"
#include "commands/system/ShowSystemCp.h"
#include "dispatch/CtError.h"
#include "log/DebugLog.h"

namespace {

// Version texts are shown from a 50-byte buffer.
const size_t kVersionMax = 49;

// The IT image header words at 4, 8 and 12, current or legacy form; 0 when they match.
int checkSignatureFields(const uint8_t* image, uint32_t size) {
    if (size < 16) return -1;
    const uint32_t w0 = flashimage::readU32(image + 4);
    const uint32_t w1 = flashimage::readU32(image + 8);
    const uint32_t w2 = flashimage::readU32(image + 12);
    if ((w0 & 0xA5155AFFu) <= 1 && w1 == 0xA55AEAA5u && w2 == 0x5AA55AEAu) return 0;
    if (w0 == 0x5AFAA55Au && w1 == 0xA55AFAA5u && w2 == 0x5AA55AFAu) return 0;
    return -1;
}

}  // namespace

int ShowSystemCp::ShowFirmwareImage(CpController* controller, CmdObject* cmd) {
    (void)controller;
    debugLog(3, "Entering ShowSystemCp::ShowFirmwareImage");
    json::Object status;
    getHeadline(status);
    auto fail = [&](const char* text) {
        CtError::getInstance()->fillCommandStatus(-1, text, json::Object(), status);
        printResponse(status, json::Object());
        return -1;
    };
    KeyValueQuery options(cmd != nullptr ? cmd->getKeyValueList() : nullptr);
    const KeyValue* file = options.get(TOKEN_FILEPATH, 0);
    const std::string path = file != nullptr ? file->getValue() : std::string();
    if (path.empty()) return fail("source file name is missing");
    std::vector<uint8_t> image;
    if (flashimage::readWholeFile(path, &image) != flashimage::ReadResult::Ok) return fail("Reading File failed");
    const uint32_t size = static_cast<uint32_t>(image.size());

    debugLog(3, "ShowSysCp::ShowFirmwareImage - Calling getFlashHeadersInMem...");
    const std::vector<flashimage::HeaderSlot> slots = flashimage::scanHeadersInMem(image.data(), size);
    const int signature = checkSignatureFields(image.data(), size);
    debugLog(3, "ShowSystemCp::ShowFirmwareIMage CheckSignatureFields - TotalFlashHeaders:%u retCode:%d",
             static_cast<unsigned>(slots.size()), signature);
    const bool firstIsBios = !slots.empty() && flashimage::codeIs(slots[0].bytes, "BIOS");
    if (slots.size() <= 1 && !firstIsBios && signature != 0) return fail("Invalid image");
    if (size >= 4 && flashimage::readU32(image.data()) == flashimage::kSignedImageWord && firstIsBios) {
        std::string region;
        const uint64_t kv = static_cast<uint64_t>(slots[0].position) + flashimage::keyValueOffset(slots[0].bytes);
        if (!flashimage::findKeyValue("FlashRegion", image.data(), size, kv, &region)) {
            debugLog(3, "ShowSystemCp::ShowFirmwareIMage - Exiting as it's a IT Signed BIOS");
            return fail("Invalid image");
        }
    }
    if (slots.empty()) return fail("Invalid image");

    json::Object data;
    json::Array overview;
    for (const flashimage::HeaderSlot& slot : slots) {
        const uint8_t* hdr = slot.bytes;
        json::Object row;
        std::string version = flashimage::textAt(
            image.data(), size, static_cast<uint64_t>(slot.position) + flashimage::versionOffset(hdr), kVersionMax);
        const std::string name = flashimage::componentName(hdr);
        debugLog(4, "ShowSystemCp::ShowFirmwareImage name=%s ver=%s", name.c_str(), version.c_str());
        row["Component"] = json::String(name);
        bool package = false;
        bool hasVersion = true;
        if (flashimage::codeIs(hdr, "SBR")) {
            row["Version"] = json::String(version);
            overview.append(row);
            row["Component"] = json::String("PnP ID");
            version = flashimage::sbrPnpId(image.data(), size, slot.position);
        } else if (flashimage::codeIs(hdr, "BIOS")) {
            while (!version.empty() && std::isspace(static_cast<unsigned char>(version.back()))) version.pop_back();
        } else if (flashimage::codeIs(hdr, "APP ")) {
            package = true;
        } else if (!flashimage::codeIs(hdr, "CBB") && !flashimage::codeIs(hdr, "HIIM") &&
                   !flashimage::codeIs(hdr, "NVDT") && !flashimage::codeIs(hdr, "CTLR") &&
                   !flashimage::codeIs(hdr, "PCLI") && !flashimage::codeIs(hdr, "BTBL")) {
            hasVersion = false;
        }
        if (hasVersion) row["Version"] = json::String(version);
        if (package && slots.size() != 1) {
            std::string value;
            const uint64_t kv = static_cast<uint64_t>(slot.position) + flashimage::keyValueOffset(hdr);
            json::Object pkg;
            pkg["Version"] =
                json::String(flashimage::findKeyValue("PACKAGE", image.data(), size, kv, &value) ? value : "NA");
            data["Firmware Package Version"] = pkg;
        }
        overview.append(row);
    }
    if (!overview.empty()) data["Image Overview"] = overview;
    CtError::getInstance()->fillCommandStatus(0, "", json::Object(), status);
    printResponse(status, data);
    return 0;
}
