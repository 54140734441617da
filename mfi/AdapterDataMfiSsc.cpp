// The controller data object: SSD-cache flags and the SSD-cache association list, a few
// capability flags, the port, drive and VD counts and the personality downgrade.
#include <cstring>

#include "firmware/DcmdOpcodes.h"
#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"

// No info record is read here: the answer is 1 even when the controller does not respond, so this
// call cannot fail.
int32_t AdapterDataMfi::isSSDTiervaneEnabled(uint8_t* out) {
    *out = 1;
    return 0;
}

// Each pair is a byte of the info record and a mask within it. The report tables in
// CtrlCapabilitySections.cpp repeat some of them, 1509 with 0x80 for example, so a moved bit has
// to be changed in both places.
int32_t AdapterDataMfi::isSSCPolicyWB(uint8_t* out) { return readInfoBit(1529, 0x02, out); }
int32_t AdapterDataMfi::isSSCWriteBackEnabled(uint8_t* out) { return readInfoBit(1509, 0x80, out); }
int32_t AdapterDataMfi::isSSCSupportRaid5(uint8_t* out) { return readInfoBit(1501, 0x40, out); }
int32_t AdapterDataMfi::isSSCSupportRaid1(uint8_t* out) { return readInfoBit(1501, 0x20, out); }
int32_t AdapterDataMfi::isSSCSupportRaid1E(uint8_t* out) { return readInfoBit(1501, 0x80, out); }
int32_t AdapterDataMfi::isManualSSCAssociation(uint8_t* out) { return readInfoBit(1510, 0x01, out); }
int32_t AdapterDataMfi::isSupportRaid5(uint8_t* out) { return readInfoBit(1500, 0x04, out); }
int32_t AdapterDataMfi::isSupportRaid6(uint8_t* out) { return readInfoBit(1500, 0x10, out); }
int32_t AdapterDataMfi::isZephaneEnabled(uint8_t* out) { return readInfoBit(1509, 0x04, out); }

int32_t AdapterDataMfi::getSscdTargetIds(std::vector<uint8_t>* record, uint8_t targetId) {
    if (record == nullptr) return -1;
    std::vector<uint8_t> head(16, 0);
    const uint8_t mbox[12] = {targetId};
    // The first read asks for 16 bytes only, enough to learn the unit count held in bytes 4 to 7.
    int32_t status = sendDcmd(VX_DCMD_LD_SSCD_TARGET_IDS_GET, mbox, head.data(), 16);
    if (status != 0) return status;
    uint32_t units;
    std::memcpy(&units, head.data() + 4, sizeof(units));
    // With no units these 16 bytes already are the complete answer and the second command is
    // spared.
    if (units == 0) {
        record->swap(head);
        return 0;
    }
    // The unit count sizes the second read: bounded, so 16 n cannot wrap.
    if (units > kMaxSscdUnits) return -1;
    std::vector<uint8_t> full(16u * units, 0);
    status = sendDcmd(VX_DCMD_LD_SSCD_TARGET_IDS_GET, mbox, full.data(), static_cast<uint32_t>(full.size()));
    // The swap waits for success, so a failed second read leaves the caller's record as it was.
    if (status == 0) record->swap(full);
    return status;
}

// The whole status is answered: its low byte alone can read as success.
int32_t AdapterDataMfi::setSscdTargetIds(const uint8_t* record, uint32_t size) {
    if (record == nullptr || size < 16) return -1;
    uint32_t length;
    std::memcpy(&length, record, sizeof(length));
    // The record states its own length in its first four bytes: with a size of 64, a stated 48
    // sends 48 bytes, while 80 is refused because the copy below would read past the input.
    if (length < 16 || length > size) return -1;
    std::vector<uint8_t> copy(record, record + length);
    const uint8_t mbox[12] = {0xFF};
    return sendDcmd(VX_DCMD_LD_SSCD_TARGET_IDS_SET, mbox, copy.data(), length);
}

int32_t AdapterDataMfi::getMaxConfigurablePDs(uint16_t* out) {
    int32_t status = getCtlrInfo();
    if (status == 0) *out = ctrlInfo->maxConfigurablePds != 0 ? ctrlInfo->maxConfigurablePds : 16;
    return status;
}

int32_t AdapterDataMfi::isSupportRealTimeScheduler() {
    // A failed info read also gives 0, so callers cannot tell it from a controller without the
    // scheduler.
    return getCtlrInfo() == 0 && ctrlInfoBitSet(1957, 0x80) ? 1 : 0;
}

int32_t AdapterDataMfi::downgrade() {
    debugLog(3, "Entering AdapterDataMfi::downgrade");
    return sendDcmd(VX_DCMD_CTRL_DOWNGRADE, nullptr);
}

int32_t AdapterDataMfi::getPortCount(uint8_t* out) { return readInfoField(&VX_CTRL_INFO::backEndPortCount, out); }
int32_t AdapterDataMfi::getPdCount(uint16_t* out) { return readInfoField(&VX_CTRL_INFO::pdCount, out); }
int32_t AdapterDataMfi::getVdCount(uint16_t* out) { return readInfoField(&VX_CTRL_INFO::vdCount, out); }
