// The download command of an IT-family adapter.
#include "itcommands/controller/ITCtFlshCp.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "access/QuarrixItDp.h"
#include "base/UserFile.h"
#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/ITUtils.h"
#include "commands/common/PSOCHandler.h"
#include "dispatch/DispatchOutput.h"
#include "log/DebugLog.h"

namespace {

// Downloads an image file to an adapter. process checks the options, loads the file and reads the
// controller's record; a PSoC request then goes its own way and returns. For other images it picks
// the flash type, and firmware must also pass the signature, checksum and version tests. Only then
// does one packet carry the image and its parameters to the library, so a refusal by these tests
// leaves the flash untouched. flashStatusText words the library's answer.
const uint8_t kFlashCtrlFw = 3;
const uint8_t kResetCtrl = 26;
// An info read with this status does not end the command: the version tests are skipped, so that
// firmware can still be flashed to a controller in that state.
const int kInvalidRecoverable = 0x8135;
// Counts as success in process, although it is not 0.
const int kPowerCycleRequired = 0x8160;
// The largest image an adapter takes in one download.
const long kLargestImage = 16L << 20;
// The one board that takes CPLD images.
const char kCpldBoard[] = "QX 9600-24i";

// These words are compared with values read low byte first, so a file matching this one begins
// with the bytes 42 00 00 EB.
const uint32_t kSignedWord = 0xEB000042;
const uint32_t kPackage0 = 0x5ABC1234, kPackage1 = 0x5ADE5678;

struct StatusText {
    int status;
    const char* text;
};
// Besides giving the texts, the table decides which statuses process returns unchanged, so adding
// a row also changes what the command returns for that status.
const StatusText kFlashStatusTexts[] = {
    {3, "User specified size > whole image size"},
    {14, "Cannot allocate memory"},
    {15, "Flash download already in progress"},
    {16, "Flash operation failed; See event log for details"},
    {17, "Corrupt Image\n"},
    {18, "Firmware Image download not complete"},
    {19, "Firmware OPEN was not done"},
    {20, "Flash not issued"},
    {105, "newly flashed FW does not support OFU and a system reboot is required...."},
    {0x4002, "Controller is busy. Please retry after sometime"},
    {0x800A, "Invalid controller"},
    {0x800F, "The firmware flash image is invalid"},
    {0x8010, "Invalid Flash Image Signature"},
    {0x8011, "Invalid Flash Image Size"},
    {0x8012, "Invalid Flash Image FW Section"},
    {0x8013, "Invalid Flash Image BIOS Section"},
    {0x8014, "Invalid Flash Image Boot Block Section"},
    {0x8044, "Unsupported flash type"},
    {0x8047, "Controller Slot mapping is changed. Firmware download is not allowed."},
    {0x8049, "Flash image PNP details are not matching with controller. Firmware download is not allowed."},
    {0x8109, "Invalid Flash Image Check Sum"},
    {0x810A, "Invalid Flash Image Product Id"},
    {0x810B, "Invalid Flash Image NVDATA"},
    {0x810C, "Invalid Flash Image BIOS Signature"},
    {0x810D, "Invalid Flash Image BIOS Check Sum"},
    {0x810E, "Invalid BIOS Flash Image. Possible reasons may be due to invalid PCI Device Id, PCI type or PCIR offset"},
    {0x810F, "Invalid Flash Image, Chip or revision is not matching"},
    {0x8110, "Invalid Flash Image, Flash memory size is not matching"},
    {0x8135, "Controller is in invalid state. Please flash the firmware."},
    {0x8157, "Reset controller failed. Please restart the system."},
    {0x8160, "CRITICAL! Flash successful. Please power cycle the system for the changes to take effect"},
};

// Reads four bytes, low byte first: 78 56 DE 5A gives 0x5ADE5678. A position that does not fit in
// the file gives 0, so callers can probe a short image.
uint32_t word(const std::vector<uint8_t>& b, size_t at) {
    if (at + 4 > b.size()) return 0;
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The first two dot-separated parts of a version text, each read as atoi reads it.
void versionParts(const char* text, int* first, int* second) {
    *first = std::atoi(text);
    // "14.3.1" gives 14 and 3; a text without a dot has second part 0, and an empty one gives 0
    // for both.
    const char* dot = std::strchr(text, '.');
    *second = dot != nullptr ? std::atoi(dot + 1) : 0;
}

// The version text of the last image component whose name begins with prefix.
std::string componentVersion(const uint8_t* info, const char* prefix) {
    uint32_t count = static_cast<uint32_t>(info[180] | info[181] << 8 | info[182] << 16 | info[183] << 24);
    // Components from byte 184, 72 bytes each, inside the 2,464-byte record.
    const uint32_t room = (ITUtils::kCtrlInfoSize - 184) / 72;
    // (2464 - 184) / 72 is 31 whole components, so a larger count in the record cannot lead the
    // loop past its end.
    if (count > room) count = room;
    std::string found;
    for (uint32_t i = 0; i < count; ++i) {
        const char* entry = reinterpret_cast<const char*>(info + 184 + 72 * i);
        // The name starts the entry and the version text follows at byte 8, bounded because it may
        // lack a NUL. Without a match the result stays empty, which versionParts reads as 0 and 0.
        if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0)
            found.assign(entry + 8, strnlen(entry + 8, ITUtils::kComponentVersionRoom));
    }
    return found;
}

}  // namespace

