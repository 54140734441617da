// The controller data object: event capture, drive performance monitoring, feature flags, LD
// power-save and performance settings, the manufacturing serial number, an expander's phy count.
#include <cstring>
#include <memory>

#include "access/Controller.h"
#include "access/DcmdMfiDpParams.h"
#include "access/SMPMfiDpParams.h"
#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"

namespace {

// These values go out as the first mailbox word of the AEC control command, so they must not be
// renumbered.
enum AecCommand : uint32_t {
    kAecDisable = 0,
    kAecStop = 1,
    kAecStart = 2,
    kAecMode = 3,
    kAecFilter = 4,
    kAecClear = 5
};

// Size of the whole configuration reply; a caller of getDPMCfg that asks for the configuration
// must provide this many bytes.
const size_t kDpmConfigSize = 864;
// Performance modes with a tuner pair, in the info record (1584) and the properties (48).
const uint8_t kTunerModes = 8;
const uint32_t kSmpResponseSize = 1032;

}  // namespace

// The firmware answers some commands in the mailbox: the words come back through `words`.
int32_t AdapterDataMfi::sendDcmdWords(uint32_t opcode, uint32_t (&words)[3], void* buffer, uint32_t length) {
    Controller* controller = getController();
    // Without a controller the words keep what the caller put in, so they hold a reply only when
    // the command was really executed.
    if (controller == nullptr) return -1;
    DcmdMfiDpParams params(opcode, words[0], words[1], words[2], buffer, length);
    int32_t status = controller->execute(params);
    // The words are copied back whatever the status is, so a caller must check the status before
    // it trusts them as an answer.
    words[0] = params.getMboxWord0();
    words[1] = params.getMboxWord1();
    words[2] = params.getMboxWord2();
    return status;
}

int32_t AdapterDataMfi::aecControl(uint32_t command, uint32_t argument, uint32_t mask, bool echoed) {
    uint32_t words[3] = {command, argument, mask};
    int32_t status = sendDcmdWords(VX_DCMD_CTRL_AEC_CONTROL, words, nullptr, 0);
    // For the filter and clear commands the third word must come back equal to the mask that was
    // sent. A different value is reported as -1 although the command itself succeeded.
    if (status == 0 && echoed && words[2] != mask) return -1;
    return status;
}

int32_t AdapterDataMfi::startAEC(uint32_t argument) { return aecControl(kAecStart, argument, 0, false); }
int32_t AdapterDataMfi::stopAEC() { return aecControl(kAecStop, 0, 0, false); }
int32_t AdapterDataMfi::disableAEC() { return aecControl(kAecDisable, 0, 0, false); }
int32_t AdapterDataMfi::setAECCaptureMode(uint8_t mode) { return aecControl(kAecMode, mode, 0, false); }
int32_t AdapterDataMfi::filterAECMask(uint32_t mask, uint32_t argument) {
    // The public methods take the mask first, while aecControl takes it after the argument, so the
    // two swap places here. Both are uint32_t, and the compiler would not notice a mix-up.
    return aecControl(kAecFilter, argument, mask, true);
}
int32_t AdapterDataMfi::clearAECMask(uint32_t mask, uint32_t argument) {
    return aecControl(kAecClear, argument, mask, true);
}

int32_t AdapterDataMfi::getAEC(uint8_t* buffer, uint32_t selector, uint32_t* out) {
    if (buffer == nullptr) return -1;
    uint32_t words[3] = {selector, 0, 0};
    // The transfer length is fixed, so the caller's buffer must have room for 32768 bytes.
    int32_t status = sendDcmdWords(VX_DCMD_CTRL_AEC_GET, words, buffer, 32768);
    // Status 3 alone leaves `*out` alone. After any other status, failures included, it receives
    // the second word, which is 0 if no controller was found.
    if (status != 3 && out != nullptr) *out = words[1];
    return status;
}

int32_t AdapterDataMfi::showAECSettings(uint8_t* buffer) {
    if (buffer == nullptr) return -1;
    // The caller's buffer needs at least 40 bytes. It is cleared first so that no old content is
    // taken for settings.
    std::memset(buffer, 0, 40);
    const uint8_t mbox[12] = {};
    return sendDcmd(VX_DCMD_CTRL_AEC_SETTINGS_GET, mbox, buffer, 40);
}

