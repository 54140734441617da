// show file=<image>: what a firmware image file holds, read without touching a controller.
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/FlashImage.h"
#include "commands/system/ItImageAnalysis.h"
#include "commands/system/ShowSystemCp.h"
#include "dispatch/CtError.h"
#include "dispatch/DispatchOutput.h"
#include "log/DebugLog.h"

namespace {

// Version texts are shown from a 50-byte buffer.
const size_t kVersionMax = 49;

}  // namespace

// Checks the file in steps, each of which can end with one printed answer: path, reading, headers
// and signature, the signed BIOS case, then IT or RAID layout. The IT path prints what its
// analysis found; the RAID path makes a row per flash header. The result is -1 for a refusal, the
// analysis code for an IT image and 0 for a RAID image.
int ShowSystemCp::ShowFirmwareImage(CpController* controller, CmdObject* cmd) {
    (void)controller;
    debugLog(3, "Entering ShowSystemCp::ShowFirmwareImage");
    json::Object status;
    getHeadline(status);
    // Prints the refusal with the headline already in status and gives -1, so "return fail(...)"
    // both answers and leaves. Calling it without returning would print a second answer later.
    auto fail = [&](const char* text) {
        CtError::getInstance()->fillCommandStatus(-1, text, json::Object(), status);
        printResponse(status, json::Object());
        return -1;
    };
    KeyValueQuery options(cmd != nullptr ? cmd->getKeyValueList() : nullptr);
    const KeyValue* file = options.get(TOKEN_FILEPATH, 0);
    const std::string path = file != nullptr ? file->getValue() : std::string();
    // A missing option and an empty value end up as the same empty path and get the same answer.
    if (path.empty()) return fail("source file name is missing");
    std::vector<uint8_t> image;
    if (const int why = flashimage::readWholeFile(path, &image)) {
        noteFileRefusal(path, why);
        return fail("Reading File failed");
    }
    const uint32_t size = static_cast<uint32_t>(image.size());

    debugLog(3, "ShowSysCp::ShowFirmwareImage - Calling getFlashHeadersInMem...");
    const std::vector<flashimage::HeaderSlot> slots = flashimage::scanHeadersInMem(image.data(), size);
    // A lone BOOT header is a case of its own, and both the signature check and the IT reader are
    // told of it.
    const bool singleBoot = slots.size() == 1 && flashimage::codeIs(slots[0].bytes, "BOOT");
    const int signature = ItImageAnalysis::CheckSignatureFields(image.data(), size, singleBoot);
    debugLog(3, "ShowSystemCp::ShowFirmwareIMage CheckSignatureFields - TotalFlashHeaders:%u retCode:%d",
             static_cast<unsigned>(slots.size()), signature);
    const bool firstIsBios = !slots.empty() && flashimage::codeIs(slots[0].bytes, "BIOS");
    // All three conditions must hold to refuse. Two headers pass even with a bad signature, and so
    // does a single BIOS header; a file with no header passes only if its signature check gives 0.
    if (slots.size() <= 1 && !firstIsBios && signature != 0) return fail("Invalid image");
    // The size test comes first because readU32 needs four bytes. A signed image that starts with
    // a BIOS header is accepted only if it carries a FlashRegion key; the key's value is not used.
    if (size >= 4 && flashimage::readU32(image.data()) == flashimage::kSignedImageWord && firstIsBios) {
        std::string region;
        // Added in 64 bits, so a large offset from the header cannot wrap round to a small
        // position.
        const uint64_t kv = static_cast<uint64_t>(slots[0].position) + flashimage::keyValueOffset(slots[0].bytes);
        if (!flashimage::findKeyValue("FlashRegion", image.data(), size, kv, &region)) {
            debugLog(3, "ShowSystemCp::ShowFirmwareIMage - Exiting as it's a IT Signed BIOS");
            return fail("Invalid image");
        }
    }
    ItImageAnalysis it(image.data(), size);
    // Asked before the test for no headers, because an IT image may have none and still be
    // reported.
    const bool isIt = it.isITFirmware(static_cast<uint32_t>(slots.size()));
    debugLog(3, "ShowSysCp::ShowFirmwareImage - isITImage:%d", isIt ? 1 : 0);
    if (isIt) {
        debugLog(3, "ShowSysCp::ShowFirmwareImage - Calling readITImageContents");
        std::string description;
        json::Object itData;
        int result = 0;
        // Two results come back: code goes into the printed status and the exit status, while
        // result is only logged.
        const int code = it.readITImageContents(singleBoot, &description, &itData, &result);
        debugLog(3, "ShowSysCp::ShowFirmwareImage - readITImageContents retCode:%d", result);
        CtError::getInstance()->fillCommandStatus(code, description, json::Object(), status);
        // Whatever was gathered before a failure is left out, so a failed status comes with empty
        // data.
        printResponse(status, code == 0 ? itData : json::Object());
        // The exit status follows the printed status: a report without NVDATA is still a success.
        return code;
    }
    // From here on the image is not IT, and without a header there is nothing to list.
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
        // Cleared for a header code not named below, whose row then shows the component alone.
        bool hasVersion = true;
        // An SBR gives two rows. The version row must be appended before the same object is
        // rewritten as the "PnP ID" row, which the common code at the end of the loop appends.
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
        // The package version is looked up only when the image has other headers beside the APP
        // one. An image with a lone APP header shows just its row; with more headers, a missing
        // PACKAGE key shows as "NA". If several APP headers occur, the last one's value stands.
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