std::string ITCtFlshCp::flashStatusText(int status) {
    // For these firmware statuses the message from getFWErrorMsg comes first; the table's own rows
    // for them serve only when it leaves the text empty.
    if (status == 3 || (status >= 14 && status <= 20)) {
        char text[256] = {0};
        getFWErrorMsg(static_cast<unsigned>(status), text, sizeof(text));
        if (text[0] != '\0') return text;
    }
    for (const StatusText& row : kFlashStatusTexts)
        if (row.status == status) return row.text;
    return "Flash failed.";
}

int ITCtFlshCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITCtFlshCp::process");
    const ITTarget t = ITUtils::targetOf(cpController);
    const bool ir3 = t.type == ctrltype::kIr3Library;
    QuarrixItDp* provider = QuarrixItDp::getInstance(t.type);
    if (provider == nullptr) return handleOuput(-1, "\nFailed to get QuarrixIt data provider");
    KeyValueQuery options(cmd->getKeyValueList());
    const KeyValue* fileOption = options.get(TOKEN_FILEPATH, 0);
    if (fileOption == nullptr) return handleOuput(-1, "File option is missing");
    const std::string path = fileOption->getValue();
    if (path.empty()) return handleOuput(-1, "source file name is missing");
    const bool noReset = options.count(TOKEN_NORESET) != 0;
    const bool noVerChk = options.count(TOKEN_NOVERCHK) != 0;
    // This option is refused on either library, before the file is opened.
    if (options.count(TOKEN_FORCE_HCB) != 0)
        return handleOuput(
            -1, ir3 ? "ForceHCB option is unsupported." : "ForceHCB option is unsupported in this platform.");

    std::vector<uint8_t> image;
    const int read = userfile::readAll(path, kLargestImage, &image);
    if (read != 0) noteFileRefusal(path, read);
    // No buffer is taken for more than an adapter's flash holds.
    if (read == userfile::kTooLarge) return handleOuput(-1, "Buffer allocation failed for tempFileBuffer");
    if (read == userfile::kEmpty || read == EIO) return handleOuput(-1, "File read failed.");
    if (read != 0) return handleConsoleText(-1, "\nFile doesn't exists or not a regular file. Name " + path + ".\n\n");
    const uint32_t length = static_cast<uint32_t>(image.size());

    // The record starts zeroed, and the size matches the offsets used on it below.
    std::vector<uint8_t> info(ITUtils::kCtrlInfoSize, 0);
    const int infoStatus = ITUtils::getQxCtrlInfo(t.type, t.ctrlId, info.data());
    debugLog(4, "ITCtFlshCp::process - Get controller info retCode:%d", infoStatus);
    const bool invalid = infoStatus == kInvalidRecoverable;
    debugLog(4, "ITCtFlshCp::process - Is controller valid:%d", invalid ? 1 : 0);

    // Every path in this block returns, so with this option the flash type options are never
    // looked at.
    if (options.count(TOKEN_PSOC) != 0) {
        if (ir3) return handleOuput(-1, "PSoC programming is not supported on this controller");
        if (invalid) {
            debugLog(4,
                     "ITCtFlshCp::process - Controller is invalid and user has requested to program PSoC.Fail "
                     "appropriately.");
            return handleOuput(-1, "Controller " + std::to_string(t.ctrlId) +
                                       " is in invalid state.Un-supported command to flash PSoC.");
        }
        printDispatchText("Downloading image.Please wait...\n\n");
        debugLog(4, "ITCtFlshCp::process - Controller is valid and user has requested to program PSoC");
        const int r = PSOCHandler::PSOCProgramming(t.ctrlId, image.data(), image.size());
        debugLog(4, "ITCtFlshCp::process - PSOCProgramming:%d", r);
        if (r != 0) return handleOuput(r, "PSoC programming failed.");
        return handleOuput(
            0, "CRITICAL! PSoC programming successful. Please power cycle the system for changes to take effect.");
    }

    // These stay 0 unless the info read returned 0. The tests below ask whether the controller's
    // version is greater than the image's, which 0 never is.
    int mCtl = 0, nCtl = 0, pCtl = 0;
    if (!invalid && infoStatus == 0) {
        int a = 0, b = 0;
        versionParts(componentVersion(info.data(), "APP").c_str(), &mCtl, &b);
        versionParts(componentVersion(info.data(), "NVDATA").c_str(), &a, &b);
        // Packs two parts into 16 bits to compare with the image's field: "14.3" becomes 14 * 256
        // + 3 = 3587, or 0x0E03.
        nCtl = (a * 256 + b) & 0xFFFF;
        const char* package = reinterpret_cast<const char*>(info.data() + 1600);
        versionParts(std::string(package, strnlen(package, 32)).c_str(), &a, &b);
        pCtl = (a * 256 + b) & 0xFFFF;
    }

    // 0 stands for firmware. A later test overrides an earlier one, so BIOS given together with
    // CPLD yields 5.
    uint8_t flashType = 0;
    if (options.count(TOKEN_BIOS) != 0) flashType = 1;
    if (options.count(TOKEN_EFIBIOS) != 0) flashType = 3;
    if (options.count(TOKEN_FCODE) != 0) flashType = 2;
    if (options.count(TOKEN_CPLD) != 0) flashType = 5;
    const bool firmware = options.count(TOKEN_BIOS) == 0 && options.count(TOKEN_EFIBIOS) == 0 &&
                          options.count(TOKEN_FCODE) == 0 && options.count(TOKEN_CPLD) == 0;
    debugLog(4, "ITCtFlshCp::process - Firmware found:%d", firmware ? 1 : 0);
    bool isPackage = false, fwOlder = false, pkgOlder = false, sameMajor = false;
    int nImg = 0;
    if (firmware) {
        const uint32_t w0 = word(image, 0);
        bool isSigned = false, isIr3Image = false, isItImage = false;
        if (w0 == kSignedWord) {
            // The first word alone is not enough: without the marker at byte 16 no format flag is
            // set and the image is refused.
            isSigned = image.size() >= 20 && std::memcmp(image.data() + 16, "CBB ", 4) == 0;
        } else {
            isPackage = w0 == kPackage0 && word(image, 4) == kPackage1;
            if (isPackage) {
                debugLog(4, "ITCtFlshCp::process - It's a package file");
                if (ir3) return handleOuput(-1, "Unsupported image.");
            }
            isIr3Image = w0 == 0xEA000000u && word(image, 4) == 0x5AFAA55Au && word(image, 8) == 0xA55AFAA5u &&
                         word(image, 12) == 0x5AA55AFAu;
            // Only the bits in the mask count, and of those only bit 0 may be set: 0x5AEAA501
            // leaves 1 and passes, 0x5AEAA502 leaves 2 and fails.
            isItImage = (word(image, 4) & 0xA5155AFFu) <= 1;
        }
        // Each library takes its own formats: an IR3 adapter only the IR3 image, the others the
        // signed, IT and package images.
        const bool accepted = (isIr3Image && ir3) || ((isSigned || isItImage || isPackage) && !ir3);
        if (!accepted) return handleOuput(-1, "The image signature is invalid.");
        debugLog(4, "ITCtFlshCp::process - Signature passed");
        debugLog(4, "ITCtFlshCp::process - Is Pellon image:%d", isSigned ? 1 : 0);
        bool sumOk = true;
        if (isPackage) {
            // The bytes of a package must add up to 0 modulo 256, so a sum of 0x300 passes and
            // 0x301 does not.
            uint8_t sum = 0;
            for (uint8_t b : image) sum = static_cast<uint8_t>(sum + b);
            sumOk = sum == 0;
        } else if (!isSigned) {
            // Plain images are summed as 32-bit words that must wrap to 0; one to three bytes left
            // at the end are not counted. A signed image takes neither sum, and sumOk stays true
            // for it.
            uint32_t sum = 0;
            for (size_t i = 0; i + 4 <= image.size(); i += 4) sum += word(image, i);
            sumOk = sum == 0;
        }
        if (!sumOk) return handleOuput(-1, "The image checksum is invalid.");
        if (!invalid) {
            if (isPackage) {
                // Byte 15 is the major and byte 14 the minor part, the same packing as pCtl.
                const int pImg = image.size() >= 16 ? (image[14] | image[15] << 8) : 0;
                pkgOlder = pCtl > pImg;
            } else {
                // A version block that does not fit in the file counts as versions of 0.
                size_t block = 0, fwAt = 20, nvAt = 24;
                // The word at byte 24 or 44 tells where the version block starts, and fwAt and
                // nvAt count from there. For an IR3 image block stays 0, so its versions sit at
                // bytes 20 and 24 of the file.
                if (isSigned) {
                    block = word(image, 24);
                    fwAt = 84;
                    nvAt = 88;
                } else if (!ir3) {
                    block = word(image, 44);
                }
                const uint32_t fw = block + fwAt + 4 <= image.size() ? word(image, block + fwAt) : 0;
                const uint32_t nv = block + nvAt + 4 <= image.size() ? word(image, block + nvAt) : 0;
                // The major version is the top byte, so 0x10000C00 gives 16. The NVDATA version is
                // the upper half, so 0x0E030000 gives 0x0E03, comparable with nCtl.
                const int mImg = static_cast<int>(fw >> 24);
                nImg = static_cast<int>(nv >> 16);
                // Only major versions are compared: an image with the same major and a lower minor
                // is not older.
                fwOlder = mCtl > mImg;
                sameMajor = mCtl == mImg;
            }
        }
    }
    // Becomes 1 only where skipping the reset is allowed. On a controller in the invalid state the
    // noreset option has no effect and this stays 0.
    uint8_t resetParam = 0;
    if (noReset && !invalid) {
        if (!firmware) {
            resetParam = 1;
        } else if (isPackage) {
            if (pkgOlder) return handleOuput(-1, "noreset option is not allowed during package downgrade.");
            resetParam = 1;
        } else if (fwOlder) {
            return handleOuput(-1, "noreset option is not allowed during firmware downgrade");
        } else if (sameMajor && !ir3 && nCtl > nImg) {
            // This test needs equal major versions; when the image's major is higher, a lower
            // NVDATA version does not block noreset.
            return handleOuput(-1, "NVDATA mismatch found.noreset option is not allowed");
        } else {
            resetParam = 1;
        }
    }
    uint8_t downgradeParam = 0;
    // noverchk lifts this refusal but not the noreset ones above, which have already returned by
    // now.
    if (firmware && (fwOlder || (!ir3 && pkgOlder))) {
        if (!noVerChk)
            return handleOuput(
                -1, "The image file has older version than that of the controller. The firmware is not flashed.");
        if (ir3) downgradeParam = 1;
    }
    if (flashType == 5) {
        // The name must match in full, and its length is bounded because the field may fill all
        // 256 bytes without a NUL.
        const char* board = reinterpret_cast<const char*>(info.data() + 1344);
        if (ir3 || std::string(board, strnlen(board, 256)) != kCpldBoard)
            return handleOuput(-1, "CPLD download is un-supported");
    }
    // The packet is given the image's own buffer, so image must stay alive and unchanged until
    // processLibCommand returns.
    QxLibCmdParam packet = makeLibPacket(QX_CMDTYPE_CONTROLLER, kFlashCtrlFw, t.ctrlId, image.data(), length);
    packet.cmdParam_1b[0] = flashType;
    packet.cmdParam_1b[1] = downgradeParam;
    packet.cmdParam_1b[2] = resetParam;
    // The IR3 library reads the three parameters at packet bytes 16 to 18.
    if (ir3) {
        packet.cmdParam_1b[8] = flashType;
        packet.cmdParam_1b[9] = downgradeParam;
        packet.cmdParam_1b[10] = resetParam;
    }
    printDispatchText("Downloading image.Please wait...\n\n");
    const int status = provider->processLibCommand(&packet);
    // Returns before the IR3 reset below, so no reset is sent after this status.
    if (status == kPowerCycleRequired) return handleOuput(0, flashStatusText(status));
    if (status != 0) {
        handleOuput(status, flashStatusText(status));
        // A known status such as 0x8109 is returned as it is. One that is not in the table prints
        // "Flash failed." and the command returns -1.
        bool listed = status == 3 || (status >= 14 && status <= 20);
        for (const StatusText& row : kFlashStatusTexts) listed = listed || row.status == status;
        return listed ? status : -1;
    }
    debugLog(4, "ITCtFlshCp::process - Flash successful");
    // Only the IR3 library needs a reset packet of its own here. If it fails the command returns
    // -1, though the image has already been flashed.
    if (ir3 && resetParam == 0) {
        debugLog(4, "ITCtFlshCp::process - Issuing reset");
        QxLibCmdParam reset = makeLibPacket(QX_CMDTYPE_CONTROLLER, kResetCtrl, t.ctrlId, nullptr, 0);
        const int r = provider->processLibCommand(&reset);
        if (r != 0) {
            char text[80];
            std::snprintf(text, sizeof(text), "Reset Controller failed. Return code = 0x%x\n",
                          static_cast<unsigned>(r));
            handleConsoleText(r, text);
            return -1;
        }
    }
    const char* success = "Firmware Flash Successful";
    if (options.count(TOKEN_BIOS) != 0)
        success = "Bios Flash Successful";
    else if (options.count(TOKEN_EFIBIOS) != 0)
        success = "EFI Bios Flash Successful";
    else if (options.count(TOKEN_FCODE) != 0)
        success = "Fcode Flash Successful";
    else if (options.count(TOKEN_CPLD) != 0)
        success = "CPLD Flash Successful";
    handleOuput(0, success);
    debugLog(3, "Exiting ITCtFlshCp::process");
    return 0;
}
