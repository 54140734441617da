// Power-on hours: a short self-test and its sense polling, then the self-test log (SCSI) or the
// SMART attribute data (SATA).
#include <cstring>

#include "log/DebugLog.h"
#include "mfi/PdDataMfi.h"
#include "mfi/PdTexts.h"

namespace {

const uint8_t kDirRead = 2;
const char kNoPoh[] = "Unable to retrieve accumulated power on hours from the drive";

}  // namespace

int32_t PdDataMfi::requestSenseData(uint32_t* key, uint32_t* asc, uint32_t* ascq, std::string* errorText) {
    debugLog(4, "Drive deviceID=%d (PdDataMfi::requestSenseData) ", logId());
    uint8_t buffer[512] = {};
    const uint8_t cdb[6] = {0x03, 0, 0, 0, 0x14, 0};
    int32_t status = sendScsi(cdb, sizeof(cdb), buffer, 256, kDirRead);
    if (status != 0) {
        if (errorText != nullptr) *errorText = "Unable to retrieve the sense data from the drive";
        return status;
    }
    *key = buffer[2];
    *asc = buffer[12];
    *ascq = buffer[13];
    return 0;
}

int32_t PdDataMfi::getPDPowerOnHours(uint64_t* hours, std::string* errorText, uint8_t ignoreSelfTest) {
    int32_t status = getVxPdInfo();
    if (status != 0) return status;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getPDPowerOnHours) ", info->deviceId);
    std::string scratch;
    std::string& error = errorText != nullptr ? *errorText : scratch;
    if (ignoreSelfTest != 1) {
        uint8_t none[512] = {};
        const uint8_t selfTest[6] = {0x1D, 0x20, 0, 0, 0, 0};
        status = sendScsi(selfTest, sizeof(selfTest), none, 0, 0);
        if (status != 0) {
            error = "Self test failed or un-supported on the drive.";
            return status;
        }
        uint32_t key = 0, asc = 0, ascq = 0;
        // The self-test runs in the background: poll its sense data a bounded number of rounds.
        uint32_t round = 0;
        for (;;) {
            status = requestSenseData(&key, &asc, &ascq, &error);
            if (status != 0) return status;
            if (!(key == 2 && asc == 4 && ascq == 9)) break;
            if (++round >= kSelfTestPolls) {
                error = "Self test failed on the drive";
                return -1;
            }
            waitNs(waits.selfTestNs);
        }
        if (key != 0) {
            error = "Self test failed on the drive";
            return -1;
        }
    }
    uint64_t value = 0;
    uint8_t interface = info->interfaceType >> 4;
    if (interface == kPdIfSata && info->bridgePresent == 0) {
        uint8_t smart[512] = {};
        uint8_t fis[20] = {0x27, 0x80, 0xB0, 0xD0, 0, 0x4F, 0xC2};
        fis[12] = 1;
        status = sendAta(fis, smart, sizeof(smart), kDirRead);
        if (status != 0) {
            error = kNoPoh;
            return status;
        }
        sataPowerOnHours(smart, sizeof(smart), &value);
    } else {
        if (interface != kPdIfSas && interface != kPdIfNvme) {
            error = "Un-supported drive";
            return -1;
        }
        if (isDriveLogPageSupported(0x10) == 0) {
            error = "Un-supported drive option";
            return -1;
        }
        uint8_t log[32] = {};
        status = getSASPdPOH(log);
        if (status != 0) {
            error = kNoPoh;
            return status & 0xFFFF;
        }
        if (sasPowerOnHours(log, &value) != 0) {
            error = kNoPoh;
            return -1;
        }
    }
    if (hours != nullptr) *hours = value;
    debugLog(4, "Drive deviceID=%d (PdDataMfi::getPDPowerOnHours) poh=%lx", info->deviceId,
             static_cast<unsigned long>(value & 0xFFFFFFFFu));
    return 0;
}