// The state is reported only when the command succeeded.
int32_t AdapterDataMfi::getDPMCfg(uint8_t* state, uint8_t* config) {
    // The buffer starts zeroed because the log line below reads its first byte even when the
    // command has failed.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kDpmConfigSize]());
    uint8_t mbox[12] = {};
    mbox[8] = 1;
    int32_t status = sendDcmd(VX_DCMD_DPM_GET_CONFIG, mbox, buffer.get(), kDpmConfigSize);
    debugLog(3, "AdapterDataMfi::getDPMCfg retCode= %d, dPMState = %d", status, buffer[0]);
    if (status != 0) return status;
    // The state is simply the first byte of the configuration, so it is also contained in what is
    // copied to `config`. Either pointer may be null if the caller wants only the other.
    if (state != nullptr) *state = buffer[0];
    if (config != nullptr) std::memcpy(config, buffer.get(), kDpmConfigSize);
    return 0;
}

int32_t AdapterDataMfi::setDPMState(uint8_t state, uint8_t type) {
    debugLog(3, "Entering AdapterDataMfi::setDPMState dPMState = %d, type = %d ", state, type);
    uint8_t mbox[12] = {};
    mbox[0] = state;
    // The type goes along only with state 2. With state 1 and type 3, for example, byte 4 is sent
    // as 0 and the type is dropped without an error.
    mbox[4] = state == 2 ? type : 0;
    mbox[8] = 1;
    int32_t status = sendDcmd(VX_DCMD_DPM_SET_STATE, mbox, nullptr, 0);
    debugLog(3, "Exiting AdapterDataMfi::setDPMState retCode = %d", status);
    return status;
}

// Feature flags of the info record.
int32_t AdapterDataMfi::isMemoryPresent(uint8_t* out) { return readInfoBit(1456, 0x10, out); }
int32_t AdapterDataMfi::isBreakMirrorSupported(uint8_t* out) { return readInfoBit(1509, 0x40, out); }
int32_t AdapterDataMfi::isDeqLogSupported(uint32_t* out) { return readInfoBit(2025, 0x01, out); }
int32_t AdapterDataMfi::isPDTempSupported(uint8_t* out) { return readInfoBit(1517, 0x08, out); }
int32_t AdapterDataMfi::isEstimatedLifeSupported(uint8_t* out) { return readInfoBit(1518, 0x10, out); }
int32_t AdapterDataMfi::getSupportPSMaxWithCache(uint8_t* out) { return readInfoBit(1509, 0x20, out); }
int32_t AdapterDataMfi::isUnmapVDSupported(uint8_t* out) { return readInfoBit(1510, 0x10, out); }
int32_t AdapterDataMfi::isPsSupportedOnVDs(uint8_t* out) { return readInfoBit(1509, 0x10, out); }
int32_t AdapterDataMfi::isEmulatedDrivesSupported(uint8_t* out) { return readInfoBit(1958, 0x02, out); }
int32_t AdapterDataMfi::isCpldSupported(uint8_t* out) { return readInfoBit(2026, 0x20, out); }
int32_t AdapterDataMfi::isDiscardcacheSupported(uint8_t* out) { return readInfoBit(2026, 0x08, out); }
int32_t AdapterDataMfi::isSuspendResumeBGOpsSupported(uint8_t* out) { return readInfoBit(1956, 0x80, out); }
int32_t AdapterDataMfi::isSupportEmergencySpares(uint8_t* out) { return readInfoBit(1957, 0x01, out); }
int32_t AdapterDataMfi::isPISupported(uint8_t* out) { return readInfoBit(1956, 0x01, out); }
int32_t AdapterDataMfi::isfailPdOnSmartErrorSupported(uint8_t* out) { return readInfoBit(1956, 0x01, out); }
int32_t AdapterDataMfi::isAutoBalanceSupported(uint8_t* out) { return readInfoBit(1959, 0x01, out); }
int32_t AdapterDataMfi::isSetLinkSpeedSupported(uint8_t* out) { return readInfoBit(1957, 0x02, out); }

// A failed info read answers 0 and leaves the value as it was.
int32_t AdapterDataMfi::isupgradableCPLD(uint32_t* out) {
    // The status is dropped on purpose of the return value below, so a caller should preset `*out`
    // to be able to tell an unread flag.
    readInfoBit(1457, 0x40, out);
    return 0;
}

int32_t AdapterDataMfi::getProfileMgmtSupport(uint8_t* out) {
    int32_t status = getCtlrInfo();
    // Bits 1 and 2 of the byte form a number from 0 to 3: a byte of 0x05 gives (0x05 >> 1) & 0x03
    // = 2.
    if (status == 0) *out = (reinterpret_cast<const uint8_t*>(ctrlInfo.get())[2120] >> 1) & 0x03;
    return status;
}

int32_t AdapterDataMfi::istempSensorCtrlSpt(uint8_t* present, uint8_t* temperature) {
    int32_t status = readInfoBit(1457, 0x08, present);
    // A successful readInfoBit means the info record is loaded, which makes the direct access
    // valid. The temperature byte is copied even if `*present` says there is no sensor, so look at
    // that flag first.
    if (status == 0) *temperature = reinterpret_cast<const uint8_t*>(ctrlInfo.get())[1994];
    return status;
}

