// The controller data object: capability questions with a fixed answer when the controller info
// cannot be read, capability flags with a status, and staged property fields.
#include <cstring>

#include "log/DebugLog.h"
#include "mfi/AdapterDataMfi.h"

// Both log lines, always; the answer when the info cannot be read is the question's own.
int32_t AdapterDataMfi::infoQuestion(const char* name, uint16_t byte, uint8_t mask, int32_t unreadable) {
    debugLog(3, "Entering AdapterDataMfi::%s", name);
    // The fetch comes before the bit test, because ctrlInfoBitSet looks at the record that
    // getCtlrInfo loads.
    bool read = getCtlrInfo() == 0;
    debugLog(3, "Exiting AdapterDataMfi::%s", name);
    // The fallback is an ordinary 0 or 1 from the caller's table line, so the answer alone does
    // not reveal that the read failed.
    if (!read) return unreadable;
    return ctrlInfoBitSet(byte, mask) ? 1 : 0;
}

int32_t AdapterDataMfi::isCtrlASD() {
    debugLog(3, "Entering AdapterDataMfi::isCtrlASD");
    bool read = getCtlrInfo() == 0;
    debugLog(3, "Exiting AdapterDataMfi::isCtrlASD");
    // Either of the two bits is enough for a yes. The conditional applies to the whole `&&`
    // expression, so an unreadable info record answers 0 and neither bit is tested.
    return read && (ctrlInfoBitSet(1457, 0x10) || ctrlInfoBitSet(1510, 0x04)) ? 1 : 0;
}

// This question and those down to isSupportDegradedMedia answer 1 when the info cannot be read, so
// a failed read looks like a yes.
int32_t AdapterDataMfi::isCtrlInSafeModeBoot() { return infoQuestion("isCtrlInSafeModeBoot", 1529, 0x04, 1); }
int32_t AdapterDataMfi::isNCQSupported() { return infoQuestion("isNCQSupported", 1517, 0x40, 1); }
int32_t AdapterDataMfi::isWCESupported() { return infoQuestion("isWCESupported", 1517, 0x20, 1); }
int32_t AdapterDataMfi::isSupportLimitMaxRateSATA() { return infoQuestion("isSupportLimitMaxRateSATA", 1517, 0x80, 1); }
int32_t AdapterDataMfi::isSupportThermalPollInterval() {
    return infoQuestion("isSupportThermalPollInterval", 2024, 0x04, 1);
}
int32_t AdapterDataMfi::isSupportNVCacheErase() { return infoQuestion("isSupportNVCacheErase", 2025, 0x02, 1); }
int32_t AdapterDataMfi::isSupportExtendedSSCSize() { return infoQuestion("isSupportExtendedSSCSize", 2026, 0x80, 1); }
int32_t AdapterDataMfi::isSupportDegradedMedia() { return infoQuestion("isSupportDegradedMedia", 1518, 0x01, 1); }
// From here on the fallback is 0: an unreadable record counts as unsupported. A new question must
// pick its fallback deliberately, as callers cannot tell it from a real answer.
int32_t AdapterDataMfi::isForeignImportSupported() { return infoQuestion("isForeignImportSupported", 1505, 0x08, 0); }
int32_t AdapterDataMfi::isLDHideSupported() { return infoQuestion("isLDHideSupported", 1510, 0x20, 0); }
int32_t AdapterDataMfi::isHOQRebuildsupported() { return infoQuestion("isHOQRebuildsupported", 2025, 0x08, 0); }
int32_t AdapterDataMfi::isDiskCachesupported() { return infoQuestion("isDiskCachesupported", 2026, 0x40, 0); }

// The fetch status itself when the info cannot be read.
int32_t AdapterDataMfi::isSupportDisableSESMonitoring() {
    debugLog(3, "Entering AdapterDataMfi::isSupportDisableSESMonitoring");
    int32_t status = getCtlrInfo();
    debugLog(3, "Exiting AdapterDataMfi::isSupportDisableSESMonitoring");
    // The result mixes a status with a yes or no, so a caller that merely tests for non-zero would
    // take a failed fetch for support.
    if (status != 0) return status;
    return ctrlInfoBitSet(2026, 0x01) ? 1 : 0;
}

// These five keep the two apart: the return value is the status of the read, and the flag goes
// through `out`.
int32_t AdapterDataMfi::isBackupImageSupported(uint8_t* out) { return readInfoBit(2045, 0x02, out); }
int32_t AdapterDataMfi::isDualImageInfoSupported(uint8_t* out) { return readInfoBit(2045, 0x08, out); }
int32_t AdapterDataMfi::isMaintenanceModeSupported(uint8_t* out) { return readInfoBit(1959, 0x20, out); }
int32_t AdapterDataMfi::isCacheFlushWVSupported(uint8_t* out) { return readInfoBit(2027, 0x08, out); }
int32_t AdapterDataMfi::getCtrlInfoBbu(uint8_t* out) { return readInfoBit(1504, 0x80, out); }

