// The PSoC bootloader dialogue of this system, spoken by the programmer (host side) and by the
// simulated bootloader alike, and the application text format of PSoC images.
//
// Frame (both directions, little-endian):
//   0      start byte 0x5B
//   1      command (host to bootloader) or status (bootloader to host)
//   2..3   payload length N
//   4..    N payload bytes
//   4+N    16-bit check over bytes 1 .. 3+N (kind set per application text, see frameCheck)
//   6+N    end byte 0x5D
// A frame never exceeds the channel's transfer size (32 or 128 bytes).
//
// Commands and their payloads (answer payload after the arrow):
//   Enter      -                                     -> silicon id (4), revision (1), version (3)
//   AppStatus  application (1)                       -> valid (1), active (1)
//   SendData   row bytes to buffer                   -> -
//   ProgramRow application, array (1), row (2), row check (1), last row bytes
//                                                    -> -
//   SetActive  application (1)                       -> -
//   Verify     application (1)                       -> -
//   Exit       -                                     -> -
// The row check is the 8-bit two's complement of the sum of the row's bytes.
//
// Application text: lines ended by a line feed (a carriage return before it is ignored).
//   header:  "QXPSOC <silicon id, 8 hex digits> <revision, 2 hex> <check kind, 2 hex>"
//   row:     "ROW <array, 2 hex> <row, 4 hex> <row bytes, hex> <row check, 2 hex>"
#pragma once

#include <cstddef>
#include <cstdint>

namespace psocboot {

enum : uint8_t { kStart = 0x5B, kEnd = 0x5D };
enum : uint8_t {
    kEnter = 0x01,
    kAppStatus = 0x02,
    kSendData = 0x03,
    kProgramRow = 0x04,
    kSetActive = 0x05,
    kVerify = 0x06,
    kExit = 0x07
};
enum : uint8_t {
    kOk = 0x00,
    kBadFrame = 0x01,
    kBadCommand = 0x02,
    kBadApp = 0x03,
    kBadRowCheck = 0x04,
    kVerifyFailed = 0x05,
    kNotStarted = 0x06,
    kBusy = 0x07
};
// Check kinds: 0 the 16-bit sum, 1 its complement.
enum : uint8_t { kCheckSum = 0, kCheckComplement = 1 };

const size_t kFrameOverhead = 7;
const size_t kEnterAnswer = 8;
const size_t kAppStatusAnswer = 2;
const size_t kRowHead = 5;
const uint32_t kApplications = 2;

inline uint16_t frameCheck(const uint8_t* frame, size_t payload, uint8_t kind) {
    uint16_t sum = 0;
    for (size_t i = 1; i < 4 + payload; ++i) sum = static_cast<uint16_t>(sum + frame[i]);
    return kind == kCheckComplement ? static_cast<uint16_t>(~sum) : sum;
}

// Writes a frame of the payload into out (room bytes); its length, or 0 when it does not fit.
inline size_t buildFrame(uint8_t code, const uint8_t* payload, size_t n, uint8_t kind, uint8_t* out, size_t room) {
    if (n > 0xFFFF || room < n + kFrameOverhead) return 0;
    out[0] = kStart;
    out[1] = code;
    out[2] = static_cast<uint8_t>(n);
    out[3] = static_cast<uint8_t>(n >> 8);
    for (size_t i = 0; i < n; ++i) out[4 + i] = payload[i];
    const uint16_t check = frameCheck(out, n, kind);
    out[4 + n] = static_cast<uint8_t>(check);
    out[5 + n] = static_cast<uint8_t>(check >> 8);
    out[6 + n] = kEnd;
    return n + kFrameOverhead;
}

// Checks a frame of length bytes; its code and payload (inside frame) when well formed.
inline bool parseFrame(const uint8_t* frame, size_t length, uint8_t kind, uint8_t* code, const uint8_t** payload,
                       size_t* n) {
    if (length < kFrameOverhead || frame[0] != kStart) return false;
    const size_t p = static_cast<size_t>(frame[2] | frame[3] << 8);
    if (p + kFrameOverhead > length || frame[6 + p] != kEnd) return false;
    const uint16_t check = static_cast<uint16_t>(frame[4 + p] | frame[5 + p] << 8);
    if (check != frameCheck(frame, p, kind)) return false;
    *code = frame[1];
    *payload = frame + 4;
    *n = p;
    return true;
}

inline uint8_t rowCheck(const uint8_t* data, size_t n) {
    uint8_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + data[i]);
    return static_cast<uint8_t>(0x100 - sum);
}

}  // namespace psocboot