int32_t AdapterDataMfi::istempSensorRocSpt(uint8_t* present, uint8_t* temperature) {
    int32_t status = readInfoBit(1457, 0x04, present);
    if (status == 0) *temperature = reinterpret_cast<const uint8_t*>(ctrlInfo.get())[1993];
    return status;
}

int32_t AdapterDataMfi::isJoinMirrorSupported(uint8_t* out) {
    int32_t status = getMFCdata();
    // The bit in the manufacturing defaults works the other way round: set means not supported, so
    // 0x10 gives 0 and a clear bit gives 1.
    if (status == 0) *out = (reinterpret_cast<const uint8_t*>(mfcDefaults.get())[64] & 0x10) ? 0 : 1;
    return status;
}

int32_t AdapterDataMfi::is512EmulMFCSupported(uint8_t* out) {
    int32_t status = getMFCdata();
    // Inverted like the join-mirror flag: a set bit answers 0.
    if (status == 0) *out = (reinterpret_cast<const uint8_t*>(mfcDefaults.get())[66] & 0x04) ? 0 : 1;
    return status;
}

int32_t AdapterDataMfi::getPerfMode(uint8_t* out) {
    int32_t status = getCtlrInfo();
    // The mode is read from the info record, whereas setPerfMode changes the property record. A
    // mode that was just staged therefore does not show up here by itself.
    if (status == 0) *out = reinterpret_cast<const uint8_t*>(ctrlInfo.get())[1583] & 0x03;
    return status;
}

// The record holds eight tuner pairs: an index beyond them is refused.
int32_t AdapterDataMfi::getPerfTunerValue(uint8_t index, uint8_t* value1, uint8_t* value2) {
    // Checked before the fetch, so a bad index costs no command. Index 7 is the last one and reads
    // bytes 1598 and 1599.
    if (index >= kTunerModes) return -1;
    int32_t status = getCtlrInfo();
    if (status != 0) return status;
    const uint8_t* info = reinterpret_cast<const uint8_t*>(ctrlInfo.get());
    *value1 = info[1584 + 2 * index];
    *value2 = info[1585 + 2 * index];
    return 0;
}

// Property bytes: staged, written by the end of the update.
int32_t AdapterDataMfi::propByte(size_t at, uint8_t* out) {
    int32_t status = getVxCtlrProp();
    if (status == 0) *out = reinterpret_cast<const uint8_t*>(ctrlProp.get())[at];
    return status;
}

int32_t AdapterDataMfi::setPropByte(size_t at, uint8_t value, uint8_t mask) {
    // The current record must be loaded before a byte is changed, since the other properties in it
    // have to keep their values.
    int32_t status = getVxCtlrProp();
    if (status != 0) return status;
    uint8_t* rec = reinterpret_cast<uint8_t*>(ctrlProp.get());
    // Only the bits under the mask change. With a stored 0xA5, value 0x02 and mask 0x03, 0xA4 |
    // 0x02 gives 0xA6. Bits of the value outside the mask are dropped.
    rec[at] = static_cast<uint8_t>((rec[at] & ~mask) | (value & mask));
    // Marks the record as changed; without it the new byte would exist in memory with nothing to
    // show that it needs writing.
    ctrlPropDirty = 1;
    return 0;
}

int32_t AdapterDataMfi::setPerfTunerValue(uint8_t index, uint8_t value1, uint8_t value2) {
    if (index >= kTunerModes) return -1;
    int32_t status = setPropByte(48 + 2u * index, value1, 0xFF);
    // The second byte is staged only if the first one was, so the returned status covers both.
    if (status == 0) status = setPropByte(49 + 2u * index, value2, 0xFF);
    return status;
}

// The mask keeps the low two bits, so a value of 5 is stored as 1 without an error, and the upper
// six bits of the byte stay as they are.
int32_t AdapterDataMfi::setPerfMode(uint8_t value) { return setPropByte(47, value, 0x03); }

int32_t AdapterDataMfi::getConfigAutoBalance(uint32_t* out) {
    uint8_t b = 0;
    int32_t status = propByte(34, &b);
    if (status == 0) *out = (b & 0x40) ? 1 : 0;
    return status;
}

int32_t AdapterDataMfi::getDefaultLDPSPolicy(uint8_t* out) { return propByte(40, out); }
int32_t AdapterDataMfi::getDisableLDPSInterval(uint8_t* out) { return propByte(41, out); }
int32_t AdapterDataMfi::getSpinUpEncDrvCnt(uint8_t* out) { return propByte(44, out); }
int32_t AdapterDataMfi::getSpinUpEncDelay(uint8_t* out) { return propByte(45, out); }
int32_t AdapterDataMfi::setDefaultLDPSPolicy(uint8_t value) { return setPropByte(40, value, 0xFF); }
int32_t AdapterDataMfi::setDisableLDPSInterval(uint8_t value) { return setPropByte(41, value, 0xFF); }
int32_t AdapterDataMfi::setSpinUpEncDrvCnt(uint8_t value) { return setPropByte(44, value, 0xFF); }
int32_t AdapterDataMfi::setSpinUpEncDelay(uint8_t value) { return setPropByte(45, value, 0xFF); }