// Property fields: a bit group of one byte, read shifted down and written from the value's low bits.
int32_t AdapterDataMfi::propBits(size_t at, uint8_t mask, uint8_t* out) {
    uint8_t b = 0;
    int32_t status = propByte(at, &b);
    // With mask 0x30 and a stored byte of 0x25, the masked 0x20 is shifted down by 4 and gives 2.
    // A failed read leaves `*out` unchanged.
    if (status == 0) *out = static_cast<uint8_t>((b & mask) >> shiftOfMask(mask));
    return status;
}

int32_t AdapterDataMfi::setPropBits(size_t at, uint8_t mask, uint8_t value) {
    // The reverse of propBits: value 2 under mask 0x30 becomes 0x20. A value too large for the
    // group is cut, not refused: 5 becomes 0x50, of which setPropByte keeps 0x10, and it reads
    // back as 1.
    return setPropByte(at, static_cast<uint8_t>(value << shiftOfMask(mask)), mask);
}

uint8_t AdapterDataMfi::shiftOfMask(uint8_t mask) {
    // Counts the zero bits below the lowest set bit: 0x80 gives 7, 0x30 gives 4 and 0x03 gives 0.
    // The limit of 8 ends the loop for a zero mask. The bits of a mask should be adjacent, since
    // the value is moved as one block.
    uint8_t shift = 0;
    while (shift < 8 && !(mask & (1u << shift))) ++shift;
    return shift;
}

// This flag and the SATA rate limit share byte 35. Each setter passes its own mask, so changing
// one keeps the other.
int32_t AdapterDataMfi::getDisableSESMonitoring(uint8_t* out) { return propBits(35, 0x80, out); }
int32_t AdapterDataMfi::setDisableSESMonitoring(uint8_t value) { return setPropBits(35, 0x80, value); }
int32_t AdapterDataMfi::getLimitMaxRateSATA3G(uint8_t* out) { return propBits(35, 0x20, out); }
int32_t AdapterDataMfi::setLimitMaxRateSATA3G(uint8_t value) { return setPropBits(35, 0x20, value); }
int32_t AdapterDataMfi::getJbodWriteCache(uint8_t* out) { return propByte(60, out); }
int32_t AdapterDataMfi::setJbodWriteCache(uint8_t* value) {
    // The value comes by pointer, and a null one is refused with -1 before the properties are
    // fetched. The whole byte is stored, not reduced to 0 or 1.
    return value != nullptr ? setPropByte(60, *value, 0xFF) : -1;
}
// Byte 61 holds three groups: the type in bits 0 and 1, the action in bit 2 and the threshold in
// bits 4 and 5. The masks must not overlap, or one setter would change another's field.
int32_t AdapterDataMfi::getPDDgdDetectionType(uint8_t* out) { return propBits(61, 0x03, out); }
int32_t AdapterDataMfi::setPDDgdDetectionType(uint8_t value) { return setPropBits(61, 0x03, value); }
int32_t AdapterDataMfi::getPDDgdCorrectiveAction(uint8_t* out) { return propBits(61, 0x04, out); }
int32_t AdapterDataMfi::setPDDgdCorrectiveAction(uint8_t value) { return setPropBits(61, 0x04, value); }
int32_t AdapterDataMfi::getPDDgdErrorThreshold(uint8_t* out) { return propBits(61, 0x30, out); }
int32_t AdapterDataMfi::setPDDgdErrorThreshold(uint8_t value) { return setPropBits(61, 0x30, value); }

int32_t AdapterDataMfi::propU16(size_t at, uint16_t* out) {
    int32_t status = getVxCtlrProp();
    // The copy works for any offset, odd ones included, and `*out` is written only after a
    // successful fetch.
    if (status == 0) std::memcpy(out, reinterpret_cast<const uint8_t*>(ctrlProp.get()) + at, sizeof(*out));
    return status;
}

int32_t AdapterDataMfi::setPropU16(size_t at, const uint16_t* value) {
    if (value == nullptr) return -1;
    // Both halves pass through setPropByte, which loads the record and marks it as changed. A
    // value of 300, or 0x012C, at offset 56 stores 0x2C at 56 and 0x01 at 57.
    int32_t status = setPropByte(at, static_cast<uint8_t>(*value), 0xFF);
    if (status == 0) status = setPropByte(at + 1, static_cast<uint8_t>(*value >> 8), 0xFF);
    return status;
}

// Each interval takes two bytes, 56 and 57 here and 58 and 59 for the SSD one, so the two fields
// lie side by side without overlapping.
int32_t AdapterDataMfi::getHDDThermalPollInterval(uint16_t* out) { return propU16(56, out); }
int32_t AdapterDataMfi::setHDDThermalPollInterval(uint16_t* value) { return setPropU16(56, value); }
int32_t AdapterDataMfi::getSSDThermalPollInterval(uint16_t* out) { return propU16(58, out); }
int32_t AdapterDataMfi::setSSDThermalPollInterval(uint16_t* value) { return setPropU16(58, value); }
