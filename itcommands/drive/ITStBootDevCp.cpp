// The requested boot drive of an IT-family adapter.
#include "itcommands/drive/ITStBootDevCp.h"

#include <cstring>
#include <string>

#include "command/CmdObject.h"
#include "command/KeyValueQuery.h"
#include "command/TokenIds.h"
#include "commands/common/ITBytes.h"
#include "commands/common/ITUtils.h"
#include "dispatch/ControllerAccess.h"
#include "log/DebugLog.h"

using namespace itbytes;

namespace {

// BIOS page 2: the requested boot device and the alternate, each a form byte and a device.
const uint32_t kBiosPageSize = 112;
const size_t kRequestedForm = 28;
const size_t kRequestedDevice = 32;
const size_t kRequestedSlot = 48;
const size_t kAlternateForm = 56;
const size_t kAlternateDevice = 60;
const size_t kAlternateSlot = 76;
const uint8_t kFormNone = 0;
const uint8_t kFormSasAddress = 5;
const uint8_t kFormEnclosureSlot = 6;
const char* const kReboot = "Please reboot the system for the changes to take effect.";

}  // namespace

uint32_t getBitField(uint32_t value, uint32_t firstBit, uint32_t width) {
    const uint32_t mask = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    return (value >> (firstBit - 1)) & mask;
}

int ITStBootDevCp::process(CpController* cpController, CmdObject* cmd) {
    debugLog(3, "Entering ITStBootDevCp::process");
    KeyValueQuery options(cmd->getKeyValueList());
    if (options.count(TOKEN_BOOTDRIVE) == 0) return handleOuput(-1, "Un-supported command");
    const bool off = options.count(TOKEN_OFF) > 0;
    ArrayList<unsigned short> drives;
    int listed = qxExtractDriveList(cpController, cmd, &drives);
    if (listed != 0 || drives.getCount() == 0) return handleOuput(notFoundStatus(listed), notFoundText(listed));
    debugLog(4, "ITStBootDevCp::process - Drive count:%d", drives.getCount());
    if (drives.getCount() > 1) return handleOuput(-1, "Only one drive can be set/unset as Boot Drive.");

    const ITTarget t = ITUtils::targetOf(cpController);
    uint8_t pd[ITUtils::kPdInfoSize] = {0};
    if (ITUtils::getPdInfo(t.type, t.ctrlId, drives.get(0), pd, 1) != 0) {
        handleOuput(-1, "Failed to get PD Information");
        return -1;
    }
    if (pd[165] == 1) return handleOuput(-1, "Tape devices cannot be set as boot drives.");
    const uint64_t address = rd64(pd, 200);
    const uint64_t enclLogicalId = rd64(pd, 216);
    const uint16_t encl = rd16(pd, 256);
    const uint8_t slot = pd[259];
    const std::string path = itDrivePath(t.index, encl, slot);

    uint8_t page[kBiosPageSize] = {0};
    int status = ITUtils::GetBIOSPage2(t.type, t.ctrlId, page);
    if (status != 0) {
        addDriveStatusRow(path, "Unable to retrieve BIOS pages", status);
        return failedPage(status, t.index);
    }

    if (off) {
        *operationName = "Set Boot Drive off";
        bool match = false;
        if (page[kRequestedForm] == kFormSasAddress && rd64(page, kRequestedDevice) == address) {
            wr64(page, kRequestedDevice, 0);
            match = true;
        } else if (page[kRequestedForm] == kFormEnclosureSlot && encl == 0xFFFF) {
            if (rd16(page, kRequestedSlot) == slot) {
                wr16(page, kRequestedSlot, 0);
                match = true;
            }
        } else if (page[kRequestedForm] == kFormEnclosureSlot) {
            if (rd64(page, kRequestedDevice) == enclLogicalId && rd16(page, kRequestedSlot) == slot) {
                wr64(page, kRequestedDevice, 0);
                wr16(page, kRequestedSlot, 0);
                match = true;
            }
        }
        if (!match) {
            addDriveStatusRow(path, "Not a valid boot device.", -1);
            return handleOuput(-1, "");
        }
        page[kRequestedForm] = kFormNone;
        status = ITUtils::SetBIOSPage2(t.type, t.ctrlId, page);
        addDriveStatusRow(path, status != 0 ? "Unable to set BIOS pages." : "", status);
        return handleOuput(status, kReboot);
    }

    *operationName = "Set Boot Drive";
    // The drive stops being the alternate boot device.
    if (page[kAlternateForm] == kFormSasAddress && rd64(page, kAlternateDevice) == address) {
        wr64(page, kAlternateDevice, 0);
        page[kAlternateForm] = kFormNone;
    } else if (page[kAlternateForm] == kFormEnclosureSlot && rd64(page, kAlternateDevice) == enclLogicalId &&
               rd16(page, kAlternateSlot) == slot) {
        wr64(page, kAlternateDevice, 0);
        wr16(page, kAlternateSlot, 0);
    }
    status = ITUtils::SetBIOSPage2(t.type, t.ctrlId, page);
    if (status != 0) {
        addDriveStatusRow(path, "Error setting boot device.", status);
        return failedPage(status, t.index);
    }
    uint8_t ioc8[24] = {0};
    status = ITUtils::GetIOCPage8(t.type, t.ctrlId, ioc8);
    if (status != 0) {
        addDriveStatusRow(path, "Cannot retreive IOC Page 8.", status);
        return failedPage(status, t.index);
    }
    const uint32_t mode = getBitField(rd16(ioc8, 12), 2, 3);
    if (mode == 0) {
        page[kRequestedForm] = kFormSasAddress;
        wr64(page, kRequestedDevice, address);
    } else if (mode == 1) {
        page[kRequestedForm] = kFormEnclosureSlot;
        wr64(page, kRequestedDevice, enclLogicalId);
        wr16(page, kRequestedSlot, slot);
    } else {
        // A mapping mode that names drives in no form the page knows: the drive cannot be made
        // the boot device, and that is no success.
        addDriveStatusRow(path, "Error setting boot device.", -1);
        return handleOuput(-1, "");
    }
    status = ITUtils::SetBIOSPage2(t.type, t.ctrlId, page);
    if (status != 0) {
        addDriveStatusRow(path, "Error setting boot device.", status);
        return failedPage(status, t.index);
    }
    handleOuput(0, kReboot);
    return 0;
}

int ITStBootDevCp::failedPage(int status, unsigned index) {
    return handleOuput(ITUtils::unreadPageStatus(status), cpaccess::namedReadLine(status, index));
}