int32_t AdapterDataMfi::getDisableLdPsTime(uint16_t* out) {
    int32_t status = getVxCtlrProp();
    // The 16-bit value is copied rather than read through a cast pointer, which keeps alignment
    // and aliasing out of question.
    if (status == 0) std::memcpy(out, reinterpret_cast<const uint8_t*>(ctrlProp.get()) + 42, sizeof(*out));
    return status;
}

int32_t AdapterDataMfi::setDisableLdPsTime(uint16_t value) {
    // Low byte first: 0x1234 puts 0x34 at 42 and 0x12 at 43, the order in which a little-endian
    // host reads the value back in getDisableLdPsTime.
    int32_t status = setPropByte(42, static_cast<uint8_t>(value), 0xFF);
    if (status == 0) status = setPropByte(43, static_cast<uint8_t>(value >> 8), 0xFF);
    return status;
}

int32_t AdapterDataMfi::getCtrlManfactureSno(std::string* out, uint8_t selector) {
    if (out == nullptr) return -1;
    char reply[32] = {};
    // The selector fills byte 0, and the remaining eleven bytes are zero by the rules of aggregate
    // initialization.
    const uint8_t mbox[12] = {selector};
    int32_t status = sendDcmd(VX_DCMD_CTRL_MFC_MFG_GET, mbox, reply, sizeof(reply));
    // The text begins at byte 2 of the reply and may fill the other 30 bytes without a terminator.
    // On failure the string is emptied, so no earlier serial number survives.
    if (status == 0)
        out->assign(reply + 2, strnlen(reply + 2, sizeof(reply) - 2));
    else
        out->clear();
    return status;
}

int32_t AdapterDataMfi::GetExpanderNumPhy(uint32_t addressLow, uint32_t addressHigh, uint8_t* out) {
    debugLog(3, "Entering AdapterDataMfi::GetExpanderNumPhy");
    Controller* controller = getController();
    // With no controller or no `out` nothing is sent and nothing is written. In every later case
    // `*out` is set, even when the command fails.
    if (controller == nullptr || out == nullptr) return -1;
    uint8_t request[4] = {0x40, 0x00, 0x00, 0x00};
    std::unique_ptr<uint8_t[]> response(new uint8_t[kSmpResponseSize]());
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. High 1 and low 2 give 0x0000000100000002.
    const uint64_t address = (static_cast<uint64_t>(addressHigh) << 32) | addressLow;
    SMPMfiDpParams params(7, address, 3, request, response.get(), sizeof(request), kSmpResponseSize, 0x00, 0x40);
    int32_t status = controller->execute(params);
    *out = response[9];
    debugLog(3, "Exiting AdapterDataMfi::GetExpanderNumPhy, phys = %d, retCode = %d", *out, status);
    return status;
}

int32_t AdapterDataMfi::getCtrlTime(uint8_t (&record)[8]) {
    debugLog(3, "Entering AdapterDataMfi::getCtrlTime");
    // The parameter is a reference to an array, so `sizeof` is the full eight bytes and not the
    // size of a pointer.
    std::memset(record, 0, sizeof(record));
    int32_t status = sendDcmd(VX_DCMD_CTRL_TIME_GET, record);
    debugLog(3, "Exiting AdapterDataMfi::getCtrlTime");
    return status;
}

int32_t AdapterDataMfi::getBackupPackageVersion(char* buffer) {
    if (buffer == nullptr) return -1;
    int32_t status = getFlashCompInfo();
    if (status != 0) return status;
    // A successful fetch can still leave no backup table, and that is reported as -1.
    if (!backupImageComps.entries) return -1;
    for (uint32_t i = 0; i < backupImageComps.count; ++i) {
        const VX_IMAGE_COMPONENT& e = backupImageComps.entries[i];
        if (std::strncmp(e.name, "PACKAGE", 7) != 0) continue;
        // The version may fill its field without a terminator, so the caller's buffer needs one
        // byte more than the field for the one added below.
        size_t n = strnlen(e.version, sizeof(e.version));
        std::memcpy(buffer, e.version, n);
        buffer[n] = '\0';
    }
    // The result is 0 even when no entry name starts with "PACKAGE", and the buffer is then
    // untouched. If several entries match, the last one stays in the buffer.
    return 0;
}
