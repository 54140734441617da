// The members of a drive its info record reads, found in one walk over the drive's members rather
// than one search each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/simfw/Members.h"

namespace simfw {

// Each member's enumerator and name, in the byte order of the names.
#define RAV_DRIVE_INFO_MEMBERS(X)                \
    X(kBlockExponent, "blockExponent")           \
    X(kBlockSize, "blockSize")                   \
    X(kBridge, "bridge")                         \
    X(kDeviceId, "deviceId")                     \
    X(kEnclosure, "enclosure")                   \
    X(kEpd, "epd")                               \
    X(kEraseFlags, "eraseFlags")                 \
    X(kFirmware, "firmware")                     \
    X(kInterface, "interface")                   \
    X(kLaneWidth, "laneWidth")                   \
    X(kMedia, "media")                           \
    X(kMediaErrors, "mediaErrors")               \
    X(kModel, "model")                           \
    X(kOtherErrors, "otherErrors")               \
    X(kPassiveLinkSpeed, "passiveLinkSpeed")     \
    X(kPassivePaths, "passivePaths")             \
    X(kPiFlags, "piFlags")                       \
    X(kPowerState, "powerState")                 \
    X(kPredictiveFailures, "predictiveFailures") \
    X(kSasAddress, "sasAddress")                 \
    X(kSasAddress2, "sasAddress2")               \
    X(kSecurityFlags, "securityFlags")           \
    X(kSeqNum, "seqNum")                         \
    X(kSerialNumber, "serialNumber")             \
    X(kSizeBlocks, "sizeBlocks")                 \
    X(kSlot, "slot")                             \
    X(kTemperature, "temperature")               \
    X(kVendor, "vendor")

class DriveInfoReads {
public:
#define RAV_DRIVE_INFO_ENUMERATOR(id, name) id,
    enum Member : uint8_t { RAV_DRIVE_INFO_MEMBERS(RAV_DRIVE_INFO_ENUMERATOR) kCount };
#undef RAV_DRIVE_INFO_ENUMERATOR

    // The drive must stand unchanged while this is read.
    explicit DriveInfoReads(const json& drive);

    const json* value(Member m) const { return found[m]; }
    bool has(Member m) const { return found[m] != nullptr; }
    uint64_t num(Member m, uint64_t otherwise = 0) const { return numberIn(found[m], otherwise); }
    const std::string& text(Member m) const { return textIn(found[m]); }

private:
    const json* found[kCount];
};

}  // namespace simfw
